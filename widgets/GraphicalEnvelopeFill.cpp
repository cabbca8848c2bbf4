/*
 * Draws one closed polygon through the given points, in the pen and brush that the corners use.
 */
#include "GraphicalEnvelopeFill.h"

#include "GraphicalEnvelopeCorner.h"

#include <QPainterPath>

const QBrush &GraphicalEnvelopeFill::selectedBrush()
{
    return GraphicalEnvelopeCorner::selectedBrush();
}

const QPen &GraphicalEnvelopeFill::selectedPen()
{
    return GraphicalEnvelopeCorner::selectedPen();
}

GraphicalEnvelopeFill::GraphicalEnvelopeFill(QGraphicsItem *parent)
    : QGraphicsPathItem(parent)
{
    setOpacity(0.5);
}

void GraphicalEnvelopeFill::setEnvelopeCornerPoints(QList<QPointF> &points)
{
    QPainterPath path;
    // An empty list leaves the path empty, which clears the previous outline.
    if (!points.isEmpty()) {
        path.moveTo(points.first());
        for (int i = 1; i < points.size(); ++i)
            path.lineTo(points.at(i));
        // Back to the start, so that the closing edge is stroked as well as filled.
        path.lineTo(points.first());
    }
    setPen(selectedPen());
    setBrush(selectedBrush());
    setPath(path);
}
