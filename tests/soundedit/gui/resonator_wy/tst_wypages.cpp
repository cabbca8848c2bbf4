/*
 * Drives three editor pages, the resonator, the WY melody and the WY piano, against a simulated
 * keyboard. A test opens its page, optionally over values stored beforehand, works the widgets or
 * the page's methods, and compares what the container holds with what was sent. sentSince()
 * reports what arrived after the last clearSent(), so the clearing has to come after all
 * preparation, which sends too. Much of it concerns reach: which blocks one edit, reload or paste
 * may touch, and which must stay as they were. cleanup() closes the page after each test and data
 * row.
 */
#include "PageTestSupport.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "LFOWaveSelectWidget.h"
#include "LookupComboBox.h"
#include "ResonatorEditorWidget.h"
#include "SentParameters.h"
#include "SimpleFader.h"
#include "WYMelodyEditorWidget.h"
#include "WYPianoEditorWidget.h"
#include "EditorPartsCheckBox.h"
#include "EditorPartsComboBox.h"
#include "ui_ResonatorEditorWidget.h"
#include "ui_WYMelodyEditorWidget.h"
#include "ui_WYMelodySplitUnitWidget.h"
#include "ui_WYMelodyVelocitySplitUnitWidget.h"
#include "ui_WYPianoEditorWidget.h"
#include "ui_WYPianoLayerWidget.h"
#include "ui_WYPianoSplitWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::unitsOf;
using Block = QVector<unsigned short>;
using Sent = nuv::test::SentParameter;
using IdSet = QSet<unsigned int>;
// (id, outermost block) of each write, oldest first.
using Writes = QList<QPair<unsigned int, unsigned int>>;
// Needed for Writes to serve as a test data column, since QtTest passes columns through the
// meta-type system. It has to stand outside the unnamed namespace because it specializes a Qt
// template.
Q_DECLARE_METATYPE(Writes)

namespace {

// Keeps the order but drops values and inner blocks; a test that cares about those reads the Sent
// entries themselves.
Writes writesOf(const QList<Sent> &sent)
{
    Writes writes;
    for (const Sent &s : sent)
        writes.append({s.id, s.block0});
    return writes;
}

// Both ends are included: spread(7, 0, 3) is (7,0), (7,1), (7,2), (7,3).
Writes spread(unsigned int id, unsigned int first, unsigned int last)
{
    Writes writes;
    for (unsigned int b = first; b <= last; ++b)
        writes.append({id, b});
    return writes;
}

} // namespace

class TstWyPages : public nuv::test::PageTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void resonatorSync_data();
    void resonatorSync();
    void resonatorKeyChange_data();
    void resonatorKeyChange();
    void resonatorSelector();
    void resonatorDefaultSpreads();
    void resonatorUndo();

    void wyMelodyUnits();
    void wyMelodyGroups();
    void wyMelodySplitCopy();
    void wyMelodyOpenEditor();

    void wyPianoForm();
    void wyPianoKeySelection();
    void wyPianoCopyAndPaste();
    void wyPianoPasteRegion();
    void wyPianoCopyBetweenChannels();
    void wyPianoChannelEnable();

