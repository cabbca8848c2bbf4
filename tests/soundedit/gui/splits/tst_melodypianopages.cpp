/*
 * Qt Test cases that drive the melody and piano editor pages against a simulated keyboard. Test
 * values are written into the data container or entered through the page's own widgets, and the
 * results are read back as stored values, sent values and displayed text. A value is addressed by
 * its parameter id plus a block, which is the split for melody and layer, key and split for the
 * piano's split parameters. The keyboard is started once for the whole run, while each test opens
 * its own page and cleanup closes it.
 */
#include "EditorPartsCheckBox.h"
#include "EditorPartsComboBox.h"
#include "LFOWaveSelectWidget.h"
#include "MelodyEditorWidget.h"
#include "PageTestSupport.h"
#include "PianoEditorWidget.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_MelodyEditorWidget.h"
#include "ui_MelodySplitUnitWidget.h"
#include "ui_PianoEditorWidget.h"
#include "ui_PianoLayerWidget.h"
#include "ui_PianoSplitWidget.h"

#include <QPushButton>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::unitsOf;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;
using IdSet = QSet<unsigned int>;

namespace {

// Parameter ids used with a block of layer, key and split. The type is unsigned int so that the
// names can be passed directly where the container calls take an id.
enum PianoSplitId : unsigned int { RangeTop = 7, DamperDisable = 8, Level = 10 };

} // namespace

class TstMelodyPianoPages : public nuv::test::PageTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void melodyGroups();
    void melodySplitCopy();
    void melodyForm();

    void pianoLfoFaders();
    void pianoKeySelection();
    void pianoCopyAndPaste();
    void pianoCopyBetweenLayers();
    void pianoPasteRegion();
    void pianoLayerEnable();

private:
    // Both layers are stored as enabled for opening, because a layer that is switched off disables
    // its key selector and copy button, which the piano tests operate.
    PianoEditorWidget *openPiano()
    {
        return open(new PianoEditorWidget,
                    {{"0|PIANO_PIANO_LAYER_ENABLE|0", "1"}, {"1|PIANO_PIANO_LAYER_ENABLE|0", "1"}});
    }
    // The four splits of a key: levels base, base + 1, ...; split 3 left out when asked.
    void storeKey(int layer, int key, unsigned int base, bool lastSplit = true)
    {
        // Levels rise with the split while range tops fall from 100, so a mixed-up split or
        // parameter shows in the numbers. Base 20 gives levels 20, 21, 22, 23 and tops 100, 99,
        // 98, 97. Without the last split, split 3 gets no entry at all, which is different from an
        // entry of zero.
        for (int i = 0; i < (lastSplit ? 4 : 3); ++i) {
            const Block b {ushort(layer), ushort(key), ushort(i)};
            m_container->setData(base + unsigned(i), Level, b, 0, true);
            m_container->setData(100u - unsigned(i), RangeTop, b, 0, true);
        }
    }
    void selectKey(PianoLayerWidget *layer, int key)
    {
        // The combo index is the key number itself, so no lookup by note name is needed.
        layer->form()->keySelectComboBox->setCurrentIndex(key);
    }
};

void TstMelodyPianoPages::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, none of which could work without the
    // keyboard.
    QVERIFY(startKeyboard());
    PsItemStringTable::s_instance.initialize();
}

void TstMelodyPianoPages::cleanupTestCase()
{
    stopKeyboard();
}

void TstMelodyPianoPages::cleanup()
{
    // Qt Test calls this after each test function, also after a failed one, so a page does not
    // stay open into the next test.
    closePage();
}

