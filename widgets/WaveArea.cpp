/*
 * Maps a rectangle in scene pixels to a range of keys and velocities and lets the mouse move or
 * resize it. Hovering sets the four frame flags, a press stores the base position and size, and
 * drag moves work from that base, resizing the flagged sides or moving the area when no flag is
 * set. The release cuts a resized area back from its neighbours, returns to the base if it still
 * collides, and then tells the view. The grow and cancel methods use the same base, so
 * updateBaseInfo has to run before them.
 */
#include "WaveArea.h"

#include "WaveLayout.h"

#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QDir>
#include <QToolTip>

#include <algorithm>
#include <cmath>

// At four pixels a step, 128 keys take 512 pixels of width. Velocity 127 starts at y = 48 and
// velocity 0 ends at y = 560.
const double WaveArea::KEY_WIDTH = 4.0;
const double WaveArea::VELOCITY_WIDTH = 4.0;
const double WaveArea::FRAME_WIDTH = 4.0;
const double WaveArea::PLANE_TOP = 48.0;

namespace {

// Down to the grid line at or below a positive value; toward zero for a negative one.
double snap(double v)
{
    // 10 gives 10 - 2 = 8; -10 gives -10 + 2 = -8, since fmod keeps the sign of its first
    // argument.
    return v - std::fmod(v, 4.0);
}

QPen framePen(const QColor &colour)
{
    // Width 0 makes the pen cosmetic: the frame stays one pixel wide at any zoom of the view.
    QPen pen(colour, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    return pen;
}

// The near side of an area moved outward by d from its base; the far side stays on its
// grid line, and at least one step is kept.
void moveNearSide(double base, double baseSize, double d, double sceneSize, double &start,
                  double &size)
{
    // With base 40 and size 20 the far side is at 60. d = 8 gives start 32 and size 28; d = -18
    // would leave size 2, so the start goes to 56 and the size to 4.
    start = base - d;
    size = baseSize + d;
    if (size < 4) {
        start = base + baseSize - 4;
        size = 4;
    }
    // The start is rounded up while the size is rounded down, which keeps their sum on the far
    // side. In a scene of 560, base 40, size 20 and d = 7 give 33 and 27, then 36 and 24, again
    // ending at 60. At or below zero, snap itself rounds up: -3 and 63 become 0 and 60.
    start = start > 0 ? sceneSize - snap(sceneSize - start) : snap(start);
    size = snap(size);
}

} // namespace

WaveArea::WaveArea(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , areaRect(0, 0, 4, 4)
{
    setAcceptHoverEvents(true);
    setFlag(ItemIsMovable);
    setFlag(ItemIsFocusable);
    setFlag(ItemIsSelectable);
    setOpacity(0.5);
}

WaveArea::~WaveArea()
{
    // The base class takes the item off its scene without calling itemChange.
    if (scene())
        tellLeaving(scene());
}

const QBrush &WaveArea::selectedBrush()
{
    static const QBrush brush(QColor(0, 40, 230));
    return brush;
}

const QBrush &WaveArea::notSelectedBrush()
{
    static const QBrush brush(QColor(127, 127, 127));
    return brush;
}

const QPen &WaveArea::selectedPen()
{
    static const QPen pen = framePen(QColor(0, 0, 127));
    return pen;
}

const QPen &WaveArea::notSelectedPen()
{
    static const QPen pen = framePen(QColor(63, 63, 63));
    return pen;
}

const QStringList &WaveArea::keyName()
{
    static const QStringList names {
        QStringLiteral("C"), QStringLiteral("C#"), QStringLiteral("D"), QStringLiteral("D#"),
        QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("F#"), QStringLiteral("G"),
        QStringLiteral("G#"), QStringLiteral("A"), QStringLiteral("A#"), QStringLiteral("B")};
    return names;
}

const QStringList &WaveArea::octaveName()
{
    static const QStringList names {
        QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
        QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
        QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    return names;
}

QString WaveArea::noteName(int key)
{
    // The check also keeps the octave index within its eleven names. Key 61 gives 61 % 12 = 1 and
    // 61 / 12 = 5, so "C#4".
    if (key < 0 || key > 127)
        return QString();
    return keyName().at(key % 12) + octaveName().at(key / 12);
}

WaveLayout *WaveArea::layoutView() const
{
    QGraphicsScene *s = scene();
    if (!s || s->views().isEmpty())
        return nullptr;
    // Only the scene's first view counts; a view of another class gives null, and callers have to
    // check for it.
    return qobject_cast<WaveLayout *>(s->views().first());
}

int WaveArea::timbreType() const
{
    WaveLayout *view = layoutView();
    return view ? int(view->getTimbreType()) : int(WaveLayout::Melody);
}

QRectF WaveArea::sceneRect() const
{
    // Without a scene the plane is empty, so layoutAreaBoundColliding is true at any position and
    // the growing loops stop after one step.
    return scene() ? scene()->sceneRect() : QRectF();
}

void WaveArea::setSize(double width, double height)
{
    if (width == areaRect.width() && height == areaRect.height())
        return;
    // Has to come before areaRect changes, because the scene indexes the item by its old bounding
    // rectangle.
    prepareGeometryChange();
    areaRect.setWidth(width);
    areaRect.setHeight(height);
}

void WaveArea::tellLeaving(QGraphicsScene *from)
{
    if (from->views().isEmpty())
        return;
    if (auto *view = qobject_cast<WaveLayout *>(from->views().first()))
        view->forgetWaveArea(this);
}

QVariant WaveArea::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // This change is announced before it happens, so scene() is still the scene being left; it is
    // null when the area is first added.
    if (change == ItemSceneChange && scene())
        tellLeaving(scene());
    return QGraphicsItem::itemChange(change, value);
}

void WaveArea::setFixed(bool fixed)
{
    // The mouse handlers test ItemIsMovable themselves, so clearing it also stops their resizing,
    // not just the base class's moving. The area can still be selected.
    setAcceptHoverEvents(!fixed);
    setFlag(ItemIsMovable, !fixed);
    setFlag(ItemIsFocusable, !fixed);
}

QRectF WaveArea::boundingRect() const
{
    return areaRect;
}

void WaveArea::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const bool selected = isSelected();
    painter->setBrush(selected ? selectedBrush() : notSelectedBrush());
    painter->setPen(selected ? selectedPen() : notSelectedPen());
    painter->drawRect(int(areaRect.left()), int(areaRect.top()), int(areaRect.width()),
                      int(areaRect.height()));
    // Over the area: hatched while its copy is made, crossed where its file is missing
    // (nothing to wait for there).
    const auto overlay = [&](Qt::PenStyle line, Qt::BrushStyle pattern) {
        QPen pen = painter->pen();
        pen.setStyle(line);
        painter->setPen(pen);
        painter->setBrush(QBrush(pen.color(), pattern));
        painter->drawRect(int(areaRect.left()), int(areaRect.top()), int(areaRect.width()),
                          int(areaRect.height()));
    };
    if (converting)
        overlay(Qt::DashLine, Qt::BDiagPattern);
    else if (state != Present)
        overlay(Qt::DotLine, Qt::DiagCrossPattern);
}

void WaveArea::setConverting(bool on)
{
    converting = on;
    update();
}

void WaveArea::setFileState(FileState fileState)
{
    state = fileState;
    update();
}

void WaveArea::moveArea(double x, double y)
{
    setPos(x, y);
    putWithInLayoutAreaBound();
}

void WaveArea::expandLeft(double dx, bool saveBase)
{
    // dx is counted from the stored base, not from the current size. A drag passes its total
    // travel with saveBase false, so repeated calls don't add up; a caller that grows step by step
    // passes true.
    if (saveBase)
        updateBaseInfo();
    double x;
    double w;
    moveNearSide(basePos.x(), baseRect.width(), dx, sceneRect().width(), x, w);
    setPos(x, pos().y());
    setSize(w, areaRect.height());
}

void WaveArea::expandTop(double dy, bool saveBase)
{
    if (saveBase)
        updateBaseInfo();
    double y;
    double h;
    moveNearSide(basePos.y(), baseRect.height(), dy, sceneRect().height(), y, h);
    setPos(pos().x(), y);
    setSize(areaRect.width(), h);
}

void WaveArea::expandRight(double dx, bool saveBase)
{
    if (saveBase)
        updateBaseInfo();
    // The left side stands still here, so the position needs no change and the width alone is put
    // on the grid.
    setSize(snap(std::max(4.0, baseRect.width() + dx)), areaRect.height());
}

void WaveArea::expandBottom(double dy, bool saveBase)
{
    if (saveBase)
        updateBaseInfo();
    setSize(areaRect.width(), snap(std::max(4.0, baseRect.height() + dy)));
}

void WaveArea::resolveLayoutAreaBoundCollision()
{
    const QRectF plane = sceneRect();
    double x = pos().x();
    double y = pos().y();
    double w = areaRect.width();
    double h = areaRect.height();
    // Cuts off what sticks out and leaves the opposite side in place, unlike
    // putWithInLayoutAreaBound, which shifts the area at full size. With y = 40 and h = 40, y
    // becomes 48 and h 32, so the bottom stays at 80.
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < PLANE_TOP) {
        h -= PLANE_TOP - y;
        y = PLANE_TOP;
    }
    w = std::min(w, plane.width() - x);
    h = std::min(h, plane.height() - y);
    setPos(x, y);
    setSize(w, h);
}

