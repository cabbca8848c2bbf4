/*
 * Drives the DSP editor pages with Qt Test against a simulated keyboard and checks that the data
 * container, the unit widgets and the keyboard's memory agree. Most tests call open(), which
 * builds a page and its container, then choose(), which picks an algorithm in the combo box as a
 * user would. The page answers by writing defaults to the container, and the resulting messages
 * reach the simulator. Messages travel asynchronously, so the helpers that read the simulator
 * settle the traffic first. Simulator and communicator live for the whole run, while page and
 * container are replaced for each test.
 */
#include "AbstractDspParameterUnitWidget.h"
#include "DspAlgorithm.h"
#include "DspEditorWidget.h"
#include "DspParameterDelegate.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "UndoBuffer.h"
#include "VelkSession.h"
#include "ui_AbstractDspParameterUnitWidget.h"
#include "ui_DspEditorWidget.h"

#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>

#include "ToneDspEditorWidgetForPublish.h"

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::DspAlgorithmList;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Ranges = QList<QPair<unsigned int, unsigned int>>;
using Values = QList<unsigned int>;

namespace {

// Id of the panning parameter in the tone category. The tests expect 1 here while Equalizer or
// Rotary is chosen and 0 for Through.
constexpr unsigned int Panning = 75;

// Gives 0 to n-1, the stored values expected of an enumerated parameter whose items count from
// zero: iota(3) is 0, 1, 2, and iota(0) is empty.
QList<unsigned int> iota(unsigned int n)
{
    QList<unsigned int> values;
    for (unsigned int i = 0; i < n; ++i)
        values << i;
    return values;
}

// Gives one range per item, with equal ends, because an item name stands for a single value:
// diagonal(3) is (0,0), (1,1), (2,2).
Ranges diagonal(unsigned int n)
{
    Ranges ranges;
    for (unsigned int i = 0; i < n; ++i)
        ranges << qMakePair(i, i);
    return ranges;
}

} // namespace

// The private helpers work on whichever page open() built last, so they may be used only between
// open() and cleanup(). They take parameter ids and the category from that page, which lets one
// test body serve both the tone page and the DSP page.
class TstDspEditor : public QObject
{
    Q_OBJECT
public:
    // Runs when the test object is built, hence before initTestCase() plugs the simulator in and
    // asks for the communicator.
    TstDspEditor() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void publishedTonePage();

    void delegateAnswersForTheCurrentAlgorithm_data();
    void delegateAnswersForTheCurrentAlgorithm();
    void delegateModesAndIds();
    void containerConvertsThroughTheDelegate();
    void formObjects();
    void bindingWritesNothing();
    void equalizerOnTheTonePage();
    void throughEmptiesEveryUnitAndKeepsTheCells();
    void dspPageNeverWritesThePanning();
    void changeAtAnotherElementIsAnAlgorithmChange();
    void undoOfAChoiceIsOneStep();
    void enableParksAndRestoresTheDspValues_data();
    void enableParksAndRestoresTheDspValues();
    void refilledAlgorithmListSelectsTheFirst();
    void enumeratedUnit();
    void numericUnits();
    void coefficientUnits_data();
    void coefficientUnits();
    void nullAfterParameterLeavesTheValue();
    void hiddenControlsAreNotReloaded();
    void defaultsOfPartsWithoutStoredValue();
    void gridPositionsAndSpacings();

private:
    DspEditorWidget *open(bool tone);
    const DspAlgorithmList &catalogue();
    void choose(const char *algorithm);
    // Reads the number behind a parameter in the empty block. An element with nothing stored
    // answers with its default, so a match here does not prove that a value was written.
    unsigned int stored(unsigned int id, unsigned int element) const
    {
        return m_container->getDataAsPsValue(id, {}, element);
    }
    // The id comes from the page: 79 on the tone page, 3 on the DSP page.
    unsigned int p7(unsigned int element) const { return stored(m_page->parameter7Id(), element); }
    unsigned int p16(unsigned int element) const
    {
        return stored(m_page->parameter16Id(), element);
    }
    // Lets messages that are still on their way arrive. Without it a count or a memory read could
    // run ahead of the write it is meant to see.
    static void drain() { nuv::test::settleVelk(); }
    // Drains before clearing, or late messages from the setup would be counted as part of the step
    // under test.
    void resetLog()
    {
        drain();
        m_keyboard->clearLog();
    }
    // Counts the IPS messages the simulator received since the log was last cleared.
    int sentCount()
    {
        drain();
        return m_keyboard->receivedCount(sysex::IPS);
    }
    // Reads the parameter from the simulator's Work memory, independently of the container, so it
    // proves that a value really reached the keyboard. Callers index the result with value(),
    // which yields 0 for a missing element instead of reading out of bounds.
    QVector<unsigned int> keyboardValues(unsigned int id)
    {
        drain();
        KeyboardSimulator::Address at;
        at.category = m_page->category();
        at.memType = PS::Work;
        at.id = id;
        return m_keyboard->parameter(at);
    }
    AbstractDspParameterUnitWidget *unit7(int i) const { return m_page->parameter7UnitList().at(i); }
    AbstractDspParameterUnitWidget *unit16(int i) const
    {
        return m_page->parameter16UnitList().at(i);
    }
    // Every value of the DSP block as the container answers it, stored or default.
    QStringList dspSnapshot() const
    {
        // Name and algorithm come first, then the 7-bit and the 16-bit elements. The panning is
        // not part of the list, so tests that care about it must compare it separately.
        QStringList values;
        for (unsigned int id : {m_page->nameId(), m_page->algorithmId()})
            values << m_container->getData(id, {}, 0);
        for (unsigned int e = 0; e < m_page->parameter7Elems(); ++e)
            values << m_container->getData(m_page->parameter7Id(), {}, e);
        for (unsigned int e = 0; e < m_page->parameter16Elems(); ++e)
            values << m_container->getData(m_page->parameter16Id(), {}, e);
        return values;
    }

