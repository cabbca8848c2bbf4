/*
 * Edits one zone of a stage setting, binding its controls to PATCH parameters in the zone's block
 * and adding the steps a plain binding lacks. A changed value passes through
 * setPsDataValueFromParts, which stores it and may then silence the part, reset held controllers
 * or update the joint bend range. Tone, arpeggio and phrase numbers live in hidden combo boxes:
 * the visible buttons open a selector, the choice sets the combo's index, and the combo's change
 * signal renews the button text. The range slots keep low and high ends in order, and the page is
 * told when the zone keyboard needs refreshing.
 */
#include "PatchZoneUnitWidget.h"

#include "AreaSwitchInfo.h"
#include "ControlChangeNumberName.h"
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "PartUnitLink.h"
#include "PartsSyncButton.h"
#include "PatchZoneWidget.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Styles.h"
#include "ToneCommon.h"
#include "WaitingNotifierWindow.h"
#include "ui_PatchZoneUnitWidget.h"

#include <memory>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using data::PsDataContainer;
using data::PsItemStringTable;
using lodge::data::DataCategory;
using lodge::data::KeyboardInfo;
using lodge::data::ToneAreaSwitchInfo;
using rula::gui::EditDataSelector;

namespace {

// Parameter ids within the PATCH category. PartBendRange has no control of its own; it is derived
// from the two bend range controls when either changes.
enum PatchId : unsigned int {
    ToneNum = 228,
    ResonanceReturnLevel = 233,
    ChoSend = 237,
    RevSend = 238,
    DelSend = 239,
    PartBendRange = 240,
    KnobAssign = 255,
    SliderAssign = 264,
    ModulationAssign = 273,
    KeyRangeLow = 286,
    KeyRangeHigh = 287,
    BendRangeLow = 290,
    BendRangeHigh = 291,
    ProgBankMidiOut = 310,
    ArpTarget = 314,
    OriginalKey = 315,
    ArpNumber = 316,
    PhraseNumber = 317,
    ToneDataSaved = 319,
    ArpDataSaved = 320,
    MidiOutCh = 605,
    PedalAssign = 614,
};

// Both ends are included, so numbers(1, 48) gives 48 entries; a first above last gives an empty
// list.
QStringList numbers(int first, int last)
{
    QStringList list;
    for (int i = first; i <= last; ++i)
        list << QString::number(i);
    return list;
}

PsItemStringTable::Key patchKey(unsigned int id)
{
    return {PS::PATCH, id};
}

} // namespace

PatchZoneUnitWidget::PatchZoneUnitWidget(int part, PatchZoneWidget *owner)
    : EditorWidgetBase(owner)
    , ui(new Ui_PatchZoneUnitWidget)
    , m_owner(owner)
    , m_part(part)
{
    // setupUi also connects the slots named on_object_signal by their names, so renaming a control
    // or one of those slots breaks the link without a compile error.
    ui->setupUi(this);
    connect(ui->target, SIGNAL(psDataChangeRequired(QString)), this,
            SLOT(arpggioTargetSelect(QString)));
    // These combos hold the actual numbers and stay in use while hidden; the buttons only display
    // them and open the selector.
    ui->toneNum->hide();
    ui->arpNumCombo->hide();
    ui->phraseNumCombo->hide();
    QFont font = lodge::gui::fixedWidthFont();
    ui->arpNumButton->setFont(font);
    ui->phraseNumButton->setFont(font);
    ui->toneNumButton->setFont(font);
    ui->mixerKeyRangeLow->setWidgetFont(font);
    ui->mixerKeyRangeHi->setWidgetFont(font);
    ui->orgKey->setWidgetFont(font);
}

PatchZoneUnitWidget::~PatchZoneUnitWidget()
{
    delete ui;
}

PS::Category PatchZoneUnitWidget::category() const
{
    return PS::PATCH;
}

