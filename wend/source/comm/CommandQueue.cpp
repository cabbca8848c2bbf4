/*
 * Keeps waiting commands in one list per priority and hands them out lowest number first, oldest
 * first within a list. takeNext() and takeAheadOfAwaited() take a command out to be run; remove()
 * and the clear calls take it out unstarted, marking it under the lock and then signalling and
 * calling the release hook outside it. A separate set remembers which queued commands came through
 * appendHeavy(), so that takeNext() can raise the count that heavyHandled() lowers.
 * QueuedWaitBound ends a caller's wait through remove().
 */
#include "CommandQueue.h"

#include "AbstractCommand.h"

#include <QMutexLocker>

namespace nuv::lodge::comm {

// Priorities run from 0 to lowestPriority inclusive, hence the extra list: 4 gives five lists.
CommandQueue::CommandQueue(int lowestPriority)
    : m_lists(lowestPriority + 1)
    , m_lowestPriority(lowestPriority)
{ }

void CommandQueue::append(QSharedPointer<AbstractCommand> command, Priority priority)
{
    {
        QMutexLocker locker(&m_lock);
        if (priority < 0 || priority > m_lowestPriority || !command)
            return;
        m_lists[priority].append(command);
    }
    if (m_appendHook)
        m_appendHook();
}

void CommandQueue::appendHeavy(QSharedPointer<AbstractCommand> command)
{
    {
        QMutexLocker locker(&m_lock);
        if (Heavy > m_lowestPriority || !command)
            return;
        // Entered before the append, since the worker may take the command as soon as it is listed
        // and must find it in the set by then.
        m_counted.insert(command.data());
    }
    append(std::move(command), Heavy);
}

void CommandQueue::setAppendHook(std::function<void()> hook)
{
    m_appendHook = std::move(hook);
}

void CommandQueue::setReleaseHook(ReleaseHook hook)
{
    m_releaseHook = std::move(hook);
}

bool CommandQueue::isEmpty(Priority priority) const
{
    QMutexLocker locker(&m_lock);
    if (priority < 0 || priority > m_lowestPriority)
        return true;
    return m_lists[priority].isEmpty();
}

CommandQueue::Priority CommandQueue::nextPriority() const
{
    QMutexLocker locker(&m_lock);
    for (int p = 0; p <= m_lowestPriority; ++p) {
        if (!m_lists[p].isEmpty())
            return p;
    }
    return -1;
}

QSharedPointer<AbstractCommand> CommandQueue::takeNext()
{
    QMutexLocker locker(&m_lock);
    // Locks m_lock a second time on this thread, which works only because the mutex is recursive.
    const Priority p = nextPriority();
    if (p < 0)
        return {};
    QSharedPointer<AbstractCommand> command = m_lists[p].takeFirst();
    if (m_counted.remove(command.data()))
        ++m_heavyUnhandled;
    return command;
}

void CommandQueue::heavyHandled()
{
    QMutexLocker locker(&m_lock);
    if (m_heavyUnhandled > 0)
        --m_heavyUnhandled;
}

bool CommandQueue::hasOtherHeavyWork() const
{
    QMutexLocker locker(&m_lock);
    // With one transfer taken and none queued the answer is false, so a running transfer does not
    // count itself as other work.
    return m_heavyUnhandled > 1 || (Heavy <= m_lowestPriority && !m_lists[Heavy].isEmpty());
}

void CommandQueue::clear()
{
    dropLists(0, m_lowestPriority);
}

void CommandQueue::clearPriority(Priority priority)
{
    if (priority >= 0 && priority <= m_lowestPriority)
        dropLists(priority, priority);
}

bool CommandQueue::remove(const AbstractCommand *command)
{
    // Holds a reference past the lock, so the command is still alive when discarded() is emitted.
    QSharedPointer<AbstractCommand> dropped;
    {
        QMutexLocker locker(&m_lock);
        for (QList<QSharedPointer<AbstractCommand>> &list : m_lists) {
            for (int i = 0; i < list.size() && !dropped; ++i)
                if (list.at(i).data() == command)
                    dropped = list.takeAt(i);
        }
        if (!dropped)
            return false;
        m_counted.remove(command);
        dropped->markDiscarded();
    }
    Q_EMIT dropped->discarded();
    if (m_releaseHook)
        m_releaseHook({std::move(dropped)});
    return true;
}

void CommandQueue::dropLists(Priority first, Priority last)
{
    QList<QSharedPointer<AbstractCommand>> dropped;
    {
        QMutexLocker locker(&m_lock);
        for (Priority p = first; p <= last; ++p) {
            dropped.append(m_lists[p]);
            m_lists[p].clear();
        }
        for (const auto &command : dropped) {
            m_counted.remove(command.data());
            command->markDiscarded();
        }
    }
    for (const auto &command : dropped)
        Q_EMIT command->discarded();
    if (m_releaseHook && !dropped.isEmpty())
        m_releaseHook(std::move(dropped));
}

QSharedPointer<AbstractCommand> CommandQueue::takeAheadOfAwaited()
{
    QMutexLocker locker(&m_lock);
    bool awaited = false;
    for (Priority p = 0; p <= Normal && p <= m_lowestPriority && !awaited; ++p)
        for (const auto &command : m_lists[p])
            if (command->isAwaited()) {
                awaited = true;
                break;
            }
    if (!awaited)
        return {};
    // Starts again from list 0, so the command returned need not be the awaited one. With Normal
    // holding a yielding A, then B, then an awaited C, successive calls return B, then C, then
    // nothing, and A stays queued.
    for (Priority p = 0; p <= Normal && p <= m_lowestPriority; ++p)
        for (int i = 0; i < m_lists[p].size(); ++i)
            if (!m_lists[p].at(i)->yieldsToAwaited())
                return m_lists[p].takeAt(i);
    return {};
}

QueuedWaitBound::QueuedWaitBound(CommandQueue &queue)
    : m_queue(queue)
{
    m_since.start();
}

bool QueuedWaitBound::giveUp(const AbstractCommand &command)
{
    // Behind work nobody waits for, the command runs at that work's next request: the
    // caller waits for the request under way, as for any request of its own.
    if (m_queue.isYieldingRunning()) {
        // The 500 ms thus count from the last call that found yielding work running, not from the
        // construction.
        m_since.restart();
        return false;
    }
    // Taken meanwhile, it runs: its own requests' time-outs bound it from now on.
    return m_since.elapsed() > QueuedWaitMs && m_queue.remove(&command);
}

} // namespace nuv::lodge::comm
