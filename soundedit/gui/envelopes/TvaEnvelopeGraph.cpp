/*
 * Paints level-and-rate envelopes as a line with round nodes, and draws rulers. plotPoints() turns
 * steps into points whose x is first a width, and accumulate() makes those widths into positions.
 * TvaEnvelopeGraph only holds the settings; the main and ruler widgets look it up as their parent
 * when constructed, and the curve is recomputed from its fields at each paint.
 * TvaEnvelopeSimpleGraph holds its own steps and paints itself on a fixed level scale.
 */
#include "TvaEnvelopeGraph.h"

#include "ui_TvaEnvelopeGraph.h"

#include <QPainter>

namespace nuv::velk::gui {

namespace {

const QColor &backgroundColor()
{
    static const QColor c(32, 32, 48);
    return c;
}

const QColor &segmentColor()
{
    static const QColor c(128, 128, 255);
    return c;
}

const QColor &centerLineColor()
{
    static const QColor c(96, 96, 208);
    return c;
}

// Leaves its own pen and brush set on the painter, so a caller must set its pen again before
// drawing more lines.
void drawNode(QPainter *painter, QPointF point)
{
    painter->setPen(QPen(segmentColor(), 1, Qt::SolidLine));
    painter->setBrush(QBrush(segmentColor(), Qt::SolidPattern));
    painter->drawEllipse(QRectF(point.x() - 6, point.y() - 6, 12, 12));
}

// Widths to positions; the held point (when there is one) is always one unit wide.
QVector<QPointF> accumulate(QVector<QPointF> points, int held, double unit)
{
    // Runs left to right because each x needs the finished one before it. With unit 100 and held
    // 2, widths 20, 30, 30, 10 become 20, 50, 150, 160; a held of -1 matches no point.
    for (int i = 1; i < points.size(); ++i)
        points[i].setX(i == held ? points[i - 1].x() + unit : points[i - 1].x() + points[i].x());
    return points;
}

void paintEnvelope(QPainter &painter, QWidget *widget, bool centerLine,
                   const QVector<QPointF> &points, int dotted)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(widget->rect(), backgroundColor());
    if (centerLine) {
        painter.setPen(QPen(centerLineColor(), 1));
        const int h = widget->height() / 2;
        painter.drawLine(QPointF(0, h), QPointF(widget->width(), h));
    }
    // The dotted index names a segment by its end point. Nodes are drawn after the lines so that
    // they lie on top.
    for (int i = 1; i < points.size(); ++i) {
        painter.setPen(QPen(segmentColor(), 4, i == dotted ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(points[i - 1], points[i]);
    }
    for (const QPointF &p : points)
        drawNode(&painter, p);
}

} // namespace

TvaEnvelopeGraph::TvaEnvelopeGraph(QWidget *parent)
    : TvaEnvelopeGraphBase(parent)
    , ui(new Ui_TvaEnvelopeGraph)
{
    ui->setupUi(this);
    setReleaseStepIndex(5);
    setMinimumSize(100, 100);
}

TvaEnvelopeGraph::~TvaEnvelopeGraph()
{
    delete ui;
}

QVector<QPointF> TvaEnvelopeGraph::plotPoints(const QList<TvaEnvelopeStep> &steps,
                                              unsigned int maxLevel, int releaseStepIndex,
                                              int width, int height, int *heldIndex)
{
    if (heldIndex)
        *heldIndex = -1;
    const int n = steps.size();
    // Without a maximum there is no scale to draw against.
    if (n == 0 || maxLevel == 0)
        return {};
    // Seven steps with release index 5 give a hold; 255 with four steps gives none. The lower
    // bound of 1 ensures there is a step to copy, at held - 1.
    const int held = releaseStepIndex >= 1 && releaseStepIndex <= n ? releaseStepIndex : -1;
    const double unit = double(width) / n;
    QVector<QPointF> points;
    for (const TvaEnvelopeStep &s : steps) {
        // Capped so the width cannot go negative. With unit 100, rate 1023 adds no width, 341 adds
        // about 66.7 and 0 adds 100.
        const double rate = s.rate > 1023 ? 1023 : s.rate;
        // Signed, so that a level above the maximum lies above the top edge.
        const double y = height * (double(maxLevel) - double(s.level)) / maxLevel;
        points.append(QPointF((1023 - rate) * unit / 1023, y));
    }
    if (held >= 0)
        points.insert(held, points[held - 1]);
    if (heldIndex)
        *heldIndex = held;
    return accumulate(points, held, unit);
}

void TvaEnvelopeGraph::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

void TvaEnvelopeGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    update();
}

void TvaEnvelopeGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

// The parent must already be a TvaEnvelopeGraph at construction; otherwise graph stays null and
// only the background is painted.
TvaEnvelopeGraphMain::TvaEnvelopeGraphMain(QWidget *parent)
    : QWidget(parent)
    , graph(qobject_cast<TvaEnvelopeGraph *>(parent))
{ }

void TvaEnvelopeGraphMain::drawNodePoint(QPainter *painter, QPointF point)
{
    drawNode(painter, point);
}

void TvaEnvelopeGraphMain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!graph) {
        painter.fillRect(rect(), backgroundColor());
        return;
    }
    // With maxLevel still 0 no points come back, leaving the background and, if enabled, the
    // centre line.
    int held = -1;
    const QVector<QPointF> points =
            TvaEnvelopeGraph::plotPoints(graph->steps, unsigned(graph->maxLevel),
                                         graph->releaseStepIndex, width(), height(), &held);
    paintEnvelope(painter, this, graph->centerLineVisible, points, held);
}

