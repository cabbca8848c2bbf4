/*
 * Implements the queued units of work that talk to the keyboard: a parameter read, a parameter
 * write, a chain of both, raw MIDI output and a pause. The work of a command happens in
 * mainProcess(), which stores any result first and calls finish() last. Encoders and messages are
 * held by value, so a command does not depend on its creator's objects while it waits for its
 * turn.
 */
#include "ParameterCommands.h"

#include "CommunicationThread.h"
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
    // A local copy goes to request(), so the stored encoder stays as it was constructed.
    lodge::sysex::IPREncoder encoder = m_encoder;
    m_values = request(encoder);
    finish();
}

QVariant IprExecuteCommand::result()
{
    // The result type is registered before the values are wrapped in a QVariant.
    registerIprExecuteCommandResult();
    return QVariant::fromValue(m_values);
}

ParameterReadsCommand::ParameterReadsCommand(lodge::midi::DeviceHandler *handler, Work work,
                                             QObject *parent)
    : IndividualParameterCommand(handler, parent)
    , m_work(std::move(work))
{ }

void ParameterReadsCommand::yieldToAwaited()
{
    // The cast gives null when the current thread is not a CommunicationThread, and then there is
    // nothing to yield.
    if (auto *worker = qobject_cast<lodge::comm::CommunicationThread *>(QThread::currentThread()))
        worker->yieldToAwaited();
}

void ParameterReadsCommand::mainProcess()
{
    // The command passes itself as the link, so the work's reads and writes come back into the two
    // methods below. The result must be stored before finish().
    m_result = m_work(*this);
    finish();
}

void ParameterReadsCommand::sendParameter(lodge::sysex::PS::Category category,
                                          unsigned short parameterId, unsigned int value,
                                          unsigned short dataIndex,
                                          unsigned short parameterSetNumber,
                                          const lodge::sysex::BlockNumber &blockNumber,
                                          lodge::sysex::PS::MemType memType)
{
    // Yield first, test afterwards: a cancel that arrives during the yield still stops this write.
    yieldToAwaited();
    if (isCanceledFlagSet())
        return;
    lodge::sysex::IPSEncoder encoder(category, memType);
    encoder.setBlockNumber(blockNumber);
    encoder.setData(QVector<unsigned int> {value});
    encoder.setDataIndex(dataIndex);
    encoder.setParameterID(parameterId);
    encoder.setParameterSetNumber(parameterSetNumber);
    send(encoder);
}

unsigned int ParameterReadsCommand::receiveParameter(lodge::sysex::PS::Category category,
                                                     unsigned short parameterId,
                                                     unsigned short dataIndex,
                                                     unsigned short parameterSetNumber,
                                                     const lodge::sysex::BlockNumber &blockNumber,
                                                     lodge::sysex::PS::MemType memType, bool *ok)
{
    // Cleared up front so that the early return on cancel already reports failure.
    if (ok)
        *ok = false;
    yieldToAwaited();
    // A quit waits for the running command: it must not wait for every read left.
    if (isCanceledFlagSet())
        return 0;
    lodge::sysex::IPREncoder encoder(category, memType);
    encoder.setParameterSetNumber(parameterSetNumber);
    encoder.setParameterID(parameterId);
    encoder.setDataIndexNumber(dataIndex);
    encoder.setDataLength(0);
    lodge::sysex::BlockNumber blocks = blockNumber;
    // Brings the copy to exactly four entries, so the indexes below are valid whatever length the
    // caller passed.
    blocks.resize(4);
    encoder.setBlockNumbers(blocks[0], blocks[1], blocks[2], blocks[3]);
    const QVector<unsigned int> values = request(encoder);
    if (ok)
        *ok = !values.isEmpty();
    // An empty reply gives 0, which is also a possible real value; only ok tells them apart.
    return values.value(0);
}

IpsExecuteCommand::IpsExecuteCommand(lodge::midi::DeviceHandler *handler,
                                     lodge::sysex::IPSEncoder &encoder, QObject *parent)
    : IndividualParameterCommand(handler, parent)
    , m_encoder(encoder)
{ }

void IpsExecuteCommand::mainProcess()
{
    // Without a predicate the write always goes ahead. A dropped write finishes normally, with
    // neither undelivered() nor the sent callback.
    if (m_wanted && !m_wanted()) {
        finish();
        return;
    }
    lodge::sysex::IPSEncoder encoder = m_encoder;
    // A return of 0 from send() counts as not delivered, so exactly one of the two outcomes is
    // reported, before finish().
    if (send(encoder) == 0)
        Q_EMIT undelivered();
    else if (m_sent)
        m_sent();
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

// The null handler is fine because a wait exchanges nothing with a device.
WaitCommand::WaitCommand(unsigned int milliseconds, QObject *parent)
    : AbstractCommand(nullptr, parent)
    , m_milliseconds(milliseconds)
{ }

void WaitCommand::mainProcess()
{
    // On the commands' clock, which a test may run itself; on the steady clock this is
    // one sleep of the whole wait.
    lodge::midi::ReplyTimer timer;
    timer.start();
    // Sleeps again for whatever is left if the timer has not reached the full time: with 500 ms
    // wanted and 499 elapsed, one more millisecond. The signed arithmetic lets an overshoot, 500 -
    // 503 = -3, end the loop.
    for (qint64 left = m_milliseconds; left > 0; left = qint64(m_milliseconds) - timer.elapsed())
        QThread::msleep(static_cast<unsigned long>(left));
    finish();
}

} // namespace nuv::velk::comm
