/*
 * Runs a MIDI service inside the process, with one thread that takes deliveries from a queue
 * ordered by due time, then arrival. Output ports and emitFromSource() both go through enqueue();
 * deliveryLoop() picks the earliest entry that is due, and deliver() calls the destination's
 * receive procedure or the read procedures of the connected input ports. m_mutex guards endpoints,
 * ports and queue and is never held while a procedure or hook runs. m_dispatchMutex is held while
 * read and receive procedures and idle hooks run; code that needs both takes it before m_mutex.
 * stop() only filters what is delivered, while the destructor ends the thread.
 */
#include "VirtualMidiService.h"

#include <algorithm>

#include <cerrno>

namespace nuv::platform {

namespace {
void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    // A hint to the processor that this is a spin loop. Elsewhere the function is empty and the
    // loops around it still end, since each also checks the clock.
    __builtin_ia32_pause();
#endif
}
} // namespace

class VirtualMidiService::InputPort : public MidiInputPort
{
public:
    InputPort(VirtualMidiService *service, int port)
        : m_service(service)
        , m_port(port)
    { }

    ~InputPort() override
    {
        // Waits for a read procedure that is running. The mutex is recursive, so a read procedure
        // may delete its own port without locking itself out.
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        m_service->m_inputPorts.remove(m_port);
    }

    int connectSource(MidiEndpointRef source) override
    {
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        const auto it = m_service->m_endpoints.constFind(source);
        if (it == m_service->m_endpoints.constEnd() || !it->isSource)
            return -ENODEV;
        // The sources are a set, so connecting twice still delivers each list once.
        m_service->m_inputPorts[m_port].sources.insert(source);
        return 0;
    }

    void disconnectSource(MidiEndpointRef source) override
    {
        // deliver() picks its readers under this lock too, so once it is held here no call for the
        // old connection is running or about to start.
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        const auto it = m_service->m_inputPorts.find(m_port);
        if (it != m_service->m_inputPorts.end())
            it->sources.remove(source);
    }

private:
    // Not owned. The destructor uses it as well, so a port must be deleted before its service.
    VirtualMidiService *m_service;
    int m_port;
};

class VirtualMidiService::OutputPort : public MidiOutputPort
{
public:
    OutputPort(VirtualMidiService *service, int port)
        : m_service(service)
        , m_port(port)
    { }

    ~OutputPort() override
    {
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        m_service->m_outputPorts.remove(m_port);
    }

    // Like the kernel's: a destination takes messages only from a port connected to it.
    int connectDestination(MidiEndpointRef destination) override
    {
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        const auto it = m_service->m_endpoints.constFind(destination);
        if (it == m_service->m_endpoints.constEnd() || it->isSource)
            return -ENODEV;
        // Looked at only on connecting: a connection made before refuseConnections() stays and
        // keeps carrying messages.
        if (it->refusal != 0)
            return it->refusal;
        m_service->m_outputPorts[m_port].insert(destination);
        return 0;
    }

    void disconnectDestination(MidiEndpointRef destination) override
    {
        std::lock_guard<std::mutex> lock(m_service->m_mutex);
        const auto it = m_service->m_outputPorts.find(m_port);
        if (it != m_service->m_outputPorts.end())
            it->remove(destination);
    }

    int send(MidiEndpointRef destination, const QByteArray &message) override
    {
        Delivery delivery;
        delivery.toDestination = true;
        delivery.endpoint = destination;
        delivery.packets.append(message);
        ++m_sent;
        m_lastDestination = destination;
        return m_service->enqueue(std::move(delivery), 0, m_port);
    }

    void answered(quint64 nth) override
    {
        // Numbers start at 1, and an answer to a message not yet sent is ignored.
        if (nth == 0 || nth > m_sent)
            return;
        // Apart from the delivery lock: a reply is told while the next is on its way.
        std::lock_guard<std::mutex> lock(m_service->m_answersMutex);
        Answers &answers = m_service->m_answers[m_lastDestination];
        // After three sends, answered(3) counts as newest and answered(2) as earlier.
        ++(nth == m_sent ? answers.newest : answers.earlier);
    }

private:
    VirtualMidiService *m_service;
    int m_port;
    // The sender's thread alone counts and reads these.
    quint64 m_sent = 0;
    // answered() names no destination, so the answer is credited to the one that send() was last
    // called with.
    MidiEndpointRef m_lastDestination = 0;
};

