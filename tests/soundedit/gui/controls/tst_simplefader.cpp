/*
 * Checks a fader that holds an unsigned 64-bit value and is changed by keys, wheel, mouse drags,
 * typed text or calls. Its children "lineEdit" and "tracker" are found by object name and receive
 * the synthetic input. Two signals are watched: valueChanged carries the number,
 * psDataChangeRequired carries it as decimal text. Many cases sit at a bound, where unsigned
 * arithmetic would wrap around if the fader did not stop there. The throttling test depends on
 * real time and therefore derives its limits from measured durations.
 */
#include "MouseTracker.h"
#include "SimpleFader.h"
#include "SimpleFaderLineEdit.h"
#include "SyntheticInput.h"

#include "ParameterAttrib.h"

#include <QSignalSpy>
#include <QtTest>
#include <climits>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::sysex::PS::ParameterAttrib;

class TestSimpleFader : public QObject
{
    Q_OBJECT

    static SimpleFaderLineEdit *lineEdit(SimpleFader &fader)
    {
        return fader.findChild<SimpleFaderLineEdit *>(QStringLiteral("lineEdit"));
    }
    static MouseTracker *tracker(SimpleFader &fader)
    {
        return fader.findChild<MouseTracker *>(QStringLiteral("tracker"));
    }
    // Plays a full press, move and release on the tracker strip, since a drag is measured from the
    // point of the press. dx is in pixels, negative to the left.
    static void drag(SimpleFader &fader, int dx)
    {
        MouseTracker *strip = tracker(fader);
        SyntheticInput::press(strip, QPointF(100, 5));
        SyntheticInput::move(strip, QPointF(100 + dx, 5));
        SyntheticInput::release(strip, QPointF(100 + dx, 5));
    }
    // Replaces the whole text and confirms it with Return; until then the fader keeps its old
    // value.
    static void type(SimpleFader &fader, const QString &text)
    {
        lineEdit(fader)->clear();
        QTest::keyClicks(lineEdit(fader), text);
        QTest::keyClick(lineEdit(fader), Qt::Key_Return);
    }
    // Collects the first argument of each signal in order, so that a test can compare the whole
    // sequence of reports and not just the last one.
    static QList<unsigned long long> reported(const QSignalSpy &spy)
    {
        QList<unsigned long long> values;
        for (const QList<QVariant> &call : spy)
            values << call.at(0).toULongLong();
        return values;
    }

private Q_SLOTS:
    void arrowKeysSaturate_data();
    void arrowKeysSaturate();
    void dragMovesAtLeastOneValue_data();
    void dragMovesAtLeastOneValue();
    void wheelZeroCountsUp();
    void typedEntry_data();
    void typedEntry();
    void typingTurnsTextRedUntilReport();
    void boundsAreNeverCrossed();
    void forcedValueReportsTwiceWhenUnchanged();
    void attributeSetupReportsTwice();
    void dragReportsAreThrottled();
    void dspFaderShiftsBothWays();
};

// At the bounds the value must stay: 0 minus 1 must not become the largest 64-bit number, nor the
// largest plus 1 become 0. An arrow key that cannot move the value still reports once, while Left
// is not handled as a step and reports nothing.
void TestSimpleFader::arrowKeysSaturate_data()
{
    QTest::addColumn<qulonglong>("maximum");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<qulonglong>("expected");
    QTest::newRow("down at floor") << 100ULL << 0ULL << int(Qt::Key_Down) << 0ULL;
    QTest::newRow("up at top of 64 bits")
            << ULLONG_MAX << ULLONG_MAX << int(Qt::Key_Up) << ULLONG_MAX;
    QTest::newRow("up") << 100ULL << 7ULL << int(Qt::Key_Up) << 8ULL;
    QTest::newRow("other key") << 100ULL << 7ULL << int(Qt::Key_Left) << 7ULL;
}

void TestSimpleFader::arrowKeysSaturate()
{
    QFETCH(qulonglong, maximum);
    QFETCH(qulonglong, start);
    QFETCH(int, key);
    QFETCH(qulonglong, expected);
    SimpleFader fader;
    fader.setMinMax(0, maximum);
    fader.setValue(start);
    QSignalSpy text(&fader, &SimpleFader::psDataChangeRequired);
    QTest::keyClick(lineEdit(fader), Qt::Key(key));
    QCOMPARE(fader.value(), expected);
    QCOMPARE(text.count(), key == Qt::Key_Left ? 0 : 1);
    if (!text.isEmpty())
        QCOMPARE(text.at(0).at(0).toString(), QString::number(expected));
}