    // Must outlive m_comm, which is connected to it.
    std::unique_ptr<KeyboardSimulator> m_keyboard;
    // The shared instance; this class deletes it in cleanupTestCase().
    KeyboardCommunicatorVelk *m_comm = nullptr;
    DspEditorWidget *m_page = nullptr;
    // A child of m_page and deleted with it, so this pointer is never deleted directly and must be
    // reset whenever the page goes.
    PsDataContainer *m_container = nullptr;
    // Filled once in initTestCase() and handed by address to the delegates that a test builds
    // itself.
    DspAlgorithmList m_catalogue;
};

// The keyboard is plugged in and named before the communicator is requested, so that a connection
// can be found. If the check fails here, Qt Test runs none of the test functions. The string table
// must be filled before a page looks up its lists.
void TstDspEditor::initTestCase()
{
    m_keyboard = std::make_unique<KeyboardSimulator>();
    m_keyboard->plug();
    m_keyboard->setModelName("HVK-7000");
    m_comm = KeyboardCommunicatorVelk::instance();
    QVERIFY(m_comm && m_comm->isConnected());
    PsItemStringTable::s_instance.initialize();
    m_catalogue.initialize();
}

// The communicator goes first, while the keyboard it talks to still exists.
void TstDspEditor::cleanupTestCase()
{
    delete m_comm;
    m_keyboard.reset();
}

// Qt Test calls this after each test function and each data row, even a failed one. Clearing the
// pointers matters because open() deletes m_page again, and deleting null does nothing.
void TstDspEditor::cleanup()
{
    delete m_page;
    m_page = nullptr;
    m_container = nullptr;
}

// As an editor window does it: the new container stays locked while the page is given it,
// fills its lists and builds its units, and is opened once afterwards.
DspEditorWidget *TstDspEditor::open(bool tone)
{
    delete m_page;
    m_page = tone ? new ToneDspEditorWidget : new DspEditorWidget;
    // The category comes from the page, so the page has to exist first. Making it the parent hands
    // over ownership of the container.
    m_container = new PsDataContainer(m_page->category(), m_page);
    m_page->setPsData(m_container);
    m_page->reloadListItems();
    m_page->initialize();
    m_container->unlock();
    m_page->resize(m_page->sizeHint());
    return m_page;
}

// Goes through the combo box rather than the container, so the page reacts as it does to a user's
// choice. The argument is the display name, not the stored id.
void TstDspEditor::choose(const char *algorithm)
{
    const int index = m_page->form()->dspAlgorithm->findText(algorithm);
    // A failed check returns from choose() only. The calling test is marked as failed but carries
    // on with the previous algorithm.
    QVERIFY2(index >= 0, algorithm);
    m_page->form()->dspAlgorithm->setCurrentIndex(index);
}

