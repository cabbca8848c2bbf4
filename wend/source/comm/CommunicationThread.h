#pragma once

#include "CommandQueue.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace nuv::lodge::comm {

// The one worker: runs the head of the most urgent non-empty list to its end, then
// looks again. Each cycle is its own event, so a quit request is seen between cycles;
// with nothing queued it rests in its event loop until the next append.
class CommunicationThread : public QThread
{
    Q_OBJECT

public:
    explicit CommunicationThread(QObject *parent);

    ~CommunicationThread() override;

    CommandQueue &queue() { return m_queue; }
    // Lets the worker start what the GUI thread queued without waiting for that thread
    // to finish its event: called by a GUI-thread caller that blocks on its command.
    void releaseGuiBatch();
    // Whether a command runs or waits in the queue.
    bool isBusy();
    // Cancels the running command and drops every queued one.
    void cancelAll();
    // Waits until no command runs, at most until `deadline`; true when none does.
    bool waitForRunningEnd(QDeadlineTimer deadline);
    // On this thread, between two requests of a command that yields to awaited ones:
    // runs the commands a caller blocks on, with those queued ahead of them, so that
    // work nobody waits for never makes a caller give up.
    void yieldToAwaited();

Q_SIGNALS:
    void proceed();

public Q_SLOTS:
    void executeCommand();

private Q_SLOTS:
    // Lets go of the commands the queue dropped unstarted, between two commands.
    void releaseDropped();

protected:
    void run() override;

private:
    void holdForGuiBatch();

    CommandQueue m_queue;
    std::atomic<bool> m_idle {false};
    // Commands the GUI thread queues within one of its events form a batch: a batch
    // member that fails cancels the others, so none starts before the last is queued.
    // The hold ends when that thread is back in its event loop, after 5 ms at most.
    QObject *m_guiContext = nullptr;
    QMutex m_batchLock;
    QWaitCondition m_batchComplete;
    bool m_guiBatchOpen = false;
    // Dropped commands waiting for releaseDropped(); a post is made by the drop that
    // finds the list empty.
    QMutex m_releaseLock;
    QList<QSharedPointer<AbstractCommand>> m_toRelease;
    // The command being executed, set under the lock in the same step as its take.
    QMutex m_runningLock;
    QWaitCondition m_runningEnded;
    QSharedPointer<AbstractCommand> m_running;
    // The yielding command while another runs inside it; cancelled with the running one.
    QSharedPointer<AbstractCommand> m_yielding;
};

} // namespace nuv::lodge::comm
