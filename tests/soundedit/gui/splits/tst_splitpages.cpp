/*
 * Checks the split, instrument and wave split editor pages against a simulated keyboard. A test
 * opens a page over a parameter container, then either stores raw values and looks at what the
 * controls show, or moves a control and looks at the container and at what the keyboard received.
 * The data rows pin the conversions between stored and shown numbers, and fixed id sets and key
 * lists pin what a group copy covers and how the sixteen wave splits tile the keys. Page,
 * container and keyboard come from the base class, so a test opens its own page and cleanup closes
 * it again.
 */
#include "EditorPartsComboBox.h"
#include "InstEditorWidget.h"
#include "KeySplitView.h"
#include "PageTestSupport.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "SplitEditorWidget.h"
#include "UndoBuffer.h"
#include "WaveSplitEditorWidget.h"
#include "ui_EnvelopeEditorWidget.h"
#include "ui_EnvelopeStepUnitWidget.h"
#include "ui_InstEditorWidget.h"
#include "ui_SplitEditorWidget.h"
#include "ui_WaveSplitEditorWidget.h"
#include "ui_WaveSplitUnitWidget.h"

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
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;
using IdSet = QSet<unsigned int>;

class TstSplitPages : public nuv::test::PageTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void splitBindings();
    void splitConversions_data();
    void splitConversions();
    void splitWindows();
    void splitEnvelopeKinds();
    void splitGroups();

    void instKeyCent_data();
    void instKeyCent();
    void instEditsOnce();
    void instGroups();
    void instEnvelopeKinds();

    void waveSplitTiling_data();
    void waveSplitTiling();
    void waveSplitOtherIdsLeaveRanges();
    void waveSplitLastColumn();
    void waveSplitCopyPaste();

private:
    // Puts the parameter id first so that calls read as id, block, value, whereas setData takes
    // the value first. The element is fixed at 0, which is the only one these tests use.
    void store(unsigned int id, const Block &block, unsigned int value)
    {
        m_container->setData(value, id, block, 0, true);
    }
};

void TstSplitPages::initTestCase()
{
    // QVERIFY leaves the function on failure, and Qt Test then runs none of the test functions, so
    // no page is opened without a keyboard connection.
    QVERIFY(startKeyboard());
    PsItemStringTable::s_instance.initialize();
}

void TstSplitPages::cleanupTestCase()
{
    stopKeyboard();
}

void TstSplitPages::cleanup()
{
    closePage();
}

