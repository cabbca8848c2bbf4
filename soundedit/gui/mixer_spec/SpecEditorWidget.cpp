/*
 * Binds the keyboard's global settings to their controls and fills the text lists those controls
 * offer. Two parameters hold one bit per switch: the setup helpers record which switch stands for
 * which bit, showBits spreads the stored number over the switches, and storeBits gathers the
 * switches back into one number. reloadWidget and setPsDataValueFromParts pick that route by the
 * PSID property and leave other controls to the base class. Some changes have further effects,
 * such as silencing the parts when local control goes off.
 */
#include "SpecEditorWidget.h"

#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsRadioGroup.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SpecPatchEditorWidget.h"
#include "ToneCommon.h"
#include "ui_SpecEditorWidget.h"

#include <QLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Parameter ids within the SPEC category. PatchFilter and MidiRxFlag are the two that are shared
// by several switches.
enum SpecId : unsigned int {
    PatchFilter = 1,
    SettingTune = 3,
    Transpose = 9,
    OctaveShift = 10,
    ExternalVolume = 11,
    LocalControl = 13,
    LcdContrast = 16,
    ApoMode = 18,
    AutoResume = 19,
    MidiOutSelect = 43,
    UsbOutSelect = 44,
    SyncMode = 47,
    PatchPcEnable = 48,
    DeviceId = 52,
    BasicChannel = 53,
    Pedal1Filter = 56,
    Pedal2Filter = 57,
    TouchCurve = 64,
    TouchOffVelocity = 65,
    HighResoVelocity = 66,
    TemperType = 67,
    TemperBaseNote = 68,
    PhraseGuide = 69,
    PhrasePrecount = 70,
    PhraseHighResoRec = 71,
    MidiRxFlag = 72,
    AudioVolume = 73,
};

constexpr int PartCount = 48;

