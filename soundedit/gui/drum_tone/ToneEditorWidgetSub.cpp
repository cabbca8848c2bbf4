/*
 * Binds the controls of the lower tone panel to TONE parameter ids and runs the tone's DSP editor
 * as a separate window. The constructor builds the form and the DSP editor, initialize() ties
 * controls to ids and hands the data container on to that editor, and reloadListItems_Substance()
 * fills the item lists of the wave and touch-table parameters. The edit button and the DSP window
 * work in turn: opening the window disables the button, and the window's closed signal sets its
 * state again.
 */
#include "ToneEditorWidgetSub.h"

#include "DspEditorWidget.h"
#include "LfoWaveHosts.h"
#include "PsItemStringTable.h"
#include "ToneEditorWidgetSubForm.h"


namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;

namespace {
// These ids are needed in two places, for binding the control and for filling its item list, and
// both must name the same parameter.
enum : unsigned int {
    VibWave = 52,
    LfoWave = 59,
    TvaKeyOffTouchTable = 42,
    TvfKeyOffTouchTable = 44,
    KffKeyOffTouchTable = 46,
};
} // namespace

ToneEditorWidgetSub::ToneEditorWidgetSub(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_ToneEditorWidgetSub)
    , m_dspEditor(new ToneDspEditorWidget(this))
{
    ui->setupUi(this);
    // The signal's argument goes straight into setEnabled. The connection is made before close()
    // below, so a closed signal raised there already reaches the button.
    connect(m_dspEditor, &EditorWidgetBase::closed, ui->dspEditButton, &QWidget::setEnabled);
    m_dspEditor->close();
}

// The form object has no Qt parent and must be deleted by hand, while the DSP editor was created
// with this panel as its parent.
ToneEditorWidgetSub::~ToneEditorWidgetSub() { delete ui; }

PS::Category ToneEditorWidgetSub::category() const { return PS::TONE; }

void ToneEditorWidgetSub::initialize()
{
    // Key-off filter, KFF and touch-sense ids lie 18 above their key-on counterparts: TVF cutoff
    // 12 and 30, KFF gain 9 and 27, TVA touch 5 and 23. The two LFO wave ids are missing here
    // because installLfoWaveSelectors takes them below.
    const struct
    {
        EditorPartsMixin *parts;
        unsigned int id;
    } bindings[] = {
            {ui->level, 41},
            {ui->tvfTouchSense, 4},
            {ui->tvaTouchSense, 5},
            {ui->octaveShift, 39},
            {ui->chorusSend, 49},
            {ui->reverbSend, 50},
            {ui->delaySend, 51},
            {ui->lfoVibRate, 53},
            {ui->lfoVibAutoDelay, 54},
            {ui->lfoVibAutoRise, 55},
            {ui->lfoVibAutoDepth, 56},
            {ui->lfoVibModDepth, 57},
            {ui->lfoVibAfterDepth, 58},
            {ui->tvfCutoff, 12},
            {ui->tvfResonance, 13},
            {ui->tvfEnvelopeDepth, 14},
            {ui->lfoAmpRate, 60},
            {ui->lfoAmpAutoDelay, 66},
            {ui->lfoAmpAutoRise, 67},
            {ui->lfoAmpAutoDepth, 68},
            {ui->lfoAmpModDepth, 69},
            {ui->lfoAmpAfterDepth, 70},
            {ui->lfoFilterAutoDelay, 61},
            {ui->lfoFilterAutoRise, 62},
            {ui->lfoFilterAutoDepth, 63},
            {ui->lfoFilterModDepth, 64},
            {ui->lfoFilterAfterDepth, 65},
            {ui->stretchTuning, 73},
            {ui->keyOnKffTouchSense, 3},
            {ui->keyOffKffTouchSense, 21},
            {ui->keyOffTvfTouchSense, 22},
            {ui->keyOffTvaTouchSense, 23},
            {ui->kffCutoff, 8},
            {ui->kffGain, 9},
            {ui->kffKeyOffDepth, 47},
            {ui->kffKeyOffTouchTable, KffKeyOffTouchTable},
            {ui->tvfKeyOffDepth, 45},
            {ui->tvfKeyOffTouchTable, TvfKeyOffTouchTable},
            {ui->tvaKeyOffDepth, 43},
            {ui->tvaKeyOffTouchTable, TvaKeyOffTouchTable},
            {ui->tvfKeyOffCutoff, 30},
            {ui->tvfKeyOffResonance, 31},
            {ui->tvfKeyOffEnvelopeDepth, 32},
            {ui->kffKeyOffCutoff, 26},
            {ui->kffKeyOffGain, 27},
            {ui->dynamicPan, 75},
            {ui->postDSP, 76},
            {ui->portamento, 94},
            {ui->legato, 95},
            {ui->monoMode, 96},
            {ui->portamentoTime, 93},
    };
    for (const auto &b : bindings) {
        setupParts(b.parts, b.id, {}, 0);
        // The filter and amplitude release depths show the stored value as it is.
        if (b.parts == ui->tvfKeyOffDepth)
            ui->tvfKeyOffDepth->setDisplayOffset(0);
        else if (b.parts == ui->tvaKeyOffDepth)
            ui->tvaKeyOffDepth->setDisplayOffset(0);
    }
    ui->groupBoxPanMode->hide();

    // The container must be in place first: DspEditorWidget::initialize() connects to its change
    // signal only if one is set, and without that connection a new algorithm would not rearrange
    // the units.
    m_dspEditor->setPsDataWithoutReload(psData());
    m_dspEditor->reloadListItems();
    initializeSubUnitWindow(m_dspEditor);

    installLfoWaveSelectors(this, PS::TONE, VibWave, ui->lfoVibWave, LfoWave, ui->lfoAmpWave);
}

void ToneEditorWidgetSub::setPsData(PsDataContainer *container)
{
    EditorWidgetBase::setPsData(container);
}

void ToneEditorWidgetSub::reloadListItems_Substance()
{
    auto &table = PsItemStringTable::s_instance;
    table.assignLfoWaveList({PS::TONE, VibWave});
    table.assignLfoWaveList({PS::TONE, LfoWave});
    table.assignTableList({PS::TONE, KffKeyOffTouchTable});
    table.assignTableList({PS::TONE, TvfKeyOffTouchTable});
    table.assignTableList({PS::TONE, TvaKeyOffTouchTable});
}

void ToneEditorWidgetSub::on_dspEditButton_clicked()
{
    m_dspEditor->show();
    // Keeps the button from being pressed again while the window is open; the closed connection
    // made in the constructor undoes it.
    ui->dspEditButton->setEnabled(false);
}

} // namespace nuv::velk::gui