// In binding order, each on its own parameter with an empty block and element 0; faders
// with their range and display offset.
void TstSplitPages::splitBindings()
{
    const struct {
        const char *control, *name;
        int minimum, maximum, offset; // -1: a list
    } rows[] = {
            {"dcoFine", "SPLIT_PITCH_KEYCENT_PITCH_CENT", 0, 1023, 512},
            {"dcoCoarse", "SPLIT_PITCH_KEYCENT_PITCH_KEY", 0, 127, 64},
            {"dcoCentPerKey", "SPLIT_CENT_PER_KEY", 0, 15, 0},
            {"kffFilterType", "SPLIT_KFF_FILTER_TYPE", -1, -1, -1},
            {"kffFilterGain", "SPLIT_KFF_GAIN", 0, 192, 128},
            {"kffFilterCutoff", "SPLIT_KFF_CUTOFF", 0, 127, 0},
            {"kffFilterTouchDepth", "SPLIT_KFF_TOUCHDEPTH", 0, 127, 0},
            {"kffFilterTouchDepthTable", "SPLIT_KFF_TOUCH_TBL", -1, -1, -1},
            {"kffFilterCutoffTable", "SPLIT_KFF_CUTOFF_KEYSCALING_TBL", -1, -1, -1},
            {"kffDecayRateKsTable", "SPLIT_KFF_DECAYRATE_KEYSCALING_TBL", -1, -1, -1},
            {"kffGainKsTable", "SPLIT_KFF_GAIN_KEYSCALING_TBL", -1, -1, -1},
            {"tvfFilterType", "SPLIT_TVF_FILTER_TYPE", -1, -1, -1},
            {"tvfFilterCutoff", "SPLIT_TVF_CUTOFF", 0, 127, 0},
            {"tvfFilterCutoffTable", "SPLIT_TVF_CUTOFF_KEYSCALING_TBL", -1, -1, -1},
            {"tvfFilterResonance", "SPLIT_TVF_RESONANCE", 0, 127, 0},
            {"tvfFilterTouchDepth", "SPLIT_TVF_TOUCHDEPTH", 0, 127, 0},
            {"tvfFilterTouchDepthTable", "SPLIT_TVF_TOUCH_TBL", -1, -1, -1},
            {"tvfDecayRateKsTable", "SPLIT_TVF_DECAYRATE_KEYSCALING_TBL", -1, -1, -1},
            {"ampVolume", "SPLIT_VOLUME", 0, 127, 0},
            {"ampPan", "SPLIT_PAN", 0, 127, 0},
            {"ampTouchDepth", "SPLIT_AMP_TOUCHDEPTH", 0, 127, 0},
            {"ampTouchDepthTable", "SPLIT_AMP_TOUCH_TBL", -1, -1, -1},
            {"ampKsTable", "SPLIT_AMP_KEYSCALING_TBL", -1, -1, -1},
            {"tvaAttackRateTouchTable", "SPLIT_TVF_TVA_ATTACK_RATE_TOUCH_TBL", -1, -1, -1},
            {"tvaDecayRateKsTable", "SPLIT_TVA_DECAYRATE_KEYSCALING_TBL", -1, -1, -1},
    };
    auto *page = open(new SplitEditorWidget);
    const QList<EditorPartsMixin *> parts = page->partsList();
    // Compared before the loop because rows is indexed with the page's own part count; a longer
    // part list would read past the end of the table.
    QCOMPARE(parts.size(), int(std::size(rows)));
    for (int i = 0; i < parts.size(); ++i) {
        const auto &r = rows[i];
        QWidget *w = parts[i]->asWidget();
        const QString what = QString("%1 (%2)").arg(r.control).arg(i);
        QVERIFY2(w->objectName() == r.control, qPrintable(what + " is " + w->objectName()));
        // A key reads block, name, element with bars between them. These parameters have an empty
        // block, so the key starts with a bar, as in "|SPLIT_VOLUME|0".
        QCOMPARE(page->getPsKeyFromParts(w), QString("|%1|0").arg(r.name));
        if (auto *fader = qobject_cast<SimpleFader *>(w)) {
            QVERIFY2(int(fader->minimum()) == r.minimum && int(fader->maximum()) == r.maximum
                             && int(fader->displayOffset()) == r.offset,
                     qPrintable(what));
        } else {
            auto *list = qobject_cast<EditorPartsComboBox *>(w);
            // A part that is not a fader must be a combo box whose row carries the -1 mark. The
            // null test comes first because the cast yields null for another widget type, and
            // count() would then be called on null.
            QVERIFY2(list && r.minimum == -1 && list->count() > 1, qPrintable(what));
        }
    }
}

// The first two values test reading: stored is the raw container value, shown the text it must
// give. The last two test writing: faderValue is set on the control and storedAfter must come
// back. They are separate numbers because a read can drop bits that a write does not restore.
void TstSplitPages::splitConversions_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<unsigned int>("faderValue");
    QTest::addColumn<unsigned int>("storedAfter");
    // Resonance shows the stored value without its low seven bits: 255 / 128 gives 1. Writing 1
    // stores 1 * 128 = 128, so the 127 lost on reading do not return.
    QTest::newRow("resonance") << "tvfFilterResonance" << "255" << "1" << 1u << 128u;
    QTest::newRow("resonance top") << "tvfFilterResonance" << "16383" << "127" << 127u << 16256u;
    // The shown number is the stored one, taken as signed 16 bits, less 256. Going back, fader 0
    // means 0 - 512 = -512, plus 256 is -256, which is stored as 65280.
    QTest::newRow("fine 256") << "dcoFine" << "256" << "0" << 0u << 65280u;
    QTest::newRow("fine 0") << "dcoFine" << "0" << "-256" << 1023u << 767u;
    QTest::newRow("fine lowest") << "dcoFine" << "65280" << "-512" << 512u << 256u;
}

