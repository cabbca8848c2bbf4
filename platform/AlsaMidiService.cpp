#include "AlsaMidiService.h"

#include "DeveloperLog.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSet>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace nuv::platform {

namespace alsa {

bool isSourceCaps(unsigned int caps)
{
    const unsigned int need = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
    return (caps & need) == need && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT);
}

bool isDestinationCaps(unsigned int caps)
{
    const unsigned int need = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
    return (caps & need) == need && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT);
}

QString endpointName(const QString &clientName, const QString &portName, int portsInDirection)
{
    if (clientName.isEmpty())
        return portName;
    if (portsInDirection == 1 || portName.isEmpty())
        return clientName;
    if (portName.startsWith(clientName))
        return portName;
    return clientName + QLatin1Char(' ') + portName;
}

QVector<MidiEndpoint> listEndpoints(const QVector<ClientPorts> &clients, bool wantSources,
                                    int ownClient)
{
    QVector<MidiEndpoint> out;
    for (const ClientPorts &client : clients) {
        if (!isListedClient(client.client, ownClient))
            continue;
        QVector<const ClientPorts::Port *> ports;
        for (const ClientPorts::Port &port : client.ports)
            if (wantSources ? isSourceCaps(port.caps) : isDestinationCaps(port.caps))
                ports.append(&port);
        for (const ClientPorts::Port *port : qAsConst(ports))
            out.append({endpointRef(client.client, port->port),
                        endpointName(client.name, port->name, ports.size()), client.name});
    }
    return out;
}

MidiPacket eventToPacket(const snd_seq_event_t &event, snd_midi_event_t *decoder)
{
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        return QByteArray(static_cast<const char *>(event.data.ext.ptr), int(event.data.ext.len));
    }
    if (!decoder)
        return {};
    unsigned char bytes[16];
    snd_midi_event_reset_decode(decoder);
    const long n = snd_midi_event_decode(decoder, bytes, sizeof bytes, &event);
    if (n <= 0)
        return {};
    return QByteArray(reinterpret_cast<const char *>(bytes), int(n));
}

QVector<snd_seq_event_t> packetToEvents(const QByteArray &message)
{
    QVector<snd_seq_event_t> events;
    const int size = message.size();
    snd_midi_event_t *encoder = nullptr;
    int pos = 0;
    while (pos < size) {
        if (static_cast<unsigned char>(message.at(pos)) == 0xF0) {
            const int f7 = message.indexOf(char(0xF7), pos);
            const int end = f7 < 0 ? size : f7 + 1;
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            snd_seq_ev_set_sysex(&ev, unsigned(end - pos),
                                 const_cast<char *>(message.constData() + pos));
            events.append(ev);
            pos = end;
            continue;
        }
        // Up to the next System Exclusive message: short messages only. The encoder's
        // own System Exclusive events would point into its buffer, freed below.
        int next = message.indexOf(char(0xF0), pos);
        if (next < 0)
            next = size;
        if (!encoder) {
            if (snd_midi_event_new(256, &encoder) < 0)
                break;
            snd_midi_event_no_status(encoder, 1);
        }
        snd_midi_event_reset_encode(encoder);
        const auto *bytes = reinterpret_cast<const unsigned char *>(message.constData() + pos);
        long left = next - pos;
        while (left > 0) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            const long used = snd_midi_event_encode(encoder, bytes, left, &ev);
            if (used <= 0)
                break;
            bytes += used;
            left -= used;
            if (ev.type != SND_SEQ_EVENT_NONE && ev.type != SND_SEQ_EVENT_SYSEX)
                events.append(ev);
        }
        pos = next;
    }
    if (encoder)
        snd_midi_event_free(encoder);
    return events;
}

bool isListedClient(int client, int ownClient)
{
    return client != SND_SEQ_CLIENT_SYSTEM && client != MidiThroughClient && client != ownClient;
}

qint64 OutputPacer::waitFor(int bytes, qint64 nowUs) const
{
    const qint64 backlog = qMax<qint64>(0, m_drainedAtUs - nowUs);
    const qint64 room = qMax<qint64>(0, durationUs(BurstBytes) - durationUs(bytes));
    return qMax<qint64>(0, backlog - room);
}

