// Turning a melody layout into key splits: bands scanned from the top, each band's top
// row from key 0 up, every area met that no earlier split covers joining the open split.
#include "WaveLayout.h"

namespace {

struct Hit
{
    WaveArea *area = nullptr;
    WaveArea::KeyVelocityRange range {};
    double bottom = 0;
    double width = 0;
};

// Both ends of each range are inclusive, hence the 1 taken off the right edge and the 128 used for
// the bottom one. A rectangle from column 10 to column 20 and from row 3 to row 10 gives keys 10
// to 19 and velocities 118 to 124.
WaveArea::KeyVelocityRange rangeOf(const QRectF &r)
{
    WaveArea::KeyVelocityRange range;
    range.keyLow = int(r.left() / WaveArea::KEY_WIDTH);
    range.keyHigh = int(r.right() / WaveArea::KEY_WIDTH - 1);
    range.velocityHigh = int(127 - (r.top() - WaveArea::PLANE_TOP) / WaveArea::VELOCITY_WIDTH);
    range.velocityLow = int(128 - (r.bottom() - WaveArea::PLANE_TOP) / WaveArea::VELOCITY_WIDTH);
    return range;
}

bool splitContains(const WaveLayout::MelodySplitInfo &split, int key, int velocity)
{
    return split.keyLow <= key && key <= split.keyHigh && split.velocityLow <= velocity
           && velocity <= split.velocityHigh;
}

bool listContains(const WaveLayout::MelodyInfo &splits, int key, int velocity)
{
    for (const WaveLayout::MelodySplitInfo &split : splits) {
        if (splitContains(split, key, velocity))
            return true;
    }
    return false;
}

int keyAt(double x)
{
    return int(x / WaveArea::KEY_WIDTH);
}

// Velocity falls as y grows: the plane's first row is 127, and a y of 2.5 rows truncates to row 2,
// velocity 125.
int velocityAt(double y)
{
    return 127 - int((y - WaveArea::PLANE_TOP) / WaveArea::VELOCITY_WIDTH);
}

// find(x, y, hit) fills the area covering the cell or returns false for a free cell.
template <typename Find>
bool bandScan(WaveLayout::MelodyInfo &out, const QRectF &scene, int limit, Find find)
{
    // On failure out keeps the splits closed so far, and the one still open is dropped.
    out.clear();
    WaveLayout::MelodySplitInfo open;
    for (double y = WaveArea::PLANE_TOP; y < scene.height();) {
        const int v = velocityAt(y);
        double next = 1000000;
        for (double x = 0; x < scene.width();) {
            Hit hit;
            if (!find(x, y, hit))
                return false;
            if (!listContains(out, keyAt(x), v)) {
                // Tested before an area joins, so a split is only opened while there is room to
                // close it and out never outgrows the limit.
                if (out.size() >= limit)
                    return false;
                open.waveAreas.append(hit.area);
                open.keyLow = std::min(open.keyLow, hit.range.keyLow);
                open.keyHigh = std::max(open.keyHigh, hit.range.keyHigh);
                open.velocityHigh = v;
                // The highest of the lower bounds wins, so the split stops where its shortest area
                // ends. A taller area is met again in a later band and can join another split
                // there.
                open.velocityLow = std::max(open.velocityLow, hit.range.velocityLow);
                if (open.waveAreas.size() == WaveLayout::MaxWavesPerSplit) {
                    out.append(open);
                    open = WaveLayout::MelodySplitInfo();
                }
            }
            // Covered areas count here too, so the next band starts at the nearest bottom edge in
            // this row. With neighbours ending at velocities 64 and 0, it starts at velocity 63.
            next = std::min(next, hit.bottom);
            x += hit.width;
        }
        if (!open.waveAreas.isEmpty()) {
            out.append(open);
            open = WaveLayout::MelodySplitInfo();
        }
        y = next;
    }
    return true;
}

} // namespace

// Every format other than Mono gets the stereo limit.
int WaveLayout::splitLimit() const
{
    return melodyFormat == Mono ? MaxMonoSplits : MaxStereoSplits;
}

// A dry run: the stretching works on a map of rectangles, so no area in the scene moves. With
// fewer than two items in the scene it succeeds at once and leaves splits as it was passed in.
bool WaveLayout::isWaveLayoutAssignable(QList<WaveLayout::MelodySplitInfo> &splits)
{
    const QList<QGraphicsItem *> items = layoutScene.items();
    if (items.size() < 2)
        return true;
    QHash<WaveArea *, QRectF> rects;
    for (QGraphicsItem *item : items) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            rects.insert(area, area->sceneBoundingRect());
    }
    optimizeLayout(rects);
    return bandScan(splits, layoutScene.sceneRect(), splitLimit(),
                    [&](double x, double y, Hit &hit) {
                        if (!isItemExist(rects, x, y))
                            return false;
                        hit.area = waveArea(rects, x, y);
                        const QRectF r = rects.value(hit.area);
                        hit.range = rangeOf(r);
                        hit.bottom = r.bottom();
                        hit.width = r.width();
                        return true;
                    });
}

// Scans the areas where they stand in the scene, so any stretching has to be applied to them
// beforehand. A cell whose topmost item is not a WaveArea counts as free and ends the scan with
// false.
bool WaveLayout::assignItemsSplitWaveIndex()
{
    return bandScan(melodySplitList, layoutScene.sceneRect(), splitLimit(),
                    [&](double x, double y, Hit &hit) {
                        hit.area = dynamic_cast<WaveArea *>(
                            layoutScene.itemAt(QPointF(x, y), transform()));
                        if (!hit.area)
                            return false;
                        hit.range = hit.area->keyVelocityRange();
                        hit.bottom = hit.area->pos().y() + hit.area->boundingRect().height();
                        hit.width = hit.area->boundingRect().width();
                        return true;
                    });
}

// Gives pairs of split index and position within that split. An area spanning several bands can
// appear more than once, and one in no split gives an empty list.
QList<QPair<int, int>> WaveLayout::wavePlacesInfo(WaveArea *area) const
{
    QList<QPair<int, int>> places;
    for (int s = 0; s < melodySplitList.size(); ++s) {
        const QList<WaveArea *> &areas = melodySplitList.at(s).waveAreas;
        for (int w = 0; w < areas.size(); ++w) {
            if (areas.at(w) == area)
                places.append(qMakePair(s, w));
        }
    }
    return places;
}

bool WaveLayout::isPointFilled(int x, int y) const
{
    return listContains(melodySplitList, keyAt(x), velocityAt(y));
}
