#include "Owner.h"

#include <QtTest>

#include <atomic>
#include <thread>

using nuv::lodge::etc::Owner;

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

    void endInsideItsOwnAnswer()
    {
        // The answer's handler begins another tone: the life it came for goes under it.
        Owner owner;
        int applied = 0;
        const Owner::Ticket ticket = owner.ticket();
        QMetaObject::invokeMethod(ticket.context(), ticket.deliver([&] {
            ++applied;
            owner.end();
        }),
                                  Qt::QueuedConnection);
        QMetaObject::invokeMethod(ticket.context(), ticket.deliver([&] { ++applied; }),
                                  Qt::QueuedConnection);
        QCoreApplication::processEvents();
        QCOMPARE(applied, 1);
        QCOMPARE(owner.ended(), quint64(1));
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

QTEST_GUILESS_MAIN(TestOwner)
#include "tst_owner.moc"
