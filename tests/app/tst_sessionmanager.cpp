#include "ApplicationEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "sessionend/TestSessionManager.h"

#include <csignal>
#include <functional>
#include <memory>
#include "TestMain.h"

using nuv::test::linesStartingWith;

// The application under a desktop's session manager on X11, as a user's logout or a
// checkpoint reaches it: the manager's save request, with interaction or none, then the
// end of the checkpoint or the manager's Die, through the toolkit's own session client.
// The application binary runs with homes of its own and a tab torn off by the preloaded
// driver of its tone builder.
class TestSessionManagerRoads : public QObject
{
    Q_OBJECT

    nuv::test::TestSessionManager m_manager;
    std::unique_ptr<QTemporaryDir> m_home;

    struct Run
    {
        std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
        nuv::test::ErrorLines output;

        QStringList linesOf(const QString &head) const
        {
            return linesStartingWith(output.lines, head);
        }
    };

    // The manager's messages are read in this event loop, and the application waits on
    // them from its first moment: every wait here runs it.
    static bool waitUntil(Run &run, const std::function<bool()> &done, int timeoutMs = 90000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < timeoutMs) {
            QTest::qWait(10);
            run.output.take(*run.process);
            if (run.process->state() == QProcess::NotRunning)
                break;
        }
        return done();
    }

    static bool waitDriven(Run &run)
    {
        return waitUntil(run, [&run] { return run.output.lines.contains(QStringLiteral("driven")); });
    }

    // The application started on the manager and driven through steps; back once they ran
    // and it has registered.
    std::unique_ptr<Run> start(const QStringList &steps)
    {
        QProcessEnvironment env
                = nuv::test::applicationEnvironment(m_home->path(), QStringLiteral(TONE_DRIVER));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
        env.insert(QStringLiteral("SESSION_MANAGER"), m_manager.address());
        env.insert(QStringLiteral("ICEAUTHORITY"), m_home->filePath(QStringLiteral("ICEauthority")));
        env.insert(QStringLiteral("BRIMLET_DRIVE"), steps.join(QLatin1Char('|')));
        // No write of the page's own after an edit: only the save request keeps it.
        env.insert(QStringLiteral("BRIMLET_STORE_WRITE_DELAY"), QStringLiteral("600000"));
        auto run = std::make_unique<Run>();
        run->process->setProcessEnvironment(env);
        run->process->start(QStringLiteral(APPLICATION), QStringList());
        if (run->process->waitForStarted() && waitDriven(*run))
            waitUntil(*run, [this] { return m_manager.registered(); });
        return run;
    }

    static void kill(Run &run)
    {
        run.process->kill();
        run.process->waitForFinished(60000);
    }

    // A save request, answered.
    bool save(Run &run, int saveType, bool shutdown, int interaction)
    {
        m_manager.saveYourself(saveType, shutdown, interaction);
        return waitUntil(run, [this] { return m_manager.saveDone(); });
    }

    // Where the next start shows the window and the torn-off tabs.
    QStringList nextStartsWindows()
    {
        // What the start finds, named where it shows otherwise.
        QFile record(m_home->filePath(QStringLiteral("config/KAVRO/ZIB/BrimletHVK/settings.ini")));
        m_nextStartFound = record.open(QIODevice::ReadOnly) ? QString::fromUtf8(record.readAll())
                                                           : record.errorString();
        const std::unique_ptr<Run> next = start({QStringLiteral("windows")});
        kill(*next);
        m_nextStartFound += QLatin1Char('\n') + next->output.lines.join(QLatin1Char('\n'));
        return next->linesOf(QStringLiteral("window="))
                + next->linesOf(QStringLiteral("detached="));
    }
    bool nextStartShows(const QStringList &windows)
    {
        const QStringList shown = nextStartsWindows();
        m_nextStartFound = QStringLiteral("shown: ") + shown.join(QLatin1Char(' '))
                + QStringLiteral("\nexpected: ") + windows.join(QLatin1Char(' '))
                + QStringLiteral("\nthe record it found, then its output:\n") + m_nextStartFound;
        return shown == windows;
    }
    QString m_nextStartFound;

    const QStringList tornOff {QStringLiteral("type=melody"), QStringLiteral("detach=3:30,40"),
                               QStringLiteral("move=40,50,700,500"), QStringLiteral("windows")};