// Each row names an algorithm and an element and gives the answers expected from the delegate:
// item names, their values, their ranges and the default.
void TstDspEditor::delegateAnswersForTheCurrentAlgorithm_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("element");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<Values>("values");
    QTest::addColumn<Ranges>("ranges");
    QTest::addColumn<unsigned int>("defaultValue");

    // Twenty names, indexed by stored value. Index 11 is 1.3kHz, which is the default expected in
    // the first row.
    const QStringList frequencies = {"100Hz",  "125Hz",  "160Hz",  "200Hz",  "250Hz",
                                     "315Hz",  "400Hz",  "500Hz",  "630Hz",  "800Hz",
                                     "1.0kHz", "1.3kHz", "1.6kHz", "2.0kHz", "2.5kHz",
                                     "3.2kHz", "4.0kHz", "5.0kHz", "6.3kHz", "8.0kHz"};
    QTest::newRow("EQ1 frequency") << "Equalizer" << 0 << frequencies << iota(20) << diagonal(20)
                                   << 11u;
    // A numeric parameter has no item lists but still has a default of its own.
    QTest::newRow("EQ1 gain, numeric") << "Equalizer" << 1 << QStringList() << Values()
                                       << Ranges() << 64u;
    // Equalizer has nine parameters, elements 0 to 8, so element 9 is the first one past the end:
    // empty lists and default 0.
    QTest::newRow("beyond the count") << "Equalizer" << 9 << QStringList() << Values() << Ranges()
                                      << 0u;
    QTest::newRow("Phaser waveform") << "Phaser" << 4 << QStringList({"Sin", "Tri", "Random"})
                                     << iota(3) << diagonal(3) << 0u;
    QTest::newRow("piano lid") << "Piano Effect" << 0
                               << QStringList({"Closed", "Semi Opened", "Full Opened"}) << iota(3)
                               << diagonal(3) << 1u;
    // Through has no parameters, so even element 0 counts as past the end. The unknown name in the
    // next row must give the same empty answers and not fail.
    QTest::newRow("Through") << "Through" << 0 << QStringList() << Values() << Ranges() << 0u;
    QTest::newRow("unknown algorithm") << "Bogus" << 0 << QStringList() << Values() << Ranges()
                                       << 0u;
}

void TstDspEditor::delegateAnswersForTheCurrentAlgorithm()
{
    QFETCH(QString, algorithm);
    QFETCH(int, element);
    QFETCH(QStringList, names);
    QFETCH(Values, values);
    QFETCH(Ranges, ranges);
    QFETCH(unsigned int, defaultValue);

    open(true);
    // The text is stored as it is, even one that names no algorithm.
    m_container->setData(algorithm, 78, {}, 0, false);
    // The getters below take nothing but the key. Which algorithm and element they answer for is
    // fixed by the preceding setDelegateMode() call, so that call has to come first.
    const PsItemStringTable::Key key(PS::TONE, 79);
    PsItemStringTable &table = PsItemStringTable::s_instance;
    table.setDelegateMode(key, m_container, {}, element);
    QCOMPARE(table.getList(key), names);
    QCOMPARE(table.getPsValueList(key), values);
    QCOMPARE(table.getRangedPsValueList(key), ranges);
    // A special default is announced even where it is 0 for lack of a parameter, as for Through.
    QVERIFY(table.hasDelegateSpecialDefaultValue(key));
    QCOMPARE(table.delegateSpecialDefaultValue(key), defaultValue);
    // The container has to reach the same default on its own, from a key that carries the element.
    QCOMPARE(m_container->defaultPsValue(m_container->getKey(79, {}, unsigned(element))),
             defaultValue);
}

// Uses the delegate without a page, to show what its mode changes. Mode 0 takes the element from
// the setMode() call, mode 1 keeps the earlier element and offers no special default, mode 2
// answers with empty lists, and initialize() returns to mode 0.
void TstDspEditor::delegateModesAndIds()
{
    QCOMPARE(DspParameterDelegate().algorithmId(), 2u);
    QCOMPARE(ToneDspParameterDelegate().algorithmId(), 78u);

    PsDataContainer container(PS::TONE);
    container.unlock();
    ToneDspParameterDelegate delegate;
    delegate.initialize(&catalogue());
    // Nothing stored: the algorithm parameter's default text stands for it.
    delegate.setMode(&container, {}, 4);
    QCOMPARE(delegate.currentKey, qMakePair(QString("Through"), 4u));

    container.setData("Phaser", 78, {}, 0, false);
    // The next call passes element 2, but in mode 1 element 4 must survive. The names that follow
    // are those of Phaser element 4, the waveform.
    delegate.mode = 1;
    delegate.setMode(&container, {7}, 2);
    // The algorithm follows the container; the element is kept outside mode 0.
    QCOMPARE(delegate.currentKey, qMakePair(QString("Phaser"), 4u));
    QCOMPARE(delegate.getStringList(), QStringList({"Sin", "Tri", "Random"}));
    QVERIFY(!delegate.hasSpecialDefaultValue());
    delegate.mode = 2;
    QVERIFY(delegate.getStringList().isEmpty());
    QVERIFY(delegate.getPsValueList().isEmpty());
    QVERIFY(delegate.getRangedPsValueList().isEmpty());
    delegate.initialize(&catalogue());
    QCOMPARE(delegate.mode, 0u);
}