private:
    // Stores both channels as enabled before the page loads. Without these values a channel starts
    // disabled, as wyPianoChannelEnable() shows.
    WYPianoEditorWidget *openWYPiano()
    {
        return open(new WYPianoEditorWidget, {{"0|WYPIANO_PIANO_CHANNEL_ENABLE|0", "1"},
                                              {"1|WYPIANO_PIANO_CHANNEL_ENABLE|0", "1"}});
    }
    QList<WYPianoLayerWidget *> channelsOf(EditorWidgetBase *page)
    {
        return unitsOf<WYPianoLayerWidget>(page);
    }
    // Max levels base, base + 1, ... over the eight splits of a key.
    void storeWYKey(int channel, int key, unsigned int base)
    {
        // Written with sending on, so these eight values land in the log as well. Callers that
        // count writes must call clearSent() afterwards.
        for (int i = 0; i < 8; ++i)
            m_container->setData(base + unsigned(i), WYMaxLevel, {ushort(channel), ushort(key), ushort(i)}, 0,
                                 true);
    }
    // Belongs to the WY piano category. The number 12 means another parameter on each of the other
    // two pages, so it must not be carried over to their tests.
    static constexpr unsigned int WYMaxLevel = 12;
    // Restricted to the open page's category; parameters sent for other categories do not show up.
    QList<Sent> sentSince()
    {
        const QList<Sent> s = nuv::test::sentParameters(*m_keyboard, m_container->category());
        return s;
    }
    void clearSent()
    {
        // Settling first lets writes still under way from earlier edits arrive and be wiped,
        // instead of landing in the log after it was cleared.
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    ResonatorEditorWidget *openResonator(const QList<QPair<QString, QString>> &values = {})
    {
        return open(new ResonatorEditorWidget, values);
    }
};

void TstWyPages::initTestCase()
{
    QVERIFY(startKeyboard());
    // The table is one shared instance, so it is filled once, before the first page asks for its
    // lists.
    PsItemStringTable::s_instance.initialize();
}

void TstWyPages::cleanupTestCase()
{
    stopKeyboard();
}

void TstWyPages::cleanup()
{
    closePage();
}

void TstWyPages::resonatorSync_data()
{
    QTest::addColumn<QString>("fader");
    QTest::addColumn<bool>("noiseSync");
    QTest::addColumn<bool>("resoSync");
    QTest::addColumn<Writes>("writes");

    // The digit ending a noise fader's name is its block: DN_DE_DecayRate2 writes (9, 2).
    // Resonator faders have no digit and write to the selected key, 39 in this test.
    QTest::newRow("noise value alone") << "DN_DE_DecayRate2" << false << false << Writes {{9, 2}};
    // Noise sync covers the four blocks 0 to 3, resonator sync the 88 keys 0 to 87. The ticked box
    // matters only for its own group, so a resonator value under noise sync still gives a single
    // write.
    QTest::newRow("noise value synced") << "DN_HPFCutoff3" << true << false << spread(7, 0, 3);
    QTest::newRow("noise table under noise sync") << "TouchTbl" << true << false << Writes {{5, 0}};
    QTest::newRow("resonator value under noise sync")
            << "DR_DE_LevelOffset" << true << false << Writes {{15, 39}};
    QTest::newRow("resonator value synced") << "DR_DE_DecayRate" << false << true << spread(16, 0, 87);
    QTest::newRow("comb filter never spreads")
            << "DR_CF_Feedback" << false << true << Writes {{14, 39}};
    // Volume has no block in its key; the log then shows 0 as the outermost block.
    QTest::newRow("common value under both") << "Volume" << true << true << Writes {{1, 0}};
}

// With "C  4" selected, one edit of the named fader.
void TstWyPages::resonatorSync()
{
    QFETCH(QString, fader);
    QFETCH(bool, noiseSync);
    QFETCH(bool, resoSync);
    QFETCH(Writes, writes);

    auto *page = openResonator();
    auto *form = page->form();
    // The list starts at A 0, which puts C 4 at 39. Selecting a key writes its values back, as
    // resonatorKeyChange() checks, so the log is cleared after this and not before.
    form->DR_AssignKeySelect->setCurrentIndex(39);
    clearSent();
    form->DamperNoiseSync->setChecked(noiseSync);
    form->DamperResoSync->setChecked(resoSync);
    // Ticking a box is not an edit: nothing is sent until a fader moves.
    QVERIFY(sentSince().isEmpty());

    // The row names the fader as text, so it is looked up by object name and not through a member
    // of the form.
    auto *part = page->findChild<SimpleFader *>(fader);
    QVERIFY(part);
    part->setValue(1);
    const QList<Sent> sent = sentSince();
    QCOMPARE(writesOf(sent), writes);
    // Every block receives the edited value itself.
    for (const Sent &s : sent)
        QCOMPARE(s.value, 1u);

    // Spreading over 88 keys must leave the selection alone: the selector still shows C 4 and the
    // fader still stands for block 39.
    QCOMPARE(form->DR_AssignKeySelect->currentText(), "C  4");
    QCOMPARE(EditorWidgetBase::getPsBlockFromParts(form->DR_DE_DecayRate), Block {39});
    if (fader == "DN_HPFCutoff3") {
        // The three neighbours must show the spread value too, not just have it stored.
        for (auto *shown : {form->DN_HPFCutoff0, form->DN_HPFCutoff1, form->DN_HPFCutoff2})
            QCOMPARE(shown->displayedText(), "1");
    }
    // Unticked, the same fader edits its own key again.
    form->DamperNoiseSync->setChecked(false);
    form->DamperResoSync->setChecked(false);
    clearSent();
    // Another value than before, so that it counts as an edit.
    part->setValue(2);
    QCOMPARE(sentSince().size(), 1);
}

