/*
 * Edits one INST set, whose parts are all bound with an empty block. Most parts go through the
 * base class unchanged, but the two pitch faders share a single stored number and the resonance
 * fader shows a shifted one. reloadWidget() converts from stored to shown and
 * setPsDataValueFromParts() converts back, so the two must be changed together. The envelopes are
 * edited in four separate windows, which are kept on the same container by setPsData().
 */
#include "InstEditorWidget.h"

#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_InstEditorWidget.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

enum InstId : unsigned int {
    PitchKeyCent = 0,
    WaveNumber = 1,
    WaveStartType = 2,
    WaveLoopType = 3,
    KffFilterType = 6,
    KffCutoff = 7,
    KffGain = 8,
    KffTouchTable = 9,
    KffTouchDepth = 10,
    TvfFilterType = 11,
    TvfResonance = 12,
    TvfCutoff = 13,
    TvfTouchTable = 14,
    TvfTouchDepth = 15,
    TvaTouchTable = 16,
    TvaTouchDepth = 17,
    TvfTvaAttackRateTouchTable = 18,
    Volume = 19,
    AmpTouchTable = 20,
    AmpTouchDepth = 21,
};

// The stored resonance is the fader position shifted left by this many bits: position 5 is stored
// as 640, and 640 is shown as 5. The same number gives the fader its range of 0 to 127.
constexpr unsigned int ResonanceShift = 7;
constexpr int FineBits = 9;

} // namespace

InstEditorWidget::InstEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_InstEditorWidget)
    , m_kffEditor(new InstKffEnvelopeEditorWidget(this))
    , m_tvaEditor(new InstTvaEnvelopeEditorWidget(this))
    , m_tvfEditor(new InstTvfEnvelopeEditorWidget(this))
    , m_pitchEditor(new InstPitchEnvelopeEditorWidget(this))
{
    ui->setupUi(this);
}

// Only the form is deleted by hand; the four envelope editors were created with this widget as
// their parent.
InstEditorWidget::~InstEditorWidget()
{
    delete ui;
}

void InstEditorWidget::initialize()
{
    const data::PsDataConverter::PitchKeyCent converter;
    setupParts(ui->dcoCoarse, PitchKeyCent, {}, 0);
    // Fader positions are unsigned, so the lower bound of the coarse range is negated and used
    // both as display offset and as starting position.
    ui->dcoCoarse->setMinMax(1, unsigned(converter.coarseMax() - converter.coarseMin()));
    ui->dcoCoarse->setDisplayOffset(unsigned(-converter.coarseMin()));
    ui->dcoCoarse->setValue(unsigned(-converter.coarseMin()));
    // Bound to the same id as dcoCoarse, as both faders are halves of one stored number.
    setupParts(ui->dcoFine, PitchKeyCent, {}, 0);
    // With FineBits at 9 the positions run from 0 to 1023, and the fader starts at 512, which is
    // also its display offset.
    ui->dcoFine->setMinMax(0, (2u << FineBits) - 1);
    ui->dcoFine->setDisplayOffset(1u << FineBits);
    ui->dcoFine->setValue(1u << FineBits);

    setupParts(ui->waveNumber, WaveNumber, {}, 0);
    setupParts(ui->waveStartType, WaveStartType, {}, 0);
    setupParts(ui->waveLoopType, WaveLoopType, {}, 0);
    setupParts(ui->kffFilterGain, KffGain, {}, 0);
    setupParts(ui->kffFilterType, KffFilterType, {}, 0);
    setupParts(ui->kffFilterTouchDepth, KffTouchDepth, {}, 0);
    setupParts(ui->kffFilterTouchDepthTable, KffTouchTable, {}, 0);
    setupParts(ui->tvfFilterType, TvfFilterType, {}, 0);
    setupParts(ui->tvfFilterResonance, TvfResonance, {}, 0);
    ui->tvfFilterResonance->setMinMax(0, (1u << ResonanceShift) - 1);
    setupParts(ui->tvfFilterTouchDepth, TvfTouchDepth, {}, 0);
    setupParts(ui->tvfFilterTouchDepthTable, TvfTouchTable, {}, 0);
    setupParts(ui->kffFilterCutoff, KffCutoff, {}, 0);
    setupParts(ui->tvfFilterCutoff, TvfCutoff, {}, 0);
    setupParts(ui->ampVolume, Volume, {}, 0);
    setupParts(ui->ampTouchDepth, AmpTouchDepth, {}, 0);
    setupParts(ui->ampTouchTable, AmpTouchTable, {}, 0);
    setupParts(ui->tvaTouchDepth, TvaTouchDepth, {}, 0);
    setupParts(ui->tvaTouchDepthTable, TvaTouchTable, {}, 0);
    setupParts(ui->tvaAttackRateTouchTable, TvfTvaAttackRateTouchTable, {}, 0);

    ui->waveNumber->category = PS::WAVEPARAM;
    ui->waveNumber->connectSlot(this, SIGNAL(otherEditorRequired(int,QString)));

    initializeSubUnitWindow(m_kffEditor);
    initializeSubUnitWindow(m_tvaEditor);
    initializeSubUnitWindow(m_tvfEditor);
    initializeSubUnitWindow(m_pitchEditor);

    addCopyPasteMenuItem(this, "All Inst", ".+");
    addCopyPasteMenuItem(ui->dcoGroupBox, "DCO", "INST_PITCH_");
    // After INST_TVF_ only TOUCH, FILTER, CUTOFF and ENV are accepted, so names starting with
    // INST_TVF_TVA are left to the amplifier group below.
    addCopyPasteMenuItem(ui->filterGroupBox, "Filter",
                         "INST_((KFF)|(LOOP_ENV_CONTROL_TVF)|(TVF_((TOUCH)|(FILTER)|(CUTOFF)|(ENV))))");
    addCopyPasteMenuItem(ui->waveGroupBox, "Wave", "INST_WAVE_");
    // The doubled ampersand is shown as a single one in a menu; a lone one would mark a shortcut
    // key.
    addCopyPasteMenuItem(ui->ampTvaGroupBox, "Amp&&TVA",
                         "INST_((VOLUME)|(AMP)|(TVF_TVA)|(TVA)|(LOOP_ENV_CONTROL_TVA))");
}

