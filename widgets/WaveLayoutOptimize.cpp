// Stretching and growing the wave areas of a layout toward covering the plane. All of
// it works on a rectangle map, so the same code serves the dry run of the key-split
// check and the real change of the areas.
#include "WaveLayout.h"

#include <algorithm>

namespace {

const double Step = 4.0;
const double Top = WaveArea::PLANE_TOP;

// The probe point of a cell: just inside its top-left corner.
QPointF probe(double x, double y)
{
    return QPointF(x + 0.1, y + 0.1);
}

} // namespace

bool WaveLayout::isItemExist(QHash<WaveArea *, QRectF> &rects, double x, double y)
{
    return waveArea(rects, x, y) != nullptr;
}

WaveArea *WaveLayout::waveArea(QHash<WaveArea *, QRectF> &rects, double x, double y)
{
    const QPointF p = probe(x, y);
    for (auto it = rects.constBegin(); it != rects.constEnd(); ++it) {
        const QRectF &r = it.value();
        if (!r.isEmpty() && r.contains(p))
            return it.key();
    }
    return nullptr;
}

void WaveLayout::optimizeLayout()
{
    const QList<QGraphicsItem *> items = layoutScene.items();
    QList<WaveArea *> areas;
    QHash<WaveArea *, QRectF> rects;
    for (QGraphicsItem *item : items) {
        if (auto *area = dynamic_cast<WaveArea *>(item)) {
            areas.append(area);
            rects.insert(area, area->sceneBoundingRect());
        }
    }
    optimizeLayout(rects);
    for (WaveArea *area : qAsConst(areas)) {
        const QRectF r = rects.value(area);
        area->setAreaRect(r);
        area->setAreaPos(r.x(), r.y());
    }
}

namespace {

enum Side { TopSide, BottomSide, LeftSide, RightSide };

double edgeOf(const QRectF &r, Side side)
{
    switch (side) {
    case TopSide: return r.top();
    case BottomSide: return r.bottom();
    case LeftSide: return r.left();
    default: return r.right();
    }
}

void setEdge(QRectF &r, Side side, double edge)
{
    switch (side) {
    case TopSide: r.setTop(edge); break;
    case BottomSide: r.setBottom(edge); break;
    case LeftSide: r.setLeft(edge); break;
    default: r.setRight(edge); break;
    }
}

Side opposite(Side side)
{
    switch (side) {
    case TopSide: return BottomSide;
    case BottomSide: return TopSide;
    case LeftSide: return RightSide;
    default: return LeftSide;
    }
}

// One stretch pass: lines (rows for the top and bottom edges, columns for the others)
// from the side's own end of the plane, each walked from its start; every area met has
// its edge on that side moved one step at a time onto the running limit. The limit is
// shared by the whole plane: it becomes the far edge of the last line in which an area
// ended, so an edge moves onto the nearest edge of any area already passed, not only
// of its neighbour.
void stretch(WaveLayout &view, QHash<WaveArea *, QRectF> &rects, Side side, double width,
             double height)
{
    const bool rows = side == TopSide || side == BottomSide;
    const bool forward = side == TopSide || side == LeftSide;
    const double lineMin = rows ? Top : 0;
    const double lineMax = rows ? height : width;
    const double walkMin = rows ? 0 : Top;
    const double walkMax = rows ? width : height;
    const double step = forward ? -Step : Step;

    double limit = forward ? lineMin : lineMax;
    for (double line = forward ? lineMin : lineMax; forward ? line < lineMax : line > lineMin;
         line -= step) {
        bool ended = false;
        for (double walk = walkMin; walk < walkMax;) {
            WaveArea *a = rows ? view.waveArea(rects, walk, line) : view.waveArea(rects, line, walk);
            if (!a) {
                walk += Step;
                continue;
            }
            QRectF r = rects.value(a);
            while (forward ? edgeOf(r, side) > limit : edgeOf(r, side) < limit) {
                setEdge(r, side, edgeOf(r, side) + step);
                rects[a] = r;
            }
            const double other = edgeOf(r, opposite(side));
            ended = ended || line == (forward ? other - Step : other);
            walk += rows ? r.width() : r.height();
        }
        if (ended)
            limit = forward ? line + Step : line;
    }
}

} // namespace

void WaveLayout::optimizeLayout(QHash<WaveArea *, QRectF> &rects)
{
    const QRectF s = layoutScene.sceneRect();
    for (Side side : {TopSide, BottomSide, LeftSide, RightSide})
        stretch(*this, rects, side, s.width(), s.height());
    expandItems(rects);
}

void WaveLayout::expandItems(QHash<WaveArea *, QRectF> &rects)
{
    // The order in which a row-by-row walk of the plane meets the areas as they stand
    // in the scene: by top edge, then by left edge.
    QList<WaveArea *> order;
    const QList<QGraphicsItem *> items = layoutScene.items();
    for (QGraphicsItem *item : items) {
        if (auto *area = dynamic_cast<WaveArea *>(item)) {
            if (rects.contains(area))
                order.append(area);
        }
    }
    std::stable_sort(order.begin(), order.end(), [](WaveArea *a, WaveArea *b) {
        const QPointF pa = a->pos();
        const QPointF pb = b->pos();
        return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
    });

    const QRectF s = sceneRect();
    auto isFree = [&](WaveArea *self, const QRectF &grown) {
        const QRectF inner = grown.adjusted(0.1, 0.1, -0.1, -0.1);
        for (WaveArea *other : qAsConst(order)) {
            if (other != self && inner.intersects(rects.value(other)))
                return false;
        }
        return true;
    };

    // Up, down, left, right: each direction a whole row or column at a time, until
    // the plane's edge or another area stops it.
    const QMarginsF directions[] = {{0, Step, 0, 0}, {0, 0, 0, Step}, {Step, 0, 0, 0},
                                    {0, 0, Step, 0}};
    const QRectF plane = s.adjusted(0, Top, 0, 0);
    for (WaveArea *area : qAsConst(order)) {
        QRectF r = rects.value(area);
        for (const QMarginsF &grow : directions) {
            for (;;) {
                const QRectF g = r + grow;
                if (!plane.contains(g) || !isFree(area, g))
                    break;
                r = g;
            }
        }
        rects[area] = r;
    }
}
