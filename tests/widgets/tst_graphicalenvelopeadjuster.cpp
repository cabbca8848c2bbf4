/*
 * Tests the envelope view through its setters and through synthetic mouse and hover events.
 * Envelopes are named sets of corner limits, added in order because each corner's place is counted
 * from the one before it. The tests then compare the corner centres and the cornerPosChanged
 * reports, which carry index, time and level. Adding a corner reports too, so most tests create
 * the spy after building, and drags need the view shown and exposed first.
 */
#include "GraphicalEnvelopeAdjuster.h"

#include "SyntheticInput.h"

#include <QGraphicsSceneHoverEvent>
#include <QPainterPath>
#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

namespace {

using Corner = GraphicalEnvelopeCorner::EnvelopeCorner;

// Equal limits leave a corner no movement in that direction: 0 to 0 in time allows only up and
// down, equal levels only sideways. A fixed corner takes no change of its own, whatever its
// limits.
Corner corner(int minTime, int maxTime, int minLevel, int maxLevel, bool fixed = false,
              int baseLevel = 0)
{
    return Corner {minTime, maxTime, 0, 0, minLevel, maxLevel, baseLevel, baseLevel, fixed};
}

// The nine envelopes of the tone builder, as its window adds them.
QList<Corner> envelope(const QString &name)
{
    // The first corner has no time range, so it stays at the left edge and changes in level alone.
    const Corner first = corner(0, 0, -64, 63);
    const Corner free = corner(-64, 63, -64, 63);
    if (name == "melodyPitch")
        return {first, corner(-64, 63, 0, 0), corner(-64, 0, 0, 0, true), free};
    if (name == "melodyFilter")
        return {first, free, free, free};
    if (name == "melodyAmp")
        return {first, free, free, corner(-64, 63, -64, -64, false, -64)};
    if (name == "instPitch")
        return {first, corner(-64, 63, 0, 0), corner(-64, 0, 0, 0, true), corner(-64, 0, 0, 0, true)};
    if (name == "instFilter")
        return {first, free, free, corner(-64, 0, 0, 0, true)};
    if (name == "instAmp")
        return {first, free, free, corner(-64, 0, 0, 0, true, -64)};
    const Corner layer = corner(0, 127, 0, 127);
    if (name == "layerPitch")
        return {corner(0, 0, -256, 255), corner(0, 127, -256, 255), corner(0, 127, -256, 255),
                corner(0, 127, -256, 255)};
    if (name == "layerFilter")
        return {corner(0, 0, 0, 127), layer, layer, layer, layer, layer, layer};
    if (name == "layerAmp")
        return {corner(0, 0, 0, 127), layer, layer, layer, layer, layer, corner(0, 127, 0, 0)};
    return {};
}

void build(GraphicalEnvelopeAdjuster &view, const QString &name)
{
    // The order matters: a corner is placed relative to those already added.
    for (Corner c : envelope(name))
        view.addCorner(c);
}

QList<QPointF> centres(const GraphicalEnvelopeAdjuster &view)
{
    QList<QPointF> out;
    for (const GraphicalEnvelopeCorner *c : view.cornerItems())
        out.append(c->currentPos());
    return out;
}

// One height for all points, with an optional other height for the last; the default of -1 means
// no exception. A given lastY needs at least one x.
QList<QPointF> points(int y, std::initializer_list<int> xs, int lastY = -1)
{
    QList<QPointF> out;
    for (int x : xs)
        out.append(QPointF(x, y));
    if (lastY >= 0)
        out.last().setY(lastY);
    return out;
}

} // namespace

class TestGraphicalEnvelopeAdjuster : public QObject
{
    Q_OBJECT

