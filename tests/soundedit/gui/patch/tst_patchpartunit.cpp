/*
 * Checks the four part units of a patch editor page by editing their widgets and comparing what
 * the widget shows, what m_container stores and what the simulated keyboard was sent. The page is
 * built once in initTestCase and shared, so a case that works on it calls openUnits first to load
 * its values, switch the sync buttons off and empty the log. storedValue reads the container,
 * while sent and sentParameters read the keyboard's log, so a value that was stored but not sent
 * can be told from one that was. withoutSynchroniser opens a page of its own and has to put the
 * shared container back.
 */
#include "PageTestSupport.h"
#include "PartsSyncButton.h"
#include "PartsSynchronizer.h"
#include "PatchEditorWidget.h"
#include "PatchPartUnitWidget.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "ui_PatchPartUnitWidget.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::sentParameters;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// Object names in the order partsList() yields them. titleGroupAndBindings compares the whole
// list, so adding, dropping or reordering a bound widget means changing this list too. dsp and
// pedalEnable are absent because that test expects them to be unbound.
const QStringList partBindings {
        "fineTune",     "zoneEnable",    "tone",        "chorusSend",   "reverbSend",
        "pan",          "keyRangeLow",   "keyRangeHigh", "bendRangeLow", "bendRangeHigh",
        "octaveShift",  "transpose",     "knob1Enable", "knob2Enable",  "knob3Enable",
        "knob4Enable",  "phraseEnable",  "wheelEnable", "bendEnable",   "arpeggioEnable",
        "volume"};

} // namespace

// Four part units on a patch editor page, adopted as the windows do: with the container
// locked, which is opened once afterwards.
class TstPatchPartUnit : public nuv::test::PageTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void titleGroupAndBindings();
    void synchronisedParts();
    void fineTuneKeepsItsRange();
    void copyAndPaste();
    void keyRange_data();
    void keyRange();
    void setWithoutSend_data();
    void setWithoutSend();
    void dspLine();
    void openEditor();
    void withoutSynchroniser();

private:
    // The page is built once; each case starts from the values given, nothing sent.
    void openUnits(const QList<QPair<QString, QString>> &values = {})
    {
        // Keys are written out in full as "part|name|0". If a key is given twice, the later value
        // wins, because QMap::insert replaces.
        QMap<QString, QString> table;
        for (const auto &v : values)
            table.insert(v.first, v.second);
        // The reload has to follow replaceValues so that the widgets show the new table, and the
        // log is cleared last so that anything sent by these steps is not counted as the test's
        // own traffic.
        m_container->replaceValues(table);
        for (PatchPartUnitWidget *unit : m_units)
            unit->setSyncButtonState(false);
        m_editor->reload();
        m_keyboard->clearLog();
    }
    // Reads the number from the container rather than from a widget. The block holds the part
    // index, so {3} is the fourth part.
    unsigned int storedValue(unsigned int id, const Block &block)
    {
        return m_container->getDataAsPsValue(id, block, 0);
    }
    Ui_PatchPartUnitWidget *ui(int part) { return m_units[part]->getUi(); }

    // Kept apart from the page that open() and closePage() handle, because cleanup() still needs
    // this editor after withoutSynchroniser has closed its own page.
    std::unique_ptr<PatchEditorWidget> m_editor;
    // Indexed by part number, 0 to 3. The pointers do not own the units, which are constructed
    // with m_editor as their parent, so they must not be used once cleanupTestCase has reset it.
    PatchPartUnitWidget *m_units[4] = {};
};

void TstPatchPartUnit::initTestCase()
{
    // QVERIFY returns from the function on failure, so no page is built without a keyboard, and Qt
    // Test then skips the cases.
    QVERIFY(startKeyboard());
    PsItemStringTable::s_instance.initialize();
    // Adopted as the windows do: with the container locked, opened once afterwards.
    m_editor = std::make_unique<PatchEditorWidget>();
    m_container = new PsDataContainer(PS::PATCH, m_editor.get()); // built locked
    nuv::test::bindPage(m_editor.get(), m_container);
    m_container->lock();
    for (int part = 0; part < 4; ++part) {
        m_units[part] = new PatchPartUnitWidget(part, m_editor.get());
        m_editor->initializeSubUnit(m_units[part]);
    }
    m_container->unlock();
}

