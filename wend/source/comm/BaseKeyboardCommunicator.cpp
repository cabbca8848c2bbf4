/*
 * Holds the MIDI handler, the thread that runs keyboard commands and a second, short-lived thread
 * that opens the device without blocking the caller. That worker only calls open(); its result
 * comes back through the m_reopen ticket, and the callback updates m_reopening and m_connected on
 * the communicator's thread. Both kinds of reopen clear the command queue first. Commands wired to
 * the cancel signals are cancelled together when one of them ends with an error.
 */
#include "BaseKeyboardCommunicator.h"

#include "AbstractCommand.h"
#include "BulkDumpCommand.h"
#include "CommunicationThread.h"
#include "DeviceHandler.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace nuv::lodge::comm {

BaseKeyboardCommunicator *BaseKeyboardCommunicator::s_instance = nullptr;
QRecursiveMutex BaseKeyboardCommunicator::s_instanceMutex;

void BaseKeyboardCommunicator::countWait()
{
    etc::GuiThreadWork::note(etc::GuiThreadWork::KeyboardWait);
}

BaseKeyboardCommunicator::BaseKeyboardCommunicator(QObject *parent)
    : QObject(parent)
    , m_deviceHandler(new midi::DeviceHandler(nullptr))
{
    m_connected = m_deviceHandler->open();
    m_thread = new CommunicationThread(nullptr);
    m_thread->start(QThread::InheritPriority);
}

// The order matters: the reopen worker and the command thread both work on the handler, so both
// are ended before it is closed and deleted.
BaseKeyboardCommunicator::~BaseKeyboardCommunicator()
{
    endReopen();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_deviceHandler->close();
    delete m_deviceHandler;
    QMutexLocker locker(&s_instanceMutex);
    if (s_instance == this)
        s_instance = nullptr;
}

CommandQueue &BaseKeyboardCommunicator::commandQueue()
{
    return m_thread->queue();
}

bool BaseKeyboardCommunicator::isBusy() const
{
    return m_thread->isBusy();
}

void BaseKeyboardCommunicator::cancelAll()
{
    m_thread->cancelAll();
}

void BaseKeyboardCommunicator::awaitCommandEndAtQuit()
{
    BaseKeyboardCommunicator *communicator = nullptr;
    {
        // The lock covers the read alone, so it isn't held during the wait.
        QMutexLocker locker(&s_instanceMutex);
        communicator = s_instance;
    }
    if (!communicator)
        return;
    // The reply awaited when the cancel came, then the RJC, and the pause a suspended
    // transfer takes before it goes on.
    communicator->m_thread->waitForRunningEnd(
            QDeadlineTimer(BulkDumpCommand::ReplyTimeoutMs + 500, Qt::PreciseTimer));
}

bool BaseKeyboardCommunicator::reopenDevice()
{
    commandQueue().clear();
    m_connected = m_deviceHandler->open();
    return m_connected;
}

bool BaseKeyboardCommunicator::beginReopenDevice(bool search, const QString &in,
                                                 const QString &out, QObject *context,
                                                 std::function<void(bool)> done)
{
    if (m_reopening)
        return false;
    // A worker whose result was taken has ended, or is about to.
    if (m_reopenWorker.joinable())
        m_reopenWorker.join();
    commandQueue().clear();
    m_reopening = true;
    m_reopen.end();
    const etc::Owner::Ticket reopen = m_reopen.ticket();
    const QPointer<QObject> receiver(context);
    m_reopenWorker = std::thread([this, search, in, out, reopen, receiver, done] {
        const bool opened = search ? m_deviceHandler->open() : m_deviceHandler->open(in, out);
        reopen.post([this, opened, receiver, done] {
            // Cleared before `done` runs, so that `done` may itself begin another reopen.
            m_reopening = false;
            m_connected = opened;
            if (receiver)
                done(opened);
        });
    });
    return true;
}

void BaseKeyboardCommunicator::endReopen()
{
    if (!m_reopenWorker.joinable())
        return;
    // Still true while the worker's result hasn't been taken. Once it has, the open connection
    // stays and the thread is just joined.
    if (m_reopening) {
        m_deviceHandler->close();
        m_connected = false;
    }
    m_reopenWorker.join();
    m_reopening = false;
    m_reopen.end();
}

void BaseKeyboardCommunicator::close()
{
    m_deviceHandler->close();
    m_connected = false;
}

// Direct connections run cancel() inside the emit, on the emitting thread.
// AbstractCommand::finish() needs this: a queued cancel() would come after it had restored its own
// code and overwrite that with 5.
void BaseKeyboardCommunicator::connectInternalCancelSystem(AbstractCommand *command)
{
    connect(command, SIGNAL(cancelRequested()), this, SIGNAL(cancelRequestedFromCommand()),
            Qt::DirectConnection);
    connect(this, SIGNAL(cancelRequestedFromCommand()), command, SLOT(cancel()),
            Qt::DirectConnection);
}

} // namespace nuv::lodge::comm
