#include "WaitLoadCompletedCommand.h"

#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"

#include <QDeadlineTimer>

namespace nuv::lodge::comm {

namespace {
constexpr unsigned int EditorCommandId = 206;
constexpr unsigned int LoadCompletedReport = 3;
} // namespace

WaitLoadCompletedCommand::WaitLoadCompletedCommand(midi::DeviceHandler *handler, QObject *parent)
    : AbstractCommand(handler, parent)
{ }

void WaitLoadCompletedCommand::finish()
{
    AbstractCommand::finish();
}

void WaitLoadCompletedCommand::cancel()
{
    AbstractCommand::cancel();
    // The wait below sleeps until a message comes; a cancel must not wait for one.
    if (midi::DeviceHandler *handler = deviceHandler())
        handler->wakeWaiters();
}

bool WaitLoadCompletedCommand::is_load_completed_msg(sysex::IPSDecoder &decoder)
{
    const QVector<unsigned int> values = decoder.getData();
    return decoder.getCategory() == sysex::PS::SYSTEM && decoder.getParameterID() == EditorCommandId
            && !values.isEmpty() && values.first() == LoadCompletedReport;
}

bool WaitLoadCompletedCommand::isLoadCompletedMessage(const QByteArray &msg)
{
    // Long messages, bulk data among them, are never the report: no decoding for them.
    if (msg.size() < 6 || msg.size() > sysex::Encoder::IP_MESSAGE_MAX_LENGTH
        || sysex::Decoder::getAction(msg) != sysex::IPS)
        return false;
    sysex::IPSDecoder decoder;
    try {
        decoder.decode(msg);
    } catch (const sysex::msg_error &) {
        return false;
    }
    return is_load_completed_msg(decoder);
}

void WaitLoadCompletedCommand::mainProcess()
{
    midi::DeviceHandler *handler = deviceHandler();
    // A pair closed and opened again (a search) between two looks is another pair: the
    // report awaited on this one never comes there, and the wait would hold the worker.
    const quint64 pair = handler ? handler->connectionNumber() : 0;
    if (!isConnectionOpen(handler)) {
        setErrorCode(1);
        m_loadResult = Failed;
        finish();
        return;
    }
    handler->clear();
    if (m_reportedMeanwhile && m_reportedMeanwhile()) {
        m_loadResult = Completed;
        finish();
        return;
    }
    for (;;) {
        if (canceled()) {
            m_loadResult = Canceled;
            finish();
            return;
        }
        // A closed pair can never deliver the report.
        if (!isConnectionOpen(handler) || handler->connectionNumber() != pair) {
            setErrorCode(1);
            m_loadResult = Failed;
            finish();
            return;
        }
        // Woken by each message, by a cancel and by a close; the bound is a safety net
        // for a flag set without a wake.
        const QByteArray msg
                = handler->get(QDeadlineTimer(m_safetyWakeMs.load(), Qt::PreciseTimer));
        if (isLoadCompletedMessage(msg)) {
            m_loadResult = Completed;
            finish();
            return;
        }
    }
}

QVariant WaitLoadCompletedCommand::result()
{
    return QVariant::fromValue(m_loadResult);
}

} // namespace nuv::lodge::comm
