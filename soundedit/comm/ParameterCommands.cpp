#include "ParameterCommands.h"

#include "DeviceHandler.h"
#include "ReplyTimer.h"

#include <QThread>

namespace nuv::velk::comm {

IprExecuteCommand::IprExecuteCommand(lodge::midi::DeviceHandler *handler,
                                     lodge::sysex::IPREncoder &encoder, QObject *parent)
    : IndividualParameterCommand(handler, parent)
    , m_encoder(encoder)
{ }

void IprExecuteCommand::finish()
{
    IndividualParameterCommand::finish();
}

void IprExecuteCommand::cancel()
{
    IndividualParameterCommand::cancel();
}

void IprExecuteCommand::mainProcess()
{
    lodge::sysex::IPREncoder encoder = m_encoder;
    m_values = request(encoder);
    finish();
}

QVariant IprExecuteCommand::result()
{
    registerIprExecuteCommandResult();
    return QVariant::fromValue(m_values);
}

IpsExecuteCommand::IpsExecuteCommand(lodge::midi::DeviceHandler *handler,
                                     lodge::sysex::IPSEncoder &encoder, QObject *parent)
    : IndividualParameterCommand(handler, parent)
    , m_encoder(encoder)
{ }

void IpsExecuteCommand::mainProcess()
{
    lodge::sysex::IPSEncoder encoder = m_encoder;
    send(encoder);
    finish();
}

MidiOutCommand::MidiOutCommand(lodge::midi::DeviceHandler *handler, QByteArray message,
                               QObject *parent)
    : AbstractCommand(handler, parent)
    , m_message(std::move(message))
{ }

void MidiOutCommand::mainProcess()
{
    deviceHandler()->send(m_message);
    finish();
}

WaitCommand::WaitCommand(unsigned int milliseconds, QObject *parent)
    : AbstractCommand(nullptr, parent)
    , m_milliseconds(milliseconds)
{ }

void WaitCommand::mainProcess()
{
    // On the commands' clock, which a test may run itself; on the steady clock this is
    // one sleep of the whole wait.
    lodge::comm::ReplyTimer timer;
    timer.start();
    for (qint64 left = m_milliseconds; left > 0; left = qint64(m_milliseconds) - timer.elapsed())
        QThread::msleep(static_cast<unsigned long>(left));
    finish();
}

} // namespace nuv::velk::comm
