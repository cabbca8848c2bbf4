#include "ApplicationEnvironment.h"
#include "MultipleRunDetector.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>
#include "TestMain.h"

// The application binary started twice on one home, as a user starts it on two displays
// of one account, with message boxes answered by a preloaded helper.
class TestSecondCopy : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;

    // On a screen of the scale given (the platform's own when empty).
    std::unique_ptr<QProcess> start(int display, const QString &scale = QString())
    {
        QProcessEnvironment env
                = nuv::test::applicationEnvironment(m_home.path(), QStringLiteral(BOX_ANSWERER));
        if (!scale.isEmpty())
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        env.insert(QStringLiteral("DISPLAY"),
                   QStringLiteral(":%1").arg(60000 + 10 * (::getpid() % 1000) + display));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        auto copy = std::make_unique<QProcess>();
        copy->setProcessEnvironment(env);
        copy->start(QStringLiteral(APPLICATION), QStringList());
        return copy;
    }

    // Whether a copy holds the run lock; a free lock is let go again at once.
    static bool lockHeld()
    {
        const QString path = nuv::lodge::etc::MultipleRunDetector::lockFilePath();
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

    QStringList homeEntries() const
    {
        QStringList entries;
        QDirIterator it(m_home.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << it.next();
        entries.sort();
        return entries;
    }

    static void stop(QProcess &copy)
    {
        copy.kill();
        copy.waitForFinished();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(QDir().mkpath(m_home.path() + QStringLiteral("/run")));
        QFile::setPermissions(m_home.path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The lock the copies take, seen from here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + QStringLiteral("/config")));
    }

    // One copy per home whatever the display; a copy killed with kill -9 leaves no lock
    // behind, even to a start made before the system has taken it down.
    void secondCopyOnAnotherDisplayIsRefused()
    {
        std::unique_ptr<QProcess> first = start(1);
        QVERIFY(first->waitForStarted());
        QByteArray firstErrors;
        QTRY_VERIFY_WITH_TIMEOUT((firstErrors += first->readAllStandardError())
                                         .contains("main window shown\n"),
                                 60000);
        const QStringList entries = homeEntries();

        // On a display of twice the scale.
        std::unique_ptr<QProcess> second = start(2, QStringLiteral("2"));
        const bool finished = second->waitForFinished(30000);
        if (!finished)
            stop(*second);
        const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
        QVERIFY2(finished, qPrintable(errors));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 255); // -1
        QCOMPARE(errors.count(QStringLiteral("message box: ")), 1);
        QVERIFY2(errors.contains(QStringLiteral("message box: Error: Already Running "
                                                "(title bar: Error)")),
                 qPrintable(errors));
        // The style's 32-pixel warning sign, drawn for the display's pixels.
        QVERIFY2(errors.contains(QStringLiteral("message box icon: 64x64 at 2\n")),
                 qPrintable(errors));
        // The refused copy wrote nothing into the home.
        QCOMPARE(homeEntries(), entries);

        ::kill(pid_t(first->processId()), SIGKILL);
        std::unique_ptr<QProcess> third = start(2);
        QVERIFY(third->waitForStarted());
        QVERIFY(first->waitForFinished(30000));
        // Held now by the third copy alone.
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld() || third->state() != QProcess::Running, 60000);
        const bool running = third->state() == QProcess::Running;
        stop(*third);
        const QString thirdErrors = QString::fromLocal8Bit(third->readAllStandardError());
        QVERIFY2(running, qPrintable(thirdErrors));
        QVERIFY2(!thirdErrors.contains(QStringLiteral("Already Running")), qPrintable(thirdErrors));
    }

    // A dangling link at the lock's name: the first copy starts without making its target,
    // and the second is refused all the same.
    void secondCopyRefusedWithALinkAtTheLock()
    {
        const QString lock = nuv::lodge::etc::MultipleRunDetector::lockFilePath();
        const QString target = m_home.filePath(QStringLiteral("elsewhere.lock"));
        QVERIFY(QDir().mkpath(QFileInfo(lock).path()));
        QVERIFY(QFile::remove(lock) || !QFileInfo::exists(lock));
        QVERIFY(QFile::link(target, lock));

        std::unique_ptr<QProcess> first = start(1);
        QVERIFY(first->waitForStarted());
        nuv::test::ErrorLines firstLines;
        const bool shown = firstLines.waitFor(*first, QStringLiteral("main window shown"), 60000);
        std::unique_ptr<QProcess> second = start(2);
        const bool finished = second->waitForFinished(30000);
        if (!finished)
            stop(*second);
        stop(*first);
        QVERIFY2(shown, qPrintable(firstLines.lines.join(QLatin1Char('\n'))));
        const QString errors = QString::fromLocal8Bit(second->readAllStandardError());
        QVERIFY2(finished, qPrintable(errors));
        QCOMPARE(second->exitCode(), 255); // -1
        QVERIFY2(errors.contains(QStringLiteral("message box: Error: Already Running "
                                                "(title bar: Error)")),
                 qPrintable(errors));
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(QFileInfo(lock).isSymLink());
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestSecondCopy)
#include "tst_secondcopy.moc"
