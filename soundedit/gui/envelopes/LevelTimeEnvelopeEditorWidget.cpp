/*
 * Edits an envelope of levels and times for one fixed block, with a graph above a column of faders
 * for each step. The page creates the columns, gathers their parts into its own list and hands
 * container changes on to them. The graph draws rates, so updateGraph() reads each step's level
 * and time and converts the time with timeToRate(). Unlike the faders of a level/rate envelope,
 * these show and store values without a shift.
 */
#include "LevelTimeEnvelopeEditorWidget.h"

#include "EnvelopeContainerLink.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "TvaEnvelopeGraph.h"
#include "ui_LevelTimeEnvelopeEditorWidget.h"
#include "ui_LevelTimeEnvelopeStepUnitWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

using nuv::lodge::sysex::PS::Category;

namespace {

// Has to match the two-argument updateGraph slot in text, as it is looked up only at run time.
const char *const graphSlot = SLOT(updateGraph(nuv::lodge::sysex::PS::Category,uint));

// The category is fixed to LAYERTONE, so timeToRate() and fixLevel() scale by its maxima whatever
// category() returns.
unsigned int layerToneMaximum(unsigned int id)
{
    return PsGetParameterAttrib(Category::LAYERTONE, id).maximum;
}

} // namespace

LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget(int block, QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_LevelTimeEnvelopeEditorWidget)
    , m_block {static_cast<unsigned short>(block < 0 ? 0 : block)}
{
    ui->setupUi(this);
    m_graph = new TvaEnvelopeGraph(this);
    auto *layout = new QHBoxLayout(ui->graphBase);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graph);
}

LevelTimeEnvelopeEditorWidget::~LevelTimeEnvelopeEditorWidget()
{
    delete ui;
}

QList<EditorPartsMixin *> LevelTimeEnvelopeEditorWidget::partsList() const
{
    // Holds the columns' parts, not parts of the page itself, and is empty until initialize() has
    // built the columns.
    return m_parts;
}

// Inverts and rescales, since a longer time means a slower rate. With a maximum of 127, time 0
// gives 1023, time 64 gives 63 * 1023 / 127 = 507 after truncation, and time 127 gives 0.
unsigned int LevelTimeEnvelopeEditorWidget::timeToRate(unsigned int time) const
{
    const unsigned int max = layerToneMaximum(timePsId());
    // A time beyond the maximum (a parameter-set file may hold one) is the slowest rate.
    if (max == 0 || time >= max)
        return 0;
    return unsigned((max - time) * 1023.0 / max);
}

// Scales a level to the range 0 to 12287, truncating: with a maximum of 127, level 64 becomes
// 6191. A level above the maximum is not clamped.
unsigned int LevelTimeEnvelopeEditorWidget::fixLevel(unsigned int level) const
{
    const unsigned int max = layerToneMaximum(levelPsId());
    return max == 0 ? 0u : unsigned(level * 12287.0 / max);
}

void LevelTimeEnvelopeEditorWidget::initialize()
{
    setWindowTitle(envelopeTitle());
    m_graph->centerLineVisible = centerLineVisible();
    m_graph->update();
    moveChangeConnection(this, graphSlot, nullptr, psData());
    m_initialized = true;
    for (unsigned int i = 0; i < stepCount(); ++i) {
        auto *column = new LevelTimeEnvelopeStepUnitWidget(m_block.value(0), i, this);
        initializeSubUnit(column);
        ui->stepBase->layout()->addWidget(column);
        m_columns.append(column);
        // Taken after initializeSubUnit(), so that the faders bound by then are in the list.
        m_parts.append(column->partsList());
    }
    updateGraph(category(), levelPsId());
}

void LevelTimeEnvelopeEditorWidget::setupForPublish()
{
    m_graph->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
    EditorWidgetBase::setupForPublish();
}

