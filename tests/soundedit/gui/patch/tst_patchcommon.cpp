/*
 * Tests the unit that holds the knob, slider, wheel and pedal editors: their places, parameter
 * keys, target lists, assignment buttons and the reset of an old target, and then the unit's own
 * arpeggio and phrase controls. A test works either on a new unit from openUnit() or on the
 * long-lived one from sharedUnit(), and has to call one of them before controllers(), pedals() or
 * m_container mean anything. An open page takes precedence over the shared unit. The lists depend
 * on the model in KeyboardInfo::sm_nowKeyboard, which init() puts back to the full one before each
 * test.
 */
#include "EditDataSelector.h"
#include "EditorPartsDial.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "PageTestSupport.h"
#include "PatchTestSupport.h"
#include "PatchCommonKnobSliEditWidget.h"
#include "PatchCommonPedalEditWidget.h"
#include "PatchCommonUnitWidget.h"
#include "PsItemStringTable.h"
#include "SentParameters.h"
#include "ui_EditDataSelector.h"
#include "ui_PatchCommonKnobSliEditWidget.h"
#include "ui_PatchCommonPedalEditWidget.h"
#include "ui_PatchCommonUnitWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QTest>
#include <QToolButton>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
using nuv::test::items;
using nuv::test::patchId;
using nuv::test::patchKey;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;

class TstPatchCommon : public nuv::test::PageTest
{
    Q_OBJECT
private:
    // KeyboardInfo::sm_nowKeyboard points at one of these two without owning it, so it must be
    // cleared before they are destroyed.
    std::unique_ptr<KeyboardInfo> m_full;
    std::unique_ptr<KeyboardInfo> m_first;

    // The values are pairs of parameter key and text which the unit starts out with.
    PatchCommonUnitWidget *openUnit(const QList<QPair<QString, QString>> &values = {})
    {
        return open(new PatchCommonUnitWidget, values);
    }
    // Building the thirteen editors takes a while: the cases that need no fresh set share
    // one unit, on the full model.
    std::unique_ptr<PatchCommonUnitWidget> m_shared;
    // Builds the unit on the first call and keeps it until cleanupTestCase(). m_container is set
    // again on each call because openUnit() leaves it on another container. Edits stay in the unit
    // from one test or row to the next, so a caller has to set the values it depends on.
    PatchCommonUnitWidget *sharedUnit()
    {
        if (!m_shared) {
            m_shared = std::make_unique<PatchCommonUnitWidget>();
            nuv::test::bindPage(m_shared.get(), new PsDataContainer(PS::PATCH, m_shared.get()));
        }
        m_container = m_shared->psData();
        return m_shared.get();
    }
    // The knobs, sliders and wheel, then the pedals, as the unit made them.
    EditorWidgetBase *unit() const { return m_page ? m_page.get() : m_shared.get(); }
    // Picks the editors by type and keeps their order: 0 to 3 are the knobs, 4 to 9 the sliders
    // and 10 the wheel.
    QList<PatchCommonKnobSliEditWidget *> controllers() const
    {
        QList<PatchCommonKnobSliEditWidget *> list;
        for (EditorWidgetBase *u : unit()->subUnits())
            if (auto *c = qobject_cast<PatchCommonKnobSliEditWidget *>(u))
                list << c;
        return list;
    }
    // The pedals come last among the sub-units, so 0 and 1 here are 11 and 12 there.
    QList<PatchCommonPedalEditWidget *> pedals() const
    {
        QList<PatchCommonPedalEditWidget *> list;
        for (EditorWidgetBase *u : unit()->subUnits())
            if (auto *p = qobject_cast<PatchCommonPedalEditWidget *>(u))
                list << p;
        return list;
    }
    // Writes the flag to the simulated keyboard's work memory. The container isn't touched, since
    // the reset asks the keyboard.
    void setZoneEnabled(const QString &enable, unsigned short zone, unsigned int value)
    {
        KeyboardSimulator::Address a;
        a.category = PS::PATCH;
        a.memType = PS::Work;
        a.blocks[0] = zone;
        a.id = patchId(enable);
        m_keyboard->setParameter(a, {value});
    }
    // The zone shows in the lower half of the first byte: a message for zone 3 starts with 0xB3.
    QList<QByteArray> controlChanges() const
    {
        QList<QByteArray> ccs;
        for (const QByteArray &msg : m_keyboard->receivedMessages())
            if (msg.size() == 3 && (quint8(msg.at(0)) & 0xF0) == 0xB0)
                ccs << msg;
        return ccs;
    }
    // Byte 5 of these messages is the command and byte 6 the category, hence the size check before
    // both are read. Counting just the PATCH category leaves out the read that settleVelk() makes.
    int patchReads() const
    {
        int n = 0;
        for (const QByteArray &m : m_keyboard->receivedMessages())
            if (m.size() > 6 && quint8(m.at(5)) == sysex::IPR && quint8(m.at(6)) == PS::PATCH)
                ++n;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startKeyboard());
        nuv::velk::data::PsItemStringTable::s_instance.initialize();
        m_full = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
        m_first = std::make_unique<nuv::lodge::data::Qorv517v0100Info>(nullptr);
    }
    // targetLists() switches the model. Putting the full one back here also matters to
    // sharedUnit(), which any test may be the first to call.
    void init() { KeyboardInfo::sm_nowKeyboard = m_full.get(); }
    void cleanup()
    {
        closePage();
        // A failed check leaves its test at once, so a lasting fault is lifted here too and can't
        // silence the keyboard for the tests that follow.
        m_keyboard->setPersistentFault({KeyboardSimulator::Fault::None});
    }
    void cleanupTestCase()
    {
        // The shared unit goes first, while the model and the keyboard it was built on are still
        // there.
        m_shared.reset();
        KeyboardInfo::sm_nowKeyboard = nullptr;
        stopKeyboard();
    }

    void editorsAndPlaces();
    void keys_data();
    void keys();
    void targetLists_data();
    void targetLists();
    void assignmentSwitch();
    void targetChangeReset_data();
    void targetChangeReset();
    void unitLists();
    void phraseSelection();
};