TvaEnvelopeGraphHRuler::TvaEnvelopeGraphHRuler(QWidget *parent)
    : QWidget(parent)
    , graph(qobject_cast<TvaEnvelopeGraph *>(parent))
{ }

// Ticks up to 100 pixels left of the edge are kept because their labels extend to the right. With
// offset 120 and width 100 the result is 50, 100, 150, 200.
QList<int> TvaEnvelopeGraphHRuler::ticks(int offset, int width)
{
    QList<int> result;
    for (int t = 0;; t += 50) {
        const int x = t - offset;
        if (x > width)
            break;
        if (x >= -100)
            result.append(t);
    }
    return result;
}

void TvaEnvelopeGraphHRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
    painter.setPen(QPen(Qt::white, 2));
    painter.setRenderHint(QPainter::Antialiasing);
    const int offset = graph ? graph->horizontalOffset : 0;
    const unsigned int scale = graph ? unsigned(graph->horizontalScale) : 10000u;
    for (int t : ticks(offset, width())) {
        const int x = t - offset;
        painter.drawLine(x, 0, x, 5);
        // A scale of 0 leaves the label empty rather than dividing by it; with 10000, tick 100
        // reads 0.010.
        const QString label = scale ? QString::number(double(t) / scale, 'f', 3) : QString();
        painter.drawText(QRect(x + 4, 0, width(), height()), 0, label);
    }
}

TvaEnvelopeGraphVRuler::TvaEnvelopeGraphVRuler(QWidget *parent)
    : QWidget(parent)
    , graph(qobject_cast<TvaEnvelopeGraph *>(parent))
{ }

void TvaEnvelopeGraphVRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::darkGray);
    painter.setPen(QPen(Qt::white, 2));
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const int w = width(), h = height();
    for (int i = 0; i < 10; ++i) {
        // The marks sit at tenths of the height, whatever the graph's level range.
        const int y = int((i * h) / 10.0);
        painter.drawLine(w, y, w - 5, y);
    }
}

TvaEnvelopeSimpleGraph::TvaEnvelopeSimpleGraph(QWidget *parent)
    : TvaEnvelopeGraphBase(parent)
{ }

void TvaEnvelopeSimpleGraph::setSteps(QList<TvaEnvelopeStep> steps)
{
    // Repaints by itself, unlike TvaEnvelopeGraph::setSteps(), which needs a separate update().
    this->steps = steps;
    update();
}

void TvaEnvelopeSimpleGraph::drawNodePoint(QPainter *painter, QPointF point)
{
    drawNode(painter, point);
}

void TvaEnvelopeSimpleGraph::paintEvent(QPaintEvent *)
{
    // With fewer than five steps the widget paints nothing, not even its background.
    if (steps.size() < 5)
        return;
    const double unit = width() / 5.0;
    QVector<QPointF> points;
    for (const TvaEnvelopeStep &s : steps) {
        const double rate = s.rate > 1023 ? 1023 : s.rate;
        points.append(QPointF((1023 - rate) * unit / 1023,
                              height() * (12287.0 - double(s.level)) / 12287));
    }
    // The copy's index, the held index and the dotted segment must all be the same number, or the
    // flat hold and the dotted line would part.
    points.insert(3, points[2]);
    points = accumulate(points, 3, unit);
    QPainter painter(this);
    paintEnvelope(painter, this, centerLineVisible, points, 3);
}

void TvaEnvelopeSimpleGraph::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    update();
}

void TvaEnvelopeSimpleGraph::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    update();
}

} // namespace nuv::velk::gui
