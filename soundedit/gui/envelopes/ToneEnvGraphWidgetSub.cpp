/*
 * Draws one envelope of a page in an embedded TvaEnvelopeGraph. Levels and times are pulled from
 * the page through getEnvelopeData() on each update, so the only copy kept is the graph's.
 * initialize() makes the first connection to the container and the first drawing;
 * setPsDataWithoutReload() moves that connection, and reload() redraws.
 */
#include "ToneEnvGraphWidgetSub.h"

#include "EnvelopeContainerLink.h"
#include "TvaEnvelopeGraph.h"
#include "ui_ToneEnvGraphWidgetSub.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

namespace {

const char *const graphSlot = SLOT(updateGraph());

} // namespace

ToneEnvGraphWidgetSub::ToneEnvGraphWidgetSub(EditorWidgetBase *page)
    : EditorWidgetBase(page)
    , ui(new Ui_ToneEnvGraphWidgetSub)
    , m_page(page)
{
    ui->setupUi(this);
    m_graph = new TvaEnvelopeGraph(this);
    m_graph->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QHBoxLayout(ui->graph);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graph);
}

ToneEnvGraphWidgetSub::~ToneEnvGraphWidgetSub()
{
    delete ui;
}

void ToneEnvGraphWidgetSub::setupSub()
{
    m_graph->hide();
    layout()->setContentsMargins(0, 0, 0, 0);
    EditorWidgetBase::setupForPublish();
}

unsigned int ToneEnvGraphWidgetSub::timeToRate(uint time) const
{
    const unsigned int m = maxValue();
    // A time beyond the maximum (a parameter-set file may hold one) is the slowest rate.
    if (m == 0 || time >= m)
        return 0;
    // Shorter times give higher rates: with a maximum of 128, time 0 gives 1023 and time 64 gives
    // 511, the fraction being dropped. Time is below m here, so the unsigned subtraction cannot
    // wrap.
    return unsigned((m - time) * 1023.0 / m);
}

QPair<int, int> ToneEnvGraphWidgetSub::level_time(int step) const
{
    return {m_page->getEnvelopeData(step, envelopeType(), true),
            m_page->getEnvelopeData(step, envelopeType(), false)};
}

void ToneEnvGraphWidgetSub::initialize()
{
    // Asked for here because a call from the base constructor would not reach the subclass's
    // override.
    m_graph->centerLineVisible = centerLineVisible();
    m_graph->update();
    moveChangeConnection(this, graphSlot, nullptr, psData());
    m_initialized = true;
    updateGraph();
}

void ToneEnvGraphWidgetSub::setPsDataWithoutReload(data::PsDataContainer *container)
{
    // Moved before the base call, while psData() is still the old container.
    if (m_initialized)
        moveChangeConnection(this, graphSlot, psData(), container);
    EditorWidgetBase::setPsDataWithoutReload(container);
}

void ToneEnvGraphWidgetSub::reload()
{
    EditorWidgetBase::reload();
    updateGraph();
}

void ToneEnvGraphWidgetSub::updateGraph()
{
    QList<TvaEnvelopeStep> steps;
    for (unsigned int i = 0; i < stepCount(); ++i) {
        const QPair<int, int> lt = level_time(int(i));
        steps.append({unsigned(lt.first), timeToRate(unsigned(lt.second))});
    }
    m_graph->setReleaseStepIndex(int(releaseStepIndex()));
    m_graph->setMaxLevel(int(maxValue()));
    m_graph->setSteps(steps);
    // setSteps() only stores the list, so the repaint has to be requested.
    m_graph->update();
}

} // namespace nuv::velk::gui
