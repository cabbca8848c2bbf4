#pragma once

#include "MidiService.h"

#include <alsa/asoundlib.h>

#include <QHash>
#include <QMap>
#include <QMutex>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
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
// direction names each endpoint by client and port, so that the name tells both apart
// (a port name that already begins with the client's name is kept as it is).
QString endpointName(const QString &clientName, const QString &portName, int portsInDirection);

// One sequencer client and its ports, as the sequencer lists them.
struct ClientPorts
{
    struct Port
    {
        int port = 0;
        QString name;
        unsigned int caps = 0;
    };
    int client = 0;
    QString name;
    QVector<Port> ports;
};

// The sources (or destinations) among the clients, in the sequencer's order, each named
// by the rule above and carrying its client's name as its device.
QVector<MidiEndpoint> listEndpoints(const QVector<ClientPorts> &clients, bool wantSources,
                                    int ownClient);

// The bytes of one received event as one packet: a System Exclusive chunk as it came,
// any other event decoded to its MIDI bytes; empty for events that carry no MIDI.
MidiPacket eventToPacket(const snd_seq_event_t &event, snd_midi_event_t *decoder);

// The events that carry one outgoing message. Each System Exclusive message (from its
// 0xF0 through its 0xF7, or to the end) travels whole in one event that points into
// `message` (keep it alive while sending); the other bytes become one event per
// complete MIDI message. Addresses are left unset.
QVector<snd_seq_event_t> packetToEvents(const QByteArray &message);

// The sequencer's own kernel clients are no devices: the system client (timer and
// announcements) and the "Midi Through" loopback, which always has number 14.
constexpr int MidiThroughClient = 14;
bool isListedClient(int client, int ownClient);

// The kernel hands a System Exclusive message to the USB output buffer (4096 bytes)
// and, when that is full, drops the rest while reporting success; a keyboard may drain
// it no faster than a MIDI cable runs. The pacer models the buffer as a bucket that
// drains at that slowest rate: a message goes when it fits under `BurstBytes` (a
// quarter of the buffer less a margin), so a burst of unanswered messages is spread out
// to the rate and can never fill the buffer. The link is first in, first out: an
// answer to a message proves that it and everything before it has been taken, so the
// bucket keeps only what was sent after the answered message, and an answered exchange
// (a request and its reply, a bulk packet and its acknowledgement) goes at full speed.
// A message larger than the burst waits for an empty bucket.
class OutputPacer
{
public:
    static constexpr qint64 BytesPerSecond = 3125;
    static constexpr qint64 BurstBytes = 1000;

    // Microseconds to wait before `bytes` more may go at `nowUs`.
    qint64 waitFor(int bytes, qint64 nowUs) const;
    // Records the next message, of `bytes`, handed to the sequencer at `nowUs`.
    void sent(int bytes, qint64 nowUs);
    // The `nth` message recorded (1 for the first) was answered at `nowUs`.
    void answered(quint64 nth, qint64 nowUs);
    quint64 sentCount() const { return m_count; }

private:
    static qint64 durationUs(qint64 bytes) { return bytes * 1000000 / BytesPerSecond; }
    // Bytes sent through each of the recent messages; older answers are ignored.
    static constexpr int Remembered = 64;
    qint64 m_drainedAtUs = 0; // when the modelled buffer is empty
    quint64 m_count = 0;
    qint64 m_total = 0;
    qint64 m_totalAt[Remembered] = {}; // m_total after message n, at n % Remembered
};

// Runs jobs one after the other, in the order posted, on a thread of its own started
// with the first job; a job waits for its delay, and the jobs behind it with it. For
// sequencer calls that may wait long (an unsubscribed output drains the device's buffer
// first): the caller goes on at once. Destruction runs the jobs left without their
// delays, unless the worker was abandoned.
class SerialWorker
{
public:
    using Clock = std::chrono::steady_clock;

    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job, Clock::duration delay = {});
    // Blocks until every job posted so far has run, skipping what is left of delays.
    void finish();
    // The same, for at most `limit`; false when jobs were left.
    bool finish(Clock::duration limit);
    // The jobs left run on by themselves, without their delays, and their thread ends
    // after them; nothing waits for them any more, the destructor included. What they
    // use must outlive them.
    void abandon();

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable done;
        std::deque<std::pair<std::function<void()>, Clock::time_point>> jobs;
        bool running = false; // a job is being run
        bool hurry = false;
        bool stop = false;
    };
    static void run(const std::shared_ptr<State> &state);

    // Shared with the thread, which may outlive the worker once abandoned.
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

// Tells a read error that clears itself (nothing left to read after a wake-up) from one
// that does not: the sequencer refuses the same event on every wake-up while poll keeps
// reporting input, and the reader would spin on it.
class StuckInput
{
public:
    static constexpr int WakeUps = 3;
    // After the reads of one wake-up: how many events they got and the last result.
    // True when the input is stuck and the event at its head must be dropped.
    bool stuck(int events, int lastResult);

private:
    int m_failed = 0;
};

// A user-side read buffer that holds the largest event the input pool can: the kernel
// stores a variable-length event's data in cells of one event's size, and an event that
// does not fit the buffer is refused on every read.
constexpr size_t inputBufferBytes(int poolCells)
{
    return size_t(poolCells + 1) * sizeof(snd_seq_event_t);
}

// Hands received events to our input ports. A port takes only events from the source it
// is connected to: port numbers are reused at once, so events still on their way to a
// closed port must not reach the next port of that number. Lost input tells every port
// to drop its unfinished message.
class InputRouter
{
public:
    InputRouter();
    ~InputRouter();
    InputRouter(const InputRouter &) = delete;
    InputRouter &operator=(const InputRouter &) = delete;

