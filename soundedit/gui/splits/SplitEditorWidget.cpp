/*
 * Runs the page of one SPLIT set and the five editors opened from its buttons. Most parts are
 * bound by id and use the inherited load and store paths, but the fine pitch and the TVF resonance
 * hold scaled values, so reloadWidget() and setPsDataValueFromParts() convert them in opposite
 * directions. The editors are created with the page, receive the same data container and stay
 * alive while closed. Opening one disables its button, and the editor's closed signal sets the
 * button's state again.
 */
#include "SplitEditorWidget.h"

#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "WaveSplitEditorWidget.h"
#include "ui_SplitEditorWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Ids of the SPLIT category bound by the page.
enum SplitId : unsigned int {
    // Parameter ids within SPLIT, passed to setupParts() and to the list setup. They have gaps, so
    // a new entry needs its explicit number.
    PitchKey = 0,
    PitchCent = 1,
    CentPerKey = 2,
    KffFilterType = 5,
    KffCutoff = 6,
    KffCutoffKsTable = 7,
    KffGain = 8,
    KffGainKsTable = 9,
    KffTouchTable = 10,
    KffTouchDepth = 11,
    KffDecayRateKsTable = 12,
    TvfFilterType = 13,
    TvfResonance = 14,
    TvfCutoff = 15,
    TvfTouchTable = 16,
    TvfTouchDepth = 17,
    TvfDecayRateKsTable = 18,
    TvfCutoffKsTable = 19,
    TvaTouchTable = 20,
    TvaDecayRateKsTable = 22,
    TvfTvaAttackRateTouchTable = 23,
    Volume = 24,
    Pan = 25,
    AmpTouchTable = 26,
    AmpTouchDepth = 27,
    AmpKsTable = 28,
};

// The resonance keeps only its upper 7 of 14 bits on this page.
constexpr unsigned int ResonanceShift = 7;
// 2 to the power of the key/cent converter's fine bits.
constexpr unsigned long long FineOffset = 512;

} // namespace

// The editors have this page as parent, which is why the destructor doesn't delete them. They are
// created before setupUi(), so nothing may touch the form until the constructor body.
SplitEditorWidget::SplitEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_SplitEditorWidget)
    , m_waveSplitEditor(new WaveSplitEditorWidget(this))
    , m_kffEditor(new SplitKffEnvelopeEditorWidget(this))
    , m_tvaEditor(new SplitTvaEnvelopeEditorWidget(this))
    , m_tvfEditor(new SplitTvfEnvelopeEditorWidget(this))
    , m_pitchEditor(new SplitPitchEnvelopeEditorWidget(this))
{
    ui->setupUi(this);
    // The bool carried by closed goes straight into setEnabled(), so the sender decides whether
    // the button becomes usable. These string-based connections are checked at run time, not by
    // the compiler.
    connect(m_waveSplitEditor, SIGNAL(closed(bool)), ui->waveSplitButton, SLOT(setEnabled(bool)));
    connect(m_kffEditor, SIGNAL(closed(bool)), ui->kffEnvButton, SLOT(setEnabled(bool)));
    connect(m_tvaEditor, SIGNAL(closed(bool)), ui->tvaEnvButton, SLOT(setEnabled(bool)));
    connect(m_tvfEditor, SIGNAL(closed(bool)), ui->tvfEnvButton, SLOT(setEnabled(bool)));
    connect(m_pitchEditor, SIGNAL(closed(bool)), ui->dcoPitchEnvButton, SLOT(setEnabled(bool)));
    // The casts give the braced list one element type, which it needs because the pointers have
    // different classes. Closing comes after the connections, so a closed signal sent here already
    // reaches its button.
    for (QWidget *editor : {static_cast<QWidget *>(m_waveSplitEditor),
                            static_cast<QWidget *>(m_kffEditor), static_cast<QWidget *>(m_tvaEditor),
                            static_cast<QWidget *>(m_tvfEditor), static_cast<QWidget *>(m_pitchEditor)})
        editor->close();
}

SplitEditorWidget::~SplitEditorWidget()
{
    delete ui;
}