void TstWyPages::resonatorKeyChange_data()
{
    QTest::addColumn<bool>("resoSync");
    QTest::newRow("alone") << false;
    QTest::newRow("synced") << true;
}

// A key shows its own values, defaults where none are stored, and writes them back once
// each in the order the faders are applied.
void TstWyPages::resonatorKeyChange()
{
    QFETCH(bool, resoSync);
    // One value is stored for key 5; the other nine have to come from the defaults.
    auto *page = openResonator({{"5|RESONATOR_DAMPERRESO_COMBFILTER_READ|0", "321"}});
    auto *form = page->form();
    form->DamperResoSync->setChecked(resoSync);
    clearSent();
    form->DR_AssignKeySelect->setCurrentIndex(5);

    const QList<Sent> sent = sentSince();
    // The two arrays run in parallel and follow the order of the faders, not of the ids: 14 comes
    // second. The stored 321 belongs to id 12, the third entry.
    const unsigned int ids[] = {11, 14, 12, 13, 15, 16, 17, 18, 19, 20};
    const unsigned int values[] = {32767, 0, 321, 0, 16384, 4096, 4096, 16384, 4096, 4096};
    // Both rows expect the same ten writes. Showing a key also writes, but it is not an edit, so
    // even with sync on nothing may reach another key.
    QCOMPARE(sent.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(sent[i].id, ids[i]);
        QCOMPARE(sent[i].block0, 5u);
        QCOMPARE(sent[i].value, values[i]);
    }
    QCOMPARE(form->DR_CF_Read->displayedText(), "321");
    QCOMPARE(stored(16, {5}), 4096u);
    // Confirms in the container that the neighbouring key was not filled in.
    QVERIFY(!m_container->existData(16, {6}, 0));
}

void TstWyPages::resonatorSelector()
{
    auto *page = openResonator();
    auto *selector = page->form()->DR_AssignKeySelect;
    QCOMPARE(selector->count(), 88);
    QCOMPARE(selector->currentText(), "A  0");
    QCOMPARE(selector->itemText(87), "C  8");
    QCOMPARE(QStringList(nuv::velk::data::MidiNoteName88::get()).size(), 88);
    for (auto *fader : {page->form()->DR_HPFCutoff, page->form()->DR_RE_ReleaseRate})
        QCOMPARE(EditorWidgetBase::getPsBlockFromParts(fader), Block {0});
    // A noise fader's key carries the fixed block from its name, 3 here, whereas the common Volume
    // has an empty block part.
    QCOMPARE(page->getPsKeyFromParts(page->form()->DN_DE_ReleaseRate3),
             "3|RESONATOR_DAMPERNOISE_DAMPERENV_RELEASE_RATE|0");
    QCOMPARE(page->getPsKeyFromParts(page->form()->Volume), "|RESONATOR_TOTAL_VOLUME|0");
}

