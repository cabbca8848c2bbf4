#pragma once

#include "Owner.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace nuv::lodge::midi {
class DeviceHandler;
}

namespace nuv::lodge::comm {

// One piece of keyboard work, run once on the communication thread. The GUI thread
// writes the cancel and suspend requests while the worker polls them, so every flag is
// atomic.
class AbstractCommand : public QObject
{
    Q_OBJECT

public:
    // Where a command stands from the queue's view. A synchronous caller watches it to
    // give up on a command that will never run.
    enum class RunState { Queued, Running, Done, Discarded };

    AbstractCommand(midi::DeviceHandler *handler, QObject *parent);
    ~AbstractCommand() override;

    void execute();

    virtual void finish();
    virtual QVariant startInfo() const;
    virtual bool canceled();
    virtual void postStart();
    virtual void preFinish();
    virtual void mainProcess() = 0;
    virtual QVariant result() = 0;
    virtual bool isRequiredClearMidiIn() = 0;

    bool checkMidiDeviceConnection();

    midi::DeviceHandler *deviceHandler() const { return m_handler; }
    bool isFinished() const { return m_finished.load(); }
    int errorCode() const { return m_errorCode.load(); }
    void setErrorCode(int code) { m_errorCode.store(code); }
    // The flag alone: unlike canceled(), never pauses.
    bool isCanceledFlagSet() const { return m_canceled.load(); }
    bool isSuspended() const { return m_suspended.load(); }
    void setStartInfo(const QVariant &info) { m_startInfo = info; }
    int replyTimeout() const { return m_replyTimeout; }
    RunState runState() const { return m_runState.load(); }

    // Called by the queue when it drops the command unstarted.
    void markDiscarded();

    // The asker's answer, set before the command is queued: it comes back through the
    // asker's ticket with the result once the command has run, or with none when the
    // queue drops it unstarted, and is dropped unrun once the asker's life has ended.
    using Answer = std::function<void(std::optional<QVariant>)>;
    void answerTo(etc::Owner::Ticket asker, Answer answer);
    // Runs once for a command that ran, right after its answer on the asker's thread, or
    // wherever that answer is dropped unrun (the asker's life ended, or no answer asked
    // for); never for one the queue drops unstarted. Set before the command is queued.
    void afterAnswer(std::function<void()> handled);

    // Set by a caller that blocks on the command until it ends.
    void setAwaited() { m_awaited.store(true); }
    bool isAwaited() const { return m_awaited.load(); }
    // Work nobody waits for, asked a request at a time: between two of its requests it
    // lets the commands callers block on run first (CommunicationThread::yieldToAwaited).
    virtual bool yieldsToAwaited() const { return false; }

    // Whether the handler has both an input and an output device open.
    static bool isConnectionOpen(const midi::DeviceHandler *handler);

public Q_SLOTS:
    // Only sets flags, so it may be called from any thread.
    virtual void cancel();
    void setSuspended(bool b);

Q_SIGNALS:
    void progress(int done, int total);
    void started(QVariant info);
    void finished(QVariant result);
    void finished(QString result);
    void cancelRequested();
    // Emitted on the clearing thread when the queue drops the command unstarted.
    void discarded();

private:
    // Posted once, from whichever thread ends the command.
    void postAnswer(std::optional<QVariant> result);

    midi::DeviceHandler *m_handler;
    std::atomic<bool> m_finished {false};
    QVariant m_startInfo;
    std::atomic<int> m_errorCode {0};
    std::atomic<bool> m_canceled {false};
    std::atomic<bool> m_suspended {false};
    // The keyboard's time to answer, the same for every request.
    int m_replyTimeout;
    std::atomic<RunState> m_runState {RunState::Queued};
    std::atomic<bool> m_awaited {false};
    std::mutex m_answerLock;
    etc::Owner::Ticket m_asker;
    Answer m_answer;
    std::function<void()> m_handled;
};

} // namespace nuv::lodge::comm
