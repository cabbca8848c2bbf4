/*
 * Checks the zone, sequence, controller and effect units of a patch: which controls are bound to a
 * stored parameter, which change on screen alone, and what reaches the simulated keyboard. A bound
 * control is known by its key, which holds a block, a parameter name and a trailing number, and
 * its edits are followed into the container and the message log. Unbound controls must leave the
 * container, the log and undo as they were. The item table and the simulated user areas are shared
 * by the whole run, so a test that fills them empties them again at its end.
 */
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulatorSystem.h"
#include "ModalAnswerer.h"
#include "PageTestSupport.h"
#include "PatchEtcControllerUnitWidget.h"
#include "PatchEtcEffectUnitWidget.h"
#include "PatchEtcSequencesUnitWidget.h"
#include "PatchEtcZoneUnitWidget.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "ui_EditDataSelector.h"
#include "ui_PatchEtcControllerUnitWidget.h"
#include "ui_PatchEtcEffectUnitWidget.h"
#include "ui_PatchEtcSequencesUnitWidget.h"
#include "ui_PatchEtcZoneUnitWidget.h"

#include <QApplication>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::rula::gui::EditDataSelector;
using nuv::test::KeyboardSimulator;
using nuv::test::sentParameters;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// The names stand in the order in which partsList() returns the parts. The comparison is exact, so
// adding, removing or moving a binding in the zone unit means changing this list too.
const QStringList zoneBindings {"zoneEnable",   "keyRangeLow",  "keyRangeHigh", "bendRangeLow",
                                "bendRangeHigh", "octaveShift", "transpose",    "knob1Enable",
                                "knob2Enable",  "knob3Enable",  "knob4Enable",  "wheelEnable",
                                "bendEnable",   "arpeggioEnable"};

// Turns parts into widget names, so that a failed comparison tells which control is missing or out
// of place. The order of the parts is kept.
QStringList objectNames(const QList<EditorPartsMixin *> &parts)
{
    QStringList names;
    for (EditorPartsMixin *p : parts)
        names << p->asWidget()->objectName();
    return names;
}

// The row has to be current before ok is clicked, because the click takes the selection and ends
// the dialog. Rows count from zero within the list now shown.
void chooseRow(EditDataSelector *dialog, int row)
{
    dialog->ui->dataList->setCurrentItem(dialog->ui->dataList->topLevelItem(row));
    dialog->ui->ok->click();
}

} // namespace

class TstPatchEtcUnits : public nuv::test::PageTest
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void zoneUnitsAndBlocks();
    void zoneRanges_data();
    void zoneRanges();
    void zoneSwitchDefaults();
    void zoneUnboundSwitches();

    void sequencesBindsOnlyTempo();
    void sequencesIndexSplit_data();
    void sequencesIndexSplit();
    void sequencesDataSelect_data();
    void sequencesDataSelect();
    void sequencesButtonText();
    void sequencesKeyRangePair_data();
    void sequencesKeyRangePair();

    void controllerKnobTargets();

    void effectDspNumber();
    void effectSelectAndLine();
    void effectReloadsOnlyReverbType();

private:
    PatchEtcZoneUnitContainerWidget *openZones(const QList<QPair<QString, QString>> &values = {})
    {
        return open(new PatchEtcZoneUnitContainerWidget(nullptr), values);
    }
    // Use it only while a zone page is open: the cast is not checked, and m_page is whatever page
    // was opened last. The zone runs from 0 to 3.
    PatchEtcZoneUnitWidget *zoneUnit(int zone)
    {
        return static_cast<PatchEtcZoneUnitWidget *>(m_page->subUnits().at(zone));
    }

    // What opening the page sent has gone out before the log starts.
    void clearLog()
    {
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }

    // User areas that the simulated keyboard answers for. They outlive a single test, so a test
    // that sets an area removes it again.
    nuv::test::SimulatedAreas m_areas;
};

void TstPatchEtcUnits::initTestCase()
{
    QVERIFY(startKeyboard());
    // The areas are attached to the running keyboard, so this has to come after startKeyboard().
    m_areas.install(*m_keyboard);
    PsItemStringTable::s_instance.initialize();
    // Set once, since no test here changes the model. The preset counts and area names expected
    // below are those of this model.
    KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
}

void TstPatchEtcUnits::cleanupTestCase()
{
    stopKeyboard();
}