void OutputPacer::sent(int bytes, qint64 nowUs)
{
    m_drainedAtUs = qMax(m_drainedAtUs, nowUs) + durationUs(bytes);
    ++m_count;
    m_total += bytes;
    m_totalAt[m_count % Remembered] = m_total;
}

void OutputPacer::answered(quint64 nth, qint64 nowUs)
{
    if (nth == 0 || nth > m_count || m_count - nth >= quint64(Remembered))
        return;
    const qint64 after = m_total - m_totalAt[nth % Remembered];
    m_drainedAtUs = qMin(m_drainedAtUs, nowUs + durationUs(after));
}

SerialWorker::SerialWorker()
    : m_state(std::make_shared<State>())
{ }

SerialWorker::~SerialWorker()
{
    if (!m_state)
        return; // abandoned
    finish();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void SerialWorker::post(std::function<void()> job, Clock::duration delay)
{
    if (!m_state)
        return;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->jobs.emplace_back(std::move(job), Clock::now() + delay);
    if (!m_thread.joinable())
        m_thread = std::thread(run, m_state);
    m_state->wake.notify_all();
}

void SerialWorker::finish()
{
    finish(Clock::duration::max());
}

bool SerialWorker::finish(Clock::duration limit)
{
    if (!m_state)
        return false;
    State &state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    state.hurry = true;
    state.wake.notify_all();
    const auto idle = [&state] { return state.jobs.empty() && !state.running; };
    bool done;
    if (limit == Clock::duration::max()) {
        state.done.wait(lock, idle);
        done = true;
    } else {
        done = state.done.wait_for(lock, limit, idle);
    }
    state.hurry = false;
    return done;
}

void SerialWorker::abandon()
{
    if (!m_state)
        return;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->hurry = true;
        m_state->stop = true;
    }
    m_state->wake.notify_all();
    if (m_thread.joinable())
        m_thread.detach();
    m_state.reset();
}

void SerialWorker::run(const std::shared_ptr<State> &shared)
{
    State &state = *shared;
    std::unique_lock<std::mutex> lock(state.mutex);
    for (;;) {
        state.wake.wait(lock, [&state] { return state.stop || !state.jobs.empty(); });
        if (state.jobs.empty())
            return; // stopped, and nothing is left to do
        if (!state.hurry && state.jobs.front().second > Clock::now()) {
            state.wake.wait_until(lock, state.jobs.front().second);
            continue;
        }
        std::function<void()> job = std::move(state.jobs.front().first);
        state.jobs.pop_front();
        state.running = true;
        lock.unlock();
        job();
        job = nullptr; // what it holds goes on this thread, outside the lock
        lock.lock();
        state.running = false;
        state.done.notify_all();
    }
}

bool StuckInput::stuck(int events, int lastResult)
{
    if (events > 0 || lastResult >= 0) {
        m_failed = 0;
        return false;
    }
    if (++m_failed < WakeUps)
        return false;
    m_failed = 0;
    return true;
}

InputRouter::InputRouter()
{
    if (snd_midi_event_new(256, &m_decoder) < 0)
        m_decoder = nullptr;
    if (m_decoder)
        snd_midi_event_no_status(m_decoder, 1);
}

InputRouter::~InputRouter()
{
    if (m_decoder)
        snd_midi_event_free(m_decoder);
}

void InputRouter::addPort(int port, MidiReadProc read, MidiLossProc lost)
{
    m_ports.insert(port, Port {std::move(read), std::move(lost)});
}

void InputRouter::removePort(int port)
{
    m_ports.remove(port);
}

void InputRouter::connectSource(int port, int client, int sourcePort)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return;
    it->sourceClient = client;
    it->sourcePort = sourcePort;
}

void InputRouter::disconnectSource(int port)
{
    const auto it = m_ports.find(port);
    if (it == m_ports.end())
        return;
    it->sourceClient = -1;
    it->sourcePort = -1;
}

