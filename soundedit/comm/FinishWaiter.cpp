#include "FinishWaiter.h"

#include "AbstractCommand.h"

#include <QMutexLocker>
#include <QThread>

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
}

bool FinishWaiter::isDone() const
{
    QMutexLocker locker(&m_lock);
    return m_done;
}

QVariant FinishWaiter::result() const
{
    QMutexLocker locker(&m_lock);
    return m_result;
}

bool FinishWaiter::wait(const AbstractCommand &command)
{
    for (;;) {
        if (isDone())
            return true;
        const AbstractCommand::RunState state = command.runState();
        if (state == AbstractCommand::RunState::Discarded)
            return isDone();
        if (state == AbstractCommand::RunState::Queued) {
            const bool cannotRun = command.isCanceledFlagSet()
                    || (command.deviceHandler()
                        && !AbstractCommand::isConnectionOpen(command.deviceHandler()));
            if (cannotRun)
                return isDone();
        }
        QThread::msleep(10);
    }
}

} // namespace nuv::velk::comm