void PatchZoneUnitWidget::reloadListItems_Substance()
{
    PsItemStringTable &table = PsItemStringTable::s_instance;
    // arpggioTargetSelect compares against these exact texts, so a changed label has to be changed
    // there as well.
    table.assign(patchKey(ArpTarget), {QStringLiteral("Arpeggio"), QStringLiteral("Phrase Seq")});
    table.assign(patchKey(ProgBankMidiOut),
                 {QStringLiteral("Off"), QStringLiteral("Prg"), QStringLiteral("Bank")});
    const QStringList notes = data::MidiNoteName::get();
    table.assign(patchKey(KeyRangeLow), notes);
    table.assign(patchKey(KeyRangeHigh), notes);
    // The extra entry comes after the notes, which keeps a note's index equal to its position in
    // the shared note list.
    table.assign(patchKey(OriginalKey), notes + QStringList {QStringLiteral("Fix")});
    table.assign(patchKey(MidiOutCh), numbers(1, 48));
}

void PatchZoneUnitWidget::initialize()
{
    const Block b = block();
    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } bindings[] = {
            {ui->zoneEnable, 285},         {ui->toneNum, ToneNum},
            {ui->mixerVol, 234},           {ui->mixerKeyRangeLow, KeyRangeLow},
            {ui->mixerKeyRangeHi, KeyRangeHigh}, {ui->mixerPan, 236},
            {ui->mixerCoarseTune, 230},    {ui->mixerRevSend, RevSend},
            {ui->mixerChoSend, ChoSend},   {ui->mixerDelSend, DelSend},
            {ui->mixerVeloRangeLow, 288},  {ui->mixerVeloRangeHi, 289},
            {ui->mixerBendRangeDown, BendRangeLow}, {ui->mixerBendRangeUp, BendRangeHigh},
            {ui->mixerResoEnable, 232},    {ui->mixerResoRetLev, ResonanceReturnLevel},
            {ui->knob1Enable, 294},        {ui->knob2Enable, 295},
            {ui->knob3Enable, 296},        {ui->knob4Enable, 297},
            {ui->sli1Enable, 298},         {ui->sli2Enable, 299},
            {ui->sli3Enable, 300},         {ui->sli4Enable, 301},
            {ui->sli5Enable, 302},         {ui->sli6Enable, 303},
            {ui->wheelEnable, 307},        {ui->benderEnable, 306},
            {ui->pedal1Enable, 304},       {ui->pedal2Enable, 305},
            {ui->arpEnable, 308},          {ui->target, ArpTarget},
            {ui->arpNumCombo, ArpNumber},  {ui->phraseNumCombo, PhraseNumber},
            {ui->orgKey, OriginalKey},     {ui->midiTranspose, 293},
            {ui->midiOctShift, 292},       {ui->midiOutCh, MidiOutCh},
            {ui->midiGenOut, 607},         {ui->midiMidiOut, 608},
            {ui->midiUSBOut, 609},         {ui->BankMSB, 311},
            {ui->BankLSB, 312},            {ui->progBankOut, ProgBankMidiOut},
            {ui->mixerFineTune, 229},      {ui->ProgChange, 313},
    };
    // One block serves the whole table, which is what ties all these controls to this zone; a
    // control added to the table gets the same treatment.
    for (const auto &binding : bindings) {
        setupParts(binding.parts, binding.id, b, 0);
        if (binding.parts == ui->mixerResoRetLev) {
            // The return level starts disabled and is opened by setResonanceReturnEnabled once the
            // zone's tone is found to have resonance.
            ui->mixerResoRetLev->setEnabled(false);
        } else if (binding.parts == ui->ProgChange) {
            // Shown as the program number the keyboard's display uses, 1..128.
            ui->ProgChange->setMinimum(1);
            ui->ProgChange->setMaximum(128);
            ui->ProgChange->setDisplayOffset(0);
            ui->ProgChange->setValue(1);
            ui->ProgChange->updateMoveRange();
        }
        // The fine tune keeps its attribute's range and centre: its cent converter is
        // no converter here, and 0 would be the lowest tuning rather than the centre.
    }

    m_title = QStringLiteral("Zone %1").arg(m_part + 1);
    ui->zoneGroupBox->setTitle(m_title);

    // The page's synchroniser comes first, since it links the zones with one another; the widget's
    // own is used only without a page. If neither exists, m_syncButton stays null and
    // setSyncButtonState does nothing.
    PartsSynchronizer *sync = m_owner ? m_owner->synchronizer() : synchronizer();
    if (sync) {
        // The part number as text names the group, and the button and the parts must be given the
        // same name to belong together.
        const QString group = QString::number(m_part);
        m_syncButton = new PartsSyncButton(sync, group, this);
        sync->syncControllers.append(m_syncButton);
        ui->syncButtonBase->layout()->addWidget(m_syncButton);
        sync->registerPartsList(partsList(), group, true);
    }

    addContextMenuItem(QStringLiteral("Copy %1").arg(m_title), SLOT(copyCurrentPart()), this);
    addContextMenuItem(QStringLiteral("Paste %1").arg(m_title), SLOT(pasteCurrentPart()), this);

    connect(ui->toneNumButton, SIGNAL(clicked()), this, SLOT(onToneSelectClick()));
    connect(ui->toneNum, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(onToneComboBoxIndexChanged(QString)));
    // String-based connections are matched by the spelled argument types at run time, so the
    // qualified names here must agree with the declarations of the signal and the slot.
    if (PsDataContainer *c = psData())
        connect(c,
                SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint,
                               nuv::lodge::sysex::BlockNumber, uint)),
                this,
                SLOT(onChangedPsData(nuv::lodge::sysex::PS::Category, uint,
                                     nuv::lodge::sysex::BlockNumber, uint)));

    // These sets later tell resetControllers which kind of controller a switch belongs to. The
    // order within each call matters, because the position becomes the controller number.
    m_knobEnables = setupControlEnableParts(
            {ui->knob1Enable, ui->knob2Enable, ui->knob3Enable, ui->knob4Enable});
    m_sliderEnables = setupControlEnableParts({ui->sli1Enable, ui->sli2Enable, ui->sli3Enable,
                                               ui->sli4Enable, ui->sli5Enable, ui->sli6Enable});
    m_pedalEnables = setupControlEnableParts({ui->pedal1Enable, ui->pedal2Enable});

    for (QToolButton *button : {ui->toneNumButton, ui->arpNumButton, ui->phraseNumButton})
        button->setStyleSheet(panelDataSelectorStyleSheet(QStringLiteral("QToolButton")));

    ui->toneNum->category = PS::TONE;
    ui->toneNum->connectSlot(this, SIGNAL(otherEditorRequired(int, QString)));

    ui->mixerResoRetLev->setEnabled(false);
}