// "Default" reloads the fader, whose write-back takes the group's rule like an edit.
void TstWyPages::resonatorDefaultSpreads()
{
    // The stored 5 and 7 differ from the defaults 16384 and 0, so returning to default is a real
    // change in both cases.
    auto *page = openResonator({{"1|RESONATOR_DAMPERNOISE_DAMPERENV_LEVEL_OFFSET|0", "5"},
                                {"0|RESONATOR_DAMPERRESO_COMBFILTER_READ|0", "7"}});
    auto *form = page->form();
    form->DamperNoiseSync->setChecked(true);
    form->DamperResoSync->setChecked(true);
    clearSent();
    page->partsToDefault(form->DN_DE_LevelOffset1);
    for (unsigned short b = 0; b < 4; ++b)
        QCOMPARE(stored(8, {b}), 16384u);
    Writes noise = writesOf(sentSince());
    QVERIFY(noise.size() >= 4);
    // Reloading may send more before the spread, so just the last four writes are compared; they
    // must run through blocks 0 to 3 in order.
    QCOMPARE(noise.mid(noise.size() - 4), spread(8, 0, 3));

    clearSent();
    page->partsToDefault(form->DR_CF_Read);
    QCOMPARE(stored(12, {0}), 0u);
    // Even with resonator sync on, the comb filter's default stays with the selected key, 0.
    for (const auto &w : writesOf(sentSince()))
        QCOMPARE(w, qMakePair(12u, 0u));
}

void TstWyPages::resonatorUndo()
{
    auto *page = openResonator();
    auto *form = page->form();
    form->DamperNoiseSync->setChecked(true);
    // The edit of block 1 reaches all four blocks through sync.
    form->DN_HPFCutoff1->setValue(100);
    for (unsigned short b = 0; b < 4; ++b)
        QCOMPARE(stored(7, {b}), 100u);
    page->undoCurrentData();
    // Undo takes back the edited block alone: block 1 returns to 32767 and is sent, while 0, 2 and
    // 3 keep the 100 that was spread to them.
    QCOMPARE(stored(7, {1}), 32767u);
    QCOMPARE(sent(7, {1}), 32767u);
    for (unsigned short b : {0, 2, 3})
        QCOMPARE(stored(7, {b}), 100u);
}

void TstWyPages::wyMelodyUnits()
{
    // A per-key attribute does not narrow the key-range faders.
    const QString low = "2|WYMELODY_MELODY_SPLITS_KEY_RANGE_LOW|0";
    auto narrowed = PsGetParameterAttrib(PS::WYMELODY, 12);
    // Sets a limit of 60 for one split's low key. The fader must still reach 127, and the 100 set
    // further down would not fit under the narrowed limit.
    narrowed.maximum = 60;
    nuv::velk::data::PsDataContainer::setSpecialAttribute(low, narrowed);
    auto *page = open(new WYMelodyEditorWidget);
    // The attribute is set through a static call and outlives the page, so it is put back as soon
    // as the page has been built; later tests must not meet the limit.
    nuv::velk::data::PsDataContainer::setSpecialAttribute(low, PsGetParameterAttrib(PS::WYMELODY, 12));

    const QList<WYMelodySplitUnitWidget *> splits = unitsOf<WYMelodySplitUnitWidget>(page);
    QCOMPARE(splits.size(), 8);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(splits[i]->form()->rootGroupBox->title(), QString::number(i));
        const auto velocity = unitsOf<WYMelodyVelocitySplitUnitWidget>(splits[i]);
        QCOMPARE(velocity.size(), 4);
        for (int v = 0; v < 4; ++v) {
            QCOMPARE(velocity[v]->form()->groupBox->title(), QString("Velo Split %1").arg(v));
            QCOMPARE(velocity[v]->psData(), m_container);
        }
        // Two blocks are joined by a colon, split first and velocity split second: for split 3 the
        // key starts with 3:1.
        QCOMPARE(velocity[1]->getPsKeyFromParts(velocity[1]->form()->contLevelCurve),
                 QString("%1:1|WYMELODY_MELODY_SPLITS_VELO_SPLITS_CONT_LEVEL_CURVE_TBL|0").arg(i));
    }
    auto *keyLow = splits[2]->form()->keyRangeLow;
    QCOMPARE(page->getPsKeyFromParts(keyLow), low);
    QCOMPARE(keyLow->maximum(), 127u);
    QCOMPARE(splits[2]->form()->keyRangeHigh->displayedText(), "127");
    keyLow->setValue(100);
    QCOMPARE(sent(12, {2}), 100u);
    QCOMPARE(unitsOf<LFOWaveSelectWidget>(page).size(), 2);
}

