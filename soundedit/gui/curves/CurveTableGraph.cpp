/*
 * Turns nodes placed on a graph into a sampled Bezier curve and hands it to the page that owns the
 * graph. Nodes come from mouse presses, from straightPoints or, through curvenodes, from a stored
 * set; setPoints computes the curve, has the page write its table and then tells it that the nodes
 * changed. This sets the Bezier flag, after which the end of a drag computes again. A curve of
 * degree n takes n + 1 nodes, with n shared by all graphs of a class. Coordinates are widget
 * pixels with y growing downwards.
 */
#include "CurveTableGraph.h"

#include "ExtTblEditorWidget.h"
#include "PsDataContainer.h"
#include "TableEditorWidget.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nuv::velk::gui {

namespace {

// Floor division: the start row of a first value of 0 lies below the bottom edge.
int floorDiv(int a, int b)
{
    // C++ division truncates towards zero, so -1 / 128 is 0 with remainder -1; the differing signs
    // then take the result down to -1.
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// C(n, k) for any degree: a loaded set may carry more nodes than the node lists offer.
double binomial(int n, int k)
{
    double c = 1;
    // After step i, c is C(n - k + i, i), a whole number, so the division leaves no fraction. C(4,
    // 2) runs 1 * 3 / 1 = 3, then 3 * 4 / 2 = 6.
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

} // namespace

bool cmp(QPoint a, QPoint b)
{
    // Equal points compare false both ways, as std::stable_sort requires.
    return a.x() < b.x() || (a.x() == b.x() && a.y() > b.y());
}

QList<QPoint> bezierInterpolation(QList<QPoint> points, int height, int degree, int count)
{
    QList<QPoint> result;
    if (degree < 0 || points.size() < degree + 1)
        return result;
    // Sorts the by-value copy; the caller's nodes keep their order.
    std::stable_sort(points.begin(), points.end(), cmp);
    QVector<double> coefficients(degree + 1);
    for (int k = 0; k <= degree; ++k)
        coefficients[k] = binomial(degree, k);

    const int step = count / 128;
    // j is never reset: the curve is walked once from left to right for all targets. The previous
    // sample starts at the bottom left corner, so targets left of the first node lie on a line
    // from there.
    int j = 0;
    double prevX = 0;
    double prevY = 0;
    for (int i = 1; i <= count; ++i) {
        const int target = i * step;
        double x = 0;
        double y = 0;
        for (;;) {
            const double t = j / 100.0;
            x = 0;
            y = 0;
            for (int k = 0; k <= degree; ++k) {
                const double b = coefficients[k] * std::pow(1 - t, degree - k) * std::pow(t, k);
                x += b * points[k].x();
                y += b * (height - points[k].y());
            }
            // Leaves j and the previous sample alone, so several targets can fall between the same
            // two curve samples.
            if (x >= target)
                break;
            prevX = x;
            prevY = y;
            if (j == 100)
                return result;
            ++j;
        }
        // With a step of at least 1, x >= target > prevX and the divisor is positive; equality can
        // occur only at step 0, for a count below 128. For nodes (0, 512) and (512, 0), height 512
        // and count 256, the first target 2 lies between samples 0 and 5.12, giving height 2 and
        // the point (2, 510).
        const double value = x == prevX ? y : prevY + (target - prevX) * (y - prevY) / (x - prevX);
        result.append(QPoint(target, int(height - value)));
    }
    return result;
}

CurveTableGraph::CurveTableGraph(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(100, 100);
}

QColor CurveTableGraph::backgroundColor()
{
    return QColor(48, 48, 64);
}

QColor CurveTableGraph::nodeColor()
{
    return QColor(128, 128, 255);
}

QColor CurveTableGraph::curvePointColor()
{
    return QColor(255, 255, 0);
}

// Calls the page twice, first with the curve and the nodes in their given order, then to announce
// the change. The result is not stored here; callers assign it to m_curve. The curve depends on
// the current height(), so the same nodes give other points after a resize.
QList<QPoint> CurveTableGraph::setPoints(QList<QPoint> nodes)
{
    const int n = nodeCount();
    if (n < 0 || nodes.size() < n + 1)
        return m_curve;
    const QList<QPoint> curve = bezierInterpolation(nodes, height(), n, sampleCount());
    writeTable(curve, nodes);
    nodeEditChanged();
    m_bezierFlag = true;
    return curve;
}

// Completes a set placed by mouse. For n = 3, two presses leave the start node and two placed
// ones, and the end node is added here as the fourth. A set that already has n + 1 nodes is just
// computed again; with other counts nothing happens.
void CurveTableGraph::executePoints()
{
    const int n = nodeCount();
    if (m_nodes.size() == n)
        m_nodes.append(endNode());
    else if (m_nodes.size() != n + 1)
        return;
    m_curve = setPoints(m_nodes);
    update();
}

void CurveTableGraph::straightPoints()
{
    const int n = nodeCount();
    if (n < 1)
        return;
    int ys = 0;
    int ye = 0;
    linearRows(&ys, &ye);
    // Nodes are appended, so the list must be empty beforehand for the curve to be this line. With
    // n = 3, width 512 and rows 512 to 0, they are (0, 512), (170, 342), (341, 171) and (512, 0).
    for (int k = 0; k <= n; ++k)
        m_nodes.append(QPoint(width() * k / n, ys + k * (ye - ys) / n));
    m_curve = setPoints(m_nodes);
    update();
}

void CurveTableGraph::renewNodePoint()
{
    // Too few nodes (the node count changed under a curve) leave everything as it is.
    if (m_nodes.isEmpty() || m_curve.isEmpty() || m_nodes.size() < nodeCount() + 1)
        return;
    // The check above has to come first: with too few nodes setPoints returns m_curve, which is
    // emptied here, and the old curve would be lost. The flag comes back on inside setPoints.
    m_bezierFlag = false;
    m_curve.clear();
    m_curve = setPoints(m_nodes);
    update();
}

void CurveTableGraph::setEditNodePoint(QPoint point, int index)
{
    if (index >= 0 && index < m_nodes.size())
        m_nodes[index] = point;
}

QPoint CurveTableGraph::getEditNodePoint(int index) const
{
    // The last node is left out, so the end node cannot be fetched for editing; (-1, -1) is the
    // answer showNode tests for.
    if (index >= 0 && index <= m_nodes.size() - 2)
        return m_nodes.at(index);
    return QPoint(-1, -1);
}

int CurveTableGraph::getPoints(int index) const
{
    // An index outside the list gives a default QPoint and therefore 0.
    return m_nodes.value(index).x();
}

void CurveTableGraph::clearPoints()
{
    m_nodes.clear();
    m_curve.clear();
    update();
    m_bezierFlag = false;
}

// Unlike clearPoints, keeps the Bezier flag and requests no repaint.
void CurveTableGraph::clearAllPoints()
{
    m_nodes.clear();
    m_curve.clear();
}

void CurveTableGraph::addMPoint(QPoint point)
{
    m_nodes.append(point);
}

void CurveTableGraph::addResPoint(QPoint point)
{
    m_curve.append(point);
}

void CurveTableGraph::drawNodePoint(QPainter *painter, QPointF point, int mode)
{
    const double size = mode == 0 ? 12 : 4;
    painter->setPen(QPen(nodeColor()));
    painter->setBrush(mode == 0 ? nodeColor() : curvePointColor());
    // drawEllipse takes radii, hence the halves: nodes are 12 pixels across, curve points 4.
    painter->drawEllipse(point, size / 2, size / 2);
}

void CurveTableGraph::mousePressEvent(QMouseEvent *event)
{
    const QPoint position = event->localPos().toPoint();
    // The first press on an empty graph adds two nodes, the start node and the pressed one. Once n
    // nodes exist, a press only picks a node to drag.
    if (m_nodes.size() < nodeCount()) {
        if (m_nodes.isEmpty())
            m_nodes.append(startNode());
        m_nodes.append(position);
        update();
        return;
    }
    editNodes(position);
}

void CurveTableGraph::editNodes(QPoint position)
{
    for (const QPoint &node : qAsConst(m_nodes))
        if ((node - position).manhattanLength() <= 9)
            m_selected = m_nodes.indexOf(node);
}

void CurveTableGraph::mouseMoveEvent(QMouseEvent *event)
{
    if (m_selected < 0 || m_selected >= m_nodes.size())
        return;
    const QPoint position = event->localPos().toPoint();
    // Positions outside are skipped, so the node waits at its last place inside. The far edges
    // count as inside because the end node lies at x = width().
    if (position.x() < 0 || position.x() > width() || position.y() < 0
        || position.y() > height())
        return;
    m_nodes[m_selected] = position;
    setCursor(Qt::ClosedHandCursor);
    update();
}

void CurveTableGraph::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selected < 0 || m_selected >= m_nodes.size())
        return;
    const QPoint position = event->localPos().toPoint();
    // Clamped rather than skipped, so letting go outside puts the node on the nearest edge.
    m_nodes[m_selected] = QPoint(qBound(0, position.x(), width()), qBound(0, position.y(), height()));
    setCursor(Qt::ArrowCursor);
    m_selected = -1;
    // Only here does a drag recompute the curve and write the table, once per drag and only if a
    // curve was computed before.
    if (m_bezierFlag)
        m_curve = setPoints(m_nodes);
    update();
}