void InputRouter::dispatch(const snd_seq_event_t &event)
{
    const auto it = m_ports.constFind(event.dest.port);
    if (it == m_ports.constEnd() || !it->read)
        return;
    if (event.source.client != it->sourceClient || event.source.port != it->sourcePort)
        return;
    const MidiPacket packet = eventToPacket(event, m_decoder);
    if (!packet.isEmpty())
        it->read(MidiPacketList {packet});
}

void InputRouter::inputLost()
{
    for (const Port &port : qAsConst(m_ports))
        if (port.lost)
            port.lost();
}

void AnnounceTracker::appendFor(QVector<MidiNotification> &out, MidiNotification::Message message,
                                MidiEndpointRef ref, unsigned int caps)
{
    if (isSourceCaps(caps))
        out.append({message, MidiNotification::Source, ref});
    if (isDestinationCaps(caps))
        out.append({message, MidiNotification::Destination, ref});
}

void AnnounceTracker::remember(int client, int port, unsigned int caps)
{
    m_caps.insert(endpointRef(client, port), caps);
}

QVector<MidiNotification> AnnounceTracker::portStarted(int client, int port, unsigned int caps)
{
    QVector<MidiNotification> out;
    const MidiEndpointRef ref = endpointRef(client, port);
    m_caps.insert(ref, caps);
    appendFor(out, MidiNotification::ObjectAdded, ref, caps);
    return out;
}

QVector<MidiNotification> AnnounceTracker::portExited(int client, int port)
{
    QVector<MidiNotification> out;
    const MidiEndpointRef ref = endpointRef(client, port);
    const auto it = m_caps.find(ref);
    if (it == m_caps.end())
        return out;
    appendFor(out, MidiNotification::ObjectRemoved, ref, it.value());
    m_caps.erase(it);
    return out;
}

QVector<MidiNotification> AnnounceTracker::clientExited(int client)
{
    // Ports normally announce their own exit first; this catches any that did not.
    QVector<MidiNotification> out;
    for (auto it = m_caps.begin(); it != m_caps.end();) {
        if (endpointClient(it.key()) == client) {
            appendFor(out, MidiNotification::ObjectRemoved, it.key(), it.value());
            it = m_caps.erase(it);
        } else {
            ++it;
        }
    }
    return out;
}

QVector<MidiNotification>
AnnounceTracker::announcement(const snd_seq_event_t &event,
                              const std::function<unsigned int(int, int)> &capsOf)
{
    const int client = event.data.addr.client;
    const int port = event.data.addr.port;
    switch (event.type) {
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_CHANGE:
        return portStarted(client, port, capsOf(client, port));
    case SND_SEQ_EVENT_PORT_EXIT:
        return portExited(client, port);
    case SND_SEQ_EVENT_CLIENT_EXIT:
        return clientExited(client);
    default:
        return {};
    }
}

namespace {

void logLibError(const char *file, int line, const char *function, int err, const char *fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    QString message = QStringLiteral("MIDI: ALSA lib %1:%2 (%3): %4")
                              .arg(QString::fromUtf8(file ? file : "?"))
                              .arg(line)
                              .arg(QString::fromUtf8(function ? function : "?"),
                                   QString::fromUtf8(text));
    if (err != 0)
        message += QStringLiteral(": ") + QString::fromUtf8(snd_strerror(err));
    // Kept past the static destructors: alsa-lib may fail as the process winds down.
    static QMutex *const mutex = new QMutex;
    static QSet<QString> *const seen = new QSet<QString>;
    bool first;
    {
        QMutexLocker lock(mutex);
        const QString kind = QString::fromUtf8(file ? file : "") + QLatin1Char(':')
                + QString::number(line);
        first = !seen->contains(kind);
        seen->insert(kind);
    }
    if (first)
        qDebug().noquote() << message;
    else
        qCDebug(developerLog).noquote() << message;
}

} // namespace

void routeLibErrors()
{
    static const bool routed = [] {
        snd_lib_error_set_handler(logLibError);
        return true;
    }();
    Q_UNUSED(routed)
}

} // namespace alsa

