/*
 * Plays the keyboard's side of bulk transfers for tests. The constructor hooks receive() into the
 * simulator; it looks at the action byte of a System Exclusive message and collects, stores,
 * streams or repeats data to match. Whatever goes back passes through sendReply(), which numbers
 * the replies, applies injected faults and keeps delayed ones in order. Outgoing areas are cut
 * into packets one ACK at a time, and an idle hook encodes the next packet ahead. One recursive
 * mutex guards the session state, and it is let go before a message is emitted or the area store
 * is used.
 */
#include "KeyboardSimulatorBulk.h"

#include "BulkDumpMessage.h"

#include <QMutexLocker>

namespace nuv::test {

using namespace lodge::sysex;

SimulatedBulkKeyboard::SimulatedBulkKeyboard(KeyboardSimulator &simulator, SimulatedAreas &areas)
    : m_simulator(simulator)
    , m_areas(areas)
{
    m_clock.start();
    simulator.addResponder(
            [this](KeyboardSimulator &, const QByteArray &msg) { return receive(msg); });
    virtualMidiService()->setIdleHook(this, [this] { prepareStreamPacket(); });
}

SimulatedBulkKeyboard::~SimulatedBulkKeyboard()
{
    virtualMidiService()->setIdleHook(this, nullptr);
}

void SimulatedBulkKeyboard::injectFault(int step, Fault fault, ErrorCode errorCode, int lookAlike)
{
    QMutexLocker lock(&m_mutex);
    // A second fault for the same step replaces the first. Entries stay after use, yet each
    // strikes once at most, because the step count only rises until reset(), which clears them
    // too.
    m_faults.insert(step, {fault, errorCode, lookAlike});
}

void SimulatedBulkKeyboard::reset()
{
    // The reply delay, the packet length and the last display image are left as they were.
    QMutexLocker lock(&m_mutex);
    m_faults.clear();
    m_step = 0;
    m_nextDueMs = 0;
    m_lastSent.clear();
    m_incoming.clear();
    m_streamData.clear();
    dropPreparedPacket();
    m_streaming = false;
    m_holding = false;
    m_held.clear();
}

void SimulatedBulkKeyboard::holdReplies(bool hold)
{
    QList<QByteArray> release;
    {
        QMutexLocker lock(&m_mutex);
        m_holding = hold;
        if (!hold)
            release.swap(m_held);
    }
    // Sent after the lock is gone and with m_holding already false, as sendReply() would otherwise
    // put them back in m_held. They get their step numbers only now, so a fault's step counts
    // released replies, not held ones.
    for (const QByteArray &msg : release)
        sendReply(msg);
}

int SimulatedBulkKeyboard::heldReplyCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_held.size();
}

void SimulatedBulkKeyboard::setReplyDelay(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_replyDelayMs = milliseconds;
}

void SimulatedBulkKeyboard::setPacketLength(int length)
{
    QMutexLocker lock(&m_mutex);
    m_packetLength = length;
}

int SimulatedBulkKeyboard::replyCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_step;
}

QByteArray SimulatedBulkKeyboard::lastDisplayImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_displayImage;
}

int SimulatedBulkKeyboard::hbsDataSize(const QByteArray &msg)
{
    return msg.size() >= HBSDecoder::MinimumLength ? int(decodeFrom7bit(msg.constData() + 10, 14))
                                                   : -1;
}

unsigned SimulatedBulkKeyboard::actionOf(const QByteArray &msg)
{
    // 0xFF has its top bit set, which a System Exclusive data byte cannot have, so it marks a
    // message without an action byte.
    return msg.size() > 5 ? static_cast<unsigned char>(msg.at(5)) : 0xFFu;
}

namespace {
struct BlockAddress
{
    int category = 0;
    int memType = 0;
    unsigned number = 0;
};

BlockAddress addressOf(const QByteArray &msg)
{
    BlockAddress a;
    if (msg.size() >= 11) {
        a.category = static_cast<unsigned char>(msg.at(6));
        a.memType = static_cast<unsigned char>(msg.at(7));
        a.number = decodeFrom7bit(msg.constData() + 8, 14);
    }
    return a;
}
} // namespace

