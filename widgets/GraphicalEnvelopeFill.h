/*
 * Declares a path item whose whole shape is replaced by each setEnvelopeCornerPoints call, joining
 * the points in the order given.
 */
#pragma once

#include <QBrush>
#include <QGraphicsPathItem>
#include <QList>
#include <QPen>
#include <QPointF>

// The filled outline under an envelope's corners.
class GraphicalEnvelopeFill : public QGraphicsPathItem
{
public:
    static const QBrush &selectedBrush();
    static const QPen &selectedPen();

    explicit GraphicalEnvelopeFill(QGraphicsItem *parent = nullptr);

    void setEnvelopeCornerPoints(QList<QPointF> &points);
};
