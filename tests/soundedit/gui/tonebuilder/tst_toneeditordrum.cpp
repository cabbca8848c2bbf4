#include "../../../../wend/source/etc/Settings.h"
#include "CommandQueue.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneLoadSimulation.h"
#include "VelkSession.h"
#include "WaveDrop.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QMutex>
#include <QSpinBox>
#include <QtTest>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using tonebuilder::areaOnKey;
using tonebuilder::drumValue;
using tonebuilder::selectOnly;

namespace {

const ushort Cutoff = 6; // DRUM_DRUM_INSTRUMENTS_TVF_CUTOFF
const QString ShiftQuestion = QStringLiteral("Do you want to shift with inst parameters?");
const QString ResetQuestion = QStringLiteral("Do you want to reset inst parameters?");

} // namespace

// A drum tone on the tone builder page as the user handles its waves: moved and deleted
// waves take their instruments along or reset them, and after the keyboard has loaded the
// tone an instrument edit reaches the keyboard's drum at that instrument's key. Deleted
// waves of the other types ask nothing.
class TestToneEditorDrum : public tonebuilder::PageTest
{
    Q_OBJECT

    QMutex m_mutex;
    // Cutoff writes the keyboard received: memory type, drum number, key, value.
    QList<QVector<unsigned>> m_cutoffWrites;

    QList<QVector<unsigned>> cutoffWrites()
    {
        QMutexLocker lock(&m_mutex);
        return m_cutoffWrites;
    }

