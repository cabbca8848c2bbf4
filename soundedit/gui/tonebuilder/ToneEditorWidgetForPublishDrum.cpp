// The tone builder's drum controls: one instrument per key in the DRUM set, the drum
// sends and panning in the TONE set.

#include "GraphicalEnvelopeAdjuster.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QDial>
#include <QSignalBlocker>
#include <QSpinBox>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::ToneEditDelegate;

// Carries drum edits between the page's controls, the envelope graphs and the tone model behind
// toneEditDelegate. An instrument control's slot turns its number into the stored form and writes
// it under currentInstKey, but only while instSelected is set. In the other direction the instRows
// table drives both showing an instrument and applying saved values, so its conversions have to
// mirror those of the setters. A reset fills the drum-wide controls first, then hands restored
// instrument writes to the model, and shows instrument 0 last, so that the controls read the
// restored values.
int instCoarsePart(unsigned int stored);
int instFinePart(unsigned int stored);

namespace {

// A braced key alone would pick the element overloads of the tone model: blocks are
// always spelled out.
enum DrumId : unsigned short {
    // These parameter ids appear again as plain figures in instRows, and instWrite switches on
    // them, so a changed id has to change in both places. The filter and amp envelope ids, 18 to
    // 27, have no names here; their setters compute them from the step.
    AssignGroup = 0,
    NoteOff = 2,
    KeyCent = 5,
    Cutoff = 6,
    Resonance = 7,
    FilterDepth = 8,
    Volume = 9,
    Pan = 10,
    ChorusSend = 11,
    ReverbSend = 12,
    DelaySend = 13,
    Dsp = 14,
    PitchLevel = 16,
    PitchRate = 17,
};

// Packs both tunings into one 16-bit word, 512 units to a coarse step, with the fine part added as
// a signed number. Coarse 1 and fine 0 give 512; coarse -1 and fine 10 give -502, which is kept as
// 65034.
unsigned int keyCent(int coarse, int fine)
{
    return quint16(qint16(coarse * 512 + fine));
}

} // namespace

// ---- setters: they write whatever instrument the controls show ----

void ToneEditorWidgetForPublish::setInstValue(int key, unsigned short psId, unsigned int value)
{
    toneEditDelegate.setParameter(value, PS::DRUM, 0, psId, ToneEditDelegate::Block {ushort(key)});
}

void ToneEditorWidgetForPublish::setInstNoteOffMode(int key, int value)
{
    // A combo box with no selection reports -1. The check drops it, so the stored mode stays as it
    // was.
    if (value == 0 || value == 1)
        setInstValue(key, NoteOff, unsigned(value));
}

void ToneEditorWidgetForPublish::setInstAssignGroup(int key, int value)
{
    // There are 16 groups, 0 to 15; an index outside them leaves the stored group alone.
    if (value >= 0 && value <= 15)
        setInstValue(key, AssignGroup, unsigned(value));
}

void ToneEditorWidgetForPublish::setInstDSP(int key, int value)
{
    if (value == 0 || value == 1)
        setInstValue(key, Dsp, unsigned(value));
}

void ToneEditorWidgetForPublish::setInstReverbSend(int key, int value) { setInstValue(key, ReverbSend, unsigned(value)); }
void ToneEditorWidgetForPublish::setInstChorusSend(int key, int value) { setInstValue(key, ChorusSend, unsigned(value)); }
void ToneEditorWidgetForPublish::setInstDelaySend(int key, int value) { setInstValue(key, DelaySend, unsigned(value)); }
// Cutoff and resonance go through centredLevelValue, and instRows marks them Centred so that
// centredLevelControl brings them back when they are shown.
void ToneEditorWidgetForPublish::setInstCutoff(int key, int value) { setInstValue(key, Cutoff, centredLevelValue(value)); }
void ToneEditorWidgetForPublish::setInstResonance(int key, int value) { setInstValue(key, Resonance, centredLevelValue(value)); }
void ToneEditorWidgetForPublish::setInstFilterEnvDepth(int key, int value) { setInstValue(key, FilterDepth, unsigned(value)); }
void ToneEditorWidgetForPublish::setInstAmpVolume(int key, int value) { setInstValue(key, Volume, unsigned(value)); }
// The control's pan is centred on 0 and the stored one on 64: -64 becomes 0, and 63 becomes 127.
// instControlValue takes the 64 off again.
void ToneEditorWidgetForPublish::setInstAmpPan(int key, int value) { setInstValue(key, Pan, unsigned(value + 64)); }

