#include "IndividualParameterMessage.h"
#include "ManualReplyClock.h"
#include "ModalAnswerer.h"
#include "TimbreEditDelegate.h"
#include "ToneBuilderFixtures.h"
#include "ToneLoadSimulation.h"
#include "WaveDrop.h"

#include <QLabel>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;

namespace {

const QString Checking = QStringLiteral("Checking the tone loaded in HVK...");
const QString NotResponding
        = QStringLiteral("Keyboard is not responding\n"
                         "Load the file into HVK again once it answers.");

nuv::velk::comm::KeyboardCommunicatorVelk *comm()
{
    return nuv::velk::comm::KeyboardCommunicatorVelk::instance();
}

bool isIpr(const QByteArray &msg)
{
    return msg.size() > 5 && uchar(msg[5]) == nuv::lodge::sysex::IPR;
}

// The keyboard editor's unlock: editor data 1.
bool isUnlock(const QByteArray &msg)
{
    nuv::lodge::sysex::IPSDecoder decoder;
    try {
        decoder.decode(msg);
    } catch (const nuv::lodge::sysex::msg_error &) {
        return false;
    }
    return decoder.getCategory() == PS::SYSTEM && decoder.getParameterID() == 207
            && decoder.getData() == QVector<unsigned> {1u};
}

QString numbersText(std::vector<unsigned short> numbers)
{
    std::sort(numbers.begin(), numbers.end());
    QStringList out;
    for (unsigned short n : numbers)
        out << QString::number(n);
    return out.join(',');
}

QString placedText(QVector<int> serials)
{
    std::vector<unsigned short> numbers;
    for (int n : serials)
        numbers.push_back(ushort(n));
    return numbersText(numbers);
}

} // namespace

// The check the tone builder page runs on the keyboard's load report, against a keyboard
// that answers late, not at all, goes and comes back: it ends with its tone, it never
// takes a read left unanswered for an answer, and it says while it runs.
class TestToneLoadCheck : public QObject
{
    Q_OBJECT

    tonebuilder::PageSession m_session;

    KeyboardSimulator &keyboard() { return m_session.keyboard; }