// The envelope editors get the container first and without a reload, so they already hold the new
// one when the base class takes it. They must exist by then, which the constructor sees to.
void InstEditorWidget::setPsData(data::PsDataContainer *container)
{
    m_kffEditor->setPsDataWithoutReload(container);
    m_tvaEditor->setPsDataWithoutReload(container);
    m_tvfEditor->setPsDataWithoutReload(container);
    m_pitchEditor->setPsDataWithoutReload(container);
    EditorWidgetBase::setPsData(container);
}

void InstEditorWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignPsList({PS::INST, WaveNumber}, PS::WAVEPARAM);
    for (unsigned int id : {KffTouchTable, TvfTouchTable, TvfTvaAttackRateTouchTable, TvaTouchTable,
                            AmpTouchTable})
        table.assignTableList({PS::INST, id});
}

void InstEditorWidget::reloadWidget(EditorPartsMixin *parts)
{
    QWidget *w = parts->asWidget();
    if (w == ui->dcoCoarse || w == ui->dcoFine) {
        unsigned long long coarse = 0, fine = 0;
        // Each pitch fader splits the stored number for itself and shows its own half, so
        // reloading one leaves the other untouched.
        data::PsDataConverter::PitchKeyCent().psToSimpleFader(getPsData(parts).toUInt(), &coarse,
                                                              &fine);
        if (w == ui->dcoCoarse)
            ui->dcoCoarse->setValue(coarse);
        else
            ui->dcoFine->setValue(fine);
    } else if (w == ui->tvfFilterResonance) {
        // Drops the low seven bits, so stored values that differ only there show the same
        // position.
        ui->tvfFilterResonance->setValue(getPsData(parts).toUInt() >> ResonanceShift);
    } else {
        EditorWidgetBase::reloadWidget(parts);
    }
}

void InstEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->dcoCoarse || parts == ui->dcoFine) {
        // The stored number needs both halves, so both faders are read whichever was moved, and
        // the value passed in is not used.
        const unsigned int ps = data::PsDataConverter::PitchKeyCent().simpleFaderToPs(
                ui->dcoCoarse->value(), ui->dcoFine->value());
        // Writing through dcoCoarse also serves an edit of dcoFine, because both carry the same id
        // and block.
        ui->dcoCoarse->setValueToPsData(psData(), QString::number(ps));
    } else if (parts == ui->tvfFilterResonance) {
        ui->tvfFilterResonance->setValueToPsData(psData(),
                                                 QString::number(value.toUInt() << ResonanceShift));
    } else {
        EditorWidgetBase::setPsDataValueFromParts(parts, value);
    }
}

// No connect() call names these four slots: setupUi() links them by the pattern on_, object name,
// _clicked. Renaming a button in the form or a slot here cuts the link without a compile error.
void InstEditorWidget::on_kffEnvButton_clicked()
{
    m_kffEditor->show();
}

void InstEditorWidget::on_tvfEnvButton_clicked()
{
    m_tvfEditor->show();
}

void InstEditorWidget::on_pitchEnvButton_clicked()
{
    m_pitchEditor->show();
}

void InstEditorWidget::on_tvaEnvButton_clicked()
{
    m_tvaEditor->show();
}

} // namespace nuv::velk::gui
