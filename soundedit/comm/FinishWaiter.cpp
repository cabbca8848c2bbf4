/*
 * A mutex and a condition variable carry one command's result from the thread that finishes it to
 * the thread blocked in wait(), which also polls the command's state for the cases where no result
 * will come.
 */
#include "FinishWaiter.h"

#include "AbstractCommand.h"
#include "CommandQueue.h"

#include <QMutexLocker>

namespace nuv::velk::comm {

using lodge::comm::AbstractCommand;

FinishWaiter::FinishWaiter(QObject *parent)
    : QObject(parent)
{ }

void FinishWaiter::finishSlot(QVariant result)
{
    QMutexLocker locker(&m_lock);
    m_result = result;
    m_done = true;
    m_doneChanged.wakeAll();
}

QVariant FinishWaiter::result() const
{
    QMutexLocker locker(&m_lock);
    return m_result;
}

bool FinishWaiter::wait(const AbstractCommand &command, lodge::comm::QueuedWaitBound *bound)
{
    QMutexLocker locker(&m_lock);
    for (;;) {
        if (m_done)
            return true;
        const AbstractCommand::RunState state = command.runState();
        if (state == AbstractCommand::RunState::Discarded)
            return m_done;
        // A cancel, a closed pair and the bound count only while the command is queued; once it
        // runs, the wait goes on for its result.
        if (state == AbstractCommand::RunState::Queued) {
            const bool cannotRun = command.isCanceledFlagSet()
                    || (command.deviceHandler()
                        && !AbstractCommand::isConnectionOpen(command.deviceHandler()));
            if (cannotRun || (bound && bound->giveUp(command)))
                return m_done;
        }
        m_doneChanged.wait(&m_lock, 10);
    }
}

} // namespace nuv::velk::comm
