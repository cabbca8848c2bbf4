/*
 * Edits an envelope as a graph plus one row of level and rate faders per step, with a selector
 * when there are several envelopes. The page turns an envelope number and a step into a block
 * path, and each row binds its faders to that path. A change of the level or rate parameter
 * redraws the graph through reloadGraph(), while switching the envelope rebinds the page's parts
 * and the rows before it reloads. Rows show values shifted right and write them shifted left; the
 * graph works on the unshifted values.
 */
#include "EnvelopeEditorWidget.h"

#include "EnvelopeContainerLink.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "ui_EnvelopeEditorWidget.h"
#include "ui_EnvelopeStepUnitWidget.h"

#include <QWheelEvent>

namespace nuv::velk::gui {

using nuv::lodge::sysex::PS::Category;

namespace {

// String-based connections are resolved at run time, so this text must keep matching the
// two-argument reloadGraph slot; a mismatch would still compile.
const char *const graphSlot = SLOT(reloadGraph(nuv::lodge::sysex::PS::Category,uint));

// Largest fader value once the low bits are dropped: a maximum of 16383 with shift 7 gives (16384
// >> 7) - 1 = 127. The maximum plus one must be at least 1 << shift, or the unsigned subtraction
// wraps.
unsigned int shiftedMaximum(Category category, unsigned int id, unsigned int shift)
{
    return ((PsGetParameterAttrib(category, id).maximum + 1u) >> shift) - 1u;
}

} // namespace

EnvelopeEditorWidget::EnvelopeEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_EnvelopeEditorWidget)
{
    ui->setupUi(this);
}

EnvelopeEditorWidget::~EnvelopeEditorWidget()
{
    delete ui;
}

QStringList EnvelopeEditorWidget::stepNames() const
{
    return {"Initial", "Attack", "Decay 1", "Decay 2", "Decay 3", "Release 1", "Release 2"};
}

unsigned int EnvelopeEditorWidget::currentEnvelope() const
{
    const int index = ui->envelopeNumber->currentIndex();
    return index < 0 ? 0u : unsigned(index);
}

// Envelope 1, step 3 becomes {1, 3} for SPLIT and INST and {3} in the default case. DRUM ignores
// the envelope number and puts instBlock first.
EditorWidgetBase::Block EnvelopeEditorWidget::stepBlock(unsigned int envelope,
                                                        unsigned int step) const
{
    switch (category()) {
    case Category::SPLIT:
    case Category::INST:
        return {static_cast<unsigned short>(envelope), static_cast<unsigned short>(step)};
    case Category::DRUM:
        return {static_cast<unsigned short>(instBlock), static_cast<unsigned short>(step)};
    default:
        return {static_cast<unsigned short>(step)};
    }
}

void EnvelopeEditorWidget::initialize()
{
    setWindowTitle(envelopeTitle());
    ui->graphWidget->centerLineVisible = centerLineVisible();
    ui->graphWidget->update();
    for (unsigned int i = 0; i < envelopeCount(); ++i)
        ui->envelopeNumber->addItem(QString::number(i));
    // Connected after the selector is filled, because adding the first item changes the current
    // index and would run the slot before the rows exist.
    connect(ui->envelopeNumber, SIGNAL(currentIndexChanged(int)), this,
            SLOT(switchEnvelopeNumber(int)));
    moveChangeConnection(this, graphSlot, nullptr, psData());
    m_initialized = true;
    instBlock = 0;
    if (loopEnvelopeControlPsId() == 255) {
        ui->loopEnvelopeControl->setEnabled(false);
        ui->loopEnvelopeControl->hide();
        ui->loopEnvelopeControlLabel->hide();
    } else {
        ui->loopEnvelopeControl->setEnabled(true);
        setupParts(ui->loopEnvelopeControl, loopEnvelopeControlPsId(), {}, 0);
    }
    if (envelopeCount() < 2) {
        ui->envelopeNumber->hide();
        ui->envelopeNumberLabel->hide();
    }
    for (unsigned int i = 0; i < stepCount(); ++i) {
        auto *row = new EnvelopeStepUnitWidget(i, this);
        initializeSubUnit(row);
        ui->stepBase->layout()->addWidget(row);
        m_rows.append(row);
    }
    // The slot has not run for the initial selection, so it is called by hand now that the rows
    // exist. It sets the block paths and does the first reload; an index of -1 counts as envelope
    // 0.
    switchEnvelopeNumber(ui->envelopeNumber->currentIndex());
}

void EnvelopeEditorWidget::setPsDataWithoutReload(data::PsDataContainer *container)
{
    // Must come before the base call, while psData() still returns the old container to disconnect
    // from. Before initialize() there is no connection to move.
    if (m_initialized)
        moveChangeConnection(this, graphSlot, psData(), container);
    EditorWidgetBase::setPsDataWithoutReload(container);
    for (EnvelopeStepUnitWidget *row : m_rows)
        row->setPsDataWithoutReload(container);
}

void EnvelopeEditorWidget::reload()
{
    EditorWidgetBase::reload();
    reloadGraph();
}

void EnvelopeEditorWidget::reloadGraph()
{
    // Passing the page's own category and level id gets this call through the filter of the
    // overload.
    reloadGraph(category(), levelPsId());
}