// Checks both directions between number and text for the algorithm in force: 11 reads as 1.3kHz,
// 19 as 8.0kHz, and the text 2.0kHz turns into 13.
void TstDspEditor::containerConvertsThroughTheDelegate()
{
    open(true);
    choose("Equalizer");
    QCOMPARE(m_container->getData(79, {}, 0), QString("1.3kHz"));
    QCOMPARE(m_container->psValueToString(PS::TONE, 79, 19, {}, 2), QString("8.0kHz"));
    QCOMPARE(m_container->stringToPsValue("2.0kHz", 79, {}, 4), 13u);
    // numeric elements and elements past the algorithm's parameters travel as numbers
    QCOMPARE(m_container->getData(79, {}, 1), QString("64"));
    // Element 10 lies past Equalizer's nine parameters, so 5 has no item name and is given back as
    // the digit.
    QCOMPARE(m_container->psValueToString(PS::TONE, 79, 5, {}, 10), QString("5"));
    QCOMPARE(m_container->defaultPsValue(m_container->getKey(79, {}, 10)), 0u);
    // the algorithm parameter stores the id, shown as the display name
    QCOMPARE(m_container->getDataAsPsValue(78, {}, 0), 1u);
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::TONE, 78}).value(5),
             QString("Early Reflection"));
}

// Pins the object names, titles and initial state of the generated forms. Code or style sheets
// that look objects up by name would fail silently after a renaming, whereas findChild() returns
// null here and the test reports the name.
void TstDspEditor::formObjects()
{
    open(false);
    QCOMPARE(m_page->objectName(), QString("DspEditorWidget"));
    QCOMPARE(m_page->windowTitle(), QString("DSP Editor Wdiget"));
    for (const char *name :
         {"gridLayout_5", "widget_2", "gridLayout", "widget", "horizontalLayout", "widget_3",
          "gridLayout_4", "AlgorithmLabel", "dspAlgorithm", "enableButton", "groupBox7bit",
          "gridLayout_2", "parameter7Base", "groupBox16bit", "gridLayout_3", "parameter16Base"})
        QVERIFY2(m_page->findChild<QObject *>(name), name);
    QCOMPARE(m_page->form()->groupBox7bit->title(), QString("7bit Parameter"));
    QCOMPARE(m_page->form()->groupBox16bit->title(), QString("16bit Parameter"));
    QVERIFY(m_page->form()->enableButton->isCheckable());
    QVERIFY(!m_page->form()->enableButton->isChecked());

    AbstractDspParameterUnitWidget *unit = unit7(0);
    QCOMPARE(unit->objectName(), QString("AbstractDspParameterUnitWidget"));
    QCOMPARE(unit->windowTitle(), QString("Form"));
    for (const char *name : {"gridLayout_5", "base", "gridLayout_4", "faderBase", "gridLayout",
                             "fader", "simpleFaderBase", "gridLayout_3", "simpleFader",
                             "comboBase", "gridLayout_2", "comboBox", "name"})
        QVERIFY2(unit->findChild<QObject *>(name), name);
    // until the page assigns parameters a unit shows its knob and the placeholder label
    QCOMPARE(unit->form()->name->text(), QString("Parameter16bit"));
    // The page is never shown in this test, so isVisible() would be false throughout.
    // isVisibleTo() tells whether a part would appear once the unit itself is shown.
    QVERIFY(unit->form()->faderBase->isVisibleTo(unit));
    QVERIFY(!unit->form()->comboBase->isVisibleTo(unit));
    QVERIFY(!unit->form()->simpleFaderBase->isVisibleTo(unit));
    QCOMPARE(unit->form()->simpleFader->displayMode(), 1);
    QCOMPARE(m_page->parameter7UnitList().size(), 32);
    QCOMPARE(m_page->parameter16UnitList().size(), 16);
}

// The log is cleared before open(), so messages sent while the page is being built count too.
// Defaults may be displayed, but the container has to stay empty.
void TstDspEditor::bindingWritesNothing()
{
    resetLog();
    open(true);
    m_page->reload();
    QCOMPARE(sentCount(), 0);
    QVERIFY(m_container->values().isEmpty());
}

void TstDspEditor::equalizerOnTheTonePage()
{
    open(true);
    m_page->reload();
    // Cleared after the binding and reload, so that the count below belongs to the choice alone.
    resetLog();
    choose("Equalizer");
    // The defaults of Equalizer's nine parameters in element order, frequencies as item indexes:
    // 11, 13 and 17 stand for 1.3kHz, 2.0kHz and 5.0kHz if read in the list of twenty names.
    const QVector<unsigned int> expected = {11, 64, 13, 64, 17, 64, 127, 127, 0};
    for (int e = 0; e < expected.size(); ++e)
        QCOMPARE(p7(unsigned(e)), expected[e]);
    QCOMPARE(stored(Panning, 0), 1u);
    QCOMPARE(keyboardValues(79).mid(0, 9), expected);
    QCOMPARE(keyboardValues(Panning).value(0), 1u);
    QCOMPARE(keyboardValues(78).value(0), 1u);
    // the algorithm, the panning and the nine defaults; range and item changes send nothing
    QCOMPARE(m_keyboard->receivedCount(sysex::IPS), 11);

    // Nine parameters make units 0 to 8 valid and leave 9 to 31 empty. The 16-bit units stay empty
    // altogether.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(unit7(i)->isValid(), i < 9);
    for (int i = 0; i < 16; ++i)
        QVERIFY(!unit16(i)->isValid());
    QCOMPARE(unit7(0)->form()->name->text(), QString("Eq1Frequency"));
    QVERIFY(unit7(0)->form()->comboBase->isVisibleTo(unit7(0)));
    QCOMPARE(unit7(0)->form()->comboBox->count(), 20);
    QCOMPARE(unit7(0)->form()->comboBox->currentText(), QString("1.3kHz"));
    QVERIFY(unit7(1)->form()->faderBase->isVisibleTo(unit7(1)));
    QCOMPARE(unit7(1)->form()->fader->value(), 64);
}