// Each group's pattern over every key of the set, and what its copy and paste carry.
void TstWyPages::wyMelodyGroups()
{
    // Each entry holds the group's name, the number of keys its pattern matches and the ids that
    // copy and paste carry. The numbers fit together: Vib 7 and Amp 12 make LFO 19, and 4 + 19 +
    // 272 gives the full 295. All Split comes to 34 keys for each of the eight splits.
    const QList<std::tuple<QString, int, IdSet>> expected {
            {"All WYMelody", 295, nuv::test::idRange(0, 32)},
            {"Basic", 4, nuv::test::idRange(0, 3)},
            {"LFO", 19, nuv::test::idRange(14, 32)},
            {"Vib", 7, nuv::test::idRange(14, 20)},
            {"Amp", 12, nuv::test::idRange(21, 32)},
            {"All Split", 272, nuv::test::idRange(4, 13)}};
    auto *probe = new WYMelodyEditorWidget;
    // The recorder is attached before open(), so that it is in place while the page is being set
    // up.
    nuv::test::CopyGroupRecorder recorder(probe);
    open(probe);
    QCOMPARE(recorder.groups.size(), expected.size());
    const QStringList keys = nuv::test::allKeys(PS::WYMELODY, 33);
    QCOMPARE(keys.size(), 295);
    for (const auto &[name, count, ids] : expected) {
        const QRegularExpression pattern(recorder.pattern(name));
        // An invalid expression would match nothing and show up as a wrong count; this names the
        // real cause first.
        QVERIFY2(pattern.isValid(), qPrintable(name));
        QCOMPARE(keys.filter(pattern).size(), count);
        // The pattern says which keys a group claims, this says which ids really travel when the
        // group is copied and pasted; the two are checked separately.
        QVERIFY2(nuv::test::groupCoverage(m_page.get(), m_container, keys, name,
                                          recorder.pattern(name))
                         == ids,
                 qPrintable(name));
    }
}

void TstWyPages::wyMelodySplitCopy()
{
    auto *page = open(new WYMelodyEditorWidget);
    const QList<WYMelodySplitUnitWidget *> splits = unitsOf<WYMelodySplitUnitWidget>(page);
    // Nothing copied yet: nothing to paste.
    clearSent();
    splits[5]->pasteCurrentSplit();
    QVERIFY(sentSince().isEmpty());

    // Split 2 gets a key range of 20 to 40 and a velocity value of 90, and split 5 its own
    // velocity value of 33, so each value tells where it came from.
    m_container->setData(20u, 12, {2}, 0, true);
    m_container->setData(40u, 13, {2}, 0, true);
    m_container->setData(90u, 7, {2, 1}, 0, true);
    m_container->setData(33u, 7, {5, 1}, 0, true);
    splits[2]->copyCurrentSplit();
    clearSent();
    splits[5]->pasteCurrentSplit();
    // A split copy carries the two ends of the key range and nothing below them: two writes, and
    // split 5 keeps its 33.
    QCOMPARE(sentSince().size(), 2);
    QCOMPARE(sent(12, {5}), 20u);
    QCOMPARE(sent(13, {5}), 40u);
    QCOMPARE(stored(7, {5, 1}), 33u);
    QCOMPARE(splits[5]->form()->keyRangeHigh->displayedText(), "40");
    QCOMPARE(stored(12, {2}), 20u);
}

