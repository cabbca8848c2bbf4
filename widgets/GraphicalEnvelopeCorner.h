/*
 * Provides a scene item that maps envelope values to scene coordinates, one unit for each step of
 * time or level. Its owner sets a base point and then the values; later changes of the base come
 * through updateBaseX, which preserves the time.
 */
#pragma once

#include <QBrush>
#include <QGraphicsItem>
#include <QPen>

// One draggable corner of an envelope: its time is the horizontal distance from its
// base point, its level the height above it.
class GraphicalEnvelopeCorner : public QGraphicsItem
{
public:
    // Limits and start values of one corner. A minimum must not exceed its maximum, or the clamps
    // would return the maximum for any input.
    struct EnvelopeCorner
    {
        int minTime;
        int maxTime;
        // Used by the adjuster for layout; setTime does not consult it.
        int baseTime;
        int initialTime;
        int minLevel;
        int maxLevel;
        int baseLevel;
        int initialLevel;
        // Blocks setTime and setLevel, and with them dragging.
        bool fixed;
    };

    static const QBrush &selectedBrush();
    static const QPen &selectedPen();

    GraphicalEnvelopeCorner(EnvelopeCorner &corner, QGraphicsItem *parent = nullptr);

    void setBasePos(QPointF pos);
    void updateBaseX(double dx);
    void updateX(int time);
    void updateY(int level);
    void setTime(int time);
    void setLevel(int level);
    int Time() const;
    int Level() const;
    // The distance covered by the last updateX, after clamping.
    double diffX() const { return currentX - previousX; }
    QPointF currentPos() const { return pos() + QPointF(4, 4); }
    EnvelopeCorner envelopeCorner() const { return record; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void updateMouseCursor();

private:
    class GraphicalEnvelopeAdjuster *adjuster() const;

    // A copy, so later changes to the caller's struct have no effect here.
    const EnvelopeCorner record;
    // The base point in scene coordinates, where time and level are both 0.
    double baseX = 0;
    double baseY = 0;
    // The centre's x after the latest updateX and before it.
    double currentX = 0;
    double previousX = 0;
};