void WaveArea::putWithInLayoutAreaBound()
{
    const QRectF plane = sceneRect();
    double x = std::max(0.0, pos().x());
    double y = std::max(PLANE_TOP, pos().y());
    if (x > plane.width() - areaRect.width())
        x = plane.width() - areaRect.width();
    if (y > plane.height() - areaRect.height())
        y = plane.height() - areaRect.height();
    setPos(x, y);
}

QString WaveArea::shownFileName() const
{
    const QString name = dataPath.fileName(QUrl::FullyDecoded);
    if (converting)
        return name + QStringLiteral("\n(converting...)");
    // Reached only when no conversion is running, so the converting note takes precedence over a
    // missing file, as it does in paint.
    if (state != Present) {
        // Where it was looked for: the user finds the stick or the share by it.
        const QUrl file = sourcePath.isEmpty() ? dataPath : sourcePath;
        return QDir::toNativeSeparators(file.toLocalFile())
                + (state == Gone ? QStringLiteral("\n(does not exist)")
                                 : QStringLiteral("\n(cannot be read)"));
    }
    if (sourcePath.isEmpty())
        return name;
    return name + QStringLiteral("\n(converted from ") + sourceFormat + QLatin1Char(')');
}

void WaveArea::showRangeInfo(const QPointF &globalPos)
{
    const QString name = dataPath.fileName(QUrl::FullyDecoded);
    const KeyVelocityRange range = keyVelocityRange();
    const QString lowName = noteName(range.keyLow);
    const QString highName = noteName(range.keyHigh);
    // Its file is not read here: on a slow share each hover would wait for it.
    const QString rate = sampleFacts.known ? QString::number(uint(sampleFacts.samplingRate))
                                           : QStringLiteral("-");
    const QString head = name + QStringLiteral("\nFs: ") + rate + QStringLiteral(" Hz\n");

    QString text;
    // A type without a case leaves the text empty, and an empty text makes QToolTip hide the tip.
    switch (timbreType()) {
    case WaveLayout::Melody:
        text = head + QStringLiteral("Key Low: ") + lowName + QStringLiteral("\nKey High: ")
               + highName + QStringLiteral("\nVelocity Low: ") + QString::number(range.velocityLow)
               + QStringLiteral("\nVelocity High: ") + QString::number(range.velocityHigh);
        break;
    case WaveLayout::Drum:
        text = head + QStringLiteral("Key: ") + lowName;
        break;
    case WaveLayout::HexLayer:
        text = head + QStringLiteral("Key Low: ") + lowName + QStringLiteral("\nKey High: ")
               + highName;
        break;
    default:
        break;
    }
    const QPoint point = globalPos.toPoint();
    QToolTip::showText(point, text, layoutView(), QRect(point, point));
}

