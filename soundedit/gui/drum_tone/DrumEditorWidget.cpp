/*
 * Edits a drum set: two LFOs that belong to the whole set, and an instrument block for each key.
 * initialize() binds the controls to parameter ids, with an empty block for the LFOs and a block
 * starting with the key for the instrument. Choosing another key runs changeInstBlock(), which
 * rewrites that first block element in the bound controls and reloads them, then moves the
 * separate pitch envelope window to the same key. Coarse and fine pitch are two faders over one
 * stored value, so loading and storing them bypass the base class.
 */
#include "DrumEditorWidget.h"

#include "LfoWaveHosts.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "ui_DrumEditorWidget.h"


namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsDataConverter;
using nuv::velk::data::PsItemStringTable;

namespace {

// DRUM parameter ids.
enum : unsigned int {
    AssignGroup = 0,
    LineSelect = 1,
    RxNoteOff = 2,
    PitchKeyCent = 5,
    TvfCutoff = 6,
    TvfResonance = 7,
    TvfEnvelopeDepth = 8,
    Volume = 9,
    Pan = 10,
    ChorusSend = 11,
    ReverbSend = 12,
    DelaySend = 13,
    Dsp = 14,
    SplitsUiNumber = 15,
    SplitsNumber = 29,
    VibWave = 36,
    LfoWave = 43,
};

// The key-and-cent value's lowest stored value: key field 64 (-64 semitones), cent 0.
constexpr unsigned int LowestPitch = 64u << 9;

} // namespace

PS::Category DrumPitchEnvelopeEditorWidget::category() const { return PS::DRUM; }

// One name for each step, in step order, so the list has to stay as long as stepCount(), which is
// 3.
QStringList DrumPitchEnvelopeEditorWidget::stepNames() const
{
    return {QStringLiteral("Initial"), QStringLiteral("Attack"), QStringLiteral("Release")};
}

DrumEditorWidget::DrumEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_DrumEditorWidget)
    , m_pitchEnvelope(new DrumPitchEnvelopeEditorWidget(this))
{
    ui->setupUi(this);
    connect(ui->assignKeySelect, SIGNAL(currentIndexChanged(int)), this,
            SLOT(changeInstBlock(int)));
    // on_pitchEnvButton_clicked() disables the button while the window is open; the argument of
    // closed then sets its enabled state again.
    connect(m_pitchEnvelope, &EditorWidgetBase::closed, ui->pitchEnvButton, &QWidget::setEnabled);
    m_pitchEnvelope->close();
}

// Only the form object is deleted here. The widgets it points to are children of this page and go
// with it.
DrumEditorWidget::~DrumEditorWidget() { delete ui; }

PS::Category DrumEditorWidget::category() const { return PS::DRUM; }

// Controls whose block begins with the key. A new per-key control has to be listed here as well as
// bound in initialize(), or it would stay on key 0 when the selection changes.
QList<EditorPartsMixin *> DrumEditorWidget::instrumentParts() const
{
    return {ui->lineSelect,      ui->rxNoteOff,      ui->volume,         ui->reverbSend,
            ui->assignGroup,     ui->pan,            ui->chorusSend,     ui->delaySend,
            ui->dspButton,       ui->dcoCoarse,      ui->dcoFine,        ui->tvfCutOff,
            ui->tvfInitLevel,    ui->tvfAttackTime,  ui->tvfAttackLevel, ui->tvfDecayTime,
            ui->tvfDecayLevel,   ui->tvfEnvelopeDepth, ui->tvfResonance, ui->tvaInitLevel,
            ui->tvaAttackTime,   ui->tvaAttackLevel, ui->tvaDecayTime,   ui->tvaDecayLevel,
            ui->splitUiNumber0,  ui->splitUiNumber1, ui->splitUiNumber2, ui->splitUiNumber3};
}

