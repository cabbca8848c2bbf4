#include "ConvertedCopies.h"
#include "DetachableTabWidget.h"
#include "HeldReads.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "SampleFileWriter.h"
#include "ShardedTestMain.h"
#include "ToneFixtures.h"
#include "ToneBuilderFixtures.h"
#include "WaveDrop.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QPointer>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSpinBox>
#include <QtTest>

#include <sndfile.h>

#include <functional>
#include <memory>
#include <utility>

namespace PS = nuv::lodge::sysex::PS;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using nuv::velk::data::WaveFileInfo;
using tonebuilder::areaOnKey;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;
using tonebuilder::selectOnly;

namespace {

const QString ShiftQuestion = QStringLiteral("Do you want to shift with inst parameters?");
const QString ResetQuestion = QStringLiteral("Do you want to reset inst parameters?");
const QString DiscardQuestion = QStringLiteral("Do you want to discard the applied changes?");
const QString FormatError = QStringLiteral("File Format Error");

// What reaches the page from the keyboard outside any question.
enum KeyboardResult { FreeSize, DownloadAreaSize, Reconnection, Disconnection };

// Every instrument's parameters as the tone holds them.
QByteArray instruments(Page &page)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (ushort psId = 0; psId < 24; ++psId)
        for (ushort key = 0; key < 128; ++key) {
            const uint v = tonebuilder::drumValue(page, psId, {key});
            hash.addData(reinterpret_cast<const char *>(&v), sizeof v);
        }
    return hash.result();
}

WaveArea *areaOver(Page &page, int key)
{
    for (WaveArea *area : tonebuilder::waveAreas(page))
        if (area->keyVelocityRange().keyLow <= key && key <= area->keyVelocityRange().keyHigh)
            return area;
    return nullptr;
}

QList<int> keys(Page &page)
{
    QList<int> out;
    for (WaveArea *area : tonebuilder::waveAreas(page))
        out << area->keyVelocityRange().keyLow;
    std::sort(out.begin(), out.end());
    return out;
}

// Gestures of the test, as the user's key press reaches the page: what runs while one is
// delivered runs inside the page's handler.
int gesturesUnderWay = 0;

void press(QWidget *widget, Qt::Key key)
{
    ++gesturesUnderWay;
    QTest::keyClick(widget, key);
    --gesturesUnderWay;
}

// Runs `meanwhile` under each Yes-or-No question of the page, then answers Yes once
// `ready` holds.
class WhileAsked : public QObject
{
public:
    explicit WhileAsked(std::function<void()> meanwhile, std::function<bool()> ready = {})
        : m_meanwhile(std::move(meanwhile))
        , m_ready(std::move(ready))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(5);
    }

    QStringList questions;
    // Times `meanwhile` ran inside a gesture's handler: a question that waits in an event
    // loop of its own.
    int insideAGesture = 0;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_answered.data() || !box->button(QMessageBox::Yes))
            return;
        if (box != m_seen.data()) {
            m_seen = box;
            insideAGesture += gesturesUnderWay;
            m_meanwhile();
        }
        if (m_ready && !m_ready())
            return;
        m_answered = box;
        questions << box->text();
        box->button(QMessageBox::Yes)->click();
    }

    std::function<void()> m_meanwhile;
    std::function<bool()> m_ready;
    QTimer m_timer;
    QPointer<QMessageBox> m_seen;
    QPointer<QMessageBox> m_answered;
};

// Answers every box of the page the way a user might, Yes or No at random; with each
// answer it may let the held reads go, so that what they held ends under the box.
class RandomAnswers : public QObject
{
public:
    RandomAnswers(QRandomGenerator &random, nuv::test::HeldReads &reads)
        : m_random(random)
        , m_reads(reads)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(2);
    }

    // Questions asked since the last take.
    QStringList take() { return std::exchange(m_asked, {}); }
    // Until no box is up, as a user answers before the next gesture.
    bool settle()
    {
        return QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 30000);
    }

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == m_answered.data())
            return;
        // A question left up while what the released reads held ends under it.
        if (box != m_seen.data()) {
            m_seen = box;
            m_waits = m_random.bounded(3) == 0 ? 25 : 0;
            if (m_waits)
                m_reads.releaseAll();
        }
        if (m_waits-- > 0)
            return;
        m_answered = box;
        if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
            m_asked << box->text();
            (m_random.bounded(2) ? yes : box->button(QMessageBox::No))->click();
        } else if (QAbstractButton *ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QRandomGenerator &m_random;
    nuv::test::HeldReads &m_reads;
    QTimer m_timer;
    QPointer<QMessageBox> m_seen;
    QPointer<QMessageBox> m_answered;
    int m_waits = 0;
    QStringList m_asked;
};

} // namespace

// What ends off the GUI thread (a conversion, an inspection) while the page asks a
// question is applied then, outside the handler that asked, and the answer acts on the
// page as it is when it comes: one gesture asks once, and the tone comes out as the same
// gestures make it with nothing converting. Reads of the sample files are held by the
// test, never timed.
class TestToneEditorQuestions : public tonebuilder::PageTest
{
    Q_OBJECT

    nuv::test::SimulatedAreas m_areas;

    QString plain(const QString &name, quint32 seed) { return wave(name, seed); }