// Both ends are included, so numbers(1, 16) gives 16 texts; a last below first gives an empty
// list.
QStringList numbers(int first, int last)
{
    QStringList texts;
    for (int n = first; n <= last; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace

SpecEditorWidget::SpecEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_SpecEditorWidget)
{
    ui->setupUi(this);
    // These two switches are not in the form. They are children of this widget, which deletes
    // them, and they stand for the pedal bits of PatchFilter.
    ssfilterPedal1Flag = new EditorPartsIlluminatedSwitchButton(this);
    ssfilterPedal1Flag->setObjectName(QStringLiteral("ssfilterPedal1Flag"));
    ssfilterPedal2Flag = new EditorPartsIlluminatedSwitchButton(this);
    ssfilterPedal2Flag->setObjectName(QStringLiteral("ssfilterPedal2Flag"));
}

SpecEditorWidget::~SpecEditorWidget()
{
    delete ui;
}

void SpecEditorWidget::reloadListItems_Substance()
{
    // The table is one shared instance, so the texts assigned here are seen by whatever else looks
    // up the same SPEC ids.
    auto &table = data::PsItemStringTable::s_instance;
    auto key = [](unsigned int id) { return data::PsItemStringTable::Key(PS::SPEC, id); };
    table.assign(key(BasicChannel), numbers(1, 16));
    // The device id needs its own value list because the values have a gap: the texts 1 to 16
    // stand for 0 to 15 and All stands for 127. Texts and values pair up by position, 17 of each.
    QList<unsigned int> deviceValues;
    for (unsigned int v = 0; v < 16; ++v)
        deviceValues << v;
    deviceValues << 127;
    table.assign(key(DeviceId), numbers(1, 16) << QStringLiteral("All"), deviceValues);
    table.assign(key(UsbOutSelect), {"Keyboard", "MIDI IN"});
    table.assign(key(MidiOutSelect), {"Keyboard", "MIDI IN", "USB IN"});
    table.assign(key(SyncMode), {"Off", "Master", "Slave"});
    table.assign(key(PatchPcEnable), {"Prog.Change Bank", "NRPN"});
    table.assign(key(TemperType),
                 {"00:Equal", "01:Pure Major", "02:Pure Minor", "03:Pythagorean",
                  "04:Kirnberger 3", "05:Werckmeister", "06:Mean-Tone", "07:Rast", "08:Bayati",
                  "09:Hijaz", "10:Saba", "11:Dashti", "12:Chahargah", "13:Segah",
                  "14:Gurjari Todi", "15:Chandrakauns", "16:Charukeshi"});
    table.assign(key(TemperBaseNote),
                 {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"});
    table.assign(key(PhrasePrecount), {"Off", "1 Measure", "2 Measure"});
    table.assign(key(TouchCurve), {"Off", "Light", "Normal", "Heavy"});
    table.assign(key(Pedal1Filter), {"Off", "On", "Stage Inc", "Stage Dec"});
    table.assign(key(Pedal2Filter), {"Off", "On", "Stage Inc", "Stage Dec"});
}

void SpecEditorWidget::initialize()
{
    setupParts(ui->transpose, Transpose, {}, 0);
    setupParts(ui->octaveShift, OctaveShift, {}, 0);
    setupParts(ui->localControl, LocalControl, {}, 0);
    setupParts(ui->highResoOut, HighResoVelocity, {}, 0);
    setupParts(ui->deviceId, DeviceId, {}, 0);
    setupParts(ui->basicChannel, BasicChannel, {}, 0);
    setupParts(ui->syncMode, SyncMode, {}, 0);
    setupParts(ui->stageSettingChange, PatchPcEnable, {}, 0);
    setupParts(ui->masterFine, SettingTune, {}, 0);
    ui->masterFine->setArcAdjustment(4);

    setupParts(ui->externalVolume, ExternalVolume, {}, 0);
    setupParts(ui->temperamentType, TemperType, {}, 0);
    setupParts(ui->temperamentRoot, TemperBaseNote, {}, 0);
    setupParts(ui->guideBeat, PhraseGuide, {}, 0);
    setupParts(ui->precount, PhrasePrecount, {}, 0);
    setupParts(ui->highResoRec, PhraseHighResoRec, {}, 0);
    ui->precount->setTitle(tr("Precount"));

    setupParts(ui->lcdContrast, LcdContrast, {}, 0);
    setupParts(ui->autoResume, AutoResume, {}, 0);
    setupParts(ui->autoPowerOff, ApoMode, {}, 0);
    setupParts(ui->touch, TouchCurve, {}, 0);
    setupParts(ui->touchOffVelocity, TouchOffVelocity, {}, 0);
    ui->touch->setTitle(tr("Touch"));

    // The numbers are bit positions in PatchFilter. Bits 7 and 8 go to the two hidden flags, since
    // the pedals are shown as radio groups with parameters of their own.
    setupPerformFilterParts(ui->ssfilterTempo, 0);
    setupPerformFilterParts(ui->ssfilterArpeggio, 1);
    setupPerformFilterParts(ui->ssfilterReverb, 2);
    setupPerformFilterParts(ui->ssfilterChorus, 3);
    setupPerformFilterParts(ui->ssfilterDelay, 4);
    setupPerformFilterParts(ui->ssfilterCompressor, 5);
    setupPerformFilterParts(ui->ssfilterEqualizer, 6);
    setupPerformFilterParts(ssfilterPedal1Flag, 7);
    setupPerformFilterParts(ssfilterPedal2Flag, 8);
    setupPerformFilterParts(ui->ssfilterPhrase, 9);
    setupPerformFilterParts(ui->ssfilterHammerResponse, 10);

    setupParts(ui->ssfilterPedal1, Pedal1Filter, {}, 0);
    setupParts(ui->ssfilterPedal2, Pedal2Filter, {}, 0);
    ui->ssfilterPedal1->setTitle(tr("Pedal 1"));
    ui->ssfilterPedal2->setTitle(tr("Pedal 2"));
    // Hidden but still bound, because storeBits reads their state for bits 7 and 8.
    ssfilterPedal1Flag->hide();
    ssfilterPedal2Flag->hide();

    const lodge::data::KeyboardInfo *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    setupParts(ui->audioVolume, AudioVolume, {}, 0);
    // The control is bound in either case and just its group is hidden. With no keyboard model
    // known, the group stays visible; the receive filters below follow the same rule.
    if (model && !model->hasSpecExtraPart())
        ui->audioVolumeWidget->hide();

    setupMidiRxFilterParts(ui->rxFilterControlChange, 0);
    setupMidiRxFilterParts(ui->rxFilterProgramChange, 1);
    setupMidiRxFilterParts(ui->rxFilterChannelPressure, 2);
    setupMidiRxFilterParts(ui->rxFilterPitchBend, 3);
    if (model && !model->hasSpecSecondExtraPart())
        ui->midiRxFilterWidget->hide();
}

// Binds the switch to the whole parameter, which several switches share, and records its bit. The
// list entry is what lets showBits and storeBits treat it as a single bit.
void SpecEditorWidget::setupPerformFilterParts(EditorPartsMixin *parts, unsigned int bit)
{
    setupParts(parts, PatchFilter, {}, 0);
    performFilterParts.append({parts, bit});
}

void SpecEditorWidget::setupMidiRxFilterParts(EditorPartsMixin *parts, unsigned int bit)
{
    setupParts(parts, MidiRxFlag, {}, 0);
    midiRxFilterParts.append({parts, bit});
}

// Shows one switch its own bit of the stored number. With 5 stored, the switch for bit 2 gets 4
// and the one for bit 1 gets 0: an on switch receives the bit's weight and not 1. A control that
// is not in the list is left alone.
void SpecEditorWidget::showBits(EditorPartsMixin *parts, const BitParts &bits)
{
    const unsigned int value = parts->getPsData(psData()).toUInt(nullptr, 10);
    for (const auto &pair : bits)
        if (pair.first == parts)
            parts->setValueFromString(QString::number(value & (1u << pair.second)));
}

void SpecEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    // Switches of the two bit sets must not take the base route, which knows nothing of their bit
    // numbers.
    const unsigned int id = parts->asWidget()->property("PSID").toUInt();
    if (id == PatchFilter)
        showBits(parts, performFilterParts);
    else if (id == MidiRxFlag)
        showBits(parts, midiRxFilterParts);
    else
        EditorWidgetBase::reloadWidget(parts);
}

// Only the bits a switch stands for are replaced: the others keep what is stored.
void SpecEditorWidget::storeBits(const BitParts &bits, EditorPartsMixin *writer)
{
    data::PsDataContainer *container = psData();
    if (!container)
        return;
    // writer serves as the address for reading and writing: any switch of the group would do, as
    // they share one parameter.
    unsigned int value = writer->getPsData(container).toUInt(nullptr, 10);
    // Every switch in the list is read, not just the changed one, so all of them have to show the
    // stored state before one is changed. With 2053 stored (bits 0, 2 and 11), turning off the
    // switch for bit 0 gives 2052; bit 11 has no switch and survives.
    for (const auto &pair : bits) {
        const unsigned int mask = 1u << pair.second;
        const bool on = pair.first->getWidgetValueAsString().toUInt(nullptr, 10) != 0;
        value = on ? (value | mask) : (value & ~mask);
    }
    writer->setValueToPsData(container, QString::number(value));
}

void SpecEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // The bit sets are stored as a merged number and return early; the base class would be given
    // the value of a single switch in place of the whole parameter.
    if (dynamic_cast<EditorPartsMixin *>(parts)) {
        const unsigned int id = parts->property("PSID").toUInt();
        if (id == PatchFilter) {
            storeBits(performFilterParts, ui->ssfilterTempo);
            return;
        }
        if (id == MidiRxFlag) {
            storeBits(midiRxFilterParts, ui->rxFilterControlChange);
            return;
        }
    }
    // The base class handles the value first, and the side effects of particular controls follow.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    if (parts == ui->localControl) {
        // Turning local control on needs nothing more. Turning it off silences all 48 parts and
        // resets their controllers, so that no note or controller stays held.
        if (!ui->localControl->isOff())
            return;
        comm::KeyboardCommunicatorVelk *keyboard = data::PsDataContainer::keyComm();
        for (int p = 0; p < PartCount; ++p) {
            // Without a keyboard just the all sound off call is left out; the controller reset is
            // still called for each part.
            if (keyboard)
                keyboard->sendAllSoundOff(p);
            data::ToneCommon::sendResetAllControllerWithPortamentoRestore(p);
        }
    } else if (parts == ui->ssfilterPedal1 || parts == ui->ssfilterPedal2) {
        // The cast holds because parts was compared with the two pedal groups just above.
        auto *pedal = static_cast<EditorPartsRadioGroup *>(parts);
        EditorPartsIlluminatedSwitchButton *flag =
                parts == ui->ssfilterPedal1 ? ssfilterPedal1Flag : ssfilterPedal2Flag;
        // The flag is on for any choice but Off: On, Stage Inc and Stage Dec all turn it on. Case
        // is ignored, so the comparison does not depend on how the text is capitalised, but it
        // does depend on the word itself.
        flag->setOnOff(pedal->getWidgetValueAsString().toLower() != QLatin1String("off"));
    } else if (parts == ui->transpose) {
        // After a change of transpose the temperament type is sent again with its current value.
        if (data::PsDataContainer *container = psData())
            container->sendCurrentData(getPsKeyFromParts(ui->temperamentType));
    }
}

void SpecEditorWidget::assignSpecPatchEditorWidget(SpecPatchEditorWidget *patchPage)
{
    // Adding the knobs to these layouts makes them children of this page, so hiding the patch page
    // below does not hide them. They also get the external volume control's minimum size to match
    // it.
    ui->masterVolumeBase->layout()->addWidget(patchPage->masterVolume());
    ui->masterPanBase->layout()->addWidget(patchPage->masterPan());
    patchPage->masterVolume()->setFixedSize(ui->externalVolume->minimumSize());
    patchPage->masterPan()->setFixedSize(ui->externalVolume->minimumSize());
    patchPage->hide();
}

} // namespace nuv::velk::gui