void LevelTimeEnvelopeEditorWidget::setPsDataWithoutReload(data::PsDataContainer *container)
{
    // psData() still returns the old container here; after the base call it could no longer be
    // disconnected.
    if (m_initialized)
        moveChangeConnection(this, graphSlot, psData(), container);
    EditorWidgetBase::setPsDataWithoutReload(container);
    for (LevelTimeEnvelopeStepUnitWidget *column : m_columns)
        column->setPsDataWithoutReload(container);
}

void LevelTimeEnvelopeEditorWidget::reload()
{
    EditorWidgetBase::reload();
    updateGraph(category(), levelPsId());
}

void LevelTimeEnvelopeEditorWidget::updateGraph()
{
    updateGraph(category(), levelPsId());
}

void LevelTimeEnvelopeEditorWidget::updateGraph(Category category, uint id)
{
    // Redraws only for the two parameters that shape the curve. The callers inside the page pass
    // the level id to get past this test.
    if (category != this->category() || (id != levelPsId() && id != timePsId()) || !psData())
        return;
    QList<TvaEnvelopeStep> steps;
    for (unsigned int i = 0; i < stepCount(); ++i) {
        // The step is appended to a copy, so m_block stays a one-element path: block 2 and step 3
        // read {2, 3}.
        Block block = m_block;
        block.append(static_cast<unsigned short>(i));
        steps.append({psData()->getDataAsUInt(levelPsId(), block, 0),
                      timeToRate(psData()->getDataAsUInt(timePsId(), block, 0))});
    }
    m_graph->setReleaseStepIndex(int(releaseStepIndex()));
    m_graph->setMaxLevel(int(PsGetParameterAttrib(this->category(), levelPsId()).maximum));
    m_graph->setSteps(steps);
    m_graph->update();
}

LevelTimeEnvelopeStepUnitWidget::LevelTimeEnvelopeStepUnitWidget(
        unsigned int block, unsigned int step, LevelTimeEnvelopeEditorWidget *page)
    : EditorWidgetBase(page)
    , ui(new Ui_LevelTimeEnvelopeStepUnitWidget)
    , m_page(page)
    , m_block(block)
    , m_step(step)
{
    ui->setupUi(this);
    switchEnvelopeNumber();
    setPsData(page->psData());
}

LevelTimeEnvelopeStepUnitWidget::~LevelTimeEnvelopeStepUnitWidget()
{
    delete ui;
}

Category LevelTimeEnvelopeStepUnitWidget::category() const
{
    return m_page->category();
}

void LevelTimeEnvelopeStepUnitWidget::initialize()
{
    // Missing names leave the title empty.
    ui->label->setText(m_page->stepNames().value(int(m_step)));
    // Captions appear on the first column alone, which in turn has no time fader.
    if (m_step != 0) {
        ui->levelLabel->hide();
        ui->timeLabel->hide();
    } else {
        ui->time->hide();
    }
    setupParts(ui->level, m_page->levelPsId(), {}, 0);
    setupParts(ui->time, m_page->timePsId(), {}, 0);
    // setupParts() was given empty block paths, so the faders must be pointed at their step before
    // they are loaded.
    switchEnvelopeNumber();
}

// Takes no number, because the block is settled at construction; it only reapplies the same path
// to the parts present at the time of the call.
void LevelTimeEnvelopeStepUnitWidget::switchEnvelopeNumber()
{
    const Block block {static_cast<unsigned short>(m_block), static_cast<unsigned short>(m_step)};
    for (EditorPartsMixin *p : partsList())
        p->setPsBlock(block);
}

void LevelTimeEnvelopeStepUnitWidget::increaseLevel()
{
    ui->level->setValue(ui->level->value() + 1);
}

void LevelTimeEnvelopeStepUnitWidget::decreaseLevel()
{
    // Keeps the level from going below 0.
    if (ui->level->value() != 0)
        ui->level->setValue(ui->level->value() - 1);
}

void LevelTimeEnvelopeStepUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // No conversion on the way in or out: the fader's value is the stored one, and only the graph
    // sees times as rates.
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

void LevelTimeEnvelopeStepUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    EditorWidgetBase::reloadWidget(parts);
}

} // namespace nuv::velk::gui
