/*
 * Drives editor pages built on EditorWidgetBase against a simulated keyboard and checks that a
 * change in a widget arrives in the data container, at the keyboard and in the undo buffer. One
 * simulator and one communicator serve the whole run, while init() gives each test a new container
 * and a page with one part of each kind. Tests about groups of units swap that page for a
 * three-unit one through makeUnitsPage(). Writes to the keyboard are queued, so message counts and
 * keyboard values are read only after drain() has waited for them.
 */
#include "EditorPartsCheckBox.h"
#include "EditorPartsComboBox.h"
#include "EditorPartsLineEdit.h"
#include "EditorPartsSlider.h"
#include "EditorWidgetBase.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "MessageRecorder.h"
#include "PartsSyncButton.h"
#include "PartsSynchronizer.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "SyntheticInput.h"
#include "UndoBuffer.h"
#include "WaitingNotifierWindow.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::gui::WaitingNotifierWindow;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;

namespace {

// Read by drain() for the sake of its answer alone; the value that comes back is ignored.
constexpr unsigned short PanelVolume = 129;
// bulkSessionCheck() sets this system parameter in the simulator to 1 or 0 to have the session
// allowed or refused.
constexpr unsigned short BulkSessionEnable = 183;

unsigned int toneId(const char *name)
{
    return PS::PsUtility::stringToId(PS::TONE, QLatin1String(name));
}

// The container holds this parameter as text and the keyboard as a number: initTestCase()
// registers four strings, so "Layer" in the container is 2 at the keyboard.
const char *const TimbreType = "TONE_TONE_KEYON_TIMBRE_TYPE";
const char *const Panning = "TONE_TONE_DYNAMIC_PANNING";
const char *const TouchSens = "TONE_TONE_KEYON_PRONOUNCE_KFF_TOUCH_SENS";
const char *const ToneName = "TONE_TONE_NAME";
// EnvLevel and EnvRate are addressed with a block index, unlike the names above. They share the
// prefix by which copyAndPasteBetweenUnits() copies both at once.
const char *const EnvLevel = "TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_LEVEL";
const char *const EnvRate = "TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE";

class TonePage : public EditorWidgetBase
{
public:
    using EditorWidgetBase::EditorWidgetBase;
    PS::Category category() const override { return PS::TONE; }
};

// One of each part kind, on parameters without blocks.
class PartsPage : public TonePage
{
public:
    PartsPage()
        : combo(new EditorPartsComboBox(this))
        , check(new EditorPartsCheckBox(this))
        , slider(new EditorPartsSlider(this))
        , name(new DataNameLineEdit(this))
    { }
    // Each part is tied to element 0 of its parameter with an empty block. The name is the
    // exception in practice: an edit of it writes all 16 character elements.
    void initialize() override
    {
        setupParts(combo, toneId(TimbreType), {}, 0);
        setupParts(check, toneId(Panning), {}, 0);
        setupParts(slider, toneId(TouchSens), {}, 0);
        setupParts(name, toneId(ToneName), {}, 0);
    }
    // Takes the touch sensitivity over from another container.
    void setPsDataByLink(PsDataContainer *source, const QString &key) override
    {
        // Sampled during the takeover, so the test can see that the link is not required while it
        // is being carried out. The member starts as true, so a takeover that never reached this
        // method would fail the test.
        linkRequiredMeanwhile = isLinkRequired(key);
        // The same key works in both containers because both are made for PS::TONE.
        psData()->setData(key, source->getData(key));
    }
    bool linkRequiredMeanwhile = true;
    EditorPartsComboBox *combo;
    EditorPartsCheckBox *check;
    EditorPartsSlider *slider;
    DataNameLineEdit *name;
};

// One block of the envelope offsets; refuses the value `refused` when it is set.
class EnvelopeUnit : public TonePage
{
public:
    // The block has to be known at construction, because initialize() uses it to address the
    // slider's parameter.
    explicit EnvelopeUnit(unsigned short block, QWidget *parent)
        : TonePage(parent)
        , m_block(block)
        , slider(new EditorPartsSlider(this))
    { }
    void initialize() override { setupParts(slider, toneId(EnvLevel), {m_block}, 0); }
    bool setPsDataValueFromPartsWithResult(QWidget *parts, QString value) override
    {
        // Returning before the base call means the value is never handed on for storing, and the
        // false result tells the caller so. An empty `refused` lets every value through.
        if (!refused.isEmpty() && value == refused)
            return false;
        return TonePage::setPsDataValueFromPartsWithResult(parts, value);
    }
    unsigned short m_block;
    EditorPartsSlider *slider;
    // Compared as text, so "200" matches a slider moved to 200.
    QString refused;
};

class Synchronizer : public PartsSynchronizer
{
public:
    using PartsSynchronizer::PartsSynchronizer;
    // Leaves no pair of parts out, so a change in one active group reaches the matching part in
    // the other active groups.
    bool isSkip(EditorPartsMixin *, EditorPartsMixin *) override { return false; }
};

// Three envelope units, each its own synchronisation group.
class UnitsPage : public TonePage
{
public:
    // The synchroniser comes first because both the registration and the buttons need it. A unit's
    // parts are registered after initializeSubUnit(), since the slider gets its parameter in the
    // unit's initialize() and not in its constructor. The groups are named "0", "1" and "2" after
    // the units' blocks.
    void initialize() override
    {
        sync = new Synchronizer(psData(), this);
        setSynchronizer(sync);
        for (unsigned short i = 0; i < 3; ++i) {
            auto *unit = new EnvelopeUnit(i, this);
            initializeSubUnit(unit);
            units.append(unit);
            sync->registerPartsList(unit->partsList(), QString::number(i), true);
            sync->syncControllers.append(new PartsSyncButton(sync, QString::number(i), unit));
        }
    }
    // The order is that of creation, blocks 0 to 2, and focusMovesBetweenUnits() steps through the
    // units in that order.
    QList<EditorWidgetBase *> editorUnitList() override { return {units.begin(), units.end()}; }
    void activate(bool on)
    {
        for (int i = 0; i < 3; ++i)
            sync->setActive(QString::number(i), on);
    }
    // Null until initialize() has run, so activate() may be called only on a page that has been
    // bound.
    Synchronizer *sync = nullptr;
    QList<EnvelopeUnit *> units;
};

} // namespace