    void drop(Page &page, int key)
    {
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout,
                                    wave(QStringLiteral("Key%1.wav").arg(key), quint32(key)),
                                    key, 120));
    }

    // The keyboard loads the converted tone and reports it; the page goes live.
    void loadOnKeyboard(Page &page, const QString &file)
    {
        // The wait drops a report that comes before it has started.
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        QTRY_VERIFY(comm->isWaitingLoadCompleted()
                    && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal));
        QTest::qWait(20);
        QVERIFY(nuv::test::toneload::keyboardLoads(m_session.keyboard, file, PS::DRUM));
        QTRY_COMPARE(page.toneModel().getEditMode(), ToneEditDelegate::EditWithKeyboard);
    }

    // Waves dropped on keys 36 and 38, the one on 36 selected.
    void droppedDrumPage(Page &page)
    {
        choose(page, page.form()->drumRadioButton);
        drop(page, 36);
        drop(page, 38);
        QVERIFY(areaOnKey(page, 36));
        QVERIFY(areaOnKey(page, 38));
        selectOnly(page, {areaOnKey(page, 36)});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The standard user area keeps the tone catalogue's layout, which the simulated
        // load places the tone by.
        QVERIFY(m_session.start(nuv::test::SimulatedToneEditor::StandardUserArea));
        m_session.keyboard.setWriteHook(PS::DRUM, Cutoff,
                                        [this](const KeyboardSimulator::Address &a,
                                               const QVector<unsigned> &v) {
                                            QMutexLocker lock(&m_mutex);
                                            m_cutoffWrites << QVector<unsigned> {
                                                    unsigned(a.memType), a.psNumber, a.blocks[0],
                                                    v.value(0)};
                                        });
    }

    void cleanupTestCase()
    {
        m_session.stop();
    }

    void init() { clearStore(); }

    void movedWaveTakesItsInstrumentOnYes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("yes");
        QTest::newRow("up, yes") << 38 << int(Qt::Key_Right) << 39 << true;
        QTest::newRow("down, yes") << 36 << int(Qt::Key_Left) << 35 << true;
        QTest::newRow("up, no") << 38 << int(Qt::Key_Right) << 39 << false;
    }

    void movedWaveTakesItsInstrumentOnYes()
    {
        QFETCH(int, from);
        QFETCH(int, press);
        QFETCH(int, to);
        QFETCH(bool, yes);
        Page page;
        droppedDrumPage(page);
        WaveArea *moving = areaOnKey(page, from);
        selectOnly(page, {moving});
        page.form()->instCutoffSpinBox->setValue(20);
        QCOMPARE(drumValue(page, Cutoff, {ushort(from)}), 168u);
        const uint fresh = drumValue(page, Cutoff, {50});
        const uint before = drumValue(page, Cutoff, {ushort(to)});
        QVERIFY(before != 168u);

        ModalAnswerer answerer(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::keyClick(page.form()->waveLayout, Qt::Key(press));
        answerer.answerShown();
        QCOMPARE(moving->keyVelocityRange().keyLow, to);
        QCOMPARE(answerer.texts, QStringList {ShiftQuestion});
        if (yes) {
            QCOMPARE(drumValue(page, Cutoff, {ushort(to)}), 168u);
            QCOMPARE(drumValue(page, Cutoff, {ushort(from)}), fresh);
        } else {
            QCOMPARE(drumValue(page, Cutoff, {ushort(from)}), 168u);
            QCOMPARE(drumValue(page, Cutoff, {ushort(to)}), before);
        }
        // The controls edit the wave's new key.
        QCOMPARE(page.form()->instCutoffSpinBox->value(),
                 Page::centredLevelControl(drumValue(page, Cutoff, {ushort(to)})));
        page.form()->instCutoffSpinBox->setValue(-2);
        QCOMPARE(drumValue(page, Cutoff, {ushort(to)}), 124u);

        // The new key is recorded whatever the answer: measuring again asks nothing.
        page.checkDataSize();
        QCOMPARE(answerer.texts.size(), 1);
    }

    void deleteAsksOncePerBatch()
    {
        Page page;
        droppedDrumPage(page);
        drop(page, 40);
        const uint fresh = drumValue(page, Cutoff, {50});
        for (int key : {36, 38, 40})
            page.setInstCutoff(key, 20);

        {
            ModalAnswerer no(QMessageBox::No);
            selectOnly(page, tonebuilder::waveAreas(page));
            QTest::keyClick(page.form()->waveLayout, Qt::Key_Delete);
            no.answerShown();
            QCOMPARE(no.texts, QStringList {ResetQuestion});
        }
        QVERIFY(tonebuilder::waveAreas(page).isEmpty());
        for (int key : {36, 38, 40})
            QCOMPARE(drumValue(page, Cutoff, {ushort(key)}), 168u);

        // The next batch asks again, and its answer covers each of its keys.
        drop(page, 36);
        drop(page, 38);
        {
            ModalAnswerer yes(QMessageBox::Yes);
            selectOnly(page, tonebuilder::waveAreas(page));
            QTest::keyClick(page.form()->waveLayout, Qt::Key_Delete);
            yes.answerShown();
            QCOMPARE(yes.texts, QStringList {ResetQuestion});
        }
        QCOMPARE(drumValue(page, Cutoff, {36}), fresh);
        QCOMPARE(drumValue(page, Cutoff, {38}), fresh);
        QCOMPARE(drumValue(page, Cutoff, {40}), 168u);
    }

    void keptInstrumentWritesNoWaveOnTheKeyLeft_data()
    {
        QTest::addColumn<int>("press");
        QTest::addColumn<QString>("question");
        QTest::newRow("moved") << int(Qt::Key_Right) << ShiftQuestion;
        QTest::newRow("deleted") << int(Qt::Key_Delete) << ResetQuestion;
    }

    // A tone written, then a wave moved off its key or deleted and a No that keeps the
    // instrument on the key the wave left: the tone written again, opened, shows the waves
    // the page showed and none on that key.
    void keptInstrumentWritesNoWaveOnTheKeyLeft()
    {
        QFETCH(int, press);
        QFETCH(QString, question);
        Page page;
        droppedDrumPage(page);
        QVERIFY(QFileInfo::exists(convert(page, QStringLiteral("FIRST"))));
        page.form()->releaseWavePushButton->click();
        selectOnly(page, {areaOnKey(page, 38)});
        page.form()->instCutoffSpinBox->setValue(20);
        {
            ModalAnswerer no(QMessageBox::No);
            QTest::keyClick(page.form()->waveLayout, Qt::Key(press));
            no.answerShown();
            QCOMPARE(no.texts, QStringList {question});
        }
        QVERIFY(!areaOnKey(page, 38));
        QCOMPARE(drumValue(page, Cutoff, {38}), 168u);
        const QStringList shown = tonebuilder::shownWaves(page);

        const QString file = convert(page, QStringLiteral("KEPT"));
        QVERIFY(QFileInfo::exists(file));
        page.form()->releaseWavePushButton->click();
        QCOMPARE(open(page, file), QStringList());
        QCOMPARE(tonebuilder::shownWaves(page), shown);
    }

    void deletedMelodyAndHexAreasAskNothing_data()
    {
        QTest::addColumn<bool>("hex");
        QTest::newRow("melody") << false;
        QTest::newRow("hex layer") << true;
    }

    void deletedMelodyAndHexAreasAskNothing()
    {
        QFETCH(bool, hex);
        Page page;
        choose(page, hex ? page.form()->hexLayerRadioButton : page.form()->melodyRadioButton);
        drop(page, 40);
        QCOMPARE(page.waveParameters().size(), 1);
        ModalAnswerer answerer(QMessageBox::Yes);
        QTest::keyClick(page.form()->waveLayout, Qt::Key_Delete);
        answerer.answerShown();
        QVERIFY(tonebuilder::waveAreas(page).isEmpty());
        QVERIFY(page.waveParameters().isEmpty());
        QCOMPARE(answerer.texts, QStringList());
    }

    void liveEditReachesTheInstrumentOnTheKeyboard()
    {
        Page page;
        droppedDrumPage(page);
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("KIT"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        tonebuilder::closeBoxes(&page);
        const QString file = QDir(m_session.data.path()).filePath(QStringLiteral("KIT.zdr"));
        QVERIFY(QFileInfo::exists(file));

        loadOnKeyboard(page, file);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page.form()->outputEditedToneFileButton->isEnabled());

        nuv::test::settleVelk();
        {
            QMutexLocker lock(&m_mutex);
            m_cutoffWrites.clear();
        }
        page.form()->instCutoffSpinBox->setValue(10);
        nuv::test::settleVelk();
        // The loaded drum in the first user area, and its Work mirror.
        const auto at = [](int key, unsigned value) {
            return QList<QVector<unsigned>> {{unsigned(PS::User), 0, unsigned(key), value},
                                             {unsigned(PS::Work), 0, unsigned(key), value}};
        };
        QCOMPARE(cutoffWrites(), at(36, 148));

        // Another instrument selected: its edits go to its own key.
        selectOnly(page, {areaOnKey(page, 38)});
        page.form()->instCutoffSpinBox->setValue(-10);
        nuv::test::settleVelk();
        const QList<QVector<unsigned>> writes = cutoffWrites();
        QCOMPARE(writes.mid(writes.size() - 2), at(38, 108));
        for (const QVector<unsigned> &w : writes.mid(2))
            QCOMPARE(w[2], 38u);
        page.toneModel().cancelToWaitLoadCompleted();
    }

    // A converted drum tone's layout, the page waiting for the keyboard's check or live,
    // offered Paste: the pasted wave was an area the written tone did not hold, movable
    // among fixed ones. A locked layout takes nothing through its menu; its Copy stays,
    // for a Paste once the tone is released.
    void lockedLayoutTakesNoPaste_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("waiting for the check") << false;
        QTest::newRow("live") << true;
    }
    void lockedLayoutTakesNoPaste()
    {
        QFETCH(bool, live);
        Page page;
        droppedDrumPage(page);
        WaveLayout *layout = page.form()->waveLayout;
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("LOCKED"));
        page.form()->outputEditTargetToneFileButton->click();
        QVERIFY(QTest::qWaitFor([&] { return !page.toneFileWorkRunning(); }, 30000));
        tonebuilder::closeBoxes(&page);
        const QString file = QDir(m_session.data.path()).filePath(QStringLiteral("LOCKED.zdr"));
        QVERIFY(QFileInfo::exists(file));
        if (live)
            loadOnKeyboard(page, file);
        if (QTest::currentTestFailed())
            return;
        const QString size = page.form()->dataSizeLabel->text();

        selectOnly(page, {areaOnKey(page, 36)});
        QCOMPARE(nuv::test::rightClick(layout, nuv::test::cellPoint(36, 120),
                                       QStringLiteral("Copy")),
                 QStringList {QStringLiteral("Copy")});
        QCOMPARE(nuv::test::rightClick(layout, nuv::test::cellPoint(50, 120),
                                       QStringLiteral("Paste")),
                 QStringList());
        QCOMPARE(areas(page).size(), 2);
        QVERIFY(!areaOnKey(page, 50));
        QCOMPARE(page.form()->dataSizeLabel->text(), size);

        page.form()->releaseWavePushButton->click();
        tonebuilder::closeBoxes(&page);
        QCOMPARE(nuv::test::rightClick(layout, nuv::test::cellPoint(50, 120),
                                       QStringLiteral("Paste")),
                 QStringList {QStringLiteral("Paste")});
        QVERIFY(areaOnKey(page, 50));
        QFile::remove(file);
    }
};

BRIMLET_TEST_MAIN(TestToneEditorDrum)
#include "tst_toneeditordrum.moc"
