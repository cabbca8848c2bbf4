#pragma once

#include "MidiService.h"

#include <alsa/asoundlib.h>

#include <QHash>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <mutex>
#include <thread>

namespace nuv::platform {

namespace alsa {

// The endpoint reference of a sequencer address; never 0.
constexpr MidiEndpointRef endpointRef(int client, int port)
{
    return 0x10000u | (MidiEndpointRef(client & 0xFF) << 8) | MidiEndpointRef(port & 0xFF);
}
constexpr int endpointClient(MidiEndpointRef ref)
{
    return int((ref >> 8) & 0xFF);
}
constexpr int endpointPort(MidiEndpointRef ref)
{
    return int(ref & 0xFF);
}

// A port other clients can read from (a MIDI source) or write to (a destination).
bool isSourceCaps(unsigned int caps);
bool isDestinationCaps(unsigned int caps);

// Naming rule of endpoints: a sequencer client with a single port in a direction is
// one device, named by its client (a USB keyboard's client is "KAVRO USB-MIDI", the
// exact name the keyboard search looks for); a client with several ports in that
// direction names each endpoint by its port, which tells the ports apart.
QString endpointName(const QString &clientName, const QString &portName, int portsInDirection);

// The bytes of one received event as one packet: a System Exclusive chunk as it came,
// any other event decoded to its MIDI bytes; empty for events that carry no MIDI.
MidiPacket eventToPacket(const snd_seq_event_t &event, snd_midi_event_t *decoder);

// The events that carry one outgoing message. A System Exclusive message travels
// whole, in one event that points into `message` (keep it alive while sending); other
// bytes become one event per complete MIDI message. Addresses are left unset.
QVector<snd_seq_event_t> packetToEvents(const QByteArray &message);

// Turns the System Announce stream into added and removed endpoints. An exiting port
// has lost its capabilities by the time the announcement arrives, so the capabilities
// of every port are remembered from when it was first seen.
class AnnounceTracker
{
public:
    void remember(int client, int port, unsigned int caps);
    QVector<MidiNotification> portStarted(int client, int port, unsigned int caps);
    QVector<MidiNotification> portExited(int client, int port);
    QVector<MidiNotification> clientExited(int client);

private:
    QMap<MidiEndpointRef, unsigned int> m_caps;
    static void appendFor(QVector<MidiNotification> &out, MidiNotification::Message message,
                          MidiEndpointRef ref, unsigned int caps);
};

} // namespace alsa

class AlsaMidiService : public MidiService
{
public:
    AlsaMidiService();
    ~AlsaMidiService() override;

    int createClient(const QString &name, MidiNotifyProc notify) override;
    QVector<MidiEndpoint> sources() override;
    QVector<MidiEndpoint> destinations() override;
    std::unique_ptr<MidiInputPort> createInputPort(const QString &name, MidiReadProc read) override;
    std::unique_ptr<MidiOutputPort> createOutputPort(const QString &name) override;

private:
    class InputPort;
    class OutputPort;
    friend class InputPort;
    friend class OutputPort;

    bool ensureOpen();
    QVector<MidiEndpoint> endpoints(bool wantSources);
    void readLoop(int wakeFd);
    void handleEvent(const snd_seq_event_t &event);

    QMutex m_seqMutex; // serialises every sequencer call but event input
    snd_seq_t *m_seq = nullptr;
    bool m_openTried = false;
    int m_clientId = -1;
    int m_announcePort = -1;
    int m_stopFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop {false};

    // Held while a read or notify procedure runs, so that disconnecting waits for it.
    std::recursive_mutex m_dispatchMutex;
    QHash<int, MidiReadProc> m_readProcs; // our input port -> its read procedure
    MidiNotifyProc m_notify;
    alsa::AnnounceTracker m_tracker;
    snd_midi_event_t *m_decoder = nullptr;
};

} // namespace nuv::platform
