#include "DeviceHandler.h"

#include "MidiClient.h"
#include "PacingClock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace nuv::lodge::midi {

namespace {
// How long a reply is looked for before the waiter sleeps.
constexpr qint64 SpinBeforeSleepNs = 25000;

void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

std::atomic<PacingClock> s_pacingClock {nullptr};

// Monotonic milliseconds; far from 0, so the first send never waits.
qint64 monotonicMs()
{
    if (const PacingClock clock = s_pacingClock.load(std::memory_order_relaxed))
        return clock();
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}
} // namespace

void setPacingClock(PacingClock clock)
{
    s_pacingClock.store(clock);
}


DeviceHandler::DeviceHandler(QObject *parent)
    : QObject(parent)
{ }

DeviceHandler::~DeviceHandler()
{
    // An open under way on another thread fails at its end, which is waited for.
    close();
    QMutexLocker opening(&m_openMutex);
}

void DeviceHandler::reloadDeviceInfoList()
{
    QMutexLocker lock(&m_mutex);
    rebuildLists();
}

InDeviceInfoList DeviceHandler::inDeviceInfoList() const
{
    QMutexLocker lock(&m_mutex);
    return m_inList;
}

OutDeviceInfoList DeviceHandler::outDeviceInfoList() const
{
    QMutexLocker lock(&m_mutex);
    return m_outList;
}

void DeviceHandler::rebuildLists()
{
    // The client first: the service sets up its notifications before the ports are
    // listed, so none that appears in between is missed.
    MidiClient::getRef();
    m_inList.construct();
    m_outList.construct();
}

// Opening waits: the search for each pair's reply, the output's connection for a drain
// of the keyboard's output. Neither holds the handler's lock, so no call of another
// thread waits behind an open; the pair is published under it at the end, unless the
// handler was closed (or opened anew) meanwhile, when the open fails.
bool DeviceHandler::open()
{
    QMutexLocker opening(&m_openMutex);
    InDeviceInfoList inList;
    OutDeviceInfoList outList;
    const quint64 connection = beginOpen(&inList, &outList);
    const InDeviceInfo *in = nullptr;
    const OutDeviceInfo *out = nullptr;
    const auto closed = [this, connection] { return !isCurrent(connection); };
    if (!m_searcher.search(inList, outList, &in, &out, closed)) {
        if (!closed())
            logSearchFailure(inList, outList);
        return false;
    }
    return openPair(*in, *out, connection);
}

quint64 DeviceHandler::beginOpen(InDeviceInfoList *inList, OutDeviceInfoList *outList)
{
    etc::GuiThreadWork::note(etc::GuiThreadWork::DeviceOpen);
    QMutexLocker lock(&m_mutex);
    close();
    if (inList) {
        rebuildLists();
        *inList = m_inList;
        *outList = m_outList;
    }
    return m_connection;
}

quint64 DeviceHandler::connectionNumber() const
{
    QMutexLocker lock(&m_mutex);
    return m_connection;
}

bool DeviceHandler::isCurrent(quint64 connection) const
{
    QMutexLocker lock(&m_mutex);
    return m_connection == connection;
}

void DeviceHandler::logSearchFailure(const InDeviceInfoList &inList,
                                     const OutDeviceInfoList &outList)
{
    // A keyboard whose ports are named otherwise than expected is found by reading this.
    if (!m_searchLog.allow(monotonicMs()))
        return;
    const auto names = [](const auto &list) {
        QStringList out;
        for (const EndpointInfo &info : list)
            out << QLatin1Char('"') + info.name() + QLatin1Char('"');
        return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
    };
    qInfo().noquote() << "MIDI: no keyboard found; sources: " + names(inList)
                    + "; destinations: " + names(outList);
}

bool DeviceHandler::open(const QString &inName, const QString &outName)
{
    QMutexLocker opening(&m_openMutex);
    InDeviceInfoList inList;
    OutDeviceInfoList outList;
    const quint64 connection = beginOpen(&inList, &outList);
    const InDeviceInfo *in = nullptr;
    const OutDeviceInfo *out = nullptr;
    for (const InDeviceInfo &info : qAsConst(inList))
        if (info.name() == inName) {
            in = &info;
            break;
        }
    for (const OutDeviceInfo &info : qAsConst(outList))
        if (info.name() == outName) {
            out = &info;
            break;
        }
    if (!in || !out)
        return false;
    return openPair(*in, *out, connection);
}

