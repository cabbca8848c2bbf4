#pragma once

#include <QList>
#include <QMutex>
#include <QRecursiveMutex>
#include <QSharedPointer>
#include <QVector>
#include <QWaitCondition>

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
    bool isEmpty(Priority priority) const;
    Priority nextPriority() const;
    QSharedPointer<AbstractCommand> takeNext();
    // Drops every queued command unstarted. Each is marked discarded and emits
    // discarded() (after the lock is released), so a caller waiting on it can give up.
    void clear();
    // Returns when a command is queued (or was queued already), or after `milliseconds`.
    void waitForCommand(int milliseconds);

private:
    QVector<QList<QSharedPointer<AbstractCommand>>> m_lists;
    int m_lowestPriority;
    mutable QRecursiveMutex m_lock;
    // Apart from m_lock, which is recursive: appends counted for the worker's wait.
    QMutex m_wakeLock;
    QWaitCondition m_wake;
    quint64 m_appended = 0;
};

} // namespace nuv::lodge::comm
