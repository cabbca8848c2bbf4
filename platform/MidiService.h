#pragma once

// The operating system's MIDI service as the MIDI layer needs it: one client with a
// notification callback, the current sources and destinations with their names, input
// ports whose read procedure receives packet lists on the service's own thread, and
// output ports that send one message as one packet at once.
//
// One service serves the whole process. It is chosen once, on first use: the ALSA
// sequencer unless a test has installed another one (the virtual service) before.

#include <QByteArray>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

namespace nuv::platform {

// Stable for the lifetime of the endpoint; 0 is never a valid endpoint.
using MidiEndpointRef = quint64;

struct MidiEndpoint
{
    MidiEndpointRef ref = 0;
    QString name;
    // The device the endpoint belongs to (a sequencer client): endpoints of one device
    // share it, whatever their own names. Empty when the service knows no devices.
    QString device;
};

// True at most once per interval (and on the first call).
class RateLimit
{
public:
    explicit RateLimit(qint64 intervalMs)
        : m_interval(intervalMs)
    { }
    bool allow(qint64 nowMs);

private:
    qint64 m_interval;
    qint64 m_last = 0;
    bool m_used = false;
};

// One packet holds whole MIDI messages or a chunk of a System Exclusive message.
using MidiPacket = QByteArray;
using MidiPacketList = QVector<MidiPacket>;

struct MidiNotification
{
    enum Message { ObjectAdded, ObjectRemoved };
    enum ObjectType { Source, Destination };

    Message message = ObjectAdded;
    ObjectType childType = Source;
    MidiEndpointRef child = 0;
};

using MidiNotifyProc = std::function<void(const MidiNotification &)>;
// Called on the service's read thread, one list at a time, in arrival order.
using MidiReadProc = std::function<void(const MidiPacketList &)>;
// Called on the read thread when the service lost input: a message being reassembled
// has lost bytes and must be dropped, or the next chunk would splice two messages.
using MidiLossProc = std::function<void()>;

class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    // 0 on success.
    virtual int connectSource(MidiEndpointRef source) = 0;
    // No read procedure call for the port runs after this returns; a call that is
    // running is waited for.
    virtual void disconnectSource(MidiEndpointRef source) = 0;
};

class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    // 0 on success. A destination may accept messages only from a connected port.
    virtual int connectDestination(MidiEndpointRef destination) = 0;
    virtual void disconnectDestination(MidiEndpointRef destination) = 0;
    // The message leaves as one packet, in call order, and is never dropped by the
    // service; a service whose destination cannot queue paces the sender instead.
    // 0 on success; a negative error (-ENODEV when the port is not connected to the
    // destination) when the message went nowhere.
    virtual int send(MidiEndpointRef destination, const QByteArray &message) = 0;
    // The destination has answered the `nth` message sent through this port (1 for the
    // first): it has taken that message and every one before it. A pacing service may
    // then send sooner.
    virtual void answered(quint64 /*nth*/) { }
    // Microseconds that send() would wait now before a message of `bytes` goes: a
    // caller may wait them out itself, holding none of its locks. 0 without pacing.
    virtual qint64 sendDelayUs(int /*bytes*/) { return 0; }
};

class MidiService
{
public:
    virtual ~MidiService() = default;

    // 0 on success. The notification procedure receives added and removed sources and
    // destinations for as long as the service lives.
    virtual int createClient(const QString &name, MidiNotifyProc notify) = 0;

    // In the service's enumeration order; empty when the service is unavailable.
    virtual QVector<MidiEndpoint> sources() = 0;
    virtual QVector<MidiEndpoint> destinations() = 0;

    // Null on failure; the port is disposed by deleting it.
    virtual std::unique_ptr<MidiInputPort> createInputPort(const QString &name, MidiReadProc read,
                                                           MidiLossProc lost)
            = 0;
    virtual std::unique_ptr<MidiOutputPort> createOutputPort(const QString &name) = 0;

    // Ends the service's own thread and its notifications; ports stay usable objects
    // but receive nothing more. Called once, before the process winds down.
    virtual void stop() = 0;

    // The process-wide service, created on first use.
    static MidiService &instance();
    // Stops the process-wide service if one was chosen; the end of main calls it so
    // that no notification runs while the application is torn down.
    static void shutdown();
    // Hands the process a service of the caller's choice; takes effect only before the
    // first instance() and returns false afterwards.
    static bool install(std::unique_ptr<MidiService> service);
};

} // namespace nuv::platform