void DrumEditorWidget::initialize()
{
    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } lfoBindings[] = {
            {ui->lfoVibRate, 37},         {ui->lfoVibAutoDelay, 38},   {ui->lfoVibAutoRise, 39},
            {ui->lfoVibAutoDepth, 40},    {ui->lfoVibModDepth, 41},    {ui->lfoVibAfterDepth, 42},
            {ui->lfoAmpRate, 44},         {ui->lfoAmpAutoDelay, 50},   {ui->lfoAmpAutoRise, 51},
            {ui->lfoAmpAutoDepth, 52},    {ui->lfoAmpModDepth, 53},    {ui->lfoAmpAfterDepth, 54},
            {ui->lfoFilterAutoDelay, 45}, {ui->lfoFilterAutoRise, 46}, {ui->lfoFilterAutoDepth, 47},
            {ui->lfoFilterModDepth, 48},  {ui->lfoFilterAfterDepth, 49},
    };
    // The empty block marks these values as belonging to the whole set, so they stay as they are
    // when the key changes.
    for (const auto &b : lfoBindings)
        setupParts(b.parts, b.id, {}, 0);

    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } instBindings[] = {
            {ui->lineSelect, LineSelect},     {ui->rxNoteOff, RxNoteOff},
            {ui->volume, Volume},             {ui->reverbSend, ReverbSend},
            {ui->assignGroup, AssignGroup},   {ui->pan, Pan},
            {ui->chorusSend, ChorusSend},     {ui->delaySend, DelaySend},
            {ui->dspButton, Dsp},             {ui->tvfCutOff, TvfCutoff},
            {ui->tvfResonance, TvfResonance}, {ui->tvfEnvelopeDepth, TvfEnvelopeDepth},
            {ui->tvfInitLevel, 18},           {ui->tvfAttackTime, 19},
            {ui->tvfAttackLevel, 20},         {ui->tvfDecayTime, 21},
            {ui->tvfDecayLevel, 22},          {ui->tvaInitLevel, 23},
            {ui->tvaAttackTime, 24},          {ui->tvaAttackLevel, 25},
            {ui->tvaDecayTime, 26},           {ui->tvaDecayLevel, 27},
    };
    // Binding starts at key 0. The block must not be empty, because changeInstBlock() skips
    // controls without one and they would never follow the key.
    for (const auto &b : instBindings)
        setupParts(b.parts, b.id, {0}, 0);

    initializeSubUnitWindow(m_pitchEnvelope);

    installLfoWaveSelectors(this, PS::DRUM, VibWave, ui->lfoVibWave, LfoWave, ui->lfoAmpWave);

    PsLookupComboBox *const selects[] = {ui->splitUiNumber0, ui->splitUiNumber1,
                                         ui->splitUiNumber2, ui->splitUiNumber3};
    for (unsigned short n = 0; n < 4; ++n) {
        // The second block element is the split. changeInstBlock() replaces only the first, so
        // each selector keeps its own split: {0, 2} becomes {36, 2} for key 36.
        setupParts(selects[n], SplitsUiNumber, {0, n}, 0);
        selects[n]->category = PS::SPLIT;
        selects[n]->connectSlot(this, SIGNAL(otherEditorRequired(int, QString)));
    }

    const PsDataConverter::PitchKeyCent converter;
    setupParts(ui->dcoCoarse, PitchKeyCent, {0}, 0);
    // Faders hold no negative values, so the range is shifted to start at 0 and the display offset
    // takes the shift out again. The start value -coarseMin() is therefore shown as 0.
    ui->dcoCoarse->setMinMax(0, converter.coarseMax() - converter.coarseMin());
    ui->dcoCoarse->setDisplayOffset(-converter.coarseMin());
    ui->dcoCoarse->setValue(-converter.coarseMin());
    const unsigned long long cents = 1ull << 9;
    setupParts(ui->dcoFine, PitchKeyCent, {0}, 0);
    // Fine pitch is shifted in the same way by 512: the fader runs from 0 to 1023, is shown as
    // -512 to +511, and 512 means no fine offset.
    ui->dcoFine->setMinMax(0, 2 * cents - 1);
    ui->dcoFine->setDisplayOffset(cents);
    ui->dcoFine->setValue(cents);

    addCopyPasteMenuItem(this, QStringLiteral("All Drum"), QStringLiteral(".+"));
    // The patterns select parameters by name. This one is the common beginning of the vibrato and
    // amp patterns below, so the LFO entry covers both groups.
    addCopyPasteMenuItem(ui->lfoWidget, QStringLiteral("LFO"), QStringLiteral("DRUM_DRUM_LFO_"));
    addCopyPasteMenuItem(ui->lfoVibratoGroupBox, QStringLiteral("LFO Vibrato"),
                         QStringLiteral("DRUM_DRUM_LFO_VIB_"));
    addCopyPasteMenuItem(ui->lfoAmpGroupBox, QStringLiteral("LFO Amp"),
                         QStringLiteral("DRUM_DRUM_LFO_LFO_"));
    addCopyPasteMenuItem(ui->instGroupBox, QStringLiteral("All Inst Block"),
                         QStringLiteral("DRUM_DRUM_INSTRUMENTS_"));
    addContextMenuItem(QStringLiteral("Copy Current Inst Block"), SLOT(copyCurrentInstBlock()),
                       ui->instGroupBox);
    addContextMenuItem(QStringLiteral("Paste Current Inst Block"), SLOT(pasteCurrentInstBlock()),
                       ui->instGroupBox);

    // Filling an empty QComboBox makes its first row current and so runs changeInstBlock(0). Doing
    // it last means the instrument controls already have their blocks.
    ui->assignKeySelect->addItems(nuv::velk::data::MidiNoteName::get());
    ui->splitWidget->hide();
}

