/*
 * Edits one piano layer together with the four splits of one key at a time. The layer's own
 * controls are bound to the block {layer}, those of a split unit to {layer, key, split}. Choosing
 * a key by list or by fader ends in setKeyNum(), which moves the split units to that key. Copy
 * stores the four splits of the chosen key under per-split names, and both paste buttons write
 * them back through execPasteKey() and then reload. The parent editor must hold its data container
 * before initialize(), because the layer takes it from there and the units take it from the layer.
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

// These numbers are the parameter ids given to setupParts() and the string table, so they select
// the data and can't be renumbered freely. Layer ids go with a {layer} block, split ids with
// {layer, key, split}.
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

EditorWidgetBase::Block keyBlock(int layer, unsigned int key)
{
    return {static_cast<unsigned short>(layer), static_cast<unsigned short>(key)};
}

// The order of the indices matters: setPianoSplitKeyNum() replaces the key by its position, index
// 1.
EditorWidgetBase::Block splitBlock(int layer, unsigned int key, int split)
{
    return {static_cast<unsigned short>(layer), static_cast<unsigned short>(key),
            static_cast<unsigned short>(split)};
}

// The name holds neither layer nor key, so what was copied from one key can be pasted onto
// another; split 2 is "Split2" on both sides.
QString copyKey(int split)
{
    return QString("Split%1").arg(split);
}

} // namespace

PianoLayerWidget::PianoLayerWidget(int layer, EditorWidgetBase *parentEditor)
    : EditorWidgetBase(parentEditor)
    , ui(new Ui_PianoLayerWidget)
    , m_parentEditor(parentEditor)
    , m_layer(layer)
{
    ui->setupUi(this);
    ui->layerGroupBox->setTitle(QString("Layer %1").arg(layer));

    connect(ui->layerEnable, SIGNAL(stateChanged(int)), this, SLOT(syncGroupBoxEnabled(int)));
    connect(ui->keySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCurrentKeySelectComboBox(int)));
    connect(ui->keySelectFader, SIGNAL(valueChanged(QString)), this,
            SLOT(setCurrentKeySelectFader(QString)));
    connect(ui->regionHighKeySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCopyRegionHighKey(int)));
    connect(ui->regionLowKeySelectComboBox, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setCopyRegionLowKey(int)));
    // Connecting does not deliver the present state, so the group box is brought in line once by
    // hand.
    syncGroupBoxEnabled(ui->layerEnable->checkState());

    const QStringList names = data::MidiNoteName::get();
    // The range is set before the lists are filled: the first item added to an empty combo box
    // makes index 0 current, and that signal already sets the fader through
    // setCurrentKeySelectComboBox().
    ui->keySelectFader->setMinMax(0, unsigned(names.size() - 1));
    ui->keySelectComboBox->addItems(names);
    ui->regionHighKeySelectComboBox->addItems(names);
    ui->regionLowKeySelectComboBox->addItems(names);
}

PianoLayerWidget::~PianoLayerWidget()
{
    // Frees only the struct of pointers; the widgets made by setupUi() are children of this widget
    // and go with it.
    delete ui;
}

void PianoLayerWidget::initialize()
{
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
    for (int split = 0; split < SplitCount; ++split) {
        // The units start on the current key and read their container from this widget, so
        // setPsData() above has to come first.
        auto *unit = new PianoSplitWidget(m_layer, int(m_currentKey), split, this);
        initializeSubUnit(unit);
        layout->addWidget(unit);
        m_splits.append(unit);
    }
    // The panel takes over the layout and becomes the Qt parent of the units, while their
    // m_parentEditor still points to this widget.
    ui->splitPanel->setLayout(layout);

    ui->cpPreDestLabel->hide();
    ui->cpDestLabel->hide();
    // The hidden resource label also serves as the "nothing copied yet" state that the paste
    // buttons test.
    ui->cpPreResourceLabel->hide();
    ui->cpResourceLabel->hide();
    ui->errMsgLabel->hide();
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

// A partially checked box leaves the group as it is.
void PianoLayerWidget::syncGroupBoxEnabled(int checkBoxState)
{
    if (checkBoxState == Qt::Unchecked)
        ui->layerGroupBox->setEnabled(false);
    else if (checkBoxState == Qt::Checked)
        ui->layerGroupBox->setEnabled(true);
}

void PianoLayerWidget::setCurrentKeySelectFader(QString keynum)
{
    const int key = keynum.toInt();
    // List and fader update each other. The loop ends here at the latest, because the combo box
    // sends no signal when it is set to the index it already has.
    ui->keySelectComboBox->setCurrentIndex(key);
    setKeyNum(unsigned(key));
}

void PianoLayerWidget::setCurrentKeySelectComboBox(int index)
{
    // An index of -1 means the list has no selection; as an unsigned key it would become a huge
    // number.
    if (index < 0)
        return;
    ui->keySelectFader->setValue(unsigned(index));
    setKeyNum(unsigned(index));
}

// Before initialize() there are no units, so the key is just remembered and used when they are
// built.
void PianoLayerWidget::setKeyNum(unsigned int key)
{
    m_currentKey = key;
    for (PianoSplitWidget *unit : m_splits)
        unit->setPianoSplitKeyNum(key);
}

// Keeps low <= high by pulling the changed end back to the other one. With low at 40, choosing 30
// as high sets high to 40; the nested signal then finds 40 > 40 false and stops.
void PianoLayerWidget::setCopyRegionHighKey(int keyNum)
{
    if (ui->regionLowKeySelectComboBox->currentIndex() > keyNum)
        ui->regionHighKeySelectComboBox->setCurrentIndex(
                ui->regionLowKeySelectComboBox->currentIndex());
}

void PianoLayerWidget::setCopyRegionLowKey(int keyNum)
{
    if (ui->regionHighKeySelectComboBox->currentIndex() < keyNum)
        ui->regionLowKeySelectComboBox->setCurrentIndex(
                ui->regionHighKeySelectComboBox->currentIndex());
}

void PianoLayerWidget::on_copyButton_clicked()
{
    ui->cpPreResourceLabel->show();
    ui->cpResourceLabel->show();
    ui->errMsgLabel->hide();
    // Showing this label is what lets a later paste through, and its text names the source key.
    ui->cpResourceLabel->setText(ui->keySelectComboBox->currentText());
    const unsigned int key = unsigned(ui->keySelectComboBox->currentIndex());
    for (int split = 0; split < SplitCount; ++split)
        copyFromSelectedBlock(splitBlock(m_layer, key, split), SplitPrefix, copyKey(split));
}

void PianoLayerWidget::on_pasteButton_clicked()
{
    // Visible only once this layer has copied.
    if (!ui->cpResourceLabel->isVisibleTo(this)) {
        displayCpKeyErrMsg();
        return;
    }
    ui->cpDestLabel->setText(ui->keySelectComboBox->currentText());
    execPasteKey(keyBlock(m_layer, unsigned(ui->keySelectComboBox->currentIndex())));
    // The paste changes the stored data, so the controls are refreshed afterwards.
    reload();
}

void PianoLayerWidget::on_pasteRegionButton_clicked()
{
    if (!ui->cpResourceLabel->isVisibleTo(this)) {
        displayCpKeyErrMsg();
        return;
    }
    const int low = ui->regionLowKeySelectComboBox->currentIndex();
    const int high = ui->regionHighKeySelectComboBox->currentIndex();
    ui->cpDestLabel->setText(ui->regionLowKeySelectComboBox->currentText() + " - "
                             + ui->regionHighKeySelectComboBox->currentText());
    // Both ends are included: 60 to 62 pastes three keys of four splits, twelve blocks, followed
    // by a single reload.
    for (int key = low; key <= high; ++key)
        execPasteKey(keyBlock(m_layer, unsigned(key)));
    reload();
}

void PianoLayerWidget::execPasteKey(Block block)
{
    ui->cpPreDestLabel->show();
    ui->cpDestLabel->show();
    for (int split = 0; split < SplitCount; ++split) {
        // A fresh copy for each split, so that the block grows from {layer, key} to exactly
        // {layer, key, split}; appending to the same block would pile up indices.
        Block target = block;
        target.append(static_cast<unsigned short>(split));
        pasteToSelectedBlock(target, copyKey(split));
    }
}

void PianoLayerWidget::displayCpKeyErrMsg()
{
    ui->errMsgLabel->show();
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

// Moves the controls to another key by rewriting index 1 of their blocks: {0, 60, 2} becomes {0,
// 64, 2} for key 64. A block with fewer than two indices has no key and stays unchanged.
void PianoSplitWidget::setPianoSplitKeyNum(unsigned int key)
{
    for (EditorPartsMixin *part : partsList()) {
        Block block = part->getPsBlock();
        if (block.size() > 1)
            block[1] = static_cast<unsigned short>(key);
        // The block is set before the reload, so that the control shows the new key's value.
        part->setPsBlock(block);
        reloadWidget(part);
    }
}

} // namespace nuv::velk::gui