// The step per pixel is the range divided by the move range, but at least 1. 100 / 256 would be 0,
// so 10 pixels give 10; 2560 / 256 is 10, so 3 pixels give 30. With a move range of 0 one pixel
// already reaches the maximum. Over the full 64 bits one pixel is worth far more than the start
// value 5, so a move to the left has to stop at 0.
void TestSimpleFader::dragMovesAtLeastOneValue_data()
{
    QTest::addColumn<qulonglong>("maximum");
    QTest::addColumn<qulonglong>("moveRange");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<int>("dx");
    QTest::addColumn<qulonglong>("expected");
    QTest::newRow("narrow range, one per pixel") << 100ULL << 256ULL << 0ULL << 10 << 10ULL;
    QTest::newRow("left past the floor") << 100ULL << 256ULL << 0ULL << -10 << 0ULL;
    QTest::newRow("wide range") << 2560ULL << 256ULL << 0ULL << 3 << 30ULL;
    QTest::newRow("move range 0") << 100ULL << 0ULL << 0ULL << 1 << 100ULL;
    QTest::newRow("whole 64 bits") << ULLONG_MAX << 256ULL << 5ULL << -1 << 0ULL;
}

void TestSimpleFader::dragMovesAtLeastOneValue()
{
    QFETCH(qulonglong, maximum);
    QFETCH(qulonglong, moveRange);
    QFETCH(qulonglong, start);
    QFETCH(int, dx);
    QFETCH(qulonglong, expected);
    SimpleFader fader;
    // The range comes first, so that the start value is judged against it and not against the
    // default range.
    fader.setMinMax(0, maximum);
    fader.setValue(start);
    fader.setMoveRange(moveRange);
    QVERIFY(fader.dragStep() >= 1);
    drag(fader, dx);
    QCOMPARE(fader.value(), expected);
    QCOMPARE(fader.displayedText(), QString::number(expected));
}

// Just the sign of the wheel delta counts, not its size: with a step of 2, delta 0 goes from 10 to
// 12, delta 3 to 14 and delta -1 back to 12.
void TestSimpleFader::wheelZeroCountsUp()
{
    SimpleFader fader;
    fader.setValue(10);
    fader.setWheelStep(2);
    QSignalSpy values(&fader, qOverload<unsigned long long>(&SimpleFader::valueChanged));
    SyntheticInput::wheel(&fader, 0);
    SyntheticInput::wheel(&fader, 3);
    SyntheticInput::wheel(&fader, -1);
    QCOMPARE(reported(values), (QList<unsigned long long> {12, 14, 12}));
}

// Mode 1 reads and shows hexadecimal, mode 0 decimal. The display offset is subtracted for showing
// and added on entry: with 64, typing "-1" stores 63, and "-100" would be -36, so it stops at 0
// and shows as "-64". Text that is no number restores the old value.
void TestSimpleFader::typedEntry_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qulonglong>("offset");
    QTest::addColumn<qulonglong>("start");
    QTest::addColumn<QString>("shownBefore");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qulonglong>("expected");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("hex") << 1 << 0ULL << 255ULL << "FF"
                         << "ff" << 255ULL << "FF";
    QTest::newRow("hex entry") << 1 << 0ULL << 0ULL << "0"
                               << "1a" << 26ULL << "1A";
    QTest::newRow("offset") << 0 << 64ULL << 64ULL << "0"
                            << "-1" << 63ULL << "-1";
    QTest::newRow("below offset floors") << 0 << 64ULL << 64ULL << "0"
                                         << "-100" << 0ULL << "-64";
    QTest::newRow("above range") << 0 << 0ULL << 5ULL << "5"
                                 << "1000" << 300ULL << "300";
    QTest::newRow("unreadable") << 0 << 0ULL << 42ULL << "42"
                                << "4x" << 42ULL << "42";
}

void TestSimpleFader::typedEntry()
{
    QFETCH(int, mode);
    QFETCH(qulonglong, offset);
    QFETCH(qulonglong, start);
    QFETCH(QString, shownBefore);
    QFETCH(QString, typed);
    QFETCH(qulonglong, expected);
    QFETCH(QString, shownAfter);
    SimpleFader fader;
    fader.setDisplayMode(mode);
    fader.setDisplayOffset(offset);
    fader.setMinMax(0, 300);
    fader.setValue(start);
    QCOMPARE(fader.displayedText(), shownBefore);
    QSignalSpy text(&fader, &SimpleFader::psDataChangeRequired);
    type(fader, typed);
    QCOMPARE(fader.value(), expected);
    QCOMPARE(fader.displayedText(), shownAfter);
    // Each confirmed entry reports exactly once, even if the value did not change. The report
    // holds the stored value in decimal, not the shown text: 63 where the display says "-1", 26
    // where it says "1A".
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toString(), QString::number(expected));
}