// Just one of m_page and m_units is set while a test body runs, and the page in use owns
// m_container. Helpers that read m_container therefore work with either page.
class TstEditorWidget : public QObject
{
    Q_OBJECT
public:
    // Called in the constructor so that it precedes initTestCase(), which plugs the simulator in
    // and asks for the communicator.
    TstEditorWidget() { nuv::test::virtualMidiService(); }

public Q_SLOTS:
    // A public slot, because Qt Test would run a private one as a test. It collects the message
    // types that bulkSessionCheck() counts.
    void takeMessage(int type) { m_messages << type; }

private Q_SLOTS:
    // The simulator is plugged in and named before the communicator is asked for, as the check
    // right after that expects a connection to exist already.
    void initTestCase()
    {
        m_keyboard = std::make_unique<KeyboardSimulator>();
        m_keyboard->plug();
        m_keyboard->setModelName("HVK-7000");
        m_comm = KeyboardCommunicatorVelk::instance();
        QVERIFY(m_comm && m_comm->isConnected());
        nuv::lodge::gui::MessageDialog::initialize();
        // With dialogs disabled no box waits for a click; what would have been shown is followed
        // through requested(int) instead.
        nuv::lodge::gui::MessageDialog::setEnabled(false);
        nuv::lodge::gui::MessageDialog::setConnection(true, SIGNAL(requested(int)), this,
                                                      SLOT(takeMessage(int)));
        // The position in this list is the number the keyboard holds: "Melody" is 0, "Drum" 1,
        // "Layer" 2 and "Hex" 3.
        PsItemStringTable::s_instance.assign({PS::TONE, toneId(TimbreType)},
                                             {"Melody", "Drum", "Layer", "Hex"});
    }
    // The communicator goes first, while the simulator it talks to still exists.
    void cleanupTestCase()
    {
        delete m_comm;
        m_keyboard.reset();
    }
    // Runs before each test. The container becomes a child of the page, so deleting the page frees
    // both, and the final resetLog() keeps anything sent during the setup out of the test's
    // counts.
    void init()
    {
        m_container = new PsDataContainer(PS::TONE);
        m_page = new PartsPage;
        m_container->setParent(m_page);
        bind(m_page);
        resetLog();
    }
    // One of the two pointers is null here, and deleting null does nothing. m_units has to be
    // cleared because init() does not assign it, and the next cleanup would delete it a second
    // time; m_page gets a new value in init().
    void cleanup()
    {
        delete m_page;
        delete m_units;
        m_units = nullptr;
    }

    void editTravelsAndUndoes_data();
    void editTravelsAndUndoes();
    void lineEditEmitsOncePerEdit();
    void lockedContainerDropsEdits();
    void reloadFillsPartsWithoutSending();
    void reloadLogsValuesAPartCannotShow_data();
    void reloadLogsValuesAPartCannotShow();
    void globalUndoLock();
    void sliderDragIsOneUndoStep();
    void sliderClickWithoutMoveRecordsNothing();
    void defaultActionIsOneUndoStep();
    void slowPartShowsTheWaitWindowOnUndo_data();
    void slowPartShowsTheWaitWindowOnUndo();
    void wheelOverScrolledPartScrollsTheArea();
    void syncGroupOfThree_data();
    void syncGroupOfThree();
    void syncInactiveTakesThePlainRoad();
    void refusedLeadingValueMovesNoFollower();
    void syncButtonsSwitchGroups();
    void contextMenusActWithoutALoopOfTheirOwn_data();
    void contextMenusActWithoutALoopOfTheirOwn();
    void focusMovesBetweenUnits();
    void linkedValueIsTakenOverWithoutSending();
    void copyAndPasteBetweenUnits();
    void bulkSessionCheck_data();
    void bulkSessionCheck();

private:
    // A page is bound while its new container is still locked, then opened for edits.
    void bind(EditorWidgetBase *page)
    {
        // The container must be set before initialize(), because UnitsPage passes psData() to its
        // synchroniser there. The reload follows once the parts are tied to their parameters.
        page->setPsDataWithoutReload(m_container);
        page->initialize();
        page->reload();
        m_container->unlock();
    }
    // Waits until every queued write has reached the keyboard.
    void drain()
    {
        // A read is queued behind the writes, so its answer shows that they have been handled.
        // QVERIFY leaves only this helper: on failure the test is marked as failed, but the caller
        // carries on.
        bool ok = false;
        m_comm->receiveParameter(&ok, PS::SYSTEM, PanelVolume);
        QVERIFY(ok);
    }
    void resetLog()
    {
        // Draining first matters, since a write still in the queue would otherwise land in the log
        // after it was cleared.
        drain();
        m_keyboard->clearLog();
    }
    // Counts the IPS messages the keyboard has received since the log was last cleared, so a test
    // calls resetLog() before the step it wants to measure.
    int sentCount()
    {
        drain();
        return m_keyboard->receivedCount(sysex::IPS);
    }
    // Reads the simulator's memory and not the container, so it proves that a value really
    // arrived. `element` picks one value of a parameter that has several, such as a single
    // character of the name.
    unsigned int keyboardValue(const char *name, Block block = {}, int element = 0)
    {
        drain();
        KeyboardSimulator::Address at;
        at.category = PS::TONE;
        at.memType = PS::Work;
        at.id = toneId(name);
        for (int i = 0; i < block.size(); ++i)
            at.blocks[i] = block[i];
        return m_keyboard->parameter(at).value(element);
    }
    // The container's side of the comparison, for element 0. It also gives a value for a parameter
    // that was never written, such as "128" for EnvLevel, and some tests rely on that.
    QString stored(const char *name, Block block = {}) const
    {
        return m_container->getData(toneId(name), block, 0);
    }
    // The buffer counts 1 before any edit, so the tests expect one more than the number of steps
    // recorded.
    UndoBuffer *buffer(EditorWidgetBase *page) { return page->getCurrentUndoBuffer(); }
    // Deleting m_page also deletes the container made by init(), so a new one is needed for the
    // new page. m_page is set to null to keep cleanup() from deleting it again. Pointers taken
    // from the old page or container are invalid after this call.
    UnitsPage *makeUnitsPage()
    {
        delete m_page;
        m_page = nullptr;
        m_container = new PsDataContainer(PS::TONE);
        m_units = new UnitsPage;
        m_container->setParent(m_units);
        bind(m_units);
        resetLog();
        return m_units;
    }