void TstWyPages::wyMelodyOpenEditor()
{
    auto *page = open(new WYMelodyEditorWidget);
    QSignalSpy requests(page, SIGNAL(otherEditorRequired(int,QString)));
    // The request starts in a unit two levels below the page, so the signal has to be passed up
    // through the split unit.
    auto *unit = unitsOf<WYMelodyVelocitySplitUnitWidget>(
                         unitsOf<WYMelodySplitUnitWidget>(page).at(6))
                         .at(3);
    auto *box = unit->form()->splitNumber;
    QCOMPARE(box->category, int(PS::SPLIT));
    box->onTrigger();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).at(0).toInt(), int(PS::SPLIT));
    QCOMPARE(requests.at(0).at(1).toString(), box->currentText());
}

void TstWyPages::wyPianoForm()
{
    auto *page = open(new WYPianoEditorWidget, {{"|WYPIANO_PITCH_KEYCENT_PITCH_KEY|0", "64"}});
    auto *form = page->form();
    // No stretch-tune list is configured here.
    for (auto *table : {form->tuneTable1, form->tuneTable2}) {
        QCOMPARE(table->count(), 1);
        QCOMPARE(table->itemText(0), "/ERROR");
    }
    // The stored 64 is shown as 0 semitones.
    QCOMPARE(form->semitone->displayedText(), "0");
    // The cents go out under their own id, 3, and the semitone stays at its stored 64 in id 2.
    form->cent->setValue(500);
    QCOMPARE(sent(3), 500u);
    QCOMPARE(sent(2), 64u);

    const QList<WYPianoLayerWidget *> channels = channelsOf(page);
    QCOMPARE(channels.size(), 2);
    for (int c = 0; c < 2; ++c) {
        QCOMPARE(channels[c]->form()->layerGroupBox->title(), QString("Channel %1").arg(c));
        const auto splits = channels[c]->splitUnits();
        QCOMPARE(splits.size(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(splits[i]->form()->groupBox->title(), QString("Split %1").arg(i + 1));
        QCOMPARE(channels[c]->getPsKeyFromParts(channels[c]->form()->pan),
                 QString("%1|WYPIANO_PIANO_CHANNEL_PAN|0").arg(c));
    }
    auto *grid = qobject_cast<QGridLayout *>(channels[0]->form()->splitPanel->layout());
    QVERIFY(grid);
    // The splits stand four to a row, so the eighth, at index 7, is in row 1, column 3.
    QCOMPARE(grid->itemAtPosition(1, 3)->widget(), channels[0]->splitUnits().at(7));
    // "[Filter]" over ids 24 to 28, "[Amp]" over 29 to 33, one "Rate" (23) for both.
    auto *lfo = form->gridLayout_3;
    // Reads the parameter id from the widget in column 1; column 0 holds the labels.
    auto idAt = [&](int row) {
        return EditorWidgetBase::getPsIdFromParts(lfo->itemAtPosition(row, 1)->widget());
    };
    QCOMPARE(qobject_cast<QLabel *>(lfo->itemAtPosition(2, 0)->widget())->text(), "[Filter]");
    QCOMPARE(qobject_cast<QLabel *>(lfo->itemAtPosition(8, 0)->widget())->text(), "[Amp]");
    QCOMPARE(idAt(1), 23u);
    // Rows 3 to 7 follow the filter heading in row 2, and rows 9 to 13 follow the amp heading in
    // row 8.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(idAt(3 + i), 24u + unsigned(i));
        QCOMPARE(idAt(9 + i), 29u + unsigned(i));
    }
    QCOMPARE(unitsOf<LFOWaveSelectWidget>(page).size(), 2);
    for (auto *label : {channels[0]->form()->cpResourceLabel, channels[0]->form()->errMsgLabel})
        QVERIFY(label->isHidden());
}

// Fader and list follow each other; the splits follow the key and write their faders back
// under it.
void TstWyPages::wyPianoKeySelection()
{
    auto *page = openWYPiano();
    WYPianoLayerWidget *channel = channelsOf(page).at(1);
    // Both channels hold values for key 60, but from different bases, so a unit reading the wrong
    // channel would show 10 and up instead of 50 and up.
    storeWYKey(1, 60, 50);
    storeWYKey(0, 60, 10);
    clearSent();
    channel->form()->keySelectFader->setValue(60);
    QCOMPARE(channel->form()->keySelectComboBox->currentIndex(), 60);
    // This list starts at C -1, so its index is the MIDI key number and C 4 is 60. The resonator's
    // 88-key list has the same note at 39.
    QCOMPARE(channel->form()->keySelectComboBox->currentText(), "C  4");
    QCOMPARE(channel->currentKey(), 60u);
    const auto splits = channel->splitUnits();
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(splits[i]->form()->splitLevel->displayedText(), QString::number(50 + i));
        QCOMPARE(splits[i]->getPsKeyFromParts(splits[i]->form()->depth),
                 QString("1:60:%1|WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_LEVEL_DEPTH|0").arg(i));
    }
    // Every write went to channel 1, key 60, and each split's four faders were among them.
    QSet<QPair<unsigned int, unsigned int>> faderWrites;
    for (const Sent &s : sentSince()) {
        QCOMPARE(s.block0, 1u);
        QCOMPARE(s.block1, 60u);
        if (s.id == 9 || s.id == 10 || s.id == 12 || s.id == 13)
            faderWrites.insert({s.id, s.index});
    }
    // The set drops repeats: the eight splits send the same four pairs of id and index, so four
    // remain.
    QCOMPARE(faderWrites.size(), 4);
    // Split 3 holds 50 + 3. Id 13 below was not stored, so its default, 128, is what gets written
    // back.
    QCOMPARE(sent(12, {1, 60, 3}), 53u);
    QCOMPARE(stored(13, {1, 60, 7}), 128u);

    channel->form()->keySelectComboBox->setCurrentIndex(61);
    QCOMPARE(channel->form()->keySelectFader->value(), 61ull);
    // Nothing was stored for key 61, so the fader shows the default and not what key 60 left
    // behind.
    QCOMPARE(splits[0]->form()->splitLevel->displayedText(), "128");
}