private Q_SLOTS:
    void initTestCase() { QVERIFY(!m_manager.address().isEmpty()); }

    void init() { m_home = std::make_unique<QTemporaryDir>(); }

    // A checkpoint ends nothing, whatever it saves and whether the manager lets the
    // application ask: every window stays where it was, the application runs, and what
    // the save keeps is there at the next start after a kill.
    void checkpointLeavesEveryWindowOpen_data()
    {
        QTest::addColumn<int>("saveType");
        QTest::addColumn<int>("interaction");
        QTest::newRow("both, interaction") << int(SmSaveBoth) << int(SmInteractStyleAny);
        QTest::newRow("global, interaction") << int(SmSaveGlobal) << int(SmInteractStyleAny);
        QTest::newRow("local, no interaction") << int(SmSaveLocal) << int(SmInteractStyleNone);
    }
    void checkpointLeavesEveryWindowOpen()
    {
        QFETCH(int, saveType);
        QFETCH(int, interaction);
        const std::unique_ptr<Run> run = start(tornOff);
        QVERIFY2(m_manager.registered(), qPrintable(run->output.lines.join('\n')));
        const QStringList window = run->linesOf(QStringLiteral("window="));
        const QStringList detached = run->linesOf(QStringLiteral("detached="));
        QCOMPARE(detached.size(), 1);
        QVERIFY2(detached.first().startsWith(QLatin1String("3 30,40,")), qPrintable(detached.first()));

        QVERIFY(save(*run, saveType, false, interaction));
        QVERIFY(m_manager.saveSucceeded());
        if (interaction == SmInteractStyleAny)
            QVERIFY(m_manager.interactions() > 0);
        m_manager.saveComplete();
        // The window and the torn-off tab as they were, in a running application.
        run->output.lines.clear();
        run->process->write("windows\n");
        QVERIFY2(waitDriven(*run), qPrintable(run->output.lines.join('\n')));
        QCOMPARE(run->process->state(), QProcess::Running);
        QCOMPARE(run->linesOf(QStringLiteral("window=")), window);
        QCOMPARE(run->linesOf(QStringLiteral("detached=")), detached);
        kill(*run);
        QVERIFY2(nextStartShows(window + detached), qPrintable(m_nextStartFound));
        // The manager's first save of a start, at its registration, comes while the
        // window is built: it keeps nothing of it.
        QVERIFY2(nextStartShows(window + detached), qPrintable(m_nextStartFound));
    }

    // A checkpoint that saves only the application's own state (Local, no interaction)
    // keeps the tone builder's last edit: a kill after it loses nothing.
    void localCheckpointKeepsTheLastEdit()
    {
        const std::unique_ptr<Run> run
                = start({QStringLiteral("type=melody"), QStringLiteral("name=Checkpoint 7")});
        QVERIFY2(m_manager.registered(), qPrintable(run->output.lines.join('\n')));
        QVERIFY(save(*run, SmSaveLocal, false, SmInteractStyleNone));
        QVERIFY(m_manager.saveSucceeded());
        m_manager.saveComplete();
        kill(*run);
        const std::unique_ptr<Run> next = start({QStringLiteral("report=")});
        kill(*next);
        QCOMPARE(next->linesOf(QStringLiteral("name=")), QStringList {QStringLiteral("Checkpoint 7")});
    }

    // A logout ends the application with the manager's Die, after a save request with or
    // without interaction; the toolkit would close the windows in an order of its own,
    // different from run to run. Whatever it is, the next start shows the window where it
    // was and the tab torn off where it was.
    void logoutKeepsTheTornOffTab_data()
    {
        QTest::addColumn<int>("interaction");
        QTest::addColumn<int>("logouts");
        QTest::newRow("interaction") << int(SmInteractStyleAny) << 2;
        QTest::newRow("no interaction") << int(SmInteractStyleNone) << 5;
    }
    void logoutKeepsTheTornOffTab()
    {
        QFETCH(int, interaction);
        QFETCH(int, logouts);
        for (int i = 0; i < logouts; ++i) {
            m_home = std::make_unique<QTemporaryDir>();
            const std::unique_ptr<Run> run = start(tornOff);
            QVERIFY2(m_manager.registered(), qPrintable(run->output.lines.join('\n')));
            const QStringList window = run->linesOf(QStringLiteral("window="));
            const QStringList detached = run->linesOf(QStringLiteral("detached="));
            QCOMPARE(detached.size(), 1);

            QVERIFY(save(*run, SmSaveBoth, true, interaction));
            QVERIFY(m_manager.saveSucceeded());
            QVERIFY(!m_manager.shutdownCancelRequested());
            m_manager.die();
            QVERIFY(waitUntil(*run, [&run] { return run->process->state() == QProcess::NotRunning; }));
            QCOMPARE(run->process->exitStatus(), QProcess::NormalExit);
            QCOMPARE(run->process->exitCode(), 0);
            QVERIFY2(nextStartShows(window + detached), qPrintable(m_nextStartFound));
        }
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestSessionManagerRoads)
#include "tst_sessionmanager.moc"