void ToneEditorWidgetForPublish::setInstCoarseTune(int key, int value)
{
    // Coarse and fine tuning share one stored word, so the word is read first and its fine part is
    // packed again with the new coarse value. Writing the coarse value alone would reset the fine
    // tuning.
    uint stored = 0;
    toneEditDelegate.getParameter(stored, PS::DRUM, 0, KeyCent, ToneEditDelegate::Block {ushort(key)}, false);
    setInstValue(key, KeyCent, keyCent(value, instFinePart(stored)));
}

void ToneEditorWidgetForPublish::setInstFineTune(int key, int value)
{
    // Mirrors the coarse setter: the coarse part of the stored word is kept and the fine part
    // replaced.
    uint stored = 0;
    toneEditDelegate.getParameter(stored, PS::DRUM, 0, KeyCent, ToneEditDelegate::Block {ushort(key)}, false);
    setInstValue(key, KeyCent, keyCent(instCoarsePart(stored), value));
}

void ToneEditorWidgetForPublish::setInstPitchEnvLevel(int key, int step, int value)
{
    // The pitch envelope is addressed by key and step together, unlike the filter and amp
    // envelopes, which have a separate id for each step and are addressed by key alone.
    toneEditDelegate.setParameter(centredLevelValue(value), PS::DRUM, 0, PitchLevel,
                                  ToneEditDelegate::Block {ushort(key), ushort(step)});
}

// The step argument is unnamed because it is not used; it keeps the three-int shape that
// INST_ENVELOPE_SPIN calls. Callers pass 0, yet the value goes to step 1 of the block, which is
// also where instRows reads it.
void ToneEditorWidgetForPublish::setInstPitchEnvTime(int key, int, int value)
{
    // The drum pitch envelope has one rate, that of its attack.
    toneEditDelegate.setParameter(timeValue(value), PS::DRUM, 0, PitchRate,
                                  ToneEditDelegate::Block {ushort(key), ushort(1)});
}

void ToneEditorWidgetForPublish::setInstFilterEnvLevel(int key, int step, int value)
{
    // Level and time ids alternate, so steps 0, 1 and 2 give 18, 20 and 22. Step 3 would give 24,
    // an amp envelope time, and is therefore dropped.
    if (step >= 0 && step <= 2)
        setInstValue(key, ushort(18 + 2 * step), centredLevelValue(value));
}

void ToneEditorWidgetForPublish::setInstFilterEnvTime(int key, int step, int value)
{
    // Steps 1 and 2 give 19 and 21. Step 0 has no time: the formula would give 17, the pitch
    // envelope's rate, so it must not get through.
    if (step == 1 || step == 2)
        setInstValue(key, ushort(17 + 2 * step), centredLevelValue(value));
}

void ToneEditorWidgetForPublish::setInstAmpEnvLevel(int key, int step, int value)
{
    // The filter pattern five ids further on: 23, 25 and 27.
    if (step >= 0 && step <= 2)
        setInstValue(key, ushort(23 + 2 * step), centredLevelValue(value));
}

void ToneEditorWidgetForPublish::setInstAmpEnvTime(int key, int step, int value)
{
    // Steps 1 and 2 give 24 and 26. Step 0 would give 22, the filter envelope's last level.
    if (step == 1 || step == 2)
        setInstValue(key, ushort(22 + 2 * step), centredLevelValue(value));
}

// ---- drum-level controls ----