// Stores each switch's position in the CTRL_BLOCK property, which resetControllers reads as the
// first block number: knob3Enable gets 2 and pedal2Enable gets 1.
QSet<QWidget *> PatchZoneUnitWidget::setupControlEnableParts(QList<QWidget *> parts)
{
    QSet<QWidget *> set;
    for (int i = 0; i < parts.size(); ++i) {
        parts[i]->setProperty("CTRL_BLOCK", i);
        set.insert(parts[i]);
    }
    return set;
}

// ---- read path ---------------------------------------------------------------------

void PatchZoneUnitWidget::reload()
{
    EditorWidgetBase::reload();
    PsDataContainer *c = psData();
    if (!c)
        return;
    // The previous lock override is saved and put back rather than cleared, so a caller that had
    // already set it finds it unchanged.
    const bool override = c->m_lockOverride;
    c->m_lockOverride = true;
    // After a reload the zone's tone data is marked as saved.
    c->setData(1u, ToneDataSaved, block(), 0, false);
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    // The arpeggio mark is written as 0 unless the model asks to skip it; an unknown model counts
    // as one that does not.
    if (!model || !model->skipsZoneWriteOnReload())
        c->setData(0u, ArpDataSaved, block(), 0, false);
    c->m_lockOverride = override;
}

void PatchZoneUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    // The program number is stored from 0 and shown from 1: a stored 0 appears as 1 and 127 as
    // 128. Text that is not a number is treated as 0. The early return keeps the base class from
    // showing the stored number without the offset.
    if (parts == ui->ProgChange) {
        bool ok = false;
        const int stored = getPsData(parts).toInt(&ok);
        ui->ProgChange->setValue((ok ? stored : 0) + 1);
        return;
    }
    if (m_owner)
        m_owner->keyUpdate();
    EditorWidgetBase::reloadWidget(parts);
}

// ---- write path --------------------------------------------------------------------

void PatchZoneUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // Nothing can be stored without a container, so the side effects further down are skipped too.
    PsDataContainer *c = psData();
    if (!c)
        return;
    if (parts == ui->ProgChange) {
        // Reverses the offset of reloadWidget: a shown 128 is stored as 127. The value is read
        // from the control, not from the argument, and bypasses the base class, which would store
        // it unshifted.
        ui->ProgChange->setValueToPsData(c, QString::number(unsigned(ui->ProgChange->value() - 1)));
        return;
    }
    if (parts == ui->mixerKeyRangeLow || parts == ui->mixerKeyRangeHi) {
        // The box reports its first choice after the ordering slot has corrected it;
        // what it shows now is what must be stored.
        EditorWidgetBase::setPsDataValueFromParts(parts,
                                                  static_cast<QComboBox *>(parts)->currentText());
        return;
    }
    // The value is stored before the side effects below, which act on the new state of the
    // control.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm();
    if (parts == ui->midiGenOut) {
        // Switching the output off would otherwise leave sounding notes and moved controllers on
        // this part as they are, so both are cleared. Switching it on needs no such step.
        if (ui->midiGenOut->isOff() && comm) {
            comm->sendAllSoundOff(m_part);
            data::ToneCommon::sendResetAllControllerWithPortamentoRestore(m_part);
        }
    } else if (parts == ui->mixerBendRangeDown || parts == ui->mixerBendRangeUp) {
        // The part has one common bend range, which must cover both directions, so the larger
        // value is taken: down 2 and up 12 store 12.
        const int range = qMax(ui->mixerBendRangeDown->value(), ui->mixerBendRangeUp->value());
        c->setData(unsigned(range), PartBendRange, block(), 0, false);
    } else if (m_knobEnables.contains(parts) || m_sliderEnables.contains(parts)
               || m_pedalEnables.contains(parts) || parts == ui->wheelEnable) {
        resetControllers(parts);
    } else if (parts == ui->benderEnable) {
        if (ui->benderEnable->isOff() && comm) {
            // The part number stands in when the control has no block of its own.
            const Block b = getPsBlockFromParts(parts);
            comm->sendBender(b.isEmpty() ? m_part : b.first(), -1, -1);
        }
    }
}

// A controller switched off in this zone may leave its target held: each assignment of
// that controller is read back, and a held control change is reset.
void PatchZoneUnitWidget::resetControllers(QWidget *parts)
{
    auto *button = qobject_cast<EditorPartsIlluminatedSwitchButton *>(parts);
    comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm();
    // Only a switch that has just gone off needs a reset, and without a connection there is no
    // keyboard to ask or to reset.
    if (!button || button->isOn() || !comm)
        return;
    const QVariant controller = parts->property("CTRL_BLOCK");
    // The modulation wheel carries no CTRL_BLOCK, so its first block stays empty and its
    // assignments are addressed by the second number alone.
    Block first;
    if (controller.isValid())
        first << static_cast<unsigned short>(controller.toInt());
    unsigned short id = ModulationAssign;
    // Two assignments are looked up for a knob, a slider or the wheel, one for a pedal. The third
    // knob yields the blocks 2,0 and 2,1; the second pedal only 1,0; the wheel 0 and 1.
    QList<Block> blocks {first + Block {0}, first + Block {1}};
    if (m_knobEnables.contains(parts)) {
        id = KnobAssign;
    } else if (m_sliderEnables.contains(parts)) {
        id = SliderAssign;
    } else if (m_pedalEnables.contains(parts)) {
        id = PedalAssign;
        blocks = {first + Block {0}};
    }
    for (const Block &b : blocks) {
        bool ok = false;
        // The assignment is asked from the keyboard's work memory, so each pass waits for an
        // answer. A failed read ends the loop, since its result says nothing about the target.
        const unsigned int target = comm->receiveParameter(PS::PATCH, id, 0, 0, b, PS::Work, &ok);
        if (!ok)
            return;
        // The stored target lies one above the number resetCc takes: target 8 resets controller 7,
        // and target 0 is passed on as -1.
        comm->resetCc(m_part, int(target) - 1);
    }
}