void TstDspEditor::throughEmptiesEveryUnitAndKeepsTheCells()
{
    open(true);
    // Compressor fills a 16-bit unit first, so that Through has something to clear there.
    choose("Compressor");
    QVERIFY(unit16(0)->isValid());
    choose("Through");
    QCOMPARE(stored(Panning, 0), 0u);
    // A unit counts as empty when it is invalid and its knob, combo box, simple fader and label
    // are all hidden.
    auto empty = [](AbstractDspParameterUnitWidget *u) {
        const auto *f = u->form();
        return !u->isValid() && !f->faderBase->isVisibleTo(u) && !f->comboBase->isVisibleTo(u)
                && !f->simpleFaderBase->isVisibleTo(u) && !f->name->isVisibleTo(u);
    };
    auto *grid7 = qobject_cast<QGridLayout *>(m_page->form()->parameter7Base->layout());
    auto *grid16 = qobject_cast<QGridLayout *>(m_page->form()->parameter16Base->layout());
    QVERIFY(grid7 && grid16);
    for (int i = 0; i < 32; ++i) {
        QVERIFY(empty(unit7(i)));
        // Units fill the grid row by row, four to a row: unit 13 sits in row 3, column 1. An
        // emptied unit must keep its cell, or the others would move up.
        QCOMPARE(grid7->itemAtPosition(i / 4, i % 4)->widget(), unit7(i));
    }
    for (int i = 0; i < 16; ++i) {
        QVERIFY(empty(unit16(i)));
        QCOMPARE(grid16->itemAtPosition(i / 4, i % 4)->widget(), unit16(i));
    }
}

// The DSP page shares its base with the tone page but has no panning to write. Not one message it
// sends may address the tone category.
void TstDspEditor::dspPageNeverWritesThePanning()
{
    open(false);
    resetLog();
    choose("Equalizer");
    QCOMPARE(p7(0), 11u);
    choose("Through");
    // Guards the loop below, which would pass without checking anything if no message had been
    // sent. It also settles the traffic.
    QVERIFY(sentCount() > 0);
    // The byte at index 6 is compared with the category. Messages shorter than seven bytes do not
    // have it and are passed over.
    for (const QByteArray &message : m_keyboard->receivedMessages())
        QVERIFY2(message.size() < 7 || static_cast<unsigned char>(message.at(6)) != PS::TONE,
                 message.toHex().constData());
    // Through has no parameters and writes none, so the keyboard still holds the 11 that Equalizer
    // wrote.
    QCOMPARE(keyboardValues(3).value(0), 11u);
}

void TstDspEditor::changeAtAnotherElementIsAnAlgorithmChange()
{
    open(true);
    choose("Equalizer");
    // The 5 is a marker. A return to 11 shows that Equalizer's defaults were applied again;
    // Delay's default for this element would be 96.
    m_container->setData(5u, 79, {}, 0, true);
    QCOMPARE(p7(0), 5u);
    // element 1 and a block of the algorithm parameter: the page still follows element 0
    m_container->setData("Delay", 78, {}, 1, false);
    QCOMPARE(p7(0), 11u);
    m_container->setData(5u, 79, {}, 0, true);
    m_container->setData("Delay", 78, {3}, 0, false);
    QCOMPARE(p7(0), 11u);
}