void TstPatchEtcUnits::cleanup()
{
    // Runs after each test and each data row, so a row never finds controls or values left on the
    // page of the one before.
    closePage();
}

// Zone n is titled "Zone n+1" and binds the fourteen keys with block {n}, in order.
void TstPatchEtcUnits::zoneUnitsAndBlocks()
{
    auto *page = openZones();
    QCOMPARE(page->subUnits().size(), 4);
    for (int zone = 0; zone < 4; ++zone) {
        PatchEtcZoneUnitWidget *unit = zoneUnit(zone);
        QCOMPARE(unit->getUi()->zoneBase->title(), QString("Zone %1").arg(zone + 1));
        QCOMPARE(objectNames(unit->partsList()), zoneBindings);
        // The block counts zones from 0 while the title counts from 1, so the unit titled "Zone 3"
        // writes to block 2.
        for (EditorPartsMixin *p : unit->partsList())
            QCOMPARE(EditorWidgetBase::getPsBlockFromParts(p->asWidget()),
                     Block {static_cast<unsigned short>(zone)});
    }
    QCOMPARE(zoneUnit(2)->getPsKeyFromParts(zoneUnit(2)->getUi()->transpose),
             QStringLiteral("2|PATCH_ETC_ZONE_TRANSPOSE|0"));
    // Stacked top to bottom.
    page->show();
    // The positions can be compared only after the page has been shown, because that is when the
    // layout places the units.
    for (int zone = 1; zone < 4; ++zone)
        QVERIFY(zoneUnit(zone)->y() > zoneUnit(zone - 1)->y());
}

void TstPatchEtcUnits::zoneRanges_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<unsigned int>("id");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("shownLow");
    QTest::addColumn<int>("shownHigh");
    // Stored 50..70 for the keys, 5..10 for the bend.
    QTest::newRow("low above high") << "keyRangeLow" << 286u << 80 << 70 << 70;
    // Equal ends are allowed and give a range of one key, so 70 is kept as asked for.
    QTest::newRow("low equal to high") << "keyRangeLow" << 286u << 70 << 70 << 70;
    QTest::newRow("low inside") << "keyRangeLow" << 286u << 60 << 60 << 70;
    QTest::newRow("high below low") << "keyRangeHigh" << 287u << 20 << 50 << 50;
    QTest::newRow("high equal to low") << "keyRangeHigh" << 287u << 50 << 50 << 50;
    QTest::newRow("bend low above high") << "bendRangeLow" << 290u << 20 << 20 << 10;
}