namespace {

qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 steadyUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int openDefaultSequencer(snd_seq_t **seq)
{
    return snd_seq_open(seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
}

} // namespace

class AlsaMidiService::InputPort : public MidiInputPort
{
public:
    InputPort(AlsaMidiService *service, int port)
        : m_service(service)
        , m_port(port)
    { }

    ~InputPort() override
    {
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        m_service->m_router.removePort(m_port);
        QMutexLocker lock(&m_service->m_seqMutex);
        snd_seq_delete_simple_port(m_service->m_seq, m_port);
    }

    int connectSource(MidiEndpointRef source) override
    {
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        QMutexLocker lock(&m_service->m_seqMutex);
        const int err = snd_seq_connect_from(m_service->m_seq, m_port, alsa::endpointClient(source),
                                             alsa::endpointPort(source));
        if (err >= 0)
            m_service->m_router.connectSource(m_port, alsa::endpointClient(source),
                                              alsa::endpointPort(source));
        return err < 0 ? err : 0;
    }

    void disconnectSource(MidiEndpointRef source) override
    {
        // Waits for a running read procedure; events still queued for the port are
        // dropped by the router afterwards.
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        m_service->m_router.disconnectSource(m_port);
        QMutexLocker lock(&m_service->m_seqMutex);
        snd_seq_disconnect_from(m_service->m_seq, m_port, alsa::endpointClient(source),
                                alsa::endpointPort(source));
    }

private:
    AlsaMidiService *m_service;
    int m_port;
};

// The closer's own sequencer client (the drain client), opened on first use. A
// subscription of ours may be made and ended by another client of ours (the kernel lets
// a third client do both when the ports of both ends allow it), and a wait for a drain
// in the kernel then holds that client's lock, not the application's: the drain of the
// unsubscription that ends a device's last connection, and a subscription to that
// device meanwhile, which waits for the drain under the lock of the client that
// subscribes (the device port's subscription lock is held while it drains). A client
// that cannot be opened is said once and tried again at the next connection or close;
// until then, both go through the application's client.
//
// One call at a time goes through it, or through the application's client in its place:
// a connection that meets a drain of ours waits for it here, for ConnectWait at most, and
// then fails; a quit ends that wait at once. The closer's own calls wait as long as it
// takes.
struct AlsaMidiService::CloserClient
{
    Opener opener;

    ~CloserClient()
    {
        if (seq)
            snd_seq_close(seq);
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(callMutex);
            stopping = true;
        }
        callDone.notify_all();
    }

    int subscribe(snd_seq_t *own, int ownClient, int port, MidiEndpointRef destination,
                  const QByteArray &name)
    {
        const Call call(*this, ConnectWait);
        if (call.error < 0)
            return call.error;
        if (snd_seq_t *closer = client(name)) {
            snd_seq_port_subscribe_t *subscription;
            snd_seq_port_subscribe_alloca(&subscription);
            fill(subscription, ownClient, port, destination);
            if (snd_seq_subscribe_port(closer, subscription) >= 0)
                return 0;
        }
        return snd_seq_connect_to(own, port, alsa::endpointClient(destination),
                                  alsa::endpointPort(destination));
    }

    void unsubscribe(snd_seq_t *own, int ownClient, int port, MidiEndpointRef destination,
                     const QByteArray &name)
    {
        const Call call(*this, std::chrono::milliseconds::max());
        if (snd_seq_t *closer = client(name)) {
            snd_seq_port_subscribe_t *subscription;
            snd_seq_port_subscribe_alloca(&subscription);
            fill(subscription, ownClient, port, destination);
            if (snd_seq_unsubscribe_port(closer, subscription) >= 0)
                return;
        }
        // Through our own client, which the drain then holds.
        snd_seq_disconnect_to(own, port, alsa::endpointClient(destination),
                              alsa::endpointPort(destination));
    }

private:
    // The turn of one call; `error` is 0 when it was had.
    struct Call
    {
        Call(CloserClient &owner, std::chrono::milliseconds limit)
            : closer(owner)
        {
            std::unique_lock<std::mutex> lock(closer.callMutex);
            if (limit == std::chrono::milliseconds::max()) {
                closer.callDone.wait(lock, [this] { return !closer.calling; });
            } else {
                const auto free = [this] { return !closer.calling || closer.stopping; };
                if (!closer.callDone.wait_for(lock, limit, free))
                    error = -ETIMEDOUT;
                else if (closer.stopping)
                    error = -ESHUTDOWN;
            }
            if (error == 0)
                closer.calling = true;
        }
        ~Call()
        {
            if (error < 0)
                return;
            {
                std::lock_guard<std::mutex> lock(closer.callMutex);
                closer.calling = false;
            }
            closer.callDone.notify_all();
        }
        Call(const Call &) = delete;
        Call &operator=(const Call &) = delete;

