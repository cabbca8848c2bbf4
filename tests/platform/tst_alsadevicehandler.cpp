// The device handler on the ALSA MIDI service, against the stand-in for the kernel
// sequencer: a reopen that waits for the keyboard's output to drain holds up no call of
// another thread, and waits for a drain of ours only so long; a keyboard plugged back in
// under its number is not taken for the one that went; a keyboard that talks while it is
// opened is heard by a handler wired up before its first message.

#include "AlsaMidiService.h"
#include "DeviceHandler.h"
#include "MidiClient.h"
#include "SequencerStandIn.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include "TestMain.h"

using namespace nuv::platform;
using nuv::lodge::midi::DeviceHandler;
using nuv::lodge::midi::MidiClient;
namespace sequencer = nuv::test::sequencer;

namespace {

const QString keyboardName = QStringLiteral("KAVRO USB-MIDI");

struct HeldDrains
{
    HeldDrains() { sequencer::holdDrains(); }
    ~HeldDrains() { sequencer::releaseDrains(); }
};

// What the GUI thread asks while the keyboard is being reopened elsewhere.
int guiCalls(DeviceHandler &handler)
{
    const bool open = handler.isOpen();
    handler.reloadDeviceInfoList();
    const int listed = handler.outDeviceInfoList().size()
            + MidiService::instance().destinations().size();
    return open ? -1 : listed;
}

} // namespace

class TestAlsaDeviceHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(MidiService::install(std::make_unique<AlsaMidiService>(sequencer::open)));
    }

    // Another program's drain of the keyboard's output: the reopen's connection waits
    // for it in the kernel. The test holds the drain until the end: every call of the
    // other thread returns before it ends, a close among them.
    void reopenWaitingForADrainHoldsUpNoOtherCall()
    {
        DeviceHandler handler;
        sequencer::OtherProgram other;
        QCOMPARE(other.connect(), 0);
        HeldDrains held;
        const int drains = sequencer::drains();
        const int waiting = sequencer::waitingSubscriptions();
        std::future<int> closing;
        std::future<bool> reopening;
        std::future<int> calls;
        // Before the futures' ends, which wait for the calls.
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        closing = std::async(std::launch::async, [&other] { return other.disconnect(); });
        QVERIFY(sequencer::waitForDrain(drains, 5000));
        reopening = std::async(std::launch::async,
                               [&handler] { return handler.open(keyboardName, keyboardName); });
        QVERIFY(sequencer::waitForWaitingSubscription(waiting, 5000));

        calls = std::async(std::launch::async, [&handler] {
            const int listed = guiCalls(handler);
            handler.close();
            return listed;
        });
        QCOMPARE(calls.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(calls.get(), 2);
        QCOMPARE(reopening.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

        // Closed while it waited: the reopen fails and leaves nothing open.
        sequencer::releaseDrains();
        QCOMPARE(reopening.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QVERIFY(!reopening.get());
        QVERIFY(!handler.isOpen());
        QVERIFY(handler.findChildren<QObject *>().isEmpty());
        QCOMPARE(closing.get(), 0);
        QVERIFY(handler.open(keyboardName, keyboardName));
    }

    void reopenWhileTheKeyboardDrainsFailsSoon_data()
    {
        QTest::addColumn<bool>("search");
        QTest::newRow("by names") << false;
        QTest::newRow("by search") << true;
    }

    // A keyboard that stopped reading: our close's drain lasts up to the kernel's 10 s.
    // The reopen meets it, waits for it only so long and fails, while the drain is
    // still held; the calls of another thread go on meanwhile.
    void reopenWhileTheKeyboardDrainsFailsSoon()
    {
        QFETCH(bool, search);
        DeviceHandler handler;
        QVERIFY(handler.open(keyboardName, keyboardName));
        HeldDrains held;
        const int seen = sequencer::drains();
        handler.close();
        QVERIFY(sequencer::waitForDrain(seen, 5000)); // after the close's grace

        std::future<bool> reopening;
        std::future<int> calls;
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(
                                     "connecting to \"KAVRO USB-MIDI\" failed ("
                                     + qt_error_string(ETIMEDOUT) + ")")));
        if (search)
            QTest::ignoreMessage(QtInfoMsg, QRegularExpression("no keyboard found"));
        reopening = std::async(std::launch::async, [&handler, search] {
            return search ? handler.open() : handler.open(keyboardName, keyboardName);
        });
        calls = std::async(std::launch::async, [&handler] { return guiCalls(handler); });
        QCOMPARE(calls.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(calls.get(), 2);
        QCOMPARE(reopening.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QVERIFY(!reopening.get());
        QVERIFY(!handler.isOpen());

        // Once the keyboard has drained, the reopen connects.
        sequencer::releaseDrains();
        QVERIFY(handler.open(keyboardName, keyboardName));
        QVERIFY(handler.send(QByteArray("\xF0\x44\xF7", 3)) != 0);
    }

    // The sequencer gives a USB keyboard plugged back in the number it had. Its port gone
    // and back before anyone looked, a port of that number is listed, but the handler's
    // subscriptions went with the old one (sends fail): the pair is no longer present.
    // Another program's port that goes leaves it present, and so does a reopen on the
    // port that came back, which the keyboard's old removal does not count against.
    void keyboardBackUnderItsNumberIsNotPresent()
    {
        constexpr unsigned int bothWays = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ
                | SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
        const QByteArray request("\xF0\x44\xF7", 3);
        DeviceHandler handler;
        QVERIFY(handler.open(keyboardName, keyboardName));
        // Counted as the service's reader tells of them.
        std::atomic<int> added {0};
        std::atomic<int> removed {0};
        const QMetaObject::Connection counting[] = {
            QObject::connect(MidiClient::client(), &MidiClient::connected, [&added] { ++added; }),
            QObject::connect(MidiClient::client(), &MidiClient::disconnected,
                             [&removed] { ++removed; })};
        const auto stopCounting = qScopeGuard([&counting] {
            for (const QMetaObject::Connection &c : counting)
                QObject::disconnect(c);
        });

        sequencer::OtherProgram other;
        const int otherClient = snd_seq_client_id(other.seq);
        // Known to the service before it goes, as a port that lived a while is.
        sequencer::addPort(otherClient, 7, bothWays);
        QTRY_COMPARE(added.load(), 1);
        QCOMPARE(sequencer::removePort(otherClient, 7), 0);
        QTRY_COMPARE(removed.load(), 1);
        QVERIFY(handler.isPresent());

        QCOMPARE(sequencer::removePort(sequencer::DeviceClient, 0), 0);
        sequencer::addPort(sequencer::DeviceClient, 0, bothWays);
        QTRY_COMPARE(removed.load(), 2);
        const QVector<MidiEndpoint> listed = MidiService::instance().destinations();
        QVERIFY(std::any_of(listed.cbegin(), listed.cend(), [](const MidiEndpoint &e) {
            return e.ref == alsa::endpointRef(sequencer::DeviceClient, 0);
        }));
        QVERIFY(!handler.isPresent());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("sending to 24:0 failed"));
        QCOMPARE(handler.send(request), quint64(0));

        QVERIFY(handler.open(keyboardName, keyboardName));
        QVERIFY(handler.isPresent());
        QVERIFY(handler.send(request) != 0);
    }

    // The keyboard sends all along (its own messages, or the late reply to an earlier
    // connection) while it is opened again and again: the service's read thread hands
    // each message on from the moment the input is connected. Every message the handler
    // gives out was counted as received, and under ThreadSanitizer the open's work is
    // ordered before each delivery.
    void openWhileTheKeyboardSends()
    {
        const std::string message("\xF0\x44\x7E\x01\xF7", 5);
        DeviceHandler handler;
        std::atomic<bool> sending {true};
        std::thread keyboard([&sending, &message] {
            while (sending.load()) {
                sequencer::deviceSends(message);
                std::this_thread::sleep_for(std::chrono::microseconds(20));
            }
        });
        const auto stop = qScopeGuard([&sending, &keyboard] {
            sending.store(false);
            keyboard.join();
        });
        const quint64 before = handler.receivedCount();
        quint64 taken = 0;
        for (int round = 0; round < 60; ++round) {
            QVERIFY(handler.open(keyboardName, keyboardName));
            QByteArray msg;
            QVERIFY(QTest::qWaitFor([&handler, &msg] { return !(msg = handler.get()).isEmpty(); }));
            QCOMPARE(msg, QByteArray::fromStdString(message));
            ++taken;
            while (!handler.get().isEmpty())
                ++taken;
            handler.close(); // waits for a delivery under way
        }
        QVERIFY2(handler.receivedCount() - before >= taken,
                 qPrintable(QStringLiteral("%1 counted, %2 taken")
                                    .arg(handler.receivedCount() - before)
                                    .arg(taken)));
    }
};

BRIMLET_TEST_MAIN(TestAlsaDeviceHandler)
#include "tst_alsadevicehandler.moc"
