#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSet>
#include <QSharedPointer>
#include <QVector>

#include <atomic>
#include <functional>

namespace nuv::lodge::comm {

class AbstractCommand;

// Five FIFO lists, list 0 served first. Every operation holds the one queue lock, so
// it may be called from any thread, the worker included.
class CommandQueue
{
public:
    using Priority = int;
    enum Level : Priority {
        Urgent = 0, // end-of-batch and reject commands
        ModelName = 1,
        Spare = 2,
        Normal = 3, // parameters, MIDI out, queries, waits, the editors' bulk transfers
        Heavy = 4 // long transfers
    };

    explicit CommandQueue(int lowestPriority);

    void append(QSharedPointer<AbstractCommand> command, Priority priority);
    // Appends a long transfer at Heavy, counted from its take until heavyHandled() is
    // called for it.
    void appendHeavy(QSharedPointer<AbstractCommand> command);
    bool isEmpty(Priority priority) const;
    Priority nextPriority() const;
    QSharedPointer<AbstractCommand> takeNext();
    // Long transfers are counted from their take until heavyHandled() is called for
    // each, once its end has been handled: with the take counted under the queue lock,
    // a batch shows no gap between its members.
    void heavyHandled();
    // Heavy commands queued, or more than one long transfer taken and not yet handled.
    bool hasOtherHeavyWork() const;
    // Drops every queued command unstarted. Each is marked discarded and emits
    // discarded() (after the lock is released), so a caller waiting on it can give up.
    void clear();
    // The same for the unstarted commands of one priority only.
    void clearPriority(Priority priority);
    // Drops one command unstarted, as clear() does; false when it is no longer queued.
    bool remove(const AbstractCommand *command);
    // Called after each append, outside the queue lock, on the appending thread: the
    // worker's wake-up.
    void setAppendHook(std::function<void()> hook);
    // Given the queue's references to the commands a drop took out, after their
    // discarded(), on the dropping thread, which then holds none: the owner decides
    // where they are let go of. Without it they go at the end of the drop.
    using ReleaseHook = std::function<void(QList<QSharedPointer<AbstractCommand>>)>;
    void setReleaseHook(ReleaseHook hook);

    // Where a caller blocks on a queued command of Normal or a more urgent priority: the
    // first of those lists' commands, in the order takeNext() keeps, that does not yield
    // to awaited ones, taken out; none otherwise. Lets a yielding command run what the
    // caller waits for, and what was queued before it, ahead of itself.
    QSharedPointer<AbstractCommand> takeAheadOfAwaited();
    // Set by the worker while it runs a command that yields to awaited ones.
    void setYieldingRunning(bool running) { m_yieldingRunning.store(running); }
    bool isYieldingRunning() const { return m_yieldingRunning.load(); }

private:
    void dropLists(Priority first, Priority last);

    QVector<QList<QSharedPointer<AbstractCommand>>> m_lists;
    int m_heavyUnhandled = 0;
    QSet<const AbstractCommand *> m_counted;
    int m_lowestPriority;
    mutable QRecursiveMutex m_lock;
    std::function<void()> m_appendHook;
    ReleaseHook m_releaseHook;
    std::atomic<bool> m_yieldingRunning {false};
};

// How long a blocking caller waits for its command while it is queued: half a second
// from the start of the wait in all, however many commands the worker takes before it.
// The command is then dropped unstarted and the caller gives up: the keyboard is busy,
// which says nothing of its answer. Once taken, the command's own requests' time-outs
// bound it. Timed in real time: the reply clock belongs to the requests the worker sends.
class QueuedWaitBound
{
public:
    static constexpr int QueuedWaitMs = 500;

    explicit QueuedWaitBound(CommandQueue &queue);
    // Asked while the command is queued; true when the caller gives up.
    bool giveUp(const AbstractCommand &command);

private:
    CommandQueue &m_queue;
    QElapsedTimer m_since;
};

} // namespace nuv::lodge::comm