void TstSplitPages::splitConversions()
{
    QFETCH(QString, control);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(unsigned int, faderValue);
    QFETCH(unsigned int, storedAfter);
    auto *page = open(new SplitEditorWidget);
    auto *fader = page->findChild<SimpleFader *>(control);
    const QString key = page->getPsKeyFromParts(fader);
    const unsigned int id = EditorWidgetBase::getPsIdFromParts(fader);
    // The raw value is stored through the key the page itself reports, so a control bound to the
    // wrong parameter cannot pass here. The reload then brings the value to the fader.
    m_container->setData(key, stored);
    page->reload();
    QCOMPARE(fader->displayedText(), shown);

    fader->setValue(faderValue);
    QCOMPARE(m_container->getData(key), QString::number(storedAfter));
    QCOMPARE(sent(id), storedAfter);
}

// Each button shows its editor's window and greys; closing the window enables it again.
void TstSplitPages::splitWindows()
{
    const QList<QPair<QString, QString>> windows {
            {"waveSplitButton", "WaveSplitEditor"},
            {"kffEnvButton", "SplitKffEnvelopeEditor"},
            {"tvaEnvButton", "SplitTvaEnvelopeEditor"},
            {"tvfEnvButton", "SplitTvfEnvelopeEditor"},
            {"dcoPitchEnvButton", "SplitPitchEnvelopeEditor"}};
    auto *page = open(new SplitEditorWidget);
    page->show();
    for (const auto &w : windows) {
        auto *b = page->findChild<QPushButton *>(w.first);
        QWidget *editor = nullptr;
        // The editor is found by window title rather than through an accessor, so a missing or
        // renamed window leaves the pointer null and fails the next check instead of crashing.
        for (EditorWidgetBase *unit : page->subUnits())
            if (unit->windowTitle() == w.second)
                editor = unit;
        QVERIFY2(editor && editor->isWindow() && !editor->isVisible() && b->isEnabled(),
                 qPrintable(w.first));
        b->click();
        QVERIFY2(editor->isVisible() && !b->isEnabled(), qPrintable(w.first));
        editor->close();
        QVERIFY2(!editor->isVisible() && b->isEnabled(), qPrintable(w.first));
    }
}

void TstSplitPages::splitEnvelopeKinds()
{
    auto *page = open(new SplitEditorWidget);
    for (EnvelopeEditorWidget *editor : QList<EnvelopeEditorWidget *> {
                 page->kffEnvelopeEditor(), page->tvaEnvelopeEditor(), page->tvfEnvelopeEditor()}) {
        QCOMPARE(editor->form()->envelopeNumber->count(), 4);
        QCOMPARE(editor->stepRows().size(), 7);
    }
    // The pitch envelope has three steps where the other three kinds have seven, so code that
    // walks step rows must take the count from the editor.
    QCOMPARE(page->pitchEnvelopeEditor()->stepRows().size(), 3);

    // KFF levels shift by 6, TVA by 7; envelope 2 of step 1.
    store(43, {2, 1}, 640);
    // The same raw 640 goes to both editors to tell their scales apart: 640 / 64 = 10 for KFF and
    // 640 / 128 = 5 for TVA.
    store(47, {2, 1}, 640);
    // The block {2, 1} names the envelope first and the step second, so the editor has to be
    // switched to envelope 2 before row 1 can show the stored level.
    page->kffEnvelopeEditor()->form()->envelopeNumber->setCurrentIndex(2);
    page->tvaEnvelopeEditor()->form()->envelopeNumber->setCurrentIndex(2);
    QCOMPARE(page->kffEnvelopeEditor()->stepRows()[1]->form()->level->displayedText(), "10");
    QCOMPARE(page->tvaEnvelopeEditor()->stepRows()[1]->form()->level->displayedText(), "5");

    // A container handed over later reaches every editor.
    auto *other = new PsDataContainer(PS::SPLIT, page);
    page->setPsData(other);
    for (EditorWidgetBase *unit : page->subUnits())
        QCOMPARE(unit->psData(), other);
}