void SplitEditorWidget::initialize()
{
    setupParts(ui->dcoFine, PitchCent, {}, 0);
    ui->dcoFine->setDisplayOffset(FineOffset);
    // The fader runs from 0 to 1023, since 2 * 512 - 1 = 1023, and the display offset of 512 is
    // the first step of its upper half.
    ui->dcoFine->setMinMax(0, 2 * FineOffset - 1);

    setupParts(ui->dcoCoarse, PitchKey, {}, 0);
    setupParts(ui->dcoCentPerKey, CentPerKey, {}, 0);
    setupParts(ui->kffFilterType, KffFilterType, {}, 0);
    setupParts(ui->kffFilterGain, KffGain, {}, 0);
    setupParts(ui->kffFilterCutoff, KffCutoff, {}, 0);
    setupParts(ui->kffFilterTouchDepth, KffTouchDepth, {}, 0);
    setupParts(ui->kffFilterTouchDepthTable, KffTouchTable, {}, 0);
    setupParts(ui->kffFilterCutoffTable, KffCutoffKsTable, {}, 0);
    setupParts(ui->kffDecayRateKsTable, KffDecayRateKsTable, {}, 0);
    setupParts(ui->kffGainKsTable, KffGainKsTable, {}, 0);
    setupParts(ui->tvfFilterType, TvfFilterType, {}, 0);
    setupParts(ui->tvfFilterCutoff, TvfCutoff, {}, 0);
    setupParts(ui->tvfFilterCutoffTable, TvfCutoffKsTable, {}, 0);
    setupParts(ui->tvfFilterResonance, TvfResonance, {}, 0);
    // The limit is in fader steps, not stored units: (1 << 7) - 1 = 127, and 127 << 7 = 16256 is
    // the largest value this fader writes.
    ui->tvfFilterResonance->setMinMax(0, (1u << ResonanceShift) - 1);
    setupParts(ui->tvfFilterTouchDepth, TvfTouchDepth, {}, 0);
    setupParts(ui->tvfFilterTouchDepthTable, TvfTouchTable, {}, 0);
    setupParts(ui->tvfDecayRateKsTable, TvfDecayRateKsTable, {}, 0);
    setupParts(ui->ampVolume, Volume, {}, 0);
    setupParts(ui->ampPan, Pan, {}, 0);
    setupParts(ui->ampTouchDepth, AmpTouchDepth, {}, 0);
    setupParts(ui->ampTouchDepthTable, AmpTouchTable, {}, 0);
    setupParts(ui->ampKsTable, AmpKsTable, {}, 0);
    setupParts(ui->tvaAttackRateTouchTable, TvfTvaAttackRateTouchTable, {}, 0);
    setupParts(ui->tvaDecayRateKsTable, TvaDecayRateKsTable, {}, 0);

    initializeSubUnitWindow(m_waveSplitEditor);
    initializeSubUnitWindow(m_kffEditor);
    initializeSubUnitWindow(m_tvaEditor);
    initializeSubUnitWindow(m_tvfEditor);
    initializeSubUnitWindow(m_pitchEditor);

    addCopyPasteMenuItem(this, "All Split", ".+");
    addCopyPasteMenuItem(ui->dcoGroupBox, "Dco", "(SPLIT_PITCH)|(SPLIT_CENT_PER_KEY)");
    // The alternatives are not anchored, so each can match anywhere in a name. SPLIT_TVF_TVA_
    // matches none of them and is picked up by the Amp and Tva group below.
    addCopyPasteMenuItem(ui->filterGroupBox, "Filter",
                         "(SPLIT_KFF_GAIN)|(SPLIT_TVF_CUTOFF)|(SPLIT_TVF_TOUCHDEPTH)|"
                         "(SPLIT_TVF_TOUCH_TBL)|(SPLIT_TVF_FILTER_TBL)|(SPLIT_TVF_ENV_)|"
                         "(SPLIT_LOOP_ENV_CONTROL_TVF)");
    addCopyPasteMenuItem(ui->waveSplitGroupBox, "WaveSplit", "SPLIT_WAVE_SPLITS_");
    // In Qt menu text a doubled ampersand stands for one literal ampersand; a single one would
    // mark a shortcut key.
    addCopyPasteMenuItem(ui->ampTvaGroupBox, "Amp&&Tva",
                         "(SPLIT_VOLUME)|(SPLIT_PAN)|(SPLIT_AMP_)|(SPLIT_TVF_TVA_)|(SPLIT_TVA_)|"
                         "(SPLIT_LOOP_ENV_CONTROL_TVA_)");
}

