#pragma once

#include "DeviceInfo.h"
#include "DeviceSearcher.h"
#include "GuiThreadWork.h"
#include "InDevice.h"
#include "OutDevice.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QWaitCondition>

#include <atomic>

namespace nuv::lodge::midi {

// The one gateway between the commands and the MIDI devices: opens the connection to
// the keyboard (by search, by endpoint names or by records), hands incoming messages
// out one at a time, and sends with a minimum interval between messages so that the
// keyboard keeps up. Open, close, get, clear and send are serialised by one recursive
// lock and may be called from the GUI and the communication thread; a send waits for
// its turn outside that lock, and an open holds it only to close the previous pair and
// to publish its own: its search and connections run outside it (an output's
// connection waits while the keyboard's output drains).
class DeviceHandler : public QObject
{
    Q_OBJECT
public:
    // A search that finds no keyboard lists the endpoints it saw at most this often.
    static constexpr qint64 SearchLogIntervalMs = 60000;

    explicit DeviceHandler(QObject *parent = nullptr);
    ~DeviceHandler() override;

    // Rebuilds both endpoint lists.
    void reloadDeviceInfoList();
    // Copies: an open on another thread rebuilds the lists meanwhile.
    InDeviceInfoList inDeviceInfoList() const;
    OutDeviceInfoList outDeviceInfoList() const;

    // Every open closes the previous connection first; a failed open leaves the
    // handler closed. Opens run one at a time; a close meanwhile (from another thread)
    // makes the open under way fail, and a search under way stops at its next pair.
    // By search: the first keyboard pair that answers a model-name request.
    bool open();
    // By endpoint names: the first input and the first output carrying them exactly.
    bool open(const QString &inName, const QString &outName);
    bool open(const InDeviceInfo &in, const OutDeviceInfo &out);
    void close();
    // How many opens, of every handler, were made on the GUI thread: a search there holds
    // the window for each pair's reply. The tests check that a reconnection adds none.
    static int guiThreadOpens() { return etc::GuiThreadWork::count(etc::GuiThreadWork::DeviceOpen); }

    // A connection is open when both devices exist.
    bool isOpen() const;
    // Whether the open connection's source and destination are still among the MIDI
    // service's endpoints and none of them was removed since the open (a port that came
    // back under its number is a new port, not connected to ours): the service tells
    // it, the keyboard is not asked. False when closed.
    bool isPresent() const;
    // Whether the MIDI service lists a source and a destination named as the keyboard's:
    // the candidates of a search. The service tells it, nobody is asked.
    static bool keyboardListed();
    // Changes with every close, and so with every open: work that spans two pairs, or a
    // pair and none, tells by it.
    quint64 connectionNumber() const;
    AbstractInDevice *inDevice() const { return m_inDevice; }
    AbstractOutDevice *outDevice() const { return m_outDevice; }

    // The oldest complete message received, or an empty array.
    QByteArray get();
    // The oldest complete message; when none is queued, first waits for one to arrive
    // until the deadline. Empty when none came in time or wakeWaiters() was called, so
    // a caller loops, checking its own conditions between calls.
    QByteArray get(const QDeadlineTimer &deadline);
    // Makes every get(deadline) that waits return at once. Called on each arrival, on
    // close, and by commands whose wait ends for a reason of their own.
    void wakeWaiters();
    // Drops every message received and not yet taken.
    void clear();
    // Shown every complete message received, through every connection, before anyone
    // can take or clear it; on the MIDI service's read thread.
    void setArrivalWatch(AbstractInDevice::ArrivalWatch watch);
    // The complete messages received so far, through every connection.
    quint64 receivedCount() const { return m_received.load(std::memory_order_acquire); }
    // Waits until the minimum interval has passed since the end of the previous send
    // (from any thread) and the output's pace lets the message go, then sends. Sends
    // go one at a time, in order; their waits hold up no other operation. Without a
    // connection, or when the connection closes during the wait, the message is
    // dropped. Returns the message's number for answered(), or 0 when it went nowhere.
    quint64 send(const QByteArray &msg) const;
    // The keyboard's reply to message `sent` (a number send() returned) has arrived: it
    // has taken that message and all before it, so the output need not hold back what
    // follows on their account. A number from an earlier connection is ignored.
    void answered(quint64 sent) const;

    // Milliseconds; 0 sends at once.
    int minimumInterval() const { return m_minimumInterval; }
    void setMinimumInterval(int milliseconds) { m_minimumInterval = milliseconds; }

    void setMidiThru(bool enabled);

public Q_SLOTS:
    void midiThru(QByteArray msg);

Q_SIGNALS:
    void received();
    void sent(QByteArray msg);

private:
    void rebuildLists();
    void logSearchFailure(const InDeviceInfoList &inList, const OutDeviceInfoList &outList);
    // Under the lock: closes, copies the rebuilt lists when asked, and returns the
    // connection's number, which a close or another open changes.
    quint64 beginOpen(InDeviceInfoList *inList, OutDeviceInfoList *outList);
    bool isCurrent(quint64 connection) const;
    // Opens the pair outside the lock and publishes it under it, if still current.
    bool openPair(const InDeviceInfo &in, const OutDeviceInfo &out, quint64 connection);

    bool m_thru = false;
    InDeviceInfoList m_inList;
    OutDeviceInfoList m_outList;
    AbstractInDevice *m_inDevice = nullptr;
    AbstractOutDevice *m_outDevice = nullptr;
    AbstractInDevice::ArrivalWatch m_watch;
    // The MIDI client's count of removals of each endpoint, taken before the pair's
    // connections were made.
    quint64 m_inRemovals = 0;
    quint64 m_outRemovals = 0;
    DeviceSearcher m_searcher;
    std::atomic<int> m_minimumInterval {0};
    mutable qint64 m_lastSendTime = 0;
    // Messages sent through earlier connections: the numbers send() hands out go on
    // across connections.
    mutable quint64 m_sentBefore = 0;
    platform::RateLimit m_searchLog {SearchLogIntervalMs};
    mutable QRecursiveMutex m_mutex;
    // Taken before m_mutex: orders the sends and covers their waits.
    mutable QRecursiveMutex m_sendMutex;
    // Counts the closes (every open closes first): a send that waited, and an open that
    // connected, know whether their connection is still the current one.
    quint64 m_connection = 0;
    // Taken by the opens alone, before m_mutex: one open runs at a time.
    QMutex m_openMutex;
    // Apart from m_mutex: a waiter must hold up neither sends nor the GUI thread.
    QMutex m_arrivalMutex;
    QWaitCondition m_arrival;
    std::atomic<quint64> m_arrivals {0};
    std::atomic<quint64> m_received {0};
    // The last wait for a message ended within the short look before sleeping.
    std::atomic<bool> m_quickReplies {true};
    // When the last message arrived (steady clock, ns): a waiter tells by it how soon its
    // reply came, whether or not it slept meanwhile.
    std::atomic<qint64> m_lastArrivalNs {0};
};

} // namespace nuv::lodge::midi
