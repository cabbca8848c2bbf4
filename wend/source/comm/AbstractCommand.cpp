/*
 * Runs one queued command from start to end and hands its result to whoever asked. execute()
 * repeats the derived class's mainProcess() until finish() sets the finished flag, then emits the
 * result and posts it through the asker's ticket. cancel() and setSuspended() only store flags for
 * the worker to poll, so neither waits for the command. A command dropped unstarted goes through
 * markDiscarded() and answers with no result.
 */
#include "AbstractCommand.h"

#include "DeviceHandler.h"

#include <QMetaType>

#include <memory>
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

// A command cancelled early or without a connection doesn't return at once: finish() makes the
// loop run zero times, so postStart() and preFinish() still pair up and the answer still goes out.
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
    // result() is called three times in a run, so an override has to give the same value each
    // time. A string goes out through both finished signals.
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

void AbstractCommand::afterAnswer(std::function<void()> handled)
{
    const std::lock_guard<std::mutex> lock(m_answerLock);
    m_handled = std::move(handled);
}

namespace {

// Runs its call once: when told, or when the last copy of the answer holding it goes,
// run or not.
class AfterAnswer
{
public:
    explicit AfterAnswer(std::function<void()> call)
        : m_call(std::move(call))
    { }
    ~AfterAnswer() { run(); }
    AfterAnswer(const AfterAnswer &) = delete;
    AfterAnswer &operator=(const AfterAnswer &) = delete;

    void run()
    {
        if (std::function<void()> call = std::exchange(m_call, {}))
            call();
    }

private:
    std::function<void()> m_call;
};

} // namespace

void AbstractCommand::postAnswer(std::optional<QVariant> result)
{
    etc::Owner::Ticket asker;
    Answer answer;
    std::function<void()> handled;
    {
        // The members are emptied under the lock and used outside it, so a second call finds no
        // answer to post.
        const std::lock_guard<std::mutex> lock(m_answerLock);
        asker = std::exchange(m_asker, {});
        answer = std::exchange(m_answer, {});
        handled = std::exchange(m_handled, {});
    }
    // A command dropped unstarted was never counted as run.
    if (!result)
        handled = {};
    auto after = std::make_shared<AfterAnswer>(std::move(handled));
    if (!answer)
        return;
    // Run and freed on the asker's thread; freed here, unrun, once its life has ended,
    // or there with the life's context: `after` then runs where the answer goes.
    asker.post([answer = std::move(answer), result = std::move(result), after]() mutable {
        answer(std::move(result));
        after->run();
    });
}

// With code 1 and the flag clear, for example, the cancel coming back through cancelRequested()
// writes 5 and true, and the last two stores put back 1 and false. With code 0 the signal isn't
// sent.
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
    // The code goes in before the flag, so a worker that sees the flag set by this call finds the
    // code already stored.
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
