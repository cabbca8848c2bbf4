#pragma once

// The keyboard's side of the System Exclusive protocol, on the virtual MIDI service:
// a source and a destination named like the keyboard's, a parameter memory that
// answers IPR and stores IPS, settable identity, fault injection and a log of every
// message received.
//
// Further protocol parts (the bulk session, the area registers) slot in as responders
// (consulted before the parameter memory) and parameter hooks (for System parameters
// whose value is computed rather than stored).

#include "PsTypes.h"
#include "SysExMessage.h"
#include "VirtualMidiService.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>
#include <QVector>

#include <array>
#include <functional>
#include <tuple>

namespace nuv::test {

namespace sysex = lodge::sysex;

// The process's virtual MIDI service, installed on first call; call it before anything
// touches MIDI (the communicator, a device handler).
platform::VirtualMidiService *virtualMidiService();

class KeyboardSimulator
{
public:
    static QString defaultName() { return QStringLiteral("KAVRO USB-MIDI"); }

    // Where one parameter's values live.
    struct Address
    {
        int category = sysex::PS::SYSTEM;
        int memType = sysex::PS::Work;
        unsigned psNumber = 0;
        std::array<unsigned short, 4> blocks {{0, 0, 0, 0}};
        unsigned id = 0;

        bool operator<(const Address &o) const
        {
            return std::tie(category, memType, psNumber, blocks, id)
                    < std::tie(o.category, o.memType, o.psNumber, o.blocks, o.id);
        }
        bool operator==(const Address &o) const { return !(*this < o) && !(o < *this); }
    };

    enum class Fault {
        None,
        Silence, // no reply at all
        Delay, // the reply after delayMs
        Error, // ERR with errorCode instead of the reply
        BadChecksum, // one bit of the reply flipped inside its checksummed data
        Split, // the reply in `pieces` packet lists
        Junk, // the reply amid channel, real-time and stray bytes
        StaleIps, // the previous reply once more, before the real one
        ForeignIps, // an IPS for another parameter, before the real one
        UnplugMidExchange, // the keyboard is pulled out instead of answering
    };
    struct FaultSpec
    {
        Fault kind = Fault::None;
        int delayMs = 0;
        sysex::ErrorCode errorCode = sysex::BadMessage;
        int pieces = 3;
    };

    // Consulted for every message received; true when it took care of the message.
    using Responder = std::function<bool(KeyboardSimulator &, const QByteArray &msg)>;
    // Computes the values read at an address from the stored ones.
    using ReadHook = std::function<QVector<unsigned int>(const Address &, QVector<unsigned int>)>;
    using WriteHook = std::function<void(const Address &, const QVector<unsigned int> &)>;

    explicit KeyboardSimulator(const QString &name = defaultName(),
                               platform::VirtualMidiService *service = virtualMidiService());
    ~KeyboardSimulator();

    void plug();
    void unplug();
    // Plugs in under the endpoints it had before the last unplug, as the sequencer gives
    // a keyboard plugged back in the number it had.
    void plugBack();
    bool isPlugged() const;

    // SYSTEM 0 and SYSTEM 2, padded with spaces to the parameter's length.
    void setModelName(const QString &name);
    void setRevision(const QString &revision);

    // The values at an address; starts as the attribute default repeated over the
    // parameter's element count.
    QVector<unsigned int> parameter(const Address &address) const;
    void setParameter(const Address &address, const QVector<unsigned int> &values);
    static Address systemAddress(unsigned id);
    // Everything the keyboard holds is replaced by `memory` (empty: all at the defaults), as
    // another keyboard plugged in its place; what it held is returned.
    QMap<Address, QVector<unsigned int>> exchangeMemory(QMap<Address, QVector<unsigned int>> memory);

    void setReadHook(int category, unsigned id, ReadHook hook);
    void setWriteHook(int category, unsigned id, WriteHook hook);
    void addResponder(Responder responder);

    // A one-shot fault for each of the next `times` replies.
    void injectFault(const FaultSpec &fault, int times = 1);
    // A fault for every reply while no one-shot fault is pending; Fault::None ends it.
    void setPersistentFault(const FaultSpec &fault);
    // Told of each fault a reply is given, before the faulty reply goes out.
    using FaultHook = std::function<void(const FaultSpec &)>;
    void setFaultHook(FaultHook hook);

    // Every message received, oldest first.
    QList<QByteArray> receivedMessages() const;
    int receivedCount(sysex::Action action) const;
    void clearLog();
    // Off for benchmarks: a log that holds every packet of a long transfer keeps each
    // packet's storage alive, so the sender allocates anew for every one.
    void setLogging(bool enabled);

    // Sends a reply with the fault due for it.
    void reply(const QByteArray &msg);
    // Sends packets as they are, without faults.
    void emitPackets(const platform::MidiPacketList &packets, int delayMs = 0);

private:
    // 0 for a new endpoint.
    void plugAs(platform::MidiEndpointRef source, platform::MidiEndpointRef destination);
    void receive(const QByteArray &msg);
    void answerIpr(const QByteArray &msg);
    void storeIps(const QByteArray &msg);
    FaultSpec takeFault();
    QVector<unsigned int> &slot(const Address &address) const;
    static Address addressOf(const QByteArray &msg);

    platform::VirtualMidiService *m_service;
    QString m_name;
    platform::MidiEndpointRef m_source = 0;
    platform::MidiEndpointRef m_destination = 0;
    platform::MidiEndpointRef m_lastSource = 0;
    platform::MidiEndpointRef m_lastDestination = 0;

    mutable QRecursiveMutex m_mutex;
    mutable QMap<Address, QVector<unsigned int>> m_memory;
    QMap<QPair<int, unsigned>, ReadHook> m_readHooks;
    QMap<QPair<int, unsigned>, WriteHook> m_writeHooks;
    QList<Responder> m_responders;
    QList<FaultSpec> m_faults;
    FaultSpec m_persistentFault;
    FaultHook m_faultHook;
    QList<QByteArray> m_log;
    bool m_logging = true;
    QByteArray m_lastReply;
};

} // namespace nuv::test
