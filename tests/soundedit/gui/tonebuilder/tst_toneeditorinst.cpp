/*
 * Drives the drum side of the tone builder page through its real widgets and checks two ends: the
 * number stored in the tone and what the form shows afterwards. Two tables describe the edits, and
 * data-driven tests walk them, reading values back with drumValue() by key and toneValue() for the
 * whole drum. The restart tests rely on a page saving its last edit when it is destroyed and a new
 * page reading that store, so the order in which pages end and begin matters. Two pages are kept
 * across tests and shared through members, while init() empties the store before each test.
 */
#include "../../../../wend/source/etc/Settings.h"
#include "DrumEditDelegate.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneBuilderFixtures.h"
#include "ToneEditorWidgetForPublish.h"
#include "VelkSession.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

#include <memory>
#include "TestMain.h"

namespace PS = nuv::lodge::sysex::PS;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::ToneEditDelegate;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

using tonebuilder::areaOnKey;
using tonebuilder::drumValue;
using tonebuilder::toneValue;

// Drum edits that a fresh form already shows (0, the first entry) but the tone's defaults
// are not; key -1 is a drum-wide value, else the instrument of that key (selected).
const struct
{
    // Doubles as the QtTest row name, and the tag of the last row tells
    // drumFormValuesSurviveARestart() when to drop the kept page.
    const char *tag;
    const char *control;
    int value;
    ushort psId;
    int key;
    // The number the tone must hold after the restart. A restore that compared against the form
    // instead of the tone would see 0 on both sides, skip the write and leave, for example, reverb
    // send at 40.
    uint held;
} drumFormValueEdits[] = {
        {"reverb send 0 (tone 40)", "drumReverbSendSpinBox", 0, 50, -1, 0},
        {"pan position 0 (tone 1)", "drumPanPositionComboBox", 0, 76, -1, 0},
        {"instrument reverb send 0 (tone 40)", "instReverbSendSpinBox", 0, 12, 36, 0},
};

// Each instrument control, a value it takes and what that value stores: its parameter,
// the envelope step of its block (-1: block [key] alone) and the value.
const struct
{
    const char *tag;
    const char *control;
    // A list index when the control is a combo box, the displayed number when it is a spin box;
    // the tests pick the setter by casting the widget.
    int value;
    ushort psId;
    // The two pitch envelope parameters are the ones with a step here: their level is checked at
    // step 0 and their time at step 1.
    int step;
    // Filter and envelope controls centred on 0 store 128 + 2 * value: -4 gives 120, 10 gives 148,
    // -64 gives 0. The top is an exception, as 63 gives 255 and not 254. Pan stores value + 64, so
    // -64 to 63 becomes 0 to 127. Pitch time runs backwards over a wider range: 63 stores 80 and
    // -64 stores 1023. Sends, volume and filter depth store the shown number as it is.
    uint stored;
} instrumentEdits[] = {
        {"note off", "instNoteOffModeComboBox", 1, 2, -1, 1u},
        {"assign group 15", "instAssignGroupComboBox", 15, 0, -1, 15u},
        {"dsp", "instDSPComboBox", 1, 14, -1, 1u},
        {"reverb", "instReverbSendSpinBox", 100, 12, -1, 100u},
        {"chorus", "instChorusSendSpinBox", 7, 11, -1, 7u},
        {"delay", "instDelaySendSpinBox", 9, 13, -1, 9u},
        {"pitch level", "instPitchEnvInitialLevelSpinBox", -64, 16, 0, 0u},
        {"pitch time 63", "instPitchEnvAttackTimeSpinBox", 63, 17, 1, 80u},
        {"pitch time -64", "instPitchEnvAttackTimeSpinBox", -64, 17, 1, 1023u},
        {"cutoff 63", "instCutoffSpinBox", 63, 6, -1, 255u},
        {"resonance", "instResonanceSpinBox", -10, 7, -1, 108u},
        {"filter depth", "instFilterEnvDepthSpinBox", 33, 8, -1, 33u},
        {"filter initial", "instFilterEnvInitialLevelSpinBox", 1, 18, -1, 130u},
        {"filter attack level", "instFilterEnvAttackLevelSpinBox", 2, 20, -1, 132u},
        {"filter attack time", "instFilterEnvAttackTimeSpinBox", 3, 19, -1, 134u},
        {"filter decay level", "instFilterEnvDecayLevelSpinBox", -4, 22, -1, 120u},
        {"filter decay time", "instFilterEnvDecayTimeSpinBox", 10, 21, -1, 148u},
        {"volume", "instAmpVolumeSpinBox", 90, 9, -1, 90u},
        {"pan -64", "instAmpPanSpinBox", -64, 10, -1, 0u},
        {"pan 63", "instAmpPanSpinBox", 63, 10, -1, 127u},
        {"amp initial", "instAmpEnvInitialLevelSpinBox", -1, 23, -1, 126u},
        {"amp attack level", "instAmpEnvAttackLevelSpinBox", -64, 25, -1, 0u},
        {"amp attack time", "instAmpEnvAttackTimeSpinBox", 5, 24, -1, 138u},
        {"amp decay level", "instAmpEnvDecayLevelSpinBox", 6, 27, -1, 140u},
        {"amp decay time", "instAmpEnvDecayTimeSpinBox", -7, 26, -1, 114u},
};

} // namespace

