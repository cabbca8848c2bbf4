/*
 * Tests the widgets that each stand for one parameter value given as text: switch, illuminated
 * switch, menu, radio group and hidden part. A value goes in as text, as a forced QVariant or
 * through a user action, and the part answers with psDataChangeRequired. A QSignalSpy records
 * those announcements, and the tests compare them with what the part shows and reports. The tests
 * also cover relative steps, where getValueDiff measures the distance between two texts and
 * addDiffValue applies one, and texts that a part does not know.
 */
#include "EditorPartsHidden.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsMenu.h"
#include "EditorPartsRadioGroup.h"
#include "EditorPartsSwitchButton.h"

#include "ParameterAttrib.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::gui;

namespace {

// The one concrete hidden part: forced values go through setData, steps change nothing.
class TextHidden : public EditorPartsHidden
{
public:
    // setData announces the text it stores, so a forced value is announced, whereas
    // setValueFromString stores silently.
    void setValueWithForceSignal(const QVariant &value) override { setData(value.toString()); }
    int getValueDiff(const QString &, const QString &) override { return 0; }
    QString addDiffValue(const QString &value, int) override { return value; }
};

// The menu owns the new action. Label and value are kept apart, the value in a property, so a test
// can tell which of the two a part uses.
QAction *valueAction(QMenu *menu, const QString &text, const QString &value)
{
    QAction *action = menu->addAction(text);
    action->setProperty(EditorPartsMenu::ValueProperty, value);
    return action;
}

// Takes the first argument of each recorded emission in order, so the spied signal must have at
// least one.
QStringList texts(const QSignalSpy &spy)
{
    QStringList out;
    for (const QList<QVariant> &call : spy)
        out << call.at(0).toString();
    return out;
}

} // namespace

// Each test builds its own parts and menus, so the tests share no state and can run alone or in
// any order.
class TestControlParts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchPartFollowsItemTexts();
    void switchPartRelativeSteps_data();
    void switchPartRelativeSteps();

    void illuminatedPartReadsTexts_data();
    void illuminatedPartReadsTexts();
    void illuminatedPartForcedValue();
    void illuminatedPartPaintsLamp();

    void menuButtonShowsPathAndValue();
    void menuValueOutsideMenu();
    void menuLastActionOfValueWins();

    void radioPartValueAndSteps();
    void radioPartForcedValueAnnouncesOnce();

    void hiddenPartKeepsText();
};

void TestControlParts::switchPartFollowsItemTexts()
{
    EditorPartsSwitchButton sw;
    sw.assignItemList({"Off", "On"});
    // Attached after the item list is assigned, so that only the announcements of the values set
    // below are counted.
    QSignalSpy text(&sw, SIGNAL(psDataChangeRequired(QString)));
    sw.setValueFromString("On");
    QCOMPARE(sw.state(), nuv::SwitchButton::Side2);
    QCOMPARE(texts(text), QStringList {"On"});
    QCOMPARE(sw.getWidgetValueAsString(), QString("On"));
    QCOMPARE(sw.lastValue(), QString("On"));
    QCOMPARE(sw.findChild<QToolButton *>("under")->text(), QString("On"));
    // A text outside the list falls back to side 1, and "Off" is announced instead of the unknown
    // text.
    sw.setValueFromString("something else");
    QCOMPARE(sw.getWidgetValueAsString(), QString("Off"));
    // The part already stands at "Off", so an ordinary set would be no change; the forced one must
    // still announce it, which adds the third entry.
    sw.setValueWithForceSignal(QVariant(QStringLiteral("Off")));
    QCOMPARE(texts(text), (QStringList {"On", "Off", "Off"}));
}

void TestControlParts::switchPartRelativeSteps_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("diff");
    QTest::newRow("off to on") << "Off"
                               << "On" << 1;
    QTest::newRow("on to off") << "On"
                               << "Off" << -1;
    QTest::newRow("on to on") << "On"
                              << "On" << 0;
    // An unknown text counts as side 1, index 0, so the distance to "On" is 1 - 0 = 1.
    QTest::newRow("unknown reads side 1") << "?"
                                          << "On" << 1;
}