// A crossing request is never stored: the knob goes to the other end, and that value is
// what the container and the keyboard get. The bend range has no rule.
void TstPatchEtcUnits::zoneRanges()
{
    QFETCH(QString, edited);
    QFETCH(unsigned int, id);
    QFETCH(int, requested);
    QFETCH(int, shownLow);
    QFETCH(int, shownHigh);
    // A single row edits the bend range, and it edits the low end, so the id is enough to tell the
    // two cases apart.
    const bool bend = id == 290;
    openZones({{"2|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "50"},
               {"2|PATCH_ETC_ZONE_KEYRANGE_HI|0", "70"},
               {"2|PATCH_ETC_ZONE_BENDRANGE_LOW|0", "5"},
               {"2|PATCH_ETC_ZONE_BENDRANGE_HI|0", "10"}});
    auto *ui = zoneUnit(2)->getUi();
    clearLog();
    auto *dial = zoneUnit(2)->findChild<EditorPartsDial2 *>(edited);
    QVERIFY(dial);
    // With the high end at 70, asking for 80 puts the dial on 70. The correction has to be
    // complete when this call returns, as the dials are read straight after it.
    dial->setValue(requested);

    auto *low = bend ? ui->bendRangeLow : ui->keyRangeLow;
    auto *high = bend ? ui->bendRangeHigh : ui->keyRangeHigh;
    QCOMPARE(low->value(), shownLow);
    QCOMPARE(high->value(), shownHigh);
    // In both pairs the high end has the id that follows the low end: 286 and 287 for the keys,
    // 290 and 291 for the bend.
    const unsigned int lowId = bend ? 290 : 286;
    QCOMPARE(stored(lowId, {2}), unsigned(shownLow));
    QCOMPARE(stored(lowId + 1, {2}), unsigned(shownHigh));
    QList<unsigned int> values;
    for (const auto &s : sentParameters(*m_keyboard, PS::PATCH)) {
        QCOMPARE(s.block0, 2u);
        QCOMPARE(s.id, id);
        values << s.value;
    }
    // The edited end sends the value it ends up showing, and sends it once. For a low end asked to
    // go to 80 the list is just 70. If 80 went out first and 70 after it, the list would hold two
    // values and the comparison would fail.
    const unsigned int expected = unsigned(id == lowId ? shownLow : shownHigh);
    QCOMPARE(values, QList<unsigned int> {expected});
}

// Without a stored value the switches show on in the first zone and off in the others;
// "Default" takes the attribute's default (on) in every zone.
void TstPatchEtcUnits::zoneSwitchDefaults()
{
    // The one stored value shows that data wins over the rule for missing values. Zone 1 has it
    // and shows the switch on, while zone 2 has nothing stored and shows the same switch off.
    openZones({{"1|PATCH_ETC_ZONE_KNOB1_ENABLE|0", "1"}});
    QVERIFY(zoneUnit(0)->getUi()->knob1Enable->isOn());
    QVERIFY(zoneUnit(1)->getUi()->knob1Enable->isOn());
    QVERIFY(zoneUnit(2)->getUi()->knob1Enable->isOff());
    QVERIFY(zoneUnit(3)->getUi()->zoneEnable->isOff());
    QVERIFY(zoneUnit(0)->getUi()->zoneEnable->isOn());
    // Knobs keep the attribute default.
    QCOMPARE(zoneUnit(3)->getUi()->keyRangeHigh->value(), 127);

    // Going to the default stores and sends the value as well as showing it. From then on the key
    // for zone 2 exists, and the switch no longer depends on the rule for missing values.
    zoneUnit(2)->partsToDefault(zoneUnit(2)->getUi()->knob1Enable);
    QCOMPARE(m_container->getData("2|PATCH_ETC_ZONE_KNOB1_ENABLE|0"), QStringLiteral("1"));
    QVERIFY(zoneUnit(2)->getUi()->knob1Enable->isOn());
    QCOMPARE(sent(294, {2}), 1u);
}

// The function-switch, slider and pedal switches toggle on screen only.
void TstPatchEtcUnits::zoneUnboundSwitches()
{
    openZones();
    const auto before = m_container->values();
    clearLog();
    auto *ui = zoneUnit(1)->getUi();
    for (auto *button : {ui->funcSwEnable, ui->sliderEnable, ui->pedalEnable}) {
        QTest::mousePress(button, Qt::LeftButton);
        QVERIFY2(button->isOn(), qPrintable(button->objectName()));
        QVERIFY(button->contextMenu()->actions().isEmpty());
    }
    // The copy was taken before the presses, so a value stored by one of the three buttons would
    // show up as a difference here.
    QCOMPARE(m_container->values(), before);
    QVERIFY(sentParameters(*m_keyboard, PS::PATCH).isEmpty());
    QVERIFY(!m_page->undoEnabled());
}

// The tempo is the one control of this unit with a key. The block part of that key is empty,
// unlike the keys of the zones.
void TstPatchEtcUnits::sequencesBindsOnlyTempo()
{
    auto *unit = open(new PatchEtcSequencesUnitWidget(nullptr));
    auto *ui = unit->getUi();
    QCOMPARE(objectNames(unit->partsList()), QStringList {"tempo"});
    QCOMPARE(unit->getPsKeyFromParts(ui->tempo), QStringLiteral("|PATCH_ETC_TEMPO|0"));
    QVERIFY(ui->looperBase->isHidden());
    // These boxes are hidden but not idle: execDataSelect() can be given one of them, and then
    // reads and writes the index it holds.
    QVERIFY(ui->stepSeqNumber->isHidden() && ui->arpeggioType->isHidden()
            && ui->phraseNumber->isHidden());

    const auto before = m_container->values();
    for (auto *button : {ui->stepSeqKeyShift, ui->arpeggioEnable, ui->arpeggioHold,
                         ui->keyPlayEnable})
        QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(m_container->values(), before);
    ui->tempo->setValue(140);
    QCOMPARE(m_container->getData("|PATCH_ETC_TEMPO|0"), QStringLiteral("140"));
    QCOMPARE(sent(282), 140u);
    // Buttons do nothing of their own.
    ui->arpeggioTypeButton->click();
    QCOMPARE(ui->arpeggioTypeButton->text(), QString());
}

void TstPatchEtcUnits::sequencesIndexSplit_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("memType");
    QTest::addColumn<int>("area");
    // Hex-layer tones have 226 preset areas, drums 40, phrases none.
    QTest::newRow("last preset") << int(PS::LAYERTONE) << 225 << int(PS::Preset) << 225;
    QTest::newRow("first user") << int(PS::LAYERTONE) << 226 << int(PS::User) << 0;
    QTest::newRow("user 3") << int(PS::LAYERTONE) << 229 << int(PS::User) << 3;
    QTest::newRow("drum last preset") << int(PS::DRUM) << 39 << int(PS::Preset) << 39;
    QTest::newRow("drum user 3") << int(PS::DRUM) << 43 << int(PS::User) << 3;
    QTest::newRow("phrase 0") << int(PS::PHRASEDIR) << 0 << int(PS::User) << 0;
}