void DrumEditorWidget::changeInstBlock(int bn)
{
    const auto key = static_cast<unsigned short>(bn);
    for (EditorPartsMixin *parts : instrumentParts()) {
        QWidget *widget = parts->asWidget();
        Block block = getPsBlockFromParts(widget);
        if (block.isEmpty())
            continue; // not bound yet: the selector is filled before binding ends
        block[0] = key;
        EditorPartsMixin::setPsBlockOf(widget, block);
        reloadSpecificWidget(parts);
    }
    // The envelope window is not in instrumentParts(); it takes the key from instBlock, which must
    // be set before its reload.
    m_pitchEnvelope->instBlock = bn;
    m_pitchEnvelope->reload();
}

void DrumEditorWidget::setPsData(PsDataContainer *container)
{
    // The envelope is moved to the new container first, without a reload of its own at this point.
    m_pitchEnvelope->setPsDataWithoutReload(container);
    EditorWidgetBase::setPsData(container);
}

void DrumEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    // Both faders show parts of one stored value, so a reload of either one splits that value and
    // sets the two together.
    if (parts == ui->dcoCoarse || parts == ui->dcoFine) {
        unsigned long long coarse = 0;
        unsigned long long fine = 0;
        PsDataConverter::PitchKeyCent().psToSimpleFader(getPsData(parts).toUInt(), &coarse, &fine);
        ui->dcoCoarse->setValue(coarse);
        ui->dcoFine->setValue(fine);
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

void DrumEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->dcoCoarse || parts == ui->dcoFine) {
        const unsigned long long coarse = ui->dcoCoarse->value();
        const unsigned long long fine = ui->dcoFine->value();
        // Shown -64 with a negative fine part lies below the lowest pitch; joined as it is
        // the key field would wrap round to +63.
        const unsigned int joined = coarse == 0 && fine < (1ull << 9)
                ? LowestPitch
                : PsDataConverter::PitchKeyCent().simpleFaderToPs(coarse, fine);
        // Both faders are bound to PitchKeyCent, so one write through dcoCoarse stores the pair,
        // and the value argument is not used on this path. With coarse 0 and fine 511 the number
        // written is LowestPitch, 64 << 9 = 32768.
        ui->dcoCoarse->setValueToPsData(psData(), QString::number(joined));
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// A virtual step of its own, so that a subclass can supply another instrument list and keep the
// lists reloadListItems_Substance() adds.
void DrumEditorWidget::reloadListItems_Inst()
{
    PsItemStringTable::s_instance.assignPsList({PS::DRUM, SplitsNumber}, PS::INST);
}

void DrumEditorWidget::reloadListItems_Substance()
{
    reloadListItems_Inst();
    PsItemStringTable::s_instance.assignLfoWaveList({PS::DRUM, VibWave});
    PsItemStringTable::s_instance.assignLfoWaveList({PS::DRUM, LfoWave});
    // OFF takes row 0, so each later row has the same number as its group: "7" is row 7.
    QStringList groups {QStringLiteral("OFF")};
    for (int i = 1; i <= 15; ++i)
        groups << QString::number(i);
    PsItemStringTable::s_instance.assign({PS::DRUM, AssignGroup}, groups);
}

void DrumEditorWidget::copyCurrentInstBlock()
{
    const auto key = static_cast<unsigned short>(ui->assignKeySelect->currentIndex());
    // The lookahead leaves out the split parameters, because they need a block of key and split
    // and are copied one split at a time below. The labels given here must match those in
    // pasteCurrentInstBlock().
    copyFromSelectedBlock({key}, QStringLiteral("DRUM_DRUM_INSTRUMENTS_(?!SPLITS)"),
                          QStringLiteral("InstrumentsCommon"));
    for (unsigned short split = 0; split < 16; ++split)
        copyFromSelectedBlock({key, split}, QStringLiteral("DRUM_DRUM_INSTRUMENTS_SPLITS_"),
                              QStringLiteral("Split%1").arg(split));
}

void DrumEditorWidget::pasteCurrentInstBlock()
{
    // The key is read at the time of pasting, so a block copied from key 36 goes to key 38 if that
    // is selected by then. The final reload shows the pasted values.
    const auto key = static_cast<unsigned short>(ui->assignKeySelect->currentIndex());
    pasteToSelectedBlock({key}, QStringLiteral("InstrumentsCommon"));
    for (unsigned short split = 0; split < 16; ++split)
        pasteToSelectedBlock({key, split}, QStringLiteral("Split%1").arg(split));
    reload();
}

void DrumEditorWidget::setupForPublish()
{
    ui->chorusSend->hide();
    ui->chorusSendLabel->hide();
    ui->lineSelect->hide();
    ui->lineSelectLabel->hide();
    EditorWidgetBase::setupForPublish();
}

void DrumEditorWidget::on_pitchEnvButton_clicked()
{
    m_pitchEnvelope->show();
    ui->pitchEnvButton->setEnabled(false);
}

} // namespace nuv::velk::gui
