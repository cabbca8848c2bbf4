/*
 * Tests the rotary dials through their painted pixels, simulated mouse and key input, and typed
 * text. A ParameterAttrib gives a dial its range, default and display offset; the dial keeps the
 * raw value, and the offset decides what the face shows and where the value arc starts. Changes
 * must come out as raw value text in psDataChangeRequired.
 */
#include "EditorPartsDial.h"
#include "SimpleFaderLineEdit.h"
#include "SyntheticInput.h"

#include "ParameterAttrib.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::sysex::PS::ParameterAttrib;

class TestDialParts : public QObject
{
    Q_OBJECT

    // The pixel in the middle of the value ring at a Qt angle (degrees, 0 at three o'clock,
    // counter-clockwise) of a 50 x 50 dial.
    static QColor ringPixel(const QImage &image, double degrees)
    {
        // The ring's middle is 21.5 pixels from the centre at (25, 25). The y part is subtracted
        // because image rows count downwards: 90 degrees gives pixel (25, 3).
        const double radians = degrees * M_PI / 180.0;
        const int x = int(std::floor(25 + 21.5 * std::cos(radians)));
        const int y = int(std::floor(25 - 21.5 * std::sin(radians)));
        return image.pixelColor(x, y);
    }
    // All four are raw values; the offset is the raw value that the face shows as 0.
    static ParameterAttrib attrib(unsigned min, unsigned max, unsigned def, unsigned offset)
    {
        ParameterAttrib a;
        a.minimum = min;
        a.maximum = max;
        a.defaultValue = def;
        a.displayOffset = offset;
        return a;
    }

private Q_SLOTS:
    void arcStartsAtDisplayOffset();
    void emptyRangeDoesNotDivide();
    void attributeSetsRangeAndStep();
    void forcedValueEmitsOnce();
    void faceTextSubtractsOffset();
    void lineEditTakesTypedValue();
    void masterTuneInHertz_data();
    void masterTuneInHertz();
};

void TestDialParts::arcStartsAtDisplayOffset()
{
    EditorPartsDial dial;
    dial.resize(50, 50);
    dial.setupByPsAttribute(attrib(0, 127, 64, 64));
    const QColor green(51, 255, 0), below(237, 0, 126);

    // At the offset the arc is empty: the ring shows no value colour anywhere.
    QImage image = dial.grab().toImage();
    for (double a : {150.0, 90.0, 30.0, -30.0})
        QVERIFY(ringPixel(image, a) != green && ringPixel(image, a) != below);

    // Above the offset the arc grows clockwise from the top, so the right side turns green and the
    // left stays empty.
    dial.setValue(127);
    image = dial.grab().toImage();
    QCOMPARE(ringPixel(image, 0), green);
    QCOMPARE(ringPixel(image, -45), green);
    QVERIFY(ringPixel(image, 150) != green);
    QCOMPARE(image.pixelColor(25, 25), QColor(32, 32, 48));

    // 40 is below the offset of 64, so the arc lies on the left and has its own colour.
    dial.setValue(40);
    image = dial.grab().toImage();
    QCOMPARE(ringPixel(image, 120), below);
    QVERIFY(ringPixel(image, 30) != below);

    dial.setEnabled(false);
    QCOMPARE(ringPixel(dial.grab().toImage(), 120), QColor(Qt::darkMagenta));
}

void TestDialParts::emptyRangeDoesNotDivide()
{
    EditorPartsDial dial;
    dial.resize(50, 50);
    // Minimum equals maximum and the move range is 0 as well, so a ratio over either would divide
    // by zero. Painting and dragging must both get through and leave the value at 5.
    dial.setupByPsAttribute(attrib(5, 5, 5, 0));
    dial.setMoveRange(0);
    const QImage image = dial.grab().toImage();
    QVERIFY(ringPixel(image, 0) != QColor(51, 255, 0));
    SyntheticInput::press(&dial, QPointF(25, 25));
    SyntheticInput::move(&dial, QPointF(25, 0));
    QCOMPARE(dial.value(), 5);
}

void TestDialParts::attributeSetsRangeAndStep()
{
    EditorPartsDial dial;
    dial.setupByPsAttribute(attrib(0, 127, 100, 64));
    QCOMPARE(dial.minimum(), 0);
    QCOMPARE(dial.maximum(), 127);
    QCOMPARE(dial.value(), 100);
    QCOMPARE(dial.defaultValue(), 100);
    QCOMPARE(dial.displayOffset(), 64);
    // Text that is not a number leaves the value as it is.
    dial.setValueFromString("nonsense");
    QCOMPARE(dial.value(), 100);
    // Steps are held within the range: 130 becomes 127, and -7 becomes 0.
    QCOMPARE(dial.addDiffValue("120", 10), QString("127"));
    QCOMPARE(dial.addDiffValue("3", -10), QString("0"));
    QCOMPARE(dial.getValueDiff("10", "abc"), 0);

    // 127 / 256 per pixel: 128 pixels up from 0 give 63.
    dial.setValue(0);
    SyntheticInput::press(&dial, QPointF(25, 200));
    SyntheticInput::move(&dial, QPointF(25, 72));
    // The exact result is 63.5, and the fraction is dropped.
    QCOMPARE(dial.value(), 63);
}