void TstDspEditor::undoOfAChoiceIsOneStep()
{
    open(true);
    choose("Equalizer");
    // 70 differs from the default of 64, so the check after the undo can tell a restored edit from
    // a reapplied default.
    unit7(1)->form()->fader->setValue(70);
    QCOMPARE(p7(1), 70u);
    UndoBuffer *buffer = m_page->getCurrentUndoBuffer();
    const int steps = buffer->count();
    choose("Delay");
    // The choice writes the algorithm, the panning and a row of defaults, yet a single undo must
    // take it all back.
    QCOMPARE(buffer->count(), steps + 1);
    QCOMPARE(p7(0), 96u);
    QCOMPARE(p7(11), 127u);

    resetLog();
    m_page->undoCurrentData();
    QCOMPARE(m_page->form()->dspAlgorithm->currentText(), QString("Equalizer"));
    const QVector<unsigned int> expected = {11, 70, 13, 64, 17, 64, 127, 127, 0};
    for (int e = 0; e < expected.size(); ++e)
        QCOMPARE(p7(unsigned(e)), expected[e]);
    QCOMPARE(keyboardValues(79).mid(0, 9), expected);
    QCOMPARE(unit7(1)->form()->fader->value(), 70);
    // Delay also used units past the ninth; after the undo they have to be empty again.
    QVERIFY(!unit7(9)->isValid());
}

void TstDspEditor::enableParksAndRestoresTheDspValues_data()
{
    QTest::addColumn<bool>("tone");
    QTest::newRow("tone page") << true;
    QTest::newRow("DSP page") << false;
}

// The button is checked while the DSP is switched off. The first click replaces the algorithm with
// Through and the second brings back algorithm, name and parameters, in the container as well as
// on the keyboard.
void TstDspEditor::enableParksAndRestoresTheDspValues()
{
    QFETCH(bool, tone);
    open(tone);
    choose("Rotary");
    // Edits a 7-bit value, a 16-bit value and the name away from their defaults, so a restore that
    // merely chose Rotary again would not match the snapshot.
    unit7(2)->form()->fader->setValue(40);
    unit16(0)->form()->simpleFader->setValueWithForceSignal(QVariant(20000));
    m_container->setData("Mine", m_page->nameId(), {}, 0, true);
    QCOMPARE(p7(2), 40u);
    QCOMPARE(p16(0), 20000u);
    const QStringList before = dspSnapshot();

    QPushButton *enable = m_page->form()->enableButton;
    enable->click();
    QVERIFY(enable->isChecked());
    QCOMPARE(m_container->getData(m_page->algorithmId(), {}, 0), QString("Through"));
    QVERIFY(!m_page->form()->dspAlgorithm->isEnabled());
    QVERIFY(!unit7(0)->isValid());
    // Checked on the tone page alone, since the DSP page has no panning parameter.
    if (tone)
        QCOMPARE(stored(Panning, 0), 0u);

    enable->click();
    QVERIFY(!enable->isChecked());
    QVERIFY(m_page->form()->dspAlgorithm->isEnabled());
    QCOMPARE(dspSnapshot(), before);
    if (tone)
        QCOMPARE(stored(Panning, 0), 1u);
    QCOMPARE(keyboardValues(m_page->parameter7Id()).value(2), 40u);
    QCOMPARE(keyboardValues(m_page->parameter16Id()).value(0), 20000u);
    QCOMPARE(unit7(2)->form()->fader->value(), 40);
    QCOMPARE(m_page->form()->dspAlgorithm->currentText(), QString("Rotary"));
}

void TstDspEditor::refilledAlgorithmListSelectsTheFirst()
{
    open(true);
    choose("Delay");
    // Swaps in a list without Delay, so the refill finds no earlier choice to return to. It has to
    // fall back to entry 0, and the container must follow the display.
    m_page->form()->dspAlgorithm->assignItemList({"Elsewhere"});
    m_page->form()->dspAlgorithm->setCurrentIndex(0);
    m_page->reloadAlgorithmList(7);
    QCOMPARE(m_page->form()->dspAlgorithm->count(), 21);
    QCOMPARE(m_page->form()->dspAlgorithm->currentIndex(), 0);
    QCOMPARE(m_container->getData(78, {}, 0), QString("Through"));

    // the keyboard read answers, so the list is refilled and the choice kept
    choose("Phaser");
    m_page->reloadAlgorithmList();
    QCOMPARE(m_page->form()->dspAlgorithm->currentText(), QString("Phaser"));
}

void TstDspEditor::enumeratedUnit()
{
    open(true);
    choose("Phaser");
    AbstractDspParameterUnitWidget *u = unit7(4);
    QCOMPARE(u->form()->name->text(), QString("LfoWaveform"));
    QVERIFY(u->form()->comboBase->isVisibleTo(u));
    QVERIFY(!u->form()->faderBase->isVisibleTo(u));
    QStringList items;
    for (int i = 0; i < u->form()->comboBox->count(); ++i)
        items << u->form()->comboBox->itemText(i);
    QCOMPARE(items, QStringList({"Sin", "Tri", "Random"}));
    QCOMPARE(u->form()->comboBox->currentIndex(), 0);
    QCOMPARE(m_container->getData(79, {}, 4), QString("Sin"));
    // 0 is the default as well, so reading it proves little. existData() shows that it was really
    // stored.
    QVERIFY(m_container->existData(m_container->getKey(79, {}, 4)));

    // the forced default is written even when the item was already selected
    m_container->setData(2u, 79, {}, 4, true);
    m_page->reload();
    QCOMPARE(u->form()->comboBox->currentText(), QString("Random"));
    resetLog();
    // Called directly, because choosing Phaser again would not change the combo box. The stored 2
    // must go back to 0.
    m_page->algorithmChanged();
    QCOMPARE(p7(4), 0u);
    QCOMPARE(keyboardValues(79).value(4), 0u);
}

