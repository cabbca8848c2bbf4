#include "MultipleRunDetector.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Starts the application binary while a process of the same name runs, the way a
// user starts it twice.
class TestSecondCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyIsRefused()
    {
        QProcess first;
        first.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("exec -a BrimletforHVK sleep 60")});
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
                nuv::lodge::etc::MultipleRunDetector::runningApplications().contains(
                        QStringLiteral("BrimletforHVK")),
                5000);

        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(BOX_ANSWERER));
        // The answerer is loaded ahead of the sanitizer runtime.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0:detect_leaks=0"));
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(APPLICATION), QStringList());
        const bool finished = second.waitForFinished(30000);
        first.kill();
        first.waitForFinished();
        const QString errors = QString::fromLocal8Bit(second.readAllStandardError());
        QVERIFY2(finished, qPrintable(errors));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 255); // -1
        QCOMPARE(errors.count(QStringLiteral("message box: ")), 1);
        QVERIFY2(errors.contains(QStringLiteral("message box: Error: Already Running "
                                                "(title bar: Error)")),
                 qPrintable(errors));
        // Nothing was read or written: no settings, no data folder.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSecondCopy)
#include "tst_secondcopy.moc"