void EnvelopeEditorWidget::reloadGraph(Category category, uint id)
{
    // Reached for changes of other parameters as well; only those that alter the curve cause a
    // redraw.
    if (category != this->category() || (id != levelPsId() && id != ratePsId()) || !psData())
        return;
    QList<TvaEnvelopeStep> steps;
    for (unsigned int i = 0; i < stepCount(); ++i) {
        const Block block = stepBlock(currentEnvelope(), i);
        steps.append({psData()->getDataAsUInt(levelPsId(), block, 0),
                      psData()->getDataAsUInt(ratePsId(), block, 0)});
    }
    ui->graphWidget->setReleaseStepIndex(int(releaseStepIndex()));
    // The full attribute maximum, not the fader's, since the steps hold unshifted levels.
    ui->graphWidget->setMaxLevel(int(PsGetParameterAttrib(this->category(), levelPsId()).maximum));
    ui->graphWidget->setSteps(steps);
    ui->graphWidget->update();
}

void EnvelopeEditorWidget::switchEnvelopeNumber(int number)
{
    const unsigned int envelope = number < 0 ? 0u : unsigned(number);
    const Block block {static_cast<unsigned short>(envelope)};
    for (EditorPartsMixin *p : partsList())
        p->setPsBlock(block);
    // Rows need a path that includes their step, so they build their own from the envelope number.
    // This has to precede reload(), which would otherwise read the previous envelope.
    for (EnvelopeStepUnitWidget *row : m_rows)
        row->switchEnvelopeNumber(envelope);
    reload();
}

void EnvelopeEditorWidget::on_allLevelUp_clicked()
{
    for (EnvelopeStepUnitWidget *row : m_rows)
        row->increaseLevel();
}

void EnvelopeEditorWidget::on_allLevelDown_clicked()
{
    for (EnvelopeStepUnitWidget *row : m_rows)
        row->decreaseLevel();
}

void EnvelopeEditorWidget::wheelEvent(QWheelEvent *event)
{
    // Over either button the wheel serves both directions: a negative delta clicks down, any other
    // clicks up. Accepting the event keeps it from scrolling a parent widget.
    QWidget *under = childAt(event->position().toPoint());
    if (under == ui->allLevelUp || under == ui->allLevelDown)
        (event->angleDelta().y() < 0 ? ui->allLevelDown : ui->allLevelUp)->click();
    event->accept();
}

EnvelopeStepUnitWidget::EnvelopeStepUnitWidget(unsigned int step, EnvelopeEditorWidget *editor)
    : EditorWidgetBase(editor)
    , ui(new Ui_EnvelopeStepUnitWidget)
    , m_editor(editor)
    , m_step(step)
{
    ui->setupUi(this);
    setPsData(editor->psData());
}

EnvelopeStepUnitWidget::~EnvelopeStepUnitWidget()
{
    delete ui;
}

Category EnvelopeStepUnitWidget::category() const
{
    return m_editor->category();
}

void EnvelopeStepUnitWidget::initialize()
{
    ui->label->setText(m_editor->stepNames().value(int(m_step)));
    // value() yields an empty string when stepNames() is shorter than the step count.
    if (m_step != 0) {
        // Only the first row keeps the captions, and it shows no rate fader.
        ui->levelLabel->hide();
        ui->rateLabel->hide();
    } else {
        ui->rate->hide();
    }
    setupParts(ui->level, m_editor->levelPsId(), {}, 0);
    ui->level->setMaximum(shiftedMaximum(category(), m_editor->levelPsId(), m_editor->levelShift()));
    setupParts(ui->rate, m_editor->ratePsId(), {}, 0);
    // A non-zero rateMaximum() is taken as it is, already in fader units; the shift is not applied
    // to it.
    ui->rate->setMaximum(m_editor->rateMaximum() != 0
                                 ? m_editor->rateMaximum()
                                 : shiftedMaximum(category(), m_editor->ratePsId(),
                                                  m_editor->rateShift()));
    switchEnvelopeNumber(0);
}

void EnvelopeStepUnitWidget::switchEnvelopeNumber(uint number)
{
    const Block block = m_editor->stepBlock(number, m_step);
    for (EditorPartsMixin *p : partsList())
        p->setPsBlock(block);
}

void EnvelopeStepUnitWidget::increaseLevel()
{
    ui->level->setValue(ui->level->value() + 1);
}

void EnvelopeStepUnitWidget::decreaseLevel()
{
    // The guard stops at 0, so lowering all levels leaves rows already at the bottom unchanged.
    if (ui->level->value() != 0)
        ui->level->setValue(ui->level->value() - 1);
}

void EnvelopeStepUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    // The drum page changes instBlock and then reloads, so the first block is refreshed here
    // before the value is read. The step in the second place is kept.
    if (category() == Category::DRUM) {
        Block block = parts->getPsBlock();
        if (!block.isEmpty())
            block[0] = static_cast<unsigned short>(m_editor->instBlock);
        parts->setPsBlock(block);
    }
    if (parts == ui->level || parts == ui->rate) {
        const unsigned int shift = parts == ui->level ? m_editor->levelShift()
                                                      : m_editor->rateShift();
        // With shift 7 a stored 8200 shows as 64. Merely showing it leaves the stored value alone.
        parts->setValueFromString(QString::number(getPsData(parts).toUInt() >> shift));
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

void EnvelopeStepUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->level || parts == ui->rate) {
        const unsigned int shift = parts == ui->level ? m_editor->levelShift()
                                                      : m_editor->rateShift();
        auto *fader = parts == ui->level ? ui->level : ui->rate;
        // Reverses the shift of reloadWidget(): 64 with shift 7 is stored as 8192, so the low bits
        // become 0 once the user moves the fader.
        fader->setValueToPsData(psData(), QString::number(value.toUInt() << shift));
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

} // namespace nuv::velk::gui