        CloserClient &closer;
        int error = 0;
    };

    static void fill(snd_seq_port_subscribe_t *subscription, int ownClient, int port,
                     MidiEndpointRef destination)
    {
        snd_seq_addr_t sender;
        sender.client = static_cast<unsigned char>(ownClient);
        sender.port = static_cast<unsigned char>(port);
        snd_seq_addr_t dest;
        dest.client = static_cast<unsigned char>(alsa::endpointClient(destination));
        dest.port = static_cast<unsigned char>(alsa::endpointPort(destination));
        snd_seq_port_subscribe_set_sender(subscription, &sender);
        snd_seq_port_subscribe_set_dest(subscription, &dest);
    }

    // Null while the client cannot be opened; each call tries again.
    snd_seq_t *client(const QByteArray &name)
    {
        std::lock_guard<std::mutex> lock(openMutex);
        if (seq)
            return seq;
        snd_seq_t *opened = nullptr;
        const int err = opener(&opened);
        if (err < 0 || !opened) {
            if (!failureSaid)
                qWarning().noquote()
                        << "MIDI: the second sequencer client, which opens and closes outputs, "
                           "cannot be opened ("
                                + QString::fromUtf8(snd_strerror(err < 0 ? err : -ENOMEM))
                                + "); until it opens, a keyboard that drains its output holds "
                                  "up every MIDI call meanwhile";
            failureSaid = true;
            return nullptr;
        }
        seq = opened;
        if (!name.isEmpty())
            snd_seq_set_client_name(seq, name.constData());
        return seq;
    }

    std::mutex openMutex;
    snd_seq_t *seq = nullptr;
    bool failureSaid = false;

    std::mutex callMutex;
    std::condition_variable callDone;
    bool calling = false;
    bool stopping = false;
};

// Unsubscribing the last connection to a device's output makes the kernel drain the
// device's buffer first (up to seconds when the keyboard reads slowly or not at all),
// and deleting a subscribed port unsubscribes it. The kernel serialises every call and
// write of one client under one lock, which the drain holds for its whole length, so
// the closer unsubscribes through a client of its own (CloserClient) and deletes the
// port, through ours, only once it is unsubscribed; both off the caller's thread. The
// caller, often the GUI thread, and every call on our client go on meanwhile. The
// unsubscription waits out a grace period, so that the search's next pair and the
// reopen after a search find the device still open rather than draining. A connection
// to a device that drains waits for the drain in the kernel, so it is made through the
// closer's client as well, and waits for a drain of ours only so long (CloserClient).
class AlsaMidiService::OutputPort : public MidiOutputPort
{
public:
    OutputPort(AlsaMidiService *service, int port)
        : m_service(service)
        , m_port(port)
    { }

    ~OutputPort() override
    {
        if (m_destination)
            disconnectDestination(m_destination);
        snd_seq_t *seq = m_service->m_seq;
        const int port = m_port;
        m_service->m_closer.post([seq, port] { snd_seq_delete_simple_port(seq, port); });
    }