#define DRUM_SPIN(name, psId)                                                                      \
    void ToneEditorWidgetForPublish::on_##name##SpinBox_valueChanged(int v)                        \
    {                                                                                              \
        setMelodySpin(ui->name##SpinBox, ui->name##Dial, v);                                       \
        setMelodyParameter(unsigned(v), psId);                                                     \
    }

// These sends belong to the whole tone, not to an instrument, so the slots write without looking
// at instSelected. fillDrumControls reads the same three ids back from the TONE set.
DRUM_SPIN(drumReverbSend, 50)
DRUM_SPIN(drumChorusSend, 49)
DRUM_SPIN(drumDelaySend, 51)
#undef DRUM_SPIN

void ToneEditorWidgetForPublish::on_drumPanPositionComboBox_currentIndexChanged(int index)
{
    setTonePanPosition(index);
}

void ToneEditorWidgetForPublish::on_drumDynamicPanningComboBox_currentIndexChanged(int index)
{
    setToneDynamicPanning(index);
}

// ---- instrument controls ----

void ToneEditorWidgetForPublish::on_instNoteOffModeComboBox_currentIndexChanged(int index)
{
    // Filling the controls also runs these slots. Without a selected instrument the change must
    // stay in the control and not reach whatever key currentInstKey holds.
    if (instSelected)
        setInstNoteOffMode(currentInstKey, index);
}

void ToneEditorWidgetForPublish::on_instAssignGroupComboBox_currentIndexChanged(int index)
{
    if (instSelected)
        setInstAssignGroup(currentInstKey, index);
}

void ToneEditorWidgetForPublish::on_instDSPComboBox_currentIndexChanged(int index)
{
    if (instSelected)
        setInstDSP(currentInstKey, index);
}

// The name is pasted into the slot, the spin box, the dial and the setter, so all four have to be
// spelled alike. The controls are kept in step whether or not an instrument is selected; the model
// is written only when one is.
#define INST_SPIN(name)                                                                            \
    void ToneEditorWidgetForPublish::on_inst##name##SpinBox_valueChanged(int v)                    \
    {                                                                                              \
        setMelodySpin(ui->inst##name##SpinBox, ui->inst##name##Dial, v);                           \
        if (instSelected)                                                                          \
            setInst##name(currentInstKey, v);                                                      \
    }

INST_SPIN(ReverbSend)
INST_SPIN(ChorusSend)
INST_SPIN(DelaySend)
INST_SPIN(CoarseTune)
INST_SPIN(FineTune)
INST_SPIN(Cutoff)
INST_SPIN(Resonance)
INST_SPIN(FilterEnvDepth)
INST_SPIN(AmpVolume)
INST_SPIN(AmpPan)
#undef INST_SPIN

#define INST_ENVELOPE_SPIN(name, view, cornerIndex, coordinate, setter, step)                       \
    void ToneEditorWidgetForPublish::on_inst##name##SpinBox_valueChanged(int v)                    \
    {                                                                                              \
        ui->inst##view##GraphicalEnvelopeAdjuster->coordinate(cornerIndex, v);                     \
        if (instSelected)                                                                          \
            setter(currentInstKey, step, v);                                                       \
    }

INST_ENVELOPE_SPIN(PitchEnvInitialLevel, Pitch, 0, setLevel, setInstPitchEnvLevel, 0)
INST_ENVELOPE_SPIN(PitchEnvAttackTime, Pitch, 1, setTime, setInstPitchEnvTime, 0)
INST_ENVELOPE_SPIN(FilterEnvInitialLevel, Filter, 0, setLevel, setInstFilterEnvLevel, 0)
INST_ENVELOPE_SPIN(FilterEnvAttackLevel, Filter, 1, setLevel, setInstFilterEnvLevel, 1)
INST_ENVELOPE_SPIN(FilterEnvAttackTime, Filter, 1, setTime, setInstFilterEnvTime, 1)
INST_ENVELOPE_SPIN(FilterEnvDecayLevel, Filter, 2, setLevel, setInstFilterEnvLevel, 2)
INST_ENVELOPE_SPIN(FilterEnvDecayTime, Filter, 2, setTime, setInstFilterEnvTime, 2)
INST_ENVELOPE_SPIN(AmpEnvInitialLevel, Amp, 0, setLevel, setInstAmpEnvLevel, 0)
INST_ENVELOPE_SPIN(AmpEnvAttackLevel, Amp, 1, setLevel, setInstAmpEnvLevel, 1)
INST_ENVELOPE_SPIN(AmpEnvAttackTime, Amp, 1, setTime, setInstAmpEnvTime, 1)
INST_ENVELOPE_SPIN(AmpEnvDecayLevel, Amp, 2, setLevel, setInstAmpEnvLevel, 2)
INST_ENVELOPE_SPIN(AmpEnvDecayTime, Amp, 2, setTime, setInstAmpEnvTime, 2)
#undef INST_ENVELOPE_SPIN

void ToneEditorWidgetForPublish::on_instPitchGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    // setValue would otherwise run the spin boxes' own slots, which move this same graph and write
    // the model a second time. Both blockers last until the method returns, and the model is
    // written here directly.
    const QSignalBlocker initial(ui->instPitchEnvInitialLevelSpinBox);
    const QSignalBlocker attack(ui->instPitchEnvAttackTimeSpinBox);
    if (index == 0) {
        ui->instPitchEnvInitialLevelSpinBox->setValue(level);
        if (instSelected)
            setInstPitchEnvLevel(currentInstKey, 0, level);
    } else if (index == 1) {
        ui->instPitchEnvAttackTimeSpinBox->setValue(time);
        if (instSelected)
            setInstPitchEnvTime(currentInstKey, 0, time);
    }
}

// Shared by the filter and amp graphs: shows a dragged corner in its spin boxes and stores it
// through the two member functions passed in. An unknown corner is turned away before signals are
// blocked, so the early return leaves no spin box muted.
void ToneEditorWidgetForPublish::instEnvelopeCorner(const QList<QSpinBox *> &spins, int index,
                                                    int time, int level,
                                                    void (ToneEditorWidgetForPublish::*levelSetter)(int, int, int),
                                                    void (ToneEditorWidgetForPublish::*timeSetter)(int, int, int))
{
    // spins: initial level, attack level, attack time, decay level, decay time.
    if (index < 0 || index > 2)
        return;
    for (QSpinBox *spin : spins)
        spin->blockSignals(true);
    if (index == 0) {
        spins[0]->setValue(level);
    } else {
        // Corner 1 uses spins[2] for its time and spins[1] for its level; corner 2 uses spins[4]
        // and spins[3]. Corner 0 has a level only, which is why the list has five entries and not
        // six.
        spins[index * 2]->setValue(time);
        spins[index * 2 - 1]->setValue(level);
    }
    // With the signals muted the slots store nothing, so the model is written here. It gets the
    // graph's numbers as passed in, not read back from the spin boxes.
    if (instSelected) {
        if (index > 0)
            (this->*timeSetter)(currentInstKey, index, time);
        (this->*levelSetter)(currentInstKey, index, level);
    }
    for (QSpinBox *spin : spins)
        spin->blockSignals(false);
}

void ToneEditorWidgetForPublish::on_instFilterGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    // instEnvelopeCorner finds the spin boxes by their place in this list. A swapped level and
    // time would still compile, but each number would show in the other's control.
    instEnvelopeCorner({ui->instFilterEnvInitialLevelSpinBox, ui->instFilterEnvAttackLevelSpinBox,
                        ui->instFilterEnvAttackTimeSpinBox, ui->instFilterEnvDecayLevelSpinBox,
                        ui->instFilterEnvDecayTimeSpinBox},
                       index, time, level, &ToneEditorWidgetForPublish::setInstFilterEnvLevel,
                       &ToneEditorWidgetForPublish::setInstFilterEnvTime);
}