void TstPatchPartUnit::cleanupTestCase()
{
    // The page goes first, so that it is torn down while the keyboard is still running.
    m_editor.reset();
    stopKeyboard();
}

void TstPatchPartUnit::cleanup()
{
    // The page outlives the case, so undo steps left here would carry over into the next one.
    m_editor->clearUndoBuffer();
}

void TstPatchPartUnit::titleGroupAndBindings()
{
    openUnits();
    // Part 2 is used because its index differs from the default 0 and from its title: index 2 is
    // shown as "Zone 3".
    PatchPartUnitWidget *unit = m_units[2];
    QCOMPARE(ui(2)->partGroupBox->title(), QStringLiteral("Zone 3"));
    QStringList names;
    for (EditorPartsMixin *p : unit->partsList()) {
        names << p->asWidget()->objectName();
        QCOMPARE(EditorWidgetBase::getPsBlockFromParts(p->asWidget()), Block {2});
    }
    QCOMPARE(names, partBindings);
    QCOMPARE(unit->getPsKeyFromParts(ui(2)->keyRangeHigh),
             QStringLiteral("2|PATCH_ETC_ZONE_KEYRANGE_HI|0"));
    QVERIFY(!EditorPartsMixin::isBound(ui(2)->dsp) && !EditorPartsMixin::isBound(ui(2)->pedalEnable));
    QVERIFY(ui(2)->toneSelect->isHidden());
    QCOMPARE(ui(2)->tone->count(), 2000);
    // The position in the note list is the note number, so entry 60 is "C  4", written with two
    // spaces.
    QCOMPARE(ui(2)->keyRangeLow->itemText(60), QStringLiteral("C  4"));

    // The group is named after the part and lives in the page's part-unit synchroniser,
    // which the unit also uses for its edits.
    PartsSynchronizer *sync = m_editor->partUnitSynchronizer();
    QCOMPARE(unit->synchronizer(), sync);
    QVERIFY(unit->syncButton());
    QVERIFY(sync->syncControllers.contains(unit->syncButton()));
    QCOMPARE(unit->syncButton()->parentWidget(), ui(2)->syncButtonBase);
    // The group name is the part index as text. Turning on part 2's button must activate group "2"
    // and leave group "1" inactive.
    QVERIFY(!sync->isActive("2"));
    unit->setSyncButtonState(true);
    QVERIFY(sync->isActive("2"));
    QVERIFY(!sync->isActive("1"));
}

// Parts with their sync buttons on follow one another; the others keep their values.
void TstPatchPartUnit::synchronisedParts()
{
    openUnits();
    m_units[0]->setSyncButtonState(true);
    m_units[3]->setSyncButtonState(true);
    ui(0)->pan->setValue(30);
    QCOMPARE(storedValue(236, {0}), 30u);
    QCOMPARE(storedValue(236, {3}), 30u);
    QCOMPARE(ui(3)->pan->value(), 30);
    // Part 1 has its button off and keeps 64, the value it has when the table holds no pan. Parts
    // 0 and 3 are not neighbours, so a change that ran through adjacent parts would show here.
    QCOMPARE(storedValue(236, {1}), 64u);
    // A follower's value has to reach the keyboard as well as the container.
    QCOMPARE(sent(236, {3}), 30u);
}