// The thread starts in the initializer and uses the other members at once. This is sound because
// m_thread is declared last, so they are all constructed before it.
VirtualMidiService::VirtualMidiService()
    : m_thread([this] { deliveryLoop(); })
{ }

VirtualMidiService::~VirtualMidiService()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so the thread cannot test m_stop, miss the change and then sleep
        // through the notification. Raising the count ends a poll in awaitEnqueue() early.
        // Deliveries still queued are discarded.
        m_stop = true;
        m_enqueued.fetch_add(1, std::memory_order_release);
    }
    m_wake.notify_all();
    m_thread.join();
}

VirtualMidiService *VirtualMidiService::install()
{
    auto service = std::make_unique<VirtualMidiService>();
    VirtualMidiService *raw = service.get();
    // On success the process owns the service and the caller only borrows it. On refusal the
    // service is destroyed, which also joins its thread.
    return MidiService::install(std::move(service)) ? raw : nullptr;
}

MidiEndpointRef VirtualMidiService::createSource(const QString &name, MidiEndpointRef reuse)
{
    MidiEndpointRef ref;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A reused ref must have been given out before and be free now. The default 0 passes as
        // well, since refs start at 1.
        Q_ASSERT(reuse < m_nextRef && !m_endpoints.contains(reuse));
        // With refs 1 and 2 given out and 1 removed, reuse 1 yields 1 again and m_nextRef stays 3.
        ref = reuse ? reuse : m_nextRef++;
        m_endpoints.insert(ref, Endpoint {MidiEndpoint {ref, name, name}, true, {}});
    }
    // Sent after the lock is released, so the client may call sources() from its notification
    // procedure.
    notify({MidiNotification::ObjectAdded, MidiNotification::Source, ref});
    return ref;
}

MidiEndpointRef VirtualMidiService::createDestination(const QString &name, ReceiveProc receive,
                                                      MidiEndpointRef reuse)
{
    MidiEndpointRef ref;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Q_ASSERT(reuse < m_nextRef && !m_endpoints.contains(reuse));
        ref = reuse ? reuse : m_nextRef++;
        m_endpoints.insert(ref, Endpoint {MidiEndpoint {ref, name, name}, false, std::move(receive)});
    }
    notify({MidiNotification::ObjectAdded, MidiNotification::Destination, ref});
    return ref;
}

void VirtualMidiService::removeEndpoint(MidiEndpointRef ref)
{
    bool wasSource;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_endpoints.find(ref);
        if (it == m_endpoints.end())
            return;
        wasSource = it->isSource;
        m_endpoints.erase(it);
        // The ref is taken out of the ports too, or an endpoint created later with the same ref
        // would start out connected.
        for (InputPortState &port : m_inputPorts)
            port.sources.remove(ref);
        for (QSet<MidiEndpointRef> &destinations : m_outputPorts)
            destinations.remove(ref);
    }
    notify({MidiNotification::ObjectRemoved,
            wasSource ? MidiNotification::Source : MidiNotification::Destination, ref});
}

void VirtualMidiService::dropConnections(MidiEndpointRef destination)
{
    // Messages already queued still arrive, because the connection is checked when a message is
    // sent and not when it is delivered.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (QSet<MidiEndpointRef> &destinations : m_outputPorts)
        destinations.remove(destination);
}

void VirtualMidiService::refuseConnections(MidiEndpointRef destination, int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_endpoints.find(destination);
    if (it != m_endpoints.end())
        it->refusal = error;
}

VirtualMidiService::Answers VirtualMidiService::answers(MidiEndpointRef destination) const
{
    std::lock_guard<std::mutex> lock(m_answersMutex);
    // A destination without answers yields zero for both counts.
    return m_answers.value(destination);
}

void VirtualMidiService::emitFromSource(MidiEndpointRef source, const MidiPacketList &packets,
                                        int delayMs)
{
    Delivery delivery;
    delivery.endpoint = source;
    delivery.packets = packets;
    enqueue(std::move(delivery), delayMs);
}