QList<EditorPartsMixin *> PatchZoneUnitWidget::getLinkagePartsListForUndo(EditorPartsMixin *parts)
{
    // Names the tone control and the sends and return level that follow it, so that undoing a tone
    // change can take those values along with the tone.
    return partlink::withToneFollowers(
            EditorWidgetBase::getLinkagePartsListForUndo(parts), parts, ui->toneNum,
            {ui->mixerRevSend, ui->mixerChoSend, ui->mixerDelSend, ui->mixerResoRetLev});
}

// ---- links from other parameter sets -------------------------------------------------

void PatchZoneUnitWidget::setPsDataByLink(PsDataContainer *source, const QString &key)
{
    // Describes what this zone takes over from another parameter set: the two bend range ends are
    // listed for copying, while a new tone number and a new tone name go to their own handlers.
    // The handlers capture this widget, so it must outlive the call.
    partlink::Follower follower;
    follower.part = m_part;
    follower.copiedIds = {BendRangeHigh, BendRangeLow};
    follower.toneNumberChanged = [this](unsigned int value) { followToneNumber(value); };
    follower.toneRenamed = [this](const QString &name) { replaceToneSelectorToneName(name); };
    partlink::follow(*this, follower, source, key);
}

void PatchZoneUnitWidget::followToneNumber(unsigned int value)
{
    PsDataContainer *c = psData();
    // Raised around the two control updates and lowered again after them; a return placed in
    // between would leave the counter too high.
    ++c->m_signalCounter;
    ui->toneNum->setCurrentIndex(int(value));
    // The new tone's return level, as the keyboard set it for this zone. Without an answer
    // the level shown and stored stays as it was.
    bool ok = false;
    unsigned int level = 0;
    if (comm::KeyboardCommunicatorVelk *comm = PsDataContainer::keyComm())
        level = comm->receiveParameter(PS::PATCH, ResonanceReturnLevel, 0, 0, block(), PS::Work,
                                       &ok);
    // Only a confirmed answer is shown, because level still holds its initial 0 after a failed
    // request.
    if (ok)
        ui->mixerResoRetLev->setValue(int(level));
    --c->m_signalCounter;
    // Comes after the counter is back and the new tone is selected, so the enable state is worked
    // out for the tone now in place.
    setResonanceReturnEnabled();
}

// ---- resonance return --------------------------------------------------------------

bool PatchZoneUnitWidget::isResonanceReturnEditable()
{
    return partlink::resonanceOn(m_part, ui->mixerResoRetLev->isEnabled());
}

void PatchZoneUnitWidget::setResonanceReturnEnabled()
{
    // Works out the state afresh from the part's tone, so calling it more than once does no harm.
    ui->mixerResoRetLev->setEnabled(isResonanceReturnEditable());
}

// The block number is ignored, so a tone change in another zone triggers the check as well; that
// only repeats the test for this part.
void PatchZoneUnitWidget::onChangedPsData(PS::Category category, uint id, lodge::sysex::BlockNumber,
                                          uint)
{
    if (category == PS::PATCH && id == ToneNum)
        setResonanceReturnEnabled();
}

// Reports whether the return level is enabled, not whether it is on screen.
// PatchZoneSynchronizer::isSkip uses the answer to leave out zones whose tone has no resonance.
bool PatchZoneUnitWidget::isResonanceReturnVisible()
{
    return ui->mixerResoRetLev->isEnabled();
}

