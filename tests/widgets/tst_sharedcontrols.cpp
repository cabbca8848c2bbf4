/*
 * Drives five shared input widgets through setters and synthetic mouse and wheel events, then
 * reads back their state, signals and painted pixels. A slot ending in _data fills a table, and
 * the slot it is named after runs once per row. Each test builds its own widget and nothing is
 * kept in the class, so the tests can run alone or in another order. The widgets are never shown;
 * events are handed to them directly and painting is read through grab().
 */
#include "IlluminatedSwitchButton.h"
#include "RadioGroup.h"
#include "StandardGuiSwitchButton.h"
#include "SwitchButton.h"
#include "SyntheticInput.h"
#include "UpDownDial.h"

#include <QGridLayout>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include "TestMain.h"

using namespace nuv;

// Qt Test pairs the slots by name: foo_data() is called before foo(). QFETCH looks a column up by
// the variable's name and type, so renaming a variable in a test means renaming its addColumn()
// entry too.
class TestSharedControls : public QObject
{
    Q_OBJECT

    static QToolButton *button(StandardGuiSwitchButton &sw, const char *name)
    {
        // The lookup yields null when no tool button has that object name, so the names used in
        // the tests must match those in the switch.
        return sw.findChild<QToolButton *>(QLatin1String(name));
    }

private Q_SLOTS:
    void switchButtonPressPicksHalf_data();
    void switchButtonPressPicksHalf();
    void switchButtonSignalsOnlyOnChange();
    void switchButtonPaintsPictureOfState();

    void standardSwitchStartsOnSide1();
    void standardSwitchSetStateClicksVisibleButton();
    void standardSwitchOrientationKeepsSide2();
    void standardSwitchReverseSwapsCells();

    void dialDragFollowsVerticalMovement_data();
    void dialDragFollowsVerticalMovement();
    void dialDragReanchorsAtEnds();
    void dialWheelStepsBySign_data();
    void dialWheelStepsBySign();
    void dialIgnoresOtherButtons();

    void illuminatedStartsOffWithStyleSheet();
    void illuminatedPaletteModeInverse();
    void illuminatedColourSetterReappliesLook();

    void radioGroupAnnouncesOnce();
    void radioGroupWheel_data();
    void radioGroupWheel();
    void radioGroupRemoveChecked();
    void radioGroupLookupIsExact();
};

void TestSharedControls::switchButtonPressPicksHalf_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("state");
    // The widget is 100 wide: x 50 is the last column that counts as the left half, state 0, and
    // 51 is the first of the right half, state 1.
    QTest::newRow("horizontal middle column") << int(Qt::Horizontal) << QPoint(50, 10) << 0;
    QTest::newRow("horizontal right") << int(Qt::Horizontal) << QPoint(51, 10) << 1;
    // Vertically the top half means state 1 and the bottom half state 0. With a height of 40, y 20
    // still belongs to the top.
    QTest::newRow("vertical top") << int(Qt::Vertical) << QPoint(10, 20) << 1;
    QTest::newRow("vertical bottom") << int(Qt::Vertical) << QPoint(10, 21) << 0;
}

void TestSharedControls::switchButtonPressPicksHalf()
{
    QFETCH(int, orientation);
    QFETCH(QPoint, pos);
    QFETCH(int, state);
    SwitchButton sw;
    sw.resize(100, 40);
    sw.setOrientation(Qt::Orientation(orientation));
    SyntheticInput::press(&sw, pos);
    QCOMPARE(int(sw.state()), state);
}

void TestSharedControls::switchButtonSignalsOnlyOnChange()
{
    SwitchButton sw;
    sw.resize(100, 40);
    QSignalSpy side1(&sw, &SwitchButton::side1Pushed);
    QSignalSpy side2(&sw, &SwitchButton::side2Pushed);
    QSignalSpy state(&sw, &SwitchButton::stateChanged);

    // A new button is already on Side1, so neither setting Side1 nor pressing the left half may
    // announce anything.
    sw.setState(SwitchButton::Side1);
    SyntheticInput::press(&sw, QPoint(10, 10));
    QCOMPARE(state.count(), 0);

    SyntheticInput::press(&sw, QPoint(90, 10));
    QCOMPARE(side2.count(), 1);
    // takeFirst() removes the record it returns, so the next one reads the signal of the following
    // change.
    QCOMPARE(state.takeFirst().at(0).toInt(), 1);
    sw.setState(SwitchButton::Side1);
    QCOMPARE(side1.count(), 1);
    QCOMPARE(state.takeFirst().at(0).toInt(), 0);
}