// A combined index counts the preset areas first and then goes on with the user areas. Below the
// preset count it is the preset area itself. From there on the count is taken off, so 229 - 226 =
// 3 for a layer tone and 43 - 40 = 3 for a drum. Phrases have no presets, so index 0 is already
// user area 0.
void TstPatchEtcUnits::sequencesIndexSplit()
{
    QFETCH(int, category);
    QFETCH(int, index);
    QFETCH(int, memType);
    QFETCH(int, area);
    // No row expects -1 or Work, so an output that the call leaves unset is caught.
    int gotArea = -1;
    PS::MemType gotMemType = PS::Work;
    PatchEtcSequencesUnitWidget::indexToAreaAndMemType(PS::Category(category), index, gotArea,
                                                       gotMemType);
    QCOMPARE(int(gotMemType), memType);
    QCOMPARE(gotArea, area);
}

void TstPatchEtcUnits::sequencesDataSelect_data()
{
    QTest::addColumn<QString>("memory"); // the radio button, empty to cancel
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("index");
    // The index expected is the preset count plus the row: 226 + 3 = 229.
    QTest::newRow("user 3") << "user" << 3 << 229;
    // A preset row is its own index, with nothing added.
    QTest::newRow("preset 7") << "preset" << 7 << 7;
    // A special row becomes an index in the same way as a user row: 226 + 2 = 228.
    QTest::newRow("special 2") << "special" << 2 << 228;
    // Cancelling must leave the box on the index it held before, which is 5.
    QTest::newRow("cancel") << "" << 0 << 5;
}

// The choice lands in the combo box as its combined index; the selector opens on the
// area the box holds.
void TstPatchEtcUnits::sequencesDataSelect()
{
    QFETCH(QString, memory);
    QFETCH(int, row);
    QFETCH(int, index);
    auto *unit = open(new PatchEtcSequencesUnitWidget(nullptr));
    QComboBox *combo = unit->getUi()->stepSeqNumber;
    // The box needs an entry for each index that a row may end on. The highest one is 229, so 426
    // entries leave room.
    for (int i = 0; i < 426; ++i)
        combo->addItem(QString::number(i));
    // 5 lies below 226, so the selector has to open with preset checked and row 5 current.
    combo->setCurrentIndex(5);
    int openedOn = -1;
    bool openedOnPreset = false;
    ModalAnswerer answerer;
    // This has to be in place before execDataSelect(), which does not return until the dialog is
    // closed. The handler runs while that call is still waiting, and it turns away modal widgets
    // other than the selector by returning false.
    answerer.otherDialogs = [&](QWidget *modal) {
        auto *dialog = qobject_cast<EditDataSelector *>(modal);
        if (!dialog)
            return false;
        // The opening state is noted before anything is clicked, because the choices below move
        // the current row and may change the memory type.
        openedOn = dialog->ui->dataList->currentIndex().row();
        openedOnPreset = dialog->ui->preset->isChecked();
        if (memory.isEmpty()) {
            dialog->ui->cancel->click();
        } else if (memory == "special") {
            // The hidden choice, checked over the list shown.
            dialog->ui->special->setChecked(true);
            chooseRow(dialog, row);
        } else {
            // The memory type is switched first, so that the row is then picked from the list that
            // belongs to it.
            dialog->findChild<QRadioButton *>(memory)->click();
            chooseRow(dialog, row);
        }
        return true;
    };
    unit->execDataSelect(PS::LAYERTONE, combo);
    QVERIFY(answerer.answerShown());
    QCOMPARE(openedOn, 5);
    QVERIFY(openedOnPreset);
    QCOMPARE(combo->currentIndex(), index);
}

