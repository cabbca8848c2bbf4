#include "IndividualParameterMessage.h"
#include "ManualReplyClock.h"
#include "ModalAnswerer.h"
#include "ShardedTestMain.h"
#include "TimbreEditDelegate.h"
#include "ToneBuilderFixtures.h"
#include "ToneLoadSimulation.h"
#include "WaveDrop.h"

#include "FolderListingDialog.h"
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QtTest>

#include <algorithm>
#include <functional>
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

// Under the page's next question (Yes) or file dialog (the file given), runs `meanwhile`
// once, then answers once `over` holds: the user leaves it up for as long.
class AnswerOnceOver : public QObject
{
public:
    AnswerOnceOver(std::function<void()> meanwhile, std::function<bool()> over,
                   const QString &file = QString())
        : m_meanwhile(std::move(meanwhile))
        , m_over(std::move(over))
        , m_file(file)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }

    bool answered = false;

private:
    void poll()
    {
        // The question or dialog stays up under a box shown meanwhile.
        QMessageBox *box = nullptr;
        nuv::lodge::gui::FolderListingDialog *files = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto *question = qobject_cast<QMessageBox *>(window))
                if (question->button(QMessageBox::Yes))
                    box = question;
            if (auto *dialog = qobject_cast<nuv::lodge::gui::FolderListingDialog *>(window))
                files = dialog;
        }
        if (answered || !(box || files))
            return;
        if (!m_ran) {
            m_ran = true;
            m_meanwhile();
        }
        if (!m_over())
            return;
        answered = true;
        if (box) {
            box->button(QMessageBox::Yes)->click();
            return;
        }
        files->nameEdit()->setText(m_file);
        files->accept();
    }

    std::function<void()> m_meanwhile;
    std::function<bool()> m_over;
    QString m_file;
    QTimer m_timer;
    bool m_ran = false;
};

} // namespace

// The check the tone builder page runs on the keyboard's load report, against a keyboard
// that answers late, not at all, goes and comes back: it ends with its tone, it never
// takes a read left unanswered for an answer, and it says while it runs.
class TestToneLoadCheck : public QObject
{
    Q_OBJECT

    tonebuilder::PageSession m_session;
    // The keyboard takes hex-layer tones.
    nuv::test::SimulatedAreas m_areas;

    KeyboardSimulator &keyboard() { return m_session.keyboard; }

