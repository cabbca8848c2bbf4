/*
 * Connects the area switch code to the keyboard by installing itself as the link that
 * AreaSwitchInfo holds statically. Parameters, raw MIDI and waits go to the communicator, while
 * the base screen and timbre queries go to static helpers and work without one. A null
 * communicator is allowed: sends and waits are then dropped silently and reads report failure.
 */
#include "AreaSwitchLinkAdapter.h"

#include "KeyboardCommunicatorVelk.h"
#include "ToneCommon.h"
#include "UimAccessor.h"

namespace nuv::velk::data {

namespace PS = lodge::sysex::PS;

AreaSwitchLinkAdapter::AreaSwitchLinkAdapter(comm::KeyboardCommunicatorVelk *communicator)
    : m_communicator(communicator)
{
    // AreaSwitchInfo now holds a raw pointer to this object, which the destructor has to take
    // back.
    lodge::data::AreaSwitchInfo::setKeyboardLink(this);
}

AreaSwitchLinkAdapter::~AreaSwitchLinkAdapter()
{
    // If a second adapter was installed meanwhile, it must stay in place, so only the adapter's
    // own registration is cleared.
    if (lodge::data::AreaSwitchInfo::keyboardLink() == this)
        lodge::data::AreaSwitchInfo::setKeyboardLink(nullptr);
}

void AreaSwitchLinkAdapter::sendParameter(PS::Category category, unsigned short parameterId,
                                          unsigned int value, unsigned short dataIndex,
                                          unsigned short parameterSetNumber,
                                          const lodge::sysex::BlockNumber &blockNumber,
                                          PS::MemType memType)
{
    if (m_communicator)
        m_communicator->sendParameter(category, parameterId, value, dataIndex,
                                      parameterSetNumber, blockNumber, memType);
}

unsigned int AreaSwitchLinkAdapter::receiveParameter(PS::Category category,
                                                     unsigned short parameterId,
                                                     unsigned short dataIndex,
                                                     unsigned short parameterSetNumber,
                                                     const lodge::sysex::BlockNumber &blockNumber,
                                                     PS::MemType memType, bool *ok)
{
    if (!m_communicator) {
        // Callers may pass a null ok; the 0 returned below is then indistinguishable from a real
        // value.
        if (ok)
            *ok = false;
        return 0;
    }
    return m_communicator->receiveParameter(category, parameterId, dataIndex, parameterSetNumber,
                                            blockNumber, memType, ok);
}

void AreaSwitchLinkAdapter::sendMidiMessage(const QByteArray &message)
{
    if (m_communicator)
        m_communicator->sendMidiMessage(message);
}

void AreaSwitchLinkAdapter::registerWaitCommand(int milliseconds, int priority)
{
    // The test for a positive time has to precede the cast: -1 would become 4294967295 ms, a wait
    // of about 49 days.
    if (m_communicator && milliseconds > 0)
        m_communicator->registerWaitCommand(unsigned(milliseconds), priority);
}

bool AreaSwitchLinkAdapter::goToBase()
{
    return lodge::etc::UimAccessor::goToBase();
}

int AreaSwitchLinkAdapter::currentTimbre(unsigned part)
{
    return ToneCommon::getCurrentTimbre(part);
}

} // namespace nuv::velk::data
