/*
 * Checks how a WaveArea turns a key and velocity range into a rectangle and back, how drags move
 * and resize it, and how the plane and its keyboard strip are painted. The positions follow one
 * grid: a key is 4 pixels wide, counted from x 0, and a velocity 4 pixels high, with 127 at the
 * top, at y 48 below the strip. Some tests call the area directly; others show a view, send mouse
 * events to its viewport and compare the resulting rectangle. A resize needs a hover before the
 * press, because the hover decides which sides are held.
 */
#include "SyntheticInput.h"
#include "WaveLayoutFixture.h"
#include "WaveLayoutKeyboard.h"

#include <QGraphicsSceneHoverEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include "TestMain.h"

using namespace WaveFixture;

// The wave area's geometry, its mouse handling and the look of the plane.
class TestWaveArea : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Frame and type are set before show(), so the view is set up when the first mouse position is
    // worked out. The result is false if the window is not exposed in time, and callers stop the
    // test on that.
    static bool shown(WaveLayout &view, WaveLayout::TimbreType type)
    {
        frame(view);
        setType(view, type);
        view.show();
        return QTest::qWaitForWindowExposed(&view);
    }

    static QPoint at(WaveLayout &view, const QPointF &scenePos)
    {
        return view.mapFromScene(scenePos);
    }

    // A click on the area's middle selects it, then a plain move hovers where the
    // drag will start, so the grabbed sides are those under the pointer.
    static void selectAndHover(WaveLayout &view, WaveArea *area, const QPointF &grab)
    {
        QWidget *vp = view.viewport();
        const QPointF middle = area->sceneBoundingRect().center();
        SyntheticInput::press(vp, at(view, middle));
        SyntheticInput::release(vp, at(view, middle));
        SyntheticInput::move(vp, at(view, grab), Qt::NoButton);
    }

    static void drag(WaveLayout &view, const QPointF &from, const QPointF &to)
    {
        QWidget *vp = view.viewport();
        SyntheticInput::press(vp, at(view, from));
        // The halfway move makes the area update twice, which catches snapping that adds up. For
        // 13 pixels from x 40, a first step to about 47 snaps to 44, and 6 or 7 more from there
        // would end at 48 instead of 52.
        SyntheticInput::move(vp, at(view, (from + to) / 2));
        SyntheticInput::move(vp, at(view, to));
        SyntheticInput::release(vp, at(view, to));
    }

private Q_SLOTS:
    // If this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void rangeToRectangle_data();
    void rangeToRectangle();
    void keyNames_data();
    void keyNames();
    void expandSides_data();
    void expandSides();
    void resolveItemCollision_data();
    void resolveItemCollision();
    void frameFlags_data();
    void frameFlags();
    void expandLoneArea_data();
    void expandLoneArea();

    void moveSnapsAndStaysOnPlane();
    void moveEndingOnOverlapJumpsBack_data();
    void moveEndingOnOverlapJumpsBack();
    void resizeIsTrimmed();
    void resizeCropsAtPlaneEdge();
    void doubleClickThenDragMoves();
    void drumSideDragMoves();
    void fixedAreaIgnoresDrags();

    void rangeTip_data();
    void rangeTip();
    void keyboardNamesKeyUnderPointer_data();
    void keyboardNamesKeyUnderPointer();

    void paintsKeyboardMarkAndGuides();
    void paintsHatchedInstrumentColumns();
};