// What each group's copy and paste cover, over a container holding every key of the set.
void TstSplitPages::splitGroups()
{
    // Ids 5 to 7, 10 to 14, 18, 40, 43 and 44 appear in none of the narrower groups, so "All
    // Split" is the only one to carry them. The doubled ampersand is part of the group name used
    // for the lookup.
    const QList<QPair<QString, IdSet>> expected {
            {"All Split", nuv::test::idRange(0, 48)},
            {"Dco", nuv::test::idRange(0, 4)},
            // KFF gain and its table, TVF cutoff and its table, TVF touch, envelope, loop.
            {"Filter", IdSet {8, 9, 15, 19, 16, 17, 41, 45, 46}},
            {"WaveSplit", nuv::test::idRange(29, 39)},
            {"Amp&&Tva", nuv::test::idRange(20, 28) + IdSet {42, 47, 48}}};
    auto *probe = new SplitEditorWidget;
    // The recorder is attached before the page is opened, so that groups announced while it opens
    // are caught as well.
    nuv::test::CopyGroupRecorder recorder(probe);
    open(probe);
    // The loop below asks only for the expected names, so this count is what catches an additional
    // group on the page.
    QCOMPARE(recorder.groups.size(), expected.size());
    const QStringList keys = nuv::test::allKeys(PS::SPLIT, std::size(PsSplitParameterAttribTable));
    for (const auto &group : expected) {
        const QString pattern = recorder.pattern(group.first);
        QVERIFY2(!pattern.isEmpty(), qPrintable(group.first));
        const IdSet covered
                = nuv::test::groupCoverage(m_page.get(), m_container, keys, group.first, pattern);
        // The sets must be equal: an id that the paste misses fails as much as one it touches
        // beyond its group.
        QVERIFY2(covered == group.second, qPrintable(group.first));
    }
}

// One stored 16-bit word holds the key in its top seven bits and the cents, 512 to a key, in the
// low nine. The two faders split it so that coarse * 512 + fine gives the signed word again.
void TstSplitPages::instKeyCent_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("coarse");
    QTest::addColumn<QString>("fine");
    QTest::newRow("zero") << "0" << "0" << "0";
    // As a signed word this is -32768, which is -64 * 512. It is shown as -63 keys and -512 cents,
    // and -63 * 512 - 512 gives the same total.
    QTest::newRow("most negative key") << "32768" << "-63" << "-512";
    // 1324 is 2 * 512 + 300. The 300 cents lie nearer to the next key, so coarse shows 3 and fine
    // 300 - 512 = -212.
    QTest::newRow("key +2, 300 cents") << "1324" << "3" << "-212";
}

void TstSplitPages::instKeyCent()
{
    QFETCH(QString, stored);
    QFETCH(QString, coarse);
    QFETCH(QString, fine);
    // The page is put together by hand instead of through open(), because the checks before the
    // first reload need a page that has been initialized but has not yet loaded its values.
    auto *page = new InstEditorWidget;
    m_page.reset(page);
    m_container = new PsDataContainer(PS::INST, page);
    page->setPsData(m_container);
    page->reloadListItems();
    page->initialize();
    // Before any reload both show 0.
    QCOMPARE(page->form()->dcoCoarse->displayedText(), "0");
    QCOMPARE(page->form()->dcoFine->displayedText(), "0");
    const QString key = "|INST_PITCH_KEYCENT_PITCH_KEY_CENT|0";
    QCOMPARE(page->getPsKeyFromParts(page->form()->dcoCoarse), key);
    QCOMPARE(page->getPsKeyFromParts(page->form()->dcoFine), key);
    m_container->unlock();
    m_container->setData(key, stored);
    page->reload();
    QCOMPARE(page->form()->dcoCoarse->displayedText(), coarse);
    QCOMPARE(page->form()->dcoFine->displayedText(), fine);

    // Either fader writes the join of both: fine to 0 cents, then coarse one up.
    page->form()->dcoFine->setValue(512);
    const unsigned int afterFine = m_container->getData(key).toUInt();
    // Fader position 512 means 0 cents, so the low nine bits must be clear. In the 1324 row coarse
    // stays at 3 and the word becomes 3 * 512 = 1536.
    QCOMPARE(afterFine & 511u, 0u);
    QCOMPARE(sent(0), afterFine);
    page->form()->dcoCoarse->setValue(page->form()->dcoCoarse->value() + 1);
    // The key part is raised by one and kept to seven bits so that a negative key stays within 16
    // bits. From 1536 this gives 4 * 512 = 2048.
    QCOMPARE(m_container->getData(key).toUInt(), ((((afterFine >> 9) + 1) & 127u) << 9));
    QCOMPARE(sent(0), m_container->getData(key).toUInt());
}

