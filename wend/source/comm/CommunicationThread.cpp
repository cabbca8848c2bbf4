#include "CommunicationThread.h"

#include "AbstractCommand.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace nuv::lodge::comm {

CommunicationThread::CommunicationThread(QObject *parent)
    : QThread(parent)
    , m_queue(CommandQueue::Heavy)
{
    moveToThread(this);
    connect(this, SIGNAL(proceed()), this, SLOT(executeCommand()), Qt::QueuedConnection);
    // Stays on the constructing (GUI) thread; its posted calls die with it.
    m_guiContext = new QObject;
    m_queue.setAppendHook([this] {
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread()) {
            bool posted = false;
            {
                QMutexLocker lock(&m_batchLock);
                posted = m_guiBatchOpen;
                m_guiBatchOpen = true;
            }
            if (!posted)
                QMetaObject::invokeMethod(
                        m_guiContext, [this] { releaseGuiBatch(); }, Qt::QueuedConnection);
        }
        // Only the append that finds the worker resting posts its next cycle.
        if (m_idle.exchange(false))
            Q_EMIT proceed();
    });
    // A batch member is cancelled by the member that fails, on this thread, through the
    // communicator's connection to it, which lasts as long as the member; Qt may call a
    // receiver it found alive while another thread frees it. So a command the queue drops
    // unstarted is let go of here, between two commands, where no batch's cancel runs.
    // The list goes through a locked member, not a queued functor's capture: the posting
    // thread would free that functor after the worker ran it, ordered only by a reference
    // count inside Qt that the race checker cannot see.
    m_queue.setReleaseHook([this](QList<QSharedPointer<AbstractCommand>> dropped) {
        bool post = false;
        {
            QMutexLocker lock(&m_releaseLock);
            post = m_toRelease.isEmpty();
            m_toRelease.append(std::move(dropped));
        }
        if (post)
            QMetaObject::invokeMethod(this, "releaseDropped", Qt::QueuedConnection);
    });
}

CommunicationThread::~CommunicationThread()
{
    delete m_guiContext;
}

void CommunicationThread::releaseDropped()
{
    QList<QSharedPointer<AbstractCommand>> dropped;
    {
        QMutexLocker lock(&m_releaseLock);
        dropped.swap(m_toRelease);
    }
}

void CommunicationThread::releaseGuiBatch()
{
    {
        QMutexLocker lock(&m_batchLock);
        m_guiBatchOpen = false;
    }
    m_batchComplete.wakeAll();
}

bool CommunicationThread::isBusy()
{
    QMutexLocker lock(&m_runningLock);
    return m_running || m_queue.nextPriority() >= 0;
}

void CommunicationThread::cancelAll()
{
    const auto cancelRunning = [this] {
        QMutexLocker lock(&m_runningLock);
        if (m_running)
            m_running->cancel();
        if (m_yielding)
            m_yielding->cancel();
    };
    cancelRunning();
    m_queue.clear();
    // One taken after the first look and before the clear.
    cancelRunning();
}

void CommunicationThread::yieldToAwaited()
{
    if (QThread::currentThread() != this)
        return;
    QSharedPointer<AbstractCommand> outer;
    {
        QMutexLocker lock(&m_runningLock);
        outer = m_running;
    }
    if (!outer || m_yielding)
        return;
    while (!outer->isCanceledFlagSet()) {
        QSharedPointer<AbstractCommand> command;
        {
            QMutexLocker lock(&m_runningLock);
            command = m_queue.takeAheadOfAwaited();
            if (!command)
                break;
            m_yielding = outer;
            m_running = command;
        }
        m_queue.setYieldingRunning(false);
        command->execute();
        m_queue.setYieldingRunning(true);
        QMutexLocker lock(&m_runningLock);
        m_running = outer;
        m_yielding.clear();
    }
}

bool CommunicationThread::waitForRunningEnd(QDeadlineTimer deadline)
{
    QMutexLocker lock(&m_runningLock);
    while (m_running) {
        if (!m_runningEnded.wait(&m_runningLock, deadline))
            return !m_running;
    }
    return true;
}

void CommunicationThread::holdForGuiBatch()
{
    const QDeadlineTimer bound(5, Qt::PreciseTimer);
    QMutexLocker lock(&m_batchLock);
    while (m_guiBatchOpen) {
        if (!m_batchComplete.wait(&m_batchLock, bound))
            return;
    }
}

void CommunicationThread::run()
{
    Q_EMIT proceed();
    QThread::run();
}

void CommunicationThread::executeCommand()
{
    holdForGuiBatch();
    QSharedPointer<AbstractCommand> command;
    {
        QMutexLocker lock(&m_runningLock);
        command = m_queue.takeNext();
        m_running = command;
    }
    if (command) {
        m_queue.setYieldingRunning(command->yieldsToAwaited());
        command->execute();
        m_queue.setYieldingRunning(false);
        {
            QMutexLocker lock(&m_runningLock);
            m_running.clear();
        }
        m_runningEnded.wakeAll();
        Q_EMIT proceed();
        return;
    }
    // Resting is announced before the queue is looked at again: an append either
    // lands before that look or finds the flag set and posts the cycle itself.
    m_idle.store(true);
    if (m_queue.nextPriority() >= 0 && m_idle.exchange(false))
        Q_EMIT proceed();
}

} // namespace nuv::lodge::comm