void TstMelodyPianoPages::melodyGroups()
{
    // The groups overlap on purpose: Vib (9 to 15) and Amp (16 to 27) together make up LFO, and
    // Basic, All Split and LFO together make up All Melody.
    const QList<QPair<QString, IdSet>> expected {
            {"All Melody", nuv::test::idRange(0, 27)}, {"Basic", nuv::test::idRange(0, 3)},
            {"LFO", nuv::test::idRange(9, 27)},        {"Vib", nuv::test::idRange(9, 15)},
            {"Amp", nuv::test::idRange(16, 27)},       {"All Split", nuv::test::idRange(4, 8)}};
    // The page is created separately here so that the recorder is attached before open runs and
    // can catch the groups from then on.
    auto *probe = new MelodyEditorWidget;
    nuv::test::CopyGroupRecorder recorder(probe);
    open(probe);
    // The loop below looks up expected names only, so this count is what catches an additional
    // group.
    QCOMPARE(recorder.groups.size(), expected.size());
    const QStringList keys
            = nuv::test::allKeys(PS::MELODY, std::size(PsMelodyParameterAttribTable));
    for (const auto &group : expected) {
        const IdSet covered = nuv::test::groupCoverage(m_page.get(), m_container, keys, group.first,
                                                       recorder.pattern(group.first));
        // The sets must be equal, so an id missing from a group fails just as an extra one does.
        // The message names the group.
        QVERIFY2(covered == group.second, qPrintable(group.first));
    }
}

void TstMelodyPianoPages::melodySplitCopy()
{
    auto *page = open(new MelodyEditorWidget);
    // The title check that follows proves that list position equals split number, which the later
    // use of units[2] and units[6] relies on.
    const QList<MelodySplitUnitWidget *> units = unitsOf<MelodySplitUnitWidget>(page);
    QCOMPARE(units.size(), 8);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(units[i]->form()->rootGroupBox->title(), QString::number(i));
    // Key range 20..40 and velocity range 30..90 on split 2; split 5 as it was.
    const unsigned int values[] = {30, 90, 20, 40}; // ids 5 to 8
    // Ids 5 and 6 take the velocity range 30 and 90, ids 7 and 8 the key range 20 and 40. Split 5
    // holds 7 throughout as a bystander that the paste must not touch.
    for (unsigned int id = 5; id <= 8; ++id) {
        m_container->setData(values[id - 5], id, {2}, 0, true);
        m_container->setData(7u, id, {5}, 0, true);
    }
    // Copy and paste are called on two different widgets, so the copied values have to be
    // reachable from both.
    units[2]->copyCurrentSplit();
    units[6]->pasteCurrentSplit();
    for (unsigned int id = 5; id <= 8; ++id) {
        QCOMPARE(stored(id, {6}), values[id - 5]);
        QCOMPARE(sent(id, {6}), values[id - 5]);
        QCOMPARE(stored(id, {5}), 7u);
    }
    QCOMPARE(units[6]->form()->keyRangeLow->displayedText(), "20");
    QCOMPARE(units[6]->form()->velocityRangeHigh->displayedText(), "90");
}

void TstMelodyPianoPages::melodyForm()
{
    auto *page = open(new MelodyEditorWidget);
    auto *dco = page->form()->dcoNumber;
    // The list shows 1 and 2 but the parameter counts from zero: choosing "2" is index 1 and sends
    // 1.
    QCOMPARE(dco->count(), 2);
    QCOMPARE(dco->itemText(0), "1");
    QCOMPARE(dco->itemText(1), "2");
    dco->setCurrentIndex(1);
    QCOMPARE(sent(1), 1u);

    const struct {
        SimpleFader *fader;
        const char *name;
        int offset;
    } depths[] = {{page->form()->lfoFilterAutoDepth, "MELODY_LFO_LFO_FIL_AUTO_DEPTH", 128},
                  {page->form()->lfoAmpAutoDepth, "MELODY_LFO_LFO_AMP_AUTO_DEPTH", 128},
                  {page->form()->lfoFilterAfterDepth, "MELODY_LFO_LFO_FIL_AFTER_DEPTH", 64},
                  {page->form()->lfoVibAutoDepth, "MELODY_LFO_VIB_AUTO_DEPTH", 128}};
    for (const auto &d : depths) {
        QCOMPARE(page->getPsKeyFromParts(d.fader), QString("|%1|0").arg(d.name));
        QCOMPARE(int(d.fader->displayOffset()), d.offset);
    }
    // The offset affects the display only. Raw 0 shows as 0 - 128 = -128 and raw 255 as 127, while
    // the value sent stays the raw 255.
    auto *filterDepth = page->form()->lfoFilterAutoDepth;
    filterDepth->setValue(0);
    QCOMPARE(filterDepth->displayedText(), "-128");
    filterDepth->setValue(255);
    QCOMPARE(filterDepth->displayedText(), "127");
    QCOMPARE(sent(20), 255u);
}

