#include "BulkDumpMessage.h"
#include "DeviceHandler.h"
#include "DeviceSearcher.h"
#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "ManualPacingClock.h"
#include "OutDevice.h"
#include "PacingClock.h"
#include "SignalWait.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>
#include "TestMain.h"

using namespace nuv::lodge::midi;
using nuv::test::KeyboardSimulator;
namespace sysex = nuv::lodge::sysex;

namespace {

const QByteArray probe = QByteArray("\xF0\x44\x17\x02\x7F\x00\x00\x03", 8) + QByteArray(16, '\0')
        + QByteArray("\xF7", 1);

using nuv::test::ManualPacingClock;

} // namespace

class TestDeviceHandler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(nuv::test::virtualMidiService()); }

    void noKeyboardNamedEndpointSendsNothing()
    {
        KeyboardSimulator other("KAVRO USB-MIDI 2");
        other.plug();
        DeviceHandler handler;
        // What the search saw is in the log: a keyboard named otherwise is found there.
        QTest::ignoreMessage(QtInfoMsg,
                             QRegularExpression("no keyboard found; sources: \"KAVRO USB-MIDI 2\";"
                                                " destinations: \"KAVRO USB-MIDI 2\""));
        QVERIFY(!handler.open());
        QVERIFY(!handler.isOpen());
        // Not asked, so no reply was waited for.
        nuv::test::virtualMidiService()->flush();
        QVERIFY(other.receivedMessages().isEmpty());
        QCOMPARE(handler.inDeviceInfoList().size(), 1);
    }

    void searchOpensTheAnsweringPair()
    {
        KeyboardSimulator keyboard;
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(handler.open());
        QVERIFY(handler.isOpen());
        QCOMPARE(handler.inDevice()->info().name(), KeyboardSimulator::defaultName());
        QCOMPARE(handler.outDevice()->info().name(), KeyboardSimulator::defaultName());
        QCOMPARE(keyboard.receivedMessages(), QList<QByteArray> {probe});
        // The search's own devices are gone: only the handler's pair remains.
        QCOMPARE(handler.findChildren<AbstractInDevice *>().size(), 1);
        QCOMPARE(handler.findChildren<AbstractOutDevice *>().size(), 1);
        // The probe's reply was consumed by the search, not left for the commands.
        QVERIFY(handler.get().isEmpty());
    }

    // The preferences list the endpoints while a reconnection's search runs on its worker:
    // the lists that search rebuilds are read as copies taken under the handler's lock.
    void listsReadWhileAnotherThreadOpens()
    {
        KeyboardSimulator keyboard;
        keyboard.plug();
        DeviceHandler handler;
        std::atomic<bool> opening {true};
        std::atomic<int> opened {0};
        std::thread opener([&] {
            for (int i = 0; i < 50; ++i)
                opened += handler.open() ? 1 : 0;
            opening = false;
        });
        int reads = 0;
        int wrong = 0;
        while (opening || reads == 0) {
            handler.reloadDeviceInfoList();
            if (handler.inDeviceInfoList().size() != 1
                || handler.outDeviceInfoList().value(0).name() != KeyboardSimulator::defaultName())
                ++wrong;
            ++reads;
        }
        opener.join();
        QCOMPARE(wrong, 0);
        QCOMPARE(opened.load(), 50);
    }

    void secondPairAnswersAfterEachSilentPairTimesOut()
    {
        KeyboardSimulator silent;
        silent.setPersistentFault({KeyboardSimulator::Fault::Silence});
        silent.plug();
        KeyboardSimulator answering;
        answering.plug();
        DeviceHandler handler;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(handler.open());
        // Output 1 with inputs 1 and 2, then output 2 with input 1: three silent pairs.
        QVERIFY(timer.elapsed() >= 3 * DeviceSearcher::ReplyTimeoutMs);
        QCOMPARE(silent.receivedMessages().size(), 2);
        QCOMPARE(answering.receivedMessages().size(), 2);
        QCOMPARE(handler.inDevice()->info().index(), 1u);
        QCOMPARE(handler.outDevice()->info().index(), 1u);
    }

    void onlyWellFormedIpsEndsTheWait()
    {
        KeyboardSimulator keyboard;
        keyboard.addResponder([](KeyboardSimulator &k, const QByteArray &msg) {
            QByteArray ack;
            sysex::ACKEncoder(sysex::PS::SYSTEM, sysex::PS::Work, 0).encode(ack);
            QByteArray truncated = msg;
            truncated[5] = char(sysex::IPS);
            truncated.chop(2);
            truncated.append(char(0xF7));
            k.reply(ack);
            k.reply(truncated);
            return true;
        });
        keyboard.plug();
        DeviceHandler handler;
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!handler.open());
        QVERIFY(timer.elapsed() >= DeviceSearcher::ReplyTimeoutMs);
    }

    // A keyboard that answers the search's model-name request late, and a close while the
    // search waits for it (a quit): one within every request's reply time-out is found; the
    // close gives the wait up at once, before the reply comes, and the open fails.
    void searchWaitsForALateReplyUntilAClose_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("closed");
        QTest::newRow("0.6 s late") << 600 << false;
        QTest::newRow("1.4 s late") << 1400 << false;
        QTest::newRow("1.4 s late, closed while waiting") << 1400 << true;
    }
    void searchWaitsForALateReplyUntilAClose()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, closed);
        KeyboardSimulator keyboard;
        std::atomic<bool> asked {false};
        std::atomic<bool> replied {false};
        std::thread late;
        const auto joined = qScopeGuard([&late] {
            if (late.joinable())
                late.join();
        });
        keyboard.addResponder([&](KeyboardSimulator &k, const QByteArray &msg) {
            if (msg != DeviceSearcher::probeMessage() || late.joinable())
                return false;
            asked = true;
            late = std::thread([&k, &replied, delayMs] {
                QThread::msleep(delayMs);
                replied = true;
                sysex::IPSEncoder ips(sysex::PS::SYSTEM, sysex::PS::Work);
                ips.setData(QVector<unsigned int> {'H', 'V'});
                QByteArray reply;
                ips.encode(reply);
                k.emitPackets({reply});
            });
            return true;
        });
        keyboard.plug();
        DeviceHandler handler;
        std::atomic<bool> opened {false};
        std::atomic<bool> returned {false};
        std::thread opening([&] {
            opened = handler.open();
            returned = true;
        });
        const auto openEnded = qScopeGuard([&opening] { opening.join(); });
        QTRY_VERIFY_WITH_TIMEOUT(asked, 10000);
        if (closed) {
            handler.close();
            // The bound only stops a hung open.
            QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
            QVERIFY2(!replied, "the close waited for the keyboard's reply");
            QVERIFY(!opened);
            QVERIFY(!handler.isOpen());
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(returned, 10000);
        QVERIFY(replied);
        QVERIFY(opened);
        QVERIFY(handler.isOpen());
    }

    void openByNames()
    {
        KeyboardSimulator keyboard;
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(!handler.open("no such input", KeyboardSimulator::defaultName()));
        QVERIFY(!handler.isOpen());
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        QVERIFY(keyboard.receivedMessages().isEmpty()); // no search
        // Counted on the delivery thread: a signal spy there would race with its reader.
        std::atomic<int> received {0};
        connect(
                &handler, &DeviceHandler::received, this, [&received] { ++received; },
                Qt::DirectConnection);
        handler.send(probe);
        QTRY_COMPARE_WITH_TIMEOUT(received.load(), 1, 30000);
        QVERIFY(!handler.get().isEmpty());
        handler.send(probe);
        QTRY_COMPARE(received.load(), 2);
        handler.clear();
        QVERIFY(handler.get().isEmpty());
        handler.close();
        QVERIFY(!handler.isOpen());
        QVERIFY(handler.findChildren<AbstractInDevice *>().isEmpty());
    }

    // The destination takes messages only over the output's connection: an output that
    // lost it (another program ended it, say) delivers nothing and says so.
    void unconnectedOutputDeliversNothing()
    {
        KeyboardSimulator keyboard;
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        QVERIFY(handler.send(probe) != 0);
        nuv::test::virtualMidiService()->flush();
        QCOMPARE(keyboard.receivedMessages().size(), 1);

        nuv::test::virtualMidiService()->dropConnections(handler.outDevice()->info().endpoint());
        QVERIFY(!handler.outDevice()->send(probe));
        QCOMPARE(handler.send(probe), quint64(0));
        nuv::test::virtualMidiService()->flush();
        QCOMPARE(keyboard.receivedMessages().size(), 1);

        // Never opened, or closed again: the same.
        OutDevice unopened(handler.outDevice()->info());
        QVERIFY(!unopened.send(probe));
        handler.close();
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        AbstractOutDevice *out = handler.outDevice();
        out->close();
        QVERIFY(!out->send(probe));
        nuv::test::virtualMidiService()->flush();
        QCOMPARE(keyboard.receivedMessages().size(), 1);
    }

    void refusedConnectionFailsTheOpenAndSaysWhy()
    {
        KeyboardSimulator keyboard;
        keyboard.plug();
        DeviceHandler handler;
        handler.reloadDeviceInfoList();
        const auto destination = handler.outDeviceInfoList().value(0).endpoint();
        // Another program holds the keyboard's device.
        nuv::test::virtualMidiService()->refuseConnections(destination, -EBUSY);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QRegularExpression::escape(
                                     "connecting to \"KAVRO USB-MIDI\" failed ("
                                     + qt_error_string(EBUSY) + ")")));
        QVERIFY(!handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        QVERIFY(!handler.isOpen());
        nuv::test::virtualMidiService()->refuseConnections(destination, 0);
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
    }

    // Numbers name messages across connections; only the open connection's count.
    void answersNameTheMessageTheyAnswer()
    {
        KeyboardSimulator keyboard;
        keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        const auto destination = handler.outDevice()->info().endpoint();
        auto *service = nuv::test::virtualMidiService();
        const auto before = service->answers(destination);
        const quint64 first = handler.send(probe);
        const quint64 second = handler.send(probe);
        QCOMPARE(second, first + 1);
        handler.answered(first);
        QCOMPARE(service->answers(destination).earlier, before.earlier + 1);
        handler.answered(second);
        QCOMPARE(service->answers(destination).newest, before.newest + 1);

        handler.close();
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        const quint64 third = handler.send(probe);
        QCOMPARE(third, second + 1);
        handler.answered(second); // the previous connection's
        QCOMPARE(service->answers(destination).earlier, before.earlier + 1);
        handler.answered(third);
        QCOMPARE(service->answers(destination).newest, before.newest + 2);
    }

    void closedHandlerDoesNothing()
    {
        DeviceHandler handler;
        QSignalSpy sent(&handler, SIGNAL(sent(QByteArray)));
        handler.setMinimumInterval(1000);
        // A send that paced itself, waiting out the interval, would look at the time.
        ManualPacingClock clock;
        handler.send(probe);
        handler.send(probe);
        QCOMPARE(clock.reads(), 0);
        QCOMPARE(sent.count(), 0);
        QVERIFY(handler.get().isEmpty());
        handler.clear();
    }

    void sendsArePacedAcrossThreads_data()
    {
        QTest::addColumn<int>("interval");
        QTest::newRow("30 ms") << 30;
        QTest::newRow("none") << 0;
    }

    // Two threads send at once; the main thread moves the pacing clock, one interval at
    // a time, and each interval lets exactly one more send go.
    void sendsArePacedAcrossThreads()
    {
        QFETCH(int, interval);
        KeyboardSimulator keyboard;
        keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(handler.open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
        handler.setMinimumInterval(interval);
        ManualPacingClock clock;
        std::atomic<int> sent {0};
        connect(
                &handler, &DeviceHandler::sent, this, [&sent] { ++sent; }, Qt::DirectConnection);

        constexpr int perThread = 4;
        std::vector<std::unique_ptr<QThread>> senders;
        // However the test ends: time runs again and the senders end before they go.
        const auto joinSenders = qScopeGuard([&senders] {
            setPacingClock(nullptr);
            for (const auto &sender : senders)
                sender->wait();
        });
        for (int t = 0; t < 2; ++t) {
            senders.emplace_back(QThread::create([&handler] {
                for (int i = 0; i < perThread; ++i)
                    handler.send(probe);
            }));
            senders.back()->start();
        }
        QTRY_COMPARE_WITH_TIMEOUT(sent.load(), interval == 0 ? 2 * perThread : 1, 30000);
        for (int expected = 2; interval > 0 && expected <= 2 * perThread; ++expected) {
            clock.advance(interval - 1);
            // Looked at by the waiting send, stamped by a send that went, and looked at
            // again by the next: one not due has not gone by then.
            const int reads = clock.reads();
            QTRY_VERIFY_WITH_TIMEOUT(clock.reads() >= reads + 3, 30000);
            QCOMPARE(sent.load(), expected - 1);
            clock.advance(1);
            QTRY_COMPARE_WITH_TIMEOUT(sent.load(), expected, 30000);
        }
        for (const auto &sender : senders)
            QVERIFY(sender->wait(5000));
        QCOMPARE(sent.load(), 2 * perThread);
        nuv::test::virtualMidiService()->flush();
        QCOMPARE(keyboard.receivedMessages().size(), 2 * perThread);
    }
};

BRIMLET_TEST_MAIN(TestDeviceHandler)
#include "tst_devicehandler.moc"
