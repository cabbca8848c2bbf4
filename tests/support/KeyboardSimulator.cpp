/*
 * Plays the keyboard in tests: messages delivered to its virtual destination enter at receive(),
 * and answers leave from its source. A message is logged, offered to the responders in order and,
 * if none takes it, checked and dispatched: an IPR is answered from the parameter memory, an IPS
 * is written to it. Answers pass through reply(), which draws one fault for each, and on to
 * emitPackets(). m_mutex guards the shared state. It is released before calls into the service,
 * the responders and the fault hook, but held while read and write hooks run.
 */
#include "KeyboardSimulator.h"

#include "BulkDumpMessage.h"
#include "IndividualParameterMessage.h"
#include "ParameterAttrib.h"

#include <QMutexLocker>

namespace nuv::test {

using namespace lodge::sysex;

platform::VirtualMidiService *virtualMidiService()
{
    // A static local, so the install runs once even when two threads make the first call together.
    static platform::VirtualMidiService *const service = [] {
        platform::VirtualMidiService *s = platform::VirtualMidiService::install();
        Q_ASSERT_X(s, "virtualMidiService", "another MIDI service was chosen first");
        return s;
    }();
    return service;
}

KeyboardSimulator::KeyboardSimulator(const QString &name, platform::VirtualMidiService *service)
    : m_service(service)
    , m_name(name)
{ }

KeyboardSimulator::~KeyboardSimulator()
{
    unplug();
    // A delivery that is running may still be inside receive().
    m_service->flush();
}

void KeyboardSimulator::plug()
{
    plugAs(0, 0);
}

// Before any unplug both remembered refs are still 0, so this then plugs in under new endpoints,
// as plug() does.
void KeyboardSimulator::plugBack()
{
    platform::MidiEndpointRef source, destination;
    {
        QMutexLocker lock(&m_mutex);
        source = m_lastSource;
        destination = m_lastDestination;
    }
    plugAs(source, destination);
}

void KeyboardSimulator::plugAs(platform::MidiEndpointRef source,
                               platform::MidiEndpointRef destination)
{
    if (isPlugged())
        return;
    // The source is made and stored before the destination exists: a message may arrive as soon as
    // there is a destination, and emitPackets() drops an answer that finds no source.
    source = m_service->createSource(m_name, source);
    {
        QMutexLocker lock(&m_mutex);
        m_source = source;
    }
    destination = m_service->createDestination(
            m_name, [this](const QByteArray &msg) { receive(msg); }, destination);
    QMutexLocker lock(&m_mutex);
    m_destination = destination;
}

// Safe to repeat: a second call finds both refs 0, removes nothing and keeps the refs that
// plugBack() needs.
void KeyboardSimulator::unplug()
{
    platform::MidiEndpointRef source, destination;
    {
        QMutexLocker lock(&m_mutex);
        source = m_source;
        destination = m_destination;
        if (source)
            m_lastSource = source;
        if (destination)
            m_lastDestination = destination;
        // Cleared before the endpoints are removed, so that an answer under way on another thread
        // finds no source and is dropped.
        m_source = m_destination = 0;
    }
    if (destination)
        m_service->removeEndpoint(destination);
    if (source)
        m_service->removeEndpoint(source);
}

bool KeyboardSimulator::isPlugged() const
{
    QMutexLocker lock(&m_mutex);
    return m_source != 0;
}

KeyboardSimulator::Address KeyboardSimulator::systemAddress(unsigned id)
{
    Address a;
    a.id = id;
    return a;
}

namespace {
// One value per character, cut or padded with spaces to `length`, and at least one value: "AB" at
// length 4 gives 65, 66, 32, 32. The cast keeps characters above 127 from turning into huge
// unsigned values.
QVector<unsigned int> textValues(const QString &text, int length)
{
    QVector<unsigned int> values;
    const QByteArray latin = text.toLatin1();
    for (int i = 0; i < qMax(1, length); ++i)
        values.append(i < latin.size() ? static_cast<unsigned char>(latin.at(i)) : ' ');
    return values;
}
} // namespace

void KeyboardSimulator::setModelName(const QString &name)
{
    setParameter(systemAddress(0),
                 textValues(name, PsGetParameterAttrib(PS::SYSTEM, 0).elementCount));
}

void KeyboardSimulator::setRevision(const QString &revision)
{
    setParameter(systemAddress(2),
                 textValues(revision, PsGetParameterAttrib(PS::SYSTEM, 2).elementCount));
}

// The caller holds m_mutex for as long as it uses the reference. Even a read adds the entry when
// it is absent, which is why m_memory is mutable.
QVector<unsigned int> &KeyboardSimulator::slot(const Address &address) const
{
    auto it = m_memory.find(address);
    if (it == m_memory.end()) {
        const PS::ParameterAttrib &attrib = PsGetParameterAttrib(address.category, address.id);
        unsigned int value = attrib.defaultValue;
        // The default is cut to the parameter's width: all bits set in a 7-bit parameter becomes
        // 0x7F. A width of 32 is left out because shifting a 32-bit value by 32 is undefined.
        if (attrib.bitWidth < 32)
            value &= (1u << attrib.bitWidth) - 1u;
        it = m_memory.insert(address,
                             QVector<unsigned int>(qMax<int>(1, attrib.elementCount), value));
    }
    return it.value();
}

QVector<unsigned int> KeyboardSimulator::parameter(const Address &address) const
{
    QMutexLocker lock(&m_mutex);
    return slot(address);
}

void KeyboardSimulator::setParameter(const Address &address, const QVector<unsigned int> &values)
{
    QMutexLocker lock(&m_mutex);
    // Replaces the whole vector, its length included, and runs no write hook.
    slot(address) = values;
}

QMap<KeyboardSimulator::Address, QVector<unsigned int>>
KeyboardSimulator::exchangeMemory(QMap<Address, QVector<unsigned int>> memory)
{
    QMutexLocker lock(&m_mutex);
    std::swap(m_memory, memory);
    return memory;
}

// The key is category and id alone, so one hook serves every memory type, set number and block; a
// second hook for the same key replaces the first.
void KeyboardSimulator::setReadHook(int category, unsigned id, ReadHook hook)
{
    QMutexLocker lock(&m_mutex);
    m_readHooks.insert({category, id}, std::move(hook));
}

void KeyboardSimulator::setWriteHook(int category, unsigned id, WriteHook hook)
{
    QMutexLocker lock(&m_mutex);
    m_writeHooks.insert({category, id}, std::move(hook));
}

void KeyboardSimulator::addResponder(Responder responder)
{
    QMutexLocker lock(&m_mutex);
    m_responders.append(std::move(responder));
}

void KeyboardSimulator::injectFault(const FaultSpec &fault, int times)
{
    QMutexLocker lock(&m_mutex);
    // A queued Fault::None also uses up one reply, which lets that reply through unharmed while a
    // persistent fault is set.
    for (int i = 0; i < times; ++i)
        m_faults.append(fault);
}

void KeyboardSimulator::setPersistentFault(const FaultSpec &fault)
{
    QMutexLocker lock(&m_mutex);
    m_persistentFault = fault;
}

QList<QByteArray> KeyboardSimulator::receivedMessages() const
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

int KeyboardSimulator::receivedCount(Action action) const
{
    QMutexLocker lock(&m_mutex);
    int n = 0;
    // Byte 5 holds the action; shorter messages are passed over. Messages cleared or received with
    // logging off are not in the count.
    for (const QByteArray &msg : m_log)
        if (msg.size() > 5 && static_cast<unsigned char>(msg.at(5)) == action)
            ++n;
    return n;
}

void KeyboardSimulator::clearLog()
{
    QMutexLocker lock(&m_mutex);
    m_log.clear();
}

void KeyboardSimulator::setLogging(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_logging = enabled;
    if (!enabled)
        m_log.clear();
}

void KeyboardSimulator::setFaultHook(FaultHook hook)
{
    QMutexLocker lock(&m_mutex);
    m_faultHook = std::move(hook);
}

KeyboardSimulator::FaultSpec KeyboardSimulator::takeFault()
{
    QMutexLocker lock(&m_mutex);
    return m_faults.isEmpty() ? m_persistentFault : m_faults.takeFirst();
}

void KeyboardSimulator::emitPackets(const platform::MidiPacketList &packets, int delayMs)
{
    platform::MidiEndpointRef source;
    {
        QMutexLocker lock(&m_mutex);
        source = m_source;
    }
    if (source)
        m_service->emitFromSource(source, packets, delayMs);
}

// Each call uses up one fault, whatever becomes of the message.
void KeyboardSimulator::reply(const QByteArray &msg)
{
    const FaultSpec fault = takeFault();
    QByteArray previous;
    FaultHook hook;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_lastReply;
        // Keeps the intended reply, not the bytes sent, so a reply that was silenced or damaged
        // can still come back as the stale one.
        m_lastReply = msg;
        if (fault.kind != Fault::None)
            hook = m_faultHook;
    }
    if (hook)
        hook(fault);
    switch (fault.kind) {
    case Fault::None:
        emitPackets({msg});
        break;
    case Fault::Silence:
        break;
    case Fault::Delay:
        emitPackets({msg}, fault.delayMs);
        break;
    case Fault::Error: {
        QByteArray err;
        ERREncoder(fault.errorCode).encode(err);
        emitPackets({err});
        break;
    }
    case Fault::BadChecksum: {
        // The last byte before the five checksum bytes and the footer.
        QByteArray bad = msg;
        // In a 40-byte message this is byte 33, with the checksum in 34 to 38 and the footer at
        // 39. Flipping the lowest bit leaves the byte a valid 7-bit data byte.
        if (bad.size() > 7)
            bad[bad.size() - 7] = char(bad.at(bad.size() - 7) ^ 0x01);
        emitPackets({bad});
        break;
    }
    case Fault::Split: {
        const int pieces = qBound(1, fault.pieces, msg.size());
        // Rounded up so that no tail is left over: 25 bytes in 3 pieces go as 9, 9 and 7. A short
        // message may need fewer pieces than asked: 4 bytes in 3 pieces go as 2 and 2.
        const int step = (msg.size() + pieces - 1) / pieces;
        for (int at = 0; at < msg.size(); at += step)
            emitPackets({msg.mid(at, step)});
        break;
    }
    case Fault::Junk:
        // The reply is cut in half over two lists, with stray data bytes right before its start, a
        // real-time byte between the halves and a note-off right behind its end. A receiver has to
        // join the halves across all that.
        emitPackets({QByteArray("\xF8", 1), QByteArray("\x90\x3C\x40", 3),
                     QByteArray("\x12\x34", 2) + msg.left(msg.size() / 2)});
        emitPackets(
                {QByteArray("\xFE", 1), msg.mid(msg.size() / 2) + QByteArray("\x80\x3C\x00", 3)});
        break;
    case Fault::StaleIps:
        if (!previous.isEmpty())
            emitPackets({previous});
        emitPackets({msg});
        break;
    case Fault::ForeignIps: {
        QByteArray foreign = msg;
        if (foreign.size() > 19)
            foreign[18] = char((foreign.at(18) + 1) & 0x7F); // another parameter id
        emitPackets({foreign});
        emitPackets({msg});
        break;
    }
    case Fault::UnplugMidExchange:
        unplug();
        break;
    }
}

