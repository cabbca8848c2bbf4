/*
 * Connects the chorus, delay, reverb, resonance and damper-noise controls to their PATCH
 * parameters by key name and supplies the texts for the list controls. A changed value goes
 * through setPsDataValueFromParts, which passes it to the base class first and then, for a chorus
 * or reverb type, copies one row of a preset table into that effect's dials. The table columns and
 * the dial lists returned by chorusPresetParts and reverbPresetParts share one order and have to
 * change together. The undo grouping uses the same lists, so a dial added there is covered by
 * both.
 */
#include "PatchSystemEffectWidget.h"

#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "GrabbableScrollArea.h"
#include "KeyboardInfo.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "ui_PatchSystemEffectWidget.h"

#include <array>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Resolves a key name to its numeric id within the PATCH category; the names are plain Latin-1
// literals, so a misspelt one shows up only at run time.
unsigned int patchId(const char *name)
{
    return PS::PsUtility::stringToId(PS::PATCH, QString::fromLatin1(name));
}

// The values a type change writes, one row per type, in the order of the preset dials.
// Only the rows of the types the type lists offer are kept: the other types cannot be
// chosen here, and a type without a row applies nothing.
using ChorusRow = std::array<int, 8>;
// Columns follow chorusPresetParts: LFO rate, LFO depth, feedback, tone, delay time, delay send,
// reverb send, return. The first three rows differ in depth alone (3, 6, 9); the Flanger row has
// rate 11 and depth 9.
constexpr ChorusRow ChorusPresets[] = {
        {6, 3, 0, 79, 117, 0, 0, 64}, // Light Cho
        {6, 6, 0, 79, 117, 0, 0, 64}, // Chorus
        {6, 9, 0, 79, 117, 0, 0, 64}, // FB Chorus
        {11, 9, 0, 79, 117, 0, 0, 64}, // Flanger
};
using ReverbRow = std::array<int, 5>;
// Columns follow reverbPresetParts: time, early reflection, high damp, tone, return. Choosing
// Hall1 therefore puts 44 into the time dial and 64 into the return dial.
constexpr ReverbRow ReverbPresets[] = {
        {60, 64, 94, 101, 64}, // Room
        {44, 79, 111, 110, 64}, // Hall1
        {86, 64, 94, 101, 64}, // Hall2
        {66, 64, 80, 41, 64}, // Plate
};

// Row width and row count are deduced from the table, so a new row needs no change here. The cast
// below is unchecked: a list passed in must hold EditorPartsDial objects and nothing else.
template<std::size_t N, std::size_t Rows>
void applyPreset(const std::array<int, N> (&table)[Rows], unsigned int type,
                 const QList<EditorPartsMixin *> &dials)
{
    // With four rows, types 0 to 3 select a row and type 4 or above leaves the dials as they are.
    if (type >= Rows)
        return;
    // Stops at the shorter of the row and the dial list, so a length mismatch cannot read past
    // either one.
    for (std::size_t i = 0; i < N && int(i) < dials.size(); ++i)
        static_cast<EditorPartsDial *>(dials.at(int(i)))->setValue(table[type][i]);
}

} // namespace

PatchSystemEffectWidget::PatchSystemEffectWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PatchSystemEffectWidget)
{
    ui->setupUi(this);
}

PatchSystemEffectWidget::~PatchSystemEffectWidget()
{
    delete ui;
}

// The order here is the column order of ChorusPresets; swapping two entries would send preset
// values to the wrong dials.
QList<EditorPartsMixin *> PatchSystemEffectWidget::chorusPresetParts() const
{
    return {ui->chorusLFORate,   ui->chorusLFODepth,   ui->chorusFeedback,
            ui->chorusTone,      ui->chorusDelayTime,  ui->chorusDelaySend,
            ui->chorusReverbSend, ui->chorusReturn};
}

// The order here is the column order of ReverbPresets.
QList<EditorPartsMixin *> PatchSystemEffectWidget::reverbPresetParts() const
{
    return {ui->reverbTime, ui->reverbEarlyRef, ui->reverbHighDamp, ui->reverbTone,
            ui->reverbReturn};
}

void PatchSystemEffectWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assign({PS::PATCH, patchId("PATCH_SYS_DEL_TEMPO_SYNC")},
                 {QStringLiteral("Off"), QStringLiteral("1/4"), QStringLiteral("1/3"),
                  QStringLiteral("3/8"), QStringLiteral("1/2"), QStringLiteral("2/3"),
                  QStringLiteral("3/4"), QStringLiteral("1"), QStringLiteral("4/3"),
                  QStringLiteral("3/2"), QStringLiteral("2")});
    // The type names stand in the order of the preset rows, because the stored type value is used
    // directly as the row index.
    table.assign({PS::PATCH, patchId("PATCH_SYS_REV_TYPE")},
                 {QStringLiteral("Room"), QStringLiteral("Hall1"), QStringLiteral("Hall2"),
                  QStringLiteral("Plate")});
    table.assign({PS::PATCH, patchId("PATCH_SYS_CHO_TYPE")},
                 {QStringLiteral("Light Cho"), QStringLiteral("Chorus"),
                  QStringLiteral("FB Chorus"), QStringLiteral("Flanger")});
}