void CurveTableGraph::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), backgroundColor());

    // Rows fixed at a 512-pixel graph.
    for (int i = 0; i < 8; ++i) {
        const int x = 64 * i;
        int top = 496;
        int width = 2;
        // Ticks stand 64 pixels apart: 22 pixels tall at 0 and 256, 16 at 128 and 384, and 12 at
        // the odd multiples.
        if (i == 0 || i == 4) {
            top = 490;
            width = 4;
        } else if (i % 2) {
            top = 500;
            width = 1;
        }
        painter.setPen(QPen(QColor(Qt::darkYellow), width));
        painter.drawLine(x, top, x, 512);
    }
    const int n = nodeCount();
    // The straight line from the first to the last node is drawn only when node n exists.
    if (n >= 0 && m_nodes.size() > n) {
        painter.setPen(QPen(QColor(Qt::darkYellow), 1));
        painter.drawLine(m_nodes.at(0), m_nodes.at(n));
    }
    for (const QPoint &node : qAsConst(m_nodes))
        drawNodePoint(&painter, node, 0);
    for (const QPoint &point : qAsConst(m_curve))
        drawNodePoint(&painter, point, 1);
}

// Extended table.

int ExtTblGraph::sm_nodePoints = 3;

ExtTblGraph::ExtTblGraph(QWidget *parent)
    : CurveTableGraph(parent)
    , m_page(dynamic_cast<ExtTblEditorWidget *>(parent))
{ }