void TstPatchEtcUnits::sequencesButtonText()
{
    auto *unit = open(new PatchEtcSequencesUnitWidget(nullptr));
    QToolButton *button = unit->getUi()->arpeggioTypeButton;
    button->setText("kept");
    // An index of -1 stands for no choice and must leave the button alone. The text put there
    // beforehand would show a button that was cleared or rewritten.
    unit->setDataSelectButtonText(-1, PS::LAYERTONE, button);
    QCOMPARE(button->text(), QStringLiteral("kept"));

    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    unit->setDataSelectButtonText(7, PS::LAYERTONE, button);
    // Index 7 lies below 226, so it is preset area 7. The first line is the area number as the
    // model writes it, the second the name from the model's preset list.
    QCOMPARE(button->text(),
             model->areaNumberToUiString(PS::LAYERTONE, PS::Preset, 7) + "\n"
                     + model->getPresetDataList(nuv::lodge::data::DataCategory::fromPsId(
                                                        PS::LAYERTONE, 0))
                               .value(7));

    // Arpeggios have no preset areas: index 3 is user area 3, its name read at the call.
    m_areas.setArea(PS::ARPEGGIODIR, PS::User, 3, {"Glass & Air arp", 10, {}});
    unit->setDataSelectButtonText(3, PS::ARPEGGIODIR, button);
    // The button shows the name without its last word. The ampersand is doubled, because Qt takes
    // a single one in a button text as the mark of a shortcut letter.
    QCOMPARE(button->text(), model->areaNumberToUiString(PS::ARPEGGIODIR, PS::User, 3)
                                     + QStringLiteral("\nGlass && Air"));
    m_areas.removeArea(PS::ARPEGGIODIR, PS::User, 3);
}

void TstPatchEtcUnits::sequencesKeyRangePair_data()
{
    QTest::addColumn<bool>("editLow");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    // The pair stands at 4..6.
    QTest::newRow("low onto high") << true << 6 << 5 << 6;
    // The low end stays at 4, so the high end lands on 4 + 1 = 5, whether 4 or 2 was asked for. In
    // the row above, the high end stays at 6 and the low end goes to 6 - 1 = 5.
    QTest::newRow("high onto low") << false << 4 << 4 << 5;
    QTest::newRow("high below low") << false << 2 << 4 << 5;
}

// Strictly ordered: the edited box steps back beside the other, which never moves.
void TstPatchEtcUnits::sequencesKeyRangePair()
{
    QFETCH(bool, editLow);
    QFETCH(int, chosen);
    QFETCH(int, low);
    QFETCH(int, high);
    auto *unit = open(new PatchEtcSequencesUnitWidget(nullptr));
    auto *ui = unit->getUi();
    for (auto *box : {ui->arpeggioKeyRangeLow, ui->arpeggioKeyRangeHigh})
        for (int i = 0; i < 10; ++i)
            box->addItem(QString::number(i));
    ui->arpeggioKeyRangeLow->setCurrentIndex(4);
    ui->arpeggioKeyRangeHigh->setCurrentIndex(6);
    const auto before = m_container->values();
    auto *edited = editLow ? ui->arpeggioKeyRangeLow : ui->arpeggioKeyRangeHigh;
    edited->setCurrentIndex(chosen);
    unit->setPsDataValueFromParts(edited, edited->currentText());
    QCOMPARE(ui->arpeggioKeyRangeLow->currentIndex(), low);
    QCOMPARE(ui->arpeggioKeyRangeHigh->currentIndex(), high);
    // The two boxes have no binding, so neither the choice nor the step back may reach the
    // container.
    QCOMPARE(m_container->values(), before);
}

