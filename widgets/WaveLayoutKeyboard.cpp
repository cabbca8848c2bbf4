/*
 * Paints a strip of key columns, 48 units high, along the top of the scene and shows a key name as
 * a tooltip while the pointer moves over it. Painting takes its geometry from the current scene
 * rectangle, or from the fixed one set in the constructor when there is no scene. Hovering instead
 * divides the scene x by WaveArea::KEY_WIDTH, so both agree on a key while the scene starts at x 0
 * and is 128 key widths wide.
 */
#include "WaveLayoutKeyboard.h"

#include "WaveArea.h"

#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QToolTip>

namespace {

const QImage &centerKeyMark()
{
    static const QImage image(QStringLiteral(":/images/center_key_mark.png"));
    return image;
}

bool isSharp(int key)
{
    switch (key % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

} // namespace

WaveLayoutKeyboard::WaveLayoutKeyboard(QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , keyboardRect(0, 0, 128 * WaveArea::KEY_WIDTH, WaveArea::PLANE_TOP)
{
    // Qt delivers hover events only to items that ask for them; without this hoverMoveEvent would
    // not run.
    setAcceptHoverEvents(true);
}

WaveLayoutKeyboard::~WaveLayoutKeyboard() = default;

QRectF WaveLayoutKeyboard::boundingRect() const
{
    return keyboardRect;
}

void WaveLayoutKeyboard::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // Read afresh: the window changes the scene's height per tone type.
    const QRectF s = scene() ? scene()->sceneRect() : keyboardRect;
    const double kw = s.width() * 0.0078125;
    const int cw = int(kw);
    QPen outline(Qt::lightGray, 0, Qt::SolidLine);
    outline.setCosmetic(true);
    QPen guide(Qt::lightGray, 0, Qt::DotLine);
    guide.setCosmetic(true);

    // The position stays fractional and is truncated only for drawing, so rounding does not add
    // up: at a scene width of 1000 the columns are 7 wide, yet key 64 starts at 500, not 448.
    double xk = s.x();
    for (int k = 0; k < 128; ++k, xk += kw) {
        painter->fillRect(QRect(int(xk), int(s.y()), cw, 48), isSharp(k) ? Qt::black : Qt::white);
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(int(xk), int(s.y() - 1), cw, 48));
        // Both lines stand on the left edge of their key, so keys 36 to 96 lie between them.
        if (k == 36 || k == 97) {
            painter->setPen(guide);
            painter->drawLine(QLineF(xk, 0, xk, s.height()));
        }
        if (k == 60)
            painter->drawImage(QPoint(int(xk + 1), int(s.y() + 48 - 14)), centerKeyMark());
    }
    QPen edge(Qt::black, 0, Qt::SolidLine);
    edge.setCosmetic(true);
    painter->setPen(edge);
    painter->drawLine(QLineF(s.x(), 47, s.x() + s.width(), 47));
}

void WaveLayoutKeyboard::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
}

void WaveLayoutKeyboard::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const int key = int(event->scenePos().x() / WaveArea::KEY_WIDTH);
    const QPoint p = event->screenPos();
    QWidget *view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    QToolTip::showText(p, WaveArea::noteName(key), view, QRect(p, p));
}

void WaveLayoutKeyboard::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
}