// The editors get the container first and without a reload, so whatever the base call triggers
// finds them on the new data already. A new editor has to be added here, or it would keep its old
// container.
void SplitEditorWidget::setPsData(data::PsDataContainer *container)
{
    m_waveSplitEditor->setPsDataWithoutReload(container);
    m_kffEditor->setPsDataWithoutReload(container);
    m_tvaEditor->setPsDataWithoutReload(container);
    m_tvfEditor->setPsDataWithoutReload(container);
    m_pitchEditor->setPsDataWithoutReload(container);
    EditorWidgetBase::setPsData(container);
}

void SplitEditorWidget::reloadListItems_Substance()
{
    // Every id in this list gets its choices from the table list, so a new table parameter needs
    // an entry here as well as its binding.
    for (unsigned int id : {AmpKsTable, AmpTouchTable, KffTouchTable, KffCutoffKsTable,
                            KffGainKsTable, KffDecayRateKsTable, TvfTvaAttackRateTouchTable,
                            TvfDecayRateKsTable, TvfTouchTable, TvfCutoffKsTable, TvaTouchTable,
                            TvaDecayRateKsTable})
        data::PsItemStringTable::s_instance.assignTableList({PS::SPLIT, id});
}

void SplitEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    QWidget *w = parts->asWidget();
    if (w == ui->dcoFine) {
        // The converter's result is signed and is held at 0 before the cast, because -1 as
        // unsigned would become a huge fader value.
        const int fader = data::PsDataConverter::PitchCent().psToSimpleFader(getPsData(parts).toUInt());
        ui->dcoFine->setValue(unsigned(qMax(0, fader)));
    } else if (w == ui->tvfFilterResonance) {
        // Drops the low seven bits for display: a stored 10000 shows as 78.
        ui->tvfFilterResonance->setValue(getPsData(parts).toUInt() >> ResonanceShift);
    } else {
        EditorWidgetBase::reloadWidget(parts);
    }
}

void SplitEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->dcoFine) {
        // Reads the fader itself and not the value argument, then stores the converted number.
        // This is the counterpart of psToSimpleFader() in reloadWidget().
        const unsigned int ps = data::PsDataConverter::PitchCent().simpleFaderToPs(ui->dcoFine->value());
        ui->dcoFine->setValueToPsData(psData(), QString::number(ps));
    } else if (parts == ui->tvfFilterResonance) {
        // Writes the step back with its low seven bits at zero: 78 becomes 9984, so a stored 10000
        // doesn't survive an edit exactly.
        ui->tvfFilterResonance->setValueToPsData(psData(),
                                                 QString::number(value.toUInt() << ResonanceShift));
    } else {
        EditorWidgetBase::setPsDataValueFromParts(parts, value);
    }
}

namespace {

// The editor's window comes up; its button waits for the window to close.
void openFromButton(QWidget *editor, QWidget *button)
{
    editor->show();
    button->setEnabled(false);
}

} // namespace

// No connect() call here names the click slots: they rely on Qt matching on_object_signal names
// during setupUi(). The editor and button passed on must be the pair connected in the constructor,
// or closing the window would set another button.
void SplitEditorWidget::on_waveSplitButton_clicked()
{
    openFromButton(m_waveSplitEditor, ui->waveSplitButton);
}

void SplitEditorWidget::on_kffEnvButton_clicked()
{
    openFromButton(m_kffEditor, ui->kffEnvButton);
}

void SplitEditorWidget::on_tvaEnvButton_clicked()
{
    openFromButton(m_tvaEditor, ui->tvaEnvButton);
}

void SplitEditorWidget::on_tvfEnvButton_clicked()
{
    openFromButton(m_tvfEditor, ui->tvfEnvButton);
}

void SplitEditorWidget::on_dcoPitchEnvButton_clicked()
{
    openFromButton(m_pitchEditor, ui->dcoPitchEnvButton);
}

// Makes the button usable without waiting for the editor's closed signal, and doesn't check
// whether the window is open.
void SplitEditorWidget::enableWaveSplitButton()
{
    ui->waveSplitButton->setEnabled(true);
}

} // namespace nuv::velk::gui
