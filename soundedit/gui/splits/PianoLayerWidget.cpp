/*
 * Implements a piano layer and the four velocity splits shown for its current key. Layer values
 * use a block of one index, split values a block of layer, key and split. The split widgets are
 * built once; choosing another key rewrites the key index in their parts and reloads them. The
 * data container is handed down from page to layer to split during initialize(), so each level
 * must have it before the next one is set up.
 */
#include "PianoEditorWidget.h"

#include "EditorPartsCheckBox.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_PianoLayerWidget.h"
#include "ui_PianoSplitWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

enum PianoId : unsigned int {
    LayerEnable = 0,
    LayerTuneTable = 1,
    LayerPitchKey = 2,
    LayerPitchCent = 3,
    LayerVolume = 4,
    LayerPan = 5,
    LayerPanKsTable = 6,
    SplitRangeTop = 7,
    SplitDamperDisable = 8,
    SplitNumber = 9,
    SplitLevel = 10,
};

constexpr int SplitCount = 4;
const char *const SplitPrefix = "PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_";

// Index order matters: setPianoSplitKeyNum() replaces element 1 as the key. Layer 1, key 60, split
// 2 gives {1, 60, 2}.
EditorWidgetBase::Block splitBlock(int layer, unsigned int key, int split)
{
    return {static_cast<unsigned short>(layer), static_cast<unsigned short>(key),
            static_cast<unsigned short>(split)};
}

} // namespace

// The base is constructed before the form exists, so the form's widgets are passed to it
// afterwards through setupPanel(), which needs setupUi() to have run.
PianoLayerWidget::PianoLayerWidget(int layer, EditorWidgetBase *parentEditor)
    : KeySplitLayerWidget(layer, SplitCount, SplitPrefix, parentEditor)
    , ui(new Ui_PianoLayerWidget)
    , m_parentEditor(parentEditor)
{
    ui->setupUi(this);
    ui->layerGroupBox->setTitle(QString("Layer %1").arg(layer));
    setupPanel({ui->layerEnable, ui->layerGroupBox, ui->keySelectComboBox, ui->keySelectFader,
                ui->regionLowKeySelectComboBox, ui->regionHighKeySelectComboBox,
                ui->cpPreResourceLabel, ui->cpResourceLabel, ui->cpPreDestLabel, ui->cpDestLabel,
                ui->errMsgLabel});
}

PianoLayerWidget::~PianoLayerWidget()
{
    delete ui;
}

void PianoLayerWidget::initialize()
{
    // Done before the splits are created, because they read their container from this layer.
    if (m_parentEditor)
        setPsData(m_parentEditor->psData());
    const Block block {static_cast<unsigned short>(m_layer)};
    setupParts(ui->layerEnable, LayerEnable, block, 0);
    setupParts(ui->tuneTable, LayerTuneTable, block, 0);
    setupParts(ui->semitone, LayerPitchKey, block, 0);
    setupParts(ui->cent, LayerPitchCent, block, 0);
    setupParts(ui->layerVolume, LayerVolume, block, 0);
    setupParts(ui->pan, LayerPan, block, 0);
    setupParts(ui->panKeyScaling, LayerPanKsTable, block, 0);

    auto *layout = new QHBoxLayout;
    // Each call appends four units to m_splits and builds a new layout, so this is meant to run
    // once per layer.
    for (int split = 0; split < SplitCount; ++split) {
        auto *unit = new PianoSplitWidget(m_layer, int(m_currentKey), split, this);
        initializeSubUnit(unit);
        layout->addWidget(unit);
        m_splits.append(unit);
    }
    ui->splitPanel->setLayout(layout);
    hideCopyNotes();
}

void PianoLayerWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void PianoLayerWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignTableList({PS::PIANO, LayerPanKsTable});
    table.assignStretchTuneList({PS::PIANO, LayerTuneTable});
}

// Until initialize() has filled m_splits the loop has nothing to do.
void PianoLayerWidget::showKey(unsigned int key)
{
    for (PianoSplitWidget *unit : m_splits)
        unit->setPianoSplitKeyNum(key);
}

PianoSplitWidget::PianoSplitWidget(int layer, int key, int split, EditorWidgetBase *parentEditor)
    : EditorWidgetBase(parentEditor)
    , ui(new Ui_PianoSplitWidget)
    , m_parentEditor(parentEditor)
    , m_layer(layer)
    , m_key(key)
    , m_split(split)
{
    ui->setupUi(this);
}

PianoSplitWidget::~PianoSplitWidget()
{
    delete ui;
}

void PianoSplitWidget::initialize()
{
    if (m_parentEditor)
        setPsData(m_parentEditor->psData());
    // The key given at construction is used for this first binding. Later key changes are kept in
    // the blocks of the parts, not in m_key.
    const Block block = splitBlock(m_layer, unsigned(m_key), m_split);
    setupParts(ui->splitNumber, SplitNumber, block, 0);
    setupParts(ui->damperDisable, SplitDamperDisable, block, 0);
    setupParts(ui->velocityRangeTop, SplitRangeTop, block, 0);
    setupParts(ui->splitLevel, SplitLevel, block, 0);
}

void PianoSplitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void PianoSplitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

// Points the existing parts at another key. With key 64, a part at {1, 60, 2} moves to {1, 64, 2},
// so layer and split stay as they were.
void PianoSplitWidget::setPianoSplitKeyNum(unsigned int key)
{
    for (EditorPartsMixin *part : partsList()) {
        Block block = part->getPsBlock();
        // A block with fewer than two indexes has no key element to replace and is set back
        // unchanged.
        if (block.size() > 1)
            block[1] = static_cast<unsigned short>(key);
        part->setPsBlock(block);
        // The reload must follow setPsBlock(), or the part would be refreshed while still
        // addressing the old key.
        reloadWidget(part);
    }
}

} // namespace nuv::velk::gui
