#include "CommandQueue.h"

#include "AbstractCommand.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

namespace nuv::lodge::comm {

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
    // After the queue lock is released: the waiter takes the two in the other order.
    QMutexLocker wake(&m_wakeLock);
    ++m_appended;
    m_wake.wakeAll();
}

void CommandQueue::waitForCommand(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds, Qt::PreciseTimer);
    QMutexLocker wake(&m_wakeLock);
    const quint64 seen = m_appended;
    // Read under the wake lock: an append after this test changes the count.
    if (nextPriority() >= 0)
        return;
    while (m_appended == seen) {
        if (!m_wake.wait(&m_wakeLock, deadline))
            return;
    }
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
    const Priority p = nextPriority();
    if (p < 0)
        return {};
    return m_lists[p].takeFirst();
}

void CommandQueue::clear()
{
    QList<QSharedPointer<AbstractCommand>> dropped;
    {
        QMutexLocker locker(&m_lock);
        for (auto &list : m_lists) {
            dropped.append(list);
            list.clear();
        }
        for (const auto &command : dropped)
            command->markDiscarded();
    }
    for (const auto &command : dropped)
        Q_EMIT command->discarded();
}

} // namespace nuv::lodge::comm