QPoint ExtTblGraph::startNode() const
{
    const int first = m_page ? m_page->getExtTblFirstValue() : 0;
    // 128 table units make one pixel row. A first value of 1 gives height() + 1 and a first value
    // of 0 gives height() + 2, both below the bottom edge.
    return QPoint(0, height() + 1 - floorDiv(first - 1, 128));
}

QPoint ExtTblGraph::endNode() const
{
    const int last = m_page ? m_page->getExtTblLastValue() : 0;
    return QPoint(width(), height() - floorDiv(last + 1, 128));
}

void ExtTblGraph::linearRows(int *start, int *end) const
{
    int ys = startNode().y();
    if (ys > 512)
        ys = 512;
    // Start rows of 1 and 2 also snap to the top: at height 512 a first value of 65535 gives 513 -
    // 511 = 2, which becomes 0.
    if (ys < 3)
        ys = 0;
    *start = ys;
    *end = qBound(0, endNode().y(), 512);
}

void ExtTblGraph::writeTable(const QList<QPoint> &curve, const QList<QPoint> &nodes)
{
    if (m_page)
        m_page->setPsDataValueFromGraph(curve, nodes);
}

void ExtTblGraph::nodeEditChanged()
{
    if (m_page)
        m_page->changeNodeEditNum();
}

// Table.

int TableGraph::sm_nodePoints = 2;

