#include "AlsaMidiService.h"

#include <QDebug>
#include <QMutexLocker>
#include <QThread>

#include <poll.h>
#include <unistd.h>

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
    if (portsInDirection == 1 && !clientName.isEmpty())
        return clientName;
    return portName;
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
    if (message.isEmpty())
        return events;
    if (static_cast<unsigned char>(message.at(0)) == 0xF0) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, unsigned(message.size()),
                             const_cast<char *>(message.constData()));
        events.append(ev);
        return events;
    }
    snd_midi_event_t *encoder = nullptr;
    if (snd_midi_event_new(256, &encoder) < 0)
        return events;
    snd_midi_event_no_status(encoder, 1);
    const auto *bytes = reinterpret_cast<const unsigned char *>(message.constData());
    long left = message.size();
    while (left > 0) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        const long used = snd_midi_event_encode(encoder, bytes, left, &ev);
        if (used <= 0)
            break;
        bytes += used;
        left -= used;
        if (ev.type != SND_SEQ_EVENT_NONE)
            events.append(ev);
    }
    snd_midi_event_free(encoder);
    return events;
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

} // namespace alsa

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
        m_service->m_readProcs.remove(m_port);
        QMutexLocker lock(&m_service->m_seqMutex);
        snd_seq_delete_simple_port(m_service->m_seq, m_port);
    }

    int connectSource(MidiEndpointRef source) override
    {
        QMutexLocker lock(&m_service->m_seqMutex);
        return snd_seq_connect_from(m_service->m_seq, m_port, alsa::endpointClient(source),
                                    alsa::endpointPort(source));
    }

    void disconnectSource(MidiEndpointRef source) override
    {
        // Waits for a running read procedure; events still queued for the port find no
        // procedure afterwards.
        std::lock_guard<std::recursive_mutex> dispatch(m_service->m_dispatchMutex);
        m_service->m_readProcs.remove(m_port);
        QMutexLocker lock(&m_service->m_seqMutex);
        snd_seq_disconnect_from(m_service->m_seq, m_port, alsa::endpointClient(source),
                                alsa::endpointPort(source));
    }

private:
    AlsaMidiService *m_service;
    int m_port;
};

class AlsaMidiService::OutputPort : public MidiOutputPort
{
public:
    OutputPort(AlsaMidiService *service, int port)
        : m_service(service)
        , m_port(port)
    { }

    ~OutputPort() override
    {
        QMutexLocker lock(&m_service->m_seqMutex);
        snd_seq_delete_simple_port(m_service->m_seq, m_port);
    }

    void send(MidiEndpointRef destination, const QByteArray &message) override
    {
        const QByteArray keep = message; // the System Exclusive event points into it
        QVector<snd_seq_event_t> events = alsa::packetToEvents(keep);
        QMutexLocker lock(&m_service->m_seqMutex);
        for (snd_seq_event_t &ev : events) {
            snd_seq_ev_set_source(&ev, m_port);
            snd_seq_ev_set_dest(&ev, alsa::endpointClient(destination),
                                alsa::endpointPort(destination));
            snd_seq_ev_set_direct(&ev);
            // The sequencer is non-blocking; a full output pool drains within moments.
            for (int attempt = 0; attempt < 100; ++attempt) {
                if (snd_seq_event_output_direct(m_service->m_seq, &ev) != -EAGAIN)
                    break;
                QThread::usleep(200);
            }
        }
    }

private:
    AlsaMidiService *m_service;
    int m_port;
};

AlsaMidiService::AlsaMidiService() = default;

AlsaMidiService::~AlsaMidiService()
{
    if (m_reader.joinable()) {
        m_stop = true;
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(m_stopFd, &byte, 1);
        m_reader.join();
    }
    if (m_stopFd >= 0) {
        ::close(m_stopFd);
    }
    if (m_decoder)
        snd_midi_event_free(m_decoder);
    if (m_seq)
        snd_seq_close(m_seq);
}

bool AlsaMidiService::ensureOpen()
{
    QMutexLocker lock(&m_seqMutex);
    if (m_openTried)
        return m_seq != nullptr;
    m_openTried = true;

    const int err = snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (err < 0) {
        m_seq = nullptr;
        qDebug().noquote() << "MIDI: ALSA sequencer unavailable (" + QString(snd_strerror(err))
                        + "); no MIDI endpoints, the keyboard stays disconnected";
        return false;
    }
    m_clientId = snd_seq_client_id(m_seq);
    snd_midi_event_new(256, &m_decoder);
    if (m_decoder)
        snd_midi_event_no_status(m_decoder, 1);

    int fds[2];
    if (::pipe(fds) == 0) {
        m_stopFd = fds[1];
        const int wakeFd = fds[0];
        m_reader = std::thread([this, wakeFd] {
            readLoop(wakeFd);
            ::close(wakeFd);
        });
    }
    return true;
}

