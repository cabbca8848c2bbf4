#pragma once

// The keyboard's side of a bulk session on the simulator: acknowledges SBS, HBS and
// ESS, streams an area's packets on HBR (each after an ACK, then ESS), repeats its last
// message on an ERR, takes EXI as keep-alive, aborts on RJC and takes EBS silently.
// Data written by a session lands in the SimulatedAreas store; the display image is
// kept apart.

#include "KeyboardSimulatorSystem.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QRecursiveMutex>

namespace nuv::test {

class SimulatedBulkKeyboard
{
public:
    enum class Fault {
        None,
        Silence, // no reply at all
        Error, // ERR with `errorCode` instead of the reply
        BadChecksum, // an HBS whose CRC does not match
        Short, // a System Exclusive message too short to carry an action
        Unplug, // the keyboard is pulled out instead of replying
        Late, // the reply after LateReplyMs, past the reply time-out; later replies queue
              // behind it, so a repeat asked for meanwhile follows the late original
        Foreign, // a universal master volume message (F0 7F 7F 04 01 ll mm F7) first,
                 // whose ll is the reply's own action byte
    };
    static constexpr int LateReplyMs = 2600;

    // Install once on a simulator that it outlives, after `areas` has been installed.
    SimulatedBulkKeyboard(KeyboardSimulator &simulator, SimulatedAreas &areas);
    ~SimulatedBulkKeyboard();

    // The fault for the bulk reply number `step` (0 = the first reply after reset()).
    // A foreign message's ll is `lookAlike` when given, else the reply's own action.
    void injectFault(int step, Fault fault, sysex::ErrorCode errorCode = sysex::NoReply,
                     int lookAlike = -1);
    // Forget session state, faults and the step count.
    void reset();

    // Data bytes per HBS that the keyboard sends.
    void setPacketLength(int length);

    // Every reply this much later than it could be: a slow keyboard. 0 answers at once.
    void setReplyDelay(int milliseconds);

    // While held, replies wait instead of going out, so a test can act while a session
    // waits for the keyboard; releasing sends them in order. An RJC drops them, as the
    // keyboard stops its session, and so does reset().
    void holdReplies(bool hold);
    int heldReplyCount() const;

    int replyCount() const;
    QByteArray lastDisplayImage() const;
    // The data size field of an HBS.
    static int hbsDataSize(const QByteArray &msg);
    static unsigned actionOf(const QByteArray &msg);

private:
    bool receive(const QByteArray &msg);
    void sendReply(const QByteArray &msg);
    void startStream(int category, int memType, unsigned number);
    void sendNextStreamMessage();
    // The stream's next packet, made while the keyboard waits for the ACK.
    void prepareStreamPacket();
    // Called with m_mutex held.
    void dropPreparedPacket();
    QByteArray streamPacketAt(int at) const;
    QByteArray ackFor(int category, int memType, unsigned number) const;

    KeyboardSimulator &m_simulator;
    SimulatedAreas &m_areas;
    mutable QRecursiveMutex m_mutex;
    struct FaultSpec
    {
        Fault kind = Fault::None;
        sysex::ErrorCode errorCode = sysex::NoReply;
        int lookAlike = -1;
    };
    QMap<int, FaultSpec> m_faults;
    int m_step = 0;
    int m_packetLength = 152;
    int m_replyDelayMs = 0;
    bool m_holding = false;
    QList<QByteArray> m_held;
    QByteArray m_lastSent;
    QByteArray m_displayImage;
    // Replies go out in order: none before a late one that is still on its way.
    QElapsedTimer m_clock;
    qint64 m_nextDueMs = 0;

    // Incoming block (data to the keyboard).
    QByteArray m_incoming;
    // Outgoing stream (data from the keyboard): each packet is made while the one before
    // waits for its ACK (or when it is due), as a keyboard sends them, so a session is
    // charged neither for the whole area up front nor for each packet's making.
    QByteArray m_streamData;
    int m_streamAt = 0;
    QByteArray m_streamPrepared;
    int m_streamPreparedAt = -1;
    int m_streamPacketLength = 0;
    bool m_streamEndSent = false;
    bool m_streaming = false;
    int m_streamCategory = 0;
    int m_streamMemType = 0;
    unsigned m_streamNumber = 0;
};

} // namespace nuv::test
