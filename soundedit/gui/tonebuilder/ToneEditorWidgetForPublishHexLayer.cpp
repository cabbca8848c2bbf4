// The hex-layer tone's editing: the six layers and their waves, the layer wave group,
// and the map from every tone-wide and layer control to its tone parameter.

#include "GraphicalEnvelopeAdjuster.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QDial>
#include <QGraphicsScene>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::ToneEditDelegate;
using nuv::velk::data::WavePlacement;

namespace {

// Edits a tone made of six layers, one of which is on the page at a time. Layer slots convert a
// control's number and write it under currentLayer; a setter and its getter share one rule, so
// that they agree. The wave areas in the scene belong to the shown layer while the other layers
// wait in layerWaveLists, so the scene must be saved before another layer is loaded. Building the
// placements takes every layer through the scene in this way and numbers the waves, and later wave
// edits use those numbers to reach the tone directly in keyboard edit mode.
constexpr int Layers = 6;
// The most waves one layer may hold; layerPlacements refuses the whole tone beyond it. Six layers
// make at most 96 waves, so the running wave number fits its quint8.
constexpr int MaxLayerWaves = 16;

// How a layer control's value is kept in the tone.
enum class Rule { AsIs, Offset, OnOff, Signed16, LfoDepth, FilterType };

// The offset is read by Rule::Offset and by no other rule, which is why the other entries in the
// LAYER_VALUE list pass 0.
struct LayerRule
{
    Rule rule;
    int offset;
};

// Filter type control index -> stored code.
const unsigned int filterCodes[] = {3, 4, 0, 2, 1};

// Turns a control's number into the stored one. False means that nothing should be written, even
// though `stored` may have been set by then.
bool toStored(LayerRule r, int value, unsigned int &stored)
{
    switch (r.rule) {
    case Rule::AsIs:
        stored = unsigned(value);
        return true;
    case Rule::Offset:
        // With offset 64 a coarse tune of -24 is stored as 40; with offset 4 an octave shift of -1
        // is stored as 3. A value below minus the offset would wrap to a huge unsigned number.
        stored = unsigned(value + r.offset);
        return true;
    case Rule::OnOff:
        stored = unsigned(value);
        // Refuses, among others, the -1 a combo box reports when it has no selection.
        return value == 0 || value == 1;
    case Rule::Signed16:
        // Two's complement in 16 bits: -5 becomes 65531, with the upper half of the word zero.
        stored = quint16(qint16(value));
        return true;
    case Rule::LfoDepth:
        // The stored depth is twice the control's, with the top pinned to 255: 126 gives 252, but
        // 127 gives 255 and not 254.
        stored = 2 * value <= 253 ? unsigned(2 * value) : 255u;
        return true;
    case Rule::FilterType:
        // filterCodes is indexed by the combo box entry: entry 2 is stored as 0 and entry 4 as 1.
        // Entry 0 and any index out of range give 3, so the lookup stays inside the table.
        stored = value >= 1 && value <= 4 ? filterCodes[value] : 3u;
        return true;
    }
    return false;
}

// The reverse of toStored, to be called with the same rule and offset. On false, `value` is
// untouched.
bool toControl(LayerRule r, unsigned int stored, int &value)
{
    switch (r.rule) {
    case Rule::AsIs:
        value = int(stored);
        return true;
    case Rule::Offset:
        value = int(stored) - r.offset;
        return true;
    case Rule::OnOff:
        // A code above 1 has no entry to show, so the getter leaves the caller's value alone.
        if (stored > 1)
            return false;
        value = int(stored);
        return true;
    case Rule::Signed16:
        // Narrowing to 16 bits and reading them as signed restores the sign: 65531 comes back as
        // -5.
        value = qint16(quint16(stored));
        return true;
    case Rule::LfoDepth:
        // Integer division undoes both cases of the doubling: 252 gives 126 and 255 gives 127.
        // Another odd code rounds down, so 101 shows as 50.
        value = int(stored) / 2;
        return true;
    case Rule::FilterType:
        // A code that is not in the table shows as entry 0; code 2 is found at position 3.
        value = 0;
        for (int i = 0; i < 5; ++i)
            if (filterCodes[i] == stored)
                value = i;
        return true;
    }
    return false;
}

ToneEditDelegate::Block layerBlock(int layer) { return {ushort(layer)}; }

// Envelope parameters hold one value per step, so the step follows the layer in the block.
ToneEditDelegate::Block stepBlock(int layer, int step) { return {ushort(layer), ushort(step)}; }

// Tone-wide choices: only the listed codes are kept, anything else falls back to 0.
unsigned int listedOrZero(int value, int highest)
{
    // With highest 2, a 2 is kept, while 3 and -1 both become 0. Unlike with Rule::OnOff, an
    // unlisted value is written as 0 and not skipped.
    return value >= 1 && value <= highest ? unsigned(value) : 0u;
}

// Indexed by the envelope number that the layer envelope code passes around. The texts are also
// parts of spin box names, so they must match the form.
const char *const envelopeNames[] = {"Pitch", "Filter", "Amp"};

// A name's position is the step number in the stored envelope and the corner number in the graph.
// The pitch envelope has four steps, the other two have seven.
QStringList envelopeSteps(int envelope)
{
    if (envelope == 0)
        return {"Initial", "Attack", "Decay", "Release"};
    return {"Initial", "Attack", "Decay1", "Decay2", "Decay3", "Release1", "Release2"};
}

} // namespace

// ---- layer accessors ----

#define LAYER_VALUE(Name, psId, rule, offset)                                                      \
    void ToneEditorWidgetForPublish::setLayer##Name(int layer, int value)                          \
    {                                                                                              \
        unsigned int stored = 0;                                                                   \
        if (toStored({rule, offset}, value, stored))                                               \
            toneEditDelegate.setParameter(stored, PS::LAYERTONE, 0, psId, layerBlock(layer));      \
    }                                                                                              \
    void ToneEditorWidgetForPublish::getLayer##Name(int layer, int *value)                         \
    {                                                                                              \
        unsigned int stored = 0;                                                                   \
        int shown = 0;                                                                             \
        if (value                                                                                  \
            && toneEditDelegate.getParameter(stored, PS::LAYERTONE, 0, psId, layerBlock(layer),    \
                                             false)                                                \
            && toControl({rule, offset}, stored, shown))                                           \
            *value = shown;                                                                        \
    }