// ---- zone page ---------------------------------------------------------------------

bool PatchZoneUnitWidget::getZoneEnable()
{
    return ui->zoneEnable->isOn();
}

// The list index serves as the key number, because the lists start at the lowest note. A combo box
// without a selection reports -1.
void PatchZoneUnitWidget::getZoneKeyRange(int *low, int *high)
{
    *low = ui->mixerKeyRangeLow->currentIndex();
    *high = ui->mixerKeyRangeHi->currentIndex();
}

void PatchZoneUnitWidget::setZoneKeyRange(int low, int high)
{
    ui->mixerKeyRangeLow->setCurrentIndex(low);
    ui->mixerKeyRangeHi->setCurrentIndex(high);
}

void PatchZoneUnitWidget::setSyncButtonState(bool b)
{
    if (m_syncButton)
        m_syncButton->setOnOff(b);
}

// ---- tone selection ----------------------------------------------------------------

void PatchZoneUnitWidget::onToneSelectClick()
{
    PsDataContainer *c = psData();
    if (!c || !KeyboardInfo::sm_nowKeyboard)
        return;
    auto *selector = new EditDataSelector(nullptr);
    // The tone now shown is turned into category, memory and area, so the selector opens on the
    // current choice instead of at its beginning.
    const unsigned int tone
            = c->stringToPsValue(ui->toneNum->currentText(), getPsKeyFromParts(ui->toneNum));
    PS::Category timbre = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &timbre, &preset, &area);
    EditDataSelector::Data record;
    record.memType = preset ? 0 : 1;
    record.category = timbre;
    record.area = int(area);
    selector->setupForToneAreaSelection(unsigned(m_part));
    selector->setState(&record);
    // The session is checked when a tone is picked, not when the selector opens, since the state
    // may change while the window is up.
    selector->openFor(this, [this](const EditDataSelector::Data &chosen) {
        if (checkBulkSessionEnabled())
            onSelectTone(chosen.memType == 0, chosen.category, chosen.area, chosen.areaText);
    });
}

void PatchZoneUnitWidget::onSelectTone(bool isPreset, PS::Category category, int area, QString)
{
    // A negative area means that no usable tone was chosen, and the current one stays.
    if (area < 0 || !KeyboardInfo::sm_nowKeyboard)
        return;
    // User tones follow the presets in the list: with 30 presets, user area 4 becomes index 34,
    // while preset area 4 stays 4.
    const int listIndex = isPreset ? area : area + presetCount(category);
    ToneAreaSwitchInfo info;
    info.m_category = category;
    info.m_part = 0;
    const unsigned int toneArea = info.listIndexToArea(unsigned(listIndex));
    // The notifier is a local object, so it lives until the tone change below has been carried
    // out.
    lodge::gui::WaitingNotifierWindow wait(nullptr);
    wait.display();
    // Selecting the entry in the hidden combo is enough: its change signal also renews the text on
    // the tone button.
    ui->toneNum->setCurrentIndex(int(toneArea));
}

void PatchZoneUnitWidget::onToneComboBoxIndexChanged(QString text)
{
    PsDataContainer *c = psData();
    if (!c || !KeyboardInfo::sm_nowKeyboard)
        return;
    // The combo delivers a text, which is converted back to the tone number before the area and
    // name for the button can be looked up.
    const unsigned int tone = c->stringToPsValue(text, getPsKeyFromParts(ui->toneNum));
    const QPair<QString, QString> texts = toneNumToAreaAndNameText(tone, unsigned(m_part));
    ui->toneNumButton->setText(texts.first + "\n" + texts.second);
}

QPair<QString, QString> PatchZoneUnitWidget::toneNumToAreaAndNameText(unsigned int toneNumber,
                                                                      unsigned int part)
{
    // An empty pair is returned without a model, since the tone number cannot be split into memory
    // and area then.
    if (!KeyboardInfo::sm_nowKeyboard)
        return {};
    PS::Category timbre = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(toneNumber, &timbre, &preset, &area);
    return EditDataSelector::getDataSelectorButtonTextFromWork(
            timbre, int(part), preset ? PS::Preset : PS::User, int(area));
}