bool DeviceHandler::open(const InDeviceInfo &in, const OutDeviceInfo &out)
{
    QMutexLocker opening(&m_openMutex);
    // Copies: the records must not depend on the caller's lists staying as they are.
    const InDeviceInfo inInfo(in);
    const OutDeviceInfo outInfo(out);
    return openPair(inInfo, outInfo, beginOpen(nullptr, nullptr));
}

bool DeviceHandler::openPair(const InDeviceInfo &in, const OutDeviceInfo &out, quint64 connection)
{
    // Before the connections: a removal meanwhile leaves the pair on a port that went.
    const quint64 inRemovals = MidiClient::removals(in.endpoint());
    const quint64 outRemovals = MidiClient::removals(out.endpoint());
    auto inDevice = std::make_unique<InDevice>(in);
    auto outDevice = std::make_unique<OutDevice>(out);
    {
        QMutexLocker lock(&m_mutex);
        inDevice->setArrivalWatch(m_watch);
    }
    // The input delivers on the service's read thread as soon as it is open, before the
    // pair is published: its thread and its connections, which each delivery reads, are
    // set up first, and a keyboard that is talking already is heard from its first
    // message. The handler's children when opened on its thread; the devices live on its
    // thread either way.
    if (thread() == QThread::currentThread()) {
        inDevice->setParent(this);
        outDevice->setParent(this);
    } else {
        inDevice->moveToThread(thread());
        outDevice->moveToThread(thread());
    }
    connect(
            inDevice.get(), &AbstractInDevice::received, this,
            [this] { m_received.fetch_add(1, std::memory_order_release); },
            Qt::DirectConnection);
    // Direct: waiters wake on the read thread, as soon as the message is queued.
    connect(inDevice.get(), &AbstractInDevice::received, this, &DeviceHandler::wakeWaiters,
            Qt::DirectConnection);
    // Direct as well: each receiver's own connection decides where it runs, and without
    // receivers no event is posted to this object's thread for every message.
    connect(inDevice.get(), SIGNAL(received()), this, SIGNAL(received()), Qt::DirectConnection);
    if (m_thru)
        connect(inDevice.get(), SIGNAL(midiThru(QByteArray)), this, SLOT(midiThru(QByteArray)),
                Qt::QueuedConnection);
    const bool inOpened = inDevice->open();
    const bool outOpened = outDevice->open();
    QMutexLocker lock(&m_mutex);
    if (!inOpened || !outOpened || m_connection != connection) {
        // Closed without the lock: the devices were never the handler's.
        lock.unlock();
        inDevice->close();
        outDevice->close();
        return false;
    }
    m_inDevice = inDevice.release();
    m_outDevice = outDevice.release();
    m_inRemovals = inRemovals;
    m_outRemovals = outRemovals;
    return true;
}

void DeviceHandler::close()
{
    QMutexLocker lock(&m_mutex);
    // An open under way fails rather than publish its pair after this close, and its
    // search waits for no reply any more.
    ++m_connection;
    m_searcher.cancel();
    if (m_inDevice) {
        m_inDevice->close();
        disconnect(m_inDevice, SIGNAL(received()), this, SIGNAL(received()));
        delete m_inDevice;
        m_inDevice = nullptr;
    }
    if (m_outDevice) {
        m_sentBefore += m_outDevice->sentCount();
        m_outDevice->close();
        delete m_outDevice;
        m_outDevice = nullptr;
    }
    // A waiter's message can no longer come.
    wakeWaiters();
}

bool DeviceHandler::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_inDevice && m_outDevice;
}

bool DeviceHandler::isPresent() const
{
    platform::MidiEndpointRef source = 0;
    platform::MidiEndpointRef destination = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_inDevice || !m_outDevice)
            return false;
        source = m_inDevice->info().endpoint();
        destination = m_outDevice->info().endpoint();
        // Gone and back while nobody looked: listed, but our connections went with it.
        if (MidiClient::removals(source) != m_inRemovals
            || MidiClient::removals(destination) != m_outRemovals)
            return false;
    }
    // Outside the lock: the service's listing holds up no send or get.
    const auto listed = [](const QVector<platform::MidiEndpoint> &list,
                           platform::MidiEndpointRef ref) {
        return std::any_of(list.cbegin(), list.cend(),
                           [ref](const platform::MidiEndpoint &e) { return e.ref == ref; });
    };
    platform::MidiService &service = MidiClient::getRef();
    return listed(service.sources(), source) && listed(service.destinations(), destination);
}

bool DeviceHandler::keyboardListed()
{
    MidiClient::getRef();
    InDeviceInfoList in;
    in.construct();
    OutDeviceInfoList out;
    out.construct();
    const auto named = [](const EndpointInfo &info) { return isKavroEndpoint(info); };
    return std::any_of(in.cbegin(), in.cend(), named)
            && std::any_of(out.cbegin(), out.cend(), named);
}

