#pragma once

#include "AreaSwitchInfo.h"

namespace nuv::velk::comm {
class KeyboardCommunicatorVelk;
}

namespace nuv::velk::data {

// Lets the area switch infos reach the keyboard: parameters, raw MIDI and waits through
// the sound-editing communicator, the panel's base screen and a part's timbre through
// their own helpers. Installs itself on construction and removes itself on
// destruction, if it is still the installed link.
class AreaSwitchLinkAdapter : public lodge::data::AreaSwitchKeyboardLink
{
public:
    explicit AreaSwitchLinkAdapter(comm::KeyboardCommunicatorVelk *communicator);
    ~AreaSwitchLinkAdapter() override;

    void sendParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                       unsigned int value, unsigned short dataIndex,
                       unsigned short parameterSetNumber,
                       const lodge::sysex::BlockNumber &blockNumber,
                       lodge::sysex::PS::MemType memType) override;
    unsigned int receiveParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                                  unsigned short dataIndex, unsigned short parameterSetNumber,
                                  const lodge::sysex::BlockNumber &blockNumber,
                                  lodge::sysex::PS::MemType memType, bool *ok) override;
    void sendMidiMessage(const QByteArray &message) override;
    void registerWaitCommand(int milliseconds, int priority) override;
    bool goToBase() override;
    int currentTimbre(unsigned part) override;

private:
    comm::KeyboardCommunicatorVelk *m_communicator;
};

} // namespace nuv::velk::data
