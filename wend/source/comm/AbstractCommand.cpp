#include "AbstractCommand.h"

#include "DeviceHandler.h"

#include <QMetaType>

#include <utility>

namespace nuv::lodge::comm {

AbstractCommand::AbstractCommand(midi::DeviceHandler *handler, QObject *parent)
    : QObject(parent)
    , m_handler(handler)
    , m_replyTimeout(midi::DeviceSearcher::ReplyTimeoutMs)
{
    qRegisterMetaType<QVariant>("QVariant");
}

AbstractCommand::~AbstractCommand() = default;

bool AbstractCommand::isConnectionOpen(const midi::DeviceHandler *handler)
{
    return handler && handler->isOpen();
}

void AbstractCommand::execute()
{
    m_runState.store(RunState::Running);
    if (canceled())
        finish();
    if (isRequiredClearMidiIn() && m_handler)
        m_handler->clear();
    if (m_handler && !isConnectionOpen(m_handler)) {
        m_errorCode.store(1);
        finish();
    }
    Q_EMIT started(startInfo());
    postStart();
    while (!m_finished.load())
        mainProcess();
    preFinish();
    const QVariant text = result();
    if (text.userType() == QMetaType::QString)
        Q_EMIT finished(text.toString());
    Q_EMIT finished(result());
    m_runState.store(RunState::Done);
    postAnswer(result());
}

void AbstractCommand::answerTo(etc::Owner::Ticket asker, Answer answer)
{
    const std::lock_guard<std::mutex> lock(m_answerLock);
    m_asker = std::move(asker);
    m_answer = std::move(answer);
}

void AbstractCommand::postAnswer(std::optional<QVariant> result)
{
    etc::Owner::Ticket asker;
    Answer answer;
    {
        const std::lock_guard<std::mutex> lock(m_answerLock);
        asker = std::exchange(m_asker, {});
        answer = std::exchange(m_answer, {});
    }
    if (!answer)
        return;
    // Run and freed on the asker's thread; freed here, unrun, once its life has ended.
    asker.post([answer = std::move(answer), result = std::move(result)]() mutable {
        answer(std::move(result));
    });
}

void AbstractCommand::finish()
{
    m_finished.store(true);
    const int code = m_errorCode.load();
    if (code != 0) {
        // The batch cancel reaches this command too; keep its own outcome.
        const bool wasCanceled = m_canceled.load();
        Q_EMIT cancelRequested();
        m_errorCode.store(code);
        m_canceled.store(wasCanceled);
    }
}

QVariant AbstractCommand::startInfo() const
{
    return m_startInfo;
}

bool AbstractCommand::canceled()
{
    return m_canceled.load();
}

void AbstractCommand::postStart() { }

void AbstractCommand::preFinish() { }

void AbstractCommand::cancel()
{
    if (m_canceled.load() && m_errorCode.load() == 5)
        return;
    m_errorCode.store(5);
    m_canceled.store(true);
}

void AbstractCommand::setSuspended(bool b)
{
    m_suspended.store(b);
}

bool AbstractCommand::checkMidiDeviceConnection()
{
    if (isConnectionOpen(m_handler))
        return true;
    m_errorCode.store(1);
    finish();
    return false;
}

void AbstractCommand::markDiscarded()
{
    m_runState.store(RunState::Discarded);
    postAnswer(std::nullopt);
}

} // namespace nuv::lodge::comm
