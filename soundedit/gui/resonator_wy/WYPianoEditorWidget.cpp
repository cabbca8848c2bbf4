/*
 * Binds a WY piano set at three depths: page values with an empty block, channel values with
 * {channel} and split values with {channel, key, split}. There are no units per key: each channel
 * has one group of split units, which is moved from key to key by rewriting the middle number of
 * the blocks. That path runs from showKey(), the hook inherited from KeySplitLayerWidget, to
 * setWYPianoSplitKeyNum() in each unit. Containers are handed down through the Qt parent, so units
 * are initialized before a layout moves them.
 */
#include "WYPianoEditorWidget.h"

#include "EditorPartsCheckBox.h"
#include "GrabbableScrollArea.h"
#include "LfoWaveHosts.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_WYPianoEditorWidget.h"
#include "ui_WYPianoLayerWidget.h"
#include "ui_WYPianoSplitWidget.h"

#include <QGridLayout>
#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Ids 0 to 3 take an empty block, 4 to 8 take {channel}, and 9 to 14 take {channel, key, split}.
// Only the last group changes its address when another key is chosen.
enum WYPianoId : unsigned int {
    TuneTable1 = 0,
    TuneTable2 = 1,
    PitchKey = 2,
    PitchCent = 3,
    ChannelEnable = 4,
    ChannelVolume = 6,
    ChannelPan = 7,
    ChannelPanKsTable = 8,
    VelocityLow = 9,
    VelocityHigh = 10,
    SplitNumber = 11,
    MaxLevel = 12,
    LevelDepth = 13,
    LevelCurve = 14,
    LfoVibWave = 15,
    LfoVibRate = 16,
    LfoLfoWave = 22,
    LfoLfoRate = 23,
    LfoFilterAutoDelay = 24,
    LfoAmpAutoDelay = 29,
};

constexpr int ChannelCount = 2;
constexpr int SplitCount = 8;
const char *const SplitPrefix = "WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_";

} // namespace

WYPianoEditorWidget::WYPianoEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WYPianoEditorWidget)
{
    ui->setupUi(this);
}

WYPianoEditorWidget::~WYPianoEditorWidget()
{
    delete ui;
}

// The list for SplitNumber is filled here on behalf of the split units, which fill only the one
// for LevelCurve themselves.
void WYPianoEditorWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignLfoWaveList({PS::WYPIANO, LfoVibWave});
    table.assignLfoWaveList({PS::WYPIANO, LfoLfoWave});
    table.assignTableList({PS::WYPIANO, ChannelPanKsTable});
    table.assignPsList({PS::WYPIANO, SplitNumber}, PS::SPLIT);
    table.assignStretchTuneList({PS::WYPIANO, TuneTable1});
    table.assignStretchTuneList({PS::WYPIANO, TuneTable2});
}

void WYPianoEditorWidget::initialize()
{
    setupParts(ui->tuneTable1, TuneTable1, {}, 0);
    setupParts(ui->tuneTable2, TuneTable2, {}, 0);
    setupParts(ui->semitone, PitchKey, {}, 0);
    setupParts(ui->cent, PitchCent, {}, 0);
    bindLfoFaders(this, ui, LfoVibRate, LfoLfoRate, LfoFilterAutoDelay, LfoAmpAutoDelay);

    auto *channels = new QVBoxLayout;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        auto *unit = new WYPianoLayerWidget(channel, this);
        // Has to come before setLayout() below: the unit's initialize() takes the container from
        // parentWidget(), which is this page only until layerPanel becomes the parent.
        initializeSubUnit(unit);
        channels->addWidget(unit);
    }
    ui->layerPanel->setLayout(channels);

    installLfoWaveSelectors(this, PS::WYPIANO, LfoVibWave, ui->lfoVibWave, LfoLfoWave,
                            ui->lfoAmpWave);
    ui->scrollArea->updateEventFilters();
}

WYPianoLayerWidget::WYPianoLayerWidget(int channel, EditorWidgetBase *parent)
    : KeySplitLayerWidget(channel, SplitCount, SplitPrefix, parent)
    , ui(new Ui_WYPianoLayerWidget)
{
    ui->setupUi(this);
    ui->layerGroupBox->setTitle(tr("Channel %1").arg(channel));
    // The widgets are matched by position. Several neighbours are of the same kind, such as the
    // labels, so two swapped entries may well compile and still end up in the wrong role.
    setupPanel({ui->layerEnable, ui->layerGroupBox, ui->keySelectComboBox, ui->keySelectFader,
                ui->regionLowKeySelectComboBox, ui->regionHighKeySelectComboBox,
                ui->cpPreResourceLabel, ui->cpResourceLabel, ui->cpPreDestLabel, ui->cpDestLabel,
                ui->errMsgLabel});
}

