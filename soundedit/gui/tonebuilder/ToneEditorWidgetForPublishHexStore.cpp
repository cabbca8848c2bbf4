// The hex-layer page filled from the tone or from the last edit status, its section of
// that store, its waves restored at start-up, and hex-layer tone files put on the page.

#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QComboBox>
#include <QFileInfo>
#include <QRadioButton>
#include <QSpinBox>

#include <iterator>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using Page = ToneEditorWidgetForPublish;
using nuv::velk::data::WavePlacement;

// Gives the value a control holds through its second argument. saveHexLayerLastEditStatus writes a
// row to the store only when this returns true.
bool controlValue(QObject *control, int &value);

namespace {

// Bounds the loops over layers and the split index accepted from a tone file. Layers count from 0
// in the code and from 1 in the store keys, so layer 5 is stored under "layer6".
constexpr int Layers = 6;

// One per-layer value: the store key after "layer" and the layer number (the stem of a
// name and octave pair), its accessors of the layer family.
struct LayerItem
{
    // Serves both as the tail of the store key and, after "layer", as the stem of the control's
    // object name. A changed spelling loses the stored values and the link to the control at once.
    const char *name;
    // Tells which of the member pointers below are set. The others are null, so code must switch
    // on the shape before it calls through one.
    enum Shape { Value, Key, Env } shape;
    // The envelope step handed to setTriple and getEnv; it is 0 and not read for the other two
    // shapes.
    int step;
    // Set for Value items only, and called as (layer, value).
    void (Page::*setValue)(int, int);
    void (Page::*getValue)(int, int *);
    // Key: (layer, name, octave); envelope: (layer, step, value).
    void (Page::*setTriple)(int, int, int);
    // The setters of pairs and envelopes share one signature and so one pointer, but their getters
    // differ: a pair fills two outputs, while an envelope takes a step and fills one.
    void (Page::*getKey)(int, int *, int *);
    void (Page::*getEnv)(int, int, int *);
};

// Builds the key and both accessors from one token, so they can't drift apart: LAYER_VALUE(Cutoff)
// gives "Cutoff", setLayerCutoff and getLayerCutoff.
#define LAYER_VALUE(n) {#n, LayerItem::Value, 0, &Page::setLayer##n, &Page::getLayer##n, nullptr, nullptr, nullptr}
// Here the token is only the stem of the stored keys: LAYER_KEY(KeyRangeLow) ends up in the store
// as KeyRangeLowName and KeyRangeLowOctave after the layer prefix.
#define LAYER_KEY(n) {#n, LayerItem::Key, 0, nullptr, nullptr, &Page::setLayer##n, &Page::getLayer##n, nullptr}
// The step's name goes into the key and its number into the calls. LAYER_ENV(Pitch, Attack, 1,
// Level) gives the key "PitchEnvAttackLevel" with setLayerPitchEnvLevel and getLayerPitchEnvLevel,
// called with step 1. The numbers depend on the envelope: Release is 3 for Pitch, while Release1
// is 5 for Filter and Amp.
#define LAYER_ENV(env, stepName, step, kind)                                                       \
    {#env "Env" #stepName #kind, LayerItem::Env, step, nullptr, nullptr,                           \
     &Page::setLayer##env##Env##kind, nullptr, &Page::getLayer##env##Env##kind}

// In the order of the store; a pair stands for its two keys.
const LayerItem layerItems[] = {
        LAYER_VALUE(On),
        LAYER_KEY(KeyRangeLow),
        LAYER_KEY(KeyRangeHigh),
        LAYER_VALUE(VelocityRangeLow),
        LAYER_VALUE(VelocityRangeHigh),
        LAYER_VALUE(StartTrigger),
        LAYER_VALUE(DSP),
        LAYER_VALUE(ReverbSend),
        LAYER_VALUE(ChorusSend),
        LAYER_VALUE(DelaySend),
        LAYER_VALUE(OctaveShift),
        LAYER_VALUE(CoarseTune),
        LAYER_VALUE(FineTune),
        LAYER_VALUE(PitchKeyFollow),
        LAYER_KEY(PitchKeyFollowBase),
        LAYER_VALUE(PitchSplitShift),
        LAYER_VALUE(PitchLFOLayerDepth),
        LAYER_ENV(Pitch, Initial, 0, Level),
        LAYER_ENV(Pitch, Attack, 1, Level),
        LAYER_ENV(Pitch, Attack, 1, Time),
        LAYER_ENV(Pitch, Decay, 2, Level),
        LAYER_ENV(Pitch, Decay, 2, Time),
        LAYER_ENV(Pitch, Release, 3, Level),
        LAYER_ENV(Pitch, Release, 3, Time),
        LAYER_VALUE(FilterType),
        LAYER_VALUE(Cutoff),
        LAYER_VALUE(Resonance),
        LAYER_VALUE(FilterVelocitySence),
        LAYER_VALUE(FilterEnvDepth),
        LAYER_VALUE(FilterDecayTimeKeyFollow),
        LAYER_VALUE(FilterLowKeyFollow),
        LAYER_KEY(FilterLowKeyFollowBase),
        LAYER_VALUE(FilterHighKeyFollow),
        LAYER_KEY(FilterHighKeyFollowBase),
        LAYER_VALUE(FilterLFOLayerDepth),
        LAYER_ENV(Filter, Initial, 0, Level),
        LAYER_ENV(Filter, Attack, 1, Level),
        LAYER_ENV(Filter, Attack, 1, Time),
        LAYER_ENV(Filter, Decay1, 2, Level),
        LAYER_ENV(Filter, Decay1, 2, Time),
        LAYER_ENV(Filter, Decay2, 3, Level),
        LAYER_ENV(Filter, Decay2, 3, Time),
        LAYER_ENV(Filter, Decay3, 4, Level),
        LAYER_ENV(Filter, Decay3, 4, Time),
        LAYER_ENV(Filter, Release1, 5, Level),
        LAYER_ENV(Filter, Release1, 5, Time),
        LAYER_ENV(Filter, Release2, 6, Level),
        LAYER_ENV(Filter, Release2, 6, Time),
        LAYER_VALUE(AmpVolume),
        LAYER_VALUE(AmpPan),
        LAYER_VALUE(AmpVelocitySence),
        LAYER_VALUE(AmpDecayTimeKeyFollow),
        LAYER_VALUE(AmpLowKeyFollow),
        LAYER_KEY(AmpLowKeyFollowBase),
        LAYER_VALUE(AmpHighKeyFollow),
        LAYER_KEY(AmpHighKeyFollowBase),
        LAYER_VALUE(AmpLFOLayerDepth),
        LAYER_ENV(Amp, Initial, 0, Level),
        LAYER_ENV(Amp, Attack, 1, Level),
        LAYER_ENV(Amp, Attack, 1, Time),
        LAYER_ENV(Amp, Decay1, 2, Level),
        LAYER_ENV(Amp, Decay1, 2, Time),
        LAYER_ENV(Amp, Decay2, 3, Level),
        LAYER_ENV(Amp, Decay2, 3, Time),
        LAYER_ENV(Amp, Decay3, 4, Level),
        LAYER_ENV(Amp, Decay3, 4, Time),
        LAYER_ENV(Amp, Release1, 5, Level),
        LAYER_ENV(Amp, Release1, 5, Time),
        LAYER_ENV(Amp, Release2, 6, Time),
};

#undef LAYER_VALUE
#undef LAYER_KEY
#undef LAYER_ENV

// The order in which the layer controls are shown differs from the store's: the high
// ends before the low ones, so their slots never see a low above the high.
const char *const layerShowOrder[] = {
        "On", "KeyRangeHigh", "KeyRangeLow", "VelocityRangeHigh", "VelocityRangeLow",
        "StartTrigger", "DSP", "ReverbSend", "ChorusSend", "DelaySend", "OctaveShift",
        "CoarseTune", "FineTune", "PitchKeyFollow", "PitchKeyFollowBase", "PitchSplitShift",
        "PitchLFOLayerDepth", "PitchEnvInitialLevel", "PitchEnvAttackLevel", "PitchEnvAttackTime",
        "PitchEnvDecayLevel", "PitchEnvDecayTime", "PitchEnvReleaseLevel", "PitchEnvReleaseTime",
        "FilterType", "Cutoff", "Resonance", "FilterVelocitySence", "FilterEnvDepth",
        "FilterDecayTimeKeyFollow", "FilterHighKeyFollow", "FilterHighKeyFollowBase",
        "FilterLowKeyFollow", "FilterLowKeyFollowBase", "FilterLFOLayerDepth",
        "FilterEnvInitialLevel", "FilterEnvAttackLevel", "FilterEnvAttackTime",
        "FilterEnvDecay1Level", "FilterEnvDecay1Time", "FilterEnvDecay2Level",
        "FilterEnvDecay2Time", "FilterEnvDecay3Level", "FilterEnvDecay3Time",
        "FilterEnvRelease1Level", "FilterEnvRelease1Time", "FilterEnvRelease2Level",
        "FilterEnvRelease2Time", "AmpVolume", "AmpPan", "AmpVelocitySence",
        "AmpDecayTimeKeyFollow", "AmpHighKeyFollow", "AmpHighKeyFollowBase", "AmpLowKeyFollow",
        "AmpLowKeyFollowBase", "AmpLFOLayerDepth", "AmpEnvInitialLevel", "AmpEnvAttackLevel",
        "AmpEnvAttackTime", "AmpEnvDecay1Level", "AmpEnvDecay1Time", "AmpEnvDecay2Level",
        "AmpEnvDecay2Time", "AmpEnvDecay3Level", "AmpEnvDecay3Time", "AmpEnvRelease1Level",
        "AmpEnvRelease1Time", "AmpEnvRelease2Time"};

// Links a name in layerShowOrder to its entry in layerItems by an exact, case-sensitive
// comparison, scanning from the front.
const LayerItem *layerItem(const char *name)
{
    for (const LayerItem &item : layerItems)
        if (qstrcmp(item.name, name) == 0)
            return &item;
    // resetHexUIValue skips a name that gives null, so a misspelt entry in layerShowOrder shows up
    // only as a control that isn't refreshed.
    return nullptr;
}

// A getter leaves its outputs alone when the tone holds no listed value: those read 0.
void readLayerItem(Page &page, const LayerItem &item, int layer, int &first, int &second)
{
    // Both outputs are cleared before the call because the caller's variables may hold anything.
    // For the Value and Env shapes, second stays 0.
    first = 0;
    second = 0;
    switch (item.shape) {
    case LayerItem::Value:
        (page.*item.getValue)(layer, &first);
        break;
    case LayerItem::Key:
        (page.*item.getKey)(layer, &first, &second);
        break;
    case LayerItem::Env:
        (page.*item.getEnv)(layer, item.step, &first);
        break;
    }
}

// The tone-wide controls of the hex-layer tab and the LFO tab, with the parameter each
// shows and the rule from the held value to the shown one.
struct HexRow
{
    // The object name by which pageChild finds the control. It is looked up anew on each fill and
    // each save, so it must match the name in the form.
    const char *control;
    // The key in the last edit status, used without a layer prefix since the value belongs to the
    // whole tone.
    const char *key;
    PS::Category category;
    unsigned short psId;
    // A value of 0 or more selects the getParameter overload that takes an element. The three
    // pitch lock rows use this to read elements 0, 1 and 2 of the same parameter, 47.
    int element; // -1: none
    // Applied only to values read from the tone. Stored values were taken from the controls and
    // are already in the shown form.
    enum Rule { Direct, UpTo1, UpTo2, Depth } rule;
};

// The order of the rows is the order in which the controls are filled, and so the order in which
// their change slots run; it is also the order of storing.
const HexRow hexRows[] = {
        {"hexModeComboBox", "hexMode", PS::LAYERTONE, 48, -1, HexRow::UpTo2},
        {"hexVolumeSpinBox", "hexVolume", PS::LAYERTONE, 45, -1, HexRow::Direct},
        {"hexKeyOffVelocityModeComboBox", "hexKeyOffVelocityMode", PS::TONE, 38, -1, HexRow::UpTo2},
        {"hexLegatoComboBox", "hexLegato", PS::TONE, 95, -1, HexRow::UpTo1},
        {"hexPitchBendModeComboBox", "hexPitchBendMode", PS::TONE, 105, -1, HexRow::UpTo1},
        {"hexReverbSendSpinBox", "hexReverbSend", PS::TONE, 50, -1, HexRow::Direct},
        {"hexChorusSendSpinBox", "hexChorusSend", PS::TONE, 49, -1, HexRow::Direct},
        {"hexDelaySendSpinBox", "hexDelaySend", PS::TONE, 51, -1, HexRow::Direct},
        {"hexDetuneSpinBox", "hexDetune", PS::LAYERTONE, 46, -1, HexRow::Direct},
        {"hexPitchLockLayer12ComboBox", "hexPitchLockLayer12", PS::LAYERTONE, 47, 0, HexRow::UpTo1},
        {"hexPitchLockLayer34ComboBox", "hexPitchLockLayer34", PS::LAYERTONE, 47, 1, HexRow::UpTo1},
        {"hexPitchLockLayer56ComboBox", "hexPitchLockLayer56", PS::LAYERTONE, 47, 2, HexRow::UpTo1},
        {"hexStretchTuneComboBox", "hexStretchTune", PS::TONE, 73, -1, HexRow::Direct},
        {"hexPortamentoModeComboBox", "hexPortamentoMode", PS::TONE, 94, -1, HexRow::UpTo2},
        {"hexPortamentoTimeSpinBox", "hexPortamentoTime", PS::TONE, 93, -1, HexRow::Direct},
        {"hexChromaticComboBox", "hexChromatic", PS::TONE, 99, -1, HexRow::UpTo1},
        {"hexPanPositionComboBox", "hexPanPosition", PS::TONE, 76, -1, HexRow::UpTo1},
        {"hexDynamicPanningComboBox", "hexDynamicPanning", PS::TONE, 75, -1, HexRow::UpTo1},
};

// The hex-layer tone's own LFO; the after-touch depths have no control.
const HexRow lfoRows[] = {
        {"lfoPitchFormComboBox", "lfoPitchForm", PS::LAYERTONE, 49, -1, HexRow::Direct},
        {"lfoPitchRateSpinBox", "lfoPitchRate", PS::LAYERTONE, 50, -1, HexRow::Direct},
        {"lfoPitchDepthSpinBox", "lfoPitchDepth", PS::LAYERTONE, 53, -1, HexRow::Depth},
        {"lfoPitchDelaySpinBox", "lfoPitchDelay", PS::LAYERTONE, 51, -1, HexRow::Direct},
        {"lfoPitchRiseSpinBox", "lfoPitchRise", PS::LAYERTONE, 52, -1, HexRow::Direct},
        {"lfoPitchModDepthSpinBox", "lfoPitchModDepth", PS::LAYERTONE, 54, -1, HexRow::Direct},
        {"lfoFilterAmpFormComboBox", "lfoFilterAmpForm", PS::LAYERTONE, 56, -1, HexRow::Direct},
        {"lfoFilterAmpRateSpinBox", "lfoFilterAmpRate", PS::LAYERTONE, 57, -1, HexRow::Direct},
        {"lfoFilterDepthSpinBox", "lfoFilterDepth", PS::LAYERTONE, 60, -1, HexRow::Depth},
        {"lfoFilterDelaySpinBox", "lfoFilterDelay", PS::LAYERTONE, 58, -1, HexRow::Direct},
        {"lfoFilterRiseSpinBox", "lfoFilterRise", PS::LAYERTONE, 59, -1, HexRow::Direct},
        {"lfoFilterModDepthSpinBox", "lfoFilterModDepth", PS::LAYERTONE, 61, -1, HexRow::Direct},
        {"lfoAmpDepthSpinBox", "lfoAmpDepth", PS::LAYERTONE, 65, -1, HexRow::Depth},
        {"lfoAmpDelaySpinBox", "lfoAmpDelay", PS::LAYERTONE, 63, -1, HexRow::Direct},
        {"lfoAmpRiseSpinBox", "lfoAmpRise", PS::LAYERTONE, 64, -1, HexRow::Direct},
        {"lfoAmpModDepthSpinBox", "lfoAmpModDepth", PS::LAYERTONE, 66, -1, HexRow::Direct},
};

// Turns a parameter as the tone holds it into a spin box value or combo box index. The UpTo rules
// send a value outside their range to entry 0, so that a combo box isn't given an index beyond the
// entries the rule allows.
int shownValue(const HexRow &row, uint held)
{
    switch (row.rule) {
    case HexRow::UpTo1:
        // Only an exact 1 selects entry 1; a held 2 or 127 shows entry 0, just as 0 does.
        return held == 1 ? 1 : 0;
    case HexRow::UpTo2:
        // 0, 1 and 2 pass unchanged, while 3 and above fall back to 0.
        return held <= 2 ? int(held) : 0;
    case HexRow::Depth:
        // The tone holds depths with an offset of 128: a held 128 shows 0, 100 shows -28 and 255
        // shows 127. The conversion to int comes before the subtraction, as an unsigned difference
        // would wrap for values below 128.
        return int(held) - 128;
    default:
        return int(held);
    }
}

// Sets a spin box's value or a combo box's index; its change slot runs as for the user.
void showInControl(QWidget *control, int value)
{
    // The cast of a null pointer gives null, so a control that wasn't found is passed over without
    // a check at the call. Qt emits the change signal only if the value really differs, so showing
    // the value already there runs no slot.
    if (auto *spin = qobject_cast<QSpinBox *>(control))
        spin->setValue(value);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentIndex(value);
}

// Converts a layer index to its store prefix: 0 gives "layer1" and 5 gives "layer6". Wave keys
// extend the same prefix, as in "layer1wave2DataPath".
QString layerPrefix(int layer) { return QStringLiteral("layer") + QString::number(layer + 1); }

} // namespace

// Finds the control of a single-valued layer item by trying both name endings,
// "layerCutoffSpinBox" before "layerCutoffComboBox" for Cutoff. Key pairs have two combo boxes and
// are looked up in resetHexUIValue instead.
QWidget *ToneEditorWidgetForPublish::layerControl(const QString &name) const
{
    const QString stem = QStringLiteral("layer") + name;
    if (auto *spin = pageChild<QSpinBox *>(stem + QLatin1String("SpinBox")))
        return spin;
    return pageChild<QComboBox *>(stem + QLatin1String("ComboBox"));
}

// Fills either the tone-wide rows or the LFO rows; the flag lfo picks the table. The tone is read
// in both modes, because its value is the fallback for a key the store lacks.
void ToneEditorWidgetForPublish::fillHexRows(bool fromLastEditStatus, bool lfo)
{
    const auto fill = [&](const HexRow &row) {
        // Starts at 0 so that a defined value is shown even if the call below writes nothing into
        // it.
        uint held = 0;
        if (row.element < 0)
            toneEditDelegate.getParameter(held, row.category, 0, row.psId, false);
        else
            toneEditDelegate.getParameter(held, row.category, 0, row.psId, uchar(row.element),
                                          false);
        int value = shownValue(row, held);
        // The converted tone value is the default, and a stored value replaces it without passing
        // through shownValue. Converting it again would shift a depth twice: a stored -28 would
        // become -156.
        if (fromLastEditStatus)
            value = lastEditStatus.value(QLatin1String(row.key), value).toInt();
        showInControl(pageChild<QWidget *>(QLatin1String(row.control)), value);
    };
    if (lfo)
        for (const HexRow &row : lfoRows)
            fill(row);
    else
        for (const HexRow &row : hexRows)
            fill(row);
}

// Brings the button and currentLayer to the first layer together. currentLayer is set even when
// the button isn't found, since the other methods index by it.
void ToneEditorWidgetForPublish::makeLayer1Current()
{
    if (auto *layer1 = pageChild<QRadioButton *>(QStringLiteral("layer1SelectRadioButton"))) {
        // Keeps the button's own signals from its slots while it is checked, so this doesn't run
        // as a layer switch made by the user. The block ends with the enclosing braces.
        const QSignalBlocker block(layer1);
        layer1->setChecked(true);
    }
    currentLayer = 0;
}

// Sets up the page in a fixed order: first layer, wave controls, tone-wide rows, stored layer
// values, LFO rows, and last the layer controls. The final step reads the tone back, so it has to
// follow everything that may write a layer value.
void ToneEditorWidgetForPublish::resetHexLayerParameters(bool fromLastEditStatus)
{
    // A new tone may be started while another layer is shown: the handlers below would
    // write that layer.
    makeLayer1Current();

    // A default-constructed placement supplies the starting values, so the wave controls agree
    // with what the data model gives a wave nobody has edited.
    const WavePlacement defaults;
    if (auto *w = pageChild<QSpinBox *>(QStringLiteral("layerWaveVolumeSpinBox")))
        w->setValue(defaults.ampOffset);
    // A key number is split into a name index within the octave and an octave index: 61 gives name
    // 1 and octave 5, since 5 * 12 + 1 = 61.
    if (auto *w = pageChild<QComboBox *>(QStringLiteral("layerWaveOriginalKeyNameComboBox")))
        w->setCurrentIndex(defaults.originalKey % 12);
    if (auto *w = pageChild<QComboBox *>(QStringLiteral("layerWaveOriginalKeyOctaveComboBox")))
        w->setCurrentIndex(defaults.originalKey / 12);
    if (auto *w = pageChild<QSpinBox *>(QStringLiteral("layerWaveFineTuneSpinBox")))
        w->setValue(Cent(qint16(defaults.pitchKeyCent)));
    if (auto *w = pageChild<QComboBox *>(QStringLiteral("layerWaveImportChannelComboBox")))
        w->setCurrentIndex(int(defaults.convertChannel));

    // The rows are filled inside fillThroughHandlers, which receives the filling as a callback and
    // passes it the source to use.
    fillThroughHandlers(fromLastEditStatus,
                        [this](bool fromStore) { fillHexRows(fromStore, false); });
    // Without the last edit status there is nothing to restore, and the layers keep the values the
    // tone has at this point.
    if (fromLastEditStatus)
        restoreHexLayerValues();
    fillThroughHandlers(fromLastEditStatus,
                        [this](bool fromStore) { fillHexRows(fromStore, true); });
    // Shows layer index 0, which matches the layer made current at the top.
    resetHexUIValue(0);
}

// Writes the stored layer values straight to the tone through the setters, not through the
// controls. The controls show one layer at a time, whereas the setters take the layer as an
// argument and so reach all six.
void ToneEditorWidgetForPublish::restoreHexLayerValues()
{
    for (int layer = 0; layer < Layers; ++layer) {
        const QString prefix = layerPrefix(layer);
        for (const LayerItem &item : layerItems) {
            // A pair has no key under its bare name, so its presence is tested by the name half:
            // "layer3KeyRangeLowName" for layer index 2. A layer value whose key is absent is left
            // as the tone has it.
            const QString first = prefix + QLatin1String(item.name)
                    + (item.shape == LayerItem::Key ? QLatin1String("Name") : QLatin1String());
            // The first key of a group decides; a missing octave reads as 0.
            if (!lastEditStatus.contains(first))
                continue;
            const int value = lastEditStatus.value(first).toInt();
            switch (item.shape) {
            case LayerItem::Value:
                (this->*item.setValue)(layer, value);
                break;
            case LayerItem::Key: {
                const QString octave = prefix + QLatin1String(item.name) + QLatin1String("Octave");
                (this->*item.setTriple)(layer, value, lastEditStatus.value(octave, 0).toInt());
                break;
            }
            // The step comes from the table, as the store holds only the value:
            // "layer3PitchEnvAttackLevel" leads to setLayerPitchEnvLevel(2, 1, value).
            case LayerItem::Env:
                (this->*item.setTriple)(layer, item.step, value);
                break;
            }
        }
    }
}

// Shows one layer's values, read from the tone, in the layer controls. The controls' slots write
// to the current layer, so the argument must be that layer; otherwise one layer's values would be
// written into another.
void ToneEditorWidgetForPublish::resetHexUIValue(int layer)
{
    for (const char *name : layerShowOrder) {
        const LayerItem *item = layerItem(name);
        if (!item)
            continue;
        int first = 0;
        int second = 0;
        // Each value is read just before it is shown, so it includes whatever the slots of the
        // controls shown earlier have changed.
        readLayerItem(*this, *item, layer, first, second);
        if (item->shape == LayerItem::Key) {
            // A pair is shown in two combo boxes, for instance "layerKeyRangeLowNameComboBox" and
            // "layerKeyRangeLowOctaveComboBox", so the two slots run one after the other.
            const QString stem = QStringLiteral("layer") + QLatin1String(name);
            showInControl(pageChild<QComboBox *>(stem + QLatin1String("NameComboBox")), first);
            showInControl(pageChild<QComboBox *>(stem + QLatin1String("OctaveComboBox")), second);
        } else {
            showInControl(layerControl(QLatin1String(name)), first);
        }
    }
}

// Writes the section in the order waves, tone-wide rows, layer values, LFO rows. Waves come from
// layerWaveLists and layer values from the tone, so both cover all the layers, while the rows come
// from the controls.
void ToneEditorWidgetForPublish::saveHexLayerLastEditStatus()
{
    // Changes on the shown layer since the last layer switch count too.
    saveLayerWaveParameter(currentLayer);
    for (int layer = 0; layer < Layers; ++layer) {
        const QList<LayerWave> &list = layerWaveLists[layer];
        // Waves are numbered from 1 in each layer without gaps. restoreHexLayerWaves relies on
        // this, as it stops at the first number without a DataPath.
        int number = 0;
        for (const LayerWave &wave : list) {
            const QString prefix = layerPrefix(layer) + QStringLiteral("wave")
                    + QString::number(++number);
            lastEditStatus.setValue(prefix + QStringLiteral("DataPath"), wave.dataPath);
            storeConversion(prefix, wave.sourcePath, wave.sourceFormat);
            lastEditStatus.setValue(prefix + QStringLiteral("KeyLow"), wave.range.keyLow);
            lastEditStatus.setValue(prefix + QStringLiteral("KeyHigh"), wave.range.keyHigh);
            // The narrow integer members are widened to int before storing, to match the toInt
            // with which storedWaveParameter reads them.
            lastEditStatus.setValue(prefix + QStringLiteral("Volume"), int(wave.parameter.volume));
            lastEditStatus.setValue(prefix + QStringLiteral("OriginalKeyName"),
                                    int(wave.parameter.originalKeyName));
            lastEditStatus.setValue(prefix + QStringLiteral("OriginalKeyOctave"),
                                    int(wave.parameter.originalKeyOctave));
            lastEditStatus.setValue(prefix + QStringLiteral("Cent"), int(wave.parameter.cent));
            lastEditStatus.setValue(prefix + QStringLiteral("ImportChannel"),
                                    int(wave.parameter.importChannel));
        }
    }
    // Takes a pointer and a count so that one body serves both tables, whose lengths differ. A row
    // whose control yields no value isn't written, and a value already under its key stays.
    const auto storeControls = [this](const HexRow *rows, int count) {
        for (int i = 0; i < count; ++i) {
            int value = 0;
            if (controlValue(pageChild<QWidget *>(QLatin1String(rows[i].control)), value))
                lastEditStatus.setValue(QLatin1String(rows[i].key), value);
        }
    };
    storeControls(hexRows, int(std::size(hexRows)));
    for (int layer = 0; layer < Layers; ++layer) {
        const QString prefix = layerPrefix(layer);
        for (const LayerItem &item : layerItems) {
            int first = 0;
            int second = 0;
            // Read from the tone, because the controls hold only the shown layer. An item the tone
            // has no listed value for is stored as 0.
            readLayerItem(*this, item, layer, first, second);
            const QString key = prefix + QLatin1String(item.name);
            if (item.shape == LayerItem::Key) {
                lastEditStatus.setValue(key + QStringLiteral("Name"), first);
                lastEditStatus.setValue(key + QStringLiteral("Octave"), second);
            } else {
                lastEditStatus.setValue(key, first);
            }
        }
    }
    storeControls(lfoRows, int(std::size(lfoRows)));
}

// Rebuilds a wave's settings from the keys under the given prefix, the counterpart of the wave
// loop in saveHexLayerLastEditStatus. A missing key reads as 0, and values are narrowed to the
// member types, so they are expected to fit: -128 to 127 for the qint8 ones.
ToneEditorWidgetForPublish::UIWaveParameter
ToneEditorWidgetForPublish::storedWaveParameter(const QString &prefix, bool importChannel)
{
    const auto number = [&](const char *suffix) {
        return lastEditStatus.value(prefix + QLatin1String(suffix), 0).toInt();
    };
    UIWaveParameter parameter;
    parameter.volume = qint16(number("Volume"));
    parameter.originalKeyName = qint8(number("OriginalKeyName"));
    parameter.originalKeyOctave = qint8(number("OriginalKeyOctave"));
    parameter.cent = qint16(number("Cent"));
    // When the caller doesn't ask for the import channel, the member keeps the value a new
    // UIWaveParameter starts with.
    if (importChannel)
        parameter.importChannel = qint8(number("ImportChannel"));
    return parameter;
}

// Rebuilds the waves layer by layer by using the page as a workspace: load a layer, add its stored
// waves as areas, then save the layer back. The page holds the areas of one layer at a time, so
// the three steps must stay together for each layer.
void ToneEditorWidgetForPublish::restoreHexLayerWaves()
{
    // Filled by two arg calls, the layer first and then the wave: layer index 1 and wave 3 give
    // "layer2wave3", the same prefix that the saving code builds.
    const QString wave = QStringLiteral("layer%1wave%2");
    for (int layer = 0; layer < Layers; ++layer) {
        loadLayerWaveParameter(layer);
        for (int j = 1; lastEditStatus.contains(wave.arg(layer + 1).arg(j) + QStringLiteral("DataPath"));
             ++j) {
            const QString prefix = wave.arg(layer + 1).arg(j);
            const auto number = [&](const char *suffix) {
                return lastEditStatus.value(prefix + QLatin1String(suffix), 0).toInt();
            };
            // Only the two key limits are stored. The last two members get the same fixed values
            // here as in loadHexLayerToneFile.
            WaveArea::KeyVelocityRange range {number("KeyLow"), number("KeyHigh"), 116, 127};
            // The settings are filed under the new area's pointer. If no area comes back, that
            // wave is left out and the loop goes on with the next number.
            if (WaveArea *area = addStoredWaveArea(range, prefix))
                uiWaveParameters.insert(area, storedWaveParameter(prefix, true));
        }
        // Has to run before the next layer is loaded, as it moves the areas just added, with their
        // settings, into this layer's list.
        saveLayerWaveParameter(layer);
    }
    // The loop ends on the last layer, so the first one is put back on the page.
    loadLayerWaveParameter(0);
}

// Sorts the tone's waves into the per-layer lists and then refreshes the page from the tone alone.
// Waves are appended without emptying the lists, so entries already there stay in front of the new
// ones.
void ToneEditorWidgetForPublish::loadHexLayerToneFile()
{
    const std::vector<WavePlacement> placements = toneEditDelegate.getWavePlacements();
    for (const WavePlacement &placement : placements) {
        // The tone model names layers 0..5 only; anything else has no list to go to.
        if (placement.splitIndex >= Layers)
            continue;
        LayerWave wave;
        wave.range = {placement.waveSplitKeyLow, placement.waveSplitKeyHigh, 116, 127};
        wave.dataPath = QUrl::fromLocalFile(placement.getWaveFilePath());
        wave.facts = placement.facts;
        wave.parameter.volume = qint16(placement.ampOffset);
        // The same split as for the default key: an original key of 69 gives name 9 and octave 5.
        wave.parameter.originalKeyName = qint8(placement.originalKey % 12);
        wave.parameter.originalKeyOctave = qint8(placement.originalKey / 12);
        wave.parameter.cent = qint16(Cent(qint16(placement.pitchKeyCent)));
        wave.parameter.importChannel = qint8(placement.convertChannel);
        layerWaveLists[placement.splitIndex].append(wave);
    }
    // Comes after the loop so that the shown layer's list is complete. Saving the page's waves
    // before this load would put the old page contents over the list just built.
    loadLayerWaveParameter(currentLayer);
    fillHexRows(false, false);
    fillHexRows(false, true);
    // The layer selection isn't reset here, unlike in resetHexLayerParameters, so the values and
    // the waves are both shown for the layer already current.
    resetHexUIValue(currentLayer);
}

} // namespace nuv::velk::gui