void WaveArea::resolveItemCollision()
{
    if (!scene())
        return;
    // The list is taken once, while the loop moves and shrinks the area. An earlier step may
    // already have cleared a later item, so each case tests for a remaining overlap before it
    // cuts.
    const QList<QGraphicsItem *> others = collidingItems();
    for (QGraphicsItem *other : others) {
        const QRectF o(other->pos(), other->boundingRect().size());
        double x = pos().x();
        double y = pos().y();
        double w = areaRect.width();
        double h = areaRect.height();
        // The side facing the other item gives way. In case 1, an item ending at 60 against x = 52
        // and w = 20 gives an overlap of 8, so x = 60 and w = 12, and the right side stays at 72.
        switch (collidingPosition(other)) {
        case 1:
            if (o.right() > x) {
                const double overlap = o.right() - x;
                x = o.right();
                w = std::max(4.0, w - overlap);
            }
            break;
        case 2:
            if (x + w > o.x()) {
                // The room left before the other item. With x = 50, w = 20 and the item at 52 it
                // is 2, below the least width of 4, so x goes back to 48 and the area ends at 52.
                const double narrowed = w - (x + w - o.x());
                if (narrowed < 4)
                    x -= 4 - narrowed;
                w = std::max(4.0, narrowed);
            }
            break;
        case 3:
            if (o.bottom() > y) {
                const double overlap = o.bottom() - y;
                y = o.bottom();
                h = std::max(4.0, h - overlap);
            }
            break;
        default:
            if (y + h > o.y()) {
                const double lowered = h - (y + h - o.y());
                if (lowered < 4)
                    y -= 4 - lowered;
                h = std::max(4.0, lowered);
            }
            break;
        }
        setPos(x, y);
        setSize(w, h);
    }
}