void PatchSystemEffectWidget::initialize()
{
    const struct {
        EditorPartsMixin *parts;
        const char *key;
    } bindings[] = {
            {ui->stringResoSend, "PATCH_SYSTEM_RESO_STRING_RESONANCE"},
            {ui->damperResoSend, "PATCH_SYSTEM_RESO_DAMPER_RESONANCE"},
            {ui->reverbEarlyRef, "PATCH_SYS_REV_ER_LEVEL"},
            {ui->reverbHighDamp, "PATCH_SYS_REV_DAMP"},
            {ui->reverbTone, "PATCH_SYS_REV_TONE"},
            {ui->reverbReturn, "PATCH_REVERB_RETURN"},
            // Labelled "Time": the keyboard's reverb time is its feedback.
            {ui->reverbTime, "PATCH_SYS_REV_FEEDBACK"},
            {ui->reverbType, "PATCH_SYS_REV_TYPE"},
            {ui->chorusDelaySend, "PATCH_CHORUS_TO_DELAY"},
            {ui->chorusDelayTime, "PATCH_SYS_CHO_DELAY"},
            {ui->chorusLFODepth, "PATCH_SYS_CHO_DEPTH"},
            {ui->chorusLFORate, "PATCH_SYS_CHO_RATE"},
            {ui->chorusFeedback, "PATCH_SYS_CHO_FEEDBACK"},
            {ui->chorusReturn, "PATCH_CHORUS_RETURN"},
            {ui->chorusReverbSend, "PATCH_CHORUS_TO_REVERB"},
            {ui->chorusTone, "PATCH_SYS_CHO_TONE"},
            {ui->chorusType, "PATCH_SYS_CHO_TYPE"},
            {ui->delayTime, "PATCH_SYS_DEL_TIME"},
            {ui->delayReverbSend, "PATCH_DELAY_TO_REVERB"},
            {ui->delayReturn, "PATCH_DELAY_RETURN"},
            {ui->delayFeedback, "PATCH_SYS_DEL_FEEDBACK"},
            {ui->delayHighDamp, "PATCH_SYS_DEL_HIGH_DAMP"},
            {ui->delayLevelC, "PATCH_SYS_DEL_LEVEL_CENTER"},
            {ui->delayLevelL, "PATCH_SYS_DEL_LEVEL_LEFT"},
            {ui->delayLevelR, "PATCH_SYS_DEL_LEVEL_RIGHT"},
            {ui->delayRatioC, "PATCH_SYS_DEL_RATIO_CENTER"},
            {ui->delayRatioL, "PATCH_SYS_DEL_RATIO_LEFT"},
            {ui->delayRatioR, "PATCH_SYS_DEL_RATIO_RIGHT"},
            {ui->delayTempoSync, "PATCH_SYS_DEL_TEMPO_SYNC"},
    };
    // System effects belong to the whole stage setting rather than to a zone, hence the empty
    // block.
    for (const auto &b : bindings)
        setupParts(b.parts, patchId(b.key), {}, 0);
    ui->scrollArea->updateEventFilters();

    // Models with a damper-noise level carry no on/off switch for it, and the reverse.
    const auto *model = lodge::data::KeyboardInfo::sm_nowKeyboard;
    // Without a known model the on/off switch is the one kept. Only the control that stays visible
    // is bound to a parameter.
    if (model && model->hasSystemEffectSelector()) {
        ui->damperNoiseWidget->hide();
        setupParts(ui->damperNoiseLevel,
                   patchId("PATCH_ETC_ADDITIONAL_DAMPER_RESONANCE_NOISE_VOLUME"), {}, 0);
    } else {
        ui->damperNoiseVolumeWidget->hide();
        setupParts(ui->damperNoiseEnable,
                   patchId("PATCH_SYSTEM_RESO_DAMPER_RESONANCE_NOISE_ENABLE"), {}, 0);
    }
}

void PatchSystemEffectWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // The base class has to run first: the type is read back from the container below, and the
    // preset row must match the new type, not the previous one.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
    data::PsDataContainer *container = psData();
    if (!container)
        return;
    // The preset values go into the container unsent and without undo steps of their
    // own: the type change's one undo step carries them.
    lockUndoBuffer();
    // Dials are neither of the two type lists, so a call of this method for a dial applies no
    // preset and the chain ends there.
    if (parts == ui->chorusType || parts == ui->reverbType) {
        // The counter is lowered only while the preset is written and must be raised again on the
        // way out; an early return added in between would leave it unbalanced.
        --container->m_sendCounter;
        const unsigned int type = container->getDataAsPsValue(getPsKeyFromParts(parts));
        if (parts == ui->chorusType)
            applyPreset(ChorusPresets, type, chorusPresetParts());
        else
            applyPreset(ReverbPresets, type, reverbPresetParts());
        ++container->m_sendCounter;
    }
    unlockUndoBuffer();
}

QList<EditorPartsMixin *> PatchSystemEffectWidget::getLinkagePartsListForUndo(
        EditorPartsMixin *parts)
{
    // A type change also overwrites the preset dials, so they join its undo group; otherwise undo
    // would bring back the type but leave the new dial values.
    QList<EditorPartsMixin *> list = EditorWidgetBase::getLinkagePartsListForUndo(parts);
    if (parts == ui->chorusType)
        list << chorusPresetParts();
    else if (parts == ui->reverbType)
        list << reverbPresetParts();
    return list;
}

} // namespace nuv::velk::gui