    static bool listening()
    {
        return comm()->isWaitingLoadCompleted()
                && comm()->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal);
    }

    // A page of one wave of the tone type, converted; the keyboard listening for its load.
    std::unique_ptr<Page> convertedPage(QString &file,
                                        WaveLayout::TimbreType type = WaveLayout::Melody)
    {
        auto page = std::make_unique<Page>();
        QRadioButton *choice = type == WaveLayout::Drum ? page->form()->drumRadioButton
                : type == WaveLayout::HexLayer          ? page->form()->hexLayerRadioButton
                                                        : page->form()->melodyRadioButton;
        choice->setChecked(true);
        page->form()->timberSelectOKPushButton->click();
        const QString wave
                = tonebuilder::fixtureWave(m_session.waves.path(), QStringLiteral("Check.wav"), 7);
        if (!nuv::test::dropWave(page->form()->waveLayout, wave, 60,
                                 type == WaveLayout::Melody ? 64 : 120)) {
            QTest::qFail("the wave's conversion did not end", __FILE__, __LINE__);
            return page;
        }
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("CHECK"));
        page->form()->outputEditTargetToneFileButton->click();
        if (!QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000)) {
            QTest::qFail("the Convert's file work did not end", __FILE__, __LINE__);
            return page;
        }
        closeBoxes(page.get());
        file = QDir(m_session.data.path())
                       .filePath(QStringLiteral("CHECK.")
                                 + (type == WaveLayout::Drum ? QStringLiteral("zdr")
                                            : type == WaveLayout::HexLayer
                                            ? QStringLiteral("zlt")
                                            : QStringLiteral("ztn")));
        // The wait drops a report that comes before it has started.
        if (QFileInfo::exists(file) && QTest::qWaitFor(listening, 10000))
            QTest::qWait(20);
        return page;
    }

    static PS::Category timbreOf(const QString &file)
    {
        return file.endsWith(QLatin1String(".zdr"))    ? PS::DRUM
                : file.endsWith(QLatin1String(".zlt")) ? PS::LAYERTONE
                                                       : PS::MELODY;
    }

    // The keyboard takes `file` and reports it; returns the log's length at the report.
    int reportLoad(const QString &file, nuv::test::toneload::Placed &where,
                   const QMap<int, int> &areas = {
                           {PS::TONE, 6}, {PS::MELODY, 2}, {PS::SPLIT, 5}, {PS::WAVEPARAM, 9}})
    {
        if (!nuv::test::toneload::simulateToneLoad(keyboard(), file, timbreOf(file), areas, &where))
            return -1;
        const int at = keyboard().receivedMessages().size();
        nuv::test::SimulatedToneEditor::reportLoaded(keyboard(),
                                                     nuv::test::toneload::fileCrc(file));
        return at;
    }

    // The writes of tone parameters (not the system's: the sizes asked, the editor's
    // commands) that reached the keyboard since `from`.
    int toneWritesSince(int from)
    {
        const QList<QByteArray> log = keyboard().receivedMessages();
        int writes = 0;
        for (int i = qMin(from, log.size()); i < log.size(); ++i) {
            if (isIpr(log[i]))
                continue;
            nuv::lodge::sysex::IPSDecoder decoder;
            try {
                decoder.decode(log[i]);
            } catch (const nuv::lodge::sysex::msg_error &) {
                continue;
            }
            writes += decoder.getCategory() != PS::SYSTEM;
        }
        return writes;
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
        m_areas.install(keyboard());
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
    }
    void cleanupTestCase() { m_session.stop(); }
    void init() { tonebuilder::clearLastEditStore(); }
    void cleanup()
    {
        keyboard().setPersistentFault({});
        comm()->cancelToWaitLoadCompleted();
        QTRY_VERIFY_WITH_TIMEOUT(!comm()->isBusy(), 30000);
        for (const char *suffix : {"ztn", "zdr", "zlt"})
            QFile::remove(QDir(m_session.data.path())
                                  .filePath(QStringLiteral("CHECK.") + QLatin1String(suffix)));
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
            yes.answerShown();
        } else if (leave == QLatin1String("open")) {
            QCOMPARE(tonebuilder::openTone(*page, file), QStringList());
        } else {
            page->form()->releaseWavePushButton->click();
        }
        QVERIFY(!page->toneModel().isCheckingLoad());
        QCOMPARE(page->form()->loadCheckLabel->text(), QString());
        if (leave == QLatin1String("convert")) {
            page->form()->outputEditTargetToneFileButton->click();
            QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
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
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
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

    // The check's end came while New's question or the Open dialog was up, and was held
    // until the user had gone on to another tone: the new, empty one went live (Save
    // wrote it, every knob turned reached the keyboard's work tone), the opened one was
    // live while the page showed it local, and a keyboard gone silent was said to be over
    // the new tone. What comes for a tone that has ended is dropped without a word.
    void checkEndingUnderAnotherToneIsDropped_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<bool>("silent");
        // The load reported before the question, its check running as the user asks.
        QTest::addColumn<bool>("checking");
        const struct
        {
            int type;
            const char *name;
        } types[] = {{WaveLayout::Melody, "melody"},
                     {WaveLayout::Drum, "drum"},
                     {WaveLayout::HexLayer, "hex layer"}};
        for (const auto &t : types)
            for (const char *leave : {"new", "open"})
                QTest::addRow("%s, %s", t.name, leave)
                        << t.type << QString::fromLatin1(leave) << false << false;
        QTest::newRow("melody, new, the keyboard silent")
                << int(WaveLayout::Melody) << "new" << true << false;
        QTest::newRow("melody, new during the check")
                << int(WaveLayout::Melody) << "new" << false << true;
    }
    void checkEndingUnderAnotherToneIsDropped()
    {
        QFETCH(int, type);
        QFETCH(QString, leave);
        QFETCH(bool, silent);
        QFETCH(bool, checking);
        QString file;
        const std::unique_ptr<Page> page = convertedPage(file, WaveLayout::TimbreType(type));
        QVERIFY(listening());
        QSignalSpy completed(&page->toneModel(), &ToneEditDelegate::loadCompleted);
        QSignalSpy notResponding(&page->toneModel(), &ToneEditDelegate::keyboardNotResponding);
        const auto report = [&] {
            nuv::test::toneload::Placed where;
            QVERIFY(reportLoad(file, where, {}) >= 0);
        };
        if (checking) {
            keyboard().setPersistentFault({KeyboardSimulator::Fault::Delay, 100});
            report();
            QTRY_VERIFY_WITH_TIMEOUT(page->toneModel().isCheckingLoad(), 30000);
        }
        // The keyboard loads and reports while the page asks, or its check runs on; the
        // check ends under the question. A word it says then is of the tone shown.
        QStringList shownAtTheAnswer;
        AnswerOnceOver answer(
                [&] {
                    if (!checking)
                        report();
                    if (silent)
                        keyboard().setPersistentFault({KeyboardSimulator::Fault::Silence});
                },
                [&] {
                    shownAtTheAnswer = boxTexts(page.get());
                    shownAtTheAnswer.removeAll(
                            QStringLiteral("Do you want to discard the applied changes?"));
                    return completed.size() + notResponding.size() > 0;
                },
                file);
        if (leave == QLatin1String("new"))
            page->form()->createNewToneButton->click();
        else
            page->form()->loadToneFileButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered, 30000);
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        QCOMPARE(completed.size() + notResponding.size(), 1);
        keyboard().setPersistentFault({});
        QSpinBox *knob = page->form()->melodyCutoffSpinBox;
        if (leave == QLatin1String("new")) {
            page->form()->melodyRadioButton->setChecked(true);
            page->form()->timberSelectOKPushButton->click();
        } else if (type == int(WaveLayout::Drum)) {
            knob = page->form()->instCutoffSpinBox;
        } else if (type == int(WaveLayout::HexLayer)) {
            knob = page->form()->layerCutoffSpinBox;
        }
        // Whatever was held is let through.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();

        QCOMPARE(boxTexts(page.get()), shownAtTheAnswer);
        QCOMPARE(page->toneModel().getEditMode(), ToneEditDelegate::EditLocal);
        QVERIFY(!page->form()->outputEditedToneFileButton->isEnabled());
        QVERIFY(!page->form()->releaseWavePushButton->isEnabled());
        QVERIFY(page->form()->waveLayout->acceptDrops());
        nuv::test::settleVelk();
        const int turned = keyboard().receivedMessages().size();
        knob->setValue(knob->value() == 10 ? 20 : 10);
        nuv::test::settleVelk();
        QCOMPARE(toneWritesSince(turned), 0);
        closeBoxes(page.get());
    }

    // The keyboard's download area asked, and the keyboard replugged (or found again)
    // before its answer: the page asked nothing on the new connection, the old one's
    // answer came empty, and Convert wrote a tone over the area with the success box. The
    // old answer is dropped, and the area is asked again on the new connection.
    void reconnectionWhileTheAreaIsAwaitedAsksAgain_data()
    {
        QTest::addColumn<bool>("replug");
        QTest::newRow("replug") << true;
        QTest::newRow("device search") << false;
    }
    void reconnectionWhileTheAreaIsAwaitedAsksAgain()
    {
        QFETCH(bool, replug);
        auto page = std::make_unique<Page>();
        page->form()->timberSelectOKPushButton->click();
        page->onAppInitializeFinished();
        QTRY_VERIFY_WITH_TIMEOUT(!page->downloadAreaAwaited(), 30000);
        QVERIFY(nuv::test::dropWave(
                page->form()->waveLayout,
                tonebuilder::fixtureWave(m_session.waves.path(), QStringLiteral("Area.wav"), 3), 60,
                64));
        const int size
                = page->form()->dataSizeLabel->text().section(QLatin1Char(' '), 0, 0).toInt();
        QVERIFY(size > 0);
        QVERIFY(page->form()->outputEditTargetToneFileButton->isEnabled());

        // The keyboard that comes back has less room than the tone needs.
        m_session.editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 0,
                                  unsigned(size - 1));
        const auto sizes = qScopeGuard([this] {
            m_session.editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000,
                                      3000000);
        });
        keyboard().setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        m_session.editor.clearCommands();
        page->onSuccessMidiDeviceConnection();
        QVERIFY(page->downloadAreaAwaited());
        QTRY_VERIFY_WITH_TIMEOUT(
                m_session.editor.commands().contains(ToneEditDelegate::CommandDownloadAreaMax),
                30000);

        // As the main window handles each: a search finds the keyboard again without a
        // word of its going.
        if (replug) {
            keyboard().unplug();
            comm()->close();
            page->onFailMidiDeviceConnection();
            keyboard().plugBack();
        }
        keyboard().setPersistentFault({});
        m_session.editor.clearCommands();
        QVERIFY(comm()->reopenDevice());
        page->onSuccessMidiDeviceConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!page->downloadAreaAwaited(), 30000);
        QVERIFY(m_session.editor.commands().contains(ToneEditDelegate::CommandDownloadAreaMax));
        QCOMPARE(page->downloadAreaMaxSize(), size - 1);
        QCOMPARE(page->form()->wavesNotAssignableLabel->text(), QStringLiteral("Not Available."));
        QVERIFY(!page->form()->outputEditTargetToneFileButton->isEnabled());
        page->form()->toneFileNameLineEdit->setText(QStringLiteral("OVER"));
        page->form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page->toneFileWorkRunning(); }, 30000));
        QVERIFY(!QFileInfo::exists(
                QDir(m_session.data.path()).filePath(QStringLiteral("OVER.ztn"))));
        QCOMPARE(boxTexts(page.get()), QStringList());
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestToneLoadCheck)
#include "tst_toneloadcheck.moc"
