#include "QuitSignals.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>

using nuv::platform::QuitSignals;

namespace {

const char secondSignalOption[] = "--second-signal";

// Taken once, a quit signal only asks; the next one, its quit not done, ends the process.
int secondSignalChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QuitSignals quitSignals;
    std::raise(SIGHUP);
    std::raise(SIGTERM);
    return 0;
}

bool handledByDefault(int signo)
{
    struct sigaction current = {};
    sigaction(signo, nullptr, &current);
    return current.sa_handler == SIG_DFL;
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
        {
            QuitSignals quitSignals;
            QSignalSpy asked(&quitSignals, &QuitSignals::quitRequested);
            QCOMPARE(QuitSignals::caught(), 0);
            std::raise(signo);
            // The handler only wakes the loop.
            QCOMPARE(asked.count(), 0);
            QCOMPARE(QuitSignals::caught(), signo);
            QTRY_COMPARE(asked.count(), 1);
            QCOMPARE(asked.first().first().toInt(), signo);
            QCOMPARE(QuitSignals::exitStatus(signo), 128 + signo);
        }
        for (int s : {SIGTERM, SIGHUP, SIGINT})
            QVERIFY(handledByDefault(s));
    }

    void secondSignalEndsAtOnce()
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(secondSignalOption)});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), int(SIGTERM));
    }
};

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], secondSignalOption) == 0)
        return secondSignalChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignals.moc"