bool WaveArea::colliding()
{
    return itemColliding() || layoutAreaBoundColliding();
}

void WaveArea::cancelChange()
{
    setPos(basePos);
    setSize(baseRect.width(), baseRect.height());
}

void WaveArea::updateOnFrame(const QPointF &p)
{
    const double w = areaRect.width();
    const double h = areaRect.height();
    const bool velocitySides = timbreType() != WaveLayout::HexLayer;
    // Right and bottom are tested first and win where the strips overlap. An area 4 pixels wide is
    // all right frame, so it can still be widened by dragging to the right. In a HexLayer the
    // velocity sides are never flagged, so they can't be dragged.
    onRightFrame = w - FRAME_WIDTH <= p.x() && p.x() <= w;
    onBottomFrame = velocitySides && h - FRAME_WIDTH <= p.y() && p.y() <= h;
    onLeftFrame = 0 <= p.x() && p.x() <= FRAME_WIDTH && !onRightFrame;
    onTopFrame = velocitySides && 0 <= p.y() && p.y() <= FRAME_WIDTH && !onBottomFrame;
}

void WaveArea::updateMouseCursor()
{
    Qt::CursorShape shape = Qt::OpenHandCursor;
    if ((onLeftFrame && onTopFrame) || (onRightFrame && onBottomFrame))
        shape = Qt::SizeFDiagCursor;
    else if ((onRightFrame && onTopFrame) || (onLeftFrame && onBottomFrame))
        shape = Qt::SizeBDiagCursor;
    else if (onLeftFrame || onRightFrame)
        shape = Qt::SizeHorCursor;
    else if (onTopFrame || onBottomFrame)
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

bool WaveArea::itemColliding()
{
    return scene() && !collidingItems().isEmpty();
}

bool WaveArea::layoutAreaBoundColliding()
{
    const QRectF plane = sceneRect();
    const double x = pos().x();
    const double y = pos().y();
    return x < 0 || y < PLANE_TOP || x > plane.width() - areaRect.width()
           || y > plane.height() - areaRect.height();
}

int WaveArea::collidingPosition(QGraphicsItem *other)
{
    // Compares centres along the axis where they lie further apart: 1 means this area is to the
    // right of the other, 2 to the left, 3 below, 4 above. A tie counts as vertical, and equal
    // centres give 4.
    const QPointF c = pos() + QPointF(areaRect.width() / 2, areaRect.height() / 2);
    const QRectF ob = other->boundingRect();
    const QPointF o = other->pos() + QPointF(ob.width() / 2, ob.height() / 2);
    const QPointF d = c - o;
    if (std::abs(d.x()) > std::abs(d.y()))
        return d.x() > 0 ? 1 : 2;
    return d.y() > 0 ? 3 : 4;
}

void WaveArea::expandHeight()
{
    growUntilBlocked(true);
}

void WaveArea::expandWidth()
{
    growUntilBlocked(false);
}

// Each step grows from the state before it, so the step that collides is undone alone.
void WaveArea::growUntilBlocked(bool vertical)
{
    // The plane's edge counts as a collision, so the loop ends even with no other item around. An
    // area that collides from the start takes one step, which is undone, and keeps its size.
    do {
        if (vertical)
            expandTop(VELOCITY_WIDTH, true);
        else
            expandLeft(KEY_WIDTH, true);
    } while (!colliding());
    // Undone before the other side grows; otherwise the overlap just found would end the second
    // loop at its first step.
    cancelChange();
    do {
        if (vertical)
            expandBottom(VELOCITY_WIDTH, true);
        else
            expandRight(KEY_WIDTH, true);
    } while (!colliding());
    cancelChange();
}

void WaveArea::expand()
{
    // Height goes first, so the width then stops at the first item that lies within the grown
    // velocity range, not just beside the original one.
    expandHeight();
    expandWidth();
}

void WaveArea::setAreaPos(double x, double y)
{
    setPos(int(snap(x)), int(snap(y)));
    resolveItemCollision();
}

void WaveArea::setAreaRect(QRectF rect)
{
    setSize(rect.width(), rect.height());
}

void WaveArea::setArea(WaveArea::KeyVelocityRange &range)
{
    // Keys 60 to 71 and velocities 64 to 127 give x = 240 and y = 48, then width 72 * 4 - 240 = 48
    // and height 64 * 4 = 256. The velocity axis is turned over: higher values lie nearer the top.
    const double x = range.keyLow * KEY_WIDTH;
    const double y = (127 - range.velocityHigh) * VELOCITY_WIDTH + PLANE_TOP;
    setPos(int(snap(x)), int(snap(y)));
    resolveItemCollision();
    setSize((range.keyHigh + 1) * KEY_WIDTH - x,
            (127 - range.velocityLow + 1) * VELOCITY_WIDTH - y + PLANE_TOP);
}

void WaveArea::selectArea()
{
    // Setting an item selected doesn't deselect the others, so they are cleared first.
    if (scene())
        scene()->clearSelection();
    setFocus(Qt::OtherFocusReason);
    setSelected(true);
}

WaveArea::KeyVelocityRange WaveArea::keyVelocityRange() const
{
    // Rounded before the conversion to int, which would turn a position just under a grid line
    // into the key below it.
    const double x = qRound(pos().x());
    const double y = qRound(pos().y());
    const double w = qRound(areaRect.width());
    const double h = qRound(areaRect.height());
    KeyVelocityRange range;
    // The inverse of setArea: x = 240 and w = 48 give keys 60 and 288 / 4 - 1 = 71, and y = 48 and
    // h = 256 give velocities 127 and 127 - (64 - 1) = 64. Both ends are inclusive, hence the - 1.
    range.keyLow = int(x * 0.25);
    range.keyHigh = int((x + w) * 0.25 - 1);
    range.velocityHigh = int((y - PLANE_TOP) * -0.25 + 127);
    range.velocityLow = int(127 - ((y - PLANE_TOP + h) * 0.25 - 1));
    return range;
}

void WaveArea::updateBaseInfo()
{
    baseRect = areaRect;
    basePos = pos();
}

void WaveArea::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelected())
        return;
    // In a drum, hovering leaves the frame flags alone; while they hold their initial false, a
    // drag moves the whole area.
    if (timbreType() == WaveLayout::Drum) {
        setCursor(Qt::OpenHandCursor);
    } else {
        updateOnFrame(event->pos());
        updateMouseCursor();
    }
    QGraphicsItem::hoverEnterEvent(event);
}