    std::unique_ptr<KeyboardSimulator> m_keyboard;
    KeyboardCommunicatorVelk *m_comm = nullptr;
    QList<int> m_messages;
    // Owned by the current page through the QObject parent and never deleted directly.
    PsDataContainer *m_container = nullptr;
    PartsPage *m_page = nullptr;
    UnitsPage *m_units = nullptr;
};

// `part` is the index into the arrays of the test below, whose entries must stay in the same
// order: combo box, check box, slider, line edit.
void TstEditorWidget::editTravelsAndUndoes_data()
{
    QTest::addColumn<int>("part");
    QTest::addColumn<int>("messages");
    QTest::newRow("combo box") << 0 << 1;
    QTest::newRow("check box") << 1 << 1;
    QTest::newRow("slider") << 2 << 1;
    // one message per character element
    QTest::newRow("line edit") << 3 << 16;
}

// Follows one edit, its undo and its redo. After each of them the container, the keyboard and the
// number of messages are compared with the expected state.
void TstEditorWidget::editTravelsAndUndoes()
{
    QFETCH(int, part);
    QFETCH(int, messages);
    PartsPage &p = *m_page;
    const char *names[] = {TimbreType, Panning, TouchSens, ToneName};
    const char *name = names[part];
    // Nothing has been written at this point, so these are the values the container gives for
    // untouched parameters. The name counts as 16 blanks.
    const QString before[] = {"Melody", "0", "127", QString(16, ' ')};
    const QString after[] = {"Layer", "1", "90", QString("Abc").leftJustified(16)};
    const unsigned int keyboardBefore[] = {0, 0, 127, ' '};
    // Only element 0 is compared, so "Abc" appears as 'A'; "Layer" appears as its list position 2.
    const unsigned int keyboardAfter[] = {2, 1, 90, 'A'};
    EditorPartsMixin *parts[] = {p.combo, p.check, p.slider, p.name};
    auto value = [&] { return m_page->getPsData(parts[part]); };

    QCOMPARE(value(), before[part]);
    QSignalSpy appended(m_page, SIGNAL(undoBufferAppended()));
    switch (part) {
    case 0:
        p.combo->setCurrentIndex(2);
        break;
    case 1:
        p.check->click();
        break;
    case 2:
        p.slider->setValue(90);
        break;
    case 3:
        QTest::keyClicks(p.name, "Abc");
        QTest::keyClick(p.name, Qt::Key_Return);
        break;
    }
    QCOMPARE(value(), after[part]);
    QCOMPARE(sentCount(), messages);
    QCOMPARE(keyboardValue(name), keyboardAfter[part]);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(buffer(m_page)->count(), 2);
    QVERIFY(m_page->undoEnabled());
    QVERIFY(!m_page->redoEnabled());

    // Clears the log so that the messages of the undo are counted apart from those of the edit.
    resetLog();
    m_page->undoCurrentData();
    QCOMPARE(value(), before[part]);
    // The line edit drops the padding when it shows a name: 16 blanks in the container are an
    // empty text in the widget.
    QCOMPARE(parts[part]->getWidgetValueAsString(), part == 3 ? QString() : before[part]);
    QCOMPARE(sentCount(), messages);
    QCOMPARE(keyboardValue(name), keyboardBefore[part]);
    QVERIFY(!m_page->undoEnabled());
    // Undo at the beginning does nothing and keeps redo one step away.
    m_page->undoCurrentData();
    QVERIFY(!m_page->undoEnabled());

    resetLog();
    m_page->redoCurrentData();
    QCOMPARE(value(), after[part]);
    QCOMPARE(keyboardValue(name), keyboardAfter[part]);
    QCOMPARE(sentCount(), messages);
    // Applying an item records nothing of its own.
    QCOMPARE(buffer(m_page)->count(), 2);
    QVERIFY(!m_page->redoEnabled());
}