void TstPatchCommon::editorsAndPlaces()
{
    // No page is open in this test, so controllers() and pedals() work on the unit this call
    // provides.
    auto *unit = sharedUnit();
    QStringList titles;
    for (auto *c : controllers())
        titles << c->form()->groupBox->title();
    for (auto *p : pedals())
        titles << p->form()->groupBox->title();
    QCOMPARE(titles, QStringList({"Knob 1", "Knob 2", "Knob 3", "Knob 4", "Slider 1", "Slider 2",
                                  "Slider 3", "Slider 4", "Slider 5", "Slider 6", "Modulation",
                                  "Pedal 1", "Pedal 2"}));
    QCOMPARE(unit->subUnits().size(), 13);
    // Two rows of three sliders.
    auto *grid = qobject_cast<QGridLayout *>(unit->form()->sliderEditWidget->layout());
    QVERIFY(grid);
    // Qt leaves these untouched when the widget isn't in the grid, so -1 makes the comparison fail
    // instead of passing by chance.
    int row = -1, column = -1, rs = 0, cs = 0;
    // Four knobs come before the sliders, so 4 + 3 is the fourth slider. With three to a row it
    // starts the second one: column 0, row 1.
    grid->getItemPosition(grid->indexOf(controllers().at(4 + 3)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(0, 1));
    // The index counts within one kind of controller: position 7 in the list is slider 3, counted
    // from 0.
    QCOMPARE(controllers().at(7)->controllerIndex(), 3);
    QCOMPARE(grid->contentsMargins(), QMargins(3, 3, 3, 3));
    QCOMPARE(controllers().at(10)->parentWidget(), unit->form()->modEditWidget);
    QCOMPARE(pedals().at(1)->parentWidget(), unit->form()->pedalEditWidget);
}

void TstPatchCommon::keys_data()
{
    QTest::addColumn<int>("editor"); // 0..10 controllers, 11 and 12 the pedals
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("key");
    // A key holds the block numbers, the parameter name and an index. In "2:1" the first number is
    // the knob and the second the assignment, both from 0, so this is the second target of knob 3.
    QTest::newRow("knob 3 target 2") << 2 << "Target_2"
                                     << "2:1|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0";
    QTest::newRow("slider 6 max 1") << 9 << "Max"
                                    << "5:0|PATCH_ETC_SLIDER_ASSIGNABLE_MAX|0";
    // There is one wheel, so its block is just the assignment number: 0 here and 1 in the next
    // row.
    QTest::newRow("wheel target 1") << 10 << "Target"
                                    << "0|PATCH_ETC_MODULATION_ASSIGNABLE_PARAM|0";
    QTest::newRow("wheel send data 2") << 10 << "SendData_2"
                                       << "1|PATCH_ETC_MODULATION_ASSIGNABLE_DATATYPE|0";
    QTest::newRow("pedal 2 target 2") << 12 << "Target2"
                                      << "1:1|PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM|0";
    // The rates belong to the pedal as a whole, so the block has no assignment number.
    QTest::newRow("pedal 2 on rate") << 12 << "onRate"
                                     << "1|PATCH_ETC_PEDAL_ON_RATE|0";
    QTest::newRow("pedal 1 min 2") << 11 << "minValue2"
                                   << "0:1|PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_MIN|0";
    // One mode row per pedal, on the first assignment's flag.
    QTest::newRow("pedal 1 mode") << 11 << "toggleMode"
                                  << "0:0|PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_ADDITIONAL_PEDAL_TOGGLE_FLAG|0";
}

void TstPatchCommon::keys()
{
    QFETCH(int, editor);
    QFETCH(QString, control);
    QFETCH(QString, key);
    // The editor number in the table is the position among the sub-units, so the table depends on
    // the order in which the unit creates them.
    EditorWidgetBase *unit = sharedUnit()->subUnits().at(editor);
    auto *parts = unit->findChild<QWidget *>(control);
    QVERIFY(parts);
    QCOMPARE(unit->getPsKeyFromParts(parts), key);
    // Knob, slider and wheel editors bind 12 parts, pedal editors 15. A control added to either
    // has to be counted here.
    QCOMPARE(unit->partsList().size(), editor < 11 ? 12 : 15);
}

void TstPatchCommon::targetLists_data()
{
    QTest::addColumn<bool>("firstModel");
    QTest::newRow("extended") << false;
    QTest::newRow("first model at 1.00") << true;
}

void TstPatchCommon::targetLists()
{
    QFETCH(bool, firstModel);
    // The model has to be in place before the unit is built, because the lists are filled from it.
    // That is also why this test can't use the shared unit.
    KeyboardInfo::sm_nowKeyboard = firstModel ? m_first.get() : m_full.get();
    openUnit();
    const QStringList knob = items(controllers().at(0)->form()->Target);
    const QStringList pedal = items(pedals().at(0)->form()->Target);
    // The ten additional items match the ten stored values from 176, "Zone On/Off", to 185, "Layer
    // 6 On/Off".
    QCOMPARE(knob.size(), firstModel ? 172 : 182);
    QCOMPARE(pedal.size(), knob.size());
    QCOMPARE(items(controllers().at(6)->form()->Target_2), knob);
    QCOMPARE(knob.first(), QStringLiteral("No Assign"));
    // No Assign takes place 0, so a controller sits one above its number: CC00 is item 1.
    QCOMPARE(knob.at(1), QStringLiteral("CC00:Bank MSB"));
    QCOMPARE(knob.last(), QStringLiteral("Pedal2 OffRate"));
    // The two lists are equally long but end differently. The pedal list ends with an action of
    // its own and leaves out "Pedal1 On Rate".
    QCOMPARE(pedal.last(), QStringLiteral("Audio Str/Stp"));
    QVERIFY(!pedal.contains(QStringLiteral("Pedal1 On Rate")));
    const int pressure = knob.indexOf(QStringLiteral("Ch Pressure"));
    QCOMPARE(pressure, 101);
    // On the extended model the new items are put in the middle of the list, right after "Ch
    // Pressure", although their stored values come last. From here on the position of an item is
    // no longer its stored value.
    QCOMPARE(knob.at(pressure + 1), firstModel ? QStringLiteral("Tempo") : QStringLiteral("Zone On/Off"));
    // The blanks are part of the texts, with numbers padded to two places, so a lookup has to
    // spell them exactly like this.
    for (const char *text : {"Layer  1 Vol", "Layer  1OctShift", "Layer  6 Lfo Amp", "DSP Param  1",
                             "DSP Param 16"})
        QVERIFY2(knob.contains(QLatin1String(text)), text);
    QCOMPARE(knob.contains(QStringLiteral("Layer  3 On/Off")), !firstModel);
    // The page isn't shown, so isVisible() would be false in both cases; isHidden() tells whether
    // the widget itself was hidden.
    QCOMPARE(pedals().at(0)->form()->toggleModeWidget->isHidden(), firstModel);
    QCOMPARE(items(pedals().at(1)->form()->toggleMode), QStringList({"Momentary", "Toggle"}));
    QCOMPARE(items(controllers().at(3)->form()->SendData), QStringList({"MSB", "LSB"}));

    // Items and stored values differ in order.
    const struct {
        const char *item;
        unsigned int value;
    } values[] = {{"No Assign", 0}, {"CC64:Hold 1", 65}, {"Ch Pressure", 101}, {"Tempo", 102},
                  {"Layer  1 Vol", 110}, {"DSP Param 16", 167}, {"Pedal2 OffRate", 171}};
    // The block {0, 0} is the first assignment of knob 1. The expected values are the same for
    // both models, so data stored under one keeps its meaning under the other.
    const QString key = patchKey("PATCH_ETC_KNOB_ASSIGNABLE_PARAM", {0, 0});
    for (const auto &v : values)
        QCOMPARE(m_container->stringToPsValue(QLatin1String(v.item), key), v.value);
    if (!firstModel) {
        QCOMPARE(m_container->stringToPsValue(QStringLiteral("Zone On/Off"), key), 176u);
        QCOMPARE(m_container->stringToPsValue(QStringLiteral("Layer  6 On/Off"), key), 185u);
    }
    // The pedal's own actions are stored as 172 to 175. That range lies between the last knob
    // value both models share, 171, and the extended ones from 176.
    const QString pedalKey = patchKey("PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM", {0, 0});
    QCOMPARE(m_container->stringToPsValue(QStringLiteral("Arp HoldOn/Off"), pedalKey), 172u);
    QCOMPARE(m_container->stringToPsValue(QStringLiteral("Audio Str/Stp"), pedalKey), 175u);
}

void TstPatchCommon::assignmentSwitch()
{
    // A new unit is needed because the checks below expect the first assignment to be showing.
    openUnit();
    auto *ui = controllers().at(1)->form();
    const QString selected = PatchCommonKnobSliEditWidget::selectedButtonStyleSheet();
    const QString normal = PatchCommonKnobSliEditWidget::normalButtonStyleSheet();
    // The comparison is literal, so the runs of blanks in the style sheet have to stay as they
    // are.
    QVERIFY(selected.contains(QLatin1String("QPushButton {     border: 1px solid gray;     "
                                            "border-radius: 1px;     background-color: #C8D5FF;")));
    QVERIFY(normal.contains(QLatin1String("background-color: #A9A9A9;     color: black;}")));
    QCOMPARE(ui->pushButton_1->styleSheet(), selected);
    QCOMPARE(ui->pushButton_2->styleSheet(), normal);
    QVERIFY(!ui->parameter1->isHidden());
    QVERIFY(ui->parameter2->isHidden());
    // Taken before the click to show that switching between the assignments changes the view and
    // no stored value.
    const QMap<QString, QString> before = m_container->values();

    ui->pushButton_2->click();
    QCOMPARE(controllers().at(1)->assignId(), 1);
    QCOMPARE(ui->pushButton_1->styleSheet(), normal);
    QCOMPARE(ui->pushButton_2->styleSheet(), selected);
    QVERIFY(ui->parameter1->isHidden());
    QVERIFY(!ui->parameter2->isHidden());
    QCOMPARE(m_container->values(), before);

    auto *pedal = pedals().at(0)->form();
    pedal->pushButton_2->click();
    QVERIFY(pedal->targetwidget1->isHidden());
    QVERIFY(!pedal->targetwidget2->isHidden());
    QCOMPARE(pedal->pushButton_2->styleSheet(), selected);
    pedal->pushButton_1->click();
    QVERIFY(!pedal->targetwidget1->isHidden());
    QCOMPARE(pedal->pushButton_1->styleSheet(), selected);
    // Another id changes nothing shown.
    controllers().at(1)->setAssignId(5);
    QVERIFY(!ui->parameter2->isHidden());
}

void TstPatchCommon::targetChangeReset_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("previous");
    QTest::addColumn<bool>("silent");
    QTest::addColumn<QByteArrayList>("resets");
    // Counts the zone flags read: 4 for a complete reset, 1 when the first read gets no answer,
    // and 0 when the old target needs no reset.
    QTest::addColumn<int>("reads");
    // Slider 2 acts on zones 0 and 3.
    QTest::newRow("hold") << 5 << "PATCH_ETC_ZONE_SLIDER2_ENABLE"
                          << "CC64:Hold 1" << false
                          << QByteArrayList {QByteArray("\xB0\x40\x00", 3),
                                             QByteArray("\xB3\x40\x00", 3)}
                          << 4;
    // Expression rests at 0x7F, while the other controllers in this table go to 0.
    QTest::newRow("expression") << 5 << "PATCH_ETC_ZONE_SLIDER2_ENABLE"
                                << "CC11:Express" << false
                                << QByteArrayList {QByteArray("\xB0\x0B\x7F", 3),
                                                   QByteArray("\xB3\x0B\x7F", 3)}
                                << 4;
    // Targets without a resting value end the reset before a zone is read, so this row and the
    // NRPN one cost no traffic for it.
    QTest::newRow("no assign") << 5 << "PATCH_ETC_ZONE_SLIDER2_ENABLE"
                               << "No Assign" << false << QByteArrayList {} << 0;
    QTest::newRow("nrpn") << 0 << "PATCH_ETC_ZONE_KNOB1_ENABLE"
                          << "NRPN" << false << QByteArrayList {} << 0;
    // With no answer for the first zone the reset gives up, so neither the remaining reads nor a
    // control change follow.
    QTest::newRow("silence") << 5 << "PATCH_ETC_ZONE_SLIDER2_ENABLE"
                             << "CC64:Hold 1" << true << QByteArrayList {} << 1;
    QTest::newRow("wheel soft") << 10 << "PATCH_ETC_ZONE_WHEEL_ENABLE"
                                << "CC67:Soft" << false
                                << QByteArrayList {QByteArray("\xB0\x43\x00", 3),
                                                   QByteArray("\xB3\x43\x00", 3)}
                                << 4;
    QTest::newRow("pedal 1 sostenuto") << 11 << "PATCH_ETC_ZONE_PEDAL1_ENABLE"
                                       << "CC66:Sostenuto" << false
                                       << QByteArrayList {QByteArray("\xB0\x42\x00", 3),
                                                          QByteArray("\xB3\x42\x00", 3)}
                                       << 4;
    QTest::newRow("pedal 2 modulation") << 12 << "PATCH_ETC_ZONE_PEDAL2_ENABLE"
                                        << "CC01:Modulat" << false
                                        << QByteArrayList {QByteArray("\xB0\x01\x00", 3),
                                                           QByteArray("\xB3\x01\x00", 3)}
                                        << 4;
}