void ToneEditorWidgetForPublish::on_instAmpGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    instEnvelopeCorner({ui->instAmpEnvInitialLevelSpinBox, ui->instAmpEnvAttackLevelSpinBox,
                        ui->instAmpEnvAttackTimeSpinBox, ui->instAmpEnvDecayLevelSpinBox,
                        ui->instAmpEnvDecayTimeSpinBox},
                       index, time, level, &ToneEditorWidgetForPublish::setInstAmpEnvLevel,
                       &ToneEditorWidgetForPublish::setInstAmpEnvTime);
}

// ---- showing, copying and filling ----

namespace {

// One row per instrument control, used in two directions: resetDrumUIValue finds the widget by
// `control` and reads psId and step, while storeInstValues looks values up by storeName and writes
// them through instWrite.
struct InstRow
{
    const char *control;
    const char *storeName;
    unsigned short psId;
    int step; // -1: block [key]
    // Tells how a stored number becomes the control's. Coarse and Fine both read id 5 and each
    // takes its part of the word; Held means shown as stored.
    enum Rule { Held, Coarse, Fine, Centred, Time, Pan } rule;
};

// In the order the controls are filled and stored values applied.
const InstRow instRows[] = {
        {"instNoteOffModeComboBox", "NoteOffMode", 2, -1, InstRow::Held},
        {"instAssignGroupComboBox", "AssignGroup", 0, -1, InstRow::Held},
        {"instDSPComboBox", "DSP", 14, -1, InstRow::Held},
        {"instReverbSendSpinBox", "ReverbSend", 12, -1, InstRow::Held},
        {"instChorusSendSpinBox", "ChorusSend", 11, -1, InstRow::Held},
        {"instDelaySendSpinBox", "DelaySend", 13, -1, InstRow::Held},
        {"instCoarseTuneSpinBox", "CoarseTune", 5, -1, InstRow::Coarse},
        {"instFineTuneSpinBox", "FineTune", 5, -1, InstRow::Fine},
        {"instPitchEnvInitialLevelSpinBox", "PitchEnvInitialLevel", 16, 0, InstRow::Centred},
        {"instPitchEnvAttackTimeSpinBox", "PitchEnvAttackTime", 17, 1, InstRow::Time},
        {"instCutoffSpinBox", "Cutoff", 6, -1, InstRow::Centred},
        {"instResonanceSpinBox", "Resonance", 7, -1, InstRow::Centred},
        {"instFilterEnvDepthSpinBox", "FilterEnvDepth", 8, -1, InstRow::Held},
        {"instFilterEnvInitialLevelSpinBox", "FilterEnvInitialLevel", 18, -1, InstRow::Centred},
        {"instFilterEnvAttackLevelSpinBox", "FilterEnvAttackLevel", 20, -1, InstRow::Centred},
        {"instFilterEnvAttackTimeSpinBox", "FilterEnvAttackTime", 19, -1, InstRow::Centred},
        {"instFilterEnvDecayLevelSpinBox", "FilterEnvDecayLevel", 22, -1, InstRow::Centred},
        {"instFilterEnvDecayTimeSpinBox", "FilterEnvDecayTime", 21, -1, InstRow::Centred},
        {"instAmpVolumeSpinBox", "AmpVolume", 9, -1, InstRow::Held},
        {"instAmpPanSpinBox", "AmpPan", 10, -1, InstRow::Pan},
        {"instAmpEnvInitialLevelSpinBox", "AmpEnvInitialLevel", 23, -1, InstRow::Centred},
        {"instAmpEnvAttackLevelSpinBox", "AmpEnvAttackLevel", 25, -1, InstRow::Centred},
        {"instAmpEnvAttackTimeSpinBox", "AmpEnvAttackTime", 24, -1, InstRow::Centred},
        {"instAmpEnvDecayLevelSpinBox", "AmpEnvDecayLevel", 27, -1, InstRow::Centred},
        {"instAmpEnvDecayTimeSpinBox", "AmpEnvDecayTime", 26, -1, InstRow::Centred},
};

// The way back from the setters, used when the controls are filled. A stored pan of 100 shows as
// 36. Held has nothing to convert and leaves the switch for the plain return at the end.
int instControlValue(InstRow::Rule rule, uint stored)
{
    switch (rule) {
    case InstRow::Coarse:
        return instCoarsePart(stored);
    case InstRow::Fine:
        return instFinePart(stored);
    case InstRow::Centred:
        return ToneEditorWidgetForPublish::centredLevelControl(stored);
    case InstRow::Time:
        return ToneEditorWidgetForPublish::timeControl(stored);
    case InstRow::Pan:
        return int(stored) - 64;
    case InstRow::Held:
        break;
    }
    return int(stored);
}

// What a stored value of a row writes to the row's parameter, as the row's control writes
// it: the envelope step of its block (-1: block [key] alone) and the value stored; false
// for a value the control does not take. `tuning` is the key's stored tuning, which the
// coarse and the fine rows share.
bool instWrite(const InstRow &row, int value, unsigned int tuning, int &step, unsigned int &stored)
{
    // Both results are set before the switch, so a case that stores the number unchanged under the
    // key alone has only to accept it. The sends, the volume and the filter depth go that way,
    // through default.
    step = -1;
    stored = unsigned(value);
    switch (row.psId) {
    // The same limits as in the setters. On false, `stored` has already been set, so a caller must
    // look at the result before using it.
    case NoteOff:
    case Dsp:
        return value == 0 || value == 1;
    case AssignGroup:
        return value >= 0 && value <= 15;
    case KeyCent:
        // The part that is not being written comes from `tuning`, which therefore has to be the
        // current word, not one read before the other tuning row was applied.
        stored = row.rule == InstRow::Coarse ? keyCent(value, instFinePart(tuning))
                                             : keyCent(instCoarsePart(tuning), value);
        return true;
    case PitchLevel:
        step = 0;
        stored = ToneEditorWidgetForPublish::centredLevelValue(value);
        return true;
    case PitchRate:
        // The drum pitch envelope has one rate, that of its attack.
        step = 1;
        stored = ToneEditorWidgetForPublish::timeValue(value);
        return true;
    case Cutoff:
    case Resonance:
    // 18 to 22 belong to the filter envelope and 23 to 27 to the amp envelope. Their times are
    // centred like their levels, unlike the pitch rate, which goes through timeValue.
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
        stored = ToneEditorWidgetForPublish::centredLevelValue(value);
        return true;
    case Pan:
        stored = unsigned(value + 64);
        return true;
    default:
        return true;
    }
}

// A negative step stands for a parameter with one value per key, whose block holds the key alone.
ToneEditDelegate::Block instBlock(int key, int step)
{
    return step < 0 ? ToneEditDelegate::Block {ushort(key)}
                    : ToneEditDelegate::Block {ushort(key), ushort(step)};
}

} // namespace

