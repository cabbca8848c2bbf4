/*
 * Follows a value through the three places it lives in: the control, the container and a simulated
 * keyboard. init() builds a new page with its container and controls for each test, while the
 * simulator and the connection last for the whole run. An edit reaches the keyboard with a delay,
 * so settle() has to come before anything is read from the simulator or counted there. The
 * controls and the container are children of the page, so deleting the page in cleanup() removes
 * them too.
 */
#include "EditorPartsDial.h"
#include "EditorPartsHidden.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsMenu.h"
#include "EditorPartsRadioGroup.h"
#include "EditorPartsSwitchButton.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "LookupComboBox.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "SimpleFader.h"
#include "SimpleFaderLineEdit.h"
#include "SyntheticInput.h"
#include "UndoBuffer.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;

namespace {

unsigned toneId(const char *name)
{
    return PS::PsUtility::stringToId(PS::TONE, QLatin1String(name));
}

// setupParts() is handed bare ids, so the page itself has to say that they belong to the tone
// category.
class BindingPage : public EditorWidgetBase
{
public:
    using EditorWidgetBase::EditorWidgetBase;
    PS::Category category() const override { return PS::TONE; }
};

// A hidden part that holds plain text. Text has no scale, so a difference is 0 and adding one
// returns the text unchanged.
class BindingTextHidden : public EditorPartsHidden
{
public:
    using EditorPartsHidden::EditorPartsHidden;
    void setValueWithForceSignal(const QVariant &value) override { setData(value.toString()); }
    int getValueDiff(const QString &, const QString &) override { return 0; }
    QString addDiffValue(const QString &value, int) override { return value; }
};

} // namespace

// Every control bound to a tone parameter on one page: edits travel to the container and
// the keyboard, reloads come back into the controls.
class TestPartsBinding : public QObject
{
    Q_OBJECT

    KeyboardSimulator m_keyboard;
    BindingPage *m_page = nullptr;
    PsDataContainer *m_container = nullptr;
    SimpleFader *m_fader = nullptr;
    EditorPartsDial2 *m_dial = nullptr;
    EditorPartsSwitchButton *m_switch = nullptr;
    EditorPartsIlluminatedSwitchButton *m_lamp = nullptr;
    EditorPartsRadioGroup *m_radio = nullptr;
    EditorPartsMenuButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    LookupComboBox *m_lookup = nullptr;
    BindingTextHidden *m_hidden = nullptr;

    // Counts since the log was last cleared. Call settle() first, or messages still under way are
    // missed.
    int sends() const { return m_keyboard.receivedCount(nuv::lodge::sysex::IPS); }
    // Reading a parameter waits for the keyboard's answer, so the sends made before it have
    // arrived when it returns. The round trip is the point, which is why neither the value nor the
    // flag is looked at.
    void settle()
    {
        bool ok = false;
        PsDataContainer::keyComm()->receiveParameter(&ok, PS::SYSTEM, 0);
    }
    unsigned sent(const char *name)
    {
        settle();
        KeyboardSimulator::Address a;
        a.category = PS::TONE;
        a.id = toneId(name);
        // An empty answer also gives 0 here, so an expected 0 says little unless the stored text
        // is checked with it.
        return m_keyboard.parameter(a).value(0);
    }
    // Gives the container's text, such as "pre DSP", where sent() gives the number the keyboard
    // got for it, such as 0.
    QString stored(const char *name) const { return m_container->getData(toneId(name), {}, 0); }
    int undoSteps() { return m_page->getCurrentUndoBuffer()->count(); }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the simulator is plugged in and has its model name before keyComm()
        // is first asked for, and the string table is filled before init() reads menu items from
        // it.
        nuv::test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName(QStringLiteral("HVK-7000"));
        QVERIFY(PsDataContainer::keyComm()->isConnected());
        nuv::velk::data::PsItemStringTable::s_instance.initialize();
    }
    // The communicator goes while the simulator, a member of this object, still exists.
    void cleanupTestCase() { delete PsDataContainer::keyComm(); }

    void init()
    {
        m_page = new BindingPage;
        m_page->resize(400, 400);
        m_container = new PsDataContainer(PS::TONE, m_page);
        m_fader = new SimpleFader(m_page);
        m_dial = new EditorPartsDial2(m_page);
        m_dial->setGeometry(10, 40, 50, 50);
        m_switch = new EditorPartsSwitchButton(m_page);
        m_lamp = new EditorPartsIlluminatedSwitchButton(m_page);
        m_radio = new EditorPartsRadioGroup(m_page);
        m_menuButton = new EditorPartsMenuButton(m_page);
        m_menu = new QMenu(m_page);
        // The actions follow the order of the string table, so the position of an action is also
        // the number its item is sent as.
        for (const QString &item : nuv::velk::data::PsItemStringTable::s_instance.getList(
                     {PS::TONE, toneId("TONE_TONE_STRETCH_TUNING")}))
            m_menu->addAction(item)->setProperty(EditorPartsMenu::ValueProperty, item);
        m_menuButton->assignMenu(m_menu);
        m_lookup = new LookupComboBox(m_page);
        m_lookup->setGeometry(100, 40, 160, 24);
        m_hidden = new BindingTextHidden(m_page);

        m_page->setupParts(m_fader, toneId("TONE_TONE_LEVEL"), {}, 0);
        m_page->setupParts(m_dial, toneId("TONE_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS"), {}, 0);
        m_page->setupParts(m_switch, toneId("TONE_TONE_DSPPAN"), {}, 0);
        m_page->setupParts(m_lamp, toneId("TONE_TONE_DYNAMIC_PANNING"), {}, 0);
        m_page->setupParts(m_radio, toneId("TONE_TONE_LINE_SELECT"), {}, 0);
        m_page->setupParts(m_menuButton, toneId("TONE_TONE_STRETCH_TUNING"), {}, 0);
        m_page->setupParts(m_lookup, toneId("TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE"), {}, 0);
        m_page->setupParts(m_hidden, toneId("TONE_TONE_OCT_SHIFT"), {}, 0);
        // The container is attached after the parts have been bound, so a part added below this
        // line would miss that step.
        m_page->setPsData(m_container);
        m_container->unlock();
        // Settling comes before clearing: the other way round, messages from the setup could land
        // in the fresh log and spoil the counts.
        settle();
        m_keyboard.clearLog();
    }
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    void bindingTakesTheParameterRange();
    void faderEditsReachTheKeyboard();
    void dialDragIsOneUndoStep();
    void dialClickSendsNothing();
    void listPartsSendTheirItems();
    void reloadShowsStoredValuesWithoutSending();
};