QByteArray SimulatedBulkKeyboard::ackFor(int category, int memType, unsigned number) const
{
    QByteArray ack;
    ACKEncoder(PS::Category(category), PS::MemType(memType), static_cast<unsigned short>(number))
            .encode(ack);
    return ack;
}

void SimulatedBulkKeyboard::sendReply(const QByteArray &msg)
{
    FaultSpec fault;
    int delayMs = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_holding) {
            m_held.append(msg);
            return;
        }
        fault = m_faults.value(m_step, fault);
        ++m_step;
        // The intact message is kept, not its faulted form, so an ERR from the other side is
        // answered with good data unless the next step has a fault too.
        m_lastSent = msg;
        const qint64 now = m_clock.elapsed();
        // A late reply made at 100 ms falls due at 2700 and sets m_nextDueMs to 2702. A reply made
        // at 500 with no delay set then waits until 2702, a delay of 2202 ms, and moves the mark
        // to 2704.
        qint64 due = qMax(now + m_replyDelayMs, m_nextDueMs);
        if (fault.kind == Fault::Late)
            due = qMax(due, now + LateReplyMs);
        delayMs = int(due - now);
        // While replies wait, each is due 2 ms after the one before: more than the
        // rounding of the service's millisecond delays, so none overtakes another.
        if (delayMs > 0)
            m_nextDueMs = due + 2;
    }
    switch (fault.kind) {
    case Fault::None:
    case Fault::Late:
        m_simulator.emitPackets({msg}, delayMs);
        break;
    case Fault::Foreign: {
        const char ll = fault.lookAlike >= 0 ? char(fault.lookAlike)
                : msg.size() > 5             ? msg.at(5)
                                             : char(0);
        m_simulator.emitPackets(
                {QByteArray("\xF0\x7F\x7F\x04\x01", 5) + ll + QByteArray("\x00\xF7", 2)}, delayMs);
        m_simulator.emitPackets({msg}, delayMs);
        break;
    }
    case Fault::Silence:
        break;
    case Fault::Error: {
        QByteArray err;
        ERREncoder(fault.errorCode).encode(err);
        m_simulator.emitPackets({err}, delayMs);
        break;
    }
    case Fault::BadChecksum: {
        QByteArray bad = msg;
        // Only the lowest bit changes, so the byte stays within the 7 bits allowed inside a System
        // Exclusive message.
        if (bad.size() > 7)
            bad[bad.size() - 7] = char(bad.at(bad.size() - 7) ^ 0x01);
        m_simulator.emitPackets({bad}, delayMs);
        break;
    }
    case Fault::Short:
        m_simulator.emitPackets({QByteArray("\xF0\x44\x17\xF7", 4)}, delayMs);
        break;
    case Fault::Unplug:
        m_simulator.unplug();
        break;
    }
}

void SimulatedBulkKeyboard::startStream(int category, int memType, unsigned number)
{
    // Fetched before m_mutex is taken, so the two locks are not nested. An area that does not
    // exist gives empty data, and the stream is then just an ESS.
    const QByteArray data = m_areas.area(category, memType, number).data;
    QMutexLocker lock(&m_mutex);
    m_streamData = data;
    m_streamAt = 0;
    dropPreparedPacket();
    // Fixed for the whole stream, so a setPacketLength() during it takes effect from the next HBR.
    m_streamPacketLength = m_packetLength;
    m_streamEndSent = false;
    m_streaming = true;
    m_streamCategory = category;
    m_streamMemType = memType;
    m_streamNumber = number;
}

// With 400 bytes and 152 per packet, three calls send offsets 0, 152 and 304 (the last 96 bytes
// long). m_streamAt is then 456, so the fourth call sends the ESS and the fifth, on its ACK, ends
// the stream without sending.
void SimulatedBulkKeyboard::sendNextStreamMessage()
{
    QByteArray next;
    {
        QMutexLocker lock(&m_mutex);
        const auto category = PS::Category(m_streamCategory);
        const auto memType = PS::MemType(m_streamMemType);
        const auto number = static_cast<unsigned short>(m_streamNumber);
        if (m_streamAt < m_streamData.size()) {
            next = m_streamPreparedAt == m_streamAt ? m_streamPrepared
                                                    : streamPacketAt(m_streamAt);
            dropPreparedPacket();
            m_streamAt += m_streamPacketLength;
        } else if (!m_streamEndSent) {
            ESSEncoder(category, memType, number).encode(next);
            m_streamEndSent = true;
        } else {
            m_streaming = false;
            m_streamData.clear();
            return;
        }
    }
    sendReply(next);
}