// The drum controls of the tone builder page: each instrument control writes the selected
// key's instrument, the drum-level controls the tone, and the last edit brings them back.
class TestToneEditorInst : public tonebuilder::PageTest
{
    Q_OBJECT

    std::unique_ptr<Page> m_drumPage;
    // Built on first use by restartedDrumPage() and dropped on the last row of
    // drumFormValuesSurviveARestart(), so the tests between share one restart.
    std::unique_ptr<Page> m_restarted;

    // A drum page edited, closed and built again as at the next start; kept for the
    // restart cases that follow, since building one takes seconds under the sanitizers.
    Page &restartedDrumPage()
    {
        // A page already restored is handed back untouched, so callers must leave its values as
        // they found them for the rows that follow.
        if (m_restarted)
            return *m_restarted;
        // The other kept page would save its own last edit when it goes.
        m_drumPage.reset();
        {
            // Lives in its own block because its destructor does the saving. Key 36 is the
            // selected one after drumPage(), so the inst controls below edit that instrument.
            Page page;
            drumPage(page);
            page.form()->instCutoffSpinBox->setValue(10);
            page.form()->drumDelaySendSpinBox->setValue(44);
            for (const auto &edit : drumFormValueEdits) {
                QWidget *w = page.findChild<QWidget *>(QLatin1String(edit.control));
                // The table mixes spin boxes and combo boxes; whatever is not a QSpinBox is taken
                // to be a QComboBox.
                if (auto *spin = qobject_cast<QSpinBox *>(w))
                    spin->setValue(edit.value);
                else
                    qobject_cast<QComboBox *>(w)->setCurrentIndex(edit.value);
            }
        }
        // The edited page is gone by now and its state is in the store, which this page reads as
        // it is built. Building it any earlier would restore the state from before the edits.
        m_restarted.reset(new Page);
        return *m_restarted;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
    }

    void cleanupTestCase()
    {
        // Its end saves the last edit status: start again from an empty store.
        m_drumPage.reset();
        m_restarted.reset();
        m_session.stop();
    }

    // QtTest calls this before each test function and each data row. The kept pages carry on with
    // what they hold in memory, but a test that reads the store must write it within the same
    // test.
    void init() { clearStore(); }