// Each entry makes a setter and a getter with the same rule. The setter writes nothing if toStored
// refuses. The getter leaves the caller's variable alone when the read fails or the code cannot be
// shown, which lets a caller preset a default.
LAYER_VALUE(On, 0, Rule::OnOff, 0)
LAYER_VALUE(StartTrigger, 3, Rule::OnOff, 0)
LAYER_VALUE(VelocityRangeLow, 6, Rule::AsIs, 0)
LAYER_VALUE(VelocityRangeHigh, 7, Rule::AsIs, 0)
LAYER_VALUE(DSP, 8, Rule::OnOff, 0)
LAYER_VALUE(ReverbSend, 9, Rule::AsIs, 0)
LAYER_VALUE(ChorusSend, 10, Rule::AsIs, 0)
LAYER_VALUE(DelaySend, 11, Rule::AsIs, 0)
LAYER_VALUE(PitchLFOLayerDepth, 12, Rule::LfoDepth, 0)
LAYER_VALUE(FilterLFOLayerDepth, 13, Rule::LfoDepth, 0)
LAYER_VALUE(AmpLFOLayerDepth, 14, Rule::LfoDepth, 0)
LAYER_VALUE(CoarseTune, 15, Rule::Offset, 64)
LAYER_VALUE(FineTune, 16, Rule::Signed16, 0)
LAYER_VALUE(OctaveShift, 17, Rule::Offset, 4)
LAYER_VALUE(PitchKeyFollow, 18, Rule::Offset, 128)
LAYER_VALUE(PitchSplitShift, 22, Rule::Offset, 12)
LAYER_VALUE(FilterType, 23, Rule::FilterType, 0)
LAYER_VALUE(Cutoff, 24, Rule::AsIs, 0)
LAYER_VALUE(Resonance, 25, Rule::AsIs, 0)
LAYER_VALUE(FilterVelocitySence, 26, Rule::Offset, 64)
LAYER_VALUE(FilterLowKeyFollow, 27, Rule::Offset, 128)
LAYER_VALUE(FilterEnvDepth, 29, Rule::AsIs, 0)
LAYER_VALUE(AmpVolume, 32, Rule::AsIs, 0)
LAYER_VALUE(AmpPan, 33, Rule::Offset, 64)
LAYER_VALUE(AmpVelocitySence, 34, Rule::Offset, 64)
LAYER_VALUE(AmpLowKeyFollow, 35, Rule::Offset, 128)
LAYER_VALUE(FilterHighKeyFollow, 39, Rule::Offset, 128)
LAYER_VALUE(AmpHighKeyFollow, 41, Rule::Offset, 128)
LAYER_VALUE(FilterDecayTimeKeyFollow, 43, Rule::Offset, 64)
LAYER_VALUE(AmpDecayTimeKeyFollow, 44, Rule::Offset, 64)
#undef LAYER_VALUE

#define LAYER_KEY(Name, psId)                                                                      \
    void ToneEditorWidgetForPublish::setLayer##Name(int layer, int name, int octave)               \
    {                                                                                              \
        toneEditDelegate.setParameter(unsigned(name + 12 * octave), PS::LAYERTONE, 0, psId,        \
                                      layerBlock(layer));                                          \
    }                                                                                              \
    void ToneEditorWidgetForPublish::getLayer##Name(int layer, int *name, int *octave)             \
    {                                                                                              \
        unsigned int key = 0;                                                                      \
        if (!toneEditDelegate.getParameter(key, PS::LAYERTONE, 0, psId, layerBlock(layer), false)) \
            return;                                                                                \
        if (name)                                                                                  \
            *name = int(key % 12);                                                                 \
        if (octave)                                                                                \
            *octave = int(key / 12);                                                               \
    }

LAYER_KEY(KeyRangeLow, 4)
LAYER_KEY(KeyRangeHigh, 5)
LAYER_KEY(PitchKeyFollowBase, 19)
LAYER_KEY(FilterLowKeyFollowBase, 28)
LAYER_KEY(AmpLowKeyFollowBase, 36)
LAYER_KEY(FilterHighKeyFollowBase, 40)
LAYER_KEY(AmpHighKeyFollowBase, 42)
#undef LAYER_KEY

#define LAYER_STEP(Name, psId, offset)                                                             \
    void ToneEditorWidgetForPublish::setLayer##Name(int layer, int step, int value)                \
    {                                                                                              \
        toneEditDelegate.setParameter(unsigned(value + (offset)), PS::LAYERTONE, 0, psId,          \
                                      stepBlock(layer, step));                                     \
    }                                                                                              \
    void ToneEditorWidgetForPublish::getLayer##Name(int layer, int step, int *value)               \
    {                                                                                              \
        unsigned int stored = 0;                                                                   \
        if (value                                                                                  \
            && toneEditDelegate.getParameter(stored, PS::LAYERTONE, 0, psId,                       \
                                             stepBlock(layer, step), false))                       \
            *value = int(stored) - (offset);                                                       \
    }

LAYER_STEP(PitchEnvLevel, 20, 256)
LAYER_STEP(PitchEnvTime, 21, 0)
LAYER_STEP(FilterEnvLevel, 30, 0)
LAYER_STEP(FilterEnvTime, 31, 0)
LAYER_STEP(AmpEnvLevel, 37, 0)
LAYER_STEP(AmpEnvTime, 38, 0)
#undef LAYER_STEP

// ---- tone-wide accessors ----

#define HEX_VALUE(Name, category, psId, highest)                                                   \
    void ToneEditorWidgetForPublish::setHex##Name(int value)                                       \
    {                                                                                              \
        toneEditDelegate.setParameter(highest < 0 ? unsigned(value) : listedOrZero(value, highest),\
                                      category, 0, psId);                                          \
    }                                                                                              \
    void ToneEditorWidgetForPublish::getHex##Name(int *value)                                      \
    {                                                                                              \
        unsigned int stored = 0;                                                                   \
        if (value && toneEditDelegate.getParameter(stored, category, 0, psId, false))              \
            *value = highest < 0 ? int(stored) : int(listedOrZero(int(stored), highest));          \
    }