void TestWaveArea::rangeToRectangle_data()
{
    QTest::addColumn<int>("sceneHeight");
    QTest::addColumn<QList<int>>("range");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<bool>("colliding");

    // x is 4 * low key and the width 4 * (high - low + 1); y is 48 + 4 * (127 - high velocity),
    // with the height worked out like the width. Velocities 1 to 127 give y 48 and height 508.
    QTest::newRow("one key, as built") << 556 << QList<int> {60, 60, 1, 127}
                                       << QRectF(240, 48, 4, 508) << false;
    QTest::newRow("whole melody plane") << 560 << QList<int> {0, 127, 0, 127}
                                        << QRectF(0, 48, 512, 512) << false;
    QTest::newRow("melody velocity 0 fits") << 560 << QList<int> {10, 12, 0, 0}
                                            << QRectF(40, 556, 12, 4) << false;
    QTest::newRow("drum velocity 116 fits") << 96 << QList<int> {10, 10, 116, 127}
                                            << QRectF(40, 48, 4, 48) << false;
    // A 96 pixel scene has room for (96 - 48) / 4 = 12 velocities, 127 down to 116. Velocity 115
    // ends at y 100, past the lower edge, and this counts as colliding even with no second area.
    QTest::newRow("drum refuses velocity 115") << 96 << QList<int> {10, 10, 115, 127}
                                               << QRectF(40, 48, 4, 52) << true;
}

void TestWaveArea::rangeToRectangle()
{
    QFETCH(int, sceneHeight);
    QFETCH(QList<int>, range);
    QFETCH(QRectF, rect);
    QFETCH(bool, colliding);
    StandaloneWaveLayout view;
    view.scene()->setSceneRect(0, 0, 512, sceneHeight);
    WaveArea *area = place(view, range[0], range[1], range[2], range[3]);
    QCOMPARE(rectOf(area), rect);
    QCOMPARE(area->colliding(), colliding);
    // The range must read back unchanged even for the area that does not fit: the refusal shows in
    // colliding(), not in a cut range.
    QCOMPARE(rangeOf(area), range);
}

void TestWaveArea::keyNames_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "C-1";
    // The octave is key / 12 - 1, so 60 gives 4 with rest 0, a C. Key 0 falls in octave -1, and
    // 127 = 10 * 12 + 7 is the G of octave 9.
    QTest::newRow("60") << 60 << "C4";
    QTest::newRow("61") << 61 << "C#4";
    QTest::newRow("127") << 127 << "G9";
}

void TestWaveArea::keyNames()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QCOMPARE(WaveArea::noteName(key), name);
}

void TestWaveArea::expandSides_data()
{
    QTest::addColumn<QString>("side");
    QTest::addColumn<double>("delta");
    QTest::addColumn<QRectF>("rect");
    // The base area: x 40..60, y 100..120.
    QTest::newRow("left 5 out") << "left" << 5.0 << QRectF(36, 100, 24, 20);
    // A positive delta moves the side outwards, and a side between grid lines snaps towards the
    // area's inside: 3 out puts the left side at 37, which becomes 40, and 5 in puts it at 45,
    // which becomes 48 and not the nearer 44.
    QTest::newRow("left 3 out") << "left" << 3.0 << QRectF(40, 100, 20, 20);
    QTest::newRow("left 5 in") << "left" << -5.0 << QRectF(48, 100, 12, 20);
    // One cell always remains: the left side would go to 80, past the right side at 60, so it
    // stops at 56.
    QTest::newRow("left past right") << "left" << -40.0 << QRectF(56, 100, 4, 20);
    QTest::newRow("top 5 out") << "top" << 5.0 << QRectF(40, 96, 20, 24);
    QTest::newRow("top 3 out") << "top" << 3.0 << QRectF(40, 100, 20, 20);
    QTest::newRow("top 5 in") << "top" << -5.0 << QRectF(40, 108, 20, 12);
    QTest::newRow("top past bottom") << "top" << -40.0 << QRectF(40, 116, 20, 4);
    // For the right and bottom sides the inside lies the other way, so 65 is cut down to 64 and 63
    // to 60.
    QTest::newRow("right 5 out") << "right" << 5.0 << QRectF(40, 100, 24, 20);
    QTest::newRow("right 3 out") << "right" << 3.0 << QRectF(40, 100, 20, 20);
    QTest::newRow("right past left") << "right" << -40.0 << QRectF(40, 100, 4, 20);
    QTest::newRow("bottom 5 out") << "bottom" << 5.0 << QRectF(40, 100, 20, 24);
    QTest::newRow("bottom past top") << "bottom" << -40.0 << QRectF(40, 100, 20, 4);
}