void TestPartsBinding::bindingTakesTheParameterRange()
{
    QCOMPARE(m_fader->maximum(), 127ULL);
    QCOMPARE(m_fader->value(), 100ULL);
    QCOMPARE(m_dial->maximum(), 127);
    QCOMPARE(m_dial->displayOffset(), 64);
    // The dial shows its value less the display offset: 127 - 64 is 63.
    QCOMPARE(m_dial->getDisplayString(m_dial->value()), QString("63"));
    QCOMPARE(m_switch->getWidgetValueAsString(), QString("post DSP"));
    // init() gives the radio group and the lookup box no items, so the two entries come from the
    // binding.
    QCOMPARE(m_radio->count(), 2);
    QCOMPARE(m_lookup->count(), 2);
    // The dial offers its input box in the part's context menu.
    bool found = false;
    for (QAction *action : m_dial->contextMenu()->actions())
        found = found || action->text() == QLatin1String("Show Input Box");
    QVERIFY(found);
}

void TestPartsBinding::faderEditsReachTheKeyboard()
{
    // Counts are compared with this starting point, so steps left by the setup don't matter.
    const int steps = undoSteps();
    auto *edit = m_fader->findChild<SimpleFaderLineEdit *>("lineEdit");
    // Up adds one to the starting value of 100.
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(stored("TONE_TONE_LEVEL"), QString("101"));
    QCOMPARE(sent("TONE_TONE_LEVEL"), 101u);
    edit->setText("64");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(sent("TONE_TONE_LEVEL"), 64u);
    // The key press and the typed number are separate undo steps, so one undo goes back to 101 and
    // not to 100.
    QCOMPARE(undoSteps(), steps + 2);
    m_page->undoCurrentData();
    QCOMPARE(stored("TONE_TONE_LEVEL"), QString("101"));
}

void TestPartsBinding::dialDragIsOneUndoStep()
{
    const int steps = undoSteps();
    // Positions are relative to the dial, which is 50 high, so the whole drag runs below it. What
    // counts is the distance moved: downwards lowers the value from 127.
    SyntheticInput::press(m_dial, QPointF(25, 100));
    for (int y = 102; y <= 140; y += 2)
        SyntheticInput::move(m_dial, QPointF(25, y));
    const int value = m_dial->value();
    QVERIFY(value < 127);
    // Nothing is added to the undo buffer while the button is down; the release turns the whole
    // drag into one step.
    QCOMPARE(undoSteps(), steps);
    SyntheticInput::release(m_dial, QPointF(25, 140));
    settle();
    // The loop makes twenty moves. At least half of them must have been sent, which shows that
    // values go out during the drag and not just at its end.
    QVERIFY(sends() >= 10);
    QCOMPARE(sent("TONE_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS"), unsigned(value));
    QCOMPARE(undoSteps(), steps + 1);
    m_page->undoCurrentData();
    // Undo returns to the value before the press, not to the one before the last move.
    QCOMPARE(stored("TONE_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS"), QString("127"));
    QCOMPARE(m_dial->value(), 127);
}