    // The kernel's MIDI client opens a device's output only while a port of ours is
    // subscribed to it; unsubscribed, every message is refused. Outside the lock and
    // through the closer's client: opening the output waits while a drain of that
    // device runs. -ETIMEDOUT when a drain of ours outlasted ConnectWait, -ESHUTDOWN when
    // the service stopped meanwhile.
    int connectDestination(MidiEndpointRef destination) override
    {
        const auto [client, name] = ownClient();
        const int err = m_service->m_closerClient->subscribe(m_service->m_seq, client, m_port,
                                                             destination, name);
        if (err >= 0)
            m_destination = destination;
        return err < 0 ? err : 0;
    }

    void disconnectDestination(MidiEndpointRef destination) override
    {
        if (destination == m_destination)
            m_destination = 0;
        snd_seq_t *seq = m_service->m_seq;
        const int port = m_port;
        const std::shared_ptr<CloserClient> closer = m_service->m_closerClient;
        const std::pair<int, QByteArray> own = ownClient();
        m_service->m_closer.post(
                [seq, closer, own, port, destination] {
                    closer->unsubscribe(seq, own.first, port, destination, own.second);
                },
                UnsubscribeGrace);
    }

    int send(MidiEndpointRef destination, const QByteArray &message) override
    {
        const QByteArray keep = message; // the System Exclusive events point into it
        const QVector<snd_seq_event_t> events = alsa::packetToEvents(keep);
        std::lock_guard<std::mutex> pace(m_paceMutex);
        const qint64 wait = m_pacer.waitFor(keep.size(), steadyUs());
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(wait));
        int failed = 0;
        {
            QMutexLocker lock(&m_service->m_seqMutex);
            for (snd_seq_event_t ev : events) {
                snd_seq_ev_set_source(&ev, m_port);
                snd_seq_ev_set_dest(&ev, alsa::endpointClient(destination),
                                    alsa::endpointPort(destination));
                snd_seq_ev_set_direct(&ev);
                const int result = snd_seq_event_output_direct(m_service->m_seq, &ev);
                if (result < 0 && !failed)
                    failed = result;
            }
        }
        // Counted even when refused: the answers name messages by their place here.
        m_pacer.sent(keep.size(), steadyUs());
        if (failed < 0 && m_failureLog.allow(steadyMs()))
            qWarning().noquote() << QStringLiteral("MIDI: sending to %1:%2 failed (%3)")
                                            .arg(alsa::endpointClient(destination))
                                            .arg(alsa::endpointPort(destination))
                                            .arg(QString::fromUtf8(snd_strerror(failed)));
        return failed;
    }

    void answered(quint64 nth) override
    {
        std::lock_guard<std::mutex> pace(m_paceMutex);
        m_pacer.answered(nth, steadyUs());
    }

    qint64 sendDelayUs(int bytes) override
    {
        std::lock_guard<std::mutex> pace(m_paceMutex);
        return m_pacer.waitFor(bytes, steadyUs());
    }

private:
    // The application's client, which the closer's client acts for.
    std::pair<int, QByteArray> ownClient() const
    {
        QMutexLocker lock(&m_service->m_seqMutex);
        return {m_service->m_clientId, m_service->m_clientName.toUtf8()};
    }

    AlsaMidiService *m_service;
    int m_port;
    MidiEndpointRef m_destination = 0;
    std::mutex m_paceMutex;
    alsa::OutputPacer m_pacer;
    RateLimit m_failureLog {5000};
};

AlsaMidiService::AlsaMidiService(Opener opener, Clock clock)
    : m_opener(opener ? std::move(opener) : Opener(openDefaultSequencer))
    , m_clock(clock ? std::move(clock) : Clock(steadyMs))
    , m_closerClient(std::make_shared<CloserClient>())
{
    alsa::routeLibErrors();
    m_closerClient->opener = m_opener;
}

AlsaMidiService::~AlsaMidiService()
{
    m_closerClient->stop();
    stopReader();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (!m_closer.finish(QuitWait)) {
        // A drain goes on: its jobs keep the sequencer, which the process's end closes.
        m_closer.abandon();
        return;
    }
    if (m_seq)
        snd_seq_close(m_seq);
}

void AlsaMidiService::stopReader()
{
    if (!m_reader.joinable())
        return;
    m_stop = true;
    readerStopping();
    [[maybe_unused]] const int written = ::eventfd_write(m_wakeFd, 1);
    m_reader.join();
}