void TstMelodyPianoPages::pianoLfoFaders()
{
    auto *page = openPiano();
    auto *grid = page->form()->gridLayout_3;
    // Column 1 of the grid holds the editing widgets and column 0 the labels, so a row number is
    // enough to find the id.
    auto idAt = [&](int row) {
        return EditorWidgetBase::getPsIdFromParts(grid->itemAtPosition(row, 1)->widget());
    };
    // "[Amp]" stands above ids 25 to 29, "[Filter]" above 20 to 24.
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(2, 0)->widget())->text(), "[Amp]");
    QCOMPARE(qobject_cast<QLabel *>(grid->itemAtPosition(8, 0)->widget())->text(), "[Filter]");
    // Screen order differs from id order: rows 3 to 7 hold ids 25 to 29, and the lower rows 9 to
    // 13 hold ids 20 to 24.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(idAt(3 + i), 25u + unsigned(i));
        QCOMPARE(idAt(9 + i), 20u + unsigned(i));
    }
    QCOMPARE(idAt(1), 19u);
    const QList<SimpleFader *> vibrato {page->form()->lfoVibRate,     page->form()->lfoVibAutoDelay,
                                        page->form()->lfoVibAutoRise, page->form()->lfoVibAutoDepth,
                                        page->form()->lfoVibModDepth, page->form()->lfoVibAfterDepth};
    // The list is in id order, from 12 for the rate to 17 for the after depth, so the position
    // gives the expected name.
    for (int i = 0; i < vibrato.size(); ++i)
        QCOMPARE(page->getPsKeyFromParts(vibrato[i]),
                 QString("|%1|0").arg(nuv::lodge::sysex::PS::PsUtility::idToString(PS::PIANO,
                                                                                  12u + unsigned(i))));
    // Depth of offset 128 shows its default as 0 and spans -128..127.
    QCOMPARE(page->form()->lfoAmpAutoDepth->displayedText(), "0");
    QCOMPARE(page->form()->lfoAmpAutoDepth->maximum(), 255u);

    const QList<PianoLayerWidget *> layers = unitsOf<PianoLayerWidget>(page);
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers[0]->form()->layerGroupBox->title(), "Layer 0");
    QCOMPARE(layers[1]->form()->layerGroupBox->title(), "Layer 1");
    // The wave selectors are found as children of their placeholder widgets, and the first part of
    // each carries the id: 11 for vibrato, 18 for amp.
    const QList<LFOWaveSelectWidget *> waves = unitsOf<LFOWaveSelectWidget>(page);
    QCOMPARE(waves.size(), 2);
    QCOMPARE(waves[0]->parentWidget(), page->form()->lfoVibWave);
    QCOMPARE(EditorWidgetBase::getPsIdFromParts(waves[0]->partsList().at(0)->asWidget()), 11u);
    QCOMPARE(waves[1]->parentWidget(), page->form()->lfoAmpWave);
    QCOMPARE(EditorWidgetBase::getPsIdFromParts(waves[1]->partsList().at(0)->asWidget()), 18u);
}

void TstMelodyPianoPages::pianoKeySelection()
{
    auto *page = openPiano();
    PianoLayerWidget *layer = unitsOf<PianoLayerWidget>(page).at(1);
    // The same key is filled on both layers with different levels, so layer 1 showing 10 instead
    // of 50 would reveal a read from the wrong layer.
    storeKey(1, 60, 50);
    storeKey(0, 60, 10);
    m_container->setData(90u, 4, {1}, 0, true); // layer 1's volume
    // The values were put in the container after the page had opened, so the page is told to read
    // them again.
    page->reload();
    layer->form()->keySelectFader->setValue(60);
    QCOMPARE(layer->form()->keySelectComboBox->currentIndex(), 60);
    QCOMPARE(layer->form()->keySelectComboBox->currentText(),
             nuv::velk::data::MidiNoteName::get().at(60));
    QCOMPARE(layer->currentKey(), 60u);
    const QList<PianoSplitWidget *> splits = layer->splitUnits();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(splits[i]->form()->splitLevel->displayedText(), QString::number(50 + i));
        QCOMPARE(splits[i]->form()->velocityRangeTop->displayedText(), QString::number(100 - i));
    }
    QCOMPARE(layer->form()->layerVolume->displayedText(), "90");
    // The combo moves the fader as well.
    layer->form()->keySelectComboBox->setCurrentIndex(61);
    // The suffix matches the fader's value type, since QCOMPARE needs both sides to have the same
    // type.
    QCOMPARE(layer->form()->keySelectFader->value(), 61ull);
    // Nothing was stored for key 61, so the fader must fall back to 128 and not keep the 50 of key
    // 60. The split widgets fetched earlier are still the ones in use after the key change.
    QCOMPARE(splits[0]->form()->splitLevel->displayedText(), "128");
}

