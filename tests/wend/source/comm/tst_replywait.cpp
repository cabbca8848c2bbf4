// Replies are awaited by sleeping until a message is queued: they are taken as soon as
// they arrive, up to the reply time-out and not after it.

#include "CommandQueue.h"
#include "DeviceHandler.h"
#include "KeyboardCommunicator.h"
#include "KeyboardQueryCommands.h"
#include "KeyboardSimulator.h"
#include "SignalWait.h"
#include "WaitLoadCompletedCommand.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace nuv;
using namespace nuv::lodge::comm;
using nuv::test::KeyboardSimulator;

class TestReplyWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName("HVK-7000");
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

    // The parameter read's bound is 1500 ms from its request.
    void replyAroundTheDeadline_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("errorCode");
        QTest::newRow("just before") << 1400 << QStringLiteral("HVK-7000") << 0;
        QTest::newRow("just after") << 1620 << QString() << 1;
    }
    void replyAroundTheDeadline()
    {
        QFETCH(int, delayMs);
        QFETCH(QString, name);
        QFETCH(int, errorCode);
        m_keyboard.injectFault({KeyboardSimulator::Fault::Delay, delayMs});
        QSharedPointer<ModelNameCommand> command(
                new ModelNameCommand(m_communicator->deviceHandler(), nullptr));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(run(command).toString(), name);
        QCOMPARE(command->errorCode(), errorCode);
        // Taken on arrival, or given up at the bound, not later.
        QVERIFY(timer.elapsed() < qMin(delayMs, 1500) + 300);
        // A reply past the bound still comes; it must not meet the next case.
        QTest::qWait(qMax(0, delayMs - int(timer.elapsed())) + 50);
        m_communicator->deviceHandler()->clear();
    }

    void waitingGetReturnsOnArrivalAndAtTheDeadline()
    {
        lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
        handler->clear();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(handler->get(QDeadlineTimer(150, Qt::PreciseTimer)).isEmpty());
        QVERIFY(timer.elapsed() >= 149);
        const QByteArray msg = QByteArray("\xF0\x44\x17\x01\xF7", 5);
        m_keyboard.emitPackets({msg}, 100);
        timer.start();
        QByteArray got;
        while (got.isEmpty() && timer.elapsed() < 2000)
            got = handler->get(QDeadlineTimer(2000, Qt::PreciseTimer));
        QCOMPARE(got, msg);
        QVERIFY(timer.elapsed() < 1000);
    }

    // The load wait sleeps until a message comes; its cancel must still end it at once.
    void loadWaitEndsOnCancel()
    {
        QSharedPointer<WaitLoadCompletedCommand> command(
                new WaitLoadCompletedCommand(m_communicator->deviceHandler(), nullptr));
        QSignalSpy started(command.data(), SIGNAL(started(QVariant)));
        QSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        QVERIFY(test::waitForSignal(started, 2000));
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        command->cancel();
        QVERIFY(test::waitForSignal(finished, 2000));
        QVERIFY(timer.elapsed() < 90);
        QCOMPARE(finished.first().first().value<WaitLoadCompletedCommand::LoadResult>(),
                 WaitLoadCompletedCommand::Canceled);
    }

private:
    QVariant run(const QSharedPointer<AbstractCommand> &command)
    {
        QSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        if (!test::waitForSignal(finished, 5000))
            return QVariant();
        return finished.first().first();
    }

    KeyboardSimulator m_keyboard;
    KeyboardCommunicator *m_communicator = nullptr;
};

QTEST_GUILESS_MAIN(TestReplyWait)
#include "tst_replywait.moc"
