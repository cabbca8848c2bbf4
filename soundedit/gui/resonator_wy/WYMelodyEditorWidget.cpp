/*
 * Builds the page of a WY melody set as a tree of units that all work on one container. The
 * address of a part grows by one number per level: an empty block on the page, {split} in a split
 * unit and {split, velocity split} below that. Each unit must have received its container from its
 * parent before it is bound, and must be initialized before a layout moves it to another parent.
 * The choice lists are kept apart from the units, in a shared table.
 */
#include "WYMelodyEditorWidget.h"

#include "GrabbableScrollArea.h"
#include "LfoWaveHosts.h"
#include "LookupComboBox.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "ui_WYMelodyEditorWidget.h"
#include "ui_WYMelodySplitUnitWidget.h"
#include "ui_WYMelodyVelocitySplitUnitWidget.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Ids 0 to 3 are bound with an empty block, 4 to 11 with {split, velocity split}, and 12 and 13
// with {split}. An id bound with a block of the wrong depth would address something else.
enum WYMelodyId : unsigned int {
    Volume = 0,
    DcoNumber = 1,
    RedamperEnable = 2,
    PanKsTable = 3,
    VeloSplitNumber = 4,
    VelocityLow = 5,
    VelocityHigh = 6,
    MaxLevel = 7,
    VeloLevelDepth = 8,
    VeloLevelCurve = 9,
    ContLevelDepth = 10,
    ContLevelCurve = 11,
    KeyRangeLow = 12,
    KeyRangeHigh = 13,
    LfoVibWave = 14,
    LfoVibRate = 15,
    LfoLfoWave = 21,
    LfoLfoRate = 22,
    LfoFilterAutoDelay = 23,
    LfoAmpAutoDelay = 28,
};

constexpr int SplitCount = 8;
constexpr int VelocitySplitCount = 4;

} // namespace

WYMelodyEditorWidget::WYMelodyEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WYMelodyEditorWidget)
{
    ui->setupUi(this);
}

WYMelodyEditorWidget::~WYMelodyEditorWidget()
{
    delete ui;
}

// The keys name a category and an id but no block, so a list holds for the whole category. The ids
// used by the velocity splits are filled by their own unit class.
void WYMelodyEditorWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignTableList({PS::WYMELODY, PanKsTable});
    table.assignLfoWaveList({PS::WYMELODY, LfoVibWave});
    table.assignLfoWaveList({PS::WYMELODY, LfoLfoWave});
}

void WYMelodyEditorWidget::initialize()
{
    setupParts(ui->redamper, RedamperEnable, {}, 0);
    setupParts(ui->dcoNumber, DcoNumber, {}, 0);
    setupParts(ui->panKsTable, PanKsTable, {}, 0);
    setupParts(ui->volume, Volume, {}, 0);
    // The WY piano page calls the same helper with its own ids, so a change to the helper affects
    // both pages.
    bindLfoFaders(this, ui, LfoVibRate, LfoLfoRate, LfoFilterAutoDelay, LfoAmpAutoDelay);

    auto *splits = new QVBoxLayout;
    for (int i = 0; i < SplitCount; ++i) {
        auto *unit = new WYMelodySplitUnitWidget(i, this);
        initializeSubUnit(unit);
        splits->addWidget(unit);
    }
    // Installing the layout makes splitWidget the Qt parent of the units. From here on their
    // parentWidget() is no longer this page, which is why they are initialized inside the loop.
    ui->splitWidget->setLayout(splits);
    ui->splitWidget->setContentsMargins(0, 0, 0, 0);

    installLfoWaveSelectors(this, PS::WYMELODY, LfoVibWave, ui->lfoVibWave, LfoLfoWave,
                            ui->lfoAmpWave);

    // The last argument is a regular expression that picks the items. A name starting with
    // |WYMELODY_LFO_VIB_ fits "All WYMelody", "LFO" and "Vib", while the lookahead (?!LFO) keeps
    // it out of "Basic".
    addCopyPasteMenuItem(this, "All WYMelody", ".+");
    addCopyPasteMenuItem(ui->basicGroupBox, "Basic", "^\\|WYMELODY_(?!LFO).+");
    addCopyPasteMenuItem(ui->lfoGroupBox, "LFO", "^\\|WYMELODY_LFO_");
    addCopyPasteMenuItem(ui->lfoVibGroupBox, "Vib", "^\\|WYMELODY_LFO_VIB_");
    addCopyPasteMenuItem(ui->lfoAmpGroupBox, "Amp", "^\\|WYMELODY_LFO_LFO_");
    addCopyPasteMenuItem(ui->splitGroupBox, "All Split", "\\|WYMELODY_MELODY_SPLITS_");

    ui->scrollArea->updateEventFilters();
}