void TstMelodyPianoPages::pianoCopyAndPaste()
{
    auto *page = openPiano();
    PianoLayerWidget *layer = unitsOf<PianoLayerWidget>(page).at(0);
    // The source is key 0, shown since the page was bound: a key chosen later has its
    // faders' values stored again as they are reloaded.
    storeKey(0, 0, 20, false);
    // A marker in the target's split 3, which the source lacks, to show that pasting skips absent
    // values.
    m_container->setData(77u, Level, {0, 40, 3}, 0, true);
    const int before = m_container->values().size();

    layer->form()->copyButton->click();
    QCOMPARE(m_container->values().size(), before);
    // isVisibleTo asks whether the label would show if the layer did, so the result does not
    // depend on the window being on screen.
    QVERIFY(layer->form()->cpResourceLabel->isVisibleTo(layer));
    QCOMPARE(layer->form()->cpResourceLabel->text(), nuv::velk::data::MidiNoteName::get().at(0));

    selectKey(layer, 40);
    layer->form()->pasteButton->click();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(stored(Level, {0, 40, ushort(i)}), 20u + unsigned(i));
        QCOMPARE(sent(Level, {0, 40, ushort(i)}), 20u + unsigned(i));
        QCOMPARE(stored(RangeTop, {0, 40, ushort(i)}), 100u - unsigned(i));
    }
    // Split 3 had nothing to copy: key 40 keeps its own.
    QCOMPARE(stored(Level, {0, 40, 3}), 77u);
    // The source has no DamperDisable value, so pasting must not create one, and the other layer
    // must stay untouched.
    QVERIFY(!m_container->existData(DamperDisable, {0, 40, 0}, 0));
    QVERIFY(!m_container->existData(Level, {1, 40, 0}, 0));
    QCOMPARE(layer->splitUnits()[1]->form()->splitLevel->displayedText(), "21");
    QCOMPARE(layer->form()->cpDestLabel->text(), nuv::velk::data::MidiNoteName::get().at(40));

    // Pasting onto the source stores the same values again.
    selectKey(layer, 0);
    // Messages caused by the key change have to arrive before the log is cleared, or they would be
    // counted with the paste.
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    layer->form()->pasteButton->click();
    nuv::test::settleVelk();
    // Three splits with two stored parameters each, Level and RangeTop, give 6 messages.
    QCOMPARE(m_keyboard->receivedCount(sysex::IPS), 6);
    QCOMPARE(stored(Level, {0, 0, 0}), 20u);
}