void TestDialParts::forcedValueEmitsOnce()
{
    EditorPartsDial dial;
    dial.setRange(0, 127);
    dial.setValue(20);
    QSignalSpy text(&dial, &EditorPartsDial::psDataChangeRequired);
    dial.setValueWithForceSignal(QVariant(20));
    // The value does not change, so this one emission comes from the force alone.
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toString(), QString("20"));
    dial.setValueWithForceSignal(QVariant(QStringLiteral("21")));
    // Here the value changes from 20 to 21, yet change and force together give one emission.
    QCOMPARE(text.count(), 2);
    SyntheticInput::wheel(&dial, 0);
    QCOMPARE(text.last().at(0).toString(), QString("22"));
}

void TestDialParts::faceTextSubtractsOffset()
{
    EditorPartsDial2 dial;
    dial.setupByPsAttribute(attrib(0, 127, 64, 64));
    QCOMPARE(dial.getDisplayString(64), QString("0"));
    // 40 - 64 = -24; the face shows the distance from the offset.
    QCOMPARE(dial.getDisplayString(40), QString("-24"));
    dial.setValue(40);
    QCOMPARE(dial.lineEdit()->text(), QString("-24"));
}

void TestDialParts::lineEditTakesTypedValue()
{
    QWidget page;
    auto *dial = new EditorPartsDial2(&page);
    dial->setGeometry(10, 10, 50, 50);
    dial->setupByPsAttribute(attrib(0, 127, 64, 64));
    page.show();
    // Visibility and key input are checked below, so the window has to be on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QTest::keyClick(dial, Qt::Key_Return);
    QVERIFY(dial->lineEdit()->isVisible());
    QCOMPARE(dial->lineEdit()->width(), 50);
    QCOMPARE(dial->lineEdit()->text(), QString("0"));

    QSignalSpy text(dial, &EditorPartsDial::psDataChangeRequired);
    dial->lineEdit()->setText("10");
    QTest::keyClick(dial->lineEdit(), Qt::Key_Return);
    // Typed text is read as a face value, so the offset is added back: 10 + 64 = 74.
    QCOMPARE(dial->value(), 74);
    QCOMPARE(text.last().at(0).toString(), QString("74"));
    QVERIFY(!dial->lineEdit()->isVisible());

    // View mode pins the line edit; arrow keys in it step the value.
    dial->setViewMode(true);
    QVERIFY(dial->lineEdit()->isVisible());
    QTest::keyClick(dial->lineEdit(), Qt::Key_Up);
    QCOMPARE(dial->value(), 75);
    // Has no effect in view mode; only leaving that mode hides the line edit.
    dial->hideLineEdit();
    QVERIFY(dial->lineEdit()->isVisible());
    dial->setViewMode(false);
    QVERIFY(!dial->lineEdit()->isVisible());
}

// The raw value is ten times the hertz minus 3888. 442 gives 4420 - 3888 = 532, and 441.26 is
// rounded to 4413, giving 525. 400 would give 112 and is raised to the minimum 267, shown as
// 415.5. Text that is no number keeps 512.
void TestDialParts::masterTuneInHertz_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("raw");
    QTest::addColumn<QString>("face");
    QTest::newRow("whole hertz") << "442" << 532 << "442.0";
    QTest::newRow("rounded tenth") << "441.26" << 525 << "441.3";
    QTest::newRow("below range") << "400" << 267 << "415.5";
    QTest::newRow("not a number") << "abc" << 512 << "440.0";
}

void TestDialParts::masterTuneInHertz()
{
    QFETCH(QString, typed);
    QFETCH(int, raw);
    QFETCH(QString, face);
    MasterTuneDial dial;
    // The zero point follows from 440 Hz at raw 512: 512 - 4400 = -3888.
    QCOMPARE(dial.tuneZero(), -3888);
    dial.setupByPsAttribute(attrib(267, 771, 512, 512));
    QCOMPARE(dial.lineEdit()->text(), QString("440.0"));
    dial.lineEdit()->setText(typed);
    // Called directly because setText does not make a line edit report that editing is finished.
    dial.onLineEditEditingFinished();
    QCOMPARE(dial.value(), raw);
    QCOMPARE(dial.getDisplayString(dial.value()), face);
}

BRIMLET_TEST_MAIN(TestDialParts)
#include "tst_dialparts.moc"