// Applies saved values to the given drum and returns the same writes, in the order made, for
// takeWritten. Keys go up from 0, and within a key the rows follow instRows. A value that is
// missing or refused by instWrite is neither stored nor returned.
std::vector<ToneEditDelegate::Written>
ToneEditorWidgetForPublish::storeInstValues(nuv::velk::data::TimbreEditDelegate &drum,
                                            const QMap<QString, QVariant> &values)
{
    // Stored only: the tone's edits made of them write them where they go.
    drum.setSysExEnabled(false);
    std::vector<ToneEditDelegate::Written> writes;
    QString name;
    for (int key = 0; key < 128; ++key) {
        // Saved names count keys from 1, so key 0's note-off mode is found under inst1NoteOffMode.
        name = QStringLiteral("inst") + QString::number(key + 1);
        const int prefix = name.size();
        for (const InstRow &row : instRows) {
            name.truncate(prefix);
            name.append(QLatin1String(row.storeName));
            const auto found = values.constFind(name);
            if (found == values.cend())
                continue;
            // Read from the drum for each tuning row, not once per key: the fine row comes after
            // the coarse one and must keep the coarse value just stored. Other rows pass 0, which
            // instWrite does not use for them.
            uint tuning = 0;
            if (row.psId == KeyCent)
                drum.getParameter(tuning, PS::DRUM, 0, KeyCent,
                                  ToneEditDelegate::Block {ushort(key)}, 0, false);
            int step = -1;
            uint stored = 0;
            if (!instWrite(row, found->toInt(), tuning, step, stored))
                continue;
            ToneEditDelegate::Written written {PS::DRUM, 0,     row.psId, instBlock(key, step),
                                               0,        stored};
            // written.block is still needed here, so the move into the list has to come after this
            // call.
            drum.setParameter(stored, PS::DRUM, 0, row.psId, written.block, 0);
            writes.push_back(std::move(written));
        }
    }
    return writes;
}

