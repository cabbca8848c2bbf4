/*
 * Assembles the piano page from two layer widgets, two LFO wave selectors and the LFO faders of
 * the form. Layer and split values are bound by the layer widgets themselves, each told apart by
 * its index 0 or 1. This page still fills the choice lists for the pan table and the split number.
 */
#include "PianoEditorWidget.h"

#include "GrabbableScrollArea.h"
#include "LFOWaveSelectWidget.h"
#include "LfoWaveHosts.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "UnitPlacement.h"
#include "ui_PianoEditorWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// LayerPanKsTable and SplitNumber are also declared in the layer widget's source, so a changed id
// must be changed in both places.
enum PianoId : unsigned int {
    LayerPanKsTable = 6,
    SplitNumber = 9,
    LfoVibWave = 11,
    LfoVibRate = 12,
    LfoLfoWave = 18,
    LfoLfoRate = 19,
    LfoFilterAutoDelay = 20,
    LfoAmpAutoDelay = 25,
};


} // namespace

PianoEditorWidget::PianoEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PianoEditorWidget)
{
    ui->setupUi(this);
}

PianoEditorWidget::~PianoEditorWidget()
{
    delete ui;
}

void PianoEditorWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignLfoWaveList({PS::PIANO, LfoVibWave});
    table.assignLfoWaveList({PS::PIANO, LfoLfoWave});
    table.assignTableList({PS::PIANO, LayerPanKsTable});
    table.assignPsList({PS::PIANO, SplitNumber}, PS::SPLIT);
}

void PianoEditorWidget::initialize()
{
    bindLfoFaders(this, ui, LfoVibRate, LfoLfoRate, LfoFilterAutoDelay, LfoAmpAutoDelay);

    auto *layers = new QVBoxLayout;
    for (int layer = 0; layer < 2; ++layer) {
        auto *unit = new PianoLayerWidget(layer, this);
        initializeSubUnit(unit);
        layers->addWidget(unit);
    }
    ui->layerPanel->setLayout(layers);

    auto *vibWave = new LFOWaveSelectWidget(PS::PIANO, LfoVibWave, this);
    auto *lfoWave = new LFOWaveSelectWidget(PS::PIANO, LfoLfoWave, this);
    initializeSubUnit(vibWave);
    initializeSubUnit(lfoWave);
    placeUnitAlone(ui->lfoVibWave, vibWave);
    placeUnitAlone(ui->lfoAmpWave, lfoWave);

    // Comes last, when the layers and wave selectors have been created and placed.
    ui->scrollArea->updateEventFilters();
}

} // namespace nuv::velk::gui