void TstDspEditor::numericUnits()
{
    open(true);
    choose("Phaser");
    EditorPartsDial2 *manual = unit7(1)->form()->fader;
    QCOMPARE(unit7(1)->form()->name->text(), QString("Manual"));
    QCOMPARE(manual->minimum(), 0);
    QCOMPARE(manual->maximum(), 127);
    QCOMPARE(manual->value(), 101);
    // The knob holds the raw value and displays it relative to 64: 101 - 64 = 37. The Equalizer
    // gain works alike, 52 showing -12 and 76 showing 12.
    QCOMPARE(manual->getDisplayString(manual->value()), QString("37"));
    QCOMPARE(p7(1), 101u);

    choose("Equalizer");
    EditorPartsDial2 *gain = unit7(1)->form()->fader;
    QCOMPARE(gain->minimum(), 52);
    QCOMPARE(gain->maximum(), 76);
    QCOMPARE(gain->getDisplayString(52), QString("-12"));
    QCOMPARE(gain->getDisplayString(76), QString("12"));
    QCOMPARE(gain->defaultValue(), 64);
}

// The written and shown columns hold the same number, first in decimal and then as the hexadecimal
// text on the fader: 466944 is 72000 and 589824 is 90000. The bounds are qulonglong because
// QCOMPARE needs the same type that the fader returns.
void TstDspEditor::coefficientUnits_data()
{
    QTest::addColumn<QString>("algorithm");
    QTest::addColumn<int>("element");
    QTest::addColumn<unsigned int>("written");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<qulonglong>("minimum");
    QTest::addColumn<qulonglong>("maximum");
    QTest::newRow("Compressor Sense") << "Compressor" << 0 << 524287u << "7FFFF" << 0ull
                                      << 524287ull;
    // centred coefficients: the fader holds value - centre modulo 2^20
    QTest::newRow("Rotary PhaserManual") << "Rotary" << 1 << 466944u << "72000" << 1ull
                                         << 1048575ull;
    QTest::newRow("Drive Rotary PhaserManual") << "Drive Rotary" << 1 << 466944u << "72000"
                                               << 1ull << 1048575ull;
    QTest::newRow("Enhancer LowPhase") << "Enhancer" << 0 << 589824u << "90000" << 32769ull
                                       << 524288ull;
    // Equal bounds leave the fader a single value. The bounds from the previous algorithm have to
    // be replaced before the value is set, or it would be clamped to them.
    QTest::newRow("Flanger Polarity after Rotary") << "Flanger" << 2 << 524289u << "80001"
                                                   << 524289ull << 524289ull;
    QTest::newRow("Rotary FixedDrive") << "Rotary" << 8 << 0u << "0" << 0ull << 0ull;
}

void TstDspEditor::coefficientUnits()
{
    QFETCH(QString, algorithm);
    QFETCH(int, element);
    QFETCH(unsigned int, written);
    QFETCH(QString, shown);
    QFETCH(qulonglong, minimum);
    QFETCH(qulonglong, maximum);

    open(true);
    // Rotary first leaves the faders with narrow bounds (ChorusDepth ends at 0x7FFF).
    choose("Rotary");
    choose(qPrintable(algorithm));
    AbstractDspParameterUnitWidget *u = unit16(element);
    DspLongParameterFader *fader = u->form()->simpleFader;
    QVERIFY(u->isValid());
    QVERIFY(u->form()->simpleFaderBase->isVisibleTo(u));
    QVERIFY(!u->form()->faderBase->isVisibleTo(u));
    QCOMPARE(fader->minimum(), minimum);
    QCOMPARE(fader->maximum(), maximum);
    QCOMPARE(p16(unsigned(element)), written);
    // The coefficient must arrive whole at the keyboard too, although it is wider than one 7-bit
    // data byte.
    QCOMPARE(keyboardValues(80).value(element), written);
    QCOMPARE(fader->displayedText(), shown);

    // reloading the stored coefficient shows it unchanged and writes nothing
    resetLog();
    m_page->reload();
    QCOMPARE(fader->displayedText(), shown);
    QCOMPARE(p16(unsigned(element)), written);
    QCOMPARE(sentCount(), 0);
}

