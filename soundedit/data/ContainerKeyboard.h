#pragma once

#include "PsTypes.h"

namespace nuv::velk::data::containerkeyboard {

// The one road from the containers to the keyboard: single parameter sends and reads.
void sendParameter(nuv::lodge::sysex::PS::Category category, quint16 parameterId, quint32 value,
                   quint16 dataIndex, quint16 psNumber, const QVector<quint16> &blockNumbers,
                   nuv::lodge::sysex::PS::MemType memType);
// Blocks until the answer or the failure; `ok` tells whether a value came.
unsigned int receiveParameter(nuv::lodge::sysex::PS::Category category, quint16 parameterId,
                              quint16 dataIndex, quint16 psNumber,
                              const QVector<quint16> &blockNumbers,
                              nuv::lodge::sysex::PS::MemType memType, bool *ok);

} // namespace nuv::velk::data::containerkeyboard
