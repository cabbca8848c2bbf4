/*
 * Edits a short pitch envelope as rows of faders and draws it as a line graph. The page's
 * initialize() builds one row per step and connects container changes to reloadGraph(), which
 * collects the rows' stored levels and rates, adds a held point and hands the list to the graph. A
 * row shows one stored level as two faders: reloadWidget() splits the value and
 * setPsDataValueFromParts() joins it again. Rows take their container from the page when built,
 * and a later one through its setPsDataWithoutReload().
 */
#include "PitchEnvelopeEditorWidget.h"

#include "EnvelopeContainerLink.h"
#include "ParameterAttrib.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "SimpleFader.h"
#include "ui_PitchEnvelopeEditorWidget.h"
#include "ui_PitchEnvelopeStepUnitWidget.h"

#include <QHBoxLayout>
#include <QPainter>

namespace nuv::velk::gui {

using nuv::lodge::sysex::PS::Category;
using data::PsDataConverter;

namespace {

// Qt looks this string up at run time, so it has to match the slot's declared signature, types
// fully qualified; a mismatch is not a compile error.
const char *const graphSlot = SLOT(reloadGraph(nuv::lodge::sysex::PS::Category,uint));

const QStringList &pitchStepNames()
{
    static const QStringList names {"Initial", "Attack", "Release"};
    return names;
}

} // namespace

// The cast succeeds only when the page is the graph's parent at construction; otherwise editor
// stays null and paintEvent() draws nothing.
PitchEnvelopeGraph::PitchEnvelopeGraph(QWidget *parent)
    : QWidget(parent)
    , editor(qobject_cast<PitchEnvelopeEditorWidget *>(parent))
{
    setMinimumSize(100, 100);
}

QVector<QPointF> PitchEnvelopeGraph::plotPoints(const QList<QPair<double, double>> &points,
                                                double levelMaximum, double rateMaximum,
                                                int width, int height)
{
    QVector<QPointF> result;
    const int n = points.size();
    // Horizontal position as a fraction of the width. With 4 points, width 300 and a rate maximum
    // of 100, a rate of 50 advances 50 pixels and a rate of 0 the full 100. The first point stays
    // at 0 whatever its rate, and a lone point never reaches the division.
    double c = 0;
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            c += (1 - points[i].second / rateMaximum) / (n - 1);
        result.append(QPointF(width * c, height * (1 - points[i].first / levelMaximum)));
    }
    return result;
}