    void instrumentControlsWriteTheSelectedKey_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("psId");
        QTest::addColumn<int>("step");
        QTest::addColumn<uint>("stored");
        for (const auto &edit : instrumentEdits)
            QTest::newRow(edit.tag)
                    << edit.control << edit.value << int(edit.psId) << edit.step << edit.stored;
    }

    void instrumentControlsWriteTheSelectedKey()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, psId);
        QFETCH(int, step);
        QFETCH(uint, stored);
        // One page for the whole table: building one takes seconds under the sanitizers.
        if (!m_drumPage) {
            m_drumPage.reset(new Page);
            drumPage(*m_drumPage);
        }
        Page &page = *m_drumPage;
        // A negative step means the parameter is addressed by key alone; otherwise the envelope
        // step is the second index of the block.
        const ToneEditDelegate::Block at36 = step < 0 ? ToneEditDelegate::Block {36}
                                                      : ToneEditDelegate::Block {36, ushort(step)};
        const ToneEditDelegate::Block at38 = step < 0 ? ToneEditDelegate::Block {38}
                                                      : ToneEditDelegate::Block {38, ushort(step)};
        // Read before the edit: the page carries over the edits of earlier rows, so key 38 is
        // compared with its own value of a moment ago and not with a fixed default.
        const uint other = drumValue(page, ushort(psId), at38);
        QWidget *widget = page.findChild<QWidget *>(control);
        QVERIFY(widget);
        if (auto *spin = qobject_cast<QSpinBox *>(widget))
            spin->setValue(value);
        else
            qobject_cast<QComboBox *>(widget)->setCurrentIndex(value);
        // The first check catches a wrong parameter or a wrong conversion, the second an edit that
        // leaks from key 36 to another instrument.
        QCOMPARE(drumValue(page, ushort(psId), at36), stored);
        QCOMPARE(drumValue(page, ushort(psId), at38), other);

        // Selecting the other key and back shows the value again.
        page.form()->waveLayout->scene()->clearSelection();
        areaOnKey(page, 38)->setSelected(true);
        page.form()->waveLayout->scene()->clearSelection();
        areaOnKey(page, 36)->setSelected(true);
        if (auto *spin = qobject_cast<QSpinBox *>(widget))
            QCOMPARE(spin->value(), value);
        else
            QCOMPARE(qobject_cast<QComboBox *>(widget)->currentIndex(), value);
    }

    void tuneKeepsItsOtherHalfAndNothingWritesWithoutASelection()
    {
        // The kept page saves its last edit as it goes. Ending it here, ahead of the new page,
        // keeps that save out of a later test's store.
        m_drumPage.reset();
        Page page;
        drumPage(page);
        // Coarse and fine tune share parameter 5 as one signed 16-bit number, coarse * 512 + fine:
        // 2 * 512 + 100 = 1124.
        page.form()->instCoarseTuneSpinBox->setValue(2);
        page.form()->instFineTuneSpinBox->setValue(100);
        QCOMPARE(drumValue(page, 5, {36}), 1124u);
        // Changing the coarse half must leave the fine 100 in place: -1 * 512 + 100 = -412. The
        // cast is needed because drumValue() returns the 16 bits unsigned.
        page.form()->instCoarseTuneSpinBox->setValue(-1);
        QCOMPARE(qint16(drumValue(page, 5, {36})), qint16(-412));
        // The setter takes the key itself, so an instrument that is not selected can be written.
        // With its fine tune at 0, key 37 gets -24 * 512 = -12288.
        page.setInstCoarseTune(37, -24);
        QCOMPARE(qint16(drumValue(page, 5, {37})), qint16(-12288));

        // 0xffff is -1 as a signed 16-bit number. Split towards zero it reads as coarse 0 and fine
        // -1; splitting it unsigned, or rounding down, would show a different coarse tune.
        page.toneModel().setParameter(0xffff, PS::DRUM, 0, 5, ToneEditDelegate::Block {40});
        page.resetDrumUIValue(40);
        QCOMPARE(page.form()->instCoarseTuneSpinBox->value(), 0);
        QCOMPARE(page.form()->instFineTuneSpinBox->value(), -1);

        // A note-off mode outside the list never reaches the tone.
        page.setInstNoteOffMode(36, 2);
        QCOMPARE(drumValue(page, 2, {36}), 0u);

        // Without a selection the controls show key 0 and write nothing.
        page.form()->waveLayout->scene()->clearSelection();
        QVERIFY(!page.form()->instGroupBox->isEnabled());
        // Key 0 is the one the controls now show, so it is where a stray write would land.
        const uint before = drumValue(page, 6, {0});
        page.form()->instCutoffSpinBox->setValue(40);
        QCOMPARE(drumValue(page, 6, {0}), before);
    }

    void drumLevelControlsWriteTheTone()
    {
        Page page;
        drumPage(page);
        // Reverb goes in through the dial, to check that the dial moves the spin box along with
        // the tone; the sends after it go in through their spin boxes.
        page.form()->drumReverbSendDial->setValue(77);
        QCOMPARE(page.form()->drumReverbSendSpinBox->value(), 77);
        QCOMPARE(toneValue(page, 50), 77u);
        page.form()->drumChorusSendSpinBox->setValue(12);
        QCOMPARE(toneValue(page, 49), 12u);
        page.form()->drumDelaySendSpinBox->setValue(13);
        QCOMPARE(toneValue(page, 51), 13u);
        page.form()->drumPanPositionComboBox->setCurrentIndex(1);
        QCOMPARE(toneValue(page, 76), 1u);
        page.form()->drumDynamicPanningComboBox->setCurrentIndex(1);
        QCOMPARE(toneValue(page, 75), 1u);
    }

    void cornersWriteTheShownInstrument()
    {
        Page page;
        drumPage(page);
        // The arguments are corner, time and level. Corner 2 is the decay point, so 10 stores 128
        // + 20 = 148 in parameter 21 and -20 stores 128 - 40 = 88 in parameter 22.
        page.on_instFilterGraphicalEnvelopeAdjuster_cornerPosChanged(2, 10, -20);
        QCOMPARE(page.form()->instFilterEnvDecayTimeSpinBox->value(), 10);
        QCOMPARE(page.form()->instFilterEnvDecayLevelSpinBox->value(), -20);
        QCOMPARE(drumValue(page, 21, {36}), 148u);
        QCOMPARE(drumValue(page, 22, {36}), 88u);
        // Corner 0 is the starting point, whose level is checked here: 5 stores 128 + 10 = 138.
        page.on_instAmpGraphicalEnvelopeAdjuster_cornerPosChanged(0, 0, 5);
        QCOMPARE(drumValue(page, 23, {36}), 138u);

        // The pitch attack corner writes its time only.
        const uint level = drumValue(page, 16, {36, 1});
        page.on_instPitchGraphicalEnvelopeAdjuster_cornerPosChanged(1, 10, 30);
        QCOMPARE(page.form()->instPitchEnvAttackTimeSpinBox->value(), 10);
        QCOMPARE(drumValue(page, 17, {36, 1}), 464u);
        QCOMPARE(drumValue(page, 16, {36, 1}), level);
        // Corners the envelope lacks change nothing.
        page.on_instAmpGraphicalEnvelopeAdjuster_cornerPosChanged(3, 10, 10);
        QCOMPARE(page.form()->instAmpEnvDecayTimeSpinBox->value(),
                 Page::centredLevelControl(drumValue(page, 26, {36})));
    }

    void pasteCopiesTheInstrumentAndShowsIt()
    {
        Page page;
        drumPage(page);
        page.form()->instCutoffSpinBox->setValue(20);
        page.form()->instAmpPanSpinBox->setValue(-30);
        // Source key first, then target. Cutoff 20 arrives on key 38 as 128 + 40 = 168 and pan -30
        // as 34.
        page.copyInstParameter(36, 38);
        QCOMPARE(drumValue(page, 6, {38}), 168u);
        QCOMPARE(drumValue(page, 10, {38}), 34u);
        QCOMPARE(page.form()->instCutoffSpinBox->value(), 20);
    }

    void restartBringsKeysAndInstrumentsBack()
    {
        // Must come before the store is read: init() has emptied it, and building the restarted
        // page is what fills it again.
        Page &next = restartedDrumPage();
        QSettings store(QSettings::IniFormat, QSettings::UserScope,
                        QStringLiteral("KAVRO/ZIB/BrimletHVK"),
                        QStringLiteral("last_edit_status"));
        // Rows in the store count keys from 1, so key 36 is saved under inst37. The number is the
        // one the control showed, 10, and not the stored 148.
        QCOMPARE(store.value(QStringLiteral("inst37Cutoff")).toInt(), 10);

        next.onAppInitializeFinished();
        QCOMPARE(next.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        QVERIFY(areaOnKey(next, 36));
        QVERIFY(areaOnKey(next, 38));
        QCOMPARE(drumValue(next, 6, {36}), 148u);
        QCOMPARE(next.form()->drumDelaySendSpinBox->value(), 44);
        QCOMPARE(toneValue(next, 51), 44u);
    }

    void drumFormValuesSurviveARestart_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("psId");
        QTest::addColumn<int>("key");
        QTest::addColumn<uint>("held");
        for (const auto &edit : drumFormValueEdits)
            QTest::newRow(edit.tag) << edit.control << edit.value << int(edit.psId) << edit.key
                                    << edit.held;
    }

    void drumFormValuesSurviveARestart()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(int, psId);
        QFETCH(int, key);
        QFETCH(uint, held);
        Page &next = restartedDrumPage();
        // Drum-wide values are checked on the form and in the tone. An instrument value is checked
        // in the tone by key, which does not depend on what the restored page has selected.
        if (key < 0) {
            QWidget *w = next.findChild<QWidget *>(control);
            if (auto *spin = qobject_cast<QSpinBox *>(w))
                QCOMPARE(spin->value(), value);
            else
                QCOMPARE(qobject_cast<QComboBox *>(w)->currentIndex(), value);
            QCOMPARE(toneValue(next, ushort(psId)), held);
        } else {
            QCOMPARE(drumValue(next, ushort(psId), {ushort(key)}), held);
        }
        // Comparing as QByteArray compares the text of the tags, not their addresses. After the
        // last row the page is of no further use.
        if (QByteArray(QTest::currentDataTag()) == std::end(drumFormValueEdits)[-1].tag)
            m_restarted.reset();
    }

    // A restart gives each instrument the values its store holds, as the controls store
    // them, and the coarse and fine tunes their shared value; the rows a store leaves out
    // keep the tone's own. The restore stores them on its worker, in the drum it makes.
    void restartStoresEveryInstrumentValueOfTheStore()
    {
        // Both kept pages go first, since either would save its own state over the rows written
        // below if it ended later.
        m_drumPage.reset();
        m_restarted.reset();
        // This page has two uses: it gives the volume a drum has by default, and on closing it
        // leaves a store that names a drum, so the next page restores one.
        std::unique_ptr<Page> drum(new Page);
        choose(*drum, drum->form()->drumRadioButton);
        const uint untouched = drumValue(*drum, 9, {44});
        drum.reset();
        QSettings store(QSettings::IniFormat, QSettings::UserScope,
                        QStringLiteral("KAVRO/ZIB/BrimletHVK"), QStringLiteral("last_edit_status"));
        // A control held twice in the table goes on the next key.
        QMap<QString, int> keyOf;
        QList<QPair<int, int>> keys;
        for (const auto &edit : instrumentEdits) {
            const QString row
                    = QString::fromLatin1(edit.control)
                              .mid(4)
                              .remove(QRegularExpression(QStringLiteral("(SpinBox|ComboBox)$")));
            // Each control name counts its own uses, starting at key 40. PitchEnvAttackTime occurs
            // twice, so 63 goes to key 40 as inst41PitchEnvAttackTime and -64 to key 41 as
            // inst42PitchEnvAttackTime.
            const int key = 40 + keyOf[row]++;
            store.setValue(QStringLiteral("inst%1%2").arg(key + 1).arg(row), edit.value);
            // The index comes from the address of the row, so the loop has to take the rows by
            // reference; a copy would not lie inside the table.
            keys << qMakePair(key, int(&edit - instrumentEdits));
        }
        store.setValue(QStringLiteral("inst44CoarseTune"), 2);
        store.setValue(QStringLiteral("inst44FineTune"), 20);
        // Puts the rows into the file before the page opens it, and the status check tells a
        // failed write from a failed restore.
        store.sync();
        QCOMPARE(store.status(), QSettings::NoError);

        Page next;
        QCOMPARE(next.form()->waveLayout->getTimbreType(), WaveLayout::Drum);
        for (const auto &entry : keys) {
            const auto &edit = instrumentEdits[entry.second];
            const ushort key = ushort(entry.first);
            const ToneEditDelegate::Block block = edit.step < 0
                    ? ToneEditDelegate::Block {key}
                    : ToneEditDelegate::Block {key, ushort(edit.step)};
            QVERIFY2(drumValue(next, edit.psId, block) == edit.stored, edit.tag);
        }
        // inst44 is key 43, and the two rows must meet in one number: 1024 + 20 = 1044.
        QCOMPARE(drumValue(next, 5, {43}), 2u * 512u + 20u);
        // Volume has a single row in the table, which went to key 40, so key 44 has none and must
        // keep the default read above.
        QCOMPARE(drumValue(next, 9, {44}), untouched);
        // Made on the restore's worker, the drum and its sets live where the page does.
        const auto *made = dynamic_cast<const nuv::velk::data::DrumEditDelegate *>(
                next.toneModel().strategy().get());
        // The cast gives null if the restored tone is not a drum, and the thread checks below
        // would then read through it.
        QVERIFY(made);
        // A QObject belongs to the thread that made it until it is moved. Left with a worker that
        // has ended, it would no longer get queued signals or deferred deletes.
        QCOMPARE(made->thread(), next.thread());
        QCOMPARE(made->baseDrum()->thread(), next.thread());
        for (const auto &entry : made->containerMap())
            for (const auto &set : entry.second)
                QCOMPARE(set->thread(), next.thread());
    }

    void storeHoldingOneValueLeavesTheRest()
    {
        Page page;
        choose(page, page.form()->drumRadioButton);
        // Both are read before the reset, as the defaults to compare with: the same parameter on
        // another key, and another parameter on the same key.
        const uint cutoff35 = drumValue(page, 6, {35});
        const uint pan36 = drumValue(page, 10, {36});
        page.store().clear();
        // A single row, for key 36. Rows that are missing must count as no value; taking them as 0
        // would wipe the cutoff of key 35 and the pan of key 36.
        page.store().setValue(QStringLiteral("inst37Cutoff"), 10);
        page.resetDrumParameters(true);
        QCOMPARE(drumValue(page, 6, {36}), 148u);
        QCOMPARE(drumValue(page, 6, {35}), cutoff35);
        QCOMPARE(drumValue(page, 10, {36}), pan36);
    }
};

// The class with Q_OBJECT stands in a source file, so its moc output has to be included after it.
BRIMLET_TEST_MAIN(TestToneEditorInst)
#include "tst_toneeditorinst.moc"