void TestWaveArea::expandSides()
{
    QFETCH(QString, side);
    QFETCH(double, delta);
    QFETCH(QRectF, rect);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    WaveArea *area = place(view, 10, 14, 113, 117); // x 40..60, y 88+12..
    area->setAreaPos(40, 100);
    QCOMPARE(rectOf(area), QRectF(40, 100, 20, 20));
    if (side == "left")
        area->expandLeft(delta, true);
    else if (side == "top")
        area->expandTop(delta, true);
    else if (side == "right")
        area->expandRight(delta, true);
    else
        area->expandBottom(delta, true);
    QCOMPARE(rectOf(area), rect);
    // Cancelling has to bring back the position given by setAreaPos(), not the earlier one from
    // place().
    area->cancelChange();
    QCOMPARE(rectOf(area), QRectF(40, 100, 20, 20));
}

void TestWaveArea::resolveItemCollision_data()
{
    QTest::addColumn<QRectF>("mine");
    QTest::addColumn<QRectF>("other");
    QTest::addColumn<int>("side");
    QTest::addColumn<QRectF>("result");
    // The number says where the other area lies: 1 left, 2 right, 3 above, 4 below. This area
    // gives way on that side only: its left side goes from 100 to 120, where the other one ends,
    // and its right side stays at 140.
    QTest::newRow("other on the left") << QRectF(100, 100, 40, 20) << QRectF(80, 100, 40, 20) << 1
                                       << QRectF(120, 100, 20, 20);
    QTest::newRow("other on the right") << QRectF(100, 100, 40, 20) << QRectF(120, 100, 40, 20)
                                        << 2 << QRectF(100, 100, 20, 20);
    QTest::newRow("other above") << QRectF(100, 100, 20, 40) << QRectF(100, 80, 20, 40) << 3
                                 << QRectF(100, 120, 20, 20);
    QTest::newRow("other below") << QRectF(100, 100, 20, 40) << QRectF(100, 120, 20, 40) << 4
                                 << QRectF(100, 100, 20, 20);
    // Trimming at the other's left side, x 100, would leave no width. One cell of 4 pixels is kept
    // and placed just before that side, at 96..100.
    QTest::newRow("keeps 4 pixels beside the right one")
            << QRectF(100, 100, 8, 8) << QRectF(100, 100, 40, 8) << 2 << QRectF(96, 100, 4, 8);
    QTest::newRow("keeps 4 pixels above the lower one")
            << QRectF(100, 100, 8, 8) << QRectF(100, 100, 8, 40) << 4 << QRectF(100, 96, 8, 4);
    QTest::newRow("equal centres count as below") << QRectF(100, 100, 8, 8)
                                                  << QRectF(100, 100, 8, 8) << 4
                                                  << QRectF(100, 96, 8, 4);
}

void TestWaveArea::resolveItemCollision()
{
    QFETCH(QRectF, mine);
    QFETCH(QRectF, other);
    QFETCH(int, side);
    QFETCH(QRectF, result);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    auto *o = new WaveArea();
    view.scene()->addItem(o);
    o->setPos(other.topLeft());
    o->setAreaRect(other);
    auto *a = new WaveArea();
    view.scene()->addItem(a);
    a->setPos(mine.topLeft());
    a->setAreaRect(mine);
    // The side is read before resolving, because afterwards the two no longer overlap.
    QCOMPARE(a->collidingPosition(o), side);
    a->resolveItemCollision();
    QCOMPARE(rectOf(a), result);
    QVERIFY(!a->colliding());
}

