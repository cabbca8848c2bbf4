#pragma once

#include "AbstractCommand.h"

#include <QByteArray>
#include <QVector>

namespace nuv::lodge::sysex {
class IPREncoder;
class IPSEncoder;
} // namespace nuv::lodge::sysex

namespace nuv::lodge::comm {

// Base of the commands that exchange single parameter messages: a write with an IPS,
// a read with an IPR answered by the IPS that echoes it.
class IndividualParameterCommand : public AbstractCommand
{
    Q_OBJECT

public:
    IndividualParameterCommand(midi::DeviceHandler *handler, QObject *parent);

    bool isRequiredClearMidiIn() override { return true; }

    // The number the device handler gave the message; 0 when it went nowhere.
    quint64 send(sysex::IPSEncoder &encoder) const;
    // The values of the matching reply; empty (error 1, finished) without an open pair
    // or when no reply came within the reply time-out.
    QVector<unsigned int> request(sysex::IPREncoder &encoder);
    // With an empty `request` any well-formed IPS is taken. `sent` is the number the
    // device handler gave the request, 0 when unknown.
    QVector<unsigned int> receive(QByteArray request, quint64 sent = 0);

    static QString vectorToString(QVector<unsigned int> values);
};

} // namespace nuv::lodge::comm