int VirtualMidiService::enqueue(Delivery delivery, int delayMs, int fromPort)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        lockSoon(lock);
        // Ports are numbered from 1, which leaves 0 to mean a delivery from a source, with no
        // connection to check here.
        if (fromPort != 0) {
            const auto port = m_outputPorts.constFind(fromPort);
            if (port == m_outputPorts.constEnd() || !port->contains(delivery.endpoint))
                return -ENODEV;
        }
        // The time is read under the lock, so of two messages with the same delay the one queued
        // first is never due later. A negative delay counts as none.
        const auto due = Clock::now() + std::chrono::milliseconds(qMax(0, delayMs));
        delivery.sequence = m_sequence;
        // The sequence breaks ties between equal due times. A list delayed by 50 ms is overtaken
        // by a message queued 10 ms later without delay.
        m_queue.emplace(std::make_pair(due, m_sequence++), std::move(delivery));
    }
    // Counted once the lock is free: the polling thread takes it as soon as it sees the
    // count change.
    m_enqueued.fetch_add(1, std::memory_order_release);
    m_wake.notify_all();
    return 0;
}

void VirtualMidiService::lockSoon(std::unique_lock<std::mutex> &lock)
{
    // The lock is held for well under a microsecond at a time; sleeping on it would cost
    // the message a wake-up, many times what waiting for it does.
    const auto until = Clock::now() + LockSpin;
    while (!lock.try_lock()) {
        if (Clock::now() >= until) {
            // Past LockSpin it blocks after all, so a holder that is held up does not keep this
            // thread spinning.
            lock.lock();
            return;
        }
        cpuRelax();
    }
}

void VirtualMidiService::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Fixed once, so deliveries that fall due during the wait do not prolong it. Calling this from
    // a procedure or hook on the delivery thread would block, as m_delivering stays true until
    // that one returns.
    const auto now = Clock::now();
    m_idle.wait(lock, [&] {
        return m_stop || (!m_delivering && (m_queue.empty() || m_queue.begin()->first.first > now));
    });
}

bool VirtualMidiService::drain(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Unlike flush(), this also waits for entries whose due time is still ahead.
    return m_idle.wait_for(lock, limit,
                           [&] { return m_stop || (!m_delivering && m_queue.empty()); });
}

void VirtualMidiService::deliveryLoop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    bool delivered = false;
    while (!m_stop) {
        // Hooks run once after a run of deliveries, when nothing more is due. Clearing the flag
        // keeps them from running again until something else has been delivered.
        if (delivered && !m_idleHooks.empty()
            && (m_queue.empty() || m_queue.begin()->first.first > Clock::now())) {
            delivered = false;
            // Makes flush() and drain() wait for the hooks as well. The queue is looked at afresh
            // afterwards, since a hook may have added to it.
            m_delivering = true;
            lock.unlock();
            runIdleHooks();
            lockSoon(lock);
            m_delivering = false;
            continue;
        }
        if (m_queue.empty()) {
            m_idle.notify_all();
            // Tries a short poll first and sleeps only if that found nothing. The lock is held
            // from its return until the wait begins, so no entry can slip in unnoticed.
            if (awaitEnqueue(lock))
                continue;
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_queue.begin()->first.first;
        if (due > Clock::now()) {
            m_idle.notify_all();
            // A new entry wakes this early, and the loop then starts over with whichever entry is
            // first by then.
            m_wake.wait_until(lock, due);
            continue;
        }
        Delivery delivery = std::move(m_queue.begin()->second);
        m_queue.erase(m_queue.begin());
        // Set before the lock is released: the entry has left the queue, and flush() would
        // otherwise take an empty queue for a finished delivery.
        m_delivering = true;
        lock.unlock();
        deliver(delivery);
        lockSoon(lock);
        m_delivering = false;
        delivered = true;
    }
    // Releases callers still waiting in flush() or drain(), whose conditions also accept m_stop.
    m_idle.notify_all();
}

void VirtualMidiService::setIdleHook(const void *owner, std::function<void()> hook)
{
    // The dispatch lock first: a hook that is running ends before it is replaced.
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    // Needed as well because deliveryLoop() looks at the list of hooks under this lock alone.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idleHooks.erase(std::remove_if(m_idleHooks.begin(), m_idleHooks.end(),
                                     [owner](const IdleHook &h) { return h.owner == owner; }),
                      m_idleHooks.end());
    if (hook)
        m_idleHooks.push_back({owner, std::move(hook)});
}

void VirtualMidiService::runIdleHooks()
{
    // The hooks and the stop change only under the dispatch lock as well: both are read
    // under it alone.
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    if (m_stopped)
        return;
    for (const IdleHook &hook : m_idleHooks)
        hook.run();
}