void TstPatchCommon::targetChangeReset()
{
    QFETCH(int, editor);
    QFETCH(QString, enable);
    QFETCH(QString, previous);
    QFETCH(bool, silent);
    QFETCH(QByteArrayList, resets);
    QFETCH(int, reads);
    for (unsigned short zone = 0; zone < 4; ++zone)
        setZoneEnabled(enable, zone, zone == 0 || zone == 3 ? 1 : 0);
    const bool pedal = editor >= 11;
    // The position decides the parameter: 11 and up are pedals, 10 is the wheel, 4 to 9 are
    // sliders and the rest are knobs. The tests run from the top down, so their order matters.
    const QString param = editor >= 11 ? "PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM"
            : editor == 10             ? "PATCH_ETC_MODULATION_ASSIGNABLE_PARAM"
            : editor >= 4              ? "PATCH_ETC_SLIDER_ASSIGNABLE_PARAM"
                                       : "PATCH_ETC_KNOB_ASSIGNABLE_PARAM";
    // Turns the position into a number within its kind: 5 is slider 5 - 4 = 1 and 12 is pedal 12 -
    // 11 = 1. The wheel's result isn't used, because its block holds just the assignment.
    const unsigned short index = pedal ? ushort(editor - 11) : editor >= 4 && editor < 10 ? ushort(editor - 4)
                                                                                           : ushort(editor);
    // The second assignment, whose box is hidden: a reset is no matter of what is shown.
    const Block block = editor == 10 ? Block {1} : Block {index, 1};
    EditorWidgetBase *unit = sharedUnit()->subUnits().at(editor);
    auto *target = unit->findChild<LookupComboBox *>(pedal ? "Target2" : "Target_2");
    // The old target enters through the container and reload(), so the box shows it before the
    // change under test is made.
    m_container->setData(patchKey(param, block), previous);
    unit->reload();
    QCOMPARE(target->currentText(), previous);
    nuv::test::settleVelk();
    // Messages from the preparation are dropped, so the resets and reads counted below belong to
    // the change of target.
    m_keyboard->clearLog();
    if (silent)
        m_keyboard->setPersistentFault({KeyboardSimulator::Fault::Silence});

    // findText() gives the place in the list, which isn't the stored value: "Tempo" is stored as
    // 102 but stands further down on this model.
    target->setCurrentIndex(target->findText(QStringLiteral("Tempo")));

    // The reset runs inside setCurrentIndex(), so it is over by now and the silence has done its
    // work. It has to be lifted before settleVelk(), which waits for an answer.
    m_keyboard->setPersistentFault({KeyboardSimulator::Fault::None});
    nuv::test::settleVelk();
    QCOMPARE(QByteArrayList(controlChanges()), resets);
    QCOMPARE(patchReads(), reads);
    // The new target is stored and sent first, whatever the reset found.
    QCOMPARE(m_container->getDataAsPsValue(patchKey(param, block)), 102u);
    const auto sent = nuv::test::sentParameters(*m_keyboard, PS::PATCH);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first().id, patchId(param));
    QCOMPARE(sent.first().value, 102u);

    // Undo puts the old target back without releasing anything.
    m_keyboard->clearLog();
    unit->undoCurrentData();
    nuv::test::settleVelk();
    QCOMPARE(target->currentText(), previous);
    QVERIFY(controlChanges().isEmpty());
    QCOMPARE(patchReads(), 0);

    // Other values of the assignment never reset.
    m_keyboard->clearLog();
    unit->findChild<EditorPartsDial2 *>(pedal ? "maxValue2" : "Max_2")->setValue(100);
    nuv::test::settleVelk();
    QCOMPARE(patchReads(), 0);
}

