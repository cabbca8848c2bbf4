/*
 * Turns drags and setter calls into a scene position, and reads time and level back from that
 * position. record holds only limits and start values; the current values are the distances
 * between currentPos and the base point, so setBasePos has to run before the setters. setTime
 * clamps, moves the item and notifies the adjuster, while setLevel only has the outline rebuilt. A
 * fixed corner ignores both, yet its base still moves along with the corners before it.
 */
#include "GraphicalEnvelopeCorner.h"

#include "GraphicalEnvelopeAdjuster.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <algorithm>

const QBrush &GraphicalEnvelopeCorner::selectedBrush()
{
    static const QBrush brush(QColor(0, 40, 230), Qt::SolidPattern);
    return brush;
}

const QPen &GraphicalEnvelopeCorner::selectedPen()
{
    // Width 0 makes a cosmetic pen, one pixel wide at any zoom.
    static const QPen pen(QBrush(QColor(0, 0, 127)), 0, Qt::SolidLine, Qt::SquareCap,
                          Qt::BevelJoin);
    return pen;
}

GraphicalEnvelopeCorner::GraphicalEnvelopeCorner(EnvelopeCorner &corner, QGraphicsItem *parent)
    : QGraphicsItem(parent), record(corner)
{
    // Being movable makes the base class accept the mouse press, which the later move events
    // depend on; mouseMoveEvent then does the moving itself.
    setFlags(ItemIsMovable | ItemIsFocusable);
    setAcceptHoverEvents(true);
    setOpacity(0.5);
}

GraphicalEnvelopeAdjuster *GraphicalEnvelopeCorner::adjuster() const
{
    // Without a scene or a view the corner still moves, but nobody is notified.
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return qobject_cast<GraphicalEnvelopeAdjuster *>(scene()->views().first());
}

void GraphicalEnvelopeCorner::setBasePos(QPointF pos)
{
    baseX = pos.x();
    baseY = pos.y();
    // The square's centre lies 4 units in from its top left, and currentPos adds the 4 back.
    setPos(pos.x() - 4, pos.y() - 4);
    // Makes the next diffX count from the base point.
    currentX = pos.x();
}

void GraphicalEnvelopeCorner::updateBaseX(double dx)
{
    // Has to be read before baseX changes: read afterwards, the time would have lost dx and the
    // corner would stay where it is.
    const int time = Time();
    baseX += dx;
    updateX(time);
}

void GraphicalEnvelopeCorner::updateX(int time)
{
    const double width = scene() ? scene()->sceneRect().width() : 0;
    // The scene's edge can shorten a time: with baseX 100, time 80 and width 150, x becomes 150
    // and Time() then reads 50. Without a scene the width is 0, so x is 0 too.
    const double x = std::min(std::max(baseX + time, 0.0), width);
    setPos(x - 4, pos().y());
    previousX = currentX;
    currentX = x;
}

void GraphicalEnvelopeCorner::updateY(int level)
{
    const double height = scene() ? scene()->sceneRect().height() : 0;
    // Scene y grows downwards, so with baseY 127 a level of 100 lies at y 27.
    const double y = std::min(std::max(baseY - level, 0.0), height);
    setPos(pos().x(), y - 4);
}

void GraphicalEnvelopeCorner::setTime(int time)
{
    if (record.fixed)
        return;
    updateX(std::min(std::max(time, record.minTime), record.maxTime));
    if (GraphicalEnvelopeAdjuster *view = adjuster()) {
        // Shifts the later corners first; the outline would otherwise be drawn through their old
        // positions.
        view->itemPosUpdated(this);
        view->updateEnvelopeFill();
    }
}

void GraphicalEnvelopeCorner::setLevel(int level)
{
    if (record.fixed)
        return;
    updateY(std::min(std::max(level, record.minLevel), record.maxLevel));
    if (GraphicalEnvelopeAdjuster *view = adjuster())
        view->updateEnvelopeFill();
}

int GraphicalEnvelopeCorner::Time() const
{
    return static_cast<int>(currentPos().x() - baseX);
}

int GraphicalEnvelopeCorner::Level() const
{
    return static_cast<int>(baseY - currentPos().y());
}

QRectF GraphicalEnvelopeCorner::boundingRect() const
{
    // One unit more than the rectangle painted, since its outline adds the pen's width.
    return QRectF(0, 0, 9, 9);
}

void GraphicalEnvelopeCorner::paint(QPainter *painter, const QStyleOptionGraphicsItem *,
                                    QWidget *)
{
    painter->setBrush(selectedBrush());
    painter->setPen(selectedPen());
    painter->drawRect(QRect(0, 0, 8, 8));
}

void GraphicalEnvelopeCorner::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mousePressEvent(event);
}

void GraphicalEnvelopeCorner::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Each step starts from where the corner is, so a pointer that ran past the end of
    // a range moves the corner back as soon as it turns.
    const QPointF delta = event->scenePos() - event->lastScenePos();
    // Moving up makes delta.y negative and so raises the level: 50 with a delta of -3 gives 53.
    const int level = static_cast<int>(Level() - delta.y());
    const int time = static_cast<int>(Time() + delta.x());
    // The level goes first because only setTime triggers the adjuster's signal, which then carries
    // both new values.
    setLevel(level);
    setTime(time);
}

void GraphicalEnvelopeCorner::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseReleaseEvent(event);
}

void GraphicalEnvelopeCorner::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    updateMouseCursor();
}

void GraphicalEnvelopeCorner::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    QGraphicsItem::hoverMoveEvent(event);
}

void GraphicalEnvelopeCorner::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    setCursor(Qt::ArrowCursor);
}

void GraphicalEnvelopeCorner::keyPressEvent(QKeyEvent *event)
{
    QGraphicsItem::keyPressEvent(event);
}

void GraphicalEnvelopeCorner::updateMouseCursor()
{
    // The first match wins: a fixed corner shows the forbidden cursor whatever its ranges, and one
    // with a single possible time shows the vertical arrows.
    if (record.fixed)
        setCursor(Qt::ForbiddenCursor);
    else if (record.minTime == record.maxTime)
        setCursor(Qt::SizeVerCursor);
    else if (record.minLevel == record.maxLevel)
        setCursor(Qt::SizeHorCursor);
    else
        setCursor(Qt::SizeAllCursor);
}
