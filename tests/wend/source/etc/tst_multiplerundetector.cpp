#include "MultipleRunDetector.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using nuv::lodge::etc::MultipleRunDetector;

// The run lock against stand-in copies: a shell that takes the lock as a copy does and
// then sleeps in its place, on a display of its own.
class TestMultipleRunDetector : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QString m_lock;

    // Whether a process holds the lock; a free lock is let go again at once.
    bool lockHeld() const
    {
        const int fd = ::open(QFile::encodeName(m_lock).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    void startCopy(QProcess &copy)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(50000 + getpid() % 10000));
        copy.setProcessEnvironment(env);
        copy.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("exec 9>>\"$0\" && flock -x 9 && exec sleep 60"), m_lock});
        QVERIFY(copy.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(), 5000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
        m_lock = MultipleRunDetector::lockFilePath();
        QVERIFY2(m_lock.startsWith(m_config.path() + QLatin1Char('/')), qPrintable(m_lock));
        QVERIFY(QDir().mkpath(QFileInfo(m_lock).path()));
    }

    // In this order: a refused copy takes nothing, the one let in keeps the lock.
    void refusedWhileAnotherCopyRuns()
    {
        QProcess copy;
        startCopy(copy);
        QVERIFY(MultipleRunDetector::multipleRun());
        copy.kill();
        copy.waitForFinished();
        QVERIFY(!lockHeld());
    }

    // Started the moment after the other copy got kill -9, before anyone reaped it.
    void notRefusedAfterTheOtherCopyIsKilled()
    {
        QProcess copy;
        startCopy(copy);
        QVERIFY(QFileInfo::exists(m_lock));
        ::kill(pid_t(copy.processId()), SIGKILL);
        QVERIFY(!MultipleRunDetector::multipleRun());
        copy.waitForFinished();
        // This process holds it now.
        QVERIFY(lockHeld());
        QVERIFY(!MultipleRunDetector::multipleRun());
    }
};

QTEST_GUILESS_MAIN(TestMultipleRunDetector)
#include "tst_multiplerundetector.moc"