void TstSplitPages::instEditsOnce()
{
    auto *page = open(new InstEditorWidget);
    // Traffic from opening the page must have arrived before the log is cleared, or it would be
    // counted as part of the single edit.
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    UndoBuffer *buffer = page->getCurrentUndoBuffer();
    const int before = buffer->count();
    page->form()->tvfFilterTouchDepth->setValue(100);
    nuv::test::settleVelk();
    QCOMPARE(m_keyboard->receivedCount(sysex::IPS), 1);
    QCOMPARE(buffer->count(), before + 1);
    QCOMPARE(sent(15), 100u);
}

void TstSplitPages::instGroups()
{
    // Ids 12 and 22 belong only to "All Inst"; the Filter set leaves out 12 and none of the other
    // narrower sets picks up either.
    const QList<QPair<QString, IdSet>> expected {
            {"All Inst", nuv::test::idRange(0, 30)},
            {"DCO", IdSet {0, 4, 5}},
            // Every KFF value and envelope, the TVF values but resonance, the TVF loop control.
            {"Filter", IdSet {6, 7, 8, 9, 10, 11, 13, 14, 15, 23, 25, 26, 27, 28}},
            {"Wave", IdSet {1, 2, 3}},
            {"Amp&&TVA", IdSet {16, 17, 18, 19, 20, 21, 24, 29, 30}}};
    auto *probe = new InstEditorWidget;
    nuv::test::CopyGroupRecorder recorder(probe);
    open(probe);
    QCOMPARE(recorder.groups.size(), expected.size());
    const QStringList keys = nuv::test::allKeys(PS::INST, std::size(PsInstParameterAttribTable));
    for (const auto &group : expected) {
        const IdSet covered = nuv::test::groupCoverage(m_page.get(), m_container, keys, group.first,
                                                       recorder.pattern(group.first));
        QVERIFY2(covered == group.second, qPrintable(group.first));
    }
}

void TstSplitPages::instEnvelopeKinds()
{
    auto *page = open(new InstEditorWidget);
    page->show();
    for (EnvelopeEditorWidget *editor : QList<EnvelopeEditorWidget *> {
                 page->kffEnvelopeEditor(), page->tvaEnvelopeEditor(), page->tvfEnvelopeEditor()}) {
        // An instrument has a single envelope of each kind, so the selector is hidden and the
        // envelope part of the step block stays 0.
        QVERIFY(editor->form()->envelopeNumber->isHidden());
        QCOMPARE(editor->stepRows().size(), 7);
        QCOMPARE(editor->stepBlock(editor->currentEnvelope(), 3), (Block {0, 3}));
    }
    QCOMPARE(page->pitchEnvelopeEditor()->stepRows().size(), 3);
    // The buttons stay enabled.
    page->form()->kffEnvButton->click();
    QVERIFY(page->kffEnvelopeEditor()->isVisible());
    QVERIFY(page->form()->kffEnvButton->isEnabled());
}