// Delay sets element 11 and Equalizer does not have it. The unit goes blank, but the stored 127
// stays.
void TstDspEditor::nullAfterParameterLeavesTheValue()
{
    open(true);
    choose("Delay");
    QCOMPARE(p7(11), 127u);
    choose("Equalizer");
    AbstractDspParameterUnitWidget *u = unit7(11);
    QVERIFY(!u->isValid());
    QVERIFY(!u->form()->name->isVisibleTo(u));
    QVERIFY(!u->form()->faderBase->isVisibleTo(u));
    QCOMPARE(p7(11), 127u);
}

void TstDspEditor::hiddenControlsAreNotReloaded()
{
    open(true);
    choose("Phaser");
    EditorPartsDial2 *knob = unit7(4)->form()->fader;
    const int before = knob->value();
    // The unit displays its combo box, so a reload has to update that and leave the hidden knob
    // alone. A reloaded knob could otherwise compete with the combo box for the same parameter.
    m_container->setData(2u, 79, {}, 4, false);
    m_page->reload();
    QCOMPARE(knob->value(), before);
    QCOMPARE(unit7(4)->form()->comboBox->currentText(), QString("Random"));
}

void TstDspEditor::defaultsOfPartsWithoutStoredValue()
{
    open(true);
    // a whole set arrives (no change signal per key): the page shows it, writes nothing
    m_container->assign({{m_container->getKey(78, {}, 0), "Rotary"}});
    m_page->reload();
    // Confirms that nothing is stored for this element, so the values below can only come from the
    // catalogue's defaults.
    QVERIFY(!m_container->existData(m_container->getKey(80, {}, 1)));
    AbstractDspParameterUnitWidget *u = unit16(1);
    QCOMPARE(u->getDefaultValueFromParts(u->form()->simpleFader), QString("466944"));
    QCOMPARE(u->form()->simpleFader->displayedText(), QString("72000"));
    QCOMPARE(unit16(12)->getDefaultValueFromParts(unit16(12)->form()->simpleFader), QString("0"));
    // The answer is text in the container's form: an item name for a combo box, digits for a fader
    // or knob.
    QCOMPARE(unit7(0)->getDefaultValueFromParts(unit7(0)->form()->comboBox), QString("Fast"));
    QCOMPARE(unit7(2)->getDefaultValueFromParts(unit7(2)->form()->fader), QString("10"));
}

void TstDspEditor::gridPositionsAndSpacings()
{
    open(false);
    for (QWidget *base : {m_page->form()->parameter7Base, m_page->form()->parameter16Base}) {
        auto *grid = qobject_cast<QGridLayout *>(base->layout());
        QVERIFY(grid);
        QCOMPARE(grid->horizontalSpacing(), 3);
        QCOMPARE(grid->verticalSpacing(), 10);
        QCOMPARE(grid->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(grid->columnCount(), 4);
        // With four columns, 32 units need eight rows and 16 units need four.
        QCOMPARE(grid->rowCount(), base == m_page->form()->parameter7Base ? 8 : 4);
    }
    const auto *form = m_page->form();
    const QList<QLayout *> layouts = {form->gridLayout_5, form->gridLayout,
                                      form->horizontalLayout, form->gridLayout_4,
                                      form->gridLayout_2, form->gridLayout_3};
    for (QLayout *layout : layouts) {
        QCOMPARE(layout->spacing(), 3);
        QCOMPARE(layout->contentsMargins(), QMargins(3, 3, 3, 3));
    }
}

// Returns a reference to the member, so the address passed to a delegate stays valid as long as
// the test object lives.
const DspAlgorithmList &TstDspEditor::catalogue()
{
    return m_catalogue;
}

// Repeats the steps of open() because it needs another page class. Unlike most tests it shows the
// page, so plain isVisible() is meaningful here.
void TstDspEditor::publishedTonePage()
{
    delete m_page;
    m_page = new ToneDspEditorWidgetForPublish;
    m_container = new PsDataContainer(m_page->category(), m_page);
    m_page->setPsData(m_container);
    m_page->reloadListItems();
    m_page->initialize();
    m_container->unlock();
    m_page->show();
    QCOMPARE(m_page->parameter7UnitList().size(), 12);
    QVERIFY(m_page->parameter16UnitList().isEmpty() || !m_page->form()->groupBox16bit->isVisible());
    QVERIFY(!m_page->form()->groupBox16bit->isVisible());
    QVERIFY(!m_page->form()->enableButton->isVisible());
    QVERIFY(m_page->form()->groupBox7bit->title().isEmpty());
    // Equal minimum and maximum mean a fixed height. The check after it excludes a box fixed at
    // zero.
    QCOMPARE(m_page->form()->groupBox7bit->minimumHeight(), m_page->form()->groupBox7bit->maximumHeight());
    QVERIFY(m_page->form()->groupBox7bit->minimumHeight() > 0);
}

// The Q_OBJECT class is defined in a source file, so the moc output has to be included below,
// after the class.
BRIMLET_TEST_MAIN(TstDspEditor)
#include "tst_dspeditor.moc"