// Knob n edits the first assignment of knob n; the lists fill once a list is registered.
void TstPatchEtcUnits::controllerKnobTargets()
{
    auto *unit = open(new PatchEtcControllerUnitWidget(nullptr));
    auto *ui = unit->getUi();
    QList<LookupComboBox *> targets {ui->knob1Target, ui->knob2Target, ui->knob3Target,
                                     ui->knob4Target};
    QCOMPARE(objectNames(unit->partsList()),
             (QStringList {"knob1Target", "knob2Target", "knob3Target", "knob4Target"}));
    for (int n = 0; n < 4; ++n) {
        // The first number of the block is the knob counted from 0 and the second its first
        // assignment, so knob 2 has block 1:0.
        QCOMPARE(unit->getPsKeyFromParts(targets[n]),
                 QString("%1:0|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0").arg(n));
        // No list is registered for parameter 255 at this point, so the boxes open empty.
        QCOMPARE(targets[n]->count(), 0);
    }

    const QStringList names {"Off", "CC01:Modulat", "CC07:Volume", "CC11:Express"};
    // Names and numbers are matched by position, so CC07:Volume stands for 8. The numbers have
    // gaps on purpose of the check below: the item's position is 2, and the two cannot be mixed up
    // without failing.
    PsItemStringTable::s_instance.assign({PS::PATCH, 255}, names, {0, 2, 8, 12});
    // Must follow the registration, because the boxes were filled when the page opened and found
    // no list then.
    unit->reloadListItems();
    for (auto *t : targets) {
        QStringList items;
        for (int i = 0; i < t->count(); ++i)
            items << t->itemText(i);
        QCOMPARE(items, names);
    }
    unit->reload();
    clearLog();
    ui->knob2Target->setCurrentIndex(2);
    // The container keeps the text of the item, while the message checked below carries its
    // number, 8.
    QCOMPARE(m_container->getData("1:0|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0"),
             QStringLiteral("CC07:Volume"));
    const auto sentNow = sentParameters(*m_keyboard, PS::PATCH);
    QCOMPARE(sentNow.size(), 1);
    QCOMPARE(sentNow[0].id, 255u);
    QCOMPARE(sentNow[0].block0, 1u);
    QCOMPARE(sentNow[0].block1, 0u);
    QCOMPARE(sentNow[0].value, 8u);
    // A choice for knob 2 must not create a value for knob 1. The missing key shows that nothing
    // was written there.
    QVERIFY(!m_container->existData("0:0|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0"));
    QVERIFY(unit->undoEnabled());

    // The pedal and touch controls are bound to nothing.
    unit->clearUndoBuffer();
    const auto before = m_container->values();
    ui->touchOffVelocity->setValue(90);
    QCOMPARE(m_container->values(), before);
    // The undo buffer was emptied after the knob edit, so a step found here could only come from
    // the touch dial.
    QVERIFY(!unit->undoEnabled());
    QCOMPARE(ui->pedalAssign->count() + ui->touchCurveType->count(), 0);
    for (EditorPartsMixin *p : QList<EditorPartsMixin *> {ui->pedalAssign, ui->touchCurveType,
                                                           ui->touchOffVelocity})
        QVERIFY(p->contextMenu()->actions().isEmpty());
    // The table lives on after this test, so the list is emptied again. A page opened later would
    // otherwise fill its boxes from it.
    PsItemStringTable::s_instance.assign({PS::PATCH, 255}, {});
}

// Number 0 shows a fixed text, and a higher number shows the user area one below it, so 3 shows
// area 2. A number without an entry in the box clears the selection and leaves the button text as
// it was.
void TstPatchEtcUnits::effectDspNumber()
{
    auto *unit = open(new PatchEtcEffectUnitWidget(nullptr));
    auto *ui = unit->getUi();
    QVERIFY(ui->dspSetup->isHidden());
    QCOMPARE(ui->dspSelect->text(), QString());
    // Without entries no number is shown.
    unit->setDspNumberWithoutSend(1);
    QCOMPARE(ui->dspSetup->currentIndex(), -1);
    QCOMPARE(ui->dspSelect->text(), QString());

    for (int i = 0; i < 4; ++i)
        ui->dspSetup->addItem(QString::number(i));
    // Starting from 2 makes the step to number 0 below a real change.
    ui->dspSetup->setCurrentIndex(2);
    clearLog();
    const int counter = m_container->m_sendCounter;
    unit->setDspNumberWithoutSend(0);
    QCOMPARE(ui->dspSelect->text(), QStringLiteral("ton"));
    QCOMPARE(m_container->m_sendCounter, counter);
    nuv::test::settleVelk();
    // Settling puts one message of its own in the log. A total of 1 therefore means that showing
    // number 0 asked the keyboard for nothing.
    const int settle = m_keyboard->receivedMessages().size();
    QCOMPARE(settle, 1); // the settling read alone

    // The area has to exist before number 3 is set, because its name is shown as soon as that call
    // returns.
    m_areas.setArea(PS::DSP, PS::User, 2, {"Big Hall", 10, {}});
    unit->setDspNumberWithoutSend(3);
    QCOMPARE(ui->dspSelect->text(),
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::DSP, PS::User, 2)
                     + QStringLiteral("\nBig Hall"));
    QCOMPARE(m_container->m_sendCounter, counter);

    clearLog();
    unit->setDspNumberWithoutSend(3);
    // The box has entries 0 to 3, so 9 clears it. The message count below covers both calls:
    // neither repeating 3 nor asking for 9 reads a name from the keyboard.
    unit->setDspNumberWithoutSend(9);
    QCOMPARE(ui->dspSetup->currentIndex(), -1);
    QCOMPARE(ui->dspSelect->text(),
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::DSP, PS::User, 2)
                     + QStringLiteral("\nBig Hall"));
    nuv::test::settleVelk();
    QCOMPARE(m_keyboard->receivedMessages().size(), 1);
    m_areas.removeArea(PS::DSP, PS::User, 2);
}

