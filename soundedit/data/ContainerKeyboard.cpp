#include "ContainerKeyboard.h"

#include "PsUtility.h"

namespace nuv::velk::data::containerkeyboard {

using nuv::lodge::sysex::PS::PsUtility;

// Goes through the keyboard link that the sound-editing communicator installs; without
// one nothing is sent and every read fails, as with no device.
void sendParameter(nuv::lodge::sysex::PS::Category category, quint16 parameterId, quint32 value,
                   quint16 dataIndex, quint16 psNumber, const QVector<quint16> &blockNumbers,
                   nuv::lodge::sysex::PS::MemType memType)
{
    if (auto *link = PsUtility::keyboardLink())
        link->sendParameter(category, parameterId, value, dataIndex, psNumber, blockNumbers,
                            memType);
}

unsigned int receiveParameter(nuv::lodge::sysex::PS::Category category, quint16 parameterId,
                              quint16 dataIndex, quint16 psNumber,
                              const QVector<quint16> &blockNumbers,
                              nuv::lodge::sysex::PS::MemType memType, bool *ok)
{
    if (auto *link = PsUtility::keyboardLink())
        return link->receiveParameter(category, parameterId, dataIndex, psNumber, blockNumbers,
                                      memType, ok);
    if (ok)
        *ok = false;
    return 0;
}

} // namespace nuv::velk::data::containerkeyboard