TableGraph::TableGraph(QWidget *parent)
    : CurveTableGraph(parent)
    , m_page(dynamic_cast<TableEditorWidget *>(parent))
{ }

void TableGraph::execInterpolation()
{
    if (m_nodes.isEmpty())
        return;
    // Makes the count fit the nodes, so the n + 1 check in setPoints passes. The count is static,
    // so this changes it for all table graphs. No repaint is requested here.
    sm_nodePoints = m_nodes.size() - 1;
    m_curve = setPoints(m_nodes);
}

QPoint TableGraph::startNode() const
{
    return QPoint(0, m_page ? m_page->getTableFirstValue() : 0);
}

QPoint TableGraph::endNode() const
{
    // Table values serve directly as rows here, without the division by 128; only the end node is
    // clamped to 0 to 512.
    return QPoint(width(), qBound(0, m_page ? m_page->getTableLastValue() : 0, 512));
}

void TableGraph::linearRows(int *start, int *end) const
{
    *start = m_page ? m_page->getTableFirstValue() : 0;
    *end = m_page ? m_page->getTableLastValue() : 0;
}

void TableGraph::writeTable(const QList<QPoint> &curve, const QList<QPoint> &nodes)
{
    if (m_page)
        m_page->setPsDataValueFromGraph(curve, nodes);
}

void TableGraph::nodeEditChanged()
{
    if (m_page)
        m_page->changeNodeEditNum();
}

namespace curvenodes {

int number(const QString &text)
{
    return text.trimmed().toInt();
}

void store(data::PsDataContainer *container, unsigned int id, int nodeCount, const QString &first,
           const QString &last, const QList<QPoint> &nodes)
{
    if (!container)
        return;
    container->setData(QString::number(nodeCount), id, {0}, CountIndex, false);
    container->setData(first, id, {0}, FirstIndex, false);
    container->setData(last, id, {0}, LastIndex, false);
    // Blocks beyond the new nodes are not cleared here; the stored count is what limits
    // restoreNodes to the current set.
    for (int j = 0; j < nodes.size(); ++j) {
        const data::PsDataContainer::Block block {static_cast<unsigned short>(j)};
        container->setData(QString::number(nodes.at(j).x()), id, block, XIndex, false);
        container->setData(QString::number(nodes.at(j).y()), id, block, YIndex, false);
    }
}

QString restoreNodeCount(const data::PsDataContainer *container, unsigned int id,
                         QComboBox *countList, int fallback)
{
    // The container must not be null here, unlike in store.
    if (!container->existData(id, {0}, CountIndex)) {
        if (fallback >= 0)
            countList->setCurrentIndex(fallback);
        return QStringLiteral("0");
    }
    const QString text = container->getData(id, {0}, CountIndex);
    // A count the list does not offer leaves the list (and the graph's count) as it is.
    const int position = number(text) - 1;
    if (position >= 0 && position < countList->count())
        countList->setCurrentIndex(position);
    return text;
}

void restoreNodes(const data::PsDataContainer *container, unsigned int id, int count,
                  CurveTableGraph *graph)
{
    // Block numbers are 16 bits; a larger stored count cannot name more nodes.
    for (int j = 0; j <= count && j <= 0xFFFF; ++j) {
        const data::PsDataContainer::Block block {static_cast<unsigned short>(j)};
        if (!container->existData(id, block, XIndex) || !container->existData(id, block, YIndex))
            break;
        graph->addMPoint(QPoint(number(container->getData(id, block, XIndex)),
                                number(container->getData(id, block, YIndex))));
    }
}

void showNode(const CurveTableGraph *graph, const QString &text, QLineEdit *x, QLineEdit *y)
{
    // Text that is no number reads as 0 and so shows node 0.
    const QPoint node = graph->getEditNodePoint(number(text));
    if (node.x() < 0) {
        x->setText(QStringLiteral("//NA"));
        y->setText(QStringLiteral("//NA"));
        return;
    }
    x->setText(QString::number(node.x()));
    y->setText(QString::number(graph->height() - node.y()));
}

} // namespace curvenodes

} // namespace nuv::velk::gui