void TstPatchCommon::unitLists()
{
    // The arpeggio value is set to the last of the three items, so the box can't show it merely by
    // starting on its first item.
    auto *unit = openUnit({{patchKey("PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD"), "Hold"}});
    auto *ui = unit->form();
    QCOMPARE(items(ui->arpCombo), QStringList({"Off", "On", "Hold"}));
    // The hidden box holds the phrase number for the binding, while the user picks through the
    // phrase button. Item texts equal their index, from 0 to 999.
    QCOMPARE(ui->phraseCombo->count(), 1000);
    QCOMPARE(ui->phraseCombo->itemText(999), QStringLiteral("999"));
    QVERIFY(ui->phraseCombo->isHidden());
    QCOMPARE(ui->arpCombo->currentText(), QStringLiteral("Hold"));
    // These parameters belong to the setting as a whole, so their expected keys are built with an
    // empty block.
    const QStringList keys {unit->getPsKeyFromParts(ui->tempo), unit->getPsKeyFromParts(ui->arpCombo),
                            unit->getPsKeyFromParts(ui->phraseCombo),
                            unit->getPsKeyFromParts(ui->hammerresponse)};
    QCOMPARE(keys, QStringList({patchKey("PATCH_ETC_TEMPO"), patchKey("PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD"),
                                patchKey("PATCH_ETC_PHRASE_SEQ_NUMBER"), patchKey("PATCH_ETC_HAMMER_RESPONSE")}));
    QVERIFY(ui->phraseButton->styleSheet().contains(QLatin1String("QToolButton")));
}

