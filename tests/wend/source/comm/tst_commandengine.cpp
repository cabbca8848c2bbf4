#include "AbstractCommand.h"
#include "CommandQueue.h"
#include "CommunicationThread.h"
#include "ComplexCommand.h"
#include "FinishWaiter.h"
#include "ParameterCommands.h"
#include "SignalWait.h"
#include "Watchdog.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include "TestMain.h"

#include <optional>

using namespace nuv::lodge::comm;

namespace {

// Shared record of what ran, in order.
struct Log
{
    void add(const QString &entry)
    {
        QMutexLocker locker(&mutex);
        entries.append(entry);
    }
    QStringList list()
    {
        QMutexLocker locker(&mutex);
        return entries;
    }

    QMutex mutex;
    QStringList entries;
};

// Holds the worker in a command's main step until opened. The commands share its
// semaphore, so that it outlives a worker still waiting on it, and it opens when the
// test leaves its scope, so that a failed check does not leave the worker held.
class Gate
{
public:
    ~Gate() { open(); }
    // From any thread: a test may open it from a timer thread of its own as well.
    void open()
    {
        if (!m_open.exchange(true))
            m_semaphore->release();
    }
    QSharedPointer<QSemaphore> semaphore() const { return m_semaphore; }

private:
    QSharedPointer<QSemaphore> m_semaphore = QSharedPointer<QSemaphore>::create();
    std::atomic<bool> m_open {false};
};

// A command without a device: logs its main step, optionally fails or holds the
// worker until its gate opens.
class FakeCommand : public AbstractCommand
{
    Q_OBJECT

public:
    FakeCommand(QString name, Log *log, int failWith = 0, const Gate *gate = nullptr)
        : AbstractCommand(nullptr, nullptr)
        , m_name(std::move(name))
        , m_log(log)
        , m_failWith(failWith)
        , m_gate(gate ? gate->semaphore() : nullptr)
    { }

    void mainProcess() override
    {
        ++mainSteps;
        if (m_log)
            m_log->add(m_name);
        if (m_gate) {
            // An open gate stays open.
            m_gate->acquire();
            m_gate->release();
        }
        setErrorCode(m_failWith);
        finish();
    }
    QVariant result() override { return resultValue.isValid() ? resultValue : errorCode(); }
    bool isRequiredClearMidiIn() override { return false; }

    QVariant resultValue;
    std::atomic<int> mainSteps {0};

private:
    QString m_name;
    Log *m_log;
    int m_failWith;
    QSharedPointer<QSemaphore> m_gate;
};

// Relays a batch the way the communicator does, without a device.
class Batch : public QObject
{
    Q_OBJECT

public:
    void join(AbstractCommand *command)
    {
        connect(command, SIGNAL(cancelRequested()), this, SIGNAL(cancelAll()),
                Qt::DirectConnection);
        connect(this, SIGNAL(cancelAll()), command, SLOT(cancel()), Qt::DirectConnection);
    }

Q_SIGNALS:
    void cancelAll();
};

QSharedPointer<FakeCommand> make(const QString &name, Log *log, int failWith = 0,
                                 const Gate *gate = nullptr)
{
    return QSharedPointer<FakeCommand>(new FakeCommand(name, log, failWith, gate));
}

} // namespace

class TestCommandEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_thread = new CommunicationThread(nullptr);
        m_thread->start();
    }
    void cleanup()
    {
        m_thread->quit();
        QVERIFY(m_thread->wait(2000));
        delete m_thread;
        m_thread = nullptr;
    }

    void priorityOrderWithRunningCommand()
    {
        Log log;
        Gate gate;
        auto running = make("R", &log, 0, &gate);
        m_thread->queue().append(running, CommandQueue::Normal);
        QTRY_COMPARE(log.list(), QStringList {"R"});

        QList<QSharedPointer<FakeCommand>> all;
        for (const char *name : {"A", "B", "C"}) {
            all.append(make(name, &log));
            m_thread->queue().append(all.last(), CommandQueue::Normal);
        }
        all.append(make("D", &log));
        m_thread->queue().append(all.last(), CommandQueue::Urgent);
        QCOMPARE(m_thread->queue().nextPriority(), 0);
        gate.open();
        QTRY_COMPARE(log.list(), (QStringList {"R", "D", "A", "B", "C"}));
        QTRY_COMPARE(m_thread->queue().nextPriority(), -1);
    }

    // A command's answer comes back on its asker's thread, through the asker's ticket: its
    // result once it has run, none when the queue drops it unstarted, and nothing at all
    // once the asker's life has ended, however late the command runs.
    void answerComesThroughTheAskersTicket_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("run") << "run";
        QTest::newRow("dropped") << "dropped";
        QTest::newRow("asker's life ended") << "ended";
    }
    void answerComesThroughTheAskersTicket()
    {
        QFETCH(QString, end);
        Gate gate;
        m_thread->queue().append(make("hold", nullptr, 0, &gate), CommandQueue::Normal);
        nuv::lodge::etc::Owner asker;
        auto command = make("asked", nullptr);
        command->resultValue = 7;
        std::optional<std::optional<QVariant>> answer;
        Qt::HANDLE answeredOn = nullptr;
        command->answerTo(asker.ticket(), [&](std::optional<QVariant> result) {
            answer = std::move(result);
            answeredOn = QThread::currentThreadId();
        });
        m_thread->queue().append(command, CommandQueue::Normal);
        if (end == QLatin1String("dropped"))
            QVERIFY(m_thread->queue().remove(command.data()));
        if (end == QLatin1String("ended"))
            asker.end();
        // A later asker's answer comes after whatever the first one's would.
        nuv::lodge::etc::Owner later;
        bool laterAnswered = false;
        auto next = make("next", nullptr);
        next->answerTo(later.ticket(), [&](std::optional<QVariant>) { laterAnswered = true; });
        m_thread->queue().append(next, CommandQueue::Normal);
        gate.open();
        QTRY_VERIFY(laterAnswered);
        if (end == QLatin1String("ended")) {
            QCOMPARE(command->runState(), AbstractCommand::RunState::Done);
            QVERIFY(!answer.has_value());
            return;
        }
        QVERIFY(answer.has_value());
        QCOMPARE(answeredOn, QThread::currentThreadId());
        if (end == QLatin1String("dropped"))
            QVERIFY(!answer->has_value());
        else
            QCOMPARE(**answer, QVariant(7));
    }

    void invalidPriorityQueuesNothing_data()
    {
        QTest::addColumn<int>("priority");
        QTest::newRow("negative") << -1;
        QTest::newRow("past lowest") << 5;
    }
    void invalidPriorityQueuesNothing()
    {
        QFETCH(int, priority);
        CommandQueue queue(4);
        QWeakPointer<AbstractCommand> weak;
        {
            QSharedPointer<AbstractCommand> command = make("X", nullptr);
            weak = command;
            queue.append(command, priority);
        }
        QCOMPARE(queue.nextPriority(), -1);
        QVERIFY(weak.isNull());
    }

    void batchCancelWhenOneFails()
    {
        Log log;
        Batch batch;
        Gate gate;
        auto holder = make("hold", &log, 0, &gate);
        m_thread->queue().append(holder, CommandQueue::Normal);
        QTRY_COMPARE(log.list().size(), 1);

        QList<QSharedPointer<FakeCommand>> members {make("first", &log, 1), make("second", &log),
                                                    make("third", &log)};
        // The commands run on the communication thread, which fills the spies.
        QList<QSharedPointer<nuv::test::LockedSignalSpy>> started, finished;
        for (const auto &m : members) {
            batch.join(m.data());
            started.append(QSharedPointer<nuv::test::LockedSignalSpy>(
                    new nuv::test::LockedSignalSpy(m.data(), SIGNAL(started(QVariant)))));
            finished.append(QSharedPointer<nuv::test::LockedSignalSpy>(
                    new nuv::test::LockedSignalSpy(m.data(), SIGNAL(finished(QVariant)))));
            m_thread->queue().append(m, CommandQueue::Heavy);
        }
        gate.open();
        for (int i = 0; i < 3; ++i)
            QTRY_COMPARE(finished[i]->count(), 1);
        QCOMPARE(log.list(), (QStringList {"hold", "first"}));
        QCOMPARE(finished[0]->first().first().toInt(), 1);
        for (int i = 1; i < 3; ++i) {
            QCOMPARE(started[i]->count(), 1);
            QCOMPARE(finished[i]->first().first().toInt(), 5);
            QCOMPARE(members[i]->mainSteps.load(), 0);
        }
    }

    void cancelSemantics()
    {
        FakeCommand command("X", nullptr);
        QSignalSpy anything(&command, SIGNAL(cancelRequested()));
        command.cancel();
        command.cancel();
        QCOMPARE(command.errorCode(), 5);
        QVERIFY(command.canceled());
        QCOMPARE(anything.count(), 0);

        // A queued canceled command still announces start and end, without its step.
        auto queued = make("Q", nullptr);
        nuv::test::LockedSignalSpy started(queued.data(), SIGNAL(started(QVariant)));
        nuv::test::LockedSignalSpy finished(queued.data(), SIGNAL(finished(QVariant)));
        queued->cancel();
        m_thread->queue().append(queued, CommandQueue::Normal);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(finished.first().first().toInt(), 5);
        QCOMPARE(queued->mainSteps.load(), 0);
    }

    void clearDropsUnstartedCommands()
    {
        Log log;
        Gate gate;
        auto holder = make("hold", &log, 0, &gate);
        m_thread->queue().append(holder, CommandQueue::Normal);
        QTRY_COMPARE(log.list().size(), 1);
        auto dropped = make("dropped", &log);
        nuv::test::LockedSignalSpy started(dropped.data(), SIGNAL(started(QVariant)));
        QSignalSpy discarded(dropped.data(), SIGNAL(discarded()));
        m_thread->queue().append(dropped, CommandQueue::Heavy);
        m_thread->queue().clear();
        QCOMPARE(m_thread->queue().nextPriority(), -1);
        QCOMPARE(discarded.count(), 1);
        QVERIFY(dropped->runState() == AbstractCommand::RunState::Discarded);
        // The running command is not touched.
        gate.open();
        QTRY_VERIFY(holder->runState() == AbstractCommand::RunState::Done);
        QTest::qWait(30);
        QCOMPARE(started.count(), 0);
        QCOMPARE(log.list(), QStringList {"hold"});
    }

    void clearPriorityDropsOneListOnly()
    {
        CommandQueue queue(4);
        auto normal = make("normal", nullptr);
        auto heavy = make("heavy", nullptr);
        auto urgent = make("urgent", nullptr);
        QSignalSpy discarded(normal.data(), SIGNAL(discarded()));
        queue.append(normal, CommandQueue::Normal);
        queue.append(heavy, CommandQueue::Heavy);
        queue.append(urgent, CommandQueue::Urgent);
        queue.clearPriority(CommandQueue::Normal);
        queue.clearPriority(7);
        QVERIFY(queue.isEmpty(CommandQueue::Normal));
        QCOMPARE(discarded.count(), 1);
        QVERIFY(normal->runState() == AbstractCommand::RunState::Discarded);
        QVERIFY(queue.takeNext().data() == urgent.data());
        QVERIFY(queue.takeNext().data() == heavy.data());
        QVERIFY(heavy->runState() != AbstractCommand::RunState::Discarded);
    }

    // A batch's end is decided by the heavy work left besides the handler's own command:
    // a long transfer counts from its take until its end is handled, others only
    // while queued.
    void heavyWorkCountsFromTakeToHandled()
    {
        CommandQueue queue(4);
        queue.appendHeavy(make("heavy 1", nullptr));
        queue.appendHeavy(make("heavy 2", nullptr));
        queue.append(make("normal", nullptr), CommandQueue::Normal);
        QVERIFY(queue.takeNext()); // normal
        QVERIFY(queue.hasOtherHeavyWork());
        QVERIFY(queue.takeNext()); // heavy 1
        QVERIFY(queue.hasOtherHeavyWork()); // heavy 2 queued
        QVERIFY(queue.takeNext()); // heavy 2: taken, neither queued nor handled
        QVERIFY(queue.isEmpty(CommandQueue::Heavy));
        QVERIFY(queue.hasOtherHeavyWork());
        queue.heavyHandled();
        QVERIFY(!queue.hasOtherHeavyWork()); // heavy 2's own handler finds none else
        queue.heavyHandled();
        queue.heavyHandled(); // an extra one does not go below none
        // Uncounted, or dropped unstarted: nothing is left over.
        queue.append(make("marker", nullptr), CommandQueue::Heavy);
        QVERIFY(queue.hasOtherHeavyWork());
        QVERIFY(queue.takeNext());
        queue.appendHeavy(make("dropped", nullptr));
        queue.clear();
        queue.appendHeavy(make("heavy 3", nullptr));
        QVERIFY(queue.takeNext());
        QVERIFY(!queue.hasOtherHeavyWork());
    }

    // What a blocking caller sees of its queued command.
    void waiterGivesUpOnCommandThatCannotRun_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("canceled while queued") << true;
        QTest::newRow("dropped by clear") << false;
    }
    void waiterGivesUpOnCommandThatCannotRun()
    {
        QFETCH(bool, cancel);
        Gate gate;
        auto holder = make("hold", nullptr, 0, &gate);
        m_thread->queue().append(holder, CommandQueue::Normal);
        QTRY_VERIFY(holder->runState() == AbstractCommand::RunState::Running);
        auto command = make("waited", nullptr);
        nuv::velk::comm::FinishWaiter waiter(nullptr);
        connect(command.data(), SIGNAL(finished(QVariant)), &waiter, SLOT(finishSlot(QVariant)),
                Qt::DirectConnection);
        m_thread->queue().append(command, CommandQueue::Normal);
        if (cancel)
            command->cancel();
        else
            m_thread->queue().clear();
        // Given up on the command's state alone: the worker is still held.
        QVERIFY(!waiter.wait(*command));
        QVERIFY(holder->runState() == AbstractCommand::RunState::Running);
        QVERIFY(!waiter.result().isValid());
        gate.open();
        // The waiter must outlive the canceled command's late report.
        const auto expected
                = cancel ? AbstractCommand::RunState::Done : AbstractCommand::RunState::Discarded;
        QTRY_VERIFY(command->runState() == expected);
        QCOMPARE(command->mainSteps.load(), 0);
    }
    // A blocking caller waits for its queued command half a second from its own start in
    // all, however many commands the worker takes meanwhile: behind one that holds the
    // worker and behind short ones longer together, it gives up and its command is
    // dropped, never to run once nobody waits for it.
    void waiterBoundedWhileQueued_data()
    {
        QTest::addColumn<int>("shortOnesAhead");
        QTest::newRow("behind one long command") << 0;
        QTest::newRow("behind short commands, longer in all") << 8;
    }
    void waiterBoundedWhileQueued()
    {
        QFETCH(int, shortOnesAhead);
        Gate gate;
        if (shortOnesAhead == 0)
            m_thread->queue().append(make("hold", nullptr, 0, &gate), CommandQueue::Normal);
        for (int i = 0; i < shortOnesAhead; ++i)
            m_thread->queue().append(
                    QSharedPointer<AbstractCommand>(new nuv::velk::comm::WaitCommand(150, nullptr)),
                    CommandQueue::Normal);
        auto command = make("waited", nullptr, 0);
        command->resultValue = 7;
        nuv::velk::comm::FinishWaiter waiter(nullptr);
        connect(command.data(), SIGNAL(finished(QVariant)), &waiter, SLOT(finishSlot(QVariant)),
                Qt::DirectConnection);
        m_thread->queue().append(command, CommandQueue::Normal);
        // The gate held until the watchdog opens it, so that a wait without a bound ends
        // too; behind the short ones, a wait bounded afresh by each would see it run.
        nuv::test::Watchdog watchdog([&gate] { gate.open(); });
        QueuedWaitBound bound(m_thread->queue());
        const bool waited = waiter.wait(*command, &bound);
        const bool released = watchdog.fired();
        watchdog.stop();
        gate.open();
        QVERIFY(!waited);
        QVERIFY(!released);
        QVERIFY(command->runState() == AbstractCommand::RunState::Discarded);
        // The worker, free again, runs nothing of it.
        auto marker = make("marker", nullptr);
        m_thread->queue().append(marker, CommandQueue::Normal);
        QTRY_VERIFY_WITH_TIMEOUT(marker->runState() == AbstractCommand::RunState::Done, 30000);
        QCOMPARE(command->mainSteps.load(), 0);
    }

    void waiterReturnsTheResult()
    {
        auto command = make("R", nullptr, 3);
        nuv::velk::comm::FinishWaiter waiter(nullptr);
        connect(command.data(), SIGNAL(finished(QVariant)), &waiter, SLOT(finishSlot(QVariant)),
                Qt::DirectConnection);
        m_thread->queue().append(command, CommandQueue::Normal);
        QVERIFY(waiter.wait(*command));
        QCOMPARE(waiter.result().toInt(), 3);
    }

    void stringResultEmitsBothFinishedSignals()
    {
        auto command = make("S", nullptr);
        command->resultValue = QStringLiteral("ABCD");
        QStringList order;
        connect(
                command.data(), qOverload<QString>(&AbstractCommand::finished), this,
                [&order](QString text) { order << "text:" + text; }, Qt::DirectConnection);
        connect(
                command.data(), qOverload<QVariant>(&AbstractCommand::finished), this,
                [&order](QVariant v) { order << "variant:" + v.toString(); }, Qt::DirectConnection);
        command->execute();
        QCOMPARE(order, (QStringList {"text:ABCD", "variant:ABCD"}));
    }

    void complexCommandRunsInOrder()
    {
        Log log;
        ComplexCommand complex(nullptr);
        QList<FakeCommand *> parts;
        for (const char *name : {"one", "two", "three"}) {
            parts.append(new FakeCommand(name, &log, name == QLatin1String("two") ? 1 : 0));
            complex.append(parts.last());
        }
        QSignalSpy secondFinished(parts[1], SIGNAL(finished(QVariant)));
        complex.execute();
        QCOMPARE(log.list(), (QStringList {"one", "two", "three"}));
        QCOMPARE(secondFinished.count(), 1);
        QCOMPARE(complex.result().toList(), (QVariantList {0, 1, 0}));
    }

private:
    CommunicationThread *m_thread = nullptr;
};

BRIMLET_TEST_GUILESS_MAIN(TestCommandEngine)
#include "tst_commandengine.moc"