WYPianoLayerWidget::~WYPianoLayerWidget()
{
    delete ui;
}

void WYPianoLayerWidget::initialize()
{
    // If the Qt parent is not an editor widget, the container is left as it is.
    if (auto *page = qobject_cast<EditorWidgetBase *>(parentWidget()))
        setPsData(page->psData());
    const Block block {static_cast<unsigned short>(m_layer)};
    setupParts(ui->layerEnable, ChannelEnable, block, 0);
    setupParts(ui->layerVolume, ChannelVolume, block, 0);
    setupParts(ui->pan, ChannelPan, block, 0);
    setupParts(ui->panKeyScaling, ChannelPanKsTable, block, 0);

    // The list must hold just the units made below, since showKey() calls each entry.
    m_splits.clear();
    auto *grid = new QGridLayout;
    for (int i = 0; i < SplitCount; ++i) {
        // New units start on the key that the base class holds as current, so they agree with the
        // key selection from the beginning.
        auto *unit = new WYPianoSplitWidget(m_layer, int(m_currentKey), i, this);
        initializeSubUnit(unit);
        // Four units to a row: index 5 lands in row 1, column 1.
        grid->addWidget(unit, i / 4, i % 4);
        m_splits.append(unit);
    }
    ui->splitPanel->setLayout(grid);
    hideCopyNotes();
}

void WYPianoLayerWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void WYPianoLayerWidget::reloadListItems_Substance()
{
    data::PsItemStringTable::s_instance.assignTableList({PS::WYPIANO, ChannelPanKsTable});
}

// Moves the channel's split units to the given key. Before initialize() the list is empty and
// nothing happens.
void WYPianoLayerWidget::showKey(unsigned int key)
{
    for (WYPianoSplitWidget *unit : m_splits)
        unit->setWYPianoSplitKeyNum(key);
}

// keyNum is the key the unit starts on. It goes into the blocks once, in initialize(); afterwards
// the key in use is the one in the parts' blocks, and m_keyNum keeps its first value.
WYPianoSplitWidget::WYPianoSplitWidget(int channel, int keyNum, int splitIndex,
                                       EditorWidgetBase *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WYPianoSplitWidget)
    , m_channel(channel)
    , m_splitIndex(splitIndex)
    , m_keyNum(keyNum)
{
    ui->setupUi(this);
}

WYPianoSplitWidget::~WYPianoSplitWidget()
{
    delete ui;
}

void WYPianoSplitWidget::initialize()
{
    if (auto *layer = qobject_cast<EditorWidgetBase *>(parentWidget()))
        setPsData(layer->psData());
    // Titles count from 1 and blocks from 0, so the unit with index 0 is headed "Split 1".
    ui->groupBox->setTitle("Split " + QString::number(m_splitIndex + 1));
    // The order channel, key, split is relied on by setWYPianoSplitKeyNum(), which replaces entry
    // 1.
    const Block block {static_cast<unsigned short>(m_channel),
                       static_cast<unsigned short>(m_keyNum),
                       static_cast<unsigned short>(m_splitIndex)};
    setupParts(ui->splitNumber, SplitNumber, block, 0);
    setupParts(ui->splitLevel, MaxLevel, block, 0);
    setupParts(ui->velocityLow, VelocityLow, block, 0);
    setupParts(ui->velocityHigh, VelocityHigh, block, 0);
    setupParts(ui->levelCurve, LevelCurve, block, 0);
    setupParts(ui->depth, LevelDepth, block, 0);
}

void WYPianoSplitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void WYPianoSplitWidget::reloadListItems_Substance()
{
    data::PsItemStringTable::s_instance.assignTableList({PS::WYPIANO, LevelCurve});
}

void WYPianoSplitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

// Each reload reports the shown value back as an edit, so the faders' values are written
// again under the new key.
void WYPianoSplitWidget::setWYPianoSplitKeyNum(unsigned int keyNum)
{
    const QList<EditorPartsMixin *> parts {ui->splitNumber, ui->splitLevel,  ui->velocityLow,
                                           ui->velocityHigh, ui->levelCurve, ui->depth};
    for (EditorPartsMixin *part : parts) {
        Block block = part->getPsBlock();
        // A block of fewer than two entries has no place for a key and stays unchanged. Otherwise
        // only the middle number moves: going from key 40 to 41 turns {1, 40, 3} into {1, 41, 3}.
        if (block.size() > 1)
            block[1] = static_cast<unsigned short>(keyNum);
        // The new block must be in place before the reload, because both the value read and the
        // edit sent back use the part's address.
        part->setPsBlock(block);
        reloadWidget(part);
    }
}

} // namespace nuv::velk::gui