QByteArray SimulatedBulkKeyboard::streamPacketAt(int at) const
{
    QByteArray packet;
    HBSEncoder hbs(PS::Category(m_streamCategory), PS::MemType(m_streamMemType),
                   static_cast<unsigned short>(m_streamNumber));
    // A view of the area: made under the lock that keeps the area as it is.
    const int length = qMin(m_streamPacketLength, m_streamData.size() - at);
    hbs.setData(QByteArray::fromRawData(m_streamData.constData() + at, length));
    hbs.encode(packet);
    return packet;
}

void SimulatedBulkKeyboard::dropPreparedPacket()
{
    m_streamPrepared.clear();
    // -1 never equals a stream offset, so the next packet is encoded afresh.
    m_streamPreparedAt = -1;
}

void SimulatedBulkKeyboard::prepareStreamPacket()
{
    QMutexLocker lock(&m_mutex);
    if (m_streaming && m_streamAt < m_streamData.size() && m_streamPreparedAt != m_streamAt) {
        m_streamPrepared = streamPacketAt(m_streamAt);
        m_streamPreparedAt = m_streamAt;
    }
}

bool SimulatedBulkKeyboard::receive(const QByteArray &msg)
{
    if (msg.size() < 7 || static_cast<unsigned char>(msg.at(0)) != 0xF0)
        return false;
    const unsigned action = actionOf(msg);
    const BlockAddress at = addressOf(msg);
    switch (action) {
    case SBS: {
        QMutexLocker lock(&m_mutex);
        m_incoming.clear();
        lock.unlock();
        sendReply(ackFor(0, 0, 0));
        return true;
    }
    case HBS: {
        HBSDecoder decoder;
        try {
            decoder.decode(msg);
        } catch (const msg_error &e) {
            // The collected block is untouched by a packet that fails to decode, so a resent one
            // continues where the data stopped.
            QByteArray err;
            ERREncoder(e.getErrorCode()).encode(err);
            sendReply(err);
            return true;
        }
        {
            QMutexLocker lock(&m_mutex);
            m_incoming.append(decoder.getData());
        }
        sendReply(ackFor(at.category, at.memType, at.number));
        return true;
    }
    case ESS: {
        QByteArray block;
        {
            QMutexLocker lock(&m_mutex);
            block = m_incoming;
            m_incoming.clear();
            if (at.category == PS::LCDCONTROLLER)
                m_displayImage = block;
        }
        if (at.category != PS::LCDCONTROLLER) {
            // The stored area is read first so that a rewrite keeps its name; one that did not
            // exist starts from a default Area.
            SimulatedAreas::Area area = m_areas.area(at.category, at.memType, at.number);
            area.data = block;
            area.size = unsigned(block.size());
            m_areas.setArea(at.category, at.memType, at.number, area);
        }
        sendReply(ackFor(at.category, at.memType, at.number));
        return true;
    }
    case HBR:
        startStream(at.category, at.memType, at.number);
        sendNextStreamMessage();
        return true;
    case ACK: {
        bool streaming;
        {
            QMutexLocker lock(&m_mutex);
            streaming = m_streaming;
        }
        if (streaming)
            sendNextStreamMessage();
        return true;
    }
    case ERR: {
        QByteArray last;
        {
            QMutexLocker lock(&m_mutex);
            last = m_lastSent;
        }
        // The repeat goes through sendReply() and takes a step of its own: with BadChecksum on
        // step 0 alone, the repeat is step 1 and goes out intact. m_streamAt does not move.
        if (!last.isEmpty())
            sendReply(last);
        return true;
    }
    case RJC: {
        // The step count, the faults and m_nextDueMs stay, so replies of a new session still queue
        // behind a delayed one.
        QMutexLocker lock(&m_mutex);
        m_held.clear();
        m_incoming.clear();
        m_streamData.clear();
        dropPreparedPacket();
        m_streaming = false;
        return true;
    }
    case EXI:
    case EBS:
        return true;
    default:
        return false;
    }
}

} // namespace nuv::test
