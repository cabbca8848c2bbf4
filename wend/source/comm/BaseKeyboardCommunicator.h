#pragma once

#include "CommandQueue.h"
#include "GuiThreadWork.h"
#include "Owner.h"

#include <QObject>
#include <QRecursiveMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace nuv::lodge::midi {
class DeviceHandler;
}

namespace nuv::lodge::comm {

class AbstractCommand;
class CommunicationThread;

// Owns the device handler and the communication thread. One object exists per
// process, created by the instance() of a derived class.
class BaseKeyboardCommunicator : public QObject
{
    Q_OBJECT

public:
    explicit BaseKeyboardCommunicator(QObject *parent);
    ~BaseKeyboardCommunicator() override;

    bool reopenDevice();
    // The same off the calling thread, as a search waits for each pair's reply: by search,
    // or by the endpoint names. `done` is then called with the result on the
    // communicator's thread, unless `context` has gone. One at a time: while one runs,
    // nothing is started and false is returned.
    bool beginReopenDevice(bool search, const QString &in, const QString &out,
                           QObject *context, std::function<void(bool opened)> done);
    bool isReopening() const { return m_reopening; }
    // A reopen under way fails: the handler closes, so that a search stops at its next
    // pair, and its worker is waited for. Its `done` is not called.
    void endReopen();
    void close();
    bool isConnected() const { return m_connected; }

    void connectInternalCancelSystem(AbstractCommand *command);

    midi::DeviceHandler *deviceHandler() const { return m_deviceHandler; }
    CommunicationThread *communicationThread() const { return m_thread; }
    CommandQueue &commandQueue();

    // Whether a command runs or is queued.
    bool isBusy() const;
    // Cancels the running command, which sends its RJC at its next message, and drops
    // every queued one.
    void cancelAll();
    // The end of work at a quit, once the window's close has cancelled it: the running
    // command is given the protocol's reply time-out to reach its RJC while the MIDI
    // service still carries it. Does nothing when no communicator was made.
    static void awaitCommandEndAtQuit();

    // How many blocking calls have waited on the GUI thread for a command to run. Work
    // nobody asked for goes through the queue without a wait; the tests check it adds
    // none to this count.
    static int guiThreadWaits() { return etc::GuiThreadWork::count(etc::GuiThreadWork::KeyboardWait); }

    static BaseKeyboardCommunicator *s_instance;
    static QRecursiveMutex s_instanceMutex;

Q_SIGNALS:
    void newHeavyCommandRegistered();
    void cancelRequestedFromCommand();

protected:
    // Creates the one object with `create` unless one exists; the caller casts.
    template<typename Create>
    static BaseKeyboardCommunicator *instanceOr(Create create)
    {
        if (!s_instance) {
            QMutexLocker locker(&s_instanceMutex);
            if (!s_instance)
                s_instance = create();
        }
        return s_instance;
    }

    // Called by a blocking call as it starts to wait for its command.
    static void countWait();

private:
    midi::DeviceHandler *m_deviceHandler;
    std::thread m_reopenWorker;
    bool m_reopening = false;
    // The reopen under way: its begin and its end (endReopen()) drop what an earlier
    // worker still brings.
    etc::Owner m_reopen;
    CommunicationThread *m_thread;
    bool m_connected = false;
};

} // namespace nuv::lodge::comm