bool VirtualMidiService::awaitEnqueue(std::unique_lock<std::mutex> &lock)
{
    // A keyboard listens all the time: the answer to a message that comes right after
    // a delivery must not wait for this thread to be woken from sleep first, a cost the
    // real device does not have and that would be charged to the program under test.
    const quint64 seen = m_enqueued.load(std::memory_order_acquire);
    // Released while polling, or enqueue() could not add the entry that is being waited for.
    lock.unlock();
    const auto until = Clock::now() + PollBeforeSleep;
    while (m_enqueued.load(std::memory_order_acquire) == seen && Clock::now() < until) {
        cpuRelax();
    }
    lockSoon(lock);
    // The queue decides, not the count: enqueue() counts after unlocking, so a change may belong
    // to an entry that has already been delivered.
    return m_stop || !m_queue.empty();
}

void VirtualMidiService::deliver(const Delivery &delivery)
{
    // Held to the end of the calls below, which is what disconnectSource() and stop() wait for.
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    QVector<MidiReadProc> reads;
    ReceiveProc receive;
    {
        std::unique_lock<std::mutex> lock(m_mutex, std::defer_lock);
        lockSoon(lock);
        // If entries 0 to 2 were queued before stop(), m_stoppedAt is 3: those bound for a
        // destination still go out, while packets from sources and anything numbered 3 or later
        // are dropped.
        if (m_stopped && !(delivery.toDestination && delivery.sequence < m_stoppedAt))
            return;
        const auto it = m_endpoints.constFind(delivery.endpoint);
        if (it == m_endpoints.constEnd())
            return; // removed while the packets were on their way
        if (delivery.toDestination) {
            if (it->isSource)
                return;
            receive = it->receive;
        } else {
            // Connections from a source are looked up at delivery, so a port connected while a
            // list was delayed still receives it.
            for (const InputPortState &port : qAsConst(m_inputPorts))
                if (port.sources.contains(delivery.endpoint))
                    reads.append(port.read);
        }
    }
    // The procedures were copied out and run without m_mutex, so they may send, connect or emit
    // from within the call.
    if (receive) {
        for (const MidiPacket &packet : delivery.packets)
            receive(packet);
    }
    for (const MidiReadProc &read : qAsConst(reads))
        read(delivery.packets);
}

void VirtualMidiService::notify(const MidiNotification &notification)
{
    // Copied under the lock and called outside it, on the caller's thread. It stays empty after
    // stop() or before createClient().
    MidiNotifyProc proc;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_stopped)
            proc = m_notify;
    }
    if (proc)
        proc(notification);
}

void VirtualMidiService::stop()
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The delivery thread runs on and deliver() tests this flag; m_stop, which ends the thread, is
    // left to the destructor.
    m_stopped = true;
    m_stoppedAt = m_sequence;
    m_notify = nullptr;
}

int VirtualMidiService::createClient(const QString &, MidiNotifyProc notify)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // There is one client: a further call replaces the procedure of the one before.
    m_notify = std::move(notify);
    return 0;
}

QVector<MidiEndpoint> VirtualMidiService::sources()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<MidiEndpoint> out;
    // The map is sorted by ref, so an endpoint that reuses its ref returns to its old place in the
    // list.
    for (const Endpoint &e : qAsConst(m_endpoints))
        if (e.isSource)
            out.append(e.info);
    return out;
}

QVector<MidiEndpoint> VirtualMidiService::destinations()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QVector<MidiEndpoint> out;
    for (const Endpoint &e : qAsConst(m_endpoints))
        if (!e.isSource)
            out.append(e.info);
    return out;
}

// In-process delivery loses nothing, so the loss procedure is never called.
std::unique_ptr<MidiInputPort> VirtualMidiService::createInputPort(const QString &,
                                                                   MidiReadProc read, MidiLossProc)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Input and output ports share one counter and numbers are not reused, so a deleted port's
    // number never comes to mean another port.
    const int port = m_nextPort++;
    m_inputPorts.insert(port, InputPortState {std::move(read), {}});
    return std::make_unique<InputPort>(this, port);
}

std::unique_ptr<MidiOutputPort> VirtualMidiService::createOutputPort(const QString &)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int port = m_nextPort++;
    // Starts without connections, so send() returns -ENODEV until connectDestination() has
    // succeeded.
    m_outputPorts.insert(port, {});
    return std::make_unique<OutputPort>(this, port);
}

} // namespace nuv::platform