void TstMelodyPianoPages::pianoCopyBetweenLayers()
{
    auto *page = openPiano();
    const QList<PianoLayerWidget *> layers = unitsOf<PianoLayerWidget>(page);
    storeKey(0, 10, 10);
    storeKey(1, 20, 60);
    selectKey(layers[0], 10);
    layers[0]->form()->copyButton->click();

    selectKey(layers[1], 50);
    // Counted after the key is selected, because selecting a key can itself store values.
    const int before = m_container->values().size();
    layers[1]->form()->pasteButton->click();
    // Layer 1 refuses the copy made on layer 0: it shows the error and the container gains no
    // entry. The region paste below must add none either.
    QVERIFY(layers[1]->form()->errMsgLabel->isVisibleTo(layers[1]));
    QCOMPARE(layers[1]->form()->errMsgLabel->text(), "ERROR");
    QCOMPARE(m_container->values().size(), before);
    layers[1]->form()->pasteRegionButton->click();
    QCOMPARE(m_container->values().size(), before);

    // A copy hides the error; the latest copy is what either layer pastes.
    selectKey(layers[1], 20);
    layers[1]->form()->copyButton->click();
    QVERIFY(!layers[1]->form()->errMsgLabel->isVisibleTo(layers[1]));
    selectKey(layers[0], 70);
    // The target layer comes from the widget that pastes, not from the copy: levels 60 to 63 of
    // layer 1, key 20 land on layer 0, key 70, and layer 1 gets nothing at key 70.
    layers[0]->form()->pasteButton->click();
    QCOMPARE(stored(Level, {0, 70, 0}), 60u);
    QCOMPARE(stored(Level, {0, 70, 3}), 63u);
    QVERIFY(!m_container->existData(Level, {1, 70, 0}, 0));
}

void TstMelodyPianoPages::pianoPasteRegion()
{
    auto *page = openPiano();
    PianoLayerWidget *layer = unitsOf<PianoLayerWidget>(page).at(0);
    auto *low = layer->form()->regionLowKeySelectComboBox;
    auto *high = layer->form()->regionHighKeySelectComboBox;
    // A low key above the high key is pulled back to it, and the other way round.
    high->setCurrentIndex(30);
    low->setCurrentIndex(40);
    QCOMPARE(low->currentIndex(), 30);
    high->setCurrentIndex(20);
    QCOMPARE(high->currentIndex(), 30);

    storeKey(0, 5, 40);
    selectKey(layer, 5);
    layer->form()->copyButton->click();
    // Both ends stand at 30, so the low end has to move first. Setting the high end to 12 while
    // the low end is 30 would pull it back to 30.
    low->setCurrentIndex(10);
    high->setCurrentIndex(12);
    layer->form()->pasteRegionButton->click();
    // The region includes both ends, and split 2 carries 40 + 2 = 42. Keys 9 and 13 just outside
    // must stay empty.
    for (int key : {10, 11, 12})
        QCOMPARE(sent(Level, {0, ushort(key), 2}), 42u);
    QVERIFY(!m_container->existData(Level, {0, 9, 0}, 0));
    QVERIFY(!m_container->existData(Level, {0, 13, 0}, 0));
    QCOMPARE(layer->form()->cpDestLabel->text(), low->itemText(10) + " - " + high->itemText(12));

    // Moving upwards, the high end goes first: a low key of 20 would be pulled back while the high
    // key is still 12. Equal ends make a region of one key, filled from the copy of key 5 made
    // earlier.
    high->setCurrentIndex(20);
    low->setCurrentIndex(20);
    layer->form()->pasteRegionButton->click();
    QCOMPARE(stored(Level, {0, 20, 0}), 40u);
    QVERIFY(!m_container->existData(Level, {0, 19, 0}, 0));
    QVERIFY(!m_container->existData(Level, {0, 21, 0}, 0));
}

void TstMelodyPianoPages::pianoLayerEnable()
{
    auto *page = openPiano();
    PianoLayerWidget *layer = unitsOf<PianoLayerWidget>(page).at(0);
    auto *form = layer->form();
    QVERIFY(form->layerGroupBox->isEnabled());
    form->layerEnable->setChecked(false);
    QVERIFY(!form->layerGroupBox->isEnabled());
    QVERIFY(!form->keySelectFader->isEnabled());
    QVERIFY(!form->copyButton->isEnabled());
    // The switch itself has to stay usable when its layer is disabled, otherwise the layer could
    // not be turned on again.
    QVERIFY(form->layerEnable->isEnabled());
    QCOMPARE(sent(0, {0}), 0u);
    form->layerEnable->setChecked(true);
    QVERIFY(form->layerGroupBox->isEnabled());
    QCOMPARE(sent(0, {0}), 1u);
}

// Supplies the program's entry point. The test class is declared in a source file, not a header,
// so its moc output is included after it.
BRIMLET_TEST_MAIN(TstMelodyPianoPages)
#include "tst_melodypianopages.moc"