void PatchZoneUnitWidget::replaceToneSelectorToneName(QString name)
{
    // Keeps the first line, the area, and replaces only the name below it. For an empty button
    // text value(0) gives an empty string, so no index check is needed.
    const QStringList lines = ui->toneNumButton->text().split('\n');
    ui->toneNumButton->setText(lines.value(0) + "\n" + name);
}

// ---- arpeggio and phrase -----------------------------------------------------------

void PatchZoneUnitWidget::arpggioTargetSelect(QString text)
{
    // Shows the number group of the chosen target and hides the other; the original key goes with
    // the phrase alone. Any other text leaves the groups as they are.
    if (text == QLatin1String("Arpeggio")) {
        ui->groupPhraseNum->hide();
        ui->groupOrgKey->hide();
        ui->groupArpggio->show();
    } else if (text == QLatin1String("Phrase Seq")) {
        ui->groupArpggio->hide();
        ui->groupPhraseNum->show();
        ui->groupOrgKey->show();
    }
}

void PatchZoneUnitWidget::on_arpNumButton_clicked()
{
    execDataSelect(PS::ARPEGGIODIR, ui->arpNumCombo);
}

void PatchZoneUnitWidget::on_phraseNumButton_clicked()
{
    execDataSelect(PS::PHRASEDIR, ui->phraseNumCombo);
}

int PatchZoneUnitWidget::presetCount(PS::Category category)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const DataCategory *kind = DataCategory::fromPsId(category, 0);
    // Zero stands for an unknown model or category, and indexToAreaAndMemType then takes an index
    // of 0 or above as a user area.
    return model && kind ? model->getPresetDataList(kind).size() : 0;
}

void PatchZoneUnitWidget::indexToAreaAndMemType(PS::Category category, int index, int &area,
                                                PS::MemType &memType)
{
    const int presets = presetCount(category);
    // Splits a list index at the preset count: with 100 presets, index 99 is preset area 99 and
    // index 103 is user area 3.
    if (index >= presets) {
        area = index - presets;
        memType = PS::User;
    } else {
        area = index;
        memType = PS::Preset;
    }
}

void PatchZoneUnitWidget::execDataSelect(PS::Category category, QComboBox *list)
{
    auto *selector = new EditDataSelector(nullptr);
    int area = 0;
    PS::MemType memType = PS::Preset;
    // The combo's current index becomes the memory and area the selector starts from, in the same
    // form it later returns.
    indexToAreaAndMemType(category, list->currentIndex(), area, memType);
    EditDataSelector::Data record;
    record.memType = memType == PS::User ? 1 : 0;
    record.category = category;
    record.area = area;
    // Phrases are picked from user areas only, so the selector is set up for those before it
    // receives its state.
    if (category == PS::PHRASEDIR)
        selector->setupForUserAreaSelection();
    selector->setState(&record);
    // The callback captures the category by value and the combo by pointer, because it runs after
    // this method has returned when the selector reports the choice.
    selector->openFor(list, [category, list](const EditDataSelector::Data &chosen) {
        int index = chosen.area;
        if (chosen.memType != 0)
            index += lodge::sysex::PS::PsUtility::categoryInfo(category, false)
                             .areaCount[PS::Preset]
                    + (category == PS::ARPEGGIODIR ? 100 : 0);
        // Changing the index raises the combo's signal, which leads to setDataSelectButtonText and
        // so renews the button.
        list->setCurrentIndex(index);
    });
}

void PatchZoneUnitWidget::on_arpNumCombo_currentIndexChanged(int index)
{
    setDataSelectButtonText(index, PS::ARPEGGIODIR, ui->arpNumButton);
}