void TstWyPages::wyPianoCopyAndPaste()
{
    auto *page = openWYPiano();
    WYPianoLayerWidget *channel = channelsOf(page).at(0);
    auto *form = channel->form();
    // Before any copy nothing is pasted.
    clearSent();
    form->pasteButton->click();
    form->pasteRegionButton->click();
    // Either button without a copy reports an error in the label and sends nothing; the next copy
    // hides the label again.
    QVERIFY(!form->errMsgLabel->isHidden());
    QCOMPARE(form->errMsgLabel->text(), "ERROR");
    QVERIFY(sentSince().isEmpty());

    storeWYKey(0, 60, 20);
    form->keySelectComboBox->setCurrentIndex(60);
    form->copyButton->click();
    QVERIFY(form->errMsgLabel->isHidden());
    QVERIFY(!form->cpResourceLabel->isHidden());
    QCOMPARE(form->cpResourceLabel->text(), "C  4");

    form->keySelectComboBox->setCurrentIndex(62);
    // The target key gets values of its own, 90 to 97, after it was selected. The paste therefore
    // has to overwrite something, and a leftover would be seen.
    storeWYKey(0, 62, 90);
    form->pasteButton->click();
    QCOMPARE(form->cpDestLabel->text(), "D  4");
    QVERIFY(!form->cpPreDestLabel->isHidden());
    for (int i = 0; i < 8; ++i) {
        // Split i carries 20 + i at the target, and the source key keeps the same values.
        QCOMPARE(sent(WYMaxLevel, {0, 62, ushort(i)}), 20u + unsigned(i));
        QCOMPARE(stored(WYMaxLevel, {0, 60, ushort(i)}), 20u + unsigned(i));
    }
    QCOMPARE(channel->splitUnits()[2]->form()->splitLevel->displayedText(), "22");
    QVERIFY(!m_container->existData(WYMaxLevel, {1, 62, 0}, 0));
}

