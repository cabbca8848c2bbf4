/*
 * Edits the tuning of single keys, held separately for two layers and four splits. The selector
 * widget sets the layer and split on the page and then calls changeStretchTuneBlock, which binds
 * the one tuning control to that block and to the current key. Edits come back through
 * setPsDataValueFromParts, which writes one layer or both and repaints the strip. The selector
 * also copies whole blocks inside the container and then has the page reload its control.
 */
#include "StretchTuneEditorWidget.h"

#include "PsDataContainer.h"
#include "SimpleFader.h"
#include "ui_AbstractStretchTuneEditorWidget.h"
#include "ui_StretchTuneLayerSplitWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned int TuningId = 0;
constexpr int KeyCount = 88;

// The block address is layer first, then split; swapping them would address other data without any
// error.
data::PsDataContainer::Block layerSplitBlock(int layer, int split)
{
    return {static_cast<unsigned short>(layer), static_cast<unsigned short>(split)};
}

} // namespace

StretchTuneEditorWidget::StretchTuneEditorWidget(QWidget *parent)
    : AbstractStretchTuneEditorWidget(parent)
{
    connect(ui->keyNumber, SIGNAL(currentIndexChanged(int)), this,
            SLOT(setStretchTuneKeyNum(int)));
}

void StretchTuneEditorWidget::initialize()
{
    setupParts(ui->Tuning, TuningId, layerSplitBlock(0, 0), 0);
    m_layerSplit = new StretchTuneLayerSplitWidget(this);
    // The selector's initialize resets the page to layer 0 and split 0, which matches the block
    // the tuning control was bound to above.
    initializeSubUnit(m_layerSplit);
    auto *layout = new QVBoxLayout(ui->layoutLayerSplit);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_layerSplit);
    AbstractStretchTuneEditorWidget::initialize();
}

void StretchTuneEditorWidget::setStretchTuneKeyNum(int key)
{
    // A key that takeKey turns down changes nothing: the control stays on its block and nothing is
    // repainted.
    if (!takeKey(key))
        return;
    changeStretchTuneBlock();
    repaintStrip();
}

void StretchTuneEditorWidget::changeStretchTuneBlock()
{
    ui->Tuning->setPsBlock(layerSplitBlock(m_layer, m_split));
    ui->Tuning->setProperty("PSINDEX", m_keyNum);
    // Reloading the control stores its value back through setPsDataValueFromParts. With m_settled
    // clear, that write goes only to the layer shown. Otherwise, with both layers linked, merely
    // selecting key 40 would copy layer 0's value for that key over layer 1's.
    m_settled = false;
    reloadWidget(ui->Tuning);
    m_settled = true;
}

void StretchTuneEditorWidget::reloadWidgetStretchTune()
{
    // m_settled stays set here, so with both layers linked the store-back reaches both of them.
    reloadWidget(ui->Tuning);
}

// Fills values[0] and values[1] with the key's tuning in the two layers at the current split and
// returns the index of the layer being edited, so the caller needs room for two ints. Without a
// container both are 512, the middle of the graph.
int StretchTuneEditorWidget::getStretchTuningfromKey(int key, int *values)
{
    for (int layer = 0; layer < 2; ++layer)
        values[layer] = psData() ? psData()->getData(TuningId, layerSplitBlock(layer, m_split),
                                                     unsigned(key))
                                           .toInt()
                                 : 512;
    return m_layer;
}

void StretchTuneEditorWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    data::PsDataContainer *container = psData();
    // Other controls and a missing container write nothing, yet the strip is still repainted
    // below.
    if (container && parts == ui->Tuning) {
        if (m_layer1and2 && m_settled) {
            for (int layer = 0; layer < 2; ++layer)
                container->setData(value, TuningId, layerSplitBlock(layer, m_split),
                                   unsigned(m_keyNum), true);
        } else {
            container->setData(value, TuningId, layerSplitBlock(m_layer, m_split),
                               unsigned(m_keyNum), true);
        }
        // The control stays bound to the layer being edited.
        ui->Tuning->setPsBlock(layerSplitBlock(m_layer, m_split));
    }
    repaintStrip();
}

// Layer and split selector.

StretchTuneLayerSplitWidget::StretchTuneLayerSplitWidget(StretchTuneEditorWidget *page)
    : EditorWidgetBase(page)
    , ui(new Ui_StretchTuneLayerSplitWidget)
    , m_page(page)
{
    ui->setupUi(this);
    // buttonClicked reports only clicks by the user, not setChecked. That is why initialize sets
    // the layer and split on the page itself after checking the first buttons.
    connect(ui->GroupLayer, SIGNAL(buttonClicked(int)), this, SLOT(setStretchTuneLayerNum(int)));
    connect(ui->GroupSplit, SIGNAL(buttonClicked(int)), this, SLOT(setStretchTuneSplitNum(int)));
    connect(ui->layer1and2, SIGNAL(stateChanged(int)), this, SLOT(setStretchTuneLayer1and2(int)));
    // stateChanged fires only on a change, so the state the form starts with is applied by hand.
    setStretchTuneLayer1and2(ui->layer1and2->checkState());
    connect(ui->copybutton1, SIGNAL(clicked()), this, SLOT(copyStretchTunetoAll()));
    connect(ui->copybutton2, SIGNAL(clicked()), this, SLOT(copyStretchTunetoLayerSplit()));
}