void WaveArea::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelected())
        return;
    if (timbreType() != WaveLayout::Drum) {
        updateOnFrame(event->pos());
        updateMouseCursor();
    }
    QGraphicsItem::hoverMoveEvent(event);
}

void WaveArea::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    if (!isSelected())
        return;
    setCursor(Qt::ArrowCursor);
    QGraphicsItem::hoverLeaveEvent(event);
}

void WaveArea::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mousePressEvent(event);
    if (!(flags() & ItemIsMovable))
        return;
    if (isMissing())
        if (WaveLayout *view = layoutView())
            view->lookForMissingFile(this);
    if (!onLeftFrame && !onTopFrame && !onRightFrame && !onBottomFrame)
        setCursor(Qt::ClosedHandCursor);
    // The moves that follow measure from this base, and the release returns to it if the area ends
    // up colliding.
    updateBaseInfo();
    setZValue(1);
}

void WaveArea::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!(flags() & ItemIsMovable))
        return;
    const QPointF press = event->buttonDownPos(Qt::LeftButton);
    if (!onLeftFrame && !onTopFrame && !onRightFrame && !onBottomFrame) {
        // press is in item coordinates, so subtracting it keeps the grabbed point under the
        // pointer: pressed at (6, 10) with the pointer now at scene (106, 210), the corner goes to
        // (100, 200).
        const QPointF p = event->scenePos() - press;
        setPos(snap(p.x()), snap(p.y()));
        putWithInLayoutAreaBound();
        showRangeInfo(event->screenPos());
        return;
    }
    // The base plus the press point is where the drag began in the scene, so this is the travel to
    // the left: base 100, press 2 and pointer 90 give 12.
    if (onLeftFrame)
        expandLeft(basePos.x() + press.x() - event->scenePos().x(), false);
    // updateOnFrame never flags left and right together, so x stands still here and item
    // coordinates can measure the travel.
    if (onRightFrame)
        setSize(snap(std::max(4.0, event->pos().x() - press.x() + baseRect.width())),
                areaRect.height());
    if (onTopFrame)
        expandTop(basePos.y() + press.y() - event->scenePos().y(), false);
    if (onBottomFrame)
        setSize(areaRect.width(),
                snap(std::max(4.0, event->pos().y() - press.y() + baseRect.height())));
    // Only the plane's edges are enforced during the drag; overlaps with other items wait for the
    // release.
    resolveLayoutAreaBoundCollision();
    showRangeInfo(event->screenPos());
}