void TestControlParts::switchPartRelativeSteps()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, diff);
    EditorPartsSwitchButton sw;
    sw.assignItemList({"Off", "On"});
    QCOMPARE(sw.getValueDiff(from, to), diff);
    QCOMPARE(sw.addDiffValue("Off", 1), QString("On"));
    // Steps stop at the ends of the list: 1 - 3 would be -2 and becomes index 0, "Off".
    QCOMPARE(sw.addDiffValue("On", -3), QString("Off"));
    QCOMPARE(sw.addDiffValue("On", 0), QString("On"));
}

// Besides the item texts, some general words for off are known, whatever their case, and empty
// text is off as well. The other texts here read as on.
void TestControlParts::illuminatedPartReadsTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("on item") << "On" << true;
    QTest::newRow("off item") << "Off" << false;
    QTest::newRow("capital OFF") << "OFF" << false;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("Unchecked") << "Unchecked" << false;
    QTest::newRow("Yes") << "Yes" << true;
    // Neither an item text nor a word for off, so it reads as on.
    QTest::newRow("1 is no item text") << "1" << true;
}

void TestControlParts::illuminatedPartReadsTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, on);
    EditorPartsIlluminatedSwitchButton button;
    button.assignItemList({"Off", "On"});
    // Starts from the opposite state, so that the text causes a change and exactly one
    // announcement.
    button.setOnOff(!on);
    QSignalSpy request(&button, SIGNAL(psDataChangeRequired(QString)));
    button.setValueFromString(text);
    QCOMPARE(button.isOn(), on);
    // The announcement carries the item's text, not the one that came in: "Yes" announces "On".
    QCOMPARE(texts(request), QStringList {on ? "On" : "Off"});
    QCOMPARE(button.getValueDiff("Off", "On"), 1);
    QCOMPARE(button.getValueDiff("On", "Off"), -1);
    // 0 + 3 lies past the end of a list of two and stops at "On".
    QCOMPARE(button.addDiffValue("Off", 3), QString("On"));
}

void TestControlParts::illuminatedPartForcedValue()
{
    EditorPartsIlluminatedSwitchButton button;
    button.assignItemList({"single"});
    // One item is not enough to name both states, so the button reports a number, "0" while it is
    // off.
    QCOMPARE(button.getWidgetValueAsString(), QString("0"));
    button.assignItemList({"Off", "On"});
    QSignalSpy request(&button, SIGNAL(psDataChangeRequired(QString)));
    button.setValueWithForceSignal(QVariant(true));
    // Turning on from off announces twice: once for the change itself and once because the value
    // is forced.
    QCOMPARE(texts(request), (QStringList {"On", "On"}));
    button.setValueWithForceSignal(QVariant(true));
    // Already on, so only the forced announcement is added, 2 + 1 = 3.
    QCOMPARE(request.count(), 3);
    button.setValueWithForceSignal(QVariant(7));
    // A number such as 7 is not taken as a state and announces nothing, so the count stays at 3.
    QCOMPARE(request.count(), 3);

    nuv::lodge::sysex::PS::ParameterAttrib attrib;
    // The button is on at this point; the attribute's default of 0 has to switch it off.
    attrib.defaultValue = 0;
    button.setupByPsAttribute(attrib);
    QVERIFY(button.isOff());
    // A press toggles on the way down.
    QTest::mousePress(&button, Qt::LeftButton);
    QVERIFY(button.isOn());
    QCOMPARE(texts(request).last(), QString("On"));
    QTest::mouseRelease(&button, Qt::LeftButton);
}