void TstPatchCommon::phraseSelection()
{
    auto *unit = openUnit({{patchKey("PATCH_ETC_PHRASE_SEQ_NUMBER"), "5"}});
    auto *ui = unit->form();
    const auto *model = KeyboardInfo::sm_nowKeyboard;
    // The button's text has more than one line. section() takes the first, which shows the phrase
    // number in the form the model gives it.
    QCOMPARE(ui->phraseButton->text().section('\n', 0, 0),
             model->areaNumberToUiString(PS::PHRASEDIR, PS::User, 5));
    QVERIFY(ui->phraseButton->text().contains('\n'));

    // These starting values are wrong on purpose: they stay if the selector never opens, and the
    // checks below then fail.
    int preselected = -1;
    bool memTypeHidden = false;
    bool userChecked = false;
    ModalAnswerer answerer;
    // The click below doesn't return until the dialog closes, so the dialog is worked from this
    // callback. It captures the locals by reference, and they have to outlive the click.
    answerer.otherDialogs = [&](QWidget *modal) {
        auto *selector = qobject_cast<nuv::rula::gui::EditDataSelector *>(modal);
        // Returning false says that the dialog isn't the one handled here.
        if (!selector)
            return false;
        preselected = selector->ui->dataList->currentIndex().row();
        memTypeHidden = selector->ui->memTypeGroupBox->isHidden();
        userChecked = selector->ui->user->isChecked();
        // Rows count from 0 like the phrase numbers, so row 3 is phrase 3, just as the stored 5
        // was preselected as row 5.
        selector->ui->dataList->setCurrentItem(selector->ui->dataList->topLevelItem(3));
        selector->ui->ok->click();
        return true;
    };
    ui->phraseButton->click();
    QVERIFY(answerer.answerShown());
    QCOMPARE(preselected, 5);
    QVERIFY(memTypeHidden);
    QVERIFY(userChecked);
    // Accepting the dialog goes the way of an ordinary edit: the number is stored, sent to the
    // keyboard and shown on the button.
    QCOMPARE(m_container->getDataAsPsValue(patchKey("PATCH_ETC_PHRASE_SEQ_NUMBER")), 3u);
    QCOMPARE(sent(patchId("PATCH_ETC_PHRASE_SEQ_NUMBER")), 3u);
    QCOMPARE(ui->phraseButton->text().section('\n', 0, 0),
             model->areaNumberToUiString(PS::PHRASEDIR, PS::User, 3));

    // A cancelled choice changes nothing.
    answerer.otherDialogs = [](QWidget *modal) {
        // The new handler replaces the first one, so the second click cancels, and phrase 3 from
        // the first round has to survive.
        auto *selector = qobject_cast<nuv::rula::gui::EditDataSelector *>(modal);
        if (selector)
            selector->ui->cancel->click();
        return selector != nullptr;
    };
    ui->phraseButton->click();
    QVERIFY(answerer.answerShown());
    QCOMPARE(m_container->getDataAsPsValue(patchKey("PATCH_ETC_PHRASE_SEQ_NUMBER")), 3u);
}

BRIMLET_TEST_MAIN(TstPatchCommon)
#include "tst_patchcommon.moc"
