#include "Owner.h"

#include <QThread>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include "TestMain.h"

using nuv::lodge::etc::Owner;

namespace {

class Answer : public QObject
{
public:
    explicit Answer(std::function<void()> run)
        : m_run(std::move(run))
    { }
    void run()
    {
        const std::function<void()> run = std::exchange(m_run, nullptr);
        if (run)
            run();
    }

private:
    std::function<void()> m_run;
};

} // namespace

// The one place an asynchronous answer reaches its asker: only while the life it was
// asked for lasts.
class TestOwner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerAppliedOnlyWhileItsLifeLasts_data()
    {
        QTest::addColumn<bool>("queued");
        QTest::newRow("called") << false;
        QTest::newRow("queued on the life's context") << true;
    }
    void answerAppliedOnlyWhileItsLifeLasts()
    {
        QFETCH(bool, queued);
        Owner owner;
        QList<int> applied;
        // The answer as it comes: called from a worker's end, or queued to the life's
        // context and run by the event loop.
        const auto answer = [&](const Owner::Ticket &ticket, int value) {
            auto apply = ticket.deliver([&applied](int v) { applied << v; });
            if (queued)
                QMetaObject::invokeMethod(
                        ticket.context(), [apply, value]() mutable { apply(value); },
                        Qt::QueuedConnection);
            return [apply, value]() mutable { apply(value); };
        };
        const Owner::Ticket first = owner.ticket();
        auto one = answer(first, 1);
        if (!queued)
            one();
        QCoreApplication::processEvents();
        QCOMPARE(applied, QList<int>({1}));

        // Asked before the end, answered after it: dropped, with the next life's answer
        // applied.
        auto two = answer(first, 2);
        owner.end();
        QVERIFY(!first.alive());
        QVERIFY(!first.context());
        auto three = answer(owner.ticket(), 3);
        if (!queued) {
            two();
            three();
        }
        QCoreApplication::processEvents();
        QCOMPARE(applied, QList<int>({1, 3}));
        QCOMPARE(owner.ended(), quint64(1));
    }

    void answerHeldElsewhereIsDroppedWhenItComes()
    {
        // A delivery held by someone else (a queue of its own) and let through after the
        // end is checked where it is applied.
        Owner owner;
        int applied = 0;
        QObject holder;
        QTimer::singleShot(0, &holder, owner.ticket().deliver([&] { ++applied; }));
        owner.end();
        QCoreApplication::processEvents();
        QCOMPARE(applied, 0);
    }

    void endCancelsWhatItsLifeAskedAndNothingElse()
    {
        Owner owner;
        QStringList cancelled;
        const Owner::Ticket answered = owner.ticket();
        const Owner::Ticket pending = owner.ticket();
        answered.cancelOnEnd([&] { cancelled << QStringLiteral("answered"); });
        pending.cancelOnEnd([&] { cancelled << QStringLiteral("pending"); });
        answered.deliver([] {})();
        owner.end();
        QCOMPARE(cancelled, QStringList {QStringLiteral("pending")});

        // The next life's requests are its own; a cancel given after the end runs at once.
        owner.ticket().cancelOnEnd([&] { cancelled << QStringLiteral("next"); });
        pending.cancelOnEnd([&] { cancelled << QStringLiteral("late"); });
        QCOMPARE(cancelled, QStringList({QStringLiteral("pending"), QStringLiteral("late")}));
        owner.end();
        owner.end();
        QCOMPARE(cancelled,
                 QStringList({QStringLiteral("pending"), QStringLiteral("late"),
                              QStringLiteral("next")}));
        // The owner's own end ends its last life.
        {
            Owner gone;
            gone.ticket().cancelOnEnd([&] { cancelled << QStringLiteral("destroyed"); });
        }
        QCOMPARE(cancelled.last(), QStringLiteral("destroyed"));
    }

    void cancelAskingAgainAsksForTheNextLife()
    {
        Owner owner;
        Owner::Ticket again;
        owner.ticket().cancelOnEnd([&] { again = owner.ticket(); });
        owner.end();
        QVERIFY(again.alive());
        QVERIFY(again.context());
    }

    void endInsideItsOwnAnswer_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("queued on the life's context") << 0;
        QTest::newRow("a signal connected with the context") << 1;
        QTest::newRow("a queued slot of the context's child") << 2;
    }
    // The answer's handler begins another tone and asks anew (a load check run again at
    // once): the life it came for, its context and what Qt runs the answer from go under
    // it, and the new life's answer still comes.
    void endInsideItsOwnAnswer()
    {
        QFETCH(int, way);
        Owner owner;
        QList<int> applied;
        QObject sender;
        // How the answer reaches the asker, as Qt delivers it.
        const auto send = [&](const Owner::Ticket &ticket, std::function<void()> apply) {
            if (way == 0) {
                QMetaObject::invokeMethod(ticket.context(), std::move(apply), Qt::QueuedConnection);
            } else if (way == 1) {
                QObject::connect(&sender, &QObject::objectNameChanged, ticket.context(),
                                 std::move(apply));
            } else {
                // Its own callback taken out before the call, as an answer object does.
                auto *answer = new Answer(std::move(apply));
                answer->setParent(ticket.context());
                QObject::connect(&sender, &QObject::objectNameChanged, answer, &Answer::run,
                                 Qt::QueuedConnection);
            }
        };
        const Owner::Ticket first = owner.ticket();
        send(first, first.deliver([&] {
            applied << 1;
            owner.end();
            const Owner::Ticket again = owner.ticket();
            send(again, again.deliver([&] { applied << 3; }));
            if (way != 0)
                sender.setObjectName(QStringLiteral("again"));
        }));
        send(first, first.deliver([&] { applied << 2; }));
        if (way != 0)
            sender.setObjectName(QStringLiteral("answered"));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(applied, QList<int>({1, 3}));
        QCOMPARE(owner.ended(), quint64(1));
    }

    void postFromAWorker_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("the life lasts") << 0;
        QTest::newRow("superseded before it comes") << 1;
        QTest::newRow("the owner deleted before it comes") << 2;
        QTest::newRow("superseded before it is posted") << 3;
    }
    // Posted from a worker, run on the owner's thread from its event loop, and only while
    // the life that asked lasts: what a later question asks for is never answered with an
    // earlier one's answer, and an owner gone takes what was queued for it.
    void postFromAWorker()
    {
        QFETCH(int, end);
        auto owner = std::make_unique<Owner>();
        const Owner::Ticket ticket = owner->ticket();
        std::atomic_bool ran {false};
        QThread *ranOn = nullptr;
        const auto apply = [&] {
            ran.store(true);
            ranOn = QThread::currentThread();
        };
        if (end == 3)
            owner->end();
        bool queued = false;
        std::thread worker([&] { queued = ticket.post(apply); });
        worker.join();
        QCOMPARE(queued, end != 3);
        // Queued, never run on the worker's side.
        QVERIFY(!ran.load());
        if (end == 1)
            owner->end();
        else if (end == 2)
            owner.reset();
        Owner::Ticket next;
        bool nextRan = false;
        if (owner) {
            next = owner->ticket();
            std::thread([&] { next.post([&] { nextRan = true; }); }).join();
        }
        if (end == 0) {
            QTRY_VERIFY(ran.load());
            QCOMPARE(ranOn, QThread::currentThread());
        } else if (owner) {
            // The next life's answer, posted after the dropped one, comes: the dropped one
            // never will.
            QTRY_VERIFY(nextRan);
            QVERIFY(!ran.load());
        } else {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents();
            QVERIFY(!ran.load());
        }
    }

    void workerSeesTheEnd()
    {
        Owner owner;
        const Owner::Ticket ticket = owner.ticket();
        std::atomic_bool started {false};
        std::thread worker([ticket, &started] {
            started.store(true);
            while (ticket.alive())
                std::this_thread::yield();
        });
        while (!started.load())
            std::this_thread::yield();
        owner.end();
        worker.join();
        QVERIFY(!ticket.alive());
        QVERIFY(!Owner::Ticket().alive());
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestOwner)
#include "tst_owner.moc"
