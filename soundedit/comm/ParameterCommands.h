#pragma once

#include "IndividualParameterCommand.h"
#include "IndividualParameterMessage.h"
#include "IprExecuteCommandResult.h"

#include <QByteArray>

namespace nuv::velk::comm {

// Reads one parameter: one IPR, then the IPS that echoes it.
class IprExecuteCommand : public lodge::comm::IndividualParameterCommand
{
    Q_OBJECT

public:
    IprExecuteCommand(lodge::midi::DeviceHandler *handler, lodge::sysex::IPREncoder &encoder,
                      QObject *parent);

    void finish() override;
    void mainProcess() override;
    QVariant result() override;

public Q_SLOTS:
    void cancel() override;

private:
    lodge::sysex::IPREncoder m_encoder;
    IprExecuteCommandResult m_values;
};

// Writes one parameter; no reply is awaited.
class IpsExecuteCommand : public lodge::comm::IndividualParameterCommand
{
    Q_OBJECT

public:
    IpsExecuteCommand(lodge::midi::DeviceHandler *handler, lodge::sysex::IPSEncoder &encoder,
                      QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }

private:
    lodge::sysex::IPSEncoder m_encoder;
};

// Sends its bytes unchanged.
class MidiOutCommand : public lodge::comm::AbstractCommand
{
    Q_OBJECT

public:
    MidiOutCommand(lodge::midi::DeviceHandler *handler, QByteArray message, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }

private:
    QByteArray m_message;
};

// Holds the communication thread, to give the keyboard time between steps; the time is
// measured on the reply clock (ReplyTimer).
class WaitCommand : public lodge::comm::AbstractCommand
{
    Q_OBJECT

public:
    WaitCommand(unsigned int milliseconds, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }

private:
    unsigned int m_milliseconds;
};

} // namespace nuv::velk::comm