// The typed text is two blanks, "ab", an accented letter and two blanks. The outer blanks are
// dropped and the accented letter becomes an underscore, which leaves "ab_". One request is made
// for each of the 16 elements, and the second Return adds none because the text has not changed.
void TstEditorWidget::lineEditEmitsOncePerEdit()
{
    DataNameLineEdit *name = m_page->name;
    QSignalSpy requests(name, SIGNAL(psDataChangeRequired(QString)));
    QTest::keyClicks(name, "  ab");
    // QTest types only ASCII.
    QKeyEvent accented(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xe9)));
    QApplication::sendEvent(name, &accented);
    QTest::keyClicks(name, "  ");
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(requests.count(), 16);
    QCOMPARE(name->text(), QString("ab_"));
    QCOMPARE(m_page->getPsData(name), QString("ab_").leftJustified(16));
    // Element 2 is the underscore, code 95, and element 15 is padding, code 32.
    QCOMPARE(keyboardValue(ToneName, {}, 2), 95u);
    QCOMPARE(keyboardValue(ToneName, {}, 15), 32u);
    QCOMPARE(name->property("PSINDEX").toInt(), 0);
    QCOMPARE(buffer(m_page)->count(), 2);

    // An outside edit counts as typed.
    name->setValueWithForceSignal(QVariant(QString("Organ")));
    // "Organ" brings another 16 requests, one for each element of the padded name.
    QCOMPARE(requests.count(), 32);
    // A number is not accepted as a name, so the count stays at 32.
    name->setValueWithForceSignal(QVariant(5));
    QCOMPARE(requests.count(), 32);
    // All 16 elements of "Organ" form one step, so a single undo brings back the previous name.
    m_page->undoCurrentData();
    QCOMPARE(name->text(), QString("ab_"));
}

// The widgets still change and signal while the container is locked, but nothing is stored, sent
// or recorded, and unlocking does not bring the dropped edits back.
void TstEditorWidget::lockedContainerDropsEdits()
{
    m_container->lock();
    m_page->slider->setValue(10);
    m_page->combo->setCurrentIndex(3);
    m_container->unlock();
    QVERIFY(!m_container->existData(toneId(TouchSens), {}, 0));
    QVERIFY(!m_container->existData(toneId(TimbreType), {}, 0));
    QCOMPARE(sentCount(), 0);
    QCOMPARE(buffer(m_page)->count(), 1);
}

void TstEditorWidget::reloadFillsPartsWithoutSending()
{
    // assign() writes straight into the container, and the widgets follow only on reload(). The
    // name is given as the character code of element 0, so "90" is shown as "Z".
    m_container->assign({{m_container->getKey(toneId(TimbreType), {}, 0), "Hex"},
                         {m_container->getKey(toneId(TouchSens), {}, 0), "33"},
                         {m_container->getKey(toneId(Panning), {}, 0), "1"},
                         {m_container->getKey(toneId(ToneName), {}, 0), "90"}});
    // Compared again after the reload, because filling a widget makes it signal a change, which
    // must not be written back to the container.
    const QMap<QString, QString> values = m_container->values();
    m_page->reload();
    QCOMPARE(m_page->combo->currentText(), QString("Hex"));
    QCOMPARE(m_page->slider->value(), 33);
    QVERIFY(m_page->check->isChecked());
    QCOMPARE(m_page->name->text(), QString("Z"));
    QCOMPARE(m_container->values(), values);
    QCOMPARE(sentCount(), 0);
    QCOMPARE(buffer(m_page)->count(), 1);
    QVERIFY(!m_container->isLocked());

    // While reloading is locked, reload() leaves the widgets alone: the container holds 44 but the
    // slider stays at 33.
    m_page->lockReload();
    m_container->assign({{m_container->getKey(toneId(TouchSens), {}, 0), "44"}});
    m_page->reload();
    QCOMPARE(m_page->slider->value(), 33);
    m_page->unlockReload();
    // One unlock more than there were locks; the surplus call must still leave reloading unlocked.
    m_page->unlockReload();
    QVERIFY(!m_page->isReloadLocked());
}

// A value that cannot be shown is logged once and not again while it stays the same. Showing a
// valid value or rebuilding the lists starts this afresh, so "Bogus", "Hex", "Bogus" gives two
// records and three times "Bogus" gives one.
void TstEditorWidget::reloadLogsValuesAPartCannotShow_data()
{
    // Each step stores the combo box's value and reloads the page; "lists" rebuilds the
    // page's lists instead.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("records");
    QTest::newRow("one reload") << QStringList {"Bogus"} << 1;
    QTest::newRow("same value, three reloads") << QStringList {"Bogus", "Bogus", "Bogus"} << 1;
    QTest::newRow("another value") << QStringList {"Bogus", "Other"} << 2;
    QTest::newRow("shown in between") << QStringList {"Bogus", "Hex", "Bogus"} << 2;
    QTest::newRow("lists rebuilt in between") << QStringList {"Bogus", "lists", "Bogus"} << 2;
}

void TstEditorWidget::reloadLogsValuesAPartCannotShow()
{
    QFETCH(QStringList, steps);
    QFETCH(int, records);
    const QString timbreKey = m_container->getKey(toneId(TimbreType), {}, 0);
    const QString touchKey = m_container->getKey(toneId(TouchSens), {}, 0);
    // Has to exist before the first reload, so that the first record is caught too.
    const nuv::test::MessageRecorder recorder;
    for (int i = 0; i < steps.size(); ++i) {
        if (steps[i] == QLatin1String("lists")) {
            m_page->reloadListItems();
            continue;
        }
        // The slider's value differs at each step, 10, 11, 12 and so on, so a reload that stopped
        // at the combo box would be noticed.
        m_container->assign({{timbreKey, steps[i]}, {touchKey, QString::number(10 + i)}});
        m_page->reload();
        // The rest of the page still reloads.
        QCOMPARE(m_page->slider->value(), 10 + i);
    }
    // The combo box keeps the last entry it was able to show: "Hex" if a step had it, otherwise
    // the initial "Melody".
    QCOMPARE(m_page->combo->currentText(), QString(steps.contains("Hex") ? "Hex" : "Melody"));
    const QStringList logged = recorder.messages();
    QCOMPARE(logged.size(), records);
    // The record must name the parameter as well as the value. Every row starts with "Bogus", so
    // the first record always concerns that value.
    QVERIFY2(QRegularExpression("Tone<Work>\\(0: \\) \\|" + QString(TimbreType)
                                + "\\|0.*Failed to Set Value: Bogus")
                     .match(logged.first())
                     .hasMatch(),
             qPrintable(logged.first()));
}

