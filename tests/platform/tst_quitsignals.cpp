/*
 * Exercises how QuitSignals turns SIGTERM, SIGHUP and SIGINT into a request delivered through the
 * event loop, and what becomes of the signal handlers it finds. Two of the tests raise signals in
 * their own process, inside a block whose end destroys the QuitSignals, and then look at the
 * handlers again. The remaining one must see a process die, so it starts this same executable with
 * an option that main() turns into a short child run.
 */
#include "QuitSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <iterator>

using nuv::platform::QuitSignals;

namespace {

const char secondSignalOption[] = "--second-signal";

// Taken once, a quit signal only asks; the next one, its quit not done, ends the process.
int secondSignalChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QuitSignals quitSignals;
    // No event loop runs here, so the quit this asks for is still not done when the next signal
    // comes.
    std::raise(SIGHUP);
    // A different signal from the first, so the parent can tell from the exit code which of the
    // two ended the child.
    std::raise(SIGTERM);
    return 0;
}

using Handler = void (*)(int);

Handler currentHandler(int signo)
{
    struct sigaction current = {};
    // With a null new action, sigaction only reports the current one and changes nothing.
    sigaction(signo, nullptr, &current);
    return current.sa_handler;
}

volatile std::sig_atomic_t s_callersSignal = 0;

extern "C" void callersHandler(int signo)
{
    s_callersSignal = signo;
}

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalAsksTheEventLoopToQuit_data()
    {
        QTest::addColumn<int>("signo");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void signalAsksTheEventLoopToQuit()
    {
        QFETCH(int, signo);
        const int all[] = {SIGTERM, SIGHUP, SIGINT};
        // The test library's crash handlers, or the default.
        Handler before[std::size(all)];
        for (std::size_t i = 0; i < std::size(all); ++i)
            before[i] = currentHandler(all[i]);
        {
            QuitSignals quitSignals;
            QSignalSpy asked(&quitSignals, &QuitSignals::quitRequested);
            QCOMPARE(QuitSignals::caught(), 0);
            // raise() returns only after the handler has run, so the checks below need no waiting.
            std::raise(signo);
            // The handler only wakes the loop.
            QCOMPARE(asked.count(), 0);
            QCOMPARE(QuitSignals::caught(), signo);
            // Processes events while it waits, which lets the request reach the spy.
            QTRY_COMPARE(asked.count(), 1);
            QCOMPARE(asked.first().first().toInt(), signo);
            // For example, SIGTERM is 15 and gives 143, the status a shell reports for such a
            // death.
            QCOMPARE(QuitSignals::exitStatus(signo), 128 + signo);
        }
        for (std::size_t i = 0; i < std::size(all); ++i)
            QVERIFY(currentHandler(all[i]) == before[i]);
    }

    // Started under nohup, or as a shell's background job, a signal does nothing: it stays
    // so. A handler of the caller's is back once the quit signals go.
    void earlierDispositionComesBack_data()
    {
        QTest::addColumn<int>("signo");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("SIGHUP ignored") << int(SIGHUP) << true;
        QTest::newRow("SIGINT ignored") << int(SIGINT) << true;
        QTest::newRow("SIGTERM, the caller's handler") << int(SIGTERM) << false;
    }
    void earlierDispositionComesBack()
    {
        QFETCH(int, signo);
        QFETCH(bool, ignored);
        struct sigaction own = {};
        sigaction(signo, nullptr, &own);
        const Handler earlier = ignored ? SIG_IGN : callersHandler;
        std::signal(signo, earlier);
        {
            QuitSignals quitSignals;
            QSignalSpy asked(&quitSignals, &QuitSignals::quitRequested);
            std::raise(signo);
            QCOMPARE(QuitSignals::caught(), ignored ? 0 : signo);
            QTRY_COMPARE(asked.count(), ignored ? 0 : 1);
        }
        QVERIFY(currentHandler(signo) == earlier);
        // Cleared so that only the raise below can set it.
        s_callersSignal = 0;
        std::raise(signo);
        QCOMPARE(int(s_callersSignal), ignored ? 0 : signo);
        sigaction(signo, &own, nullptr);
    }

    void secondSignalEndsAtOnce()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(secondSignalOption)});
        QVERIFY(child.waitForFinished(30000));
        // QProcess reports death by a signal as a crash, with the signal's number as exit code; a
        // child that survived both signals would exit normally with 0.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));
    }
};

int main(int argc, char *argv[])
{
    // Decided before the application object is made, since the child creates its own and a process
    // may have only one.
    if (argc > 1 && qstrcmp(argv[1], secondSignalOption) == 0)
        return secondSignalChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignals.moc"