// Shows one instrument by walking instRows: read the stored value, convert it, find the widget by
// name and set it. The slots this runs write under currentInstKey, not under `key`.
void ToneEditorWidgetForPublish::resetDrumUIValue(int key)
{
    // Signals stay active: a value the control cannot show exactly is written back as
    // shown while an instrument is selected.
    for (const InstRow &row : instRows) {
        uint stored = 0;
        if (row.step < 0)
            toneEditDelegate.getParameter(stored, PS::DRUM, 0, row.psId, ToneEditDelegate::Block {ushort(key)}, false);
        else
            toneEditDelegate.getParameter(stored, PS::DRUM, 0, row.psId,
                                          ToneEditDelegate::Block {ushort(key), ushort(row.step)}, false);
        const int value = instControlValue(row.rule, stored);
        // A name that is not found fails both casts and is passed over. For a combo box, a stored
        // value beyond its entries clears the selection, and the setter's range check then refuses
        // the resulting -1.
        QWidget *control = pageChild<QWidget *>(QLatin1String(row.control));
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->setValue(value);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(value < combo->count() ? value : -1);
    }
}

void ToneEditorWidgetForPublish::copyInstParameter(int srcKey, int dstKey)
{
    // The copy is made in the model, so the controls are filled from dstKey afterwards.
    toneEditDelegate.copyInstParameters(uchar(srcKey), uchar(dstKey), 1);
    resetDrumUIValue(dstKey);
}