// Under the global lock an edit is stored and sent as usual but leaves no undo step. The next
// recorded step therefore starts from 10, and undoing it gives 10 and not the initial 127.
void TstEditorWidget::globalUndoLock()
{
    UndoBuffer::lockGlobal();
    m_page->slider->setValue(10);
    UndoBuffer::unlockGlobal();
    QCOMPARE(stored(TouchSens), QString("10"));
    QCOMPARE(keyboardValue(TouchSens), 10u);
    QCOMPARE(buffer(m_page)->count(), 1);
    m_page->slider->setValue(11);
    QCOMPARE(buffer(m_page)->count(), 2);
    m_page->undoCurrentData();
    QCOMPARE(stored(TouchSens), QString("10"));
}

void TstEditorWidget::sliderDragIsOneUndoStep()
{
    EditorPartsSlider *s = m_page->slider;
    // A change outside a drag is a step of its own, and it fixes 20 as the value the drag starts
    // from.
    s->setValue(20);
    QCOMPARE(buffer(m_page)->count(), 2);
    resetLog();

    // From here to the release the changes belong to one drag. Values 21 to 35 are 15 messages and
    // the release adds one, which makes 16, while the undo step is added only on release.
    s->setSliderDown(true);
    for (int v = 21; v <= 35; ++v)
        s->setValue(v);
    QCOMPARE(buffer(m_page)->count(), 2);
    s->setSliderDown(false);
    // every position, and the final value once more on release
    QCOMPARE(sentCount(), 16);
    QCOMPARE(buffer(m_page)->count(), 3);
    auto *item = dynamic_cast<EditorPartsUndoBufferItem *>(buffer(m_page)->current());
    QVERIFY(item);
    // The 15 positions collapse into one entry that keeps just the value before the press and the
    // value at release.
    QCOMPARE(item->entries().size(), 1);
    QCOMPARE(item->entries().first().before, QString("20"));
    QCOMPARE(item->entries().first().after, QString("35"));

    m_page->undoCurrentData();
    QCOMPARE(s->value(), 20);
    QCOMPARE(keyboardValue(TouchSens), 20u);
}

// A press and a release at the same position must neither send the value nor add an undo step.
void TstEditorWidget::sliderClickWithoutMoveRecordsNothing()
{
    m_page->slider->setSliderDown(true);
    m_page->slider->setSliderDown(false);
    QCOMPARE(sentCount(), 0);
    QCOMPARE(buffer(m_page)->count(), 1);
}

void TstEditorWidget::defaultActionIsOneUndoStep()
{
    // Moves the slider away from its default of 127, so that the action has something to change.
    m_page->slider->setValue(90);
    QCOMPARE(buffer(m_page)->count(), 2);
    QAction *action = nullptr;
    // The entry is recognised by its type and not by its text, which is checked separately below.
    for (QAction *a : m_page->slider->contextMenu()->actions())
        if (qobject_cast<ActionWithEditorParts *>(a))
            action = a;
    QVERIFY(action);
    QCOMPARE(action->text(), QString("Default"));
    // Line edits get no "Default" entry.
    QVERIFY(m_page->name->contextMenu()->actions().isEmpty());
    action->trigger();
    QCOMPARE(stored(TouchSens), QString("127"));
    QCOMPARE(m_page->slider->value(), 127);
    QCOMPARE(keyboardValue(TouchSens), 127u);
    QCOMPARE(buffer(m_page)->count(), 3);
    // Already at the default: sent again, but no step.
    action->trigger();
    QCOMPARE(buffer(m_page)->count(), 3);
    // The second trigger added no step, so one undo passes over both triggers and returns to 90.
    m_page->undoCurrentData();
    QCOMPARE(m_page->slider->value(), 90);
}

void TstEditorWidget::slowPartShowsTheWaitWindowOnUndo_data()
{
    QTest::addColumn<bool>("slow");
    QTest::newRow("slow part") << true;
    QTest::newRow("other part") << false;
}

void TstEditorWidget::slowPartShowsTheWaitWindowOnUndo()
{
    QFETCH(bool, slow);
    m_page->slider->waitOnUndo = slow;
    m_page->slider->setValue(30);
    bool shownMeanwhile = false;
    // Connected after the edit, so only the undo is observed. The slot runs while the undo is
    // changing the container, which is the moment when the wait window should be up; after the
    // undo it must be gone for both rows.
    connect(m_container, QOverload<>::of(&PsDataContainer::changed), this,
            [&] { shownMeanwhile = WaitingNotifierWindow::isDisplaying(); });
    m_page->undoCurrentData();
    QCOMPARE(shownMeanwhile, slow);
    QVERIFY(!WaitingNotifierWindow::isDisplaying());
}

// The same wheel turn is made twice: without a preceding mouse move over the combo box it must not
// change the selection, after such a move it steps from 0 to 1.
void TstEditorWidget::wheelOverScrolledPartScrollsTheArea()
{
    QScrollArea area;
    m_page->setParent(nullptr);
    area.setWidget(m_page);
    m_page->combo->setCurrentIndex(0);
    SyntheticInput::wheel(m_page->combo, -1);
    QCOMPARE(m_page->combo->currentIndex(), 0);
    SyntheticInput::move(m_page->combo, QPointF(2, 2), Qt::NoButton);
    SyntheticInput::wheel(m_page->combo, -1);
    QCOMPARE(m_page->combo->currentIndex(), 1);
    // QScrollArea owns its widget and would delete the page on leaving this function, after which
    // cleanup() would delete it again.
    area.takeWidget();
}