void TstPatchEtcUnits::effectSelectAndLine()
{
    auto *unit = open(new PatchEtcEffectUnitWidget(nullptr));
    auto *ui = unit->getUi();
    QSignalSpy required(unit, &PatchEtcEffectUnitWidget::dspSelectRequired);
    const auto before = m_container->values();
    clearLog();
    ui->dspSelect->click();
    // The click does no more than report that a choice is wanted. The text stays empty until a
    // number is set from outside the unit.
    QCOMPARE(required.count(), 1);
    QCOMPARE(ui->dspSelect->text(), QString());

    unit->setDspLineWithoutSend(true);
    QVERIFY(ui->lineSelect->isOn());
    QCOMPARE(ui->lowGain->minimum(), -12);
    QCOMPARE(ui->lowGain->maximum(), 12);
    QCOMPARE(ui->lowGain->pageStep(), 1);
    ui->lowGain->setValue(-12);
    ui->choLevel->setValue(30);
    ui->masterEqOnOff->setOnOff(true);
    // The copy was taken before the click, so this covers the DSP button and the line switch as
    // well as the gain, the level and the equalizer switch.
    QCOMPARE(m_container->values(), before);
    QVERIFY(sentParameters(*m_keyboard, PS::PATCH).isEmpty());
    QVERIFY(!unit->undoEnabled());
}

void TstPatchEtcUnits::effectReloadsOnlyReverbType()
{
    // Registered before the page opens, so the box has its three items at once and needs no
    // reloadListItems(). No numbers are given with the names, so the position is the value and
    // Hall is 1.
    PsItemStringTable::s_instance.assign({PS::PATCH, 128}, {"Room", "Hall", "Stadium"});
    auto *unit = open(new PatchEtcEffectUnitWidget(nullptr));
    auto *ui = unit->getUi();
    QCOMPARE(objectNames(unit->partsList()), QStringList {"revType"});
    QCOMPARE(unit->getPsKeyFromParts(ui->revType), QStringLiteral("|PATCH_SYS_REV_TYPE|0"));
    QCOMPARE(ui->revType->count(), 3);

    // This dial is not among the parts of the unit, so reload() has no stored value to give it.
    // The 77 must still be there after the type box has moved.
    ui->revLevel->setValue(77);
    // The value is written while the container is locked, with the override raised for that one
    // write. Both are taken back before reload() and before the user's edit further down.
    m_container->lock();
    m_container->m_lockOverride = true;
    m_container->setData("|PATCH_SYS_REV_TYPE|0", "Stadium");
    m_container->m_lockOverride = false;
    m_container->unlock();
    unit->reload();
    QCOMPARE(ui->revType->currentText(), QStringLiteral("Stadium"));
    QCOMPARE(ui->revLevel->value(), 77);

    clearLog();
    // Position 1 is stored as the text Hall and sent as the number 1, so the binding still works
    // after the reload.
    ui->revType->setCurrentIndex(1);
    QCOMPARE(m_container->getData("|PATCH_SYS_REV_TYPE|0"), QStringLiteral("Hall"));
    QCOMPARE(sent(128), 1u);
    PsItemStringTable::s_instance.assign({PS::PATCH, 128}, {});
}

BRIMLET_TEST_MAIN(TstPatchEtcUnits)
#include "tst_patchetcunits.moc"
