#include "MultipleRunDetector.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using nuv::lodge::etc::MultipleRunDetector;

// Stand-in copies of the application (a sleeping program under the application's name)
// in this and in other graphical sessions.
class TestMultipleRunDetector : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_program;
    QByteArray m_ours;
    QByteArray m_other;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_program = m_dir.filePath(MultipleRunDetector::applicationName());
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), m_program));
        // Displays no real session of the machine uses.
        m_ours = ':' + QByteArray::number(40000 + getpid() % 10000);
        m_other = ':' + QByteArray::number(50000 + getpid() % 10000);
        qputenv("DISPLAY", m_ours);
        qunsetenv("WAYLAND_DISPLAY");
    }

    void countsOnlyThisSession_data()
    {
        QTest::addColumn<QList<QByteArrayList>>("standIns"); // environment of each copy
        QTest::addColumn<int>("counted");
        QTest::addColumn<bool>("refused");
        const QByteArray ours = "DISPLAY=" + m_ours;
        const QByteArray other = "DISPLAY=" + m_other;
        QTest::newRow("another display only") << QList<QByteArrayList> {{other}} << 0 << true;
        QTest::newRow("this one and one on another display")
                << QList<QByteArrayList> {{ours}, {other}} << 1 << false;
        QTest::newRow("two on this display") << QList<QByteArrayList> {{ours}, {ours}} << 2
                                             << true;
        QTest::newRow("same display, another wayland session")
                << QList<QByteArrayList> {{ours}, {ours, "WAYLAND_DISPLAY=wayland-77"}} << 1
                << false;
        QTest::newRow("no display") << QList<QByteArrayList> {{ours}, {"HOME=/"}} << 1 << false;
    }
    void countsOnlyThisSession()
    {
        QFETCH(QList<QByteArrayList>, standIns);
        QFETCH(int, counted);
        QFETCH(bool, refused);
        QList<QProcess *> processes;
        for (const QByteArrayList &environment : standIns) {
            auto *process = new QProcess(this);
            QProcessEnvironment env;
            for (const QByteArray &entry : environment) {
                const int equals = entry.indexOf('=');
                env.insert(QString::fromLatin1(entry.left(equals)),
                           QString::fromLatin1(entry.mid(equals + 1)));
            }
            process->setProcessEnvironment(env);
            process->start(m_program, {QStringLiteral("30")});
            QVERIFY(process->waitForStarted());
            processes.append(process);
        }
        const QStringList running = MultipleRunDetector::runningApplications();
        const bool decision = MultipleRunDetector::multipleRun();
        for (QProcess *process : processes) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
        QCOMPARE(running.count(MultipleRunDetector::applicationName()), counted);
        QCOMPARE(decision, refused);
    }
};

QTEST_GUILESS_MAIN(TestMultipleRunDetector)
#include "tst_multiplerundetector.moc"
