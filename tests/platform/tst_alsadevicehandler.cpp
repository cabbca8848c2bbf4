// The device handler on the ALSA MIDI service, against the stand-in for the kernel
// sequencer: a reopen that waits for the keyboard's output to drain holds up no call of
// another thread, and waits for a drain of ours only so long.

#include "AlsaMidiService.h"
#include "DeviceHandler.h"
#include "SequencerStandIn.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <chrono>
#include <future>

using namespace nuv::platform;
using nuv::lodge::midi::DeviceHandler;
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
};

QTEST_MAIN(TestAlsaDeviceHandler)
#include "tst_alsadevicehandler.moc"
