/*
 * Edits one oscillator of a layer tone: it binds the controls to parameters in the oscillator's
 * block, converts values where the control and the stored data differ, and copies, pastes and
 * folds sections. Loading passes through reloadWidget() and edits through
 * setPsDataValueFromParts(), so a conversion in one needs its inverse in the other. The published
 * variant adds the choice of a split by UI number: it stores the choice, asks the keyboard which
 * split resulted and, if the keyboard's setting asks for it, loads that split's row of start
 * values. These go into a temporary SPLIT container, from which assignSplitEnvelope() scales them
 * into the oscillator's parameters.
 */
#include "LayerToneOscUnitWidget.h"

#include "DeveloperLog.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardInfo.h"
#include "LayerToneEditorWidget.h"
#include "MessageDialog.h"
#include "PartsSyncButton.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsUtility.h"
#include "Styles.h"
#include "ToneEnvGraphWidgetSub.h"
#include "ui_LayerToneOscUnitWidget.h"

#include <QDebug>
#include <QFile>
#include <QHBoxLayout>
#include <QMutex>

#include <functional>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::data::KeyboardInfo;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsDataConverter;

namespace {

// LAYERTONE parameter ids of one oscillator.
enum : unsigned int {
    OnOff = 0,
    SplitNumber = 1,
    SplitUiNumber = 2,
    PitchKey = 15,
    PitchCent = 16,
    PitchEnvLevel = 20,
    PitchEnvTime = 21,
    FilterType = 23,
    FilterCutoff = 24,
    FilterResonance = 25,
    FilterEnvLevel = 30,
    FilterEnvTime = 31,
    AmpVolume = 32,
    AmpPan = 33,
    AmpEnvLevel = 37,
    AmpEnvTime = 38,
};

// SPLIT parameter ids read by the split assignment.
enum : unsigned int {
    SplitPitchKey = 0,
    SplitPitchCent = 1,
    SplitPitchEnvLevel = 3,
    SplitPitchEnvRate = 4,
    SplitFilterType = 13,
    SplitResonance = 14,
    SplitCutoff = 15,
    SplitTvfLevel = 45,
    SplitTvfRate = 46,
    SplitTvaLevel = 47,
    SplitTvaRate = 48,
};

constexpr int PitchCentOffset = 256; // the offset of PsDataConverter::PitchCent
constexpr int SpecInitByWave = 58;
// One row holds 5 single values, 3 rates and 3 levels for pitch, then 7 rates and 7 levels each
// for filter and amp: 5 + 6 + 14 + 14 = 39.
constexpr int InitByWaveFields = 39;

// With no keyboard known the answer is true, so the fuller set of controls is shown.
bool modelHasHighKeyFollow()
{
    return !KeyboardInfo::sm_nowKeyboard || KeyboardInfo::sm_nowKeyboard->hasOscillatorRangeParts();
}

// Maps a split pitch level centred on 8192 to a layer tone level centred on 256, at a sixteenth of
// the scale. 8192 gives 256, 4096 gives 0 and 12287 gives 511; levels beyond these two ends are
// clamped.
int pitchLevelFromSplit(int level)
{
    return qBound(0, ((level - 8192) >> 4) + 256, 511);
}

} // namespace

LayerToneOscUnitWidget::LayerToneOscUnitWidget(int oscillator, LayerToneEditorWidget *owner)
    : EditorWidgetBase(owner)
    , ui(new Ui_LayerToneOscUnitWidget)
    , m_oscillator(oscillator)
    , m_page(owner)
{
    ui->setupUi(this);
    m_savedInitByWave = true;
    QFont font = nuv::lodge::gui::fixedWidthFont();
    for (LookupComboBox *combo : {ui->pitchKeyFollowBase, ui->ampKeyFollowBase,
                                  ui->ampHighKeyFollowBase, ui->filterKeyFollowBase,
                                  ui->filterHighKeyFollowBase})
        combo->setWidgetFont(font);
}

LayerToneOscUnitWidget::~LayerToneOscUnitWidget() { delete ui; }

PS::Category LayerToneOscUnitWidget::category() const { return PS::LAYERTONE; }

unsigned int LayerToneOscUnitWidget::splitNumberPsId() const { return SplitNumber; }

QWidget *LayerToneOscUnitWidget::contentsWidget() const { return ui->oscWidget; }