// highest -1: kept as is; else the codes 1..highest, anything else 0.
HEX_VALUE(Mode, PS::LAYERTONE, 48, 2)
HEX_VALUE(Volume, PS::LAYERTONE, 45, -1)
HEX_VALUE(Detune, PS::LAYERTONE, 46, -1)
HEX_VALUE(KeyOffVelocityMode, PS::TONE, 38, 2)
HEX_VALUE(Legato, PS::TONE, 95, 1)
HEX_VALUE(PitchBendMode, PS::TONE, 105, 1)
HEX_VALUE(Chromatic, PS::TONE, 99, 1)
#undef HEX_VALUE

void ToneEditorWidgetForPublish::setHexPitchLockLayer(int pair, int value)
{
    // `pair` counts pairs of layers: 0 for layers 1 and 2, 1 for 3 and 4, 2 for 5 and 6. It is
    // passed as a plain index, not as a layer block.
    toneEditDelegate.setParameter(listedOrZero(value, 1), PS::LAYERTONE, 0, 47, uchar(pair));
}

void ToneEditorWidgetForPublish::getHexPitchLockLayer(int pair, int *value)
{
    unsigned int stored = 0;
    // Filtered as on writing: a stored code other than 1 is reported as 0. A failed read leaves
    // the caller's value as it was.
    if (value && toneEditDelegate.getParameter(stored, PS::LAYERTONE, 0, 47, uchar(pair), false))
        *value = int(listedOrZero(int(stored), 1));
}

// ---- tone-wide slots ----

void ToneEditorWidgetForPublish::on_hexModeComboBox_currentIndexChanged(int index)
{
    // No range check is needed here, because listedOrZero in the setter turns the -1 of an empty
    // selection into 0. The same holds for the slots down to the pitch lock pairs.
    setHexMode(index);
}

void ToneEditorWidgetForPublish::on_hexKeyOffVelocityModeComboBox_currentIndexChanged(int index)
{
    setHexKeyOffVelocityMode(index);
}

void ToneEditorWidgetForPublish::on_hexLegatoComboBox_currentIndexChanged(int index)
{
    setHexLegato(index);
}

void ToneEditorWidgetForPublish::on_hexPitchBendModeComboBox_currentIndexChanged(int index)
{
    setHexPitchBendMode(index);
}

void ToneEditorWidgetForPublish::on_hexChromaticComboBox_currentIndexChanged(int index)
{
    setHexChromatic(index);
}

void ToneEditorWidgetForPublish::on_hexPitchLockLayer12ComboBox_currentIndexChanged(int index)
{
    setHexPitchLockLayer(0, index);
}

void ToneEditorWidgetForPublish::on_hexPitchLockLayer34ComboBox_currentIndexChanged(int index)
{
    setHexPitchLockLayer(1, index);
}

void ToneEditorWidgetForPublish::on_hexPitchLockLayer56ComboBox_currentIndexChanged(int index)
{
    setHexPitchLockLayer(2, index);
}

void ToneEditorWidgetForPublish::on_hexStretchTuneComboBox_currentIndexChanged(int index)
{
    toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, 73);
}

void ToneEditorWidgetForPublish::on_hexPortamentoModeComboBox_currentIndexChanged(int index)
{
    // This write does not pass through listedOrZero, so the range is checked here, and an index of
    // -1 leaves the stored mode in place.
    if (index >= 0 && index <= 2)
        toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, 94);
}

void ToneEditorWidgetForPublish::on_hexPanPositionComboBox_currentIndexChanged(int index)
{
    if (index == 0 || index == 1)
        toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, 76);
}

void ToneEditorWidgetForPublish::on_hexDynamicPanningComboBox_currentIndexChanged(int index)
{
    if (index == 0 || index == 1)
        toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, 75);
}