void TestWaveArea::frameFlags_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("width");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<QString>("sides");
    QTest::addColumn<int>("cursor");
    const int m = WaveLayout::Melody;
    const int h = WaveLayout::HexLayer;
    // The grab band reaches at least 4 pixels in from a side, and x 10 on a width of 20 is outside
    // it. In a corner two bands meet, both flags are set and the cursor turns diagonal, leaning
    // one way for left top and right bottom and the other way for the opposite pair.
    QTest::newRow("left top") << m << 20.0 << QPointF(0, 0) << "LT" << int(Qt::SizeFDiagCursor);
    QTest::newRow("right bottom") << m << 20.0 << QPointF(20, 20) << "RB"
                                  << int(Qt::SizeFDiagCursor);
    QTest::newRow("right top") << m << 20.0 << QPointF(16, 4) << "RT" << int(Qt::SizeBDiagCursor);
    QTest::newRow("left bottom") << m << 20.0 << QPointF(4, 16) << "LB"
                                 << int(Qt::SizeBDiagCursor);
    QTest::newRow("left") << m << 20.0 << QPointF(2, 10) << "L" << int(Qt::SizeHorCursor);
    QTest::newRow("bottom") << m << 20.0 << QPointF(10, 18) << "B" << int(Qt::SizeVerCursor);
    QTest::newRow("body") << m << 20.0 << QPointF(10, 10) << "" << int(Qt::OpenHandCursor);
    // On a width of 4 both bands cover x 1. The right side wins, so an area of one key can still
    // be widened.
    QTest::newRow("one key wide grabs right") << m << 4.0 << QPointF(1, 10) << "R"
                                              << int(Qt::SizeHorCursor);
    // The velocity sides cannot be grabbed in a hex layer: the corner holds only the left side,
    // and the bottom edge acts as the body.
    QTest::newRow("hex: no velocity sides") << h << 20.0 << QPointF(0, 0) << "L"
                                            << int(Qt::SizeHorCursor);
    QTest::newRow("hex: bottom band") << h << 20.0 << QPointF(10, 20) << ""
                                      << int(Qt::OpenHandCursor);
}

void TestWaveArea::frameFlags()
{
    QFETCH(int, type);
    QFETCH(double, width);
    QFETCH(QPointF, pos);
    QFETCH(QString, sides);
    QFETCH(int, cursor);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::TimbreType(type));
    WaveArea *area = place(view, 10, 10, 120, 124);
    area->setAreaRect(QRectF(0, 0, width, 20));
    area->updateOnFrame(pos);
    QString got;
    got += area->isOnLeftFrame() ? "L" : "";
    got += area->isOnRightFrame() ? "R" : "";
    got += area->isOnTopFrame() ? "T" : "";
    got += area->isOnBottomFrame() ? "B" : "";
    QString want = sides;
    // Sorted into the order in which got is put together, so a row may list its sides in either
    // order.
    std::sort(want.begin(), want.end(), [](QChar a, QChar b) {
        return QString("LRTB").indexOf(a) < QString("LRTB").indexOf(b);
    });
    QCOMPARE(got, want);
    area->updateMouseCursor();
    QCOMPARE(int(area->cursor().shape()), cursor);
}

void TestWaveArea::expandLoneArea_data()
{
    QTest::addColumn<int>("sceneHeight");
    QTest::addColumn<QList<int>>("range");
    QTest::newRow("melody") << 560 << QList<int> {0, 127, 0, 127};
    QTest::newRow("drum or hex layer") << 96 << QList<int> {0, 127, 116, 127};
    // A height of 556 leaves (556 - 48) / 4 = 127 rows, so the area ends at velocity 1 and not 0.
    QTest::newRow("as built") << 556 << QList<int> {0, 127, 1, 127};
}