void WaveArea::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseReleaseEvent(event);
    if (!(flags() & ItemIsMovable))
        return;
    // Only a resize is cut to fit its neighbours. A move that ends on another item goes back to
    // where it began.
    if (onLeftFrame || onTopFrame || onRightFrame || onBottomFrame)
        resolveItemCollision();
    if (colliding())
        cancelChange();
    setZValue(0);
    showRangeInfo(event->screenPos());
    if (timbreType() == WaveLayout::Drum) {
        setCursor(Qt::OpenHandCursor);
    } else {
        // The side under the pointer may have changed with the geometry, and the next press relies
        // on these flags without computing them again.
        updateOnFrame(event->pos());
        updateMouseCursor();
    }
    // Told last, once the geometry is final; a plain click on a movable area reaches this too.
    if (WaveLayout *view = layoutView())
        view->onWaveAreaChanged();
}

void WaveArea::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem::mouseDoubleClickEvent(event);
    if (!(flags() & ItemIsMovable))
        return;
    // With the flags cleared, a drag that continues from the double click moves the area even if
    // it began on a frame.
    onLeftFrame = onTopFrame = onRightFrame = onBottomFrame = false;
    setCursor(Qt::ClosedHandCursor);
    updateBaseInfo();
    setZValue(1);
}
