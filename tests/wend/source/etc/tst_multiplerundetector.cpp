#include "MultipleRunDetector.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

using nuv::lodge::etc::MultipleRunDetector;

// The run lock against stand-in copies: a shell that takes the lock as a copy does and
// then sleeps in its place, on a display of its own.
class TestMultipleRunDetector : public QObject
{
    Q_OBJECT

    QTemporaryDir m_config;
    QString m_lock;

    // Whether a process holds the lock on `path` (the lock file, else the settings
    // folder); a free lock is let go again at once.
    static bool lockHeld(const QString &path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }
    bool lockHeld() const { return lockHeld(m_lock); }

    // `folder`: the copy met no file at the lock's name and locked the settings folder.
    void startCopy(QProcess &copy, bool folder = false)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(50000 + getpid() % 10000));
        copy.setProcessEnvironment(env);
        const QString locked = folder ? QFileInfo(m_lock).path() : m_lock;
        copy.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    folder ? QStringLiteral("exec 9<\"$0\" && flock -x 9 && exec sleep 60")
                           : QStringLiteral("exec 9>>\"$0\" && flock -x 9 && exec sleep 60"),
                    locked});
        QVERIFY(copy.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(locked), 30000);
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

    // Something else than a file at the lock's name is neither written through nor taken
    // for a lock: the copies that meet it share the settings folder's lock instead.
    void noFileAtTheLockName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("dangling link") << "link";
        QTest::newRow("FIFO") << "fifo";
    }
    void noFileAtTheLockName()
    {
        QFETCH(QString, kind);
        const QString target = m_config.filePath(QStringLiteral("elsewhere.lock"));
        QVERIFY(QFile::remove(m_lock) || !QFileInfo::exists(m_lock));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, m_lock));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(m_lock).constData(), 0600), 0);
        QProcess copy;
        startCopy(copy, true);
        QVERIFY(MultipleRunDetector::multipleRun());
        copy.kill();
        copy.waitForFinished();
        QVERIFY(!QFileInfo::exists(target));
        struct stat info {};
        QCOMPARE(::lstat(QFile::encodeName(m_lock).constData(), &info), 0);
        QVERIFY(kind == QLatin1String("link") ? S_ISLNK(info.st_mode) : S_ISFIFO(info.st_mode));
        QVERIFY(QFile::remove(m_lock));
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

    // A copy whose quit has written its last edit lets the lock go while it still ends:
    // a copy started then takes it.
    void releasedLockLetsTheNextCopyIn()
    {
        QVERIFY(!MultipleRunDetector::multipleRun());
        QVERIFY(lockHeld());
        MultipleRunDetector::release();
        QVERIFY(!lockHeld());
        QProcess copy;
        startCopy(copy);
        copy.kill();
        copy.waitForFinished();
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestMultipleRunDetector)
#include "tst_multiplerundetector.moc"