void TestWaveArea::expandLoneArea()
{
    QFETCH(int, sceneHeight);
    QFETCH(QList<int>, range);
    StandaloneWaveLayout view;
    view.scene()->setSceneRect(0, 0, 512, sceneHeight);
    WaveArea *area = place(view, 70, 72, 120, 121);
    area->expand();
    QCOMPARE(rangeOf(area), range);
}

void TestWaveArea::moveSnapsAndStaysOnPlane()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119); // x 40..80, y 80..160
    Changes changed(view);
    // The drag puts the corner at 53, 87, and each coordinate is cut down to the grid, giving 52,
    // 84. It contains two moves but counts as one change.
    drag(view, QPointF(60, 120), QPointF(73, 127));
    QCOMPARE(rectOf(area).topLeft(), QPointF(52, 84));
    QCOMPARE(changed.count(), 1);
    // A pull far past the corner is held at x 0 and y 48, and the area keeps its size of 40 by 80
    // instead of being cropped.
    drag(view, QPointF(60, 100), QPointF(-200, 10));
    QCOMPARE(rectOf(area), QRectF(0, 48, 40, 80));
    QVERIFY(!area->colliding());
}

void TestWaveArea::moveEndingOnOverlapJumpsBack_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<double>("expectedX");
    // The area would end at 84..124, over the neighbour that starts at 120, so it returns to 40.
    QTest::newRow("overlapping") << 44.0 << 40.0;
    // At 80..120 the two share only an edge, which is no collision.
    QTest::newRow("touching") << 40.0 << 80.0;
}

void TestWaveArea::moveEndingOnOverlapJumpsBack()
{
    QFETCH(double, dx);
    QFETCH(double, expectedX);
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119); // x 40..80
    place(view, 30, 40, 100, 119);                  // x 120..164
    drag(view, QPointF(60, 120), QPointF(60 + dx, 120));
    QCOMPARE(rectOf(area), QRectF(expectedX, 80, 40, 80));
}

void TestWaveArea::resizeIsTrimmed()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119); // x 40..80, y 80..160
    place(view, 30, 40, 100, 119);                  // x 120..164, same rows
    selectAndHover(view, area, QPointF(78, 120));
    QVERIFY(area->isOnRightFrame());
    // The right side would follow to 142, into the neighbour at 120..164. Unlike a move, the
    // resize is not undone but cut back to end at 120.
    drag(view, QPointF(78, 120), QPointF(140, 120));
    QCOMPARE(rectOf(area), QRectF(40, 80, 80, 80));
}

void TestWaveArea::resizeCropsAtPlaneEdge()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119); // x 40..80, y 80..160
    selectAndHover(view, area, QPointF(41, 120));
    QVERIFY(area->isOnLeftFrame());
    QWidget *vp = view.viewport();
    SyntheticInput::press(vp, at(view, QPointF(41, 120)));
    // The left side would go to 40 - 71 = -31 and is stopped at 0 while the button is still down;
    // the release must not change that. The right side stays at 80, so the area grows and does not
    // shift.
    SyntheticInput::move(vp, at(view, QPointF(-30, 120)));
    QCOMPARE(rectOf(area), QRectF(0, 80, 80, 80));
    SyntheticInput::release(vp, at(view, QPointF(-30, 120)));
    QCOMPARE(rectOf(area), QRectF(0, 80, 80, 80));
}

void TestWaveArea::doubleClickThenDragMoves()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119); // x 40..80, y 80..160
    selectAndHover(view, area, QPointF(78, 120));
    QVERIFY(area->isOnRightFrame());
    QWidget *vp = view.viewport();
    const QPoint side = at(view, QPointF(78, 120));
    SyntheticInput::press(vp, side);
    SyntheticInput::release(vp, side);
    // This event takes the place of the second press and leaves the button held. It lets go of the
    // right side, so the next 20 pixels move the whole area from 40 to 60 instead of widening it.
    SyntheticInput::mouse(vp, QEvent::MouseButtonDblClick, side, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!area->isOnRightFrame());
    SyntheticInput::move(vp, at(view, QPointF(98, 120)));
    SyntheticInput::release(vp, at(view, QPointF(98, 120)));
    QCOMPARE(rectOf(area), QRectF(60, 80, 40, 80));
}