// In absolute mode every unit takes the edited value. In relative mode the units move by the same
// difference: 100 to 110 is 10 up, so 120 becomes 130 and 250 stops at the upper limit of 255.
void TstEditorWidget::syncGroupOfThree_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("start");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("absolute") << int(PartsSynchronizer::Absolute)
                              << QStringList {"128", "128", "128"} << "140"
                              << QStringList {"140", "140", "140"};
    QTest::newRow("relative") << int(PartsSynchronizer::Relative)
                              << QStringList {"100", "120", "250"} << "110"
                              << QStringList {"110", "130", "255"};
}

void TstEditorWidget::syncGroupOfThree()
{
    QFETCH(int, mode);
    QFETCH(QStringList, start);
    QFETCH(QString, edit);
    QFETCH(QStringList, result);
    UnitsPage *page = makeUnitsPage();
    QList<QPair<QString, QString>> pairs;
    for (unsigned short i = 0; i < 3; ++i)
        pairs.append({m_container->getKey(toneId(EnvLevel), {i}, 0), start[i]});
    // The start values are in the container and in the sliders before synchronisation is
    // activated, so only the edit below is passed on to the other units.
    m_container->assign(pairs);
    page->reload();
    page->sync->setMode(PartsSynchronizer::Mode(mode));
    page->activate(true);

    page->units[0]->slider->setValue(edit.toInt());
    for (unsigned short i = 0; i < 3; ++i) {
        QCOMPARE(stored(EnvLevel, {i}), result[i]);
        QCOMPARE(keyboardValue(EnvLevel, {i}), result[i].toUInt());
    }
    // One message for each of the three blocks: a follower's new value is sent once and does not
    // set off another round.
    QCOMPARE(sentCount(), 3);
    // one step for the whole change, kept by the page, not by the unit
    UndoBuffer *b = buffer(page->units[1]);
    QCOMPARE(b, buffer(page));
    QCOMPARE(b->count(), 2);
    auto *item = dynamic_cast<EditorPartsUndoBufferItem *>(b->current());
    QVERIFY(item);
    QCOMPARE(item->entries().size(), 3);

    // The undo is asked of unit 2 although unit 0 was edited; it works because the units share the
    // page's buffer.
    page->units[2]->undoCurrentData();
    for (unsigned short i = 0; i < 3; ++i) {
        QCOMPARE(stored(EnvLevel, {i}), start[i]);
        QCOMPARE(page->units[i]->slider->value(), start[i].toInt());
        QCOMPARE(keyboardValue(EnvLevel, {i}), start[i].toUInt());
    }
    // Undo switched synchronisation off only for its own duration.
    QVERIFY(PartsSynchronizer::isAllSyncEnabled());
    // Undo moves back within the buffer but removes nothing, so the step is still there for a
    // redo.
    QCOMPARE(b->count(), 2);
}

// Only active groups take part: with group 1 off, 10 stays in unit 1, and 20 goes from unit 0 to
// unit 2 alone.
void TstEditorWidget::syncInactiveTakesThePlainRoad()
{
    UnitsPage *page = makeUnitsPage();
    page->activate(true);
    page->sync->setActive("1", false);
    // An inactive group follows nobody and is followed by nobody.
    page->units[1]->slider->setValue(10);
    QCOMPARE(stored(EnvLevel, {0}), QString("128"));
    QCOMPARE(stored(EnvLevel, {2}), QString("128"));
    page->units[0]->slider->setValue(20);
    QCOMPARE(stored(EnvLevel, {1}), QString("10"));
    QCOMPARE(stored(EnvLevel, {2}), QString("20"));
    // Re-registering switches a group off again.
    page->sync->registerPartsList({}, "0", true);
    // Group 0 is now off while group 2 is still active, so 30 stays in unit 0 and unit 2 keeps 20.
    page->units[0]->slider->setValue(30);
    QCOMPARE(stored(EnvLevel, {2}), QString("20"));
    auto *item = dynamic_cast<EditorPartsUndoBufferItem *>(buffer(page)->current());
    QVERIFY(item);
    QCOMPARE(item->entries().size(), 1);
    // The initial count of 1 and three edits, each recorded as one step whether it had followers
    // or not.
    QCOMPARE(buffer(page)->count(), 4);
}

// Unit 0 leads the change and refuses it, so its followers must keep their values too. Nothing is
// sent and no step is recorded.
void TstEditorWidget::refusedLeadingValueMovesNoFollower()
{
    UnitsPage *page = makeUnitsPage();
    page->activate(true);
    page->units[0]->refused = "200";
    page->units[0]->slider->setValue(200);
    for (unsigned short i = 0; i < 3; ++i)
        QCOMPARE(stored(EnvLevel, {i}), QString("128"));
    QCOMPARE(page->units[1]->slider->value(), 128);
    QCOMPARE(page->units[2]->slider->value(), 128);
    QCOMPARE(sentCount(), 0);
    QCOMPARE(buffer(page)->count(), 1);
}