void PatchZoneUnitWidget::on_phraseNumCombo_currentIndexChanged(int index)
{
    setDataSelectButtonText(index, PS::PHRASEDIR, ui->phraseNumButton);
}

void PatchZoneUnitWidget::setDataSelectButtonText(int index, PS::Category category,
                                                  QToolButton *button)
{
    // A combo without a selection reports -1, for which there is no area to name; the button keeps
    // its last text.
    if (index < 0)
        return;
    int area = 0;
    PS::MemType memType = PS::Preset;
    indexToAreaAndMemType(category, index, area, memType);
    const EditDataSelector::ButtonText texts
            = EditDataSelector::getDataSelectorButtonText(category, memType, area);
    button->setText(texts.first + "\n" + texts.second);
}

// ---- range ordering ----------------------------------------------------------------
// A reload sets the low end before the high end; ordering them against a half-loaded
// pair would store a range nobody chose, so the slots leave a locked container alone.

void PatchZoneUnitWidget::on_mixerKeyRangeLow_currentIndexChanged(int index)
{
    PsDataContainer *c = psData();
    if (c && !c->isLocked()) {
        // A low end above the high end, or no selection, falls back to the high end: with 60 as
        // the high end, choosing 72 gives 60. The correction runs this slot again with a valid
        // index, which ends the chain. If the high end has no selection either, there is nothing
        // to compare with.
        const int high = ui->mixerKeyRangeHi->currentIndex();
        if (high != -1 && (index == -1 || index > high))
            ui->mixerKeyRangeLow->setCurrentIndex(high);
    }
    // Outside the lock test on purpose of order: the ranges loaded into a locked container have to
    // reach the zone keyboard too.
    if (m_owner)
        m_owner->keyUpdate();
}

void PatchZoneUnitWidget::on_mixerKeyRangeHi_currentIndexChanged(int index)
{
    PsDataContainer *c = psData();
    if (c && !c->isLocked()) {
        const int low = ui->mixerKeyRangeLow->currentIndex();
        // The mirror case: a high end below the low end is raised to it. Equal ends are allowed,
        // so a zone may cover a single key.
        if (index == -1 || index < low)
            ui->mixerKeyRangeHi->setCurrentIndex(low);
    }
    if (m_owner)
        m_owner->keyUpdate();
}

void PatchZoneUnitWidget::on_mixerVeloRangeHi_valueChanged(int value)
{
    PsDataContainer *c = psData();
    if (!c || c->isLocked())
        return;
    // Unlike the key range, the velocity ends must differ: with a low end of 64, setting the high
    // end to 64 moves it to 65.
    if (ui->mixerVeloRangeLow->value() >= value)
        ui->mixerVeloRangeHi->setValue(ui->mixerVeloRangeLow->value() + 1);
}

void PatchZoneUnitWidget::on_mixerVeloRangeLow_valueChanged(int value)
{
    PsDataContainer *c = psData();
    if (!c || c->isLocked())
        return;
    // The end the user moves is the one corrected: with a high end of 100, a low end set to 100
    // goes back to 99.
    if (value >= ui->mixerVeloRangeHi->value())
        ui->mixerVeloRangeLow->setValue(ui->mixerVeloRangeHi->value() - 1);
}

void PatchZoneUnitWidget::on_zoneEnable_clicked()
{
    // The zone keyboard reads the enable states when it paints, so it must be refreshed for the
    // bar to change colour.
    if (m_owner)
        m_owner->keyUpdate();
}

// ---- copy and paste ----------------------------------------------------------------

void PatchZoneUnitWidget::copyCurrentPart()
{
    // The prefix limits the copy to the zone's own parameters, and the kind name has to be the one
    // pasteCurrentPart passes.
    copyFromSelectedBlock(block(), QStringLiteral("PATCH_PART_"), QStringLiteral("Part"));
}

void PatchZoneUnitWidget::pasteCurrentPart()
{
    pasteToSelectedBlock(block(), QStringLiteral("Part"));
    // The paste works on the stored data, so the controls are loaded again to show the new values.
    reload();
}

} // namespace nuv::velk::gui