// Reads up to byte 19, so the message must have at least 20 bytes. Each 14-bit field takes two
// bytes: the set number at 8, the blocks from 10 to 17, the id at 18.
KeyboardSimulator::Address KeyboardSimulator::addressOf(const QByteArray &msg)
{
    const char *b = msg.constData();
    Address a;
    a.category = static_cast<unsigned char>(b[6]);
    a.memType = static_cast<unsigned char>(b[7]);
    a.psNumber = decodeFrom7bit(b + 8, 14);
    // Fourth level first on the wire.
    for (int level = 0; level < 4; ++level)
        a.blocks[size_t(level)]
                = static_cast<unsigned short>(decodeFrom7bit(b + 16 - 2 * level, 14));
    a.id = decodeFrom7bit(b + 18, 14);
    return a;
}

void KeyboardSimulator::receive(const QByteArray &msg)
{
    QList<Responder> responders;
    {
        QMutexLocker lock(&m_mutex);
        // Logged before any check, so malformed messages and those a responder takes are in the
        // log too.
        if (m_logging)
            m_log.append(msg);
        // A copy, so that responders run without the lock and may add others while the loop goes
        // on.
        responders = m_responders;
    }
    for (const Responder &responder : qAsConst(responders))
        if (responder(*this, msg))
            return;
    unsigned int action;
    try {
        Decoder::checkMsgHeader(msg);
        Decoder::checkMsgFooter(msg);
        action = Decoder::getAction(msg);
    } catch (const msg_error &) {
        // A malformed message is dropped without an ERR, as are actions other than IPR and IPS
        // below.
        return;
    }
    // The size check covers the reads in answerIpr(), which go up to byte 23.
    if (action == IPR && msg.size() == 25)
        answerIpr(msg);
    else if (action == IPS)
        storeIps(msg);
}