    // A drag as the view delivers it: press on the corner, moves by the given steps.
    static void drag(GraphicalEnvelopeAdjuster &view, int index, const QList<QPoint> &steps)
    {
        QWidget *vp = view.viewport();
        // The corner's place is in scene coordinates and the mouse events go to the viewport, so
        // it has to be mapped first.
        QPoint at = view.mapFromScene(view.cornerItems().at(index)->currentPos());
        SyntheticInput::press(vp, at);
        for (const QPoint &step : steps) {
            // Steps are relative and add up in the mouse position, which goes on even when the
            // corner has reached its limit.
            at += step;
            SyntheticInput::move(vp, at);
        }
        SyntheticInput::release(vp, at);
    }

private Q_SLOTS:
    void envelopesTakeTheirSizeAndPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QList<QPointF>>("expected");
        // The scene width is the sum of the time ranges, here 0 + 127 + 64 + 127 = 318, and the
        // widget is two pixels larger; the height is the level range of 127 plus two. Time 0 lies
        // 64 pixels after the previous corner because the range starts at -64, and level 0 lies at
        // 63, the distance from the top level.
        QTest::newRow("melody pitch") << "melodyPitch" << QSize(320, 129) << points(63, {0, 64, 128, 192});
        QTest::newRow("melody filter") << "melodyFilter" << QSize(383, 129) << points(63, {0, 64, 128, 192});
        QTest::newRow("melody amp") << "melodyAmp" << QSize(383, 129) << points(63, {0, 64, 128, 192}, 127);
        QTest::newRow("inst pitch") << "instPitch" << QSize(257, 129) << points(63, {0, 64, 128, 192});
        QTest::newRow("inst filter") << "instFilter" << QSize(320, 129) << points(63, {0, 64, 128, 192});
        // A fixed corner is not clamped: its base lies one pixel under the scene.
        QTest::newRow("inst amp") << "instAmp" << QSize(320, 129) << points(63, {0, 64, 128, 192}, 128);
        // The times start at 0 here, so all corners begin on the same spot. Levels up to 255 put
        // level 0 at 255, and the range of 511 gives a height of 513.
        QTest::newRow("layer pitch") << "layerPitch" << QSize(383, 513) << points(255, {0, 0, 0, 0});
        QTest::newRow("layer filter") << "layerFilter" << QSize(764, 129) << points(127, {0, 0, 0, 0, 0, 0, 0});
        QTest::newRow("layer amp") << "layerAmp" << QSize(764, 129) << points(127, {0, 0, 0, 0, 0, 0, 0});
    }
    void envelopesTakeTheirSizeAndPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(QList<QPointF>, expected);
        QWidget parent;
        GraphicalEnvelopeAdjuster view(&parent);
        // The size of 50 by 50 is replaced as corners are added, while the position has to stay.
        view.setGeometry(450, 20, 50, 50);
        // Set up before the corners are added, as the reports made by adding them are counted
        // here.
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        build(view, name);
        QCOMPARE(view.size(), size);
        QCOMPARE(view.minimumSize(), size);
        QCOMPARE(view.pos(), QPoint(450, 20));
        QCOMPARE(view.sceneRect(), QRectF(0, 0, size.width() - 2, size.height() - 2));
        QCOMPARE(centres(view), expected);
        // Every corner but a fixed one reports itself once as it is added, at time 0.
        int movable = 0;
        for (const Corner &c : envelope(name))
            movable += c.fixed ? 0 : 1;
        QCOMPARE(reports.count(), movable);
        for (const auto &r : reports)
            QCOMPARE(r.at(1).toInt(), 0);
    }

    void setTimeClampsReportsAndCarriesLaterCorners()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyPitch");
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        view.setTime(1, 100);
        QCOMPARE(reports.count(), 1);
        // 100 is cut to the limit of 63, and the report carries the value after the cut.
        QCOMPARE(reports.at(0), (QList<QVariant> {1, 63, 0}));
        // Corner 1 moves from 64 to 127, and the later ones shift by the same 63 pixels. Their own
        // times stay 0, since a time is relative to the corner before.
        QCOMPARE(centres(view), points(63, {0, 127, 191, 255}));
        QCOMPARE(view.cornerItems().at(2)->Time(), 0);
        QCOMPARE(view.cornerItems().at(3)->Time(), 0);

        view.setTime(1, -100);
        QCOMPARE(reports.at(1), (QList<QVariant> {1, -64, 0}));
        // The lowest time, -64, puts the corner right on its predecessor at 0; the others follow
        // 64 pixels apart.
        QCOMPARE(centres(view), points(63, {0, 0, 64, 128}));

        view.setTime(3, 20);
        QCOMPARE(reports.at(2), (QList<QVariant> {3, 20, 0}));
        // Corner 2 is at 64 after the last change, so time 20 gives 64 + 64 + 20 = 148.
        QCOMPARE(centres(view).last(), QPointF(148, 63));
    }

    void fixedCornerIgnoresSetsButMovesAlong()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyPitch");
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        // -30 lies within this corner's time range, so it is turned down because the corner is
        // fixed, not because of a limit.
        view.setTime(2, -30);
        view.setLevel(2, 10);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(centres(view).at(2), QPointF(128, 63));
        view.setTime(1, 10);
        // The fixed corner keeps its distance to corner 1 and is carried from 128 to 138.
        QCOMPARE(centres(view).at(2), QPointF(138, 63));
    }

    void setLevelIsSilentAndTheOutlineFollows()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyPitch");
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        view.setLevel(0, 20);
        QCOMPARE(reports.count(), 0);
        QCOMPARE(view.cornerItems().at(0)->Level(), 20);
        // Higher levels lie further up: level 20 gives 63 - 20 = 43.
        QCOMPARE(centres(view).at(0), QPointF(0, 43));
        view.setLevel(0, 500);
        QCOMPARE(view.cornerItems().at(0)->Level(), 63);

        // Four centres, the point under the last and the point under the first, closed.
        const QPainterPath path = view.envelopeFill().path();
        // Level 63 puts the first corner at the top. The outline closes along the bottom of the
        // scene at 127 and ends by repeating its first point.
        const QList<QPointF> expected {{0, 0}, {64, 63}, {128, 63}, {192, 63}, {192, 127}, {0, 127}, {0, 0}};
        QCOMPARE(path.elementCount(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(QPointF(path.elementAt(i)), expected.at(i));
    }

    void dragReportsEveryMove()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyPitch");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        // Corner 1 has no level to give: sideways and up alike change only its time.
        drag(view, 1, {{20, 0}, {30, -5}, {30, 0}, {5, 0}});
        // The mouse is 20, 50, 80 and 85 pixels from its start. The last two are past the limit,
        // so 63 is reported twice: reports follow the moves, not the changes.
        QCOMPARE(reports.count(), 4);
        QCOMPARE(reports.at(0), (QList<QVariant> {1, 20, 0}));
        QCOMPARE(reports.at(1), (QList<QVariant> {1, 50, 0}));
        QCOMPARE(reports.at(2), (QList<QVariant> {1, 63, 0}));
        QCOMPARE(reports.at(3), (QList<QVariant> {1, 63, 0}));
        // The fixed corner 2 ignores a drag of its own.
        reports.clear();
        // Tries both directions, as a fixed corner must give way in neither.
        drag(view, 2, {{10, 0}, {0, -10}});
        QCOMPARE(reports.count(), 0);
        QCOMPARE(view.cornerItems().at(2)->Time(), 0);
    }

    void hoverCursorShowsTheCornersFreedom()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyPitch");
        // The shapes follow the limits of the four corners in order: level only, time only, fixed,
        // and free in both.
        const QList<Qt::CursorShape> expected {Qt::SizeVerCursor, Qt::SizeHorCursor,
                                               Qt::ForbiddenCursor, Qt::SizeAllCursor};
        for (int i = 0; i < expected.size(); ++i) {
            GraphicalEnvelopeCorner *corner = view.cornerItems().at(i);
            QGraphicsSceneHoverEvent enter(QEvent::GraphicsSceneHoverEnter);
            // Sent straight to the item through its scene, so the view need not be shown and no
            // real pointer is involved.
            corner->scene()->sendEvent(corner, &enter);
            QCOMPARE(corner->cursor().shape(), expected.at(i));
            QGraphicsSceneHoverEvent leave(QEvent::GraphicsSceneHoverLeave);
            corner->scene()->sendEvent(corner, &leave);
            QCOMPARE(corner->cursor().shape(), Qt::ArrowCursor);
        }
    }

    void ampReleaseCornerReportsLevelZero()
    {
        GraphicalEnvelopeAdjuster view;
        build(view, "melodyAmp");
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(centres(view).last().y(), view.sceneRect().bottom());
        QSignalSpy reports(&view, &GraphicalEnvelopeAdjuster::cornerPosChanged);
        // Right and up at once: the time takes the 10, but the level has equal limits and cannot
        // move.
        drag(view, 3, {{10, -10}});
        QCOMPARE(reports.count(), 1);
        // The level is reported as 0, although the corner's level limits and base level are all
        // -64 and it sits on the bottom line.
        QCOMPARE(reports.at(0), (QList<QVariant> {3, 10, 0}));
        QCOMPARE(centres(view).last().y(), view.sceneRect().bottom());
    }
};

BRIMLET_TEST_MAIN(TestGraphicalEnvelopeAdjuster)
#include "tst_graphicalenvelopeadjuster.moc"