    static bool listening()
    {
        return comm()->isWaitingLoadCompleted()
                && comm()->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal);
    }

    // A melody page of one wave, converted; the keyboard listening for its load.
    std::unique_ptr<Page> convertedPage(QString &file)
    {
        auto page = std::make_unique<Page>();
        page->form()->timberSelectOKPushButton->click();
        nuv::test::dropWave(page->form()->waveLayout,
                            tonebuilder::fixtureWave(m_session.waves.path(),
                                                     QStringLiteral("Check.wav"), 7),
                            60, 64);
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("CHECK"));
        page->form()->outputEditTargetToneFileButton->click();
        QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000);
        closeBoxes(page.get());
        file = QDir(m_session.data.path()).filePath(QStringLiteral("CHECK.ztn"));
        // The wait drops a report that comes before it has started.
        if (QFileInfo::exists(file) && QTest::qWaitFor(listening, 10000))
            QTest::qWait(20);
        return page;
    }

    // The keyboard takes `file` and reports it; returns the log's length at the report.
    int reportLoad(const QString &file, nuv::test::toneload::Placed &where,
                   const QMap<int, int> &areas = {
                           {PS::TONE, 6}, {PS::MELODY, 2}, {PS::SPLIT, 5}, {PS::WAVEPARAM, 9}})
    {
        if (!nuv::test::toneload::simulateToneLoad(keyboard(), file, PS::MELODY, areas, &where))
            return -1;
        const int at = keyboard().receivedMessages().size();
        nuv::test::SimulatedToneEditor::reportLoaded(keyboard(),
                                                     nuv::test::toneload::fileCrc(file));
        return at;
    }

    int readsSince(int from)
    {
        const QList<QByteArray> log = keyboard().receivedMessages();
        return int(std::count_if(log.begin() + qMin(from, log.size()), log.end(), isIpr));
    }

    // Bound to the numbers the keyboard placed the tone at, in every category.
    static void verifyLiveOn(Page &page, const nuv::test::toneload::Placed &where)
    {
        QCOMPARE(page.toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);
        QVERIFY(page.form()->outputEditedToneFileButton->isEnabled());
        for (PS::Category c : {PS::TONE, PS::MELODY, PS::SPLIT, PS::WAVEPARAM})
            QCOMPARE(numbersText(page.toneModel().strategy()->psNumbers(c)),
                     placedText(where.serials.value(int(c))));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The standard user area keeps the tone catalogue's layout the load is placed by.
        QVERIFY(m_session.start(nuv::test::SimulatedToneEditor::StandardUserArea));
    }
    void cleanupTestCase() { m_session.stop(); }
    void init() { tonebuilder::clearLastEditStore(); }
    void cleanup()
    {
        keyboard().setPersistentFault({});
        comm()->cancelToWaitLoadCompleted();
        QTRY_VERIFY_WITH_TIMEOUT(!comm()->isBusy(), 30000);
        QFile::remove(QDir(m_session.data.path()).filePath(QStringLiteral("CHECK.ztn")));
    }

    // With every answer 300 ms late, the check of a tone the user has left ran on for its
    // whole chain of reads, the keyboard's unlock and the next lock queued behind it. Each
    // way of leaving the tone ends it: after the request under way nothing more of it is
    // asked, and the unlock goes out next.
    void leavingTheToneEndsItsCheck_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Release") << "release";
        QTest::newRow("New") << "new";
        QTest::newRow("Open") << "open";
        QTest::newRow("Release, Convert again") << "convert";
    }
    void leavingTheToneEndsItsCheck()
    {
        QFETCH(QString, leave);
        QString file;
        const std::unique_ptr<Page> page = convertedPage(file);
        QVERIFY(listening());
        keyboard().setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        nuv::test::toneload::Placed where;
        const int reported = reportLoad(file, where);
        QVERIFY(reported >= 0);
        QTRY_VERIFY(page->toneModel().isCheckingLoad());
        QCOMPARE(page->form()->loadCheckLabel->text(), Checking);
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(readsSince(reported) >= 3, 30000);

        const int left = keyboard().receivedMessages().size();
        if (leave == QLatin1String("new")) {
            ModalAnswerer yes(QMessageBox::Yes);
            page->form()->createNewToneButton->click();
        } else if (leave == QLatin1String("open")) {
            QCOMPARE(tonebuilder::openTone(*page, file), QStringList());
        } else {
            page->form()->releaseWavePushButton->click();
        }
        QVERIFY(!page->toneModel().isCheckingLoad());
        QCOMPARE(page->form()->loadCheckLabel->text(), QString());
        if (leave == QLatin1String("convert")) {
            page->form()->outputEditTargetToneFileButton->click();
            QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000);
            closeBoxes(page.get());
        }

        int unlock = -1;
        QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const QList<QByteArray> log = keyboard().receivedMessages();
                    for (int i = left; i < log.size() && unlock < 0; ++i)
                        if (isUnlock(log[i]))
                            unlock = i;
                    return unlock >= 0;
                }(),
                10000);
        // At most the request under way as the tone was left, which may have gone out
        // just after the count was taken.
        QVERIFY2(readsSince(left) - readsSince(unlock) <= 1,
                 qPrintable(QString::number(readsSince(left) - readsSince(unlock))));
        // Two answers' time: a read still asked would have gone out by then.
        QTest::qWait(700);
        QCOMPARE(readsSince(unlock), 0);
        if (leave != QLatin1String("convert"))
            return;

        // The new wait takes the next load, and the page goes live on its numbers.
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 30000);
        QTest::qWait(20);
        keyboard().setPersistentFault({});
        nuv::test::toneload::Placed again;
        QVERIFY(reportLoad(file, again,
                           {{PS::TONE, 3}, {PS::MELODY, 4}, {PS::SPLIT, 1}, {PS::WAVEPARAM, 12}})
                >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
        verifyLiveOn(*page, again);
        QCOMPARE(boxTexts(page.get()), QStringList());
        QCOMPARE(page->form()->loadCheckLabel->text(), QString());
    }

    // The keyboard reports its load while the page's wait for it is still queued behind
    // other keyboard work (the last request of a check just ended, a refresh): the work
    // ahead took the report for none of its own, and the wait, once started, waited for
    // a report already sent. It is taken, and the page goes live.
    void reportWhileTheWaitIsQueued()
    {
        QString file;
        const std::unique_ptr<Page> page = convertedPage(file);
        QVERIFY(listening());
        page->form()->releaseWavePushButton->click();
        comm()->registerWaitCommand(800, nuv::lodge::comm::CommandQueue::Normal);
        page->form()->outputEditTargetToneFileButton->click();
        QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000);
        closeBoxes(page.get());
        QVERIFY(comm()->isWaitingLoadCompleted());
        QVERIFY(!listening());
        nuv::test::toneload::Placed where;
        QVERIFY(reportLoad(file, where) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled(), 30000);
        verifyLiveOn(*page, where);
        QCOMPARE(boxTexts(page.get()), QStringList());
    }

    // The keyboard goes and comes back while its report is checked (a replug), or the
    // preferences search the keyboard anew, closing its pair meanwhile: the page used to
    // wait for a report the keyboard had already sent, locked with no word, or refuse the
    // load it was checking. Reads that failed for a closed pair say nothing of the keyboard;
    // the load reported is checked again, and the page goes live on its numbers.
    void keyboardAgainDuringTheCheck_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("replug") << "replug";
        QTest::newRow("device search") << "search";
        QTest::newRow("device search past a reply time-out") << "slow search";
    }
    void keyboardAgainDuringTheCheck()
    {
        QFETCH(QString, way);
        QString file;
        const std::unique_ptr<Page> page = convertedPage(file);
        QVERIFY(listening());
        // The time-outs of the check's reads run on the test's time.
        std::optional<nuv::test::ManualReplyClock> clock;
        if (way == QLatin1String("slow search"))
            clock.emplace();
        keyboard().setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        nuv::test::toneload::Placed where;
        const int reported = reportLoad(file, where);
        QVERIFY(reported >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(readsSince(reported) >= 8, 30000);

        // As the main window handles each.
        if (way == QLatin1String("replug")) {
            keyboard().unplug();
            comm()->cancelToWaitLoadCompleted();
            comm()->close();
            page->onFailMidiDeviceConnection();
            QVERIFY(!page->form()->waveLayout->acceptDrops());
            keyboard().plugBack();
        } else if (clock) {
            // A read left waiting, its pair closed by the search, and the search still
            // going when the read's time-out is over: the read asked again finds no pair.
            keyboard().setPersistentFault({KeyboardSimulator::Fault::Silence});
            // Until a read is left waiting: no request for 600 ms.
            int waiting = readsSince(0);
            for (int still = 0, looks = 0; still < 3; ++looks) {
                QVERIFY(looks < 100);
                QTest::qWait(200);
                const int now = readsSince(0);
                still = now == waiting ? still + 1 : 0;
                waiting = now;
            }
            comm()->close();
            clock->advance(1600);
            QTRY_VERIFY_WITH_TIMEOUT(!comm()->isBusy(), 30000);
            QCOMPARE(boxTexts(page.get()), QStringList());
            clock.reset();
        }
        keyboard().setPersistentFault({});
        QVERIFY(comm()->reopenDevice());
        page->onSuccessMidiDeviceConnection();
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled()
                                         || !boxTexts(page.get()).isEmpty(),
                                 30000);
        QCOMPARE(boxTexts(page.get()), QStringList());
        verifyLiveOn(*page, where);
        QCOMPARE(page->form()->loadCheckLabel->text(), QString());
    }

    // A read left unanswered is no answer: a keyboard whose answers come past the reply
    // time-out, or none at all, made the check bind numbers it never read, or blame the
    // file. The read is asked again once; a keyboard still silent is said to be, and the
    // page binds nothing and waits for the load again.
    void unansweredReadsAreNoAnswer_data()
    {
        QTest::addColumn<int>("lateMs"); // 0: silent
        QTest::addColumn<int>("fromRead"); // the check's reads answered first
        QTest::newRow("answers past the time-out") << 1600 << 0;
        QTest::newRow("answers past the time-out, among the numbers") << 1600 << 4;
        QTest::newRow("silent after its report") << 0 << 0;
    }
    void unansweredReadsAreNoAnswer()
    {
        QFETCH(int, lateMs);
        QFETCH(int, fromRead);
        QString file;
        const std::unique_ptr<Page> page = convertedPage(file);
        QVERIFY(listening());
        const std::vector<unsigned short> unbound
                = page->toneModel().strategy()->psNumbers(PS::TONE);
        nuv::test::toneload::Placed where;
        const int reported = reportLoad(file, where);
        QVERIFY(reported >= 0);
        // The report has gone out: the faults are the check's.
        if (fromRead > 0) {
            // Each read answered after a pause, so that the faults meet a read of the chain.
            keyboard().setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
            QTRY_VERIFY_WITH_TIMEOUT(readsSince(reported) >= fromRead, 30000);
            keyboard().setPersistentFault({});
        }
        if (lateMs > 0)
            keyboard().injectFault({KeyboardSimulator::Fault::Delay, lateMs}, 3);
        else
            keyboard().setPersistentFault({KeyboardSimulator::Fault::Silence});
        QTRY_VERIFY_WITH_TIMEOUT(page->form()->outputEditedToneFileButton->isEnabled()
                                         || !boxTexts(page.get()).isEmpty(),
                                 30000);
        if (lateMs > 0) {
            QCOMPARE(boxTexts(page.get()), QStringList());
            verifyLiveOn(*page, where);
            return;
        }
        QCOMPARE(boxTexts(page.get()), QStringList {NotResponding});
        QCOMPARE(page->toneModel().getEditMode(), ToneEditDelegate::EditLocal);
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        QCOMPARE(page->toneModel().strategy()->psNumbers(PS::TONE), unbound);
        // Locked again: the next load is awaited.
        QCOMPARE(page->toneModel().getWaitLoadStatus(), 1);
        QCOMPARE(page->form()->loadCheckLabel->text(), QString());
        closeBoxes(page.get());
    }
};

QTEST_MAIN(TestToneLoadCheck)
#include "tst_toneloadcheck.moc"