    void addPort(int port, MidiReadProc read, MidiLossProc lost);
    void removePort(int port);
    void connectSource(int port, int client, int sourcePort);
    void disconnectSource(int port);
    bool hasPort(int port) const { return m_ports.contains(port); }

    void dispatch(const snd_seq_event_t &event);
    void inputLost();

private:
    struct Port
    {
        MidiReadProc read;
        MidiLossProc lost;
        int sourceClient = -1;
        int sourcePort = -1;
    };
    QHash<int, Port> m_ports;
    snd_midi_event_t *m_decoder = nullptr;
};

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
    // One announcement; `capsOf` asks the sequencer for a port's current capabilities.
    // A changed port counts as started (it may have gained a direction).
    QVector<MidiNotification> announcement(const snd_seq_event_t &event,
                                           const std::function<unsigned int(int, int)> &capsOf);

private:
    QMap<MidiEndpointRef, unsigned int> m_caps;
    static void appendFor(QVector<MidiNotification> &out, MidiNotification::Message message,
                          MidiEndpointRef ref, unsigned int caps);
};

// alsa-lib reports its own failures through a handler of its own, on the terminal by
// default. Routed into our log instead: the first failure of each kind (each place in
// alsa-lib that fails) is shown, its repeats (every refresh that finds no sequencer)
// go to the developer category. Installed once per process, by the first service.
void routeLibErrors();

} // namespace alsa

class AlsaMidiService : public MidiService
{
public:
    // Opens the sequencer; returns 0 or a negative error. The default opens "default".
    using Opener = std::function<int(snd_seq_t **)>;
    // Monotonic milliseconds.
    using Clock = std::function<qint64()>;
    // A missing sequencer is tried again at most this often.
    static constexpr qint64 OpenRetryMs = 2000;
    // Cells of the client's input pool: a burst of replies must not overflow it.
    static constexpr int InputPoolCells = 2000;
    // An output's subscription outlives its port this long: a port of ours subscribed
    // to the device meanwhile (the search's next pair, the reopen after it) keeps the
    // device's output open, and the unsubscription then drains nothing.
    static constexpr std::chrono::milliseconds UnsubscribeGrace {1000};
    // Quitting waits this long at most for the closes still under way: a drain lasts
    // until the keyboard has read what it was sent, up to seconds when it stopped
    // reading. The process then ends with the drain still running.
    static constexpr std::chrono::milliseconds QuitWait {1000};
    // A connection to a device waits this long at most for a drain of ours (of that
    // device or another) and then fails: a keyboard that reads what it was sent drains in
    // well under it, one that stopped reading takes up to the kernel's 10 s, which the
    // caller (the search, on the GUI thread) would otherwise wait out.
    static constexpr std::chrono::milliseconds ConnectWait {1000};

    explicit AlsaMidiService(Opener opener = {}, Clock clock = {});
    ~AlsaMidiService() override;

    int createClient(const QString &name, MidiNotifyProc notify) override;
    QVector<MidiEndpoint> sources() override;
    QVector<MidiEndpoint> destinations() override;
    std::unique_ptr<MidiInputPort> createInputPort(const QString &name, MidiReadProc read,
                                                   MidiLossProc lost) override;
    std::unique_ptr<MidiOutputPort> createOutputPort(const QString &name) override;
    void stop() override;

protected:
    // Between the reader's stop flag and its wake-up: the reader may wake on an event
    // of its own in between and be gone before the wake-up is written.
    virtual void readerStopping() { }

private:
    class InputPort;
    class OutputPort;
    friend class InputPort;
    friend class OutputPort;
    struct CloserClient;

    bool ensureOpen();
    void setUpClient();
    void stopReader();
    QVector<MidiEndpoint> endpoints(bool wantSources);
    // Every client with its ports; the sequencer lock held.
    QVector<alsa::ClientPorts> queryClients();
    void readLoop(int wakeFd);
    void handleEvent(const snd_seq_event_t &event);
    void inputLost();
    void dropStuckInput(int error);

    Opener m_opener;
    Clock m_clock;
    // Serialises every sequencer call on m_seq but event input. The kernel serialises
    // them too, under a lock of each client: a call on m_seq waits for any other.
    QMutex m_seqMutex;
    snd_seq_t *m_seq = nullptr;
    RateLimit m_openRetry {OpenRetryMs};
    bool m_unavailableSaid = false;
    bool m_stopped = false;
    QString m_clientName;
    int m_clientId = -1;
    int m_announcePort = -1;
    // An eventfd: writing it raises no signal, and it is closed only after the reader
    // has been joined.
    int m_wakeFd = -1;
    std::thread m_reader;
    std::atomic<bool> m_stop {false};
    RateLimit m_lostLog {5000};
    RateLimit m_stuckLog {5000};
    // Unsubscribing and deleting output ports, off the caller's thread and the lock. A
    // drain holds the kernel's lock of the client that asked for it, and so does a
    // subscription that waits for one, so the closer unsubscribes and the output ports
    // subscribe through a client of its own, and m_seq stays free for every other call.
    // Shared with the closer's jobs, which may outlive the service at quit.
    std::shared_ptr<CloserClient> m_closerClient;
    alsa::SerialWorker m_closer;

    // Held while a read or notify procedure runs, so that disconnecting waits for it.
    std::recursive_mutex m_dispatchMutex;
    alsa::InputRouter m_router;
    MidiNotifyProc m_notify;
    alsa::AnnounceTracker m_tracker;
};

} // namespace nuv::platform