void TestSharedControls::switchButtonPaintsPictureOfState()
{
    // The pictures are 4 by 4 and the button 40 by 20. Both sampled pixels lie outside a 4 by 4
    // picture drawn at the origin, so the colour has to spread over the button.
    QPixmap red(4, 4), blue(4, 4);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    SwitchButton sw;
    sw.resize(40, 20);
    sw.setPixmaps(red, blue);
    QCOMPARE(sw.grab().toImage().pixelColor(30, 15), QColor(Qt::red));
    sw.setState(SwitchButton::Side2);
    QCOMPARE(sw.grab().toImage().pixelColor(5, 5), QColor(Qt::blue));
}

void TestSharedControls::standardSwitchStartsOnSide1()
{
    StandardGuiSwitchButton sw;
    QCOMPARE(sw.state(), SwitchButton::Side1);
    QVERIFY(button(sw, "upper")->isChecked());
    // The switch is never shown, so isVisible() would be false for every button. isHidden() tells
    // whether the button itself is hidden.
    QVERIFY(button(sw, "right")->isHidden());
    QVERIFY(!button(sw, "under")->isHidden());
}

void TestSharedControls::standardSwitchSetStateClicksVisibleButton()
{
    StandardGuiSwitchButton sw;
    QSignalSpy side2(&sw, &StandardGuiSwitchButton::side2Pushed);
    QSignalSpy state(&sw, &StandardGuiSwitchButton::stateChanged);
    sw.setState(SwitchButton::Side2);
    QVERIFY(button(sw, "under")->isChecked());
    QCOMPARE(side2.count(), 1);
    QCOMPARE(state.takeFirst().at(0).toInt(), 1);

    // A click on the side already checked announces the unchanged state again.
    button(sw, "under")->click();
    // The earlier record was taken out above, so this one is the click's own. SwitchButton, in
    // contrast, stays silent when nothing changes.
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.takeFirst().at(0).toInt(), 1);
    QCOMPARE(sw.state(), SwitchButton::Side2);
}

void TestSharedControls::standardSwitchOrientationKeepsSide2()
{
    StandardGuiSwitchButton sw;
    sw.setState(SwitchButton::Side2);
    // Side2 belongs to "under" when vertical and to "right" when horizontal, so the turn has to
    // hand the checked mark over as well as hide the first button.
    sw.setOrientation(Qt::Horizontal);
    QVERIFY(button(sw, "right")->isChecked());
    QVERIFY(button(sw, "under")->isHidden());
    sw.setState(SwitchButton::Side1);
    sw.setState(SwitchButton::Side2);
    QVERIFY(button(sw, "right")->isChecked());
    QCOMPARE(sw.state(), SwitchButton::Side2);
}

void TestSharedControls::standardSwitchReverseSwapsCells()
{
    StandardGuiSwitchButton sw;
    auto *grid = sw.findChild<QGridLayout *>(QStringLiteral("gridLayout"));
    QVERIFY(grid);
    auto cell = [grid](QWidget *w) {
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rs, &cs);
        return QPoint(column, row);
    };
    // Reversing swaps the rows of "upper" and "under" and takes "right" down along with "upper",
    // so those two stay on one row.
    sw.setReverse(true);
    QCOMPARE(cell(button(sw, "upper")), QPoint(0, 1));
    QCOMPARE(cell(button(sw, "under")), QPoint(0, 0));
    QCOMPARE(cell(button(sw, "right")), QPoint(1, 1));
    sw.setReverse(false);
    QCOMPARE(cell(button(sw, "upper")), QPoint(0, 0));
    QCOMPARE(cell(button(sw, "under")), QPoint(0, 1));
    QCOMPARE(cell(button(sw, "right")), QPoint(1, 0));
}

void TestSharedControls::dialDragFollowsVerticalMovement_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("expected");
    // 127 / 256 per pixel; 128 pixels give 63.5, cut towards zero.
    QTest::newRow("half range up") << 127 << 0 << -128 << 63;
    QTest::newRow("whole range up") << 127 << 0 << -256 << 127;
    // A positive dy goes down and lowers the value: 64 pixels take off 31.75, and 68.25 is cut to
    // 68.
    QTest::newRow("down") << 127 << 100 << 64 << 68;
}

