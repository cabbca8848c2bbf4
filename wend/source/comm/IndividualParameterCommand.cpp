/*
 * Exchanges single parameter messages with the device. request() sends a query and passes its
 * bytes to receive(), which reads messages until one decodes as the answer or the time-out passes.
 * On failure both have already set the error and called finish(), so a caller must not finish
 * again.
 */
#include "IndividualParameterCommand.h"

#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"
#include "ReplyTimer.h"

namespace nuv::lodge::comm {

IndividualParameterCommand::IndividualParameterCommand(midi::DeviceHandler *handler,
                                                       QObject *parent)
    : AbstractCommand(handler, parent)
{ }

quint64 IndividualParameterCommand::send(sysex::IPSEncoder &encoder) const
{
    QByteArray msg;
    encoder.encode(msg);
    return deviceHandler()->send(msg);
}

QVector<unsigned int> IndividualParameterCommand::request(sysex::IPREncoder &encoder)
{
    midi::DeviceHandler *handler = deviceHandler();
    if (!isConnectionOpen(handler)) {
        setErrorCode(1);
        finish();
        return {};
    }
    // Drops input that came earlier, which could otherwise be taken for the answer.
    handler->clear();
    QByteArray msg;
    encoder.encode(msg);
    const quint64 sent = handler->send(msg);
    return receive(msg, sent);
}

QVector<unsigned int> IndividualParameterCommand::receive(QByteArray request, quint64 sent)
{
    midi::ReplyTimer timer;
    timer.start();
    sysex::IPSDecoder decoder;
    if (!request.isEmpty())
        decoder.setIPRInfo(request);
    for (;;) {
        const QByteArray msg = deviceHandler()->get(timer.deadline(replyTimeout()));
        if (!msg.isEmpty()) {
            try {
                decoder.decode(msg);
                deviceHandler()->answered(sent);
                return decoder.getData();
            } catch (const sysex::msg_error &) {
                // Not the awaited reply.
            }
        }
        // Tested after unrelated messages too, so a steady stream of them cannot keep the loop
        // running.
        if (timer.elapsed() > replyTimeout()) {
            setErrorCode(1);
            finish();
            return {};
        }
    }
}

QString IndividualParameterCommand::vectorToString(QVector<unsigned int> values)
{
    QString text;
    for (unsigned int v : values) {
        // Zero ends the text: 72, 105, 0, 33 gives "Hi".
        if (v == 0)
            break;
        text.append(QChar(static_cast<ushort>(v & 0xFFFF)));
    }
    return text;
}

} // namespace nuv::lodge::comm