    QString converted(const QString &name)
    {
        const QString path = QDir(m_session.waves.path()).filePath(name);
        if (!QFileInfo::exists(path))
            nuv::test::writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, 6000);
        return path;
    }

    QString damaged(const QString &name)
    {
        const QString path = QDir(m_session.waves.path()).filePath(name);
        nuv::test::writeFile(path, QByteArray("RIFF\x10\0\0\0WAVEjunk", 16) + QByteArray(64, 'x'));
        return path;
    }

    static void dropOn(Page &page, const QString &path, int key, bool await = true)
    {
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, key, 120, await));
    }

    // Drops a file whose read the test holds (or its copy's, `held`); true once a worker
    // waits at it.
    static bool dropHeld(Page &page, nuv::test::HeldReads &reads, const QString &path, int key,
                         const QString &held = QString())
    {
        const QString at = held.isEmpty() ? path : held;
        reads.hold(at);
        dropOn(page, path, key, false);
        return QTest::qWaitFor([&] { return reads.waiting(at); });
    }

    // The copy a drop of `source` makes, learnt on a page of its own; neither it nor the
    // store is left.
    QString copyToBeMade(const QString &source)
    {
        QString copy;
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            dropOn(page, source, 40);
            if (WaveArea *area = areaOnKey(page, 40))
                copy = area->DataPath().toLocalFile();
        }
        if (copy.isEmpty() || !QDir(QFileInfo(copy).path()).removeRecursively())
            return QString();
        clearStore();
        return copy;
    }

    // The steps of one seeded session of the three.
    static constexpr int RandomSteps = 80;

    void randomGesturesOfAFixedSeed(quint32 seed)
    {
        if (qEnvironmentVariableIsSet("BRIMLET_RANDOM_SEED"))
            QSKIP("the seed given runs in randomGesturesKeepThePageWhole alone");
        randomGestures(seed, RandomSteps);
    }

    void randomGestures(quint32 seed, int steps)
    {
        qInfo("seed %u, %d steps", seed, steps);
        QRandomGenerator random(seed);
        QStringList plains;
        QStringList converting;
        for (int n = 0; n < 4; ++n) {
            plains << plain(QStringLiteral("plain%1.wav").arg(n), quint32(40 + n));
            const QString path =
                    QDir(m_session.waves.path()).filePath(QStringLiteral("deep%1.wav").arg(n));
            nuv::test::writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1,
                                     3000 + 500 * n);
            converting << path;
        }
        converting << damaged(QStringLiteral("broken.wav"));
        const QString tonePath = QDir(m_session.data.path()).filePath(QStringLiteral("RANDOM.zdr"));

        Page page;
        nuv::test::HeldReads reads;
        RandomAnswers answers(random, reads);
        WaveLayout *layout = page.form()->waveLayout;
        choose(page, page.form()->drumRadioButton);
        int converts = 0;
        for (int step = 0; step < steps; ++step) {
            const QList<WaveArea *> all = tonebuilder::waveAreas(page);
            WaveArea *some = all.isEmpty() ? nullptr : all.at(int(random.bounded(all.size())));
            const int kind = int(random.bounded(100));
            const bool melody = layout->getTimbreType() == WaveLayout::Melody;
            if (kind < 30) {
                const bool deep = random.bounded(2);
                const QStringList &pool = deep ? converting : plains;
                const QString file = pool.at(int(random.bounded(pool.size())));
                if (deep && random.bounded(2))
                    reads.hold(file);
                const int key = int(random.bounded(128));
                dropOn(page, file, key, false);
            } else if (kind < 50 && some) {
                selectOnly(page, {some});
                static const Qt::Key arrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                                 Qt::Key_Down};
                QTest::keyClick(layout, arrows[random.bounded(4)],
                                random.bounded(3) == 0 ? Qt::ControlModifier : Qt::NoModifier);
            } else if (kind < 60 && some) {
                QList<WaveArea *> chosen;
                for (WaveArea *area : all)
                    if (random.bounded(3) == 0)
                        chosen << area;
                selectOnly(page, chosen.isEmpty() ? QList<WaveArea *> {some} : chosen);
                QTest::keyClick(layout, Qt::Key_Delete);
            } else if (kind < 70) {
                reads.releaseAll();
            } else if (kind < 75) {
                QCoreApplication::processEvents();
            } else if (kind < 80) {
                // Another tone type, by a new tone.
                page.form()->createNewToneButton->click();
                QVERIFY(answers.settle());
                if (page.form()->toneTimbreSelectWidget->isVisible()
                    || !page.form()->toneEditWidget->isVisible() || random.bounded(2))
                    choose(page, random.bounded(2) ? page.form()->melodyRadioButton
                                                   : page.form()->drumRadioButton);
            } else if (kind < 85 && QFileInfo::exists(tonePath)) {
                this->open(page, tonePath);
            } else if (kind < 89 && !melody && !all.isEmpty()) {
                // The user waits for the copies, then converts.
                reads.releaseAll();
                QVERIFY(nuv::test::awaitConversions(layout));
                closeBoxes(&page);
                QFile::remove(tonePath);
                const QStringList shown = tonebuilder::shownWaves(page);
                page.form()->toneFileNameLineEdit->setText(QStringLiteral("RANDOM"));
                page.form()->outputEditTargetToneFileButton->click();
                QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
                closeBoxes(&page);
                page.toneModel().cancelToWaitLoadCompleted();
                page.form()->releaseWavePushButton->click();
                if (QFileInfo::exists(tonePath)) {
                    ++converts;
                    QCOMPARE(this->open(page, tonePath), QStringList());
                    QCOMPARE(tonebuilder::shownWaves(page), shown);
                }
            }
            QVERIFY(answers.settle());
            const QStringList asked = answers.take();
            QCOMPARE(QSet<QString>(asked.begin(), asked.end()).size(), asked.size());
            if (step % 20 == 0)
                closeBoxes(&page);
        }
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(layout));
        closeBoxes(&page);
        QVERIFY2(converts > 0, "no tone written");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
        // Hex-layer tones are converted too.
        m_areas.install(m_session.keyboard);
        m_areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
    }
    void cleanupTestCase() { m_session.stop(); }
    void init() { clearStore(); }

    void resultEndingDuringAQuestionIsAppliedUnderIt_data()
    {
        QTest::addColumn<bool>("slow"); // the held file converts; else it is refused
        QTest::addColumn<int>("heldKey");
        QTest::addColumn<int>("plainKey");
        QTest::addColumn<bool>("deleteAll");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("formatErrors");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("moved, a refusal ends") << false << 48 << 36 << false << ShiftQuestion << 1
                                              << QList<int> {37};
        // The refused file's area was deleted by the user: nothing to tell of it.
        QTest::newRow("deleted, a refusal ends") << false << 48 << 36 << true << ResetQuestion << 0
                                                << QList<int> {};
        QTest::newRow("moved, a copy ends") << true << 36 << 48 << false << ShiftQuestion << 0
                                           << QList<int> {36, 49};
    }

    void resultEndingDuringAQuestionIsAppliedUnderIt()
    {
        QFETCH(bool, slow);
        QFETCH(int, heldKey);
        QFETCH(int, plainKey);
        QFETCH(bool, deleteAll);
        QFETCH(QString, question);
        QFETCH(int, formatErrors);
        QFETCH(QList<int>, after);
        const QString held = slow ? converted(QStringLiteral("slow.wav"))
                                  : damaged(QStringLiteral("damaged.wav"));
        const auto gestures = [&](Page &page, bool converting, QByteArray &tone) {
            choose(page, page.form()->drumRadioButton);
            dropOn(page, plain(QStringLiteral("plain.wav"), 3), plainKey);
            selectOnly(page, {areaOnKey(page, plainKey)});
            page.form()->instCutoffSpinBox->setValue(20);
            page.form()->instCoarseTuneSpinBox->setValue(5);
            nuv::test::HeldReads reads;
            if (converting) {
                QVERIFY(dropHeld(page, reads, held, heldKey));
            } else if (slow) {
                // What the copy would be, taken as it is.
                dropOn(page, plain(QStringLiteral("other.wav"), 4), heldKey);
            }
            selectOnly(page, deleteAll ? tonebuilder::waveAreas(page)
                                       : QList<WaveArea *> {areaOnKey(page, plainKey)});
            // What the held read held ends while the question is up, and is applied
            // before the answer; the answer takes the areas as they are then.
            WaveLayout *layout = page.form()->waveLayout;
            WhileAsked answerer([&] { reads.release(held); },
                                [&] { return !layout->isConverting(); });
            press(page.form()->waveLayout, deleteAll ? Qt::Key_Delete : Qt::Key_Right);
            QTRY_COMPARE(answerer.questions.size(), 1);
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(answerer.questions, QStringList {question});
            QCOMPARE(answerer.insideAGesture, 0);
            QCOMPARE(keys(page), after);
            QCOMPARE(boxTexts(&page).count(FormatError), converting ? formatErrors : 0);
            closeBoxes(&page);
            tone = instruments(page);
        };
        QByteArray reference;
        {
            Page page;
            gestures(page, false, reference);
        }
        clearStore();
        QByteArray tone;
        Page page;
        gestures(page, true, tone);
        QCOMPARE(tone, reference);
    }

    void shiftAnsweredWhileConversionsEndKeepsTheInstrument_data()
    {
        QTest::addColumn<bool>("converting");
        QTest::addColumn<int>("endingKey"); // whose conversion ends under the question
        QTest::newRow("nothing converting") << false << 0;
        QTest::newRow("the other wave's ends") << true << 36;
        QTest::newRow("the moved wave's ends") << true << 48;
    }

    // Drum, a wave on 36 and one on 48 converting, Coarse Tune 5 on 48, that wave moved
    // one key right: a conversion ends under the shift question, Yes, the other ends,
    // Convert. The tone holds the instrument on 49 as with nothing converting.
    void shiftAnsweredWhileConversionsEndKeepsTheInstrument()
    {
        QFETCH(bool, converting);
        QFETCH(int, endingKey);
        const QString a = converting ? converted(QStringLiteral("shiftA.wav"))
                                     : plain(QStringLiteral("plainA.wav"), 11);
        const QString b = converting ? converted(QStringLiteral("shiftB.wav"))
                                     : plain(QStringLiteral("plainB.wav"), 12);
        QString tone;
        {
            Page page;
            WaveLayout *layout = page.form()->waveLayout;
            choose(page, page.form()->drumRadioButton);
            nuv::test::HeldReads reads;
            reads.hold(a);
            reads.hold(b);
            dropOn(page, a, 36, false);
            dropOn(page, b, 48, false);
            if (converting)
                QVERIFY(QTest::qWaitFor([&] { return reads.waiting(a) || reads.waiting(b); }));
            selectOnly(page, {areaOnKey(page, 48)});
            page.form()->instCoarseTuneSpinBox->setValue(5);
            WhileAsked asking([&] {
                if (!converting)
                    return;
                // One worker converts them in turn: the moved wave's ends after the other's.
                if (endingKey == 36)
                    reads.release(a);
                else
                    reads.releaseAll();
                const int at = endingKey == 36 ? 36 : 49;
                QVERIFY(QTest::qWaitFor([&] { return !areaOnKey(page, at)->isConverting(); },
                                        30000));
            });
            press(layout, Qt::Key_Right);
            QTRY_COMPARE(asking.questions, QStringList {ShiftQuestion});
            reads.releaseAll();
            QVERIFY(nuv::test::awaitConversions(layout));
            QCOMPARE(keys(page), (QList<int> {36, 49}));
            QCOMPARE(page.form()->instCoarseTuneSpinBox->value(), 5);
            tone = convert(page, QStringLiteral("SHIFTED"));
            QVERIFY(QFileInfo(tone).isFile());
            closeBoxes(&page);
        }
        clearStore();
        Page page;
        choose(page, page.form()->melodyRadioButton);
        QCOMPARE(open(page, tone), QStringList());
        QCOMPARE(tonebuilder::drumValue(page, 5, {49}), 2560u);
        QCOMPARE(tonebuilder::drumValue(page, 5, {48}), 0u);
    }

    // Two waves moved at once, one of them refused under the shift question: the answer
    // was for both moves, so the one left is asked about again, and shifted on its Yes.
    void shiftAskedAgainWhenItsMovesChangedUnderIt()
    {
        const QString held = damaged(QStringLiteral("moved.wav"));
        Page page;
        WaveLayout *layout = page.form()->waveLayout;
        choose(page, page.form()->drumRadioButton);
        dropOn(page, plain(QStringLiteral("kept.wav"), 5), 36);
        selectOnly(page, {areaOnKey(page, 36)});
        page.form()->instCoarseTuneSpinBox->setValue(5);
        nuv::test::HeldReads reads;
        QVERIFY(dropHeld(page, reads, held, 48));
        selectOnly(page, tonebuilder::waveAreas(page));
        WhileAsked asking([&] { reads.releaseAll(); }, [&] { return !layout->isConverting(); });
        press(layout, Qt::Key_Right);
        QTRY_COMPARE(asking.questions, (QStringList {ShiftQuestion, ShiftQuestion}));
        QCOMPARE(keys(page), QList<int> {37});
        QCOMPARE(tonebuilder::drumValue(page, 5, {37}), 2560u);
        QCOMPARE(tonebuilder::drumValue(page, 5, {36}), 0u);
        QCOMPARE(boxTexts(&page).count(FormatError), 1);
        closeBoxes(&page);
    }

    void tornOffWindowTakesNothingWhileThePageAsks_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("gesture");
        for (const char *asked : {"new", "open", "shift", "error"})
            for (const char *gesture : {"convert", "knob", "drop"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(asked),
                                                                      QLatin1String(gesture))))
                        << QString::fromLatin1(asked) << QString::fromLatin1(gesture);
    }

    // New's question, the Open dialog, the shift question and an application-modal error
    // box block the page's torn-off Wave window as they block the page: Convert, a knob and
    // a drop there are refused while it is up, and taken once it is answered.
    void tornOffWindowTakesNothingWhileThePageAsks()
    {
        QFETCH(QString, asked);
        QFETCH(QString, gesture);
        const QString tone = QDir(m_session.data.path()).filePath(QStringLiteral("TORN.zdr"));
        QFile::remove(tone);
        Page page;
        drumPage(page);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("TORN"));
        nuv::lodge::gui::DetachableTabWidget *tabs = page.form()->tabWidget;
        const int wave = tabs->indexOf(page.form()->tabWave);
        tabs->detachTab(wave, true);
        QWidget *tornOff = tabs->getWidget(wave);
        WaveLayout *layout = page.form()->waveLayout;
        QPushButton *convert = page.form()->outputEditTargetToneFileButton;
        QSpinBox *knob = page.form()->instCoarseTuneSpinBox;
        QVERIFY(tornOff->isWindow() && tornOff != page.window());
        for (QWidget *control : {static_cast<QWidget *>(layout), static_cast<QWidget *>(convert),
                                 static_cast<QWidget *>(knob)})
            QCOMPARE(control->window(), tornOff);
        QVERIFY(convert->isEnabled() && knob->isEnabled());
        const int coarse = knob->value();
        const uint cent = tonebuilder::drumValue(page, 5, {36});
        const QString sample = plain(QStringLiteral("torn.wav"), 21);
        // The gesture as the user makes it in the torn-off window; true once it was taken.
        const auto act = [&] {
            if (gesture == QLatin1String("convert")) {
                QTest::mouseClick(convert, Qt::LeftButton);
                if (!QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000))
                    return false;
                if (!QFileInfo::exists(tone))
                    return false;
                closeBoxes(&page);
                page.toneModel().cancelToWaitLoadCompleted();
                return true;
            }
            if (gesture == QLatin1String("knob")) {
                QTest::keyClick(knob, Qt::Key_Up);
                return knob->value() == coarse + 1 && tonebuilder::drumValue(page, 5, {36}) != cent;
            }
            dropOn(page, sample, 60);
            return areaOnKey(page, 60) != nullptr;
        };
        QPointer<QWidget> question;
        if (asked == QLatin1String("new")) {
            page.form()->createNewToneButton->click();
            question = page.findChild<QMessageBox *>();
        } else if (asked == QLatin1String("open")) {
            page.form()->loadToneFileButton->click();
            question = page.findChild<nuv::lodge::gui::FolderListingDialog *>();
        } else if (asked == QLatin1String("shift")) {
            selectOnly(page, {areaOnKey(page, 38)});
            press(layout, Qt::Key_Right);
            question = page.findChild<QMessageBox *>();
            selectOnly(page, {areaOnKey(page, 36)});
        } else {
            // A file that is no tone, chosen in the Open dialog: its box, not a question.
            const QString broken = QDir(m_session.data.path()).filePath(QStringLiteral("BROKEN.zdr"));
            QVERIFY(nuv::test::writeFile(broken, QByteArray(300, '\x5a')));
            ModalAnswerer chooser;
            chooser.fileAnswers << broken;
            chooser.questionsOnly = true;
            page.form()->loadToneFileButton->click();
            QVERIFY(chooser.answerShown());
            QTRY_VERIFY_WITH_TIMEOUT(!page.toneFileWorkRunning(), 30000);
            question = page.findChild<QMessageBox *>();
            QVERIFY(question);
            QCOMPARE(static_cast<QMessageBox *>(question.data())->text(), FormatError);
        }
        QVERIFY(question && question->isVisible());
        QVERIFY(!act());
        QVERIFY(!QFileInfo::exists(tone));
        QCOMPARE(knob->value(), coarse);
        QCOMPARE(tonebuilder::drumValue(page, 5, {36}), cent);
        QVERIFY(!areaOnKey(page, 60));
        // Answered so that the tone stays as it was.
        if (auto *box = qobject_cast<QMessageBox *>(question.data()))
            (box->button(QMessageBox::No) ? box->button(QMessageBox::No)
                                          : box->button(QMessageBox::Ok))->click();
        else
            static_cast<QDialog *>(question.data())->reject();
        QTRY_VERIFY(!question || !question->isVisible());
        // The torn-off window waits with the page until the answer has been told.
        QTRY_VERIFY(tornOff->isEnabled());
        // No keeps the wave moved, its instrument left behind.
        QCOMPARE(keys(page), (QList<int> {36, asked == QLatin1String("shift") ? 39 : 38}));
        QVERIFY(act());
    }

    // A page that ends with its Wave tab torn off takes the window and every control in it
    // along, at once (a quit runs no loop after), also while a question holds the window.
    void tornOffWindowGoesWithThePage_data()
    {
        QTest::addColumn<bool>("asking");
        QTest::newRow("idle") << false;
        QTest::newRow("New's question up") << true;
    }
    void tornOffWindowGoesWithThePage()
    {
        QFETCH(bool, asking);
        auto page = std::make_unique<Page>();
        drumPage(*page);
        nuv::lodge::gui::DetachableTabWidget *tabs = page->form()->tabWidget;
        tabs->detachTab(tabs->indexOf(page->form()->tabWave), true);
        tabs->detachTab(tabs->indexOf(page->form()->tabDSP), false);
        QPointer<QSpinBox> knob = page->form()->instCoarseTuneSpinBox;
        QPointer<QWidget> tornOff = knob->window();
        QPointer<QWidget> dsp = page->form()->dspAlgorithmComboBox->window();
        QVERIFY(tornOff != page->window() && dsp != page->window() && tornOff != dsp);
        QTest::keyClick(knob, Qt::Key_Up);
        if (asking) {
            page->form()->createNewToneButton->click();
            QTRY_VERIFY(!tornOff->isEnabled());
        }
        page.reset();
        QVERIFY(!tornOff);
        QVERIFY(!dsp);
        QVERIFY(!knob);
    }

    // The keyboard's load answers that come while the page asks are shown then, outside
    // the handler that asked, and the answer still moves the wave.
    void keyboardAnswerDuringAQuestionIsShownUnderIt()
    {
        const QString words = QStringLiteral("Keyboard is not responding\nLoad the file into HVK "
                                             "again once it answers.");
        Page page;
        drumPage(page);
        QStringList shownMeanwhile;
        WhileAsked asking([&] {
            Q_EMIT page.toneModel().keyboardNotResponding();
            shownMeanwhile = boxTexts(&page);
        });
        press(page.form()->waveLayout, Qt::Key_Right);
        QTRY_COMPARE(asking.questions, QStringList {ShiftQuestion});
        QCOMPARE(asking.insideAGesture, 0);
        QCOMPARE(shownMeanwhile.count(words), 1);
        QCOMPARE(boxTexts(&page).count(words), 1);
        QVERIFY(areaOnKey(page, 37));
        QVERIFY(!areaOnKey(page, 36));
    }

    // The same while the Open dialog is up: the keyboard's word is shown then, and the
    // file chosen after it opens.
    void keyboardAnswerDuringTheOpenDialogIsShownUnderIt()
    {
        const QString words = QStringLiteral("Keyboard is not responding\nLoad the file into HVK "
                                             "again once it answers.");
        QString tone;
        {
            Page page;
            drumPage(page);
            tone = convert(page, QStringLiteral("UNDER"));
            page.form()->releaseWavePushButton->click();
            closeBoxes(&page);
        }
        clearStore();
        Page page;
        choose(page, page.form()->melodyRadioButton);
        int inside = -1;
        QTimer::singleShot(0, &page, [&] {
            inside = gesturesUnderWay;
            Q_EMIT page.toneModel().keyboardNotResponding();
            // A dialog waited in is let go, or the click would never return.
            if (inside)
                if (auto *dialog = page.findChild<nuv::lodge::gui::FolderListingDialog *>())
                    dialog->reject();
        });
        ++gesturesUnderWay;
        page.form()->loadToneFileButton->click();
        --gesturesUnderWay;
        QTRY_VERIFY(inside >= 0);
        QCOMPARE(inside, 0);
        QCOMPARE(boxTexts(&page), QStringList {words});
        auto *dialog = page.findChild<nuv::lodge::gui::FolderListingDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        ModalAnswerer::choose(dialog, tone);
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        QCOMPARE(page.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        QCOMPARE(keys(page), (QList<int> {36, 38}));
        QCOMPARE(boxTexts(&page), QStringList {words});
    }

    // A user's session of gestures in a seeded order, with conversions held and let go
    // at random, under the sanitizer: no gesture asks a question twice, and each tone
    // Convert writes opens again with the waves the page showed. Only the new tone's
    // question is answered either way. Three seeds of a third of the steps each, so that
    // each falls in a shard of its own; another seed, to look for what these do not
    // reach, runs for all their steps in the first: BRIMLET_RANDOM_SEED=S.
    void randomGesturesKeepThePageWhole()
    {
        bool given = false;
        const quint32 other = qEnvironmentVariable("BRIMLET_RANDOM_SEED").toUInt(&given);
        randomGestures(given ? other : 106, given ? 3 * RandomSteps : RandomSteps);
    }
    void randomGesturesOfASecondSeedKeepThePageWhole() { randomGesturesOfAFixedSeed(2026); }
    void randomGesturesOfAThirdSeedKeepThePageWhole() { randomGesturesOfAFixedSeed(5055); }

    void keyboardResultDuringAQuestionIsTakenUnderIt_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("free size") << int(FreeSize);
        QTest::newRow("download area size") << int(DownloadAreaSize);
        QTest::newRow("reconnection") << int(Reconnection);
        QTest::newRow("disconnection") << int(Disconnection);
    }

    // The keyboard's sizes and its coming and going reach the page while it asks: taken
    // then, once each, outside the handler that asked; the answer still moves the wave.
    void keyboardResultDuringAQuestionIsTakenUnderIt()
    {
        QFETCH(int, result);
        const unsigned free = 2500000;
        const unsigned area = 2000000;
        Page page;
        drumPage(page);
        QTRY_VERIFY(!page.freeSizeAwaited() && !page.downloadAreaAwaited());
        m_session.editor.setSizes(4000000, 4000000 - free, area);
        const auto sizes = qScopeGuard([this] { m_session.editor.setSizes(4000000, 1000000, 3000000); });
        const QString freeText = QString::number(free) + QStringLiteral(" Byte");
        const auto taken = [&] {
            return result == Reconnection || result == DownloadAreaSize
                    ? page.downloadAreaMaxSize() == int(area)
                    : page.form()->freeSpaceLabel->text() == freeText;
        };
        QVERIFY(!taken());

        bool takenWhileAsked = false;
        WhileAsked asking([&] {
            switch (result) {
            case FreeSize: page.updateFreeSize(); break;
            case DownloadAreaSize: page.updateDwlAreaSize(); break;
            case Reconnection: page.onSuccessMidiDeviceConnection(); break;
            default: page.onFailMidiDeviceConnection(); break;
            }
            // The keyboard's answer, taken while the question is up.
            takenWhileAsked = QTest::qWaitFor(taken, 30000);
        });
        press(page.form()->waveLayout, Qt::Key_Right);
        QTRY_COMPARE(asking.questions, QStringList {ShiftQuestion});
        QCOMPARE(asking.insideAGesture, 0);
        QVERIFY(takenWhileAsked);
        QVERIFY(!page.freeSizeAwaited() && !page.downloadAreaAwaited());
        QVERIFY(areaOnKey(page, 37));
        QVERIFY(!areaOnKey(page, 36));
    }

    // The keyboard and the mouse on the layout, a drop and a start whose copy is gone
    // read no sample file on the GUI thread, the file being converted least of all.
    void gesturesReadNoSampleFileOnTheGuiThread()
    {
        const QString source = converted(QStringLiteral("held.wav"));
        QString copy;
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            WaveLayout *layout = page.form()->waveLayout;
            dropOn(page, plain(QStringLiteral("taken.wav"), 5), 60);
            nuv::test::HeldReads reads;
            const int before = WaveFileInfo::guiThreadReads();
            QVERIFY(dropHeld(page, reads, source, 40));
            for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Right, Qt::Key_Left}) {
                ModalAnswerer no(QMessageBox::No);
                QTest::keyClick(layout, Qt::Key(key));
                no.answerShown();
            }
            for (WaveArea *area : tonebuilder::waveAreas(page)) {
                const QPoint at = layout->mapFromScene(area->sceneBoundingRect().center());
                QTest::mouseMove(layout->viewport(), at);
                QTest::mouseMove(layout->viewport(), at + QPoint(1, 0));
            }
            QCOMPARE(WaveFileInfo::guiThreadReads(), before);
            reads.releaseAll();
            QVERIFY(nuv::test::awaitConversions(layout));
            QCOMPARE(WaveFileInfo::guiThreadReads(), before);
            WaveArea *area = areaOnKey(page, 40);
            QVERIFY(area && !area->isConverting());
            copy = area->DataPath().toLocalFile();
            closeBoxes(&page);
            // The next start restores the converted wave alone.
            ModalAnswerer yes(QMessageBox::Yes);
            selectOnly(page, {areaOnKey(page, 60)});
            QTest::keyClick(layout, Qt::Key_Delete);
            QVERIFY(yes.answerShown());
            QVERIFY(!areaOnKey(page, 60));
        }
        QVERIFY(QDir(QFileInfo(copy).path()).removeRecursively());

        Page page;
        nuv::test::HeldReads reads;
        reads.hold(source);
        const int before = WaveFileInfo::guiThreadReads();
        page.onAppInitializeFinished();
        QCOMPARE(WaveFileInfo::guiThreadReads(), before);
        WaveArea *area = areaOnKey(page, 40);
        QVERIFY(area && area->isConverting());
        QTRY_VERIFY(reads.waiting(source));
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(area->DataPath().toLocalFile(), copy);
        QVERIFY(QFileInfo(copy).isFile());
    }

    void silentShareHoldsNoLayerShownOrListen_data()
    {
        QTest::addColumn<bool>("listen"); // else a hex layer is shown again
        QTest::newRow("hex layer shown") << false;
        QTest::newRow("listen") << true;
    }

    // With the share of the waves silent (every stat, open and read of them held off the
    // GUI thread, never answered), a hex layer shown again and a Listen make no call on
    // them from the GUI thread and the window answers; once the share answers, the layer
    // shows its waves, the player is handed the wave's bytes (never its name, which it
    // would open on the GUI thread), and the tone is the one written before.
    void silentShareHoldsNoLayerShownOrListen()
    {
        QFETCH(bool, listen);
        const QString first = plain(QStringLiteral("silent1.wav"), 21);
        const QString second = plain(QStringLiteral("silent2.wav"), 22);
        const QString name = QStringLiteral("SILENT");
        const auto showLayer = [](Page &page, int layer) {
            page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                    ->click();
        };
        Page page;
        choose(page, listen ? page.form()->drumRadioButton : page.form()->hexLayerRadioButton);
        dropOn(page, first, 36);
        if (!listen)
            showLayer(page, 1);
        dropOn(page, second, 48);
        if (!listen)
            showLayer(page, 0);
        const QString tone = convert(page, name);
        const QByteArray written = nuv::test::tone::readAll(tone);
        QVERIFY(!written.isEmpty());
        QVERIFY(QFile::remove(tone));
        QCOMPARE(boxTexts(&page), QStringList());
        page.form()->releaseWavePushButton->click();
        if (listen)
            selectOnly(page, {areaOnKey(page, 36)});
        const QString played = listen ? first : second;

        nuv::test::HeldReads reads;
        reads.hold(first);
        reads.hold(second);
        const int before = WaveFileInfo::guiThreadReads();
        if (listen)
            page.form()->instListenButton->click();
        else
            showLayer(page, 1);
        QCOMPARE(WaveFileInfo::guiThreadReads(), before);
        QTRY_VERIFY(reads.waiting(played));
        bool answered = false;
        QTimer::singleShot(0, &page, [&] { answered = true; });
        QTRY_VERIFY(answered);
        const int shown = listen ? 2 : 1;
        QCOMPARE(tonebuilder::waveAreas(page).size(), shown);
        reads.releaseAll();
        if (listen) {
            QTRY_VERIFY(page.player().mediaStream());
            QCOMPARE(page.player().media().request().url(), QUrl::fromLocalFile(first));
            const auto *bytes = qobject_cast<const QBuffer *>(page.player().mediaStream());
            QVERIFY(bytes);
            QCOMPARE(bytes->data(), nuv::test::tone::readAll(first));
            page.player().stop();
        } else {
            QTRY_VERIFY(!reads.waiting(played));
            showLayer(page, 0);
        }
        QCOMPARE(WaveFileInfo::guiThreadReads(), before);
        QCOMPARE(boxTexts(&page), QStringList());
        QCOMPARE(tonebuilder::waveAreas(page).size(), shown);
        QCOMPARE(nuv::test::tone::readAll(convert(page, name)), written);
        QVERIFY(QFile::remove(tone));
        page.form()->releaseWavePushButton->click();
    }

    void listenStillReadPlaysNothingOnceTheUserWentOn_data()
    {
        QTest::addColumn<bool>("discard"); // else another wave is selected
        QTest::newRow("another wave selected") << false;
        QTest::newRow("tone discarded by New") << true;
    }

    // A Listen whose wave a silent share still holds plays nothing once the user has gone
    // on (another wave selected, or the tone discarded): the player is handed only what
    // the user asked for last, and a Listen asked after it plays its own wave.
    void listenStillReadPlaysNothingOnceTheUserWentOn()
    {
        QFETCH(bool, discard);
        const QString first = plain(QStringLiteral("heard1.wav"), 23);
        const QString second = plain(QStringLiteral("heard2.wav"), 24);
        Page page;
        choose(page, page.form()->drumRadioButton);
        dropOn(page, first, 36);
        dropOn(page, second, 48);
        selectOnly(page, {areaOnKey(page, 36)});

        nuv::test::HeldReads reads;
        reads.hold(first);
        page.form()->instListenButton->click();
        QTRY_VERIFY(reads.waiting(first));
        if (discard) {
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            QVERIFY(yes.answerShown());
            QCOMPARE(yes.texts, QStringList {DiscardQuestion});
            QVERIFY(tonebuilder::waveAreas(page).isEmpty());
        } else {
            selectOnly(page, {areaOnKey(page, 48)});
        }
        // Every file the player is handed from here on: the Listen asked after this one is
        // answered after it, so the second wave playing means the first's answer came.
        QList<QUrl> handed;
        connect(&page.player(), &QMediaPlayer::mediaChanged, &page,
                [&handed](const QMediaContent &media) { handed << media.request().url(); });
        reads.releaseAll();
        QTRY_VERIFY(!reads.waiting(first));

        if (discard) {
            choose(page, page.form()->drumRadioButton);
            dropOn(page, second, 48);
            selectOnly(page, {areaOnKey(page, 48)});
        }
        page.form()->instListenButton->click();
        QTRY_VERIFY(page.player().mediaStream());
        QCOMPARE(page.player().media().request().url(), QUrl::fromLocalFile(second));
        QVERIFY2(!handed.contains(QUrl::fromLocalFile(first)), "the Listen left behind played");
        page.player().stop();
    }

    void startAndOpenReadNoSampleFileOnTheGuiThread_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("melody") << int(WaveLayout::Melody);
        QTest::newRow("drum") << int(WaveLayout::Drum);
        QTest::newRow("hex layer") << int(WaveLayout::HexLayer);
    }

    // A start whose waves are all there, a file taken as it is and a converted copy (on a
    // hex-layer tone a layer not shown), shows the page without reading them on the GUI
    // thread, and an Open reads none of the waves it writes; the tone written after each
    // is the one written before.
    void startAndOpenReadNoSampleFileOnTheGuiThread()
    {
        QFETCH(int, type);
        const auto layoutType = WaveLayout::TimbreType(type);
        const bool hex = layoutType == WaveLayout::HexLayer;
        const int low = layoutType == WaveLayout::Drum ? 36 : 0;
        const int dropKey = layoutType == WaveLayout::Drum ? 40 : 80;
        const QString taken = plain(QStringLiteral("startplain.wav"), 8);
        const QString source = converted(QStringLiteral("startdeep.wav"));
        const QString name = QStringLiteral("START");
        const auto showLayer = [](Page &page, int layer) {
            page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                    ->click();
        };
        QString copy;
        QByteArray written;
        {
            Page page;
            choose(page, layoutType == WaveLayout::Drum  ? page.form()->drumRadioButton
                               : hex                     ? page.form()->hexLayerRadioButton
                                                         : page.form()->melodyRadioButton);
            ModalAnswerer unasked(QMessageBox::No);
            if (layoutType == WaveLayout::Melody) {
                // A drop would fill the whole plane.
                WaveArea::KeyVelocityRange range {0, 59, 0, 127};
                QUrl url = QUrl::fromLocalFile(taken);
                QVERIFY(page.form()->waveLayout->addWaveArea(range, url));
            } else {
                dropOn(page, taken, low);
            }
            if (hex)
                showLayer(page, 1);
            dropOn(page, source, dropKey);
            QVERIFY(areaOver(page, dropKey));
            copy = areaOver(page, dropKey)->DataPath().toLocalFile();
            QVERIFY(copy != source);
            QCOMPARE(unasked.texts, QStringList());
            if (hex)
                showLayer(page, 0);
            const QString tone = convert(page, name);
            written = nuv::test::tone::readAll(tone);
            QVERIFY(!written.isEmpty());
            QVERIFY(QFile::remove(tone));
            page.form()->releaseWavePushButton->click();
        }

        const QString tone = QDir(m_session.data.path()).filePath(name + (hex ? QStringLiteral(".zlt")
                : layoutType == WaveLayout::Drum ? QStringLiteral(".zdr") : QStringLiteral(".ztn")));
        Page page;
        WaveLayout *layout = page.form()->waveLayout;
        {
            nuv::test::HeldReads reads;
            reads.hold(taken);
            reads.hold(copy);
            const int before = WaveFileInfo::guiThreadReads();
            page.onAppInitializeFinished();
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            QCOMPARE(WaveFileInfo::guiThreadReads(), before);
            QVERIFY(layout->isConverting());
            QTRY_VERIFY(reads.waiting(taken) || reads.waiting(copy));
            reads.releaseAll();
            QVERIFY(nuv::test::awaitConversions(layout));
            QCOMPARE(WaveFileInfo::guiThreadReads(), before);
        }
        QVERIFY(QTest::qWaitFor([&page] { return !page.downloadAreaAwaited(); }, 5000));
        QCOMPARE(boxTexts(&page), QStringList());
        if (hex)
            showLayer(page, 1);
        // The copy still names the file it was made of.
        QVERIFY(areaOver(page, dropKey));
        QCOMPARE(areaOver(page, dropKey)->convertedFrom(), QUrl::fromLocalFile(source));
        if (hex)
            showLayer(page, 0);
        QCOMPARE(nuv::test::tone::readAll(convert(page, name)), written);
        page.form()->releaseWavePushButton->click();

        const int before = WaveFileInfo::guiThreadReads();
        QCOMPARE(open(page, tone), QStringList());
        QCOMPARE(WaveFileInfo::guiThreadReads(), before);
        QVERIFY(!layout->isConverting());
        QVERIFY(QFile::remove(tone));
        QCOMPARE(nuv::test::tone::readAll(convert(page, name)), written);
    }

    void copyOfADiscardedConversionGoesUnlessADropTakesIt_data()
    {
        QTest::addColumn<bool>("dropAgain");
        QTest::newRow("dropped again") << true;
        QTest::newRow("not dropped again") << false;
    }

    // A deleted area's conversion that had written its copy all the same: a drop of the
    // same file that finds that copy keeps it for the new area; with none, the copy goes
    // once the conversions are over.
    void copyOfADiscardedConversionGoesUnlessADropTakesIt()
    {
        QFETCH(bool, dropAgain);
        const QString source = converted(dropAgain ? QStringLiteral("twice.wav")
                                                   : QStringLiteral("unwanted.wav"));
        const QString copy = copyToBeMade(source);
        QVERIFY(!copy.isEmpty());

        Page page;
        choose(page, page.form()->drumRadioButton);
        nuv::test::HeldReads reads;
        // Held as the copy's facts are read, once it is written.
        QVERIFY(dropHeld(page, reads, source, 40, copy));
        {
            ModalAnswerer yes(QMessageBox::Yes);
            selectOnly(page, {areaOnKey(page, 40)});
            QTest::keyClick(page.form()->waveLayout, Qt::Key_Delete);
            QVERIFY(yes.answerShown());
            QVERIFY(!areaOnKey(page, 40));
        }
        QVERIFY(QFileInfo(copy).isFile());
        if (!dropAgain) {
            reads.releaseAll();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QTRY_VERIFY(!QFileInfo::exists(copy));
            QCOMPARE(boxTexts(&page), QStringList());
            return;
        }
        // Dropped while the first conversion still holds the copy: the second finds it there,
        // whichever end is taken first.
        dropOn(page, source, 50, false);
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        WaveArea *area = areaOnKey(page, 50);
        QVERIFY(area && !area->isConverting());
        QCOMPARE(area->DataPath().toLocalFile(), copy);
        QVERIFY(QFileInfo(copy).isFile());
    }

    // A wave dropped on a hex layer, still converting when the user shows another layer
    // and deletes an area there: the hidden layer's wave is made all the same.
    void hiddenLayersConversionOutlivesADeleteElsewhere()
    {
        const QString source = converted(QStringLiteral("hidden.wav"));
        const auto showLayer = [](Page &page, int layer) {
            page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                    ->click();
        };
        Page page;
        WaveLayout *layout = page.form()->waveLayout;
        choose(page, page.form()->hexLayerRadioButton);
        nuv::test::HeldReads reads;
        QVERIFY(dropHeld(page, reads, source, 40));
        showLayer(page, 1);
        QVERIFY(!areaOver(page, 40));
        // The held conversion goes on until released: a wait for the layout's conversions
        // would run out.
        dropOn(page, plain(QStringLiteral("elsewhere.wav"), 9), 60, false);
        QTRY_VERIFY(areaOver(page, 60));
        {
            ModalAnswerer yes(QMessageBox::Yes);
            selectOnly(page, {areaOver(page, 60)});
            QTest::keyClick(layout, Qt::Key_Delete);
            // Its question, where it asks one.
            yes.answerShown();
        }
        QVERIFY(!areaOver(page, 60));
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(layout));
        QCOMPARE(boxTexts(&page), QStringList());
        showLayer(page, 0);
        QVERIFY(nuv::test::awaitConversions(layout));
        WaveArea *area = areaOver(page, 40);
        QVERIFY(area);
        QVERIFY(!area->isConverting());
        QCOMPARE(area->convertedFrom(), QUrl::fromLocalFile(source));
        QVERIFY(area->DataPath() != QUrl::fromLocalFile(source));
        QVERIFY(QFileInfo(area->DataPath().toLocalFile()).isFile());
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // The copies are dropped once the store is written; a drop of the same file made while
    // it is written finds the discarded copy, which stays for its area.
    void copyFoundWhileTheStoreIsWrittenStays()
    {
        const QString source = converted(QStringLiteral("found.wav"));
        const QString copy = copyToBeMade(source);
        QVERIFY(!copy.isEmpty());

        Page page;
        choose(page, page.form()->drumRadioButton);
        WaveLayout *layout = page.form()->waveLayout;
        nuv::test::HeldReads reads;
        QVERIFY(dropHeld(page, reads, source, 40, copy));
        {
            ModalAnswerer yes(QMessageBox::Yes);
            selectOnly(page, {areaOnKey(page, 40)});
            QTest::keyClick(layout, Qt::Key_Delete);
            QVERIFY(yes.answerShown());
        }
        // The discarded conversion ends with its copy written; the store's write waits.
        const QString store = tonebuilder::lastEditStorePath();
        reads.hold(store);
        reads.release(copy);
        QVERIFY(nuv::test::awaitConversions(layout));
        QVERIFY(QTest::qWaitFor([&] { return reads.waiting(store); }));
        reads.hold(copy);
        dropOn(page, source, 50, false);
        QVERIFY(QTest::qWaitFor([&] { return reads.waiting(copy); }));
        // The write ends while the new area's conversion holds the copy it found.
        reads.release(store);
        QVERIFY(page.store().flush());
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(layout));
        WaveArea *area = areaOnKey(page, 50);
        QVERIFY(area && !area->isConverting());
        QCOMPARE(area->DataPath().toLocalFile(), copy);
        QVERIFY(QFileInfo(copy).isFile());
        QCOMPARE(boxTexts(&page), QStringList());
    }

    // A delete whose question ends with no answer (as a quit ends it) is taken back, after
    // the wave's conversion ended under the question: the wave is back, and takes its copy.
    void deleteTakenBackAfterItsConversionEndedKeepsTheWave()
    {
        const QString source = converted(QStringLiteral("takenback.wav"));
        Page page;
        choose(page, page.form()->drumRadioButton);
        WaveLayout *layout = page.form()->waveLayout;
        nuv::test::HeldReads reads;
        QVERIFY(dropHeld(page, reads, source, 40));
        selectOnly(page, {areaOnKey(page, 40)});
        press(layout, Qt::Key_Delete);
        QCOMPARE(boxTexts(&page), QStringList {ResetQuestion});
        QVERIFY(!areaOnKey(page, 40));
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(layout));
        closeBoxes(&page);
        WaveArea *area = areaOnKey(page, 40);
        QVERIFY(area);
        QTRY_VERIFY_WITH_TIMEOUT(!area->isConverting(), 30000);
        QVERIFY(nuv::test::awaitConversions(layout));
        QCOMPARE(area->convertedFrom(), QUrl::fromLocalFile(source));
        QVERIFY(area->DataPath().toLocalFile() != source);
        QVERIFY(QFileInfo(area->DataPath().toLocalFile()).isFile());
        QCOMPARE(boxTexts(&page), QStringList());
    }

    void discardedToneWritesNoCopy_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("new") << false;
        QTest::newRow("open") << true;
    }

    // A new tone or another one opened while a drop waits for its copy: the copy is never
    // made, and nothing of the discarded tone is left in the copies' folder; a copy made
    // already goes at once, not when the cancelled drop's read answers.
    void discardedToneWritesNoCopy()
    {
        QFETCH(bool, open);
        QString tone;
        if (open) {
            Page page;
            drumPage(page);
            tone = convert(page, QStringLiteral("OTHER"));
            QVERIFY(QFileInfo(tone).isFile());
            closeBoxes(&page);
        }
        clearStore();
        const QString source = converted(QStringLiteral("discarded.wav"));
        const QString earlier = converted(QStringLiteral("discardedearlier.wav"));
        Page page;
        choose(page, page.form()->drumRadioButton);
        dropOn(page, earlier, 36);
        QVERIFY(areaOnKey(page, 36));
        const QString earlierCopy = areaOnKey(page, 36)->DataPath().toLocalFile();
        QVERIFY(earlierCopy != earlier && QFileInfo(earlierCopy).isFile());
        nuv::test::HeldReads reads;
        QVERIFY(dropHeld(page, reads, source, 40));
        if (open) {
            this->open(page, tone);
        } else {
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            QVERIFY(yes.answerShown());
            QCOMPARE(yes.texts, QStringList {DiscardQuestion});
        }
        // The discarded tone's clean-up is over: nothing may come after it.
        page.store().flush();
        QVERIFY(tonebuilder::cleanUpsRan());
        QVERIFY2(!QFileInfo::exists(earlierCopy), qPrintable(earlierCopy));
        const int before = nuv::test::convertedCopies();
        reads.releaseAll();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(nuv::test::convertedCopies(), before);
        QVERIFY(!areaOnKey(page, 40));
        closeBoxes(&page);
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestToneEditorQuestions)
#include "tst_toneeditorquestions.moc"