void TestSharedControls::dialDragFollowsVerticalMovement()
{
    QFETCH(int, maximum);
    QFETCH(int, start);
    QFETCH(int, dy);
    QFETCH(int, expected);
    UpDownDial dial;
    dial.resize(50, 50);
    dial.setRange(0, maximum);
    // The double() matters: as integers, 127 / 256 would be a step of 0.
    dial.setMoveStep(double(maximum) / 256);
    dial.setValue(start);
    SyntheticInput::press(&dial, QPointF(25, 300));
    QVERIFY(dial.isSliderDown());
    // The halfway move catches cutting at each step: for 128 pixels up, two steps of 31.75 cut to
    // 31 would end at 62 instead of 63.
    SyntheticInput::move(&dial, QPointF(25, 300 + dy / 2));
    SyntheticInput::move(&dial, QPointF(25, 300 + dy));
    QCOMPARE(dial.value(), expected);
    SyntheticInput::release(&dial, QPointF(25, 300 + dy));
    QVERIFY(!dial.isSliderDown());
    SyntheticInput::move(&dial, QPointF(25, 0), Qt::NoButton);
    QCOMPARE(dial.value(), expected);
}

void TestSharedControls::dialDragReanchorsAtEnds()
{
    UpDownDial dial;
    dial.setRange(0, 10);
    dial.setValue(5);
    SyntheticInput::press(&dial, QPointF(10, 100));
    SyntheticInput::move(&dial, QPointF(10, 80));
    QCOMPARE(dial.value(), 10);
    // The drag before this ran past the maximum and was held at 10, and one pixel back must count
    // at once. Measured from the press at y 100, this would still be 19 pixels up and, at one step
    // per pixel, stay at 10.
    SyntheticInput::move(&dial, QPointF(10, 81));
    QCOMPARE(dial.value(), 9);
}

void TestSharedControls::dialWheelStepsBySign_data()
{
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("expected");
    QTest::newRow("up") << 1 << 13;
    // Only the direction counts: five notches add one wheel step of 3, giving 13 and not 25.
    QTest::newRow("big up is one step") << 5 << 13;
    QTest::newRow("zero counts up") << 0 << 13;
    QTest::newRow("down") << -1 << 7;
}

void TestSharedControls::dialWheelStepsBySign()
{
    QFETCH(int, notches);
    QFETCH(int, expected);
    UpDownDial dial;
    dial.setRange(0, 127);
    dial.setValue(10);
    dial.setWheelStep(3);
    SyntheticInput::wheel(&dial, notches);
    QCOMPARE(dial.value(), expected);
}

void TestSharedControls::dialIgnoresOtherButtons()
{
    UpDownDial dial;
    dial.resize(50, 50);
    dial.setRange(0, 127);
    dial.setValue(10);
    SyntheticInput::press(&dial, QPointF(45, 45), Qt::RightButton);
    QVERIFY(!dial.isSliderDown());
    SyntheticInput::move(&dial, QPointF(45, 0), Qt::RightButton);
    QCOMPARE(dial.value(), 10);
}

void TestSharedControls::illuminatedStartsOffWithStyleSheet()
{
    IlluminatedSwitchButton button;
    QVERIFY(button.isOff());
    QCOMPARE(button.styleSheet(), QString::fromLatin1(IlluminatedSwitchButton::styleSheetText));
    // qOverload picks one of two signatures. The bool form carries the new state, the form with
    // the widget the state before it, hence true and false for the same press.
    QSignalSpy state(&button, qOverload<bool>(&IlluminatedSwitchButton::stateChanged));
    QSignalSpy previous(&button,
                        qOverload<QWidget *, bool>(&IlluminatedSwitchButton::stateChanged));
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.isOn());
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(previous.at(0).at(1).toBool(), false);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QVERIFY(button.isOn());
}

void TestSharedControls::illuminatedPaletteModeInverse()
{
    IlluminatedSwitchButton button;
    button.setStyleSheetMode(false);
    QVERIFY(button.styleSheet().isEmpty());
    button.setOnColor(Qt::yellow);
    button.setOffColor(Qt::darkBlue);
    button.setInverse(true);
    // Inverse exchanges the colours, not the state: on takes the off colour and off takes the on
    // colour.
    button.setOnOff(true);
    QCOMPARE(button.palette().color(QPalette::Button), QColor(Qt::darkBlue));
    button.setOnOff(false);
    QCOMPARE(button.palette().color(QPalette::Button), QColor(Qt::yellow));
}

