#pragma once

#include "MidiService.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nuv::platform {

// An in-process MIDI service whose endpoints are made and removed by the program
// itself (the tests and their keyboard simulator). Like a real service it delivers
// packets on a thread of its own, in order, each at its due time, and only over
// connections (an input port from the sources it is connected to, a destination from
// the output ports connected to it); notifications of added and removed endpoints
// reach the client at once, on the calling thread. Each endpoint is a device of its own.
class VirtualMidiService : public MidiService
{
public:
    // Receives every message sent to a destination, one packet per message, on the
    // delivery thread.
    using ReceiveProc = std::function<void(const QByteArray &message)>;

    VirtualMidiService();
    ~VirtualMidiService() override;

    // Creates the service and makes it the process's service; null when a service
    // has already been chosen.
    static VirtualMidiService *install();

    // `reuse`, the ref of a removed endpoint, gives that ref again, as the sequencer gives
    // a device plugged back in the number it had; 0 takes a new one.
    MidiEndpointRef createSource(const QString &name, MidiEndpointRef reuse = 0);
    MidiEndpointRef createDestination(const QString &name, ReceiveProc receive,
                                      MidiEndpointRef reuse = 0);
    // Pending packets from or to the endpoint are dropped; connected ports stop.
    void removeEndpoint(MidiEndpointRef ref);
    // Ends every output port's connection to the destination, as another program or the
    // user may: later sends from those ports fail.
    void dropConnections(MidiEndpointRef destination);
    // Connections to the destination fail with `error` (a negative errno; 0 accepts
    // them again), as a device held by another program refuses them.
    void refuseConnections(MidiEndpointRef destination, int error);

    // How often a sender said that the destination answered a message of its: the newest
    // one it had sent through its port at the time, or an earlier one.
    struct Answers
    {
        int newest = 0;
        int earlier = 0;
    };
    Answers answers(MidiEndpointRef destination) const;

    // Delivers the list to every input port connected to the source, after `delayMs`.
    void emitFromSource(MidiEndpointRef source, const MidiPacketList &packets, int delayMs = 0);

    // Blocks until every packet due by now has been delivered.
    void flush();
    // Blocks until nothing waits for delivery, however late it is due; false when
    // `limit` passes first.
    bool drain(std::chrono::milliseconds limit);

    // Called on the delivery thread whenever it has delivered all that is due, before it
    // polls or sleeps: a simulated device prepares its next message there, while it
    // waits for an answer, rather than on the path from the answer to its message. One
    // hook per owner; a null hook removes it, and a hook that is running ends first. A
    // hook sets no hook.
    void setIdleHook(const void *owner, std::function<void()> hook);

    int createClient(const QString &name, MidiNotifyProc notify) override;
    QVector<MidiEndpoint> sources() override;
    QVector<MidiEndpoint> destinations() override;
    std::unique_ptr<MidiInputPort> createInputPort(const QString &name, MidiReadProc read,
                                                   MidiLossProc lost) override;
    std::unique_ptr<MidiOutputPort> createOutputPort(const QString &name) override;
    // Deliveries and notifications end, but for messages sent to a destination before:
    // those reach it still, as the kernel carries what a program has sent. The delivery
    // thread ends with the service.
    void stop() override;

private:
    class InputPort;
    class OutputPort;
    using Clock = std::chrono::steady_clock;

    struct Endpoint
    {
        MidiEndpoint info;
        bool isSource = false;
        ReceiveProc receive;
        int refusal = 0;
    };
    struct InputPortState
    {
        MidiReadProc read;
        QSet<MidiEndpointRef> sources;
    };
    struct Delivery
    {
        bool toDestination = false;
        MidiEndpointRef endpoint = 0;
        MidiPacketList packets;
        // Arrival order.
        quint64 sequence = 0;
    };

    struct IdleHook
    {
        const void *owner = nullptr;
        std::function<void()> run;
    };

    void deliveryLoop();
    void runIdleHooks();
    // Polls briefly for the next message after the queue ran empty; true when there is
    // work (or the service stops) and the thread need not sleep. Called and returns
    // with the lock held.
    bool awaitEnqueue(std::unique_lock<std::mutex> &lock);
    void deliver(const Delivery &delivery);
    void notify(const MidiNotification &notification);
    // From an output port (`fromPort` not 0): only over a connection; -ENODEV without.
    int enqueue(Delivery delivery, int delayMs, int fromPort = 0);
    // Locks `lock` (not held), spinning briefly before it sleeps on it.
    static void lockSoon(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Held while a read or receive procedure runs, so that disconnecting waits for it.
    std::recursive_mutex m_dispatchMutex;

    MidiEndpointRef m_nextRef = 1;
    int m_nextPort = 1;
    QMap<MidiEndpointRef, Endpoint> m_endpoints; // creation order
    QHash<int, InputPortState> m_inputPorts;
    // Output port -> the destinations it is connected to.
    QHash<int, QSet<MidiEndpointRef>> m_outputPorts;
    mutable std::mutex m_answersMutex;
    QHash<MidiEndpointRef, Answers> m_answers;
    MidiNotifyProc m_notify;

    // Due time, then arrival order.
    std::multimap<std::pair<Clock::time_point, quint64>, Delivery> m_queue;
    quint64 m_sequence = 0;
    // The arrival number of the first delivery after the stop.
    quint64 m_stoppedAt = 0;
    std::vector<IdleHook> m_idleHooks;
    std::atomic<quint64> m_enqueued {0};
    static constexpr std::chrono::microseconds PollBeforeSleep {20};
    static constexpr std::chrono::microseconds LockSpin {10};
    bool m_delivering = false;
    bool m_stop = false;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace nuv::platform
