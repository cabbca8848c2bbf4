// Replies are awaited by sleeping until a message is queued: they are taken as soon as
// they arrive, up to the reply time-out and not after it.

#include "CommandQueue.h"
#include "DeviceHandler.h"
#include "KeyboardCommunicator.h"
#include "KeyboardQueryCommands.h"
#include "KeyboardSimulator.h"
#include "ManualReplyClock.h"
#include "SignalWait.h"
#include "WaitLoadCompletedCommand.h"
#include "Watchdog.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge::comm;
using nuv::test::KeyboardSimulator;

namespace {

// While holding, the keyboard keeps the requests it is sent unanswered, so that the
// test says when a reply goes: a kept request, sent again, is answered as usual; a
// dropped one is never answered.
struct HeldRequests
{
    QMutex mutex;
    bool holding = false;
    QList<QByteArray> requests;

    void hold()
    {
        QMutexLocker lock(&mutex);
        holding = true;
    }
    int count()
    {
        QMutexLocker lock(&mutex);
        return requests.size();
    }
    QList<QByteArray> stop()
    {
        QMutexLocker lock(&mutex);
        holding = false;
        QList<QByteArray> kept;
        kept.swap(requests);
        return kept;
    }
    void release(lodge::midi::DeviceHandler *handler)
    {
        for (const QByteArray &request : stop())
            handler->send(request);
    }
    void drop() { stop(); }
};

} // namespace

class TestReplyWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName("HVK-7000");
        m_keyboard.addResponder([held = m_held](KeyboardSimulator &, const QByteArray &msg) {
            QMutexLocker lock(&held->mutex);
            if (held->holding)
                held->requests.append(msg);
            return held->holding;
        });
        m_communicator = KeyboardCommunicator::instance();
        QVERIFY(m_communicator && m_communicator->isConnected());
    }
    void init()
    {
        if (!AbstractCommand::isConnectionOpen(m_communicator->deviceHandler()))
            QVERIFY(m_communicator->reopenDevice());
        m_keyboard.setPersistentFault({});
    }
    void cleanupTestCase() { delete m_communicator; }

    // The parameter read's bound is 1500 ms from its request, on the reply clock: the
    // test moves that clock itself, and holds the reply until the command has looked at
    // the time, so a slow machine changes neither side of the bound.
    void replyAroundTheDeadline_data()
    {
        QTest::addColumn<int>("replyMs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("well before") << 1400 << QStringLiteral("HVK-7000") << 0;
        QTest::newRow("at the bound") << 1500 << QStringLiteral("HVK-7000") << 0;
        QTest::newRow("just after") << 1501 << QString() << 1;
    }
    void replyAroundTheDeadline()
    {
        QFETCH(int, replyMs);
        QFETCH(QString, name);
        QFETCH(int, errorCode);
        lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
        test::ManualReplyClock clock;
        m_held->hold();
        QSharedPointer<ModelNameCommand> command(new ModelNameCommand(handler, nullptr));
        test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        // The request has come and the command's time runs.
        QTRY_VERIFY_WITH_TIMEOUT(m_held->count() == 1 && clock.reads() > 0, 30000);

        // The command wakes to the new time and looks at it before the reply comes.
        const int reads = clock.reads();
        clock.advance(replyMs);
        handler->wakeWaiters();
        QTRY_VERIFY_WITH_TIMEOUT(clock.reads() > reads, 30000);
        if (errorCode == 0) {
            m_held->release(handler);
        } else {
            // Given up before any reply: a reply sent now would be past the bound.
            QVERIFY(test::waitForSignal(finished, 5000));
            m_held->drop();
        }
        QVERIFY(test::waitForSignal(finished, 5000));
        QCOMPARE(finished.first().first().toString(), name);
        QCOMPARE(command->errorCode(), errorCode);
    }

    void waitingGetReturnsOnArrivalAndAtTheDeadline()
    {
        lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
        handler->clear();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(handler->get(QDeadlineTimer(150, Qt::PreciseTimer)).isEmpty());
        QVERIFY(timer.elapsed() >= 149);
        // Woken by the arrival, long before a deadline no machine is that slow to reach.
        const QByteArray msg = QByteArray("\xF0\x44\x17\x01\xF7", 5);
        m_keyboard.emitPackets({msg}, 100);
        const QDeadlineTimer deadline(60000, Qt::PreciseTimer);
        QByteArray got;
        while (got.isEmpty() && !deadline.hasExpired())
            got = handler->get(deadline);
        QCOMPARE(got, msg);
        QVERIFY(!deadline.hasExpired());
    }

    // The load wait sleeps until a message comes; its cancel must still end it at once.
    // Without its safety net the wait sleeps until woken: only the cancel's wake, or the
    // watchdog's, ends it.
    void loadWaitEndsOnCancel()
    {
        lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
        QSharedPointer<WaitLoadCompletedCommand> command(
                new WaitLoadCompletedCommand(handler, nullptr));
        command->setSafetyWakeMs(-1);
        test::LockedSignalSpy started(command.data(), SIGNAL(started(QVariant)));
        test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        QVERIFY(test::waitForSignal(started, 2000));
        QTest::qWait(50);
        test::Watchdog watchdog([handler] { handler->wakeWaiters(); });
        command->cancel();
        QVERIFY(test::waitForSignal(finished, 60000));
        QVERIFY(!watchdog.fired());
        QCOMPARE(finished.first().first().value<WaitLoadCompletedCommand::LoadResult>(),
                 WaitLoadCompletedCommand::Canceled);
    }

    // A search closes the pair and opens one again. A load wait that looks next only once
    // the new pair is open (a busy machine let the search run first) ends all the same:
    // its report cannot come there, and held on, the wait would keep every read of the
    // new connection behind it. The wait is held between two looks, where it asks whether
    // the report came while it was queued, until the pair is replaced.
    void loadWaitEndsWhenItsPairIsReplaced()
    {
        lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
        const QString in = handler->inDevice()->info().name();
        const QString out = handler->outDevice()->info().name();
        QSharedPointer<WaitLoadCompletedCommand> command(
                new WaitLoadCompletedCommand(handler, nullptr));
        auto looked = std::make_shared<QSemaphore>();
        auto replaced = std::make_shared<QSemaphore>();
        command->setReportedMeanwhile([looked, replaced] {
            looked->release();
            replaced->tryAcquire(1, 30000);
            return false;
        });
        test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        QVERIFY(looked->tryAcquire(1, 30000));
        handler->close();
        const bool opened = handler->open(in, out);
        replaced->release();
        QVERIFY(opened);
        test::Watchdog watchdog([command] { command->cancel(); }, 10000);
        QVERIFY(test::waitForSignal(finished, 60000));
        QVERIFY(!watchdog.fired());
        QCOMPARE(finished.first().first().value<WaitLoadCompletedCommand::LoadResult>(),
                 WaitLoadCompletedCommand::Failed);
    }

private:
    std::shared_ptr<HeldRequests> m_held = std::make_shared<HeldRequests>();
    KeyboardSimulator m_keyboard;
    KeyboardCommunicator *m_communicator = nullptr;
};

BRIMLET_TEST_GUILESS_MAIN(TestReplyWait)
#include "tst_replywait.moc"