// Red marks typed text that the fader has not yet taken over. Return ends that state and brings
// back the palette's former colour.
void TestSimpleFader::typingTurnsTextRedUntilReport()
{
    SimpleFader fader;
    const QColor normal = lineEdit(fader)->palette().color(QPalette::Text);
    QTest::keyClicks(lineEdit(fader), "7");
    QCOMPARE(lineEdit(fader)->palette().color(QPalette::Text), QColor(255, 0, 0));
    QTest::keyClick(lineEdit(fader), Qt::Key_Return);
    QCOMPARE(lineEdit(fader)->palette().color(QPalette::Text), normal);
}

void TestSimpleFader::boundsAreNeverCrossed()
{
    SimpleFader fader;
    fader.setValue(9);
    QSignalSpy values(&fader, qOverload<unsigned long long>(&SimpleFader::valueChanged));
    // Lowering the maximum below the value 9 pulls it down to 5 and reports it. The minimum 3 is
    // then accepted silently, as 5 still fits. The next three calls would put the minimum above
    // the maximum, so each is ignored as a whole and the range stays 3 to 5 without a further
    // report.
    fader.setMaximum(5);
    QCOMPARE(reported(values), (QList<unsigned long long> {5}));
    fader.setMinimum(3);
    fader.setMaximum(2);
    fader.setMinimum(6);
    fader.setMinMax(8, 7);
    QCOMPARE(fader.minimum(), 3ULL);
    QCOMPARE(fader.maximum(), 5ULL);
    QCOMPARE(values.count(), 1);
    // setMinMax always reports, moving the old value into the new range.
    fader.setMinMax(10, 20);
    QCOMPARE(reported(values).last(), 10ULL);
}

// Forcing the value the fader already holds gives two reports, whether it comes as a number or as
// a string. The double and the changed value 40 each add one, so the running count goes 2, 4, 5,
// 6.
void TestSimpleFader::forcedValueReportsTwiceWhenUnchanged()
{
    SimpleFader fader;
    fader.setValue(30);
    QSignalSpy text(&fader, &SimpleFader::psDataChangeRequired);
    fader.setValueWithForceSignal(QVariant(30));
    QCOMPARE(text.count(), 2);
    fader.setValueWithForceSignal(QVariant(QStringLiteral("30")));
    QCOMPARE(text.count(), 4);
    fader.setValueWithForceSignal(QVariant(2.5));
    QCOMPARE(text.count(), 5);
    fader.setValueWithForceSignal(QVariant(40u));
    QCOMPARE(text.count(), 6);
    QCOMPARE(text.last().at(0).toString(), QString("40"));
}

// Setting up from an attribute first applies the range, which moves the fresh fader to the minimum
// 10, and then the default 50. The offset of 50 makes that show as "0", while
// getWidgetValueAsString still returns the stored 50.
void TestSimpleFader::attributeSetupReportsTwice()
{
    ParameterAttrib attrib;
    attrib.minimum = 10;
    attrib.maximum = 90;
    attrib.defaultValue = 50;
    attrib.displayOffset = 50;
    SimpleFader fader;
    QSignalSpy values(&fader, qOverload<unsigned long long>(&SimpleFader::valueChanged));
    fader.setupByPsAttribute(attrib);
    QCOMPARE(reported(values), (QList<unsigned long long> {10, 50}));
    QCOMPARE(fader.displayedText(), QString("0"));
    fader.setValueFromString("junk");
    QCOMPARE(fader.value(), 50ULL);
    QCOMPARE(fader.getWidgetValueAsString(), QString("50"));
    // 85 + 10 is cut to the maximum 90, and text that is no number comes back as it was.
    // getValueDiff is the second argument minus the first: 7 - 10 = -3.
    QCOMPARE(fader.addDiffValue("85", 10), QString("90"));
    QCOMPARE(fader.addDiffValue("x", 10), QString("x"));
    QCOMPARE(fader.getValueDiff("10", "7"), -3);
}