void TstEditorWidget::syncButtonsSwitchGroups()
{
    UnitsPage *page = makeUnitsPage();
    const QList<PartsSyncButton *> buttons = page->syncButtons();
    QCOMPARE(buttons.size(), 3);
    // Gives two digits for each group, first the synchroniser's state and then the button's.
    // "110000" means that group 0 is on in both and the others are off in both.
    auto states = [&] {
        QString on;
        for (int i = 0; i < 3; ++i)
            on += QString(page->sync->isActive(QString::number(i)) ? "1" : "0")
                    + (buttons[i]->isOn() ? "1" : "0");
        return on;
    };
    QCOMPARE(states(), QString("000000"));
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QCOMPARE(states(), QString("110000"));
    buttons[1]->syncAllOn();
    QCOMPARE(states(), QString("111111"));
    QCOMPARE(buttons[2]->onPalette().color(QPalette::Button), PartsSyncButton::s_absOnColor);
    // The mode belongs to the synchroniser, so setting it through one button changes the colours
    // of all three.
    buttons[2]->setRelativeMode();
    QCOMPARE(page->sync->mode(), PartsSynchronizer::Relative);
    for (PartsSyncButton *b : buttons) {
        QCOMPARE(b->onPalette().color(QPalette::Button), PartsSyncButton::s_relOnColor);
        QCOMPARE(b->offPalette().color(QPalette::Button), PartsSyncButton::s_relOffColor);
    }
    page->setAllSyncButtonState(false);
    QCOMPARE(states(), QString("000000"));

    UndoBuffer history;
    // The first list holds the states before the change and the second those after it.
    // assignToCurrent(true) applies the second and turns group 1 on, giving "001100"; false
    // applies the first.
    SynchronizerUndoBufferItem item({{buttons[1], false}}, {{buttons[1], true}});
    history.append(&item);
    history.current()->assignToCurrent(true);
    QCOMPARE(states(), QString("001100"));
    history.current()->assignToCurrent(false);
    QCOMPARE(states(), QString("000000"));
}

void TstEditorWidget::contextMenusActWithoutALoopOfTheirOwn_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("a part's Default") << QString("Default");
    QTest::newRow("a sync button's Sync All On") << QString("Sync All On");
    QTest::newRow("a sync button's Relative Mode") << QString("Relative Mode");
}

// A right click shows the menu and returns: a menu run in a loop of its own would let a
// keyboard's answer land inside the click's handler. The entry chosen then does its work.
void TstEditorWidget::contextMenusActWithoutALoopOfTheirOwn()
{
    QFETCH(QString, entry);
    const bool part = entry == QLatin1String("Default");
    UnitsPage *units = nullptr;
    // Only valid until makeUnitsPage() deletes m_page, which is why the other branch assigns the
    // target anew.
    QWidget *target = m_page ? static_cast<QWidget *>(m_page->slider) : nullptr;
    if (part) {
        m_page->slider->setValue(90);
    } else {
        units = makeUnitsPage();
        target = units->syncButtons().at(1);
    }
    QWidget *window = target->window();
    // The window has to be on screen before a menu can be opened over it and clicked.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    // Closes a menu that is still up inside the click: the click then returns without one.
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    });
    // A zero timer fires only when an event loop runs. sendEvent() calls the handler directly, so
    // the timer can fire during the click only if the menu runs a loop there; it then closes the
    // menu and the check below fails instead of hanging.
    closer.start(0);
    const QPoint at = target->rect().center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    // Stopped before the loops further down run, as it would otherwise close the very menu the
    // test needs.
    closer.stop();
    // QPointer turns null when the menu is deleted, so the checks after the click can still use
    // it.
    const QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY2(menu, "no menu up once the click has returned");

    QAction *chosen = nullptr;
    for (QAction *action : menu->actions())
        if (action->text() == entry)
            chosen = action;
    QVERIFY(chosen);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
    // The menu may already have been deleted, not just hidden, so the pointer is tested first.
    QTRY_VERIFY(!menu || !menu->isVisible());
    if (part) {
        QCOMPARE(m_page->slider->value(), 127);
        QCOMPARE(keyboardValue(TouchSens), 127u);
        // The initial count, the step to 90 and the step back to the default.
        QCOMPARE(buffer(m_page)->count(), 3);
        return;
    }
    if (entry == QLatin1String("Sync All On")) {
        for (int i = 0; i < 3; ++i)
            QVERIFY(units->sync->isActive(QString::number(i)));
    } else {
        QCOMPARE(units->sync->mode(), PartsSynchronizer::Relative);
    }
    // The sync button's menu is made for the click and goes with it.
    QTRY_VERIFY(!menu);
}

void TstEditorWidget::focusMovesBetweenUnits()
{
    UnitsPage *page = makeUnitsPage();
    page->show();
    // QApplication::focusWidget() reports a widget only in the active window, so the page must be
    // active before any focus is set.
    QApplication::setActiveWindow(page);
    QVERIFY(QTest::qWaitForWindowActive(page));
    auto focusTo = [&](int unit) {
        page->units[unit]->slider->setFocus();
        QCOMPARE(QApplication::focusWidget(), page->units[unit]->slider);
    };
    // Returns the index of the unit whose slider has the focus, or -1 if none of them has.
    auto focused = [&] {
        for (int i = 0; i < 3; ++i)
            if (QApplication::focusWidget() == page->units[i]->slider)
                return i;
        return -1;
    };
    focusTo(1);
    page->setEditorUnitNext();
    QCOMPARE(focused(), 2);
    // The move stops at the ends and does not wrap: Next on unit 2 stays there, and so does Prev
    // on unit 0.
    page->setEditorUnitNext();
    QCOMPARE(focused(), 2);
    focusTo(0);
    page->setEditorUnitPrev();
    QCOMPARE(focused(), 0);
    focusTo(2);
    page->setEditorUnitPrev();
    QCOMPARE(focused(), 1);
}