// Lock order: the dispatch lock before the sequencer lock, never the other way round
// (the reader holds the dispatch lock and may query the sequencer).
int AlsaMidiService::createClient(const QString &name, MidiNotifyProc notify)
{
    if (!ensureOpen())
        return -ENODEV;
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    QMutexLocker lock(&m_seqMutex);
    snd_seq_set_client_name(m_seq, name.toUtf8().constData());
    m_notify = std::move(notify);
    if (m_announcePort >= 0)
        return 0;

    // Remember the capabilities of every port that exists now; see AnnounceTracker.
    snd_seq_client_info_t *cinfo;
    snd_seq_port_info_t *pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(m_seq, cinfo) >= 0) {
        const int client = snd_seq_client_info_get_client(cinfo);
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(m_seq, pinfo) >= 0)
            m_tracker.remember(client, snd_seq_port_info_get_port(pinfo),
                               snd_seq_port_info_get_capability(pinfo));
    }

    m_announcePort = snd_seq_create_simple_port(m_seq, "announce",
                                                SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                SND_SEQ_PORT_TYPE_APPLICATION);
    if (m_announcePort < 0)
        return m_announcePort;
    return snd_seq_connect_from(m_seq, m_announcePort, SND_SEQ_CLIENT_SYSTEM,
                                SND_SEQ_PORT_SYSTEM_ANNOUNCE);
}

QVector<MidiEndpoint> AlsaMidiService::sources()
{
    return endpoints(true);
}

QVector<MidiEndpoint> AlsaMidiService::destinations()
{
    return endpoints(false);
}

QVector<MidiEndpoint> AlsaMidiService::endpoints(bool wantSources)
{
    QVector<MidiEndpoint> out;
    if (!ensureOpen())
        return out;
    QMutexLocker lock(&m_seqMutex);
    snd_seq_client_info_t *cinfo;
    snd_seq_port_info_t *pinfo;
    snd_seq_client_info_alloca(&cinfo);
    snd_seq_port_info_alloca(&pinfo);
    snd_seq_client_info_set_client(cinfo, -1);
    while (snd_seq_query_next_client(m_seq, cinfo) >= 0) {
        const int client = snd_seq_client_info_get_client(cinfo);
        // The system client's timer and announce ports and our own ports are no devices.
        if (client == SND_SEQ_CLIENT_SYSTEM || client == m_clientId)
            continue;
        const QString clientName = QString::fromUtf8(snd_seq_client_info_get_name(cinfo));
        QVector<QPair<int, QString>> ports;
        snd_seq_port_info_set_client(pinfo, client);
        snd_seq_port_info_set_port(pinfo, -1);
        while (snd_seq_query_next_port(m_seq, pinfo) >= 0) {
            const unsigned int caps = snd_seq_port_info_get_capability(pinfo);
            if (wantSources ? alsa::isSourceCaps(caps) : alsa::isDestinationCaps(caps))
                ports.append({snd_seq_port_info_get_port(pinfo),
                              QString::fromUtf8(snd_seq_port_info_get_name(pinfo))});
        }
        for (const auto &port : ports)
            out.append({alsa::endpointRef(client, port.first),
                        alsa::endpointName(clientName, port.second, ports.size())});
    }
    return out;
}

std::unique_ptr<MidiInputPort> AlsaMidiService::createInputPort(const QString &name,
                                                                MidiReadProc read)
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
    m_readProcs.insert(port, std::move(read));
    return std::make_unique<InputPort>(this, port);
}

std::unique_ptr<MidiOutputPort> AlsaMidiService::createOutputPort(const QString &name)
{
    if (!ensureOpen())
        return nullptr;
    QMutexLocker lock(&m_seqMutex);
    const int port = snd_seq_create_simple_port(
            m_seq, name.toUtf8().constData(), SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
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
    while (!m_stop) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            break;
        if (m_stop)
            break;
        snd_seq_event_t *event = nullptr;
        int left;
        do {
            left = snd_seq_event_input(m_seq, &event);
            if (left >= 0 && event)
                handleEvent(*event);
        } while (left > 0 || left == -ENOSPC);
    }
}

void AlsaMidiService::handleEvent(const snd_seq_event_t &event)
{
    std::lock_guard<std::recursive_mutex> dispatch(m_dispatchMutex);
    if (event.dest.port == m_announcePort && event.source.client == SND_SEQ_CLIENT_SYSTEM) {
        QVector<MidiNotification> notes;
        const int client = event.data.addr.client;
        const int port = event.data.addr.port;
        if (client == m_clientId)
            return;
        switch (event.type) {
        case SND_SEQ_EVENT_PORT_START: {
            snd_seq_port_info_t *pinfo;
            snd_seq_port_info_alloca(&pinfo);
            unsigned int caps = 0;
            {
                QMutexLocker lock(&m_seqMutex);
                if (snd_seq_get_any_port_info(m_seq, client, port, pinfo) >= 0)
                    caps = snd_seq_port_info_get_capability(pinfo);
            }
            notes = m_tracker.portStarted(client, port, caps);
            break;
        }
        case SND_SEQ_EVENT_PORT_EXIT:
            notes = m_tracker.portExited(client, port);
            break;
        case SND_SEQ_EVENT_CLIENT_EXIT:
            notes = m_tracker.clientExited(client);
            break;
        default:
            break;
        }
        if (m_notify)
            for (const MidiNotification &n : notes)
                m_notify(n);
        return;
    }
    const auto proc = m_readProcs.constFind(event.dest.port);
    if (proc == m_readProcs.constEnd() || !proc.value())
        return;
    const MidiPacket packet = alsa::eventToPacket(event, m_decoder);
    if (!packet.isEmpty())
        proc.value()(MidiPacketList {packet});
}

} // namespace nuv::platform
