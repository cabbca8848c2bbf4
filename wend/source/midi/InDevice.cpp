#include "InDevice.h"

#include "MidiClient.h"

#include <QMutexLocker>

#include <cstring>

namespace nuv::lodge::midi {

namespace {
constexpr char SysExStart = char(0xF0);
constexpr char SysExEnd = char(0xF7);
} // namespace

AbstractInDevice::AbstractInDevice(const InDeviceInfo &info, QObject *parent)
    : QObject(parent)
    , m_info(info)
{ }

QByteArray AbstractInDevice::get()
{
    QMutexLocker lock(&m_queueMutex);
    return m_queue.isEmpty() ? QByteArray() : m_queue.takeFirst();
}

void AbstractInDevice::clear()
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.clear();
}

void AbstractInDevice::setMidiInHandler(IMidiInHandler *handler)
{
    QMutexLocker lock(&m_handlerMutex);
    m_handler = handler;
}

void AbstractInDevice::setArrivalWatch(ArrivalWatch watch)
{
    QMutexLocker lock(&m_handlerMutex);
    m_watch = std::move(watch);
}

void AbstractInDevice::pushQueue(const QByteArray &msg)
{
    if (msg.isEmpty())
        return;
    {
        // Before the queue: a taker that clears it later has had the message watched.
        QMutexLocker lock(&m_handlerMutex);
        if (m_watch)
            m_watch(msg);
    }
    {
        QMutexLocker lock(&m_queueMutex);
        m_queue.append(msg);
    }
    // Told with the queue free: a waiter that wakes at once would block on it, and a
    // blocked taker costs a fast transfer two system calls and a wake-up per message.
    notifyReceived();
}

void AbstractInDevice::notifyReceived()
{
    {
        QMutexLocker lock(&m_handlerMutex);
        if (m_handler)
            m_handler->midiInCallback();
    }
    Q_EMIT received();
}

InDevice::InDevice(const InDeviceInfo &info, QObject *parent)
    : AbstractInDevice(info, parent)
{
    // Kept across messages (emptied, not freed): room for a bulk packet's message.
    m_buffer.reserve(512);
}

InDevice::~InDevice()
{
    close();
}

bool InDevice::open()
{
    close();
    platform::MidiService &service = MidiClient::getRef();
    std::unique_ptr<platform::MidiInputPort> port = service.createInputPort(
            QStringLiteral("inPort"),
            [this](const platform::MidiPacketList &packets) { midiInProc(packets); },
            [this] { dropUnfinished(); });
    if (!port)
        return false;
    const int err = port->connectSource(m_info.endpoint());
    if (err != 0) {
        logRefusedConnection(m_info, err);
        return false; // the port is disposed with its object
    }
    QMutexLocker lock(&m_reassemblyMutex);
    m_port = std::move(port);
    m_opened = true;
    return true;
}

void InDevice::close()
{
    std::unique_ptr<platform::MidiInputPort> port;
    {
        QMutexLocker lock(&m_reassemblyMutex);
        if (!m_opened)
            return;
        m_opened = false;
        port = std::move(m_port);
    }
    // Outside the reassembly lock: disconnecting waits for a read procedure that is
    // running, and that procedure needs the lock. No packet is handled afterwards.
    port->disconnectSource(m_info.endpoint());
    port.reset();
    QMutexLocker lock(&m_reassemblyMutex);
    m_buffer.clear();
}

void InDevice::dropUnfinished()
{
    QMutexLocker lock(&m_reassemblyMutex);
    m_buffer.resize(0);
}

bool InDevice::mayKavroDevice()
{
    return isKavroEndpoint(m_info);
}

bool InDevice::searchSysExStart(const platform::MidiPacket &packet, int *position)
{
    const int at = packet.indexOf(SysExStart);
    *position = at < 0 ? 0 : at;
    return at >= 0;
}

bool InDevice::isRestOfSysEx(const platform::MidiPacket &packet)
{
    if (packet.isEmpty())
        return false;
    const auto first = static_cast<unsigned char>(packet.at(0));
    return first == 0xF7 || first < 0x80;
}

void InDevice::midiInProc(const platform::MidiPacketList &packets)
{
    QMutexLocker lock(&m_reassemblyMutex);
    for (const platform::MidiPacket &packet : packets)
        handlePacket(packet);
}

void InDevice::handlePacket(const platform::MidiPacket &packet)
{
    int pos = 0;
    const bool hasStart = searchSysExStart(packet, &pos);
    if (!hasStart) {
        // Channel and real-time messages never enter the buffer; bytes that follow no
        // start byte belong to nothing.
        if (!isRestOfSysEx(packet) || m_buffer.isEmpty())
            return;
    } else if (!isRestOfSysEx(packet) || m_buffer.isEmpty()) {
        // Bytes before the start byte are dropped.
        m_buffer.resize(0);
    } else {
        pos = 0;
    }

    // A packet may end one message and carry further ones; a start byte inside an
    // unfinished message begins a fresh message and drops the unfinished bytes.
    const int n = packet.size();
    const char *data = packet.constData();
    while (pos < n) {
        const char c = data[pos];
        if (c == SysExStart) {
            m_buffer.resize(0);
            m_buffer.append(SysExStart);
            ++pos;
        } else if (m_buffer.isEmpty()) {
            const int next = packet.indexOf(SysExStart, pos);
            if (next < 0)
                break;
            pos = next;
        } else {
            // The bytes up to the next start or end byte join the message at once: a
            // byte at a time cost a bulk packet more than its whole exchange.
            const auto find = [data](char c, int from, int to) {
                const void *at = std::memchr(data + from, c, size_t(to - from));
                return at ? int(static_cast<const char *>(at) - data) : to;
            };
            const int run = find(SysExStart, pos, find(SysExEnd, pos, n));
            if (run < n && data[run] == SysExEnd) {
                m_buffer.append(data + pos, run + 1 - pos);
                QByteArray &stored = m_messages.take(m_buffer.size());
                stored.append(m_buffer.constData(), m_buffer.size());
                const QByteArray complete = stored;
                m_buffer.resize(0);
                pushQueue(complete);
                pos = run + 1;
            } else {
                m_buffer.append(data + pos, run - pos);
                pos = run;
            }
        }
    }
}

} // namespace nuv::lodge::midi