// Brings the spin box and its dial into step, then writes the value as it stands. The ids for
// volume and detune repeat those in the HEX_VALUE list and have to stay equal to them.
#define HEX_SPIN(Name, category, psId)                                                             \
    void ToneEditorWidgetForPublish::on_hex##Name##SpinBox_valueChanged(int v)                     \
    {                                                                                              \
        setMelodySpin(ui->hex##Name##SpinBox, ui->hex##Name##Dial, v);                             \
        toneEditDelegate.setParameter(unsigned(v), category, 0, psId);                             \
    }

HEX_SPIN(Volume, PS::LAYERTONE, 45)
HEX_SPIN(ReverbSend, PS::TONE, 50)
HEX_SPIN(ChorusSend, PS::TONE, 49)
HEX_SPIN(DelaySend, PS::TONE, 51)
HEX_SPIN(Detune, PS::LAYERTONE, 46)
HEX_SPIN(PortamentoTime, PS::TONE, 93)
#undef HEX_SPIN

// ---- layer slots ----

void ToneEditorWidgetForPublish::on_layerOnComboBox_currentIndexChanged(int index)
{
    // Layer slots write to currentLayer, so it must name the layer the controls show; switchLayer
    // sets it before it refills them.
    setLayerOn(currentLayer, index);
}

void ToneEditorWidgetForPublish::on_layerStartTriggerComboBox_currentIndexChanged(int index)
{
    setLayerStartTrigger(currentLayer, index);
}

void ToneEditorWidgetForPublish::on_layerDSPComboBox_currentIndexChanged(int index)
{
    setLayerDSP(currentLayer, index);
}

void ToneEditorWidgetForPublish::on_layerFilterTypeComboBox_currentIndexChanged(int index)
{
    // An index of -1 is not dropped here: Rule::FilterType stores it as 3, the code of the first
    // entry.
    setLayerFilterType(currentLayer, index);
}

// The name has to exist in the form as a spin box and a dial, and in the LAYER_VALUE list as a
// setter. The velocity range is not made this way, because its two ends limit each other.
#define LAYER_SPIN(Name)                                                                           \
    void ToneEditorWidgetForPublish::on_layer##Name##SpinBox_valueChanged(int v)                   \
    {                                                                                              \
        setMelodySpin(ui->layer##Name##SpinBox, ui->layer##Name##Dial, v);                         \
        setLayer##Name(currentLayer, v);                                                           \
    }

// The setter does the conversion: a coarse tune of 7 arrives at setLayerCoarseTune as 7 and is
// stored as 71.
LAYER_SPIN(ReverbSend)
LAYER_SPIN(ChorusSend)
LAYER_SPIN(DelaySend)
LAYER_SPIN(OctaveShift)
LAYER_SPIN(CoarseTune)
LAYER_SPIN(FineTune)
LAYER_SPIN(PitchKeyFollow)
LAYER_SPIN(PitchSplitShift)
LAYER_SPIN(PitchLFOLayerDepth)
LAYER_SPIN(Cutoff)
LAYER_SPIN(Resonance)
LAYER_SPIN(FilterVelocitySence)
LAYER_SPIN(FilterEnvDepth)
LAYER_SPIN(FilterDecayTimeKeyFollow)
LAYER_SPIN(FilterLowKeyFollow)
LAYER_SPIN(FilterHighKeyFollow)
LAYER_SPIN(FilterLFOLayerDepth)
LAYER_SPIN(AmpVolume)
LAYER_SPIN(AmpPan)
LAYER_SPIN(AmpVelocitySence)
LAYER_SPIN(AmpDecayTimeKeyFollow)
LAYER_SPIN(AmpLowKeyFollow)
LAYER_SPIN(AmpHighKeyFollow)
LAYER_SPIN(AmpLFOLayerDepth)
#undef LAYER_SPIN

void ToneEditorWidgetForPublish::on_layerVelocityRangeLowSpinBox_valueChanged(int value)
{
    // Stays at 127 if the getter cannot deliver, so the low end is then limited by the top of the
    // range alone.
    int high = 127;
    getLayerVelocityRangeHigh(currentLayer, &high);
    // The low end stops at the high one: with a high end of 90, entering 100 gives 90. The limited
    // number goes to the controls as well as to the tone, so that the two agree.
    const int low = qMin(value, high);
    setMelodySpin(ui->layerVelocityRangeLowSpinBox, ui->layerVelocityRangeLowDial, low);
    setLayerVelocityRangeLow(currentLayer, low);
}

void ToneEditorWidgetForPublish::on_layerVelocityRangeHighSpinBox_valueChanged(int value)
{
    int low = 0;
    getLayerVelocityRangeLow(currentLayer, &low);
    // The high end is held from below in the same way: with a low end of 40, entering 30 gives 40.
    const int high = qMax(value, low);
    setMelodySpin(ui->layerVelocityRangeHighSpinBox, ui->layerVelocityRangeHighDial, high);
    setLayerVelocityRangeHigh(currentLayer, high);
}

// Handles a change in either combo box of a layer key. It reads the stored key, replaces the half
// that was changed, and holds the result to the key range and to the other end of its pair. A
// correction moves the end being edited and leaves the other alone. The member pointers choose the
// key; `other` is null for a key without a partner.
void ToneEditorWidgetForPublish::layerKeyChanged(KeyEnd end, bool nameChanged, int index,
                                                 QComboBox *nameBox, QComboBox *octaveBox,
                                                 LayerKeyGetter own, LayerKeySetter setOwn,
                                                 LayerKeyGetter other)
{
    int name = 0;
    int octave = 0;
    (this->*own)(currentLayer, &name, &octave);
    (nameChanged ? name : octave) = index;
    // The other end of the pair; a low end stands against a high one, and back.
    int otherName = end == KeyEnd::High ? 0 : 7;
    // Defaults for when no partner can be read: 0 below a high end and 7 + 12 * 10 = 127 above a
    // low one, so that neither restricts a valid key.
    int otherOctave = end == KeyEnd::High ? 0 : 10;
    if (other)
        (this->*other)(currentLayer, &otherName, &otherOctave);
    // Twelve names to an octave, counted from 0: name 4 in octave 5 is key 64.
    const int key = name + 12 * octave;
    const int otherKey = otherName + 12 * otherOctave;
    bool corrected = false;
    // Octave 10 runs past the top for names above 7; name 11 would give 131. Such a key becomes
    // 127, which is name 7 in octave 10. A low end is left to the next branch, where its partner
    // limits it.
    if (end != KeyEnd::Low && key > 127) {
        name = 7;
        octave = 10;
        corrected = true;
    } else if ((end == KeyEnd::Low && key > otherKey) || (end == KeyEnd::High && key < otherKey)) {
        // A note name picked keeps its name in the nearest octave the rule allows: the
        // octave is often picked next, and would otherwise land on the other end's name.
        const int room = otherKey - name; // > 0 for a high end here
        // Rounded up for a high end and down for a low one. With the other end at key 60 and name
        // 4 picked, room is 56: a high end gets octave 5, key 64, and a low end gets octave 4, key
        // 52.
        const int nearest = end == KeyEnd::High ? (room + 11) / 12 : room / 12;
        // Keeping the name can fail at either edge. A low end of name 9 against key 5 has no
        // octave that fits, and a high end of name 1 against key 125 would need key 133. The
        // edited end then takes the other end's key, as it also does when the octave was the part
        // picked.
        if (nameChanged && room >= 0 && name + 12 * nearest <= 127) {
            octave = nearest;
        } else {
            name = otherName;
            octave = otherOctave;
        }
        corrected = true;
    }
    // The combo boxes already show what was picked, so they are set only if the key was changed
    // here. Their signals are blocked because setting them would call this method again, with one
    // half corrected and the other not.
    if (corrected) {
        const QSignalBlocker blockName(nameBox);
        const QSignalBlocker blockOctave(octaveBox);
        nameBox->setCurrentIndex(name);
        octaveBox->setCurrentIndex(octave);
    }
    (this->*setOwn)(currentLayer, name, octave);
}

// Makes the two slots of one key, which differ in the flag telling which half changed. `Other` is
// the getter of the opposite end, so a pair is entered once as Low and once as High.
#define LAYER_KEY_SLOTS(Name, end, Other)                                                          \
    void ToneEditorWidgetForPublish::on_layer##Name##NameComboBox_currentIndexChanged(int index)   \
    {                                                                                              \
        layerKeyChanged(end, true, index, ui->layer##Name##NameComboBox,                           \
                        ui->layer##Name##OctaveComboBox, &ToneEditorWidgetForPublish::getLayer##Name, \
                        &ToneEditorWidgetForPublish::setLayer##Name, Other);                       \
    }                                                                                              \
    void ToneEditorWidgetForPublish::on_layer##Name##OctaveComboBox_currentIndexChanged(int index) \
    {                                                                                              \
        layerKeyChanged(end, false, index, ui->layer##Name##NameComboBox,                          \
                        ui->layer##Name##OctaveComboBox, &ToneEditorWidgetForPublish::getLayer##Name, \
                        &ToneEditorWidgetForPublish::setLayer##Name, Other);                       \
    }

// The low end is held against the high end's getter, and the next entry does the reverse.
// PitchKeyFollowBase has no partner and passes nullptr with KeyEnd::Single.
LAYER_KEY_SLOTS(KeyRangeLow, KeyEnd::Low, &ToneEditorWidgetForPublish::getLayerKeyRangeHigh)
LAYER_KEY_SLOTS(KeyRangeHigh, KeyEnd::High, &ToneEditorWidgetForPublish::getLayerKeyRangeLow)
LAYER_KEY_SLOTS(FilterLowKeyFollowBase, KeyEnd::Low,
                &ToneEditorWidgetForPublish::getLayerFilterHighKeyFollowBase)
LAYER_KEY_SLOTS(FilterHighKeyFollowBase, KeyEnd::High,
                &ToneEditorWidgetForPublish::getLayerFilterLowKeyFollowBase)
LAYER_KEY_SLOTS(AmpLowKeyFollowBase, KeyEnd::Low,
                &ToneEditorWidgetForPublish::getLayerAmpHighKeyFollowBase)
LAYER_KEY_SLOTS(AmpHighKeyFollowBase, KeyEnd::High,
                &ToneEditorWidgetForPublish::getLayerAmpLowKeyFollowBase)
LAYER_KEY_SLOTS(PitchKeyFollowBase, KeyEnd::Single, nullptr)
#undef LAYER_KEY_SLOTS

// ---- layer envelopes ----

namespace {

// Any number but 0 and 1 means the amp envelope, as in writeLayerStep, so the two have to be
// changed together.
GraphicalEnvelopeAdjuster *layerAdjuster(Ui_ToneEditorWidgetForPublish *ui, int envelope)
{
    switch (envelope) {
    case 0:
        return ui->layerPitchGraphicalEnvelopeAdjuster;
    case 1:
        return ui->layerFilterGraphicalEnvelopeAdjuster;
    default:
        return ui->layerAmpGraphicalEnvelopeAdjuster;
    }
}

// Picks the setter from the envelope number and from `level`, true for a level and false for a
// time. Going through the page's setters keeps the conversion in one place: a pitch level of 0 is
// stored as 256, while filter and amp levels are stored unshifted.
void writeLayerStep(ToneEditorWidgetForPublish &page, int layer, int envelope, int step,
                    bool level, int value)
{
    switch (envelope) {
    case 0:
        level ? page.setLayerPitchEnvLevel(layer, step, value)
              : page.setLayerPitchEnvTime(layer, step, value);
        break;
    case 1:
        level ? page.setLayerFilterEnvLevel(layer, step, value)
              : page.setLayerFilterEnvTime(layer, step, value);
        break;
    default:
        level ? page.setLayerAmpEnvLevel(layer, step, value)
              : page.setLayerAmpEnvTime(layer, step, value);
        break;
    }
}

} // namespace

// Takes a spin box change to the graph and the tone. layerEnvelopeCorner is the same exchange in
// the other direction.
void ToneEditorWidgetForPublish::layerEnvelopeStep(int envelope, int step, bool level, int value)
{
    GraphicalEnvelopeAdjuster *adjuster = layerAdjuster(ui, envelope);
    if (level)
        adjuster->setLevel(step, value);
    else
        adjuster->setTime(step, value);
    writeLayerStep(*this, currentLayer, envelope, step, level, value);
}

// Shows a dragged corner in its spin boxes and stores it for the current layer. The widgets are
// looked up by name, so one method serves envelopes with different steps.
void ToneEditorWidgetForPublish::layerEnvelopeCorner(int envelope, int index, int time, int level)
{
    const QStringList steps = envelopeSteps(envelope);
    // Tested before steps[index] is used and before signals are blocked. Index 4 is already out of
    // range for the pitch envelope, while the others go up to 6.
    if (index < 0 || index >= steps.size())
        return;
    // Step and part are added to this to form names such as layerFilterEnvDecay1LevelSpinBox.
    const QString prefix = QStringLiteral("layer") + QLatin1String(envelopeNames[envelope])
            + QStringLiteral("Env");
    // Gathers the spin boxes of the whole envelope, not just those of this corner. A step and part
    // without a widget is left out of the list.
    QList<QSpinBox *> spins;
    for (const QString &step : steps)
        for (const char *part : {"Level", "Time"})
            if (auto *spin = pageChild<QSpinBox *>(prefix + step + QLatin1String(part)
                                                   + QStringLiteral("SpinBox")))
                spins << spin;
    // setValue would otherwise run layerEnvelopeStep, which moves the graph again and stores the
    // value a second time.
    for (QSpinBox *spin : spins)
        spin->blockSignals(true);
    auto *levelSpin = pageChild<QSpinBox *>(prefix + steps[index] + QStringLiteral("LevelSpinBox"));
    auto *timeSpin = pageChild<QSpinBox *>(prefix + steps[index] + QStringLiteral("TimeSpinBox"));
    // Corner 0 is the start of the curve and has no time of its own, so its time is neither shown
    // here nor stored below.
    if (index > 0 && timeSpin)
        timeSpin->setValue(time);
    if (levelSpin)
        levelSpin->setValue(level);
    // The slots are muted, so both parts are written here, with the graph's numbers and even where
    // a spin box was not found.
    if (index > 0)
        writeLayerStep(*this, currentLayer, envelope, index, false, time);
    writeLayerStep(*this, currentLayer, envelope, index, true, level);
    for (QSpinBox *spin : spins)
        spin->blockSignals(false);
}

void ToneEditorWidgetForPublish::on_layerPitchGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    layerEnvelopeCorner(0, index, time, level);
}

void ToneEditorWidgetForPublish::on_layerFilterGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    layerEnvelopeCorner(1, index, time, level);
}

void ToneEditorWidgetForPublish::on_layerAmpGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    layerEnvelopeCorner(2, index, time, level);
}

// `step` has to be the name's position in envelopeSteps: Decay1 is 2 and Release1 is 5, while the
// pitch envelope's Release is 3. With another number the spin box would move one corner and be
// filled from a different one.
#define LAYER_ENV_SPIN(Name, envelope, step, level)                                                \
    void ToneEditorWidgetForPublish::on_layer##Name##SpinBox_valueChanged(int v)                   \
    {                                                                                              \
        layerEnvelopeStep(envelope, step, level, v);                                               \
    }

LAYER_ENV_SPIN(PitchEnvInitialLevel, 0, 0, true)
LAYER_ENV_SPIN(PitchEnvAttackLevel, 0, 1, true)
LAYER_ENV_SPIN(PitchEnvAttackTime, 0, 1, false)
LAYER_ENV_SPIN(PitchEnvDecayLevel, 0, 2, true)
LAYER_ENV_SPIN(PitchEnvDecayTime, 0, 2, false)
LAYER_ENV_SPIN(PitchEnvReleaseLevel, 0, 3, true)
LAYER_ENV_SPIN(PitchEnvReleaseTime, 0, 3, false)
LAYER_ENV_SPIN(FilterEnvInitialLevel, 1, 0, true)
LAYER_ENV_SPIN(FilterEnvAttackLevel, 1, 1, true)
LAYER_ENV_SPIN(FilterEnvAttackTime, 1, 1, false)
LAYER_ENV_SPIN(FilterEnvDecay1Level, 1, 2, true)
LAYER_ENV_SPIN(FilterEnvDecay1Time, 1, 2, false)
LAYER_ENV_SPIN(FilterEnvDecay2Level, 1, 3, true)
LAYER_ENV_SPIN(FilterEnvDecay2Time, 1, 3, false)
LAYER_ENV_SPIN(FilterEnvDecay3Level, 1, 4, true)
LAYER_ENV_SPIN(FilterEnvDecay3Time, 1, 4, false)
LAYER_ENV_SPIN(FilterEnvRelease1Level, 1, 5, true)
LAYER_ENV_SPIN(FilterEnvRelease1Time, 1, 5, false)
LAYER_ENV_SPIN(FilterEnvRelease2Level, 1, 6, true)
LAYER_ENV_SPIN(FilterEnvRelease2Time, 1, 6, false)
LAYER_ENV_SPIN(AmpEnvInitialLevel, 2, 0, true)
LAYER_ENV_SPIN(AmpEnvAttackLevel, 2, 1, true)
LAYER_ENV_SPIN(AmpEnvAttackTime, 2, 1, false)
LAYER_ENV_SPIN(AmpEnvDecay1Level, 2, 2, true)
LAYER_ENV_SPIN(AmpEnvDecay1Time, 2, 2, false)
LAYER_ENV_SPIN(AmpEnvDecay2Level, 2, 3, true)
LAYER_ENV_SPIN(AmpEnvDecay2Time, 2, 3, false)
LAYER_ENV_SPIN(AmpEnvDecay3Level, 2, 4, true)
LAYER_ENV_SPIN(AmpEnvDecay3Time, 2, 4, false)
LAYER_ENV_SPIN(AmpEnvRelease1Level, 2, 5, true)
LAYER_ENV_SPIN(AmpEnvRelease1Time, 2, 5, false)
LAYER_ENV_SPIN(AmpEnvRelease2Time, 2, 6, false)
#undef LAYER_ENV_SPIN

// ---- layers and their waves ----

void ToneEditorWidgetForPublish::switchLayer(int layer)
{
    // The scene holds the shown layer's waves, so they are saved under the old number before
    // currentLayer changes. The new number is set before the loading and refilling, because slots
    // that run meanwhile write to currentLayer.
    saveLayerWaveParameter(currentLayer);
    currentLayer = layer;
    loadLayerWaveParameter(layer);
    resetHexUIValue(layer);
}

// The buttons count layers from 1, the code from 0.
void ToneEditorWidgetForPublish::on_layer1SelectRadioButton_clicked() { switchLayer(0); }
void ToneEditorWidgetForPublish::on_layer2SelectRadioButton_clicked() { switchLayer(1); }
void ToneEditorWidgetForPublish::on_layer3SelectRadioButton_clicked() { switchLayer(2); }
void ToneEditorWidgetForPublish::on_layer4SelectRadioButton_clicked() { switchLayer(3); }
void ToneEditorWidgetForPublish::on_layer5SelectRadioButton_clicked() { switchLayer(4); }
void ToneEditorWidgetForPublish::on_layer6SelectRadioButton_clicked() { switchLayer(5); }

// Rebuilds a layer's list from what the scene holds. The scene has to show that very layer; with
// another number, that layer's list would be replaced by waves that are not its own.
void ToneEditorWidgetForPublish::saveLayerWaveParameter(int layer)
{
    if (layer < 0 || layer >= Layers)
        return;
    QList<LayerWave> &list = layerWaveLists[layer];
    // Emptied first, so that a wave taken off the scene also leaves the list. An area with no
    // entry in uiWaveParameters is saved with a default-constructed one.
    list.clear();
    // In the order the areas were put on the layout, which is the order a load puts
    // them back in: live edits find a wave by its place in this list.
    for (QGraphicsItem *item : ui->waveLayout->scene()->items(Qt::AscendingOrder))
        if (auto *area = dynamic_cast<WaveArea *>(item))
            list.append({uiWaveParameters.value(area, UIWaveParameter()), area->DataPath(),
                         area->keyVelocityRange(), area->convertedFrom(),
                         area->convertedFormat(), area->waveFacts(), area->fileState()});
}

// Puts a layer's saved waves on the scene in place of those there. The present areas are deleted
// without being saved, so a caller that wants them kept has to save first. currentLayer is not
// changed.
void ToneEditorWidgetForPublish::loadLayerWaveParameter(int layer)
{
    if (layer < 0 || layer >= Layers)
        return;
    // While this is set, showLayerWaveSelection does not save. A selection shown during the load
    // could otherwise rewrite the list being read here from a half-filled scene.
    layerWaveLoading = true;
    for (WaveArea *area : waveAreas()) {
        // The area leaves the scene and the layout before it is deleted, so that neither goes on
        // using a dead pointer.
        ui->waveLayout->scene()->removeItem(area);
        ui->waveLayout->forgetWaveArea(area);
        delete area;
    }
    // The keys are the area pointers just deleted. A new area could get the address of an old one
    // and would then inherit its parameters.
    uiWaveParameters.clear();
    for (const LayerWave &wave : layerWaveLists[layer]) {
        WaveArea::KeyVelocityRange range = wave.range;
        QUrl url = wave.dataPath;
        // A wave still waiting for its copy waits for the same conversion; one whose file
        // is not read yet is read off the GUI thread; a missing one stays missing.
        const bool waiting = !wave.sourcePath.isEmpty() && wave.dataPath == wave.sourcePath;
        // The order of the tests counts: the file's state first, then a pending copy, then known
        // facts, and whatever is left is added as a stored wave. A wave counts as waiting while
        // its data path is still its source path.
        WaveArea *area = wave.fileState != WaveArea::Present
                ? ui->waveLayout->addMissingWaveArea(range, url, wave.fileState)
                : waiting          ? ui->waveLayout->addWaitingWaveArea(range, url)
                : wave.facts.known ? ui->waveLayout->addWaveArea(range, url, wave.facts)
                                   : ui->waveLayout->addStoredWaveArea(range, url, wave.sourcePath,
                                                                       wave.sourceFormat);
        if (area) {
            // The parameters are entered under the new area's address, and the source path and
            // format are handed back to it, so that the next save finds them.
            uiWaveParameters.insert(area, wave.parameter);
            area->setConvertedFrom(wave.sourcePath, wave.sourceFormat);
        }
    }
    // The areas are new, so fixing them has to be repeated after each load when the layout takes
    // no drops.
    if (!ui->waveLayout->acceptDrops())
        ui->waveLayout->setItemsFixed(true);
    layerWaveLoading = false;
}

int ToneEditorWidgetForPublish::layerSplitSet(int layer) const
{
    // The tone keeps one split set per layer that has waves, in layer order.
    int rank = 0;
    // Counts the non-empty layers below this one: with waves in layers 0, 2 and 3, layer 3 uses
    // set 2. The count rests on layerWaveLists, so a change in the scene shows here only once it
    // is saved.
    for (int l = 0; l < layer && l < Layers; ++l)
        if (!layerWaveLists[l].isEmpty())
            ++rank;
    return rank;
}

// Lays out all six layers and appends one placement per wave, filling the number maps that the
// wave slots use later. False, for too many waves in a layer or none at all, is returned before
// anything is appended.
bool ToneEditorWidgetForPublish::layerPlacements(std::vector<WavePlacement> &placements)
{
    // Changes to the shown layer may still be in the scene alone, where the counts below would
    // miss them.
    saveLayerWaveParameter(currentLayer);
    int total = 0;
    for (const QList<LayerWave> &list : layerWaveLists) {
        if (list.size() > MaxLayerWaves)
            return false;
        total += list.size();
    }
    if (total == 0)
        return false;
    int running = 0;
    for (int layer = 0; layer < Layers; ++layer) {
        // optimizeLayout is run on the waves in the layout, so each layer is loaded, laid out and
        // saved again before its list is read.
        loadLayerWaveParameter(layer);
        ui->waveLayout->optimizeLayout();
        saveLayerWaveParameter(layer);
        // Old numbers are dropped even for a layer that has become empty.
        layerSplitNumbers[layer].clear();
        layerWaveParamNumbers[layer].clear();
        const QList<LayerWave> &list = layerWaveLists[layer];
        if (!list.isEmpty()) {
            // The shown layer is switched on through its combo box, so that the control changes
            // too and its slot does the storing. The other layers are not on the page and are
            // written directly.
            if (layer == currentLayer)
                ui->layerOnComboBox->setCurrentIndex(1);
            else
                setLayerOn(layer, 1);
        }
        for (int j = 0; j < list.size(); ++j) {
            const LayerWave &wave = list[j];
            // Both maps are keyed by the wave's lowest key: one gives its place within the layer,
            // the other its number across the tone. With three waves in layer 0, the first wave of
            // layer 1 has place 0 and number 3.
            layerSplitNumbers[layer].insert(wave.range.keyLow, j);
            layerWaveParamNumbers[layer].insert(wave.range.keyLow, running);
            WavePlacement placement;
            placement.setWaveFilePath(wave.dataPath.toLocalFile(), 0, wave.facts);
            placement.waveIndex = quint8(running);
            placement.splitIndex = quint8(layer);
            placement.waveSplitIndex = quint8(j);
            placement.waveSplitKeyLow = quint8(wave.range.keyLow);
            placement.waveSplitKeyHigh = quint8(wave.range.keyHigh);
            // Name 0 in octave 5 gives key 60.
            placement.originalKey = quint8(wave.parameter.originalKeyName
                                           + 12 * wave.parameter.originalKeyOctave);
            placement.ampOffset = quint8(wave.parameter.volume);
            // The same conversion as in the fine tune slot, so that a direct edit and a new build
            // store the same number.
            placement.pitchKeyCent = quint16(qint16(TGFineTune(wave.parameter.cent)));
            placement.convertChannel = nuv::velk::data::ConvertChannel(wave.parameter.importChannel);
            placements.push_back(placement);
            ++running;
        }
    }
    // The loop leaves the last layer in the scene. currentLayer still names the one the page was
    // showing, so its waves are put back.
    loadLayerWaveParameter(currentLayer);
    return true;
}

// ---- the layer wave group ----

void ToneEditorWidgetForPublish::showLayerWaveSelection(WaveArea *area, const QString &none)
{
    // With no area the group is disabled and shows neutral values, among them volume 128 and key
    // 60, from name 0 and octave 5. The slots this runs store nothing as long as
    // singleSelectedArea gives null.
    if (!area) {
        ui->layerWaveGroupBox->setEnabled(false);
        ui->layerWaveFileNameLabel->setText(none);
        ui->layerWaveVolumeSpinBox->setValue(128);
        ui->layerWaveOriginalKeyNameComboBox->setCurrentIndex(0);
        ui->layerWaveOriginalKeyOctaveComboBox->setCurrentIndex(5);
        ui->layerWaveFineTuneSpinBox->setValue(0);
        ui->layerWaveImportChannelComboBox->setCurrentIndex(2);
        return;
    }
    ui->layerWaveGroupBox->setEnabled(true);
    ui->layerWaveFileNameLabel->setText(area->shownFileName());
    // An area without parameters gets them here, with an original key worked out from its key
    // range; a key of 60 splits into name 0 and octave 5. Later selections find the entry and
    // leave it alone.
    if (!uiWaveParameters.contains(area)) {
        const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
        const int key = OriginalKey(range.keyLow, range.keyHigh);
        UIWaveParameter parameter;
        parameter.volume = 128;
        parameter.originalKeyName = qint8(key % 12);
        parameter.originalKeyOctave = qint8(key / 12);
        parameter.cent = qint16(Cent(0));
        parameter.importChannel = 2;
        uiWaveParameters.insert(area, parameter);
    }
    // A copy, because the calls below run slots that can write to uiWaveParameters while the
    // remaining values are still to be shown.
    const UIWaveParameter parameter = uiWaveParameters.value(area);
    ui->layerWaveVolumeSpinBox->setValue(parameter.volume);
    ui->layerWaveOriginalKeyNameComboBox->setCurrentIndex(parameter.originalKeyName);
    ui->layerWaveOriginalKeyOctaveComboBox->setCurrentIndex(parameter.originalKeyOctave);
    ui->layerWaveFineTuneSpinBox->setValue(parameter.cent);
    ui->layerWaveImportChannelComboBox->setCurrentIndex(parameter.importChannel);
    // Brings the list up to date with parameters that may just have been created. During a load
    // this is skipped, because the scene is incomplete.
    if (!layerWaveLoading)
        saveLayerWaveParameter(currentLayer);
}

void ToneEditorWidgetForPublish::on_layerWaveVolumeSpinBox_valueChanged(int value)
{
    setMelodySpin(ui->layerWaveVolumeSpinBox, ui->layerWaveVolumeVerticalSlider, value);
    WaveArea *area = singleSelectedArea();
    if (!area)
        return;
    editedWaveParameter(area).volume = qint16(value);
    // In keyboard edit mode the change goes to the tone at once. In other modes it stays with the
    // area's parameters, from which layerPlacements takes it.
    if (toneEditDelegate.getEditMode() != ToneEditDelegate::EditWithKeyboard)
        return;
    // The number comes from the last layerPlacements run and is found by the area's lowest key; a
    // key that is not in the map gives 0.
    const int split = layerSplitNumbers[currentLayer].value(area->keyVelocityRange().keyLow, 0);
    // Split sets are counted over layers with waves, hence layerSplitSet and not the layer number.
    toneEditDelegate.setParameter(unsigned(value), PS::SPLIT, ushort(layerSplitSet(currentLayer)),
                                  34, ToneEditDelegate::Block {ushort(split)});
}

void ToneEditorWidgetForPublish::on_layerWaveOriginalKeyNameComboBox_currentIndexChanged(int index)
{
    // setOriginalKey takes both halves, so the octave comes from the area's parameters while the
    // name is the new index. The last argument is the wave's number across the whole tone, not its
    // place in the layer.
    if (WaveArea *area = singleSelectedArea())
        setOriginalKey(area, index, uiWaveParameters[area].originalKeyOctave,
                       ui->layerWaveOriginalKeyNameComboBox, ui->layerWaveOriginalKeyOctaveComboBox,
                       layerWaveParamNumbers[currentLayer].value(area->keyVelocityRange().keyLow, 0));
}

void ToneEditorWidgetForPublish::on_layerWaveOriginalKeyOctaveComboBox_currentIndexChanged(
        int index)
{
    // Here the name is the half that is kept and the octave the new one.
    if (WaveArea *area = singleSelectedArea())
        setOriginalKey(area, uiWaveParameters[area].originalKeyName, index,
                       ui->layerWaveOriginalKeyNameComboBox, ui->layerWaveOriginalKeyOctaveComboBox,
                       layerWaveParamNumbers[currentLayer].value(area->keyVelocityRange().keyLow, 0));
}

void ToneEditorWidgetForPublish::on_layerWaveFineTuneSpinBox_valueChanged(int value)
{
    setMelodySpin(ui->layerWaveFineTuneSpinBox, ui->layerWaveFineTuneDial, value);
    WaveArea *area = singleSelectedArea();
    if (!area)
        return;
    // The area keeps the control's own number; TGFineTune is applied on the way to the tone, here
    // or in layerPlacements. Keeping the converted number would convert it twice.
    editedWaveParameter(area).cent = qint16(value);
    if (toneEditDelegate.getEditMode() == ToneEditDelegate::EditWithKeyboard)
        toneEditDelegate.setParameter(
                unsigned(quint16(qint16(TGFineTune(value)))), PS::WAVEPARAM,
                ushort(layerWaveParamNumbers[currentLayer].value(area->keyVelocityRange().keyLow, 0)),
                1);
}

void ToneEditorWidgetForPublish::on_layerWaveImportChannelComboBox_currentIndexChanged(int index)
{
    // There is no direct write to the tone for the import channel in this slot; layerPlacements
    // passes it on as the placement's convertChannel.
    if (WaveArea *area = singleSelectedArea())
        editedWaveParameter(area).importChannel = qint8(index);
}

void ToneEditorWidgetForPublish::on_layerListenButton_clicked() { listenWave(); }

} // namespace nuv::velk::gui