void TestPartsBinding::dialClickSendsNothing()
{
    const int steps = undoSteps();
    // Press and release at one spot, the one where the drag test starts, must not make the dial
    // jump to the pointer.
    SyntheticInput::press(m_dial, QPointF(25, 100));
    SyntheticInput::release(m_dial, QPointF(25, 100));
    settle();
    QCOMPARE(sends(), 0);
    QCOMPARE(undoSteps(), steps);
}

void TestPartsBinding::listPartsSendTheirItems()
{
    // The switch starts on "post DSP", so this is a real change. Side1 is the item with number 0.
    m_switch->setState(nuv::SwitchButton::Side1);
    QCOMPARE(stored("TONE_TONE_DSPPAN"), QString("pre DSP"));
    QCOMPARE(sent("TONE_TONE_DSPPAN"), 0u);

    QTest::mousePress(m_lamp, Qt::LeftButton);
    QTest::mouseRelease(m_lamp, Qt::LeftButton);
    QCOMPARE(sent("TONE_TONE_DYNAMIC_PANNING"), 1u);

    m_radio->setCurrentIndex(1);
    QCOMPARE(stored("TONE_TONE_LINE_SELECT"), QString("DSP"));
    QCOMPARE(sent("TONE_TONE_LINE_SELECT"), 1u);

    // The third action is "Piano2", and its position 2 is the number sent.
    m_menu->actions().at(2)->trigger();
    QCOMPARE(stored("TONE_TONE_STRETCH_TUNING"), QString("Piano2"));
    QCOMPARE(sent("TONE_TONE_STRETCH_TUNING"), 2u);
    QCOMPARE(m_menuButton->text(), QString("Piano2"));

    // Typing needs keyboard focus, and that needs a shown and active window. The parts above were
    // driven while the page was hidden.
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page));
    QApplication::setActiveWindow(m_page);
    m_lookup->setFocus();
    QTRY_VERIFY(m_lookup->hasFocus());
    // Selecting the text lets "bri" replace it instead of being added to it. The lookup ignores
    // case and completes the entry to "Bright" on Return.
    m_lookup->lineEdit()->selectAll();
    QTest::keyClicks(m_lookup, "bri");
    QTest::keyClick(m_lookup, Qt::Key_Return);
    QCOMPARE(stored("TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE"), QString("Bright"));
    QCOMPARE(sent("TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE"), 1u);

    // There is nothing to click on a hidden part, so setData() is its edit and has to send like
    // the others.
    m_hidden->setData("5");
    QCOMPARE(sent("TONE_TONE_OCT_SHIFT"), 5u);
}

void TestPartsBinding::reloadShowsStoredValuesWithoutSending()
{
    // Writing straight to the container bypasses the controls, which keep showing the old values
    // until reload().
    m_container->setData(m_container->getKey(toneId("TONE_TONE_LEVEL"), {}, 0), "33");
    m_container->setData(m_container->getKey(toneId("TONE_TONE_LINE_SELECT"), {}, 0), "DSP");
    m_container->setData(m_container->getKey(toneId("TONE_TONE_DSPPAN"), {}, 0), "pre DSP");
    m_container->setData(m_container->getKey(toneId("TONE_TONE_STRETCH_TUNING"), {}, 0),
                         "E.Piano1");
    m_container->setData(m_container->getKey(toneId("TONE_TONE_OCT_SHIFT"), {}, 0), "3");
    settle();
    // Whatever the writes above sent is dropped here, so a message counted below can only come
    // from reload().
    m_keyboard.clearLog();
    m_page->reload();
    settle();
    QCOMPARE(sends(), 0);
    QCOMPARE(m_fader->value(), 33ULL);
    QCOMPARE(m_radio->currentIndexText(), QString("DSP"));
    QCOMPARE(m_switch->getWidgetValueAsString(), QString("pre DSP"));
    QCOMPARE(m_menuButton->text(), QString("E.Piano1"));
    QCOMPARE(m_hidden->getWidgetValueAsString(), QString("3"));
}

BRIMLET_TEST_MAIN(TestPartsBinding)
#include "tst_partsbinding.moc"