void TestWaveArea::drumSideDragMoves()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Drum));
    WaveArea *area = place(view, 10, 10, 116, 127); // x 40..44, y 48..96
    selectAndHover(view, area, QPointF(43, 60));
    // On a melody area one key wide this spot would hold the right side, as the rows of
    // frameFlags() show. Here no side is held, so the drag moves the area.
    QVERIFY(!area->isOnRightFrame());
    QCOMPARE(area->cursor().shape(), Qt::OpenHandCursor);
    drag(view, QPointF(43, 60), QPointF(63, 60));
    QCOMPARE(rectOf(area), QRectF(60, 48, 4, 48));
}

void TestWaveArea::fixedAreaIgnoresDrags()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    WaveArea *area = place(view, 10, 19, 100, 119);
    view.setItemsFixed(true);
    Changes changed(view);
    // The press still selects a fixed area, but the drag neither moves it nor counts as a change.
    drag(view, QPointF(60, 120), QPointF(100, 140));
    QCOMPARE(rectOf(area), QRectF(40, 80, 40, 80));
    QVERIFY(area->isSelected());
    QCOMPARE(changed.count(), 0);
}

void TestWaveArea::rangeTip_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    // Key 48 is C3 and 71 is B4. The drum tip names just the low key and no velocities; the hex
    // layer tip leaves out only the velocities.
    QTest::newRow("melody") << int(WaveLayout::Melody)
                            << "piano.wav\nFs: 44100 Hz\nKey Low: C3\nKey High: B4\n"
                               "Velocity Low: 1\nVelocity High: 127";
    QTest::newRow("drum") << int(WaveLayout::Drum) << "piano.wav\nFs: 44100 Hz\nKey: C3";
    QTest::newRow("hex layer") << int(WaveLayout::HexLayer)
                               << "piano.wav\nFs: 44100 Hz\nKey Low: C3\nKey High: B4";
}

void TestWaveArea::rangeTip()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    const QString path = wav(QDir(m_dir.path()), QStringLiteral("piano.wav"));
    StandaloneWaveLayout view;
    frame(view);
    view.setTimbreType(WaveLayout::TimbreType(type));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    WaveArea *area = place(view, 48, 71, 1, 127);
    area->setDataPath(QUrl::fromLocalFile(path));
    // As the layout reads them once for the area; the tip reads no file.
    area->setSampleFacts(nuv::velk::data::WaveFileInfo(path).facts());
    area->showRangeInfo(view.mapToGlobal(QPoint(100, 100)));
    // The tip may need some event loop turns to appear, so this check is retried before the text
    // is read.
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), text);
    QToolTip::hideText();
}

void TestWaveArea::keyboardNamesKeyUnderPointer_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0.0 << "C-1";
    // A key owns x from 4 * key up to, but not including, the next multiple of 4, so 3.99 is still
    // key 0 and 243.99 is still key 60.
    QTest::newRow("3.99") << 3.99 << "C-1";
    QTest::newRow("240") << 240.0 << "C4";
    QTest::newRow("243.99") << 243.99 << "C4";
    QTest::newRow("511.99") << 511.99 << "G9";
}

void TestWaveArea::keyboardNamesKeyUnderPointer()
{
    QFETCH(double, x);
    QFETCH(QString, name);
    StandaloneWaveLayout view;
    frame(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    WaveLayoutKeyboard *keyboard = nullptr;
    for (QGraphicsItem *item : view.scene()->items())
        keyboard = keyboard ? keyboard : dynamic_cast<WaveLayoutKeyboard *>(item);
    QVERIFY(keyboard);
    // The event is built by hand and sent to the keyboard item itself, so the real pointer's place
    // does not matter. y 20 lies within the strip, which ends at 48.
    QGraphicsSceneHoverEvent hover(QEvent::GraphicsSceneHoverMove);
    hover.setScenePos(QPointF(x, 20));
    hover.setPos(QPointF(x, 20));
    hover.setScreenPos(view.mapToGlobal(QPoint(int(x), 20)));
    view.scene()->sendEvent(keyboard, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), name);
    QToolTip::hideText();
}