StretchTuneLayerSplitWidget::~StretchTuneLayerSplitWidget()
{
    delete ui;
}

PS::Category StretchTuneLayerSplitWidget::category() const
{
    return PS::STRETCHTUNE;
}

void StretchTuneLayerSplitWidget::initialize()
{
    // The ids arrive as the int argument of the two slots and are used directly as block numbers,
    // so they must run from 0.
    ui->GroupLayer->setId(ui->layer1, 0);
    ui->GroupLayer->setId(ui->layer2, 1);
    ui->GroupSplit->setId(ui->split1, 0);
    ui->GroupSplit->setId(ui->split2, 1);
    ui->GroupSplit->setId(ui->split3, 2);
    ui->GroupSplit->setId(ui->split4, 3);
    ui->layer1->setChecked(true);
    ui->split1->setChecked(true);
    if (m_page) {
        m_page->setLayer(0);
        m_page->setSplit(0);
    }
    // An item's index is the layer or split number.
    for (QComboBox *layers : {ui->copyLayer1, ui->copyLayer2, ui->copyLayer3})
        layers->addItems({QStringLiteral("1"), QStringLiteral("2")});
    for (QComboBox *splits : {ui->copySplit1, ui->copySplit2, ui->copySplit3})
        splits->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                          QStringLiteral("4")});
}

void StretchTuneLayerSplitWidget::setStretchTuneLayerNum(int layer)
{
    if (!m_page)
        return;
    // The page must know the new layer first, because changeStretchTuneBlock builds the block from
    // it.
    m_page->setLayer(layer);
    m_page->changeStretchTuneBlock();
}

void StretchTuneLayerSplitWidget::setStretchTuneSplitNum(int split)
{
    if (!m_page)
        return;
    m_page->setSplit(split);
    m_page->changeStretchTuneBlock();
}

void StretchTuneLayerSplitWidget::setStretchTuneLayer1and2(int state)
{
    // A partly checked box counts as both. The page keeps its current layer, which the control
    // goes on showing while the layer buttons are hidden.
    const bool both = state != Qt::Unchecked;
    if (m_page)
        m_page->setLayer1and2(both);
    ui->layer1->setVisible(!both);
    ui->layer2->setVisible(!both);
    ui->copy_to_one_widget->setVisible(!both);
}

// Copies the tuning of all 88 keys from one block to another, one setData call per key. Nothing is
// reloaded here, so the callers refresh the control afterwards.
void StretchTuneLayerSplitWidget::copyBlock(int fromLayer, int fromSplit, int toLayer,
                                            int toSplit)
{
    data::PsDataContainer *container = m_page ? m_page->psData() : nullptr;
    if (!container)
        return;
    for (int key = 0; key < KeyCount; ++key)
        container->setData(container->getData(TuningId, layerSplitBlock(fromLayer, fromSplit),
                                              unsigned(key)),
                           TuningId, layerSplitBlock(toLayer, toSplit), unsigned(key), true);
}

void StretchTuneLayerSplitWidget::copyStretchTunetoAll()
{
    const int layer = ui->copyLayer1->currentIndex();
    const int split = ui->copySplit1->currentIndex();
    // Visits all 2 * 4 = 8 blocks and skips the source, which leaves 7 copies of 88 keys, or 616
    // writes.
    for (int toLayer = 0; toLayer < 2; ++toLayer)
        for (int toSplit = 0; toSplit < 4; ++toSplit)
            if (toLayer != layer || toSplit != split)
                copyBlock(layer, split, toLayer, toSplit);
    if (m_page)
        m_page->reloadWidgetStretchTune();
}

void StretchTuneLayerSplitWidget::copyStretchTunetoLayerSplit()
{
    const int fromLayer = ui->copyLayer2->currentIndex();
    const int fromSplit = ui->copySplit2->currentIndex();
    const int toLayer = ui->copyLayer3->currentIndex();
    const int toSplit = ui->copySplit3->currentIndex();
    // Copying a block onto itself would only write the same values again.
    if (fromLayer != toLayer || fromSplit != toSplit)
        copyBlock(fromLayer, fromSplit, toLayer, toSplit);
    if (m_page)
        m_page->reloadWidgetStretchTune();
}

} // namespace nuv::velk::gui