void TestSimpleFader::dragReportsAreThrottled()
{
    constexpr int interval = SimpleFader::EmissionInterval;
    SimpleFader fader;
    fader.setMinMax(0, 100000);
    QSignalSpy values(&fader, qOverload<unsigned long long>(&SimpleFader::valueChanged));
    // Makes sure that the last report, the one setMinMax caused, is more than an interval old.
    // Otherwise the first movement would be held back too.
    QTest::qWait(interval + 20);

    // The first movement after a quiet spell is reported at once, those that follow within
    // the interval only by the trailing report, with the last value. A report at a movement
    // comes more than an interval after the one before: in a time the test measured, a
    // busy machine's included, no more of them than that time allows.
    QElapsedTimer clock;
    clock.start();
    // The argument is an amount of value and not of pixels, so 50 calls end at 50. The loop does
    // not return to the event loop, so the trailing report cannot arrive before the count is
    // checked.
    for (int i = 0; i < 50; ++i)
        fader.setValueByDrag(1);
    const qint64 burstMs = clock.elapsed();
    QVERIFY(!values.isEmpty());
    QCOMPARE(reported(values).first(), 1ULL);
    QVERIFY2(values.count() <= 1 + burstMs / interval,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(values.count()).arg(burstMs)));
    QTRY_COMPARE_WITH_TIMEOUT(reported(values).last(), 50ULL, 30000);

    // A continuous drag of more than three intervals: reported while it goes on, not only
    // once it stops, and then once more with the last value. Besides the reports at
    // movements, only a pause of the trailing delay between two movements (the event loop
    // held) brings one.
    values.clear();
    clock.restart();
    // The short waits let the event loop run, so reports can go out during the drag. They are well
    // below the trailing delay, which each new movement pushes back.
    do {
        fader.setValueByDrag(1);
        QTest::qWait(10);
    } while (clock.elapsed() <= 3 * interval);
    // One more movement without a wait after it, so that the end of the drag normally leaves a
    // value for the trailing report.
    fader.setValueByDrag(1);
    const qint64 dragMs = clock.elapsed();
    const unsigned long long last = fader.value();
    const int during = values.count();
    QVERIFY2(during >= 2, qPrintable(QString::number(during)));
    // For a drag of exactly three intervals the limit is 1 + 3 + 1 = 5. The last term counts the
    // trailing reports that could fit in if the event loop were held up.
    QVERIFY2(during <= 1 + dragMs / interval + dragMs / (2 * interval),
             qPrintable(QStringLiteral("%1 in %2 ms").arg(during).arg(dragMs)));
    QTRY_COMPARE_WITH_TIMEOUT(reported(values).last(), last, 30000);
    // Waits longer than the trailing delay, so that a second, unwanted report would show up.
    // Nothing is added if the last movement was itself reported, hence at most one more.
    QTest::qWait(2 * interval + 50);
    QVERIFY(values.count() <= during + 1);
}

// Shown and reported values are the stored value plus the offset, taken modulo 2^20. Without an
// offset 2^20 + 5 therefore appears as 5, and with offset 0x80000 the stored 0x10 appears as
// 0x80010. The tests look at the last report, because changing the range or offset may itself
// cause one.
void TestSimpleFader::dspFaderShiftsBothWays()
{
    DspLongParameterFader fader;
    fader.setMinMax(0, (1ULL << 21));
    QSignalSpy values(&fader, qOverload<unsigned long long>(&SimpleFader::valueChanged));
    fader.setValue((1ULL << 20) + 5);
    QCOMPARE(fader.displayedText(), QString("5"));
    QCOMPARE(values.last().at(0).toULongLong(), 5ULL);

    fader.setMinMax(0, 0xFFFFF);
    fader.setValueOffset(0x80000);
    fader.setValue(0x10);
    QCOMPARE(fader.displayedText(), QString::number(0x80010));
    QCOMPARE(values.last().at(0).toULongLong(), 0x80010ULL);
    // What is typed is what is shown: the offset comes off again on entry.
    type(fader, QString::number(0x80020));
    QCOMPARE(fader.value(), 0x20ULL);
    QCOMPARE(fader.displayedText(), QString::number(0x80020));
    QCOMPARE(values.last().at(0).toULongLong(), 0x80020ULL);
    // 3 is less than the offset, so the subtraction wraps within 20 bits: 3 - 0x80000 + 0x100000 =
    // 0x80003. Adding the offset again gives 0x100003, which is reported as 3.
    type(fader, "3");
    QCOMPARE(fader.value(), 0x80003ULL);
    QCOMPARE(values.last().at(0).toULongLong(), 3ULL);
}

BRIMLET_TEST_MAIN(TestSimpleFader)
#include "tst_simplefader.moc"