void AlsaMidiService::stop()
{
    // A connection waiting for a drain gives up: the quit waits for the drain only so long.
    m_closerClient->stop();
    stopReader();
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    QMutexLocker lock(&m_seqMutex);
    m_stopped = true;
    m_notify = nullptr;
}

// Lock order: the dispatch lock before the sequencer lock, never the other way round
// (the reader holds the dispatch lock and may query the sequencer).
bool AlsaMidiService::ensureOpen()
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    QMutexLocker lock(&m_seqMutex);
    if (m_seq)
        return true;
    // The sequencer module may be loaded after we start (with the first USB device).
    if (m_stopped || !m_openRetry.allow(m_clock()))
        return false;
    snd_seq_t *seq = nullptr;
    const int err = m_opener(&seq);
    if (err < 0 || !seq) {
        if (!m_unavailableSaid)
            qDebug().noquote() << "MIDI: ALSA sequencer unavailable (" + QString(snd_strerror(err))
                            + "); no MIDI endpoints until it appears";
        m_unavailableSaid = true;
        return false;
    }
    m_seq = seq;
    setUpClient();
    return true;
}

// Both locks held; the sequencer has just been opened.
void AlsaMidiService::setUpClient()
{
    m_clientId = snd_seq_client_id(m_seq);
    if (!m_clientName.isEmpty())
        snd_seq_set_client_name(m_seq, m_clientName.toUtf8().constData());
    const int pool = snd_seq_set_client_pool_input(m_seq, InputPoolCells);
    if (pool < 0)
        qDebug().noquote() << "MIDI: input pool not raised (" + QString(snd_strerror(pool)) + ")";
    // Before the reader starts: it alone uses the buffer afterwards.
    const int buffer = snd_seq_set_input_buffer_size(m_seq, alsa::inputBufferBytes(InputPoolCells));
    if (buffer < 0)
        qDebug().noquote() << "MIDI: input buffer not enlarged (" + QString(snd_strerror(buffer))
                        + ")";

    // Announcements before the list of ports, so that a port appearing in between is
    // announced rather than missed.
    m_announcePort = snd_seq_create_simple_port(m_seq, "announce",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (m_announcePort >= 0)
        snd_seq_connect_from(m_seq, m_announcePort, SND_SEQ_CLIENT_SYSTEM,
                             SND_SEQ_PORT_SYSTEM_ANNOUNCE);

    // Remember the capabilities of every port that exists now; see AnnounceTracker.
    for (const alsa::ClientPorts &client : queryClients())
        for (const alsa::ClientPorts::Port &port : client.ports)
            m_tracker.remember(client.client, port.port, port.caps);

    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd >= 0) {
        const int wakeFd = m_wakeFd;
        m_reader = std::thread([this, wakeFd] { readLoop(wakeFd); });
    }
}

int AlsaMidiService::createClient(const QString &name, MidiNotifyProc notify)
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    {
        QMutexLocker lock(&m_seqMutex);
        m_clientName = name;
        m_notify = std::move(notify);
    }
    // A sequencer opened later completes the set-up with the name and procedure kept.
    if (!ensureOpen())
        return -ENODEV;
    QMutexLocker lock(&m_seqMutex);
    snd_seq_set_client_name(m_seq, name.toUtf8().constData());
    return m_announcePort < 0 ? m_announcePort : 0;
}

QVector<MidiEndpoint> AlsaMidiService::sources()
{
    return endpoints(true);
}

QVector<MidiEndpoint> AlsaMidiService::destinations()
{
    return endpoints(false);
}

QVector<alsa::ClientPorts> AlsaMidiService::queryClients()
{
    QVector<alsa::ClientPorts> clients;
    snd_seq_client_info_t *cinfo;
    snd_seq_port_info_t *pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(m_seq, cinfo) >= 0) {
        alsa::ClientPorts client;
        client.client = snd_seq_client_info_get_client(cinfo);
        client.name = QString::fromUtf8(snd_seq_client_info_get_name(cinfo));
        snd_seq_port_info_set_client(pinfo, client.client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(m_seq, pinfo) >= 0)
            client.ports.append({snd_seq_port_info_get_port(pinfo),
                                 QString::fromUtf8(snd_seq_port_info_get_name(pinfo)),
                                 snd_seq_port_info_get_capability(pinfo)});
        clients.append(client);
    }
    return clients;
}