// The tiling rule behind these rows: a split's upper key must lie above the one before it,
// otherwise it becomes that key plus one, and the last split ends at 127. The view gets the raised
// numbers even where they pass 127.
void TstSplitPages::waveSplitTiling_data()
{
    QTest::addColumn<QList<int>>("stored"); // -1: not stored
    QTest::addColumn<int>("editSplit"); // through its column's fader; -1: none
    QTest::addColumn<int>("editValue");
    QTest::addColumn<QList<int>>("highs"); // as the view gets them
    QList<int> none;
    for (int i = 0; i < 16; ++i)
        none << -1;

    QList<int> fallen {10};
    QList<int> raised {10};
    // Splits 1 to 14 store 5, below split 0's 10, so each is lifted to one above its neighbour:
    // 11, 12 and so on to 24. Split 15 is set to 127.
    for (int i = 1; i < 15; ++i) {
        fallen << 5;
        raised << 10 + i;
    }
    fallen << 5;
    raised << 127;
    QTest::newRow("ends below the split before") << fallen << -1 << 0 << raised;

    QList<int> spaced {10, 20, 30, 40, 50, 70, 80, 90, 95, 100, 105, 110, 115, 120, 125, 127};
    // Raising split 3 to 60 passes split 4's 50, which moves to 61. Split 5 already ends at 70, so
    // the push stops there.
    QList<int> pushed = spaced;
    pushed[3] = 60;
    pushed[4] = 61;
    QTest::newRow("raising split 3 pushes split 4") << spaced << 3 << 60 << pushed;

    QList<int> early {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 127, -1, -1, -1, -1, -1};
    // Splits 11 to 14 have no stored key and follow split 10's 127 as 128 to 131, while the last
    // split is put back to 127.
    QList<int> beyond {5, 15, 25, 35, 45, 55, 65, 75, 85, 95, 127, 128, 129, 130, 131, 127};
    QTest::newRow("split 10 reaches 127") << early << -1 << 0 << beyond;

    QList<int> fromDefaults;
    // An upper key that was never stored counts as 127, so split 0 shows 127 and the following
    // ones climb to 141.
    for (int i = 0; i < 15; ++i)
        fromDefaults << 127 + i;
    fromDefaults << 127;
    QTest::newRow("empty container") << none << -1 << 0 << fromDefaults;
}

void TstSplitPages::waveSplitTiling()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, editSplit);
    QFETCH(int, editValue);
    QFETCH(QList<int>, highs);
    auto *page = new WaveSplitEditorWidget;
    m_page.reset(page);
    m_container = new PsDataContainer(PS::SPLIT, page);
    m_container->unlock();
    // While the counter is raised, stores do not reach listeners. The values are in place before
    // the page is bound, so the first tiling sees all of them at once.
    ++m_container->m_signalCounter;
    for (int i = 0; i < 16; ++i)
        if (stored[i] >= 0)
            store(30, {ushort(i)}, unsigned(stored[i]));
    --m_container->m_signalCounter;
    m_container->lock();
    resetLog();
    nuv::test::bindPage(page, m_container);
    // Each range update writes both keys of the sixteen splits once; the columns showing
    // the new upper keys write nothing more.
    QCOMPARE(sentCount(), 32);
    if (editSplit >= 0) {
        resetLog();
        page->units()[editSplit]->form()->keyRangeHigh->setValue(unsigned(editValue));
        // The fader's own write comes first, then the tiling writes both keys of all sixteen
        // splits again, changed or not.
        QCOMPARE(sentCount(), 1 + 32);
    }

    QCOMPARE(page->form()->keySplitView->splitHighKeys, highs);
    for (int k = 0; k < 16; ++k) {
        const unsigned int high = unsigned(qMin(highs[k], 127));
        // A split begins one above the end of the one before, and stored keys stop at 127. A split
        // listed as 128 after one ending at 127 is therefore stored as 127 to 127.
        const unsigned int low = k == 0 ? 0u : unsigned(qMin(highs[k - 1] + 1, 127));
        QCOMPARE(m_container->getDataAsUInt(30, {ushort(k)}, 0), high);
        QCOMPARE(m_container->getDataAsUInt(29, {ushort(k)}, 0), low);
        QCOMPARE(sent(30, {ushort(k)}), high);
        QCOMPARE(sent(29, {ushort(k)}), low);
    }
    for (int j = 0; j < 4; ++j)
        QCOMPARE(page->units()[j]->form()->keyRangeHigh->displayedText(), QString::number(highs[j] > 127 ? 127 : highs[j]));
}