void TstEditorWidget::linkedValueIsTakenOverWithoutSending()
{
    PsDataContainer source(PS::TONE);
    // A new container starts locked and would drop the value set below.
    source.unlock();
    const QString key = m_container->getKey(toneId(TouchSens), {}, 0);
    source.setData(key, "55");
    resetLog();
    QVERIFY(m_page->isLinkRequired(key));
    m_page->executePsDataSettingByLink(&source, key);
    // The link requirement is lifted while setPsDataByLink() runs and is back afterwards, as the
    // next check shows.
    QVERIFY(!m_page->linkRequiredMeanwhile);
    QVERIFY(m_page->isLinkRequired(key));
    QCOMPARE(stored(TouchSens), QString("55"));
    QCOMPARE(sentCount(), 0);
    QCOMPARE(m_container->m_sendCounter, 0);
}

void TstEditorWidget::copyAndPasteBetweenUnits()
{
    UnitsPage *page = makeUnitsPage();
    m_container->assign({{m_container->getKey(toneId(EnvLevel), {0}, 0), "150"},
                         {m_container->getKey(toneId(EnvRate), {0}, 0), "600"},
                         {m_container->getKey(toneId(EnvLevel), {1}, 0), "10"}});
    // The prefix covers both EnvLevel and EnvRate of block 0. The copy is kept under "split" and
    // is not tied to the unit that made it, so another unit can paste it.
    page->units[0]->copyFromSelectedBlock({0}, "TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH", "split");
    // The target block is the argument and not the calling unit's own block, so block 2 is written
    // and block 1 keeps its 10.
    page->units[1]->pasteToSelectedBlock({2}, "split");
    QCOMPARE(stored(EnvLevel, {2}), QString("150"));
    QCOMPARE(stored(EnvRate, {2}), QString("600"));
    QCOMPARE(stored(EnvLevel, {1}), QString("10"));
    QCOMPARE(keyboardValue(EnvRate, {2}), 600u);
    QCOMPARE(sentCount(), 2);
    // A paste into a chosen block is stored and sent but leaves no undo step.
    QCOMPARE(buffer(page)->count(), 1);

    // Changed since the copy: a paste in another unit writes the copy back, as one step.
    m_container->assign({{m_container->getKey(toneId(EnvLevel), {0}, 0), "1"},
                         {m_container->getKey(toneId(EnvRate), {0}, 0), "2"}});
    // Without a target the values go back to block 0, where they were copied from, even though
    // unit 2 makes the call. Both values form one step, which a single undo takes back.
    page->units[2]->pasteCopiedData("split");
    QCOMPARE(stored(EnvLevel, {0}), QString("150"));
    QCOMPARE(stored(EnvRate, {0}), QString("600"));
    QCOMPARE(buffer(page)->count(), 2);
    page->undoCurrentData();
    QCOMPARE(stored(EnvLevel, {0}), QString("1"));
    QCOMPARE(stored(EnvRate, {0}), QString("2"));
    QCOMPARE(keyboardValue(EnvRate, {0}), 2u);
    page->redoCurrentData();
    QCOMPARE(stored(EnvLevel, {0}), QString("150"));
}

void TstEditorWidget::bulkSessionCheck_data()
{
    QTest::addColumn<int>("answer"); // -1: no answer; -2: allowed, behind a long command
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("communicationErrors");
    QTest::addColumn<int>("disabledErrors");
    QTest::addColumn<int>("busyBoxes");
    QTest::newRow("allowed") << 1 << true << 0 << 0 << 0;
    QTest::newRow("refused") << 0 << false << 0 << 1 << 0;
    QTest::newRow("no answer") << -1 << false << 1 << 0 << 0;
    // Not executed: the keyboard is only busy, which is no error, but the action the
    // check stands before is refused in words.
    QTest::newRow("keyboard busy") << -2 << false << 0 << 0 << 1;
}

void TstEditorWidget::bulkSessionCheck()
{
    QFETCH(int, answer);
    QFETCH(bool, enabled);
    QFETCH(int, communicationErrors);
    QFETCH(int, disabledErrors);
    QFETCH(int, busyBoxes);
    m_messages.clear();
    // Silence lasts until the fault is cleared below, so it covers repeated requests as well.
    if (answer == -1)
        m_keyboard->setPersistentFault({KeyboardSimulator::Fault::Silence});
    else
        m_keyboard->setParameter(KeyboardSimulator::systemAddress(BulkSessionEnable),
                                 {unsigned(answer == -2 ? 1 : answer)});
    // The parameter is set to 1 here, so the keyboard itself would allow the session; the check
    // fails only because the long wait command is ahead of it in the queue.
    if (answer == -2)
        KeyboardCommunicatorVelk::instance()->registerWaitCommand(2500,
                                                                  nuv::lodge::comm::CommandQueue::Normal);
    QSignalSpy communication(m_page, SIGNAL(communicationErrorOccured()));
    QSignalSpy disabled(m_page, SIGNAL(bulkDumpDisalbedErrorOccured()));
    QCOMPARE(m_page->checkBulkSessionEnabled(), enabled);
    // Waits for the queue to empty, so that the long command is not still running when the next
    // row starts. The fault is cleared after that, as the simulator is shared by the whole run.
    QTRY_VERIFY_WITH_TIMEOUT(!KeyboardCommunicatorVelk::instance()->isBusy(), 30000);
    m_keyboard->setPersistentFault({});
    QCOMPARE(communication.count(), communicationErrors);
    QCOMPARE(disabled.count(), disabledErrors);
    // Counts only the busy messages collected by takeMessage() since the list was cleared at the
    // start of this row.
    QCOMPARE(m_messages.count(int(nuv::lodge::gui::MessageDialog::Type::KeyboardBusy)), busyBoxes);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
BRIMLET_TEST_MAIN(TstEditorWidget)
#include "tst_editorwidget.moc"