void TestControlParts::illuminatedPartPaintsLamp()
{
    EditorPartsIlluminatedSwitchButton button;
    // At height 24 the lamp is 24 - 8 = 16 wide and starts at x 4, so it ends at 20: x 10 lies in
    // it, 23 and 30 beside it.
    button.resize(80, 24);
    const QColor panel(32, 32, 48);
    QImage image = button.grab().toImage();
    // The lamp is a square as high as the widget minus 8, at the panel's left end.
    QCOMPARE(image.pixelColor(10, 12), QColor(102, 102, 102));
    QCOMPARE(image.pixelColor(30, 12), panel);
    button.setOnOff(true);
    image = button.grab().toImage();
    QCOMPARE(image.pixelColor(10, 12), QColor(136, 255, 255));
    QCOMPARE(image.pixelColor(4 + 16 + 3, 12), panel);

    // At height 40 the lamp is 32 wide and ends at 36, so x 33 is lit and x 39 shows the panel.
    // The lamp follows the height, not the width.
    button.resize(200, 40);
    image = button.grab().toImage();
    QCOMPARE(image.pixelColor(4 + 32 - 3, 20), QColor(136, 255, 255));
    QCOMPARE(image.pixelColor(4 + 32 + 3, 20), panel);
}

void TestControlParts::menuButtonShowsPathAndValue()
{
    QMenu root(QStringLiteral("Filters"));
    QAction *off = valueAction(&root, "Off", "OFF");
    QMenu *lowPass = root.addMenu(QStringLiteral("Low Pass"));
    QAction *lp12 = valueAction(lowPass, "12 dB", "LPF12");
    valueAction(lowPass, "24 dB", "LPF24");

    QWidget page;
    auto *button = new EditorPartsMenuButton(&page);
    button->assignMenu(&root);
    // The page has to be shown first, as a child of a hidden window is never visible and the check
    // on the menu part would pass by itself.
    page.show();
    // The button brings its own menu part, which becomes its hidden sibling on the page and not
    // its child.
    QCOMPARE(button->menuPart()->parentWidget(), &page);
    QVERIFY(!button->menuPart()->isVisible());
    QCOMPARE(button->menu(), &root);
    QSignalSpy request(button, SIGNAL(psDataChangeRequired(QString)));
    QSignalSpy current(button, SIGNAL(currentActionChanged(QAction *)));

    lp12->trigger();
    // The path starts below the root, so the root's title "Filters" is left out.
    QCOMPARE(button->text(), QString("Low Pass > 12 dB"));
    QVERIFY(lp12->isChecked());
    // The submenu's entry is checked along with the action, which marks the way to the current
    // value at each level.
    QVERIFY(lowPass->menuAction()->isChecked());
    QCOMPARE(texts(request), QStringList {"LPF12"});
    QCOMPARE(button->lastValue(), QString("LPF12"));
    QCOMPARE(current.count(), 1);
    QCOMPARE(button->getWidgetValueAsString(), QString("LPF12"));

    button->setValueFromString("OFF");
    QCOMPARE(button->text(), QString("Off"));
    QVERIFY(off->isChecked());
    // The old action loses its check mark and its checkable state, so only the path to the current
    // value carries marks.
    QVERIFY(!lp12->isChecked() && !lp12->isCheckable());
    QVERIFY(!lowPass->menuAction()->isChecked());
    QCOMPARE(button->getWidgetValueAsString(), QString("OFF"));
    // Menu values have no order to step through, so a distance is 0 and a step returns the value
    // as it was.
    QCOMPARE(button->getValueDiff("OFF", "LPF12"), 0);
    QCOMPARE(button->addDiffValue("OFF", 4), QString("OFF"));
}

void TestControlParts::menuValueOutsideMenu()
{
    QMenu root;
    valueAction(&root, "A", "a");
    QAction *b = valueAction(&root, "B", "b");
    EditorPartsMenuButton button;
    button.assignMenu(&root);
    button.setValueFromString("b");
    button.setValueFromString("zzz");
    // An unknown value is made visible as an error text and unchecks the old action, and the part
    // then reports an empty value.
    QCOMPARE(button.text(), QString("/ERROR"));
    QVERIFY(!b->isChecked());
    QCOMPARE(button.getWidgetValueAsString(), QString());
    // The current action is still b although its value no longer applies, so it must not be read
    // as proof of the value shown.
    QCOMPARE(button.menuPart()->currentAction(), b);
    // No action has the value 3, so forcing it leaves the error text in place.
    button.setValueWithForceSignal(QVariant(3));
    QCOMPARE(button.text(), QString("/ERROR"));
}