void LayerToneOscUnitWidget::initialize()
{
    ui->oscBase->setTitle(QStringLiteral("Osc %1").arg(m_oscillator + 1));
    const Block base {static_cast<unsigned short>(m_oscillator)};

    setupParts(ui->pitchKey, PitchKey, base, 0);
    const int keyOffset = ui->pitchKey->displayOffset();
    // Two octaves either way around the displayed centre: with an offset of 64 the range is 40 to
    // 88.
    ui->pitchKey->setRange(keyOffset - 24, keyOffset + 24);
    ui->pitchKey->updateMoveRange();

    setupParts(ui->pitchCent, PitchCent, base, 0);
    ui->pitchCent->setDisplayOffset(PitchCentOffset);
    // The control runs from 0 to 511 with 256 as its centre, because it cannot show the signed
    // stored value directly. reloadWidget() adds the same offset.
    ui->pitchCent->setRange(0, 2 * PitchCentOffset - 1);
    ui->pitchCent->updateMoveRange();

    const struct
    {
        EditorPartsDial2 *dial;
        unsigned int id;
    } depths[] = {{ui->pitchLFODepth, 12}, {ui->filterLFODepth, 13}, {ui->ampLFODepth, 14}};
    // The depth dials work at half the stored resolution. If the maximum is 127 after
    // setupParts(), the dial runs from 0 to 63. Loading halves the stored value and storing
    // doubles it, so the three places must change together.
    for (const auto &d : depths) {
        setupParts(d.dial, d.id, base, 0);
        d.dial->setRange(0, d.dial->maximum() / 2);
        d.dial->updateMoveRange();
    }

    PsAllParameterHandler::registerPreferentialParam({PS::LAYERTONE, SplitNumber});
    setupParts(ui->onoff, OnOff, base, 0);
    ui->splitNumber_longStyle->hide();

    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } oscBindings[] = {
            {ui->splitUiNumber, SplitUiNumber},  {ui->pan, AmpPan},
            {ui->volume, AmpVolume},             {ui->reverbSend, 9},
            {ui->chorusSend, 10},                {ui->delaySend, 11},
            {ui->keyRangeLow, 4},                {ui->keyRangeHigh, 5},
            {ui->velocityRangeLow, 6},           {ui->velocityRangeHigh, 7},
            {ui->pronounciationKeyOff, 3},       {ui->pitchOctaveShift, 17},
            {ui->pitchSplitShift, 22},           {ui->pitchKeyFollowBase, 19},
            {ui->pitchKeyFollow, 18},            {ui->filterType, FilterType},
            {ui->filterCutoff, FilterCutoff},    {ui->filterResonance, FilterResonance},
            {ui->filterTouchSense, 26},          {ui->filterEnvelopeDepth, 29},
            {ui->filterKeyFollowBase, 28},       {ui->filterKeyFollow, 27},
            {ui->ampTouchSense, 34},             {ui->ampKeyFollowBase, 36},
            {ui->ampKeyFollow, 35},              {ui->dspButton, 8},
    };
    for (const auto &b : oscBindings) {
        setupParts(b.parts, b.id, base, 0);
        if (b.parts == ui->pronounciationKeyOff)
            ui->pronounciationKeyOff->setTitle(QStringLiteral("Start Trigger"));
    }

    // Binds one envelope's steps, with the block {oscillator, step} for each control. Step 0 has a
    // level but no time, so times start at step 1. The last level is bound only when lastLevel is
    // set. The nested choices turn the level id into the envelope number that envelopeControl()
    // expects: 0 pitch, 1 filter, 2 amp.
    auto bindSteps = [&](unsigned int levelId, unsigned int timeId, int steps, bool lastLevel) {
        for (int s = 0; s < steps; ++s) {
            const Block block {base[0], static_cast<unsigned short>(s)};
            if (s > 0)
                setupParts(envelopeControl(s, levelId == PitchEnvLevel   ? 0
                                                  : levelId == FilterEnvLevel ? 1
                                                                              : 2,
                                           false),
                           timeId, block, 0);
            if (s < steps - 1 || lastLevel)
                setupParts(envelopeControl(s, levelId == PitchEnvLevel   ? 0
                                                  : levelId == FilterEnvLevel ? 1
                                                                              : 2,
                                           true),
                           levelId, block, 0);
        }
    };
    bindSteps(PitchEnvLevel, PitchEnvTime, 4, true);
    setupParts(ui->filterHighKeyFollowBase, 40, base, 0);
    setupParts(ui->filterHighKeyFollow, 39, base, 0);
    setupParts(ui->ampHighKeyFollowBase, 42, base, 0);
    setupParts(ui->ampHighKeyFollow, 41, base, 0);
    bindSteps(FilterEnvLevel, FilterEnvTime, 7, true);
    // The amp envelope has no control for the level of its last step, so binding stops at step 5
    // for levels, while times go on to step 6.
    bindSteps(AmpEnvLevel, AmpEnvTime, 7, false);

    auto *pitchLayout = new QHBoxLayout;
    auto *filterLayout = new QHBoxLayout;
    auto *ampLayout = new QHBoxLayout;
    auto *pitchGraph = new LayerTonePitchEnvGraphWidgetSub(this);
    auto *filterGraph = new LayerToneFilterEnvGraphWidgetSub(this);
    auto *ampGraph = new LayerToneAmpEnvGraphWidgetSub(this);
    initializeSubUnit(pitchGraph);
    initializeSubUnit(filterGraph);
    initializeSubUnit(ampGraph);
    pitchLayout->addWidget(pitchGraph);
    filterLayout->addWidget(filterGraph);
    ampLayout->addWidget(ampGraph);
    // setLayout() hands the graph to the placeholder widget, which becomes its Qt parent in place
    // of this unit.
    ui->pitchEnvelopeGraph->setLayout(pitchLayout);
    ui->filterEnvelopeGraph->setLayout(filterLayout);
    ui->ampEnvelopeGraph->setLayout(ampLayout);

    ui->splitNumber_longStyle->category = PS::SPLIT;
    ui->splitNumber_longStyle->connectSlot(this, SIGNAL(otherEditorRequired(int, QString)));

    QFont font = nuv::lodge::gui::fixedWidthFont();
    ui->keyRangeLow->setWidgetFont(font);
    ui->keyRangeHigh->setWidgetFont(font);

    const QString name = QStringLiteral("Osc %1").arg(m_oscillator + 1);
    addContextMenuItem(QStringLiteral("Copy %1").arg(name), SLOT(copyOscBlock()), this);
    addContextMenuItem(QStringLiteral("Paste %1").arg(name), SLOT(pasteOscBlock()), this);

    // The oscillator number serves as the group name under which this unit's parts are registered.
    // This comes after the bindings above, so the parts they set up can be in the list. Without a
    // synchronizer there is no button, and m_syncButton has to be tested before use.
    if (PartsSynchronizer *sync = synchronizer()) {
        const QString group = QString::number(m_oscillator);
        m_syncButton = new PartsSyncButton(sync, group, this);
        ui->syncButtonBase->layout()->addWidget(m_syncButton);
        sync->syncControllers.append(m_syncButton);
        sync->registerPartsList(partsList(), group, true);
        m_syncButton->setOnOff(false);
    }

    // A connection by SIGNAL and SLOT text is checked at run time only. The argument types must be
    // spelled as in the declarations, namespaces included, or the slot is never called and the
    // compiler says nothing.
    if (PsDataContainer *c = psData())
        connect(c,
                SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint,
                               nuv::lodge::sysex::BlockNumber, uint)),
                this,
                SLOT(onChangedPsData(nuv::lodge::sysex::PS::Category, uint,
                                     nuv::lodge::sysex::BlockNumber, uint)));

    // The three sections start folded. foldSection() takes a minimum height of 0 as the sign for
    // this, so the minimum must be set as well as the maximum.
    for (QWidget *w : {ui->pitchEnvelopeWidget, ui->filterEnvelopeWidget, ui->ampEnvelopeWidget}) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(0);
    }

    // Without the high key follow there is a single key follow, so its labels lose the wording
    // that told the two apart.
    if (!modelHasHighKeyFollow()) {
        for (QWidget *w : {ui->filterHighKeyFollowWidget, ui->filterHighKeyFollowBaseWidget,
                           ui->ampHighKeyFollowWidget, ui->ampHighKeyFollowBaseWidget})
            w->hide();
        ui->filterKeyFollowLabel->setText(QStringLiteral("Key Follow"));
        ui->ampKeyFollowLabel->setText(QStringLiteral("Key Follow"));
        ui->filterKeyFollowBaseLabel->setText(QStringLiteral("KeyFollow\nBase"));
        ui->ampKeyFollowBaseLabel->setText(QStringLiteral("KeyFollow\nBase"));
    }
}