void TestWaveArea::paintsKeyboardMarkAndGuides()
{
    StandaloneWaveLayout view;
    QVERIFY(shown(view, WaveLayout::Melody));
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // 128 keys of 4 pixels make 512, and 48 for the strip plus 128 velocities of 4 make 560. A
    // pixel of the picture is thus also a scene position, which the checks below rely on.
    QCOMPARE(shot.size(), QSize(512, 560));

    // Full-height columns: sharps black, the rest white (sampled inside each column).
    for (int k : {0, 1, 3, 4, 6, 8, 10, 11, 60, 61, 127}) {
        const bool sharp = QList<int> {1, 3, 6, 8, 10}.contains(k % 12);
        QCOMPARE(shot.pixel(4 * k + 2, 5), sharp ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    // The mark's top-left corner at (241, 34): its rows 1 and 3, and a clear pixel.
    QCOMPARE(shot.pixel(241, 35), qRgb(207, 207, 207));
    QCOMPARE(shot.pixel(242, 35), qRgb(66, 66, 66));
    QCOMPARE(shot.pixel(241, 37), qRgb(0, 0, 0));
    QCOMPARE(shot.pixel(242, 37), qRgb(255, 255, 255));
    // The strip's lower edge.
    QCOMPARE(shot.pixel(100, 47), qRgb(0, 0, 0));

    // Dotted guides at 144 and 388, down to the bottom of the melody scene.
    const QRgb gray = QColor(Qt::lightGray).rgb();
    for (int x : {144, 388}) {
        int dots = 0;
        int low = 0;
        for (int y = 60; y < 560; ++y) {
            if (shot.pixel(x, y) == gray) {
                ++dots;
                low = y;
            }
            QVERIFY(shot.pixel(x + 2, y) != gray);
        }
        // Of the 500 rows looked at, some but not nearly all must be gray, which tells a dotted
        // line from a missing or solid one. The lowest dot shows that it runs down to the bottom.
        QVERIFY2(dots > 100 && dots < 400, qPrintable(QString::number(dots)));
        QVERIFY(low >= 550);
    }
}

void TestWaveArea::paintsHatchedInstrumentColumns()
{
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Drum);
    view.setInstExisting(0, true);
    view.setInstExisting(127, true);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb gray = qRgb(127, 127, 127);
    // Rows 49 to 94 lie inside the drum plane, 48..96, clear of its edges. They are 46 in number,
    // so a count of 46 would mean a filled column instead of a hatched one.
    auto grayIn = [&](int x) {
        int n = 0;
        for (int y = 49; y < 95; ++y)
            n += shot.pixel(x, y) == gray ? 1 : 0;
        return n;
    };
    for (int x : {1, 2, 509, 510}) {
        QVERIFY2(grayIn(x) > 5, qPrintable(QString::number(x)));
        QVERIFY2(grayIn(x) < 46, qPrintable(QString::number(x))); // lines, not a block
    }
    QCOMPARE(shot.pixel(0, 60), gray); // the outline
    // x 6 and 500 belong to keys 1 and 125, which were not set as existing.
    QCOMPARE(grayIn(6), 0);
    QCOMPARE(grayIn(500), 0);
    QCOMPARE(shot.pixel(2, 100), qRgb(255, 255, 255)); // below the drum scene: nothing
}

BRIMLET_TEST_MAIN(TestWaveArea)
#include "tst_wavearea.moc"