void TestControlParts::menuLastActionOfValueWins()
{
    QMenu root;
    valueAction(&root, "first", "same");
    QMenu *sub = root.addMenu("Sub");
    QAction *second = valueAction(sub, "second", "same");
    EditorPartsMenu part;
    // Before a menu is assigned the part has to answer with an empty value.
    QCOMPARE(part.getWidgetValueAsString(), QString());
    part.assignMenu(&root);
    part.setValueFromString("same");
    // Two actions carry the value "same"; the one in the submenu, added later, is selected.
    QCOMPARE(part.currentAction(), second);
    QCOMPARE(part.getActionPath(second), (QStringList {"Sub", "second"}));
    // A null action gives the same error text that the button shows for an unknown value.
    QCOMPARE(part.getActionPath(nullptr), QStringList {"/ERROR"});
}

void TestControlParts::radioPartValueAndSteps()
{
    EditorPartsRadioGroup group;
    group.assignItemList({"A", "B", "C"});
    QSignalSpy request(&group, SIGNAL(psDataChangeRequired(QString)));
    group.setValueFromString("B");
    QCOMPARE(texts(request), QStringList {"B"});
    QCOMPARE(group.getWidgetValueAsString(), QString("B"));
    QCOMPARE(group.lastValue(), QString("B"));
    group.setValueFromString("nope");
    // Unlike the switch part, the group ignores an unknown text and keeps "B".
    QCOMPARE(group.getWidgetValueAsString(), QString("B"));
    // Distances are differences of list indexes, here 2 - 0, and 0 as soon as one text is unknown.
    QCOMPARE(group.getValueDiff("A", "C"), 2);
    QCOMPARE(group.getValueDiff("C", "A"), -2);
    QCOMPARE(group.getValueDiff("A", "x"), 0);
    // Index 1 + 5 stops at the last item and 1 - 5 at the first, while an unknown text comes back
    // unchanged.
    QCOMPARE(group.addDiffValue("B", 5), QString("C"));
    QCOMPARE(group.addDiffValue("B", -5), QString("A"));
    QCOMPARE(group.addDiffValue("x", 1), QString("x"));

    // Replacing the buttons announces the loss of the checked one.
    group.assignItemList({"X", "Y"});
    // The checked button went away with the old list, so the announced text is empty.
    QCOMPARE(texts(request).last(), QString());
    QCOMPARE(group.count(), 2);
}

void TestControlParts::radioPartForcedValueAnnouncesOnce()
{
    EditorPartsRadioGroup group;
    group.assignItemList({"A", "B", "C"});
    // Set before the spy exists, so forcing "B" below is no change and its single announcement
    // comes from the force alone.
    group.setCurrentIndex(1);
    QSignalSpy request(&group, SIGNAL(psDataChangeRequired(QString)));
    group.setValueWithForceSignal(QVariant(QStringLiteral("B")));
    QCOMPARE(texts(request), QStringList {"B"});
    // An integer is taken as an index, so 2 selects "C". Although the selection changes, it is
    // announced only once.
    group.setValueWithForceSignal(QVariant(2));
    QCOMPARE(texts(request), (QStringList {"B", "C"}));
    group.setValueWithForceSignal(QVariant(1.5));
    // The last call, 1.5, announces "C" again.
    QCOMPARE(texts(request), (QStringList {"B", "C", "C"}));
}

void TestControlParts::hiddenPartKeepsText()
{
    TextHidden hidden;
    QSignalSpy request(&hidden, SIGNAL(psDataChangeRequired(QString)));
    // Stores without announcing; the setData call below stores and announces.
    hidden.setValueFromString("quiet");
    QCOMPARE(hidden.getWidgetValueAsString(), QString("quiet"));
    QCOMPARE(request.count(), 0);
    hidden.setData("loud");
    QCOMPARE(texts(request), QStringList {"loud"});
    QCOMPARE(hidden.getWidgetValueAsString(), QString("loud"));
    QCOMPARE(hidden.lastValue(), QString("loud"));
}

BRIMLET_TEST_MAIN(TestControlParts)
#include "tst_controlparts.moc"