void TstSplitPages::waveSplitOtherIdsLeaveRanges()
{
    auto *page = open(new WaveSplitEditorWidget);
    ++m_container->m_signalCounter;
    store(30, {1}, 3); // below split 0's 127, unseen by the page
    --m_container->m_signalCounter;
    // Stores to the other wave split parameters must not start a tiling; if one did, split 1's 3
    // would already have been raised.
    for (unsigned int id = 31; id <= 39; ++id)
        store(id, {1}, 1);
    QCOMPARE(m_container->getDataAsUInt(30, {1}, 0), 3u);
    // A store to any split's upper key runs the tiling over all of them, so split 1 is now lifted
    // to 128 for the view and 127 in the container.
    store(30, {2}, 100);
    QCOMPARE(m_container->getDataAsUInt(30, {1}, 0), 127u);
    QCOMPARE(page->form()->keySplitView->splitHighKeys.value(1), 128);
}

void TstSplitPages::waveSplitLastColumn()
{
    auto *page = open(new WaveSplitEditorWidget);
    page->form()->blockSelectComboBox->setCurrentIndex(3);
    const QList<WaveSplitUnitWidget *> units = page->units();
    QCOMPARE(units[0]->form()->rootGroupBox->title(), "Split 13");
    QCOMPARE(units[3]->form()->rootGroupBox->title(), "Split 16");
    for (int j = 0; j < 3; ++j)
        QVERIFY(units[j]->form()->keyRangeHigh->isEnabled());
    // The tiling forces the last split to end at 127, so its fader is locked. The lock belongs to
    // the split and not to the column, which is why block 0 must release it.
    QVERIFY(!units[3]->form()->keyRangeHigh->isEnabled());
    QCOMPARE(units[3]->form()->keyRangeHigh->displayedText(), "127");
    page->form()->blockSelectComboBox->setCurrentIndex(0);
    QVERIFY(units[3]->form()->keyRangeHigh->isEnabled());
    QCOMPARE(units[3]->form()->rootGroupBox->title(), "Split 4");
}

void TstSplitPages::waveSplitCopyPaste()
{
    auto *page = open(new WaveSplitEditorWidget);
    const QList<WaveSplitUnitWidget *> units = page->units();
    // The keys 7, 15 up to 127 already rise from split to split, so the tiling leaves them alone.
    // Split i then runs from 8 * i to 8 * i + 7.
    for (int i = 0; i < 16; ++i)
        store(30, {ushort(i)}, unsigned(8 * i + 7));
    // Split 2 and split 4 get values of their own.
    for (unsigned int id = 32; id <= 39; ++id) {
        store(id, {2}, 1);
        store(id, {4}, 0);
    }
    // Gives split 4 one value that differs from its zeros, so the second paste can be told apart
    // from the first, which writes ones.
    store(32, {4}, 200);

    units[2]->copyWaveSplitBlock();
    page->form()->blockSelectComboBox->setCurrentIndex(2); // splits 9 to 12
    units[1]->pasteWaveSplitBlock(); // split 9 (index 9)
    for (unsigned int id = 32; id <= 39; ++id) {
        QCOMPARE(m_container->getDataAsUInt(id, {9}, 0), 1u);
        QCOMPARE(sent(id, {9}), 1u);
    }
    // Key ranges are not part of the copy: split 9 keeps 8 * 9 + 7 = 79 and 72, not the range of
    // split 2.
    QCOMPARE(m_container->getDataAsUInt(30, {9}, 0), 79u);
    QCOMPARE(m_container->getDataAsUInt(29, {9}, 0), 72u);
    // The column must refresh after the paste. The pasted 1 appears as 1 - 128 = -127.
    QCOMPARE(units[1]->form()->freqOffset->displayedText(), "-127");

    // The first column after "WaveSplit 5-8" is split 4, the fifth.
    page->form()->blockSelectComboBox->setCurrentIndex(1);
    QCOMPARE(units[0]->form()->rootGroupBox->title(), "Split 5");
    units[0]->copyWaveSplitBlock();
    page->form()->blockSelectComboBox->setCurrentIndex(2);
    units[3]->pasteWaveSplitBlock(); // split 11
    QCOMPARE(m_container->getDataAsUInt(32, {11}, 0), 200u);
    QCOMPARE(m_container->getDataAsUInt(33, {11}, 0), 0u);
    QCOMPARE(m_container->getDataAsUInt(30, {11}, 0), 95u);
}

BRIMLET_TEST_MAIN(TstSplitPages)
#include "tst_splitpages.moc"