void KeyboardSimulator::answerIpr(const QByteArray &msg)
{
    const Address address = addressOf(msg);
    const unsigned index = decodeFrom7bit(msg.constData() + 20, 14);
    const unsigned length = decodeFrom7bit(msg.constData() + 22, 14);
    QVector<unsigned int> values;
    {
        QMutexLocker lock(&m_mutex);
        // A copy: what the read hook computes goes into the answer but not into the memory.
        QVector<unsigned int> stored = slot(address);
        const auto hook = m_readHooks.constFind({address.category, address.id});
        if (hook != m_readHooks.constEnd())
            stored = hook.value()(address, stored);
        // The length on the wire is one less than the count: index 2 with length 3 reads elements
        // 2 to 5. Elements past the stored end read as 0.
        for (unsigned i = 0; i <= length; ++i)
            values.append(index + i < unsigned(stored.size()) ? stored.at(int(index + i)) : 0u);
    }
    IPSEncoder ips(PS::Category(address.category), PS::MemType(address.memType));
    ips.setParameterSetNumber(static_cast<unsigned short>(address.psNumber));
    ips.setBlockNumber(BlockNumber(address.blocks.begin(), address.blocks.end()));
    ips.setParameterID(static_cast<unsigned short>(address.id));
    ips.setDataIndex(static_cast<unsigned short>(index));
    ips.setData(values);
    QByteArray answer;
    ips.encode(answer);
    // Sent after the lock is released, since reply() may call the fault hook or unplug.
    reply(answer);
}

// Stores without sending a reply.
void KeyboardSimulator::storeIps(const QByteArray &msg)
{
    IPSDecoder decoder;
    try {
        decoder.decode(msg);
    } catch (const msg_error &) {
        return;
    }
    const Address address = addressOf(msg);
    const unsigned index = decoder.getDataIndex();
    QMutexLocker lock(&m_mutex);
    QVector<unsigned int> &stored = slot(address);
    const QVector<unsigned int> &values = decoder.getData();
    // A write past the end grows the parameter: 3 values at index 3 of a 4-element one leave it
    // with 6. Any gap before the index is filled with zeros.
    if (int(index) + values.size() > stored.size())
        stored.resize(int(index) + values.size());
    for (int i = 0; i < values.size(); ++i)
        stored[int(index) + i] = values.at(i);
    const auto hook = m_writeHooks.constFind({address.category, address.id});
    // The hook gets the whole parameter after the write, not just the values that came in. The
    // recursive mutex lets it call back into the simulator on this thread.
    if (hook != m_writeHooks.constEnd())
        hook.value()(address, stored);
}

} // namespace nuv::test