void TestSharedControls::illuminatedColourSetterReappliesLook()
{
    IlluminatedSwitchButton button;
    QSignalSpy state(&button, qOverload<bool>(&IlluminatedSwitchButton::stateChanged));
    QSignalSpy previous(&button,
                        qOverload<QWidget *, bool>(&IlluminatedSwitchButton::stateChanged));
    button.setOnColor(Qt::green);
    QCOMPARE(state.count(), 0);
    button.setOnOff(true);
    state.clear();
    previous.clear();
    // The colour is the same as before, yet the call announces again. Nothing was switched, so new
    // and previous state are both true.
    button.setOnColor(Qt::green);
    QCOMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toBool(), true);
    QCOMPARE(previous.at(0).at(0).value<QWidget *>(), &button);
    QCOMPARE(previous.at(0).at(1).toBool(), true);
}

void TestSharedControls::radioGroupAnnouncesOnce()
{
    RadioGroup group;
    group.append(QStringList {"A", "B", "C"});
    QSignalSpy index(&group, qOverload<int>(&RadioGroup::currentChanged));
    QSignalSpy text(&group, qOverload<const QString &>(&RadioGroup::currentChanged));
    group.setCurrentIndex(1);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), 1);
    QCOMPARE(text.count(), 1);
    QCOMPARE(text.at(0).at(0).toString(), QString("B"));
    // Going from "B" to "C" unchecks one button and checks another, but only one more index signal
    // may come of it.
    group.setCurrentIndexByText("C");
    QCOMPARE(index.count(), 2);
    QCOMPARE(group.currentIndexText(), QString("C"));
    // The checked button cannot be unchecked by asking.
    group.setCurrentIndex(-1);
    QCOMPARE(group.currentIndex(), 2);
    QCOMPARE(index.count(), 2);
    QVERIFY(group.minimumHeight() >= group.minimumSizeHint().height());
}

void TestSharedControls::radioGroupWheel_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("notches");
    QTest::addColumn<int>("expected");
    QTest::newRow("down on B") << 1 << -1 << 2;
    QTest::newRow("down on last stays") << 2 << -1 << 2;
    QTest::newRow("up on first stays") << 0 << 1 << 0;
    QTest::newRow("zero counts up") << 1 << 0 << 0;
    // With none checked the index is -1, so one step down lands on 0.
    QTest::newRow("down with none checked") << -1 << -1 << 0;
}

void TestSharedControls::radioGroupWheel()
{
    QFETCH(int, start);
    QFETCH(int, notches);
    QFETCH(int, expected);
    RadioGroup group;
    group.append(QStringList {"A", "B", "C"});
    group.setCurrentIndex(start);
    SyntheticInput::wheel(&group, notches);
    QCOMPARE(group.currentIndex(), expected);
}

void TestSharedControls::radioGroupRemoveChecked()
{
    RadioGroup group;
    group.append(QStringList {"A", "B", "C"});
    group.setCurrentIndex(1);
    // Attached after the first choice, so the counts hold only what happens from here on.
    QSignalSpy index(&group, qOverload<int>(&RadioGroup::currentChanged));
    QSignalSpy text(&group, qOverload<const QString &>(&RadioGroup::currentChanged));
    group.remove(5);
    QCOMPARE(group.count(), 3);
    group.remove(QString("B"));
    QCOMPARE(group.count(), 2);
    QCOMPARE(index.count(), 1);
    QCOMPARE(index.at(0).at(0).toInt(), -1);
    QCOMPARE(text.at(0).at(0).toString(), QString());
    group.setCurrentIndex(0);
    group.clear();
    QCOMPARE(group.count(), 0);
    // Choosing index 0 added a record of its own, so the last one is read to see what clear()
    // announced.
    QCOMPARE(index.last().at(0).toInt(), -1);
}

void TestSharedControls::radioGroupLookupIsExact()
{
    RadioGroup group;
    group.append(QStringList {"A", "B"});
    QCOMPARE(group.indexOf("B"), 1);
    QCOMPARE(group.indexOf("b"), -1);
    group.setCurrentIndexByText("b");
    QCOMPARE(group.currentIndex(), -1);
}

// The Q_OBJECT class is defined in this source file, so its moc output is included after it.
BRIMLET_TEST_MAIN(TestSharedControls)
#include "tst_sharedcontrols.moc"
