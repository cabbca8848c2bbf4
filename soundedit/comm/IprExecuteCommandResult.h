#pragma once

#include <QMetaType>
#include <QVector>

namespace nuv::velk::comm {

// The values of one parameter read from the keyboard; empty when nothing arrived.
using IprExecuteCommandResult = QVector<unsigned int>;

// The alias is the same type as QVector<uint>, which Qt already knows; this adds the
// qualified name as a second name of that type, once, on first call.
inline int registerIprExecuteCommandResult()
{
    static const int id = qRegisterMetaType<IprExecuteCommandResult>(
            "nuv::velk::comm::IprExecuteCommandResult");
    return id;
}

} // namespace nuv::velk::comm