// Finds the control for a step and envelope, and returns null where none exists: a negative step,
// a step past the end, an unknown envelope, the time of step 0 or the last amp level. Callers that
// may ask for such a place have to test the result.
EditorPartsMixin *LayerToneOscUnitWidget::envelopeControl(int step, unsigned int envelope,
                                                         bool level) const
{
    // [envelope][step] = {time, level}
    EditorPartsMixin *const pitch[4][2] = {{nullptr, ui->pitchInitLevel},
                                           {ui->pitchAttackTime, ui->pitchAttackLevel},
                                           {ui->pitchDecayTime, ui->pitchDecayLevel},
                                           {ui->pitchReleaseTime, ui->pitchReleaseLevel}};
    EditorPartsMixin *const filter[7][2] = {{nullptr, ui->filterInitLevel},
                                            {ui->filterAttackTime, ui->filterAttackLevel},
                                            {ui->filterDecay1Time, ui->filterDecay1Level},
                                            {ui->filterDecay2Time, ui->filterDecay2Level},
                                            {ui->filterDecay3Time, ui->filterDecay3Level},
                                            {ui->filterRelease1Time, ui->filterRelease1Level},
                                            {ui->filterRelease2Time, ui->filterRelease2Level}};
    // The second entry of the last row is null because the final amp level has no control.
    EditorPartsMixin *const amp[7][2] = {{nullptr, ui->ampInitLevel},
                                         {ui->ampAttackTime, ui->ampAttackLevel},
                                         {ui->ampDecay1Time, ui->ampDecay1Level},
                                         {ui->ampDecay2Time, ui->ampDecay2Level},
                                         {ui->ampDecay3Time, ui->ampDecay3Level},
                                         {ui->ampRelease1Time, ui->ampRelease1Level},
                                         {ui->ampRelease2Time, nullptr}};
    const int column = level ? 1 : 0;
    if (step < 0)
        return nullptr;
    switch (envelope) {
    case 0:
        return step < 4 ? pitch[step][column] : nullptr;
    case 1:
        return step < 7 ? filter[step][column] : nullptr;
    case 2:
        return step < 7 ? amp[step][column] : nullptr;
    default:
        return nullptr;
    }
}

// Gives a graph-friendly number for one envelope point, read from the data and not from the
// control. Pitch levels are divided by four, so a stored 1024 gives 256. When there is no control
// or no data, the pitch level falls back to that same 256 and other values to 0.
int LayerToneOscUnitWidget::getEnvelopeData(int step, unsigned int envelope, bool level)
{
    const bool pitchLevel = envelope == 0 && level;
    EditorPartsMixin *control = envelopeControl(step, envelope, level);
    if (!control || !psData())
        return pitchLevel ? 256 : 0;
    const int value = psData()->getData(getPsKeyFromParts(control->asWidget())).toInt();
    return pitchLevel ? static_cast<int>(static_cast<unsigned int>(value) >> 2) : value;
}

void LayerToneOscUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    if (parts == ui->pitchCent) {
        // The low 16 bits are read as a signed number before the offset is added. A stored 65535
        // is -1 and shows as 255, and 0 shows as the centre, 256.
        const auto stored = static_cast<qint16>(getPsData(parts).toUInt() & 0xFFFF);
        ui->pitchCent->setValue(static_cast<int>(
                static_cast<long long>(stored) + PitchCentOffset));
        return;
    }
    if (parts == ui->splitNumber_longStyle) {
        ui->splitNumber_longStyle->setValueFromString(getPsData(parts));
        renewChangedPsData();
        return;
    }
    if (parts == ui->ampLFODepth || parts == ui->filterLFODepth || parts == ui->pitchLFODepth) {
        // The inverse of the doubling on storing: 126 and 127 both show as 63.
        const unsigned int half = getPsData(parts).toUInt() >> 1;
        try {
            parts->setValueFromString(QString::number(half));
        } catch (const QString &) {
            // setValueFromString() can throw a QString. The control is then loaded by the general
            // path, from the value that was not halved.
            EditorWidgetBase::reloadWidget(parts);
        }
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

// Keeps the low end of a range at or below the high end. When an edit crosses them, the edited
// control is set to its partner's value and this call stores nothing: with high at 60, moving low
// to 70 puts low back to 60. Equal ends are allowed and are stored as usual.
void LayerToneOscUnitWidget::storeRangePair(QWidget *parts, QString value, int low, int high,
                                            bool editedLow,
                                            const std::function<void(int)> &setEdited)
{
    if (high < low) {
        setEdited(editedLow ? high : low);
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// Each special case below returns once it has dealt with the edit, and what falls through is
// stored unchanged by the base class. The value argument is not used for the pitch cent and the
// LFO depths, since those are read from the control itself.
void LayerToneOscUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    PsDataContainer *c = psData();
    if (parts == ui->pitchCent) {
        const auto ps = PsDataConverter::LayerToneOscPitch::toPs(
                static_cast<unsigned long long>(ui->pitchCent->value()));
        ui->pitchCent->setValueToPsData(c, QString::number(ps));
        return;
    }
    if (parts == ui->keyRangeLow || parts == ui->keyRangeHigh) {
        const bool low = parts == ui->keyRangeLow;
        storeRangePair(parts, value, ui->keyRangeLow->currentIndex(),
                       ui->keyRangeHigh->currentIndex(), low, [this, low](int i) {
                           (low ? ui->keyRangeLow : ui->keyRangeHigh)->setCurrentIndex(i);
                       });
        return;
    }
    if (parts == ui->velocityRangeLow || parts == ui->velocityRangeHigh) {
        const bool low = parts == ui->velocityRangeLow;
        storeRangePair(parts, value, ui->velocityRangeLow->value(), ui->velocityRangeHigh->value(),
                       low, [this, low](int v) {
                           (low ? ui->velocityRangeLow : ui->velocityRangeHigh)->setValue(v);
                       });
        return;
    }
    if (parts == ui->pitchLFODepth || parts == ui->filterLFODepth || parts == ui->ampLFODepth) {
        auto *dial = static_cast<EditorPartsDial2 *>(parts);
        // Doubling alone could never reach an odd maximum. With a stored maximum of 127 the dial
        // ends at 63, which would give 126, so the top position stores the parameter's own maximum
        // instead. One step lower, 62 gives 124.
        unsigned int stored = 2u * static_cast<unsigned int>(dial->value());
        if (dial->value() == dial->maximum()) {
            const auto &info = PS::PsUtility::categoryInfo(PS::LAYERTONE, false);
            stored = static_cast<unsigned int>(info.attribTable[getPsIdFromParts(parts)].maximum);
        }
        dial->setValueToPsData(c, QString::number(stored));
        return;
    }
    // The two key follow bases form a low and high pair only on models that have both. On the
    // others the high control is hidden, and its value must not hold back the low one.
    if (modelHasHighKeyFollow()) {
        EditorPartsComboBox *low = nullptr;
        EditorPartsComboBox *high = nullptr;
        if (parts == ui->filterKeyFollowBase || parts == ui->filterHighKeyFollowBase) {
            low = ui->filterKeyFollowBase;
            high = ui->filterHighKeyFollowBase;
        } else if (parts == ui->ampKeyFollowBase || parts == ui->ampHighKeyFollowBase) {
            low = ui->ampKeyFollowBase;
            high = ui->ampHighKeyFollowBase;
        }
        if (low) {
            // The cast goes through LookupComboBox because the four widgets compared above are of
            // that type, and a plain QWidget pointer has to be brought back to the real class
            // first. When modifyLowHighRelation() returns true, the edit is not stored here.
            auto *edited = static_cast<EditorPartsComboBox *>(static_cast<LookupComboBox *>(parts));
            if (EditorPartsComboBox::modifyLowHighRelation(edited, low, high, true))
                return;
        }
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// Choosing a split can overwrite many other values through assignSplitEnvelope(). The parts added
// here are among those it writes, so one undo step can take them back along with the choice. For
// other controls the base list is enough.
QList<EditorPartsMixin *> LayerToneOscUnitWidget::getLinkagePartsListForUndo(EditorPartsMixin *parts)
{
    QList<EditorPartsMixin *> list = EditorWidgetBase::getLinkagePartsListForUndo(parts);
    if (parts != ui->splitUiNumber)
        return list;
    list << ui->filterCutoff << ui->filterResonance << ui->filterType << ui->pitchKey
         << ui->pitchCent << ui->pitchInitLevel << ui->pitchAttackTime << ui->pitchAttackLevel
         << ui->pitchDecayTime << ui->pitchDecayLevel << ui->pitchReleaseTime
         << ui->pitchReleaseLevel << ui->filterInitLevel << ui->filterAttackTime
         << ui->filterAttackLevel << ui->filterDecay1Time << ui->filterDecay1Level
         << ui->filterDecay2Time << ui->filterDecay2Level << ui->filterDecay3Time
         << ui->filterDecay3Level << ui->filterRelease1Time << ui->filterRelease1Level
         << ui->filterRelease2Time << ui->filterRelease2Level << ui->ampInitLevel
         << ui->ampAttackTime << ui->ampAttackLevel << ui->ampDecay1Time << ui->ampDecay1Level
         << ui->ampDecay2Time << ui->ampDecay2Level << ui->ampDecay3Time << ui->ampDecay3Level
         << ui->ampRelease1Time << ui->ampRelease1Level << ui->ampRelease2Time;
    return list;
}

namespace {

// One row for each envelope: the clipboard name with a place for the step, the pattern that
// selects its parameters and the number of steps.
struct EnvelopeGroup
{
    const char *key;
    const char *pattern;
    int steps;
};

const EnvelopeGroup envelopeGroups[] = {
        {"Osc_PitchEnv%1", "LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_", 4},
        {"Osc_FilterEnv%1", "LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_", 7},
        {"Osc_AmpEnv%1", "LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_", 7},
};

} // namespace

// The values of an envelope lie in blocks of their own, {oscillator, step}, so copying the
// oscillator block does not cover them. They are copied step by step under names such as
// "Osc_FilterEnv3". pasteOscBlock() looks for the same names, so both must build them alike.
void LayerToneOscUnitWidget::copyOscBlock()
{
    const auto o = static_cast<unsigned short>(m_oscillator);
    copyFromSelectedBlock({o}, QStringLiteral(".+"), QStringLiteral("Osc"));
    for (unsigned short s = 0; s < 7; ++s)
        for (const EnvelopeGroup &g : envelopeGroups)
            if (s < g.steps)
                copyFromSelectedBlock({o, s}, QLatin1String(g.pattern),
                                      QString::fromLatin1(g.key).arg(s));
}

// The override switch is off while values are pasted and comes back after reload(). The aim is
// that the pasted values stand and are not replaced by the start values of a wave. Restoring it
// earlier would leave the reload running with the switch on.
void LayerToneOscUnitWidget::pasteOscBlock()
{
    backUpAndDisableTempInitByWave();
    const auto o = static_cast<unsigned short>(m_oscillator);
    pasteToSelectedBlock({o}, QStringLiteral("Osc"));
    for (unsigned short s = 0; s < 7; ++s)
        for (const EnvelopeGroup &g : envelopeGroups)
            if (s < g.steps)
                pasteToSelectedBlock({o, s}, QString::fromLatin1(g.key).arg(s));
    reload();
    recoverTempInitByWave();
}

// Holds a single saved state, so calls must alternate with recoverTempInitByWave(). A second call
// in a row would save the state the first one had already changed.
void LayerToneOscUnitWidget::backUpAndDisableTempInitByWave()
{
    m_savedInitByWave = m_page->isCheckOverride();
    if (m_savedInitByWave)
        m_page->setCheckOverride(false);
}

void LayerToneOscUnitWidget::recoverTempInitByWave() { m_page->setCheckOverride(m_savedInitByWave); }

// Folds or unfolds a section by pinning its minimum and maximum height to 0 or to the given
// height. The surrounding widgets are then measured from the inside out, as an outer one depends
// on the height of what it holds.
void LayerToneOscUnitWidget::foldSection(QWidget *section, int height, QWidget *button,
                                         QWidget *group, QWidget *box)
{
    const bool unfold = section->minimumHeight() == 0;
    section->setMinimumHeight(unfold ? height : 0);
    section->setMaximumHeight(unfold ? height : 0);
    static_cast<QAbstractButton *>(button)->setChecked(unfold);
    for (QWidget *w : {group, box, static_cast<QWidget *>(ui->oscBase), static_cast<QWidget *>(this)})
        setWidgetSizeMinimumHeight(w);
}

void LayerToneOscUnitWidget::execPitchEnvelopeWidgetSizeChange()
{
    foldSection(ui->pitchEnvelopeWidget, 420, ui->pitchEnvelopeButton, ui->pitchEnvelopeGroupBox,
                ui->pitchGroupBox);
}

void LayerToneOscUnitWidget::execFilterEnvelopeWidgetSizeChange()
{
    foldSection(ui->filterEnvelopeWidget, 620, ui->filterEnvelopeButton,
                ui->filterEnvelopeGroupBox, ui->filterGroupBox);
}

void LayerToneOscUnitWidget::execAmpEnvelopeWidgetSizeChange()
{
    foldSection(ui->ampEnvelopeWidget, 570, ui->ampEnvelopeButton, ui->ampEnvelopeGroupBox,
                ui->ampGroupBox);
}

// A click goes to the page, which folds this section in all six units, this one included. Each
// unit flips its own state, so the row stays level only because the units start out folded and are
// changed together. Calling the exec method on a single unit would put it out of step.
void LayerToneOscUnitWidget::on_pitchEnvelopeButton_clicked() { m_page->changeAllPitchEnvelopeWidgetSize(); }

void LayerToneOscUnitWidget::on_filterEnvelopeButton_clicked() { m_page->changeAllFilterEnvelopeWidgetSize(); }

void LayerToneOscUnitWidget::on_ampEnvelopeButton_clicked() { m_page->changeAllAmpEnvelopeWidgetSize(); }

void LayerToneOscUnitWidget::setSyncButtonState(bool b)
{
    if (m_syncButton)
        m_syncButton->setOnOff(b);
}

void LayerToneOscUnitWidget::renewChangedPsData()
{
    onChangedPsData(category(), SplitNumber, {static_cast<unsigned short>(m_oscillator)}, 0);
}

void LayerToneOscUnitWidget::onChangedPsData(PS::Category category, uint id,
                                             nuv::lodge::sysex::BlockNumber block, uint index)
{
    // Lets through a change of this oscillator's own split number only. The empty test must come
    // before first(), which needs at least one element.
    if (category != PS::LAYERTONE || id != SplitNumber || block.isEmpty()
        || block.first() != m_oscillator || !psData())
        return;
    assignSplitEnvelope(static_cast<int>(psData()->getDataAsPsValue(id, block, index)));
}

void LayerToneOscUnitWidget::assignSplitEnvelope(int) { }

// Turns a split rate into a layer tone time; the higher the rate, the shorter the time. The pieces
// get flatter as the rate grows and join without a jump: 95 gives 109 and 96 gives 108, 447 gives
// 21 and 448 gives 20, 607 gives 9 and 608 gives 8. Results stay within 0 to 127, so changing one
// piece means checking its neighbours at both ends.
int LayerToneOscUnitWidget::rateToTime(int r)
{
    if (r < 42)
        return 127;
    if (r <= 95)
        return 140 - r / 3;
    if (r <= 447)
        return 132 - (r >> 2);
    if (r <= 479)
        return 76 - (r >> 3);
    if (r <= 607)
        return 46 - (r >> 4);
    if (r <= 735)
        return 27 - (r >> 5);
    if (r <= 864)
        return 15 - (r >> 6);
    if (r < 929)
        return 1;
    return 0;
}

int LayerToneOscUnitWidget::TransLayerTonePitchPsLevel(int level) { return pitchLevelFromSplit(level); }

// Copies the sound settings of a split into this oscillator, scaling those whose ranges differ,
// and then refreshes the controls. The given container is only read, and only during this call, so
// the caller may drop it afterwards. With no split or no tone data nothing happens.
void LayerToneOscUnitWidget::assignSplitEnvelope(PsDataContainer *split)
{
    PsDataContainer *c = psData();
    if (!split || !c)
        return;
    const auto o = static_cast<unsigned short>(m_oscillator);
    const Block base {o};
    auto read = [split](unsigned int id, const Block &block) {
        return split->getData(id, block, 0).toInt();
    };
    auto write = [c](int value, unsigned int id, const Block &block) {
        c->setData(QString::number(value), id, block, 0, true);
    };
    // Drops the low 7 bits, taking a 14-bit level to 7 bits: 16383 becomes 127 and 8192 becomes
    // 64.
    auto level7 = [](int v) { return static_cast<int>(static_cast<unsigned int>(v) >> 7); };

    write(read(SplitCutoff, {}), FilterCutoff, base);
    write(level7(read(SplitResonance, {})), FilterResonance, base);
    c->setData(split->getData(SplitFilterType, {}, 0), FilterType, base, 0, true);
    write(read(SplitPitchKey, {}), PitchKey, base);
    write(read(SplitPitchCent, {}), PitchCent, base);
    // Pan and volume do not come from the split; they go back to the defaults of their controls.
    write(ui->pan->defaultValue(), AmpPan, base);
    write(ui->volume->defaultValue(), AmpVolume, base);

    // The split has three pitch steps and the layer tone four. Split steps 0, 1 and 2 go to
    // initial, attack and release, which are 0, 1 and 3. Decay, step 2, is left for the code
    // below.
    const unsigned short pairs[3][2] = {{0, 0}, {1, 1}, {2, 3}};
    for (const auto &p : pairs) {
        const Block step {o, p[1]};
        write(rateToTime(read(SplitPitchEnvRate, {p[0]})), PitchEnvTime, step);
        write(pitchLevelFromSplit(read(SplitPitchEnvLevel, {p[0]})), PitchEnvLevel, step);
    }
    const Block attack {o, 1};
    const Block decay {o, 2};
    // Decay has no counterpart in the split. If the split's second and third levels are equal, it
    // repeats the attack just written, which is why the loop above has to run first. Otherwise it
    // gets the parameter's default level and time.
    if (read(SplitPitchEnvLevel, {1}) == read(SplitPitchEnvLevel, {2})) {
        c->setData(c->getData(PitchEnvLevel, attack, 0), PitchEnvLevel, decay, 0, true);
        c->setData(c->getData(PitchEnvTime, attack, 0), PitchEnvTime, decay, 0, true);
    } else {
        c->setData(c->defaultPsString(c->getKey(PitchEnvLevel, decay, 0)), PitchEnvLevel, decay,
                   0, true);
        c->setData(c->defaultPsString(c->getKey(PitchEnvTime, decay, 0)), PitchEnvTime, decay, 0,
                   true);
    }
    for (unsigned short i = 0; i < 7; ++i) {
        // The split's filter and amp steps are addressed by a block of two numbers, the first
        // being 0. The layer tone uses the oscillator number in that place.
        const Block from {0, i};
        const Block step {o, i};
        write(rateToTime(read(SplitTvfRate, from)), FilterEnvTime, step);
        write(level7(read(SplitTvfLevel, from)), FilterEnvLevel, step);
        write(rateToTime(read(SplitTvaRate, from)), AmpEnvTime, step);
        write(level7(read(SplitTvaLevel, from)), AmpEnvLevel, step);
    }
    reloadWithoutSplitNumber();
}

// Refreshes the controls after a split has been assigned, leaving out the two split selectors.
// Reloading the UI number could write a new text into the data, as reloadSplitNumberWidget() does,
// and so disturb the choice that led here. The data container is locked during the refresh, and
// unlock() must be reached on every path after lock().
void LayerToneOscUnitWidget::reloadWithoutSplitNumber()
{
    PsDataContainer *c = psData();
    if (isReloadLocked() || !c)
        return;
    c->lock();
    for (EditorPartsMixin *p : partsList()) {
        const unsigned int id = getPsIdFromParts(p->asWidget());
        if (id != SplitUiNumber && id != SplitNumber)
            reloadWidget(p);
    }
    for (EditorWidgetBase *unit : subUnits())
        unit->reload();
    c->unlock();
}

// ---- the published unit ------------------------------------------------------------------

void LayerToneOscUnitWidgetForPublish::initialize()
{
    ui->pronounciationKeyOffLabel->hide();
    LayerToneOscUnitWidget::initialize();
}

unsigned int LayerToneOscUnitWidgetForPublish::splitNumberPsId() const { return SplitUiNumber; }

// Searches the page's table backwards. Several UI numbers may lead to the same split; the smallest
// wins, because the order of a QHash is not fixed and the first hit could differ from run to run.
// If 12 and 5 both stand for split 300, the result is 5. It is -1 when no entry matches, as is the
// case until the page has loaded its split list.
int LayerToneOscUnitWidgetForPublish::splitUiNumberOf(unsigned int actualNumber)
{
    int best = -1;
    const auto &table = LayerToneEditorWidget::s_layerSplitActualNumbers;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        if (it.value() == actualNumber && (best < 0 || it.key() < static_cast<unsigned int>(best)))
            best = static_cast<int>(it.key());
    return best;
}

namespace {

// Lets reloadSplitNumberWidget() turn an actual split number into a UI number without knowing the
// table. The -1 for an unknown split is passed on as it is.
class SplitConverter : public nuv::VariantConverter
{
public:
    QVariant convert(const QVariant &value) override
    {
        return LayerToneOscUnitWidgetForPublish::splitUiNumberOf(value.toUInt());
    }
};

} // namespace

void LayerToneOscUnitWidgetForPublish::reloadWidget(EditorPartsMixin *parts)
{
    if (parts == ui->splitUiNumber) {
        SplitConverter converter;
        reloadSplitNumberWidget(getPsData(parts), psData(), ui->splitUiNumber, oscillator(),
                                SplitNumber, SplitUiNumber, &converter);
        return;
    }
    LayerToneOscUnitWidget::reloadWidget(parts);
}

// Shows the stored split in the combo box. A text found in the list is simply selected. If it is
// not there, the actual split number is read and converted to a UI number, and an unknown split or
// a missing converter selects the first entry.
void LayerToneOscUnitWidgetForPublish::reloadSplitNumberWidget(QString text, PsDataContainer *c,
                                                              EditorPartsComboBox *combo,
                                                              int block, uint splitNumberId,
                                                              uint uiNumberId,
                                                              VariantConverter *conv)
{
    if (!c || !combo)
        return;
    if (combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) {
        combo->setValueFromString(text);
        return;
    }
    const Block b {static_cast<unsigned short>(block)};
    const unsigned int n = c->getDataAsPsValue(splitNumberId, b, 0);
    const int d = conv ? conv->convert(n).toInt() : -1;
    if (d < 0)
        combo->setCurrentIndex(0);
    else
        combo->setValueFromString(
                c->psValueToString(c->category(), uiNumberId, static_cast<unsigned int>(d), b, 0));
    // The stored text was not in the list, so the data takes over what the combo box now shows and
    // the two agree again.
    c->setData(EditorPartsMixin::psKeyOf(combo, c), combo->currentText());
}

// After the usual storing, a new split choice is followed up with the keyboard: which split did it
// select, and should the oscillator get that split's start values? The base call has to come
// first, since the answer depends on the choice having been stored. Edits of other controls end
// after that call.
void LayerToneOscUnitWidgetForPublish::setPsDataValueFromParts(QWidget *parts, QString value)
{
    LayerToneOscUnitWidget::setPsDataValueFromParts(parts, value);
    PsDataContainer *c = psData();
    if (parts != ui->splitUiNumber || !c)
        return;
    auto *comm = PsDataContainer::keyComm();
    // Lowered for the whole exchange and raised again on the last line. A return in between would
    // leave the counter off by one for good, so failures are carried in ok instead.
    --c->m_sendCounter;
    const Block block {static_cast<unsigned short>(oscillator())};
    bool ok = false;
    unsigned int split = 0;
    // The choice has gone to the keyboard: the split it made is read once it is free.
    nuv::velk::comm::KeyboardCommunicatorVelk::askAgainWhileBusy([&] {
        split = comm->receiveParameter(PS::LAYERTONE, SplitNumber, 0,
                                       static_cast<unsigned short>(c->psNumber()), block, PS::Work,
                                       &ok);
        // The returned code tells askAgainWhileBusy() how the attempt went. ok and split are
        // captured by reference and hold the outcome of the last attempt.
        return ok ? nuv::lodge::comm::CommandErrorCode::NoError : comm->lastReadError();
    });
    if (ok) {
        c->setData(split, SplitNumber, block, 0, false);
        // ok is used again for this read, so from here on it stands for the step last taken. The
        // page's switch follows the keyboard's setting only when the steps before it have
        // succeeded.
        const unsigned int setting = comm->receiveParameter(&ok, PS::SPEC, SpecInitByWave);
        if (ok && setting != 0)
            ok = initByWave();
        if (ok)
            page()->setCheckOverride(setting != 0);
    }
    if (!ok)
        nuv::lodge::gui::MessageDialog::requestForAction(comm->lastReadError());
    ++c->m_sendCounter;
}

// Loads the start values that belong to the oscillator's present split, as reported by the
// keyboard. It returns false only if that read fails. psData() must not be null, which the caller
// has checked.
bool LayerToneOscUnitWidgetForPublish::initByWave()
{
    PsDataContainer *c = psData();
    bool ok = false;
    const unsigned int split = PsDataContainer::keyComm()->receiveParameter(
            PS::LAYERTONE, SplitNumber, 0, static_cast<unsigned short>(c->psNumber()),
            {static_cast<unsigned short>(oscillator())}, PS::Work, &ok);
    if (!ok)
        return false;
    const InitByWave row = InitByWave::loadFromResource(static_cast<int>(split));
    // A split without a row of values is no error: the oscillator stays as it is, and true keeps
    // the caller from showing a message.
    if (!row.isValid()) {
        qCDebug(nuv::platform::developerLog) << "No init-by-wave values for split" << split << "; oscillator left as it is";
        return true;
    }
    // The container hangs on a parent on the stack and is deleted with it when the function
    // returns. That is late enough, because assignSplitEnvelope() has finished with it by then.
    QObject parent;
    auto *temp = new PsDataContainer(PS::SPLIT, &parent);
    temp->unlock();
    --temp->m_sendCounter;
    // The row goes in unscaled, because assignSplitEnvelope() does the scaling. The values in the
    // resource are therefore in split units: a resonance of 16256 arrives in the tone as 127.
    temp->setData(QString::number(row.cutoff), SplitCutoff, {}, 0, false);
    temp->setData(QString::number(row.resonance), SplitResonance, {}, 0, false);
    temp->setData(QString::number(row.filterType), SplitFilterType, {}, 0, false);
    temp->setData(QString::number(row.pitchKey), SplitPitchKey, {}, 0, false);
    temp->setData(QString::number(row.pitchCent), SplitPitchCent, {}, 0, false);
    // Levels and rates are read with one index, which relies on parse() giving both lists the same
    // length.
    for (unsigned short i = 0; i < row.pitchEnvelopeLevels.size(); ++i) {
        temp->setData(QString::number(row.pitchEnvelopeLevels[i]), SplitPitchEnvLevel, {i}, 0, false);
        temp->setData(QString::number(row.pitchEnvelopeRates[i]), SplitPitchEnvRate, {i}, 0, false);
    }
    for (unsigned short i = 0; i < row.filterEnvelopeLevels.size(); ++i) {
        temp->setData(QString::number(row.filterEnvelopeLevels[i]), SplitTvfLevel, {0, i}, 0, false);
        temp->setData(QString::number(row.filterEnvelopeRates[i]), SplitTvfRate, {0, i}, 0, false);
    }
    for (unsigned short i = 0; i < row.ampEnvelopeLevels.size(); ++i) {
        temp->setData(QString::number(row.ampEnvelopeLevels[i]), SplitTvaLevel, {0, i}, 0, false);
        temp->setData(QString::number(row.ampEnvelopeRates[i]), SplitTvaRate, {0, i}, 0, false);
    }
    assignSplitEnvelope(temp);
    return true;
}

// The position of a row is its split number, so a line that is too short still adds a default row;
// leaving it out would shift the rows behind it. Reading ends at the first empty line or at the
// end of the device, and a null device gives an empty list.
QList<InitByWave> InitByWave::parse(QIODevice *device)
{
    QList<InitByWave> rows;
    while (device && !device->atEnd()) {
        QByteArray line = device->readLine().trimmed();
        if (line.isEmpty())
            break;
        // What follows a zero byte is not part of the values and is cut off before splitting.
        const int nul = line.indexOf('\0');
        if (nul >= 0)
            line.truncate(nul);
        // Empty fields are dropped, not read as 0. A line of 39 columns with one left blank counts
        // as 38 and becomes a default row.
        const QStringList fields =
                QString::fromLatin1(line).split(',', Qt::SkipEmptyParts);
        InitByWave row;
        if (fields.size() >= InitByWaveFields) {
            QList<int> v;
            for (int i = 0; i < InitByWaveFields; ++i)
                v.append(fields.at(i).trimmed().toInt());
            row.cutoff = v[0];
            row.resonance = v[1];
            row.filterType = v[2];
            row.pitchKey = v[3];
            row.pitchCent = v[4];
            // In each envelope the rates stand before the levels. The slices start at 5, 8, 11,
            // 18, 25 and 32, each where the one before ends, and the last ends at 39.
            row.pitchEnvelopeRates = v.mid(5, 3);
            row.pitchEnvelopeLevels = v.mid(8, 3);
            row.filterEnvelopeRates = v.mid(11, 7);
            row.filterEnvelopeLevels = v.mid(18, 7);
            row.ampEnvelopeRates = v.mid(25, 7);
            row.ampEnvelopeLevels = v.mid(32, 7);
        }
        rows.append(row);
    }
    return rows;
}

// Returns the row of a split for the connected model, or for "517" when no keyboard is known. Each
// model's table is read once and kept for the life of the process. A number outside the table
// gives a default row, which the caller tests with isValid().
InitByWave InitByWave::loadFromResource(int splitNumber)
{
    static QHash<QString, QList<InitByWave>> tables;
    static QHash<QString, bool> loaded;
    static QMutex mutex;
    const QString model = KeyboardInfo::sm_nowKeyboard ? KeyboardInfo::sm_nowKeyboard->modelCode()
                                                       : QStringLiteral("517");
    const QString path = QStringLiteral(":/%1/InitByWave.csv").arg(model);
    // The lock covers the lookup, the reading and the copy of the row, since the return value is
    // made before the locker is destroyed. The rows reference below must not be used beyond that.
    QMutexLocker locker(&mutex);
    if (!loaded.value(path)) {
        QFile file(path);
        tables.insert(path, file.open(QIODevice::ReadOnly) ? parse(&file) : QList<InitByWave>());
        // Marked as loaded even if the file could not be opened, so a model without this resource
        // keeps an empty table and is not tried again.
        loaded.insert(path, true);
    }
    const QList<InitByWave> &rows = tables[path];
    return splitNumber >= 0 && splitNumber < rows.size() ? rows.at(splitNumber) : InitByWave();
}

} // namespace nuv::velk::gui
