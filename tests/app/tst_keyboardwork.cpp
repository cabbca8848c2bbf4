#include "../wend/source/gui/UserDataFixtures.h"
#include "ApplicationEnvironment.h"
#include "CommandProgressIndicator.h"
#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardTreeView.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "ModalAnswerer.h"
#include "SignalWait.h"
#include "Styles.h"
#include "ToneEditorWidgetForPublish.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <csignal>
#include <memory>

using namespace nuv;
namespace PS = lodge::sysex::PS;
using lodge::gui::MainWindow;

// The window beside the keyboard's work: it keeps answering while a transfer runs, and a
// quit in the middle of a command ends the keyboard's session.
class TestKeyboardWork : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The longest time the GUI thread went without serving a 10 ms timer.
    class Ping
    {
    public:
        Ping()
        {
            QObject::connect(&m_timer, &QTimer::timeout, [this] {
                m_longest = qMax(m_longest, m_clock.restart());
            });
            m_clock.start();
            m_timer.start(10);
        }
        qint64 longest() const { return qMax(m_longest, m_clock.elapsed()); }

    private:
        QTimer m_timer;
        QElapsedTimer m_clock;
        qint64 m_longest = 0;
    };

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        lodge::gui::applyApplicationFont();
        lodge::gui::MessageDialog::initialize();
        QVERIFY(m_dir.isValid());
        // The phrase files written here carry the data version of the model simulated.
        lodge::data::KeyboardInfo::keyboardInfoList();
        lodge::data::KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517Info();
    }

    // The tone builder asks for the keyboard's free memory on a timer. Asked behind a
    // transfer it used to hold the window until the transfer was over; the progress
    // strip's Cancel then came too late.
    void refreshDuringTransferLeavesTheWindowAnswering()
    {
        test::KeyboardSimulator keyboard;
        test::SimulatedAreas areas;
        test::SimulatedBulkKeyboard bulk(keyboard, areas);
        test::virtualMidiService();
        keyboard.setModelName(QStringLiteral("QJ-7T"));
        keyboard.setRevision(QStringLiteral("35520"));
        areas.install(keyboard);
        areas.setAvailableSize(PS::PHRASEDIR, 1000000);
        areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1000000);
        keyboard.plug();
        auto window = std::make_unique<MainWindow>();
        window->show();
        QVERIFY(window->isKeyboardConnected());
        lodge::gui::KeyboardTreeView *view = window->keyboardTreeView;
        view->reload(lodge::data::phraseDataCategory());
        QTRY_VERIFY_WITH_TIMEOUT(view->pendingAreas().isEmpty(), 10000);

        auto *page = window->findChild<velk::gui::ToneEditorWidgetForPublish *>();
        QVERIFY(page);
        QTimer *refresh = nullptr;
        for (QTimer *timer : page->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (timer->interval() == 4000)
                refresh = timer;
        QVERIFY(refresh);
        // Several times within the transfer rather than once in a longer one.
        refresh->setInterval(400);
        QSignalSpy refreshed(refresh, &QTimer::timeout);

        // About 50 packets, each answered 60 ms late: three seconds or so.
        const QString phrase = m_dir.filePath(QStringLiteral("slow.ZPH"));
        QVERIFY(fixtures::writeFile(phrase, fixtures::phraseImage(8000)));
        bulk.setReplyDelay(60);
        keyboard.clearLog();
        QSignalSpy finished(view, SIGNAL(commandFinished(QVariant)));
        ModalAnswerer yes(QMessageBox::Yes);
        Ping ping;
        lodge::data::MimeData dropped(nullptr);
        dropped.filePaths = QStringList {phrase};
        view->dropEventProc(view->itemModel()->index(3, 1), &dropped);
        QTRY_VERIFY_WITH_TIMEOUT(refreshed.count() >= 3, 10000);
        QVERIFY2(finished.isEmpty(), "the transfer ended before the refreshes came");
        window->commandProgressIndicator->findChild<QPushButton *>(
                                                QStringLiteral("cancelPushButton"))
                ->click();
        QCOMPARE(yes.texts, QStringList {QStringLiteral("Cancel?")});
        QVERIFY(test::waitForSignal(finished, 10000));
        QVERIFY2(ping.longest() < 500, qPrintable(QString::number(ping.longest()) + " ms"));
        // Sent before the end was reported, it may still be on its way.
        QTRY_COMPARE(keyboard.receivedCount(lodge::sysex::RJC), 1);
        QVERIFY(!areas.hasArea(PS::PHRASEDIR, PS::User, 3));
        bulk.setReplyDelay(0);
    }

    // A quit signal while the command cannot act on its cancel at once, and one that
    // comes before the strip shows the command: the transfer is cancelled, a session the
    // keyboard had opened ends with an RJC (a cancel before the session's start sends
    // the RJC in its place, or stops the command before it), and the application ends
    // within the reply time-out of the session's pending request (2.5 s) and a second
    // and a half for its own end. A send still asking its questions, each answered 1.2 s
    // late, sees the cancel after the one it awaits: its RJC goes out in place of the
    // next, and the application ends within the 2.5 s and half a second.
    void quitEndsTheKeyboardSession_data()
    {
        QTest::addColumn<QString>("moment");
        QTest::addColumn<int>("endsWithinMs");
        QTest::newRow("Cancel? box open") << QStringLiteral("box") << 4000;
        QTest::newRow("slow reply awaited") << QStringLiteral("slow") << 4000;
        QTest::newRow("command just queued") << QStringLiteral("queued") << 4000;
        QTest::newRow("questions before the session, answered late")
                << QStringLiteral("initial") << 3000;
    }
    void quitEndsTheKeyboardSession()
    {
        QFETCH(QString, moment);
        QFETCH(int, endsWithinMs);
        QTemporaryDir home;
        const QString phrase = home.filePath(QStringLiteral("sent.ZPH"));
        QVERIFY(fixtures::writeFile(phrase, fixtures::phraseImage(8000)));
        QProcessEnvironment env
                = test::applicationEnvironment(home.path(), QStringLiteral(TRANSFER_DRIVER));
        env.insert(QStringLiteral("BRIMLET_TRANSFER"), moment);
        env.insert(QStringLiteral("BRIMLET_TRANSFER_FILE"), phrase);
        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::SeparateChannels);
        app.start(QStringLiteral(APPLICATION), QStringList());
        QVERIFY(app.waitForStarted());
        test::ErrorLines output;
        const QStringList &lines = output.lines;
        QVERIFY2(output.waitFor(app, QStringLiteral("ready")), qPrintable(lines.join('\n')));
        QVERIFY(!lines.contains(QStringLiteral("keyboard: RJC")));

        ::kill(pid_t(app.processId()), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(app.waitForFinished(30000));
        const qint64 ended = clock.elapsed();
        output.take(app);
        const QString said = lines.join('\n');
        QVERIFY2(!lines.contains(QStringLiteral("keyboard: stored")), qPrintable(said));
        QVERIFY2(lines.count(QStringLiteral("keyboard: RJC"))
                         >= lines.count(QStringLiteral("keyboard: SBS")),
                 qPrintable(said));
        if (moment == QLatin1String("box") || moment == QLatin1String("slow"))
            QVERIFY2(lines.contains(QStringLiteral("keyboard: SBS")), qPrintable(said));
        if (moment == QLatin1String("initial"))
            QVERIFY2(lines.contains(QStringLiteral("keyboard: RJC")), qPrintable(said));
        QVERIFY2(ended < endsWithinMs, qPrintable(QString::number(ended) + " ms"));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 128 + SIGTERM);
    }
};

QTEST_MAIN(TestKeyboardWork)
#include "tst_keyboardwork.moc"