void TstWyPages::wyPianoPasteRegion()
{
    auto *page = openWYPiano();
    WYPianoLayerWidget *channel = channelsOf(page).at(0);
    auto *form = channel->form();
    auto *low = form->regionLowKeySelectComboBox;
    auto *high = form->regionHighKeySelectComboBox;
    // The low key cannot pass the high key, nor the high key go below the low key.
    high->setCurrentIndex(30);
    low->setCurrentIndex(40);
    // The low key is held at the high key's 30 instead of 40. Below, the high key is held at the
    // low key's 30 instead of 20.
    QCOMPARE(low->currentIndex(), 30);
    high->setCurrentIndex(20);
    QCOMPARE(high->currentIndex(), 30);

    storeWYKey(0, 5, 40);
    form->keySelectComboBox->setCurrentIndex(5);
    form->copyButton->click();
    // High comes before low here because both stand at 30: setting low to 60 first would stop it
    // at 30.
    high->setCurrentIndex(72);
    low->setCurrentIndex(60);
    clearSent();
    form->pasteRegionButton->click();
    QCOMPARE(form->cpDestLabel->text(), "C  4 - C  5");
    QSet<unsigned int> keys;
    for (const Sent &s : sentSince()) {
        QCOMPARE(s.block0, 0u);
        keys.insert(s.block1);
    }
    // Both ends are included: 60 to 72 makes 13 keys. Split 7 of the copied key holds 40 + 7 = 47,
    // and the keys on either side, 59 and 73, must have nothing stored.
    QCOMPARE(keys.size(), 13);
    for (int key : {60, 66, 72})
        QCOMPARE(sent(WYMaxLevel, {0, ushort(key), 7}), 47u);
    QVERIFY(!m_container->existData(WYMaxLevel, {0, 59, 0}, 0));
    QVERIFY(!m_container->existData(WYMaxLevel, {0, 73, 0}, 0));
}

// Both channels share the clipboard; a paste writes its own channel only.
void TstWyPages::wyPianoCopyBetweenChannels()
{
    auto *page = openWYPiano();
    const QList<WYPianoLayerWidget *> channels = channelsOf(page);
    // Channel 0 copies its key 0 first. The later copy in channel 1 replaces that, so channel 0
    // pastes 60 to 67 from the other channel.
    channels[0]->form()->copyButton->click();
    storeWYKey(1, 20, 60);
    channels[1]->form()->keySelectComboBox->setCurrentIndex(20);
    channels[1]->form()->copyButton->click();
    channels[0]->form()->keySelectComboBox->setCurrentIndex(70);
    clearSent();
    channels[0]->form()->pasteButton->click();
    for (const Sent &s : sentSince())
        QCOMPARE(s.block0, 0u);
    QCOMPARE(stored(WYMaxLevel, {0, 70, 0}), 60u);
    QCOMPARE(stored(WYMaxLevel, {0, 70, 7}), 67u);
    QVERIFY(!m_container->existData(WYMaxLevel, {1, 70, 0}, 0));
    // The label still names channel 0's own last copy, key 0, although the pasted values came from
    // channel 1; it does not follow the shared clipboard.
    QCOMPARE(channels[0]->form()->cpResourceLabel->text(), "C -1");
}

void TstWyPages::wyPianoChannelEnable()
{
    // Opened without stored values, unlike openWYPiano(), so the channel starts disabled.
    auto *page = open(new WYPianoEditorWidget);
    auto *form = channelsOf(page).at(0)->form();
    QVERIFY(!form->layerGroupBox->isEnabled());
    form->layerEnable->setChecked(true);
    QVERIFY(form->layerGroupBox->isEnabled());
    QCOMPARE(sent(4, {0}), 1u);
    form->layerEnable->setChecked(false);
    QVERIFY(!form->layerGroupBox->isEnabled());
    QVERIFY(!form->copyButton->isEnabled());
    QVERIFY(!form->keySelectFader->isEnabled());
    // The box has to stay usable while its group is disabled, or the channel could not be switched
    // on again.
    QVERIFY(form->layerEnable->isEnabled());
}

BRIMLET_TEST_MAIN(TstWyPages)
#include "tst_wypages.moc"
