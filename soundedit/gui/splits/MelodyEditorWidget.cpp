/*
 * Binds the widgets of the melody page to MELODY parameters and builds the parts that the form
 * leaves open. The page binds its own values without a block index, then creates eight split units
 * and two LFO wave selectors and initializes each before placing it. A split unit uses the same
 * ids for its parts as its siblings and is told apart by a one-element block holding its index.
 * Copy and paste works by name pattern for groups and by block for a single split.
 */
#include "MelodyEditorWidget.h"

#include "LFOWaveSelectWidget.h"
#include "LfoWaveHosts.h"
#include "LookupComboBox.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "SimpleFader.h"
#include "UnitPlacement.h"
#include "ui_MelodyEditorWidget.h"
#include "ui_MelodySplitUnitWidget.h"

#include <QVBoxLayout>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Parameter ids within MELODY. They are not contiguous, and the four LFO fader ids are handed to
// bindLfoFaders() rather than to setupParts() here.
enum MelodyId : unsigned int {
    Volume = 0,
    DcoNumber = 1,
    RedamperEnable = 2,
    PanKsTable = 3,
    SplitNumber = 4,
    VelocityRangeLow = 5,
    VelocityRangeHigh = 6,
    KeyRangeLow = 7,
    KeyRangeHigh = 8,
    LfoVibWave = 9,
    LfoVibRate = 10,
    LfoLfoWave = 16,
    LfoLfoRate = 17,
    LfoFilterAutoDelay = 18,
    LfoAmpAutoDelay = 23,
};

constexpr int SplitCount = 8;


} // namespace

MelodyEditorWidget::MelodyEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_MelodyEditorWidget)
{
    ui->setupUi(this);
}

MelodyEditorWidget::~MelodyEditorWidget()
{
    // Frees just the struct of pointers. The widgets created by setupUi() belong to the page
    // through Qt's parent tree.
    delete ui;
}

void MelodyEditorWidget::reloadListItems_Substance()
{
    auto &table = data::PsItemStringTable::s_instance;
    // The value lives in MELODY while its choices are SPLIT sets, hence two categories in one
    // call.
    table.assignPsList({PS::MELODY, SplitNumber}, PS::SPLIT);
    table.assignTableList({PS::MELODY, PanKsTable});
    table.assignLfoWaveList({PS::MELODY, LfoVibWave});
    table.assignLfoWaveList({PS::MELODY, LfoLfoWave});
}

void MelodyEditorWidget::initialize()
{
    setupParts(ui->redamper, RedamperEnable, {}, 0);
    setupParts(ui->dcoNumber, DcoNumber, {}, 0);
    setupParts(ui->panKsTable, PanKsTable, {}, 0);
    setupParts(ui->volume, Volume, {}, 0);
    bindLfoFaders(this, ui, LfoVibRate, LfoLfoRate, LfoFilterAutoDelay, LfoAmpAutoDelay);

    // The units start as children of the page. setLayout() below moves them under splitGroupBox,
    // so they can't count on parentWidget() being the page.
    auto *splits = new QVBoxLayout;
    for (int i = 0; i < SplitCount; ++i) {
        auto *unit = new MelodySplitUnitWidget(i, this);
        initializeSubUnit(unit);
        splits->addWidget(unit);
    }
    ui->splitGroupBox->setLayout(splits);
    ui->splitGroupBox->setContentsMargins(0, 0, 0, 0);

    auto *vibWave = new LFOWaveSelectWidget(PS::MELODY, LfoVibWave, this);
    auto *lfoWave = new LFOWaveSelectWidget(PS::MELODY, LfoLfoWave, this);
    initializeSubUnit(vibWave);
    initializeSubUnit(lfoWave);
    placeUnitAlone(ui->lfoVibWave, vibWave);
    placeUnitAlone(ui->lfoAmpWave, lfoWave);

    addCopyPasteMenuItem(this, "All Melody", ".+");
    // The lookahead refuses LFO right after the prefix: a name starting with |MELODY_LFO_VIB_ is
    // left out here and matched by the LFO and Vib patterns instead.
    addCopyPasteMenuItem(ui->basicGroupBox, "Basic", "^\\|MELODY_(?!LFO).+");
    addCopyPasteMenuItem(ui->lfoGroupBox, "LFO", "^\\|MELODY_LFO_");
    addCopyPasteMenuItem(ui->lfoVibGroupBox, "Vib", "^\\|MELODY_LFO_VIB_");
    addCopyPasteMenuItem(ui->lfoAmpGroupBox, "Amp", "^\\|MELODY_LFO_LFO_");
    addCopyPasteMenuItem(ui->splitGroupBox, "All Split", "\\|MELODY_MELODY_SPLITS_");
}

MelodySplitUnitWidget::MelodySplitUnitWidget(int splitIndex, EditorWidgetBase *parentEditor)
    : EditorWidgetBase(parentEditor)
    , ui(new Ui_MelodySplitUnitWidget)
    , m_splitIndex(splitIndex)
{
    ui->setupUi(this);
    ui->rootGroupBox->setTitle(QString::number(splitIndex));
    // Takes the container the parent holds at this moment. With a null parent the step is skipped.
    if (parentEditor)
        setPsData(parentEditor->psData());
}

MelodySplitUnitWidget::~MelodySplitUnitWidget()
{
    delete ui;
}

void MelodySplitUnitWidget::initialize()
{
    // The unit with index 3 binds its five parts to block {3}.
    const Block block {static_cast<unsigned short>(m_splitIndex)};
    setupParts(ui->splitNumber, SplitNumber, block, 0);
    // The stored number is a MELODY value that names a SPLIT set, so the box is given the category
    // of its target. Its request for another editor is passed on as this widget's own signal.
    ui->splitNumber->category = PS::SPLIT;
    ui->splitNumber->connectSlot(this, SIGNAL(otherEditorRequired(int,QString)));
    const struct {
        SimpleFader *fader;
        unsigned int id;
    } ranges[] = {{ui->keyRangeLow, KeyRangeLow},
                  {ui->keyRangeHigh, KeyRangeHigh},
                  {ui->velocityRangeLow, VelocityRangeLow},
                  {ui->velocityRangeHigh, VelocityRangeHigh}};
    for (const auto &r : ranges)
        setupParts(r.fader, r.id, block, 0);
    // Fader settings come from the attributes of each id, so a row added to the array is both
    // bound and configured.
    for (const auto &r : ranges)
        r.fader->setupByPsAttribute(PsGetParameterAttrib(PS::MELODY, r.id));
    addContextMenuItem("Copy This Split", SLOT(copyCurrentSplit()), this);
    addContextMenuItem("Paste to This Split", SLOT(pasteCurrentSplit()), this);
}

void MelodySplitUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void MelodySplitUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

void MelodySplitUnitWidget::copyCurrentSplit()
{
    copyFromSelectedBlock({static_cast<unsigned short>(m_splitIndex)}, "MELODY_MELODY_SPLITS_",
                          "Split");
}

void MelodySplitUnitWidget::pasteCurrentSplit()
{
    pasteToSelectedBlock({static_cast<unsigned short>(m_splitIndex)}, "Split");
    // Pasting changes the data behind the widgets, so they are reloaded to show it.
    reload();
}

} // namespace nuv::velk::gui
