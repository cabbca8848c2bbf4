#include "CommunicationThread.h"

#include "AbstractCommand.h"

namespace nuv::lodge::comm {

CommunicationThread::CommunicationThread(QObject *parent)
    : QThread(parent)
    , m_queue(CommandQueue::Heavy)
{
    moveToThread(this);
    connect(this, SIGNAL(proceed()), this, SLOT(executeCommand()), Qt::QueuedConnection);
}

void CommunicationThread::run()
{
    Q_EMIT proceed();
    QThread::run();
}

void CommunicationThread::executeCommand()
{
    if (m_queue.nextPriority() < 0) {
        // A queued command ends the wait at once; the bound keeps a quit request seen.
        m_queue.waitForCommand(5);
    } else if (QSharedPointer<AbstractCommand> command = m_queue.takeNext()) {
        command->execute();
    }
    Q_EMIT proceed();
}

} // namespace nuv::lodge::comm
