/*
 * Lays out a chain of corners in a scene and keeps it consistent while they move. Adding a corner
 * enlarges the scene, places the corner on its base point and applies its initial values. A corner
 * whose time is set calls back into itemPosUpdated, which emits the signal and carries the later
 * corners along, and then has the outline rebuilt.
 */
#include "GraphicalEnvelopeAdjuster.h"

#include <QPalette>

#include <algorithm>

GraphicalEnvelopeAdjuster::GraphicalEnvelopeAdjuster(QWidget *parent)
    : QGraphicsView(parent)
{
    scene.setBackgroundBrush(QPalette().brush(QPalette::Window));
    // Added before any corner, so the corners are drawn over it.
    scene.addItem(&fill);
    setScene(&scene);
}

void GraphicalEnvelopeAdjuster::addCorner(GraphicalEnvelopeCorner::EnvelopeCorner &corner)
{
    auto *item = new GraphicalEnvelopeCorner(corner);
    // The scene takes ownership of the item; corners only records the order.
    scene.addItem(item);
    corners.append(item);

    const double w = necessaryWidth();
    const double h = necessaryHeight();
    const int width = static_cast<int>(w) + 2;
    const int height = static_cast<int>(h) + 2;
    resize(width, height);
    setMinimumSize(width, height);
    // Has to precede the placing below, because the corner's setters clamp to this rectangle.
    scene.setSceneRect(0, 0, w, h);

    item->setBasePos(basePos());
    item->setTime(corner.initialTime);
    item->setLevel(corner.initialLevel);
    // A fixed corner ignores both setters above, so they would not add it to the outline.
    updateEnvelopeFill();
}

void GraphicalEnvelopeAdjuster::setTime(int index, int time)
{
    corners.at(index)->setTime(time);
}

void GraphicalEnvelopeAdjuster::setLevel(int index, int level)
{
    corners.at(index)->setLevel(level);
}

double GraphicalEnvelopeAdjuster::necessaryWidth() const
{
    double width = 0;
    for (int i = 0; i < corners.size(); ++i) {
        const auto c = corners.at(i)->envelopeCorner();
        // The first corner counts from its base and later ones over their full range: 0 to 50 from
        // base 0, followed by 0 to 100, needs 150.
        width += i == 0 ? c.maxTime - c.baseTime : c.maxTime - c.minTime;
    }
    return width;
}

double GraphicalEnvelopeAdjuster::necessaryHeight() const
{
    if (corners.isEmpty())
        return 0;
    // All corners share one vertical scale: levels 0 to 127 and -64 to 63 need 127 + 64 = 191.
    int top = -1;
    int bottom = corners.first()->envelopeCorner().minLevel;
    for (const GraphicalEnvelopeCorner *corner : corners) {
        const auto c = corner->envelopeCorner();
        top = std::max(top, c.maxLevel);
        bottom = std::min(bottom, c.minLevel);
    }
    return top - bottom;
}

// Gives the base point of the last corner in the list. With baseTime - minTime of 0 and 64, x is
// 64; with a largest maxLevel - baseLevel of 127 and a last baseLevel of 0, y is 127.
QPointF GraphicalEnvelopeAdjuster::basePos() const
{
    double x = 0;
    int top = -1;
    for (const GraphicalEnvelopeCorner *corner : corners) {
        const auto c = corner->envelopeCorner();
        x += c.baseTime - c.minTime;
        top = std::max(top, c.maxLevel - c.baseLevel);
    }
    const int lastBase = corners.isEmpty() ? 0 : corners.last()->envelopeCorner().baseLevel;
    return QPointF(x, top - lastBase);
}

void GraphicalEnvelopeAdjuster::updateEnvelopeFill()
{
    if (corners.isEmpty())
        return;
    QList<QPointF> points;
    for (const GraphicalEnvelopeCorner *corner : corners)
        points.append(corner->currentPos());
    const double bottom = scene.sceneRect().bottom();
    // Two points on the scene's bottom edge, right then left, turn the line through the corners
    // into an area.
    points.append(QPointF(corners.last()->currentPos().x(), bottom));
    points.append(QPointF(corners.first()->currentPos().x(), bottom));
    fill.setEnvelopeCornerPoints(points);
}

void GraphicalEnvelopeAdjuster::itemPosUpdated(GraphicalEnvelopeCorner *graphical_envelope_corner)
{
    const int index = corners.indexOf(graphical_envelope_corner);
    if (index < 0)
        return;
    emit cornerPosChanged(index, graphical_envelope_corner->Time(),
                          graphical_envelope_corner->Level());
    // Later corners shift by the same step, so each keeps its own time: a move from x 20 to 35
    // adds 15 to their bases.
    const double dx = graphical_envelope_corner->diffX();
    for (int i = index + 1; i < corners.size(); ++i)
        corners.at(i)->updateBaseX(dx);
}