WYMelodySplitUnitWidget::WYMelodySplitUnitWidget(int split, EditorWidgetBase *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WYMelodySplitUnitWidget)
    , m_split(split)
{
    ui->setupUi(this);
    ui->rootGroupBox->setTitle(QString::number(split));
    // Taken over at construction, whereas the velocity split unit fetches its container in
    // initialize(). With a null parent this unit starts without one.
    if (parent)
        setPsData(parent->psData());
}

WYMelodySplitUnitWidget::~WYMelodySplitUnitWidget()
{
    delete ui;
}

void WYMelodySplitUnitWidget::initialize()
{
    const Block block {static_cast<unsigned short>(m_split)};
    // The category's own range, whatever per-key attribute the container holds.
    setupParts(ui->keyRangeLow, KeyRangeLow, block, 0);
    ui->keyRangeLow->setupByPsAttribute(PsGetParameterAttrib(PS::WYMELODY, KeyRangeLow));
    setupParts(ui->keyRangeHigh, KeyRangeHigh, block, 0);
    ui->keyRangeHigh->setupByPsAttribute(PsGetParameterAttrib(PS::WYMELODY, KeyRangeHigh));
    addContextMenuItem("Copy This Split", SLOT(copyCurrentSplit()), this);
    addContextMenuItem("Paste to This Split", SLOT(pasteCurrentSplit()), this);

    // Adopted before being placed: a velocity split unit takes its container from its Qt
    // parent, which must still be this unit.
    auto *row = new QHBoxLayout;
    for (int v = 0; v < VelocitySplitCount; ++v) {
        auto *unit = new WYMelodyVelocitySplitUnitWidget(m_split, v, this);
        initializeSubUnit(unit);
        row->addWidget(unit);
    }
    // The row has no widget until this call, so it is here, and not in addWidget(), that the four
    // units change their parent.
    ui->velocitySplitSetWidget->setLayout(row);
}

void WYMelodySplitUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void WYMelodySplitUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

// Copy and paste both name their target by the split number alone, the same one-number block that
// the key range uses.
void WYMelodySplitUnitWidget::copyCurrentSplit()
{
    copyFromSelectedBlock({static_cast<unsigned short>(m_split)}, "WYMELODY_MELODY_SPLITS_",
                          "Split");
}

void WYMelodySplitUnitWidget::pasteCurrentSplit()
{
    pasteToSelectedBlock({static_cast<unsigned short>(m_split)}, "Split");
    // Brings the pasted values into the parts of this unit.
    reload();
}

WYMelodyVelocitySplitUnitWidget::WYMelodyVelocitySplitUnitWidget(int split, int velocitySplit,
                                                                 EditorWidgetBase *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_WYMelodyVelocitySplitUnitWidget)
    , m_split(split)
    , m_velocitySplit(velocitySplit)
{
    ui->setupUi(this);
    ui->groupBox->setTitle(tr("Velo Split %1").arg(velocitySplit));
}

WYMelodyVelocitySplitUnitWidget::~WYMelodyVelocitySplitUnitWidget()
{
    delete ui;
}

// The value of VeloSplitNumber is the number of a SPLIT set, so its list holds those sets; the two
// curves choose from tables.
void WYMelodyVelocitySplitUnitWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    table.assignPsList({PS::WYMELODY, VeloSplitNumber}, PS::SPLIT);
    table.assignTableList({PS::WYMELODY, VeloLevelCurve});
    table.assignTableList({PS::WYMELODY, ContLevelCurve});
}

void WYMelodyVelocitySplitUnitWidget::initialize()
{
    // Works only while the split unit is still the Qt parent. Under a plain widget the cast gives
    // null and the container stays as it was.
    if (auto *owner = qobject_cast<EditorWidgetBase *>(parentWidget()))
        setPsData(owner->psData());
    // Outer level first: velocity split 3 of split 2 has the block {2, 3}. All eight parts of the
    // unit share it and differ only in their id.
    const Block block {static_cast<unsigned short>(m_split),
                       static_cast<unsigned short>(m_velocitySplit)};
    setupParts(ui->splitNumber, VeloSplitNumber, block, 0);
    ui->splitNumber->category = PS::SPLIT;
    // The receiver is a signal of this unit, not a slot, so the request for another editor is
    // passed on to whoever listens to the unit.
    ui->splitNumber->connectSlot(this, SIGNAL(otherEditorRequired(int,QString)));
    const struct {
        EditorPartsMixin *part;
        unsigned int id;
    } parts[] = {{ui->velocityHigh, VelocityHigh},    {ui->velocityLow, VelocityLow},
                 {ui->maxLevel, MaxLevel},            {ui->veloLevelDepth, VeloLevelDepth},
                 {ui->veloLevelCurve, VeloLevelCurve}, {ui->contLevelDepth, ContLevelDepth},
                 {ui->contLevelCurve, ContLevelCurve}};
    for (const auto &p : parts)
        setupParts(p.part, p.id, block, 0);
    reloadWidget(ui->contLevelCurve);
}

} // namespace nuv::velk::gui