// The fine tune is stored and shown as the attribute has it (0..1023 around 512), for
// its own edits and for synchronised ones.
void TstPatchPartUnit::fineTuneKeepsItsRange()
{
    openUnits({{"1|PATCH_PART_FINE_TUNE|0", "300"}});
    QCOMPARE(ui(1)->fineTune->minimum(), 0);
    QCOMPARE(ui(1)->fineTune->maximum(), 1023);
    QCOMPARE(ui(1)->fineTune->displayOffset(), 512);
    // The offset of 512 must not leak into value(): a stored 300 reads back as 300, not as 300 -
    // 512 = -212.
    QCOMPARE(ui(1)->fineTune->value(), 300);
    QCOMPARE(ui(0)->fineTune->value(), 512);

    m_units[0]->setSyncButtonState(true);
    m_units[1]->setSyncButtonState(true);
    // 600 has to arrive in both parts unchanged. An offset applied on the way to the follower
    // would give 88 or 1112 instead.
    ui(0)->fineTune->setValue(600);
    QCOMPARE(m_container->getData("0|PATCH_PART_FINE_TUNE|0"), QStringLiteral("600"));
    QCOMPARE(m_container->getData("1|PATCH_PART_FINE_TUNE|0"), QStringLiteral("600"));
    QCOMPARE(sent(229, {0}), 600u);
    QCOMPARE(sent(229, {1}), 600u);
}

