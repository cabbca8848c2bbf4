/*
 * Drives a level meter with synthetic mouse events and direct calls, and checks what it stores,
 * announces and paints. A press or drag changes the stored level at once, while valueChanged
 * follows from a timer, so the tests wait with settle() before they count signals. Each test
 * builds its own meter and attaches the spy after any setup that is not to be counted.
 */
#include "LevelMeter.h"
#include "SyntheticInput.h"

#include <QSignalSpy>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::gui;

class TestLevelMeter : public QObject
{
    Q_OBJECT

    // Long enough for any running send timer to have fired at least once.
    static void settle() { QTest::qWait(3 * LevelMeter::SendInterval); }

private Q_SLOTS:
    void pressSendsOnceWithinInterval();
    void fastDragSendsOnlyFinalLevel();
    void columnFromPosition_data();
    void columnFromPosition();
    void fewerColumnsKeepTheirLevels();
    void clearAnnouncesEveryColumn();
    void paintsBarsAndHover();
};

// x 53 lies in column 2 (53 / 24) and y 0 is the top edge, which gives the full level 127. The
// level is stored before the press returns, but nothing is sent until the event loop runs. The
// extra settle() shows that the timer does not fire a second time.
void TestLevelMeter::pressSendsOnceWithinInterval()
{
    LevelMeter meter;
    meter.resize(16 * 24, 100);
    QSignalSpy sent(&meter, &LevelMeter::valueChanged);
    SyntheticInput::press(&meter, QPointF(2 * 24 + 5, 0));
    QCOMPARE(meter.value(2), 127);
    QCOMPARE(sent.count(), 0);
    QVERIFY(sent.wait(LevelMeter::SendInterval + 100));
    settle();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0), (QList<QVariant> {2, 127}));
}

void TestLevelMeter::fastDragSendsOnlyFinalLevel()
{
    LevelMeter meter;
    meter.resize(16 * 24, 100);
    QSignalSpy sent(&meter, &LevelMeter::valueChanged);
    SyntheticInput::press(&meter, QPointF(5, 0));
    SyntheticInput::move(&meter, QPointF(5, 50));
    SyntheticInput::move(&meter, QPointF(5, 100));
    settle();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0), (QList<QVariant> {0, 0}));
    // A move without the button held only follows the hover column.
    SyntheticInput::move(&meter, QPointF(30, 0), Qt::NoButton);
    QCOMPARE(meter.hoverColumn(), 1);
    QCOMPARE(meter.value(1), 0);
}

void TestLevelMeter::columnFromPosition_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("column");
    // The expected columns fit C++ division, which truncates toward zero: -10 / 24 is 0, so a
    // pointer slightly left of the widget still counts as column 0, while -24 / 24 is -1. On the
    // right 383 / 24 is 15, and 384 would be column 16, which does not exist.
    QTest::newRow("left of the widget") << -10 << 0;
    QTest::newRow("one column left") << -24 << -1;
    QTest::newRow("last") << 16 * 24 - 1 << 15;
    QTest::newRow("past the last") << 16 * 24 << -1;
}

void TestLevelMeter::columnFromPosition()
{
    QFETCH(int, x);
    QFETCH(int, column);
    LevelMeter meter;
    meter.resize(16 * 24, 100);
    QCOMPARE(meter.columnFromPos(QPoint(x, 50)), column);
}

void TestLevelMeter::fewerColumnsKeepTheirLevels()
{
    LevelMeter meter;
    meter.resize(16 * 24, 100);
    meter.setValue(3, 90);
    meter.setValue(7, 50);
    meter.setColumnCount(4);
    QCOMPARE(meter.columnCount(), 4);
    QCOMPARE(meter.value(3), 90);
    // There is no wait between setValue and this spy, so the count of 0 below also shows that
    // setValue leaves no send pending. x 123 is column 5, beyond the four that are left, and a
    // press there changes nothing.
    QSignalSpy sent(&meter, &LevelMeter::valueChanged);
    SyntheticInput::press(&meter, QPointF(5 * 24 + 3, 10));
    settle();
    QCOMPARE(sent.count(), 0);
    meter.setValueWithTimer(3, 20);
    settle();
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.at(0), (QList<QVariant> {3, 20}));
}

void TestLevelMeter::clearAnnouncesEveryColumn()
{
    LevelMeter meter;
    // Leaves a send pending for column 1. clear() announces 16 zeros in column order before it
    // returns, and the pending send must not add a seventeenth signal.
    meter.setValueWithTimer(1, 64);
    QSignalSpy sent(&meter, &LevelMeter::valueChanged);
    meter.clear();
    QCOMPARE(sent.count(), 16);
    for (int i = 0; i < 16; ++i)
        QCOMPARE(sent.at(i), (QList<QVariant> {i, 0}));
    settle();
    QCOMPARE(sent.count(), 16);
}

void TestLevelMeter::paintsBarsAndHover()
{
    LevelMeter meter;
    meter.resize(4 * 24, 100);
    meter.setValue(0, 127);
    meter.setValue(1, 0);
    QImage image = meter.grab().toImage();
    const QColor full = image.pixelColor(1, 2);
    QVERIFY(full.green() > 240);
    QCOMPARE(full.red(), 0);
    QCOMPARE(full.blue(), 0);
    const QColor empty = image.pixelColor(24 + 1, 2);
    QVERIFY(empty.green() < 16 && empty.green() == empty.red());

    SyntheticInput::move(&meter, QPointF(24 + 5, 50), Qt::NoButton);
    image = meter.grab().toImage();
    const QColor lit = image.pixelColor(24 + 1, 2);
    QVERIFY(lit.red() > 0 && lit.red() == lit.green());
}

BRIMLET_TEST_MAIN(TestLevelMeter)
#include "tst_levelmeter.moc"