// Fills the drum-wide controls from the model or, when asked, from lastEditStatus. The model is
// read in both cases, since its value is the fallback for a name the saved status lacks.
void ToneEditorWidgetForPublish::fillDrumControls(bool fromLastEditStatus)
{
    const struct
    {
        QSpinBox *spin;
        unsigned short psId;
        const char *key;
    } sends[] = {{ui->drumReverbSendSpinBox, 50, "drumReverbSend"},
                 {ui->drumChorusSendSpinBox, 49, "drumChorusSend"},
                 {ui->drumDelaySendSpinBox, 51, "drumDelaySend"}};
    for (const auto &send : sends) {
        uint stored = 0;
        toneEditDelegate.getParameter(stored, PS::TONE, 0, send.psId, false);
        int value = int(stored);
        if (fromLastEditStatus)
            value = lastEditStatus.value(QLatin1String(send.key), value).toInt();
        send.spin->setValue(value);
    }
    const struct
    {
        QComboBox *combo;
        unsigned short psId;
        const char *key;
    } switches[] = {{ui->drumPanPositionComboBox, 76, "drumPanPosition"},
                    {ui->drumDynamicPanningComboBox, 75, "drumDynamicPanning"}};
    for (const auto &entry : switches) {
        uint stored = 0;
        toneEditDelegate.getParameter(stored, PS::TONE, 0, entry.psId, false);
        // A stored 1 selects the second entry; any other stored code shows the first.
        int index = stored == 1 ? 1 : 0;
        if (fromLastEditStatus)
            index = lastEditStatus.value(QLatin1String(entry.key), index).toInt();
        entry.combo->setCurrentIndex(index);
    }
}

// Restored instrument values arrive in one of two ways. If m_storedInstWrites is set, it is taken
// and emptied in one step, so a later reset does not replay it; otherwise a reset from the saved
// status goes through restoreInstValues.
void ToneEditorWidgetForPublish::resetDrumParameters(bool fromLastEditStatus)
{
    fillThroughHandlers(fromLastEditStatus,
                        [this](bool fromStore) { fillDrumControls(fromStore); });
    // A restore's worker stored them in the drum it made: they are only the tone's edits.
    if (m_storedInstWrites)
        toneEditDelegate.takeWritten(*std::exchange(m_storedInstWrites, std::nullopt));
    else if (fromLastEditStatus)
        restoreInstValues();
    // Comes last, so that the controls show what the writes above put in the model.
    resetDrumUIValue(0);
}

void ToneEditorWidgetForPublish::restoreInstValues()
{
    // Without a drum to store into, the saved values are left alone. Otherwise they go into the
    // drum first, and the delegate then takes over the list of writes.
    if (const auto drum = toneEditDelegate.strategy())
        toneEditDelegate.takeWritten(storeInstValues(*drum, lastEditStatus.values()));
}

} // namespace nuv::velk::gui