QVector<MidiEndpoint> AlsaMidiService::endpoints(bool wantSources)
{
    if (!ensureOpen())
        return {};
    QVector<alsa::ClientPorts> clients;
    {
        QMutexLocker lock(&m_seqMutex);
        clients = queryClients();
    }
    return alsa::listEndpoints(clients, wantSources, m_clientId);
}

std::unique_ptr<MidiInputPort>
AlsaMidiService::createInputPort(const QString &name, MidiReadProc read, MidiLossProc lost)
{
    if (!ensureOpen())
        return nullptr;
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    QMutexLocker lock(&m_seqMutex);
    const int port = snd_seq_create_simple_port(
            m_seq, name.toUtf8().constData(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return nullptr;
    m_router.addPort(port, std::move(read), std::move(lost));
    return std::make_unique<InputPort>(this, port);
}

std::unique_ptr<MidiOutputPort> AlsaMidiService::createOutputPort(const QString &name)
{
    if (!ensureOpen())
        return nullptr;
    QMutexLocker lock(&m_seqMutex);
    // Open to subscription by others: the closer's client ends its subscription.
    const int port = snd_seq_create_simple_port(
            m_seq, name.toUtf8().constData(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
            SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    if (port < 0)
        return nullptr;
    return std::make_unique<OutputPort>(this, port);
}

void AlsaMidiService::readLoop(int wakeFd)
{
    const int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
    std::vector<pollfd> fds(size_t(count) + 1);
    snd_seq_poll_descriptors(m_seq, fds.data(), unsigned(count), POLLIN);
    fds[size_t(count)] = {wakeFd, POLLIN, 0};
    alsa::StuckInput stuck;
    while (!m_stop) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (m_stop)
            break;
        snd_seq_event_t *event = nullptr;
        int left;
        int events = 0;
        bool lost = false;
        do {
            left = snd_seq_event_input(m_seq, &event);
            if (left == -ENOSPC) {
                if (lost)
                    break; // said once per wake-up; one that stays is stuck input
                lost = true;
                inputLost();
            } else if (left >= 0 && event) {
                ++events;
                handleEvent(*event);
            }
        } while (left > 0 || left == -ENOSPC);
        if (stuck.stuck(events, left))
            dropStuckInput(left);
    }
}

void AlsaMidiService::dropStuckInput(int error)
{
    // No way to drop the one event at the head: everything queued goes with it.
    if (m_stuckLog.allow(m_clock()))
        qWarning().noquote() << "MIDI: received input cannot be read ("
                        + QString::fromUtf8(snd_strerror(error)) + "); dropped";
    snd_seq_drop_input(m_seq);
    inputLost();
}

void AlsaMidiService::inputLost()
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    if (m_lostLog.allow(m_clock()))
        qWarning() << "MIDI: input overrun, received events were lost";
    m_router.inputLost();
}

void AlsaMidiService::handleEvent(const snd_seq_event_t &event)
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    if (event.dest.port == m_announcePort && event.source.client == SND_SEQ_CLIENT_SYSTEM) {
        if (!alsa::isListedClient(event.data.addr.client, m_clientId))
            return;
        const QVector<MidiNotification> notes
                = m_tracker.announcement(event, [this](int client, int port) {
                      snd_seq_port_info_t *pinfo;
                      snd_seq_port_info_alloca(&pinfo);
                      QMutexLocker lock(&m_seqMutex);
                      return snd_seq_get_any_port_info(m_seq, client, port, pinfo) >= 0
                              ? snd_seq_port_info_get_capability(pinfo)
                              : 0u;
                  });
        if (m_notify)
            for (const MidiNotification &n : notes)
                m_notify(n);
        return;
    }
    m_router.dispatch(event);
}

} // namespace nuv::platform
