#include "WaitLoadCompletedCommand.h"

#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"

#include <QThread>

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
}

bool WaitLoadCompletedCommand::is_load_completed_msg(sysex::IPSDecoder &decoder)
{
    const QVector<unsigned int> values = decoder.getData();
    return decoder.getCategory() == sysex::PS::SYSTEM && decoder.getParameterID() == EditorCommandId
            && !values.isEmpty() && values.first() == LoadCompletedReport;
}

void WaitLoadCompletedCommand::mainProcess()
{
    midi::DeviceHandler *handler = deviceHandler();
    if (!isConnectionOpen(handler)) {
        setErrorCode(1);
        m_loadResult = Failed;
        finish();
        return;
    }
    handler->clear();
    sysex::IPSDecoder decoder;
    for (;;) {
        if (canceled()) {
            m_loadResult = Canceled;
            finish();
            return;
        }
        // A closed pair can never deliver the report.
        if (!isConnectionOpen(handler)) {
            setErrorCode(1);
            m_loadResult = Failed;
            finish();
            return;
        }
        const QByteArray msg = handler->get();
        if (!msg.isEmpty()) {
            try {
                decoder.decode(msg);
                if (is_load_completed_msg(decoder)) {
                    m_loadResult = Completed;
                    finish();
                    return;
                }
            } catch (const sysex::msg_error &) {
                // Acknowledgements, bulk messages and the like are not the report.
            }
        }
        QThread::msleep(1);
    }
}

QVariant WaitLoadCompletedCommand::result()
{
    return QVariant::fromValue(m_loadResult);
}

} // namespace nuv::lodge::comm