// Part 0's "PATCH_PART_" values land in part 3 and are sent; part 10 shares the leading
// digit and stays out; part 3's zone values stay.
void TstPatchPartUnit::copyAndPaste()
{
    // "10|PATCH_PART_REV_SEND|0" contains the text "0|PATCH_PART_", so a copy that looked for that
    // text anywhere in the key, not just at its start, would take it along. Parameter 238 of part
    // 3 would then be 99 instead of 40.
    openUnits({{"0|PATCH_PART_PAN|0", "20"},
               {"0|PATCH_PART_VOLUME|0", "90"},
               {"0|PATCH_PART_TONE_NUM|0", "17"},
               {"0|PATCH_PART_FINE_TUNE|0", "500"},
               {"0|PATCH_PART_DEL_SEND|0", "33"},
               {"10|PATCH_PART_REV_SEND|0", "99"},
               {"0|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "40"},
               {"3|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "12"},
               {"3|PATCH_PART_CHO_SEND|0", "7"}});
    m_units[0]->copyCurrentPart();
    m_units[3]->pasteCurrentPart();

    // Parameter ids with the values part 3 must end up with, in the order of the first five
    // entries above.
    const QList<QPair<unsigned int, unsigned int>> expected {
            {236, 20}, {234, 90}, {228, 17}, {229, 500}, {239, 33}};
    // A set of ids, so sending the same parameter twice goes unnoticed here; what is checked is
    // which parameters were sent.
    QSet<unsigned int> sentIds;
    for (const auto &s : sentParameters(*m_keyboard, PS::PATCH)) {
        QCOMPARE(s.block0, 3u);
        sentIds.insert(s.id);
    }
    for (const auto &e : expected) {
        QCOMPARE(storedValue(e.first, {3}), e.second);
        QVERIFY(sentIds.contains(e.first));
    }
    // With every expected id found above, equal sizes mean that nothing else was sent.
    QCOMPARE(sentIds.size(), expected.size());
    QCOMPARE(storedValue(238, {3}), 40u); // not copied: the default
    // Part 0 has no stored chorus send, so the paste must leave part 3's own 7 alone instead of
    // resetting it to a default.
    QCOMPARE(storedValue(237, {3}), 7u);
    QCOMPARE(storedValue(286, {3}), 12u);
    QCOMPARE(ui(3)->pan->value(), 20);
    QCOMPARE(ui(3)->tone->currentText(), QStringLiteral("17"));

    // Part 2 copies only its own keys.
    m_units[2]->copyCurrentPart();
    // The first paste filled the log, so it is emptied before the second. Part 2 has no stored
    // values, and its copy must replace the earlier one: if part 0's five values were still held,
    // this paste would send them to part 1.
    m_keyboard->clearLog();
    m_units[1]->pasteCurrentPart();
    QVERIFY(sentParameters(*m_keyboard, PS::PATCH).isEmpty());
}

// Each row gives the stored range, which end is edited, the index chosen there and the range
// expected afterwards. An end that meets or passes the other is put one note inside it: with 60 to
// 70 stored, choosing 30 for the high end gives 61, and choosing 90 for the low end gives 69.
void TstPatchPartUnit::keyRange_data()
{
    QTest::addColumn<int>("storedLow");
    QTest::addColumn<int>("storedHigh");
    QTest::addColumn<bool>("editLow");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::newRow("high onto low") << 60 << 70 << false << 60 << 60 << 61;
    QTest::newRow("high below low") << 60 << 70 << false << 30 << 60 << 61;
    QTest::newRow("low onto high") << 60 << 70 << true << 70 << 69 << 70;
    QTest::newRow("low above high") << 60 << 70 << true << 90 << 69 << 70;
    QTest::newRow("high inside") << 60 << 70 << false << 65 << 60 << 65;
    QTest::newRow("low inside") << 60 << 70 << true << 62 << 62 << 70;
    // Stored out of order: the move-back would leave the note list.
    QTest::newRow("high past the top") << 127 << 127 << false << 100 << 127 << 127;
    // Choosing 0 for the low end meets the high end at 0, and one note below that would be -1, so
    // the low end goes back to its stored 5. In the row above, one note above 127 would be 128, so
    // the high end stays at 127.
    QTest::newRow("low below the bottom") << 5 << 0 << true << 0 << 5 << 0;
}

void TstPatchPartUnit::keyRange()
{
    QFETCH(int, storedLow);
    QFETCH(int, storedHigh);
    QFETCH(bool, editLow);
    QFETCH(int, chosen);
    QFETCH(int, low);
    QFETCH(int, high);
    openUnits({{"1|PATCH_ETC_ZONE_KEYRANGE_LOW|0", QString::number(storedLow)},
               {"1|PATCH_ETC_ZONE_KEYRANGE_HI|0", QString::number(storedHigh)}});
    (editLow ? ui(1)->keyRangeLow : ui(1)->keyRangeHigh)->setCurrentIndex(chosen);
    QCOMPARE(ui(1)->keyRangeLow->currentIndex(), low);
    QCOMPARE(ui(1)->keyRangeHigh->currentIndex(), high);
    QCOMPARE(storedValue(286, {1}), unsigned(low));
    QCOMPARE(storedValue(287, {1}), unsigned(high));
    // Only the value that stays reaches the keyboard, once.
    const unsigned int id = editLow ? 286 : 287;
    const unsigned int kept = unsigned(editLow ? low : high);
    const auto messages = sentParameters(*m_keyboard, PS::PATCH);
    // In the two out-of-order rows the kept value equals the stored one, so nothing may be sent.
    // In "high onto low" one message carries 61, and the chosen 60 must never appear.
    QCOMPARE(messages.size(), kept == unsigned(editLow ? storedLow : storedHigh) ? 0 : 1);
    for (const auto &s : messages) {
        QCOMPARE(s.id, id);
        QCOMPARE(s.block0, 1u);
        QCOMPARE(s.value, kept);
    }
}

// The unit column picks the widget that is called and the part column is the argument it receives.
// A mismatch between them must change nothing, and neither must parameter 285, although the unit
// has a zoneEnable widget.
void TstPatchPartUnit::setWithoutSend_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<uint>("part");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applied");
    QTest::newRow("pan") << 1 << 1u << 236u << "10" << true;
    QTest::newRow("fine tune") << 1 << 1u << 229u << "700" << true;
    QTest::newRow("tone") << 1 << 1u << 228u << "25" << true;
    QTest::newRow("other part") << 0 << 1u << 236u << "10" << false;
    QTest::newRow("zone enable") << 1 << 1u << 285u << "0" << false;
}

void TstPatchPartUnit::setWithoutSend()
{
    QFETCH(int, unit);
    QFETCH(uint, part);
    QFETCH(uint, id);
    QFETCH(QString, value);
    QFETCH(bool, applied);
    openUnits();
    // A copy of the whole table, so the refused rows can show that no key changed, not just the
    // one addressed.
    const auto before = m_container->values();
    m_units[unit]->setPart1234DataWithoutSend(part, id, value);
    QVERIFY(sentParameters(*m_keyboard, PS::PATCH).isEmpty());
    const QString key = PsDataContainer::getKey(PS::PATCH, id, {static_cast<unsigned short>(part)}, 0);
    if (!applied) {
        QCOMPARE(m_container->values(), before);
        return;
    }
    QCOMPARE(m_container->getData(key), value);
    EditorPartsMixin *shown = nullptr;
    for (EditorPartsMixin *p : m_units[unit]->partsList())
        if (m_units[unit]->getPsKeyFromParts(p->asWidget()) == key)
            shown = p;
    // The row gives only a parameter id, so the widget is found by comparing keys. A null result
    // means that no widget is bound to the parameter.
    QVERIFY(shown);
    QCOMPARE(shown->getWidgetValueAsString(), value);
    // openUnits started from an empty table, so an applied value adds exactly one key. A second
    // one would mean that the value had spread.
    QCOMPARE(m_container->values().size(), before.size() + 1);
}

void TstPatchPartUnit::dspLine()
{
    openUnits();
    const auto before = m_container->values();
    // Both units get the same call, but only part 0 may react to it; part 2's button stays off.
    m_units[0]->setPart1DspLineWithoutSend(true);
    m_units[2]->setPart1DspLineWithoutSend(true);
    QVERIFY(ui(0)->dsp->isOn());
    QVERIFY(ui(2)->dsp->isOff());
    // Whatever the calls do to hold back sending must be undone by the time they return, so the
    // counter has to be at 0 again.
    QCOMPARE(m_container->m_sendCounter, 0);
    QCOMPARE(m_container->values(), before);
    QVERIFY(sentParameters(*m_keyboard, PS::PATCH).isEmpty());
}

// "Open Editor" asks for the tone editor with the tone shown, through the page too.
void TstPatchPartUnit::openEditor()
{
    openUnits({{"3|PATCH_PART_TONE_NUM|0", "42"}});
    QSignalSpy fromUnit(m_units[3], &EditorWidgetBase::otherEditorRequired);
    QSignalSpy fromPage(m_editor.get(), &EditorWidgetBase::otherEditorRequired);
    // Calls the combo box's trigger directly, so no popup has to be opened and operated.
    ui(3)->tone->onTrigger();
    QCOMPARE(fromUnit.count(), 1);
    QCOMPARE(fromUnit.at(0).at(0).toInt(), int(PS::TONE));
    QCOMPARE(fromUnit.at(0).at(1).toString(), QStringLiteral("42"));
    // The page must pass the unit's request on exactly once. A double connection would give 2.
    QCOMPARE(fromPage.count(), 1);
}

// Without a part-unit synchroniser there is no sync button and no group; editing works.
void TstPatchPartUnit::withoutSynchroniser()
{
    // open() puts another container into m_container, which storedValue and sent then work with,
    // so the shared one is remembered here.
    PsDataContainer *pageContainer = m_container;
    auto *unit = open(new PatchPartUnitWidget(1, nullptr));
    QVERIFY(!unit->syncButton());
    QVERIFY(!unit->findChild<PartsSyncButton *>());
    // With no button to switch, this call must simply do nothing.
    unit->setSyncButtonState(true);
    unit->getUi()->volume->setValue(77);
    QCOMPARE(storedValue(234, {1}), 77u);
    QCOMPARE(sent(234, {1}), 77u);
    closePage();
    // Restored after closePage(), so that the fixture points at the shared page's container again.
    m_container = pageContainer;
}

BRIMLET_TEST_MAIN(TstPatchPartUnit)
#include "tst_patchpartunit.moc"