void PitchEnvelopeGraph::paintEvent(QPaintEvent *)
{
    if (points.isEmpty() || !editor)
        return;
    static const QList<QColor> colours {Qt::black, Qt::red, Qt::black};
    const Category category = editor->category();
    const QVector<QPointF> p = plotPoints(
            points, PsGetParameterAttrib(category, editor->levelPsId()).maximum,
            PsGetParameterAttrib(category, editor->ratePsId()).maximum, width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    for (int i = 0; i + 1 < p.size(); ++i) {
        // Segment 1, the red one, is the hold that reloadGraph() inserts after the attack.
        painter.setPen(QPen(colours[i % 3], 4));
        painter.drawLine(p[i], p[i + 1]);
    }
}

PitchEnvelopeEditorWidget::PitchEnvelopeEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , ui(new Ui_PitchEnvelopeEditorWidget)
{
    ui->setupUi(this);
}

PitchEnvelopeEditorWidget::~PitchEnvelopeEditorWidget()
{
    delete ui;
}

void PitchEnvelopeEditorWidget::initialize()
{
    setWindowTitle(envelopeTitle());
    moveChangeConnection(this, graphSlot, nullptr, psData());
    if (!ui->stepBase->layout())
        new QHBoxLayout(ui->stepBase);
    for (unsigned int i = 0; i < stepCount(); ++i) {
        auto *row = new PitchEnvelopeStepUnitWidget(i, this);
        initializeSubUnit(row);
        ui->stepBase->layout()->addWidget(row);
        m_rows.append(row);
    }
    // Set last, so that reloadGraph() does nothing until every row exists.
    initialized = true;
}

void PitchEnvelopeEditorWidget::setPsDataWithoutReload(data::PsDataContainer *container)
{
    // Before initialize() there is no connection to move. This comes ahead of the base call, while
    // psData() is still the old container.
    if (initialized)
        moveChangeConnection(this, graphSlot, psData(), container);
    EditorWidgetBase::setPsDataWithoutReload(container);
    for (PitchEnvelopeStepUnitWidget *row : m_rows)
        row->setPsDataWithoutReload(container);
}

void PitchEnvelopeEditorWidget::reload()
{
    EditorWidgetBase::reload();
    reloadGraph();
}

void PitchEnvelopeEditorWidget::reloadGraph()
{
    reloadGraph(category(), levelPsId());
}

void PitchEnvelopeEditorWidget::reloadGraph(Category category, uint id)
{
    if (!initialized || category != this->category() || (id != levelPsId() && id != ratePsId()))
        return;
    // The held point repeats the attack level with rate 0, which plotPoints() draws as a
    // full-width step. Three rows thus give four points: initial, attack, held, release.
    QList<QPair<double, double>> points;
    for (PitchEnvelopeStepUnitWidget *row : m_rows)
        points.append(row->getStep());
    // Under two rows there is no attack to hold, so nothing is drawn.
    if (points.size() < 2)
        points.clear();
    else
        points.insert(2, {points[1].first, 0.0});
    ui->graphWidget->points = points;
    ui->graphWidget->update();
}

PitchEnvelopeStepUnitWidget::PitchEnvelopeStepUnitWidget(unsigned int step,
                                                         PitchEnvelopeEditorWidget *page)
    : EditorWidgetBase(page)
    , ui(new Ui_PitchEnvelopeStepUnitWidget)
    , m_page(page)
    , m_step(step)
{
    ui->setupUi(this);
    setPsData(page->psData());
}

PitchEnvelopeStepUnitWidget::~PitchEnvelopeStepUnitWidget()
{
    delete ui;
}

Category PitchEnvelopeStepUnitWidget::category() const
{
    return m_page->category();
}

void PitchEnvelopeStepUnitWidget::initialize()
{
    const PsDataConverter::PitchEnv converter;
    ui->label->setText(pitchStepNames().value(int(m_step)));
    // Column headings appear only on the first row, which has no rate fader because nothing leads
    // up to the initial level.
    if (m_step != 0) {
        ui->coarseLabel->hide();
        ui->fineLabel->hide();
        ui->rateLabel->hide();
    } else {
        ui->rate->hide();
    }
    const Block block {static_cast<unsigned short>(m_step)};
    // Both faders are bound to the same level parameter and block. Their values are unsigned, so
    // the signed coarse range is shifted: limits of -64 and 63, say, would give 1 to 127 with a
    // display offset of 64.
    setupParts(ui->coarse, m_page->levelPsId(), block, 0);
    ui->coarse->setMinMax(1, unsigned(converter.coarseMax() - converter.coarseMin()));
    ui->coarse->setDisplayOffset(unsigned(-converter.coarseMin()));
    ui->coarse->setValue(64);
    setupParts(ui->fine, m_page->levelPsId(), block, 0);
    ui->fine->setMinMax(0, unsigned(2 * converter.fineResolution() - 1));
    ui->fine->setDisplayOffset(unsigned(converter.fineResolution()));
    ui->fine->setValue(128);
    setupParts(ui->rate, m_page->ratePsId(), block, 0);
}

void PitchEnvelopeStepUnitWidget::reloadWidget(EditorPartsMixin *parts)
{
    if (parts == ui->coarse || parts == ui->fine) {
        unsigned long long coarse = 0, fine = 0;
        PsDataConverter::PitchEnv().psToSimpleFader(getPsData(parts).toUInt(), &coarse, &fine);
        if (parts == ui->coarse)
            ui->coarse->setValue(coarse);
        else
            ui->fine->setValue(fine);
        return;
    }
    EditorWidgetBase::reloadWidget(parts);
}

void PitchEnvelopeStepUnitWidget::setPsDataValueFromParts(QWidget *parts, QString value)
{
    if (parts == ui->coarse || parts == ui->fine) {
        // Moving either fader rewrites the whole level from both positions. It is stored through
        // coarse alone, since the two share one parameter.
        const int ps = PsDataConverter::PitchEnv().simpleFaderToPs(ui->coarse->value(),
                                                                   ui->fine->value());
        ui->coarse->setValueToPsData(psData(), QString::number(ps));
        return;
    }
    EditorWidgetBase::setPsDataValueFromParts(parts, value);
}

// Reads stored values, not fader positions, as the coarse fader holds only part of the level.
QPair<double, double> PitchEnvelopeStepUnitWidget::getStep()
{
    return {double(getPsData(ui->coarse).toUInt()), double(getPsData(ui->rate).toUInt())};
}

} // namespace nuv::velk::gui