QByteArray DeviceHandler::get()
{
    QMutexLocker lock(&m_mutex);
    return m_inDevice ? m_inDevice->get() : QByteArray();
}

QByteArray DeviceHandler::get(const QDeadlineTimer &deadline)
{
    // An arrival after this read changes the count, so it is never slept through.
    const quint64 seen = m_arrivals.load(std::memory_order_acquire);
    QByteArray msg = get();
    if (!msg.isEmpty())
        return msg;
    // A keyboard that keeps up answers within tens of microseconds: a short look at the
    // count before sleeping saves the wake-up of each packet of a fast transfer, and
    // costs no system call. It is taken only while the previous wait was that short,
    // so a slow keyboard costs it once.
    const qint64 start = steadyNs();
    const qint64 spinNs = m_quickReplies.load(std::memory_order_relaxed) ? SpinBeforeSleepNs : 0;
    while (m_arrivals.load(std::memory_order_acquire) == seen) {
        if (steadyNs() - start >= spinNs || deadline.hasExpired()) {
            QMutexLocker lock(&m_arrivalMutex);
            while (m_arrivals.load(std::memory_order_relaxed) == seen) {
                if (!m_arrival.wait(&m_arrivalMutex, deadline))
                    break;
            }
            break;
        }
        cpuRelax();
    }
    // Judged by when the reply came, not by when this thread woke: a wake-up slower
    // than the look would otherwise end the looks of a fast transfer for good.
    const bool arrived = m_arrivals.load(std::memory_order_acquire) != seen;
    m_quickReplies.store(arrived
                                 && m_lastArrivalNs.load(std::memory_order_acquire) - start
                                         < SpinBeforeSleepNs,
                         std::memory_order_relaxed);
    return get();
}

void DeviceHandler::wakeWaiters()
{
    {
        // Under the lock: a waiter between its look at the count and its sleep holds it.
        QMutexLocker lock(&m_arrivalMutex);
        m_lastArrivalNs.store(steadyNs(), std::memory_order_release);
        m_arrivals.fetch_add(1, std::memory_order_release);
    }
    // Outside the lock, so that a woken waiter does not block on it at once.
    m_arrival.wakeAll();
}

void DeviceHandler::setArrivalWatch(AbstractInDevice::ArrivalWatch watch)
{
    QMutexLocker lock(&m_mutex);
    m_watch = std::move(watch);
    if (m_inDevice)
        m_inDevice->setArrivalWatch(m_watch);
}

void DeviceHandler::clear()
{
    QMutexLocker lock(&m_mutex);
    if (m_inDevice)
        m_inDevice->clear();
}

quint64 DeviceHandler::send(const QByteArray &msg) const
{
    QMutexLocker sending(&m_sendMutex);
    QMutexLocker lock(&m_mutex);
    if (!m_outDevice)
        return 0;
    const quint64 connection = m_connection;
    for (;;) {
        const qint64 intervalUs = (m_minimumInterval - (monotonicMs() - m_lastSendTime)) * 1000;
        const qint64 waitUs = qMax(intervalUs, m_outDevice->sendDelayUs(msg.size()));
        if (waitUs <= 0)
            break;
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::microseconds(waitUs));
        lock.relock();
        if (!m_outDevice || m_connection != connection)
            return 0;
    }
    const bool delivered = m_outDevice->send(msg);
    const quint64 number = delivered ? m_sentBefore + m_outDevice->sentCount() : 0;
    m_lastSendTime = monotonicMs();
    lock.unlock();
    Q_EMIT const_cast<DeviceHandler *>(this)->sent(msg);
    return number;
}

void DeviceHandler::answered(quint64 sent) const
{
    QMutexLocker lock(&m_mutex);
    if (m_outDevice && sent > m_sentBefore)
        m_outDevice->answered(sent - m_sentBefore);
}

void DeviceHandler::setMidiThru(bool enabled)
{
    m_thru = enabled;
    QMutexLocker lock(&m_mutex);
    if (!m_inDevice)
        return;
    disconnect(m_inDevice, SIGNAL(midiThru(QByteArray)), this, SLOT(midiThru(QByteArray)));
    if (enabled)
        connect(m_inDevice, SIGNAL(midiThru(QByteArray)), this, SLOT(midiThru(QByteArray)),
                Qt::QueuedConnection);
}

void DeviceHandler::midiThru(QByteArray msg)
{
    if (m_thru)
        send(msg);
}

} // namespace nuv::lodge::midi
