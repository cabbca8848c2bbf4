/*
 * Drives the drum editor page against a simulated keyboard and checks what lands in the data
 * container, on the wire and back in the dials. One keyboard session is opened for the whole run,
 * while each test builds its own page with open() and cleanup() closes it again. Most tests set a
 * dial or a stored value, then compare the other side through keys made of parameter id and key
 * block. The remaining tests cover form contents, envelope panels, octave switching with undo,
 * detached tabs and syncing between units.
 */
#include "DrumEditorUnitWidgetForPublish.h"
#include "DrumEditorWidgetForPublish.h"
#include "DetachableTabWidget.h"
#include "EditorPartsDial.h"
#include "IlluminatedSwitchButton.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "LookupComboBox.h"
#include "MessageDialog.h"
#include "PageTestSupport.h"
#include "PartsSyncButton.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "SentParameters.h"
#include "UndoBuffer.h"
#include "VelkSession.h"
#include "ui_DrumEditorUnitWidgetForPublish.h"
#include "ui_DrumEditorWidgetForPublish.h"

#include <QBuffer>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// The block begins with the drum key number; the two pitch envelope parameters add a second index,
// as in {2, 1}.
QString drumKey(unsigned id, Block block) { return PsDataContainer::getKey(PS::DRUM, id, block, 0); }

// Searches the whole tree below root, but not root itself. Unnamed widgets and Qt's own "qt_"
// helpers are left out, so the count follows the form's contents alone.
int namedObjects(QObject *root)
{
    int n = 0;
    for (QObject *o : root->findChildren<QWidget *>())
        if (!o->objectName().isEmpty() && !o->objectName().startsWith(QLatin1String("qt_")))
            ++n;
    return n;
}

} // namespace

class TstPublishedDrum : public nuv::test::PageTest
{
    Q_OBJECT
public:
    // Runs before QtTest calls initTestCase(), so the virtual MIDI service is requested before the
    // simulator is plugged in.
    TstPublishedDrum() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void forms();
    void pitchAttackCurve_data();
    void pitchAttackCurve();
    void pitchAttackRoundTrip();
    void doubleRange_data();
    void doubleRange();
    void tunePair();
    void instrumentNames();
    void instrumentChoice_data();
    void instrumentChoice();
    void changeInstBlock();
    void envelopeData_data();
    void envelopeData();
    void envelopeToggle();
    void octaves();
    void coarseAndFineNeverSync();

private:
    // The old page goes before the new one is made.
    DrumEditorWidgetForPublish *open()
    {
        m_page.reset();
        return PageTest::open(new DrumEditorWidgetForPublish);
    }
    // The cast is unchecked and relies on open() of this class having filled m_page. Call open()
    // first in a test: unit() goes straight through this pointer.
    DrumEditorWidgetForPublish *page() const
    {
        return static_cast<DrumEditorWidgetForPublish *>(m_page.get());
    }
    DrumEditorUnitWidgetForPublish *unit(int i) const { return page()->unit(i); }
};

// The order matters: the simulator is plugged in before the connection is awaited, and the session
// starts only once that has succeeded. A failed check here makes QtTest skip the test functions,
// so none of them has to test for a connection.
void TstPublishedDrum::initTestCase()
{
    // The instrument choice asks the keyboard for its model through the full communicator.
    m_keyboard = std::make_unique<KeyboardSimulator>();
    m_keyboard->plug();
    QVERIFY(nuv::lodge::comm::KeyboardCommunicator::instance());
    QTRY_VERIFY(nuv::test::connectVelk(*m_keyboard));
    startSession(QStringLiteral("tst_publisheddrum"));
    useOwnModel();
}

void TstPublishedDrum::cleanupTestCase()
{
    stopKeyboard();
}

// QtTest calls this after every test function and every data row, also after a failed one, so no
// row starts with the page of the row before.
void TstPublishedDrum::cleanup()
{
    closePage();
}

// Checks the form twice: bare after setupUi(), with empty lists, open envelope panels and no sync
// buttons, then inside a page, where initialization has filled, bound and closed the same parts.
// Widget counts catch an object that was lost or added in the form.
void TstPublishedDrum::forms()
{
    QWidget bare;
    Ui_DrumEditorUnitWidgetForPublish form;
    form.setupUi(&bare);
    QCOMPARE(namedObjects(&bare), 97);
    QCOMPARE(form.label_45->text(), QStringLiteral("Init\n Level"));
    QCOMPARE(form.ampEnvelopeButton->text(), QStringLiteral("  Envelope"));
    QCOMPARE(form.instselect->count(), 0);
    QCOMPARE(form.assignGroup->count(), 0);
    QVERIFY(bare.findChildren<PartsSyncButton *>().isEmpty());
    QVERIFY(form.pitchEnvelopeWidget->maximumHeight() > 0);

    DrumEditorWidgetForPublish *page = open();
    // Its widgets outside the unit area, and the octave button group.
    int pageObjects = 1;
    // The count starts at 1 because the button group is no widget and this search can't find it.
    // mainWidget itself is counted, its contents are not, and children of a tab bar are passed
    // over.
    for (QWidget *w : page->findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))
            && !qobject_cast<QTabBar *>(w->parentWidget())
            && (w == page->form()->mainWidget || !page->form()->mainWidget->isAncestorOf(w)))
            ++pageObjects;
    QCOMPARE(pageObjects, 24);
    QCOMPARE(page->form()->buttonGroup->buttons().size(), 11);
    QCOMPARE(page->form()->keyselectbutton9->text(), QStringLiteral("C7\n- \nB7"));
    QCOMPARE(page->form()->keyselectbutton11->text(), QStringLiteral("C9\n - \nG9"));
    QCOMPARE(page->form()->tabWidget->property("ID").toString(), QStringLiteral("DrumEdit"));
    QCOMPARE(page->form()->tabWidget->tabText(1), QStringLiteral(" DSP "));
    // Bound and closed after initialize, with assign group's 16 names and no instruments.
    auto *u = unit(0)->form();
    QCOMPARE(u->assignGroup->count(), 16);
    QCOMPARE(u->assignGroup->itemText(15), QStringLiteral("15"));
    QCOMPARE(u->instselect->count(), 0);
    QCOMPARE(u->pitchEnvelopeWidget->maximumHeight(), 0);
    QVERIFY(unit(0)->syncButton());
    QCOMPARE(u->dcoCoarse->minimum(), -24);
    QCOMPARE(u->dcoFine->maximum(), 767);
    QCOMPARE(u->dcoFine->displayOffset(), 512);
    QCOMPARE(u->tvfCutOff->maximum(), 127);
    QCOMPARE(u->tvfCutOff->displayOffset(), 64);
    QCOMPARE(u->volume->maximum(), 63);
}

// The stored value falls as the dial rises, with dial 0 at 512. The first step is 21 either way
// (533 and 491), but the ends differ: 1023 is 511 above the centre, 80 is 432 below it.
void TstPublishedDrum::pitchAttackCurve_data()
{
    QTest::addColumn<int>("dial");
    QTest::addColumn<int>("stored");
    QTest::newRow("0") << 0 << 512;
    QTest::newRow("-64") << -64 << 1023;
    QTest::newRow("-1") << -1 << 533;
    QTest::newRow("1") << 1 << 491;
    QTest::newRow("63") << 63 << 80;
}

void TstPublishedDrum::pitchAttackCurve()
{
    QFETCH(int, dial);
    QFETCH(int, stored);
    open();
    auto *d = unit(2)->form()->pitchAttackTime;
    // Setting a dial to the value it already holds signals no change and would store nothing, so
    // it is first moved elsewhere: to 1 when the row tests 0, otherwise to 0.
    d->setValue(dial == 0 ? 1 : 0);
    d->setValue(dial);
    QCOMPARE(m_container->getDataAsPsValue(drumKey(17, {2, 1})), unsigned(stored));
    m_container->lock();
    // The dial must come back from the stored number alone, which checks the inverse curve through
    // the page as well.
    page()->reload();
    QCOMPARE(d->value(), dial);
}

// Every dial position must survive the trip to the stored form and back, otherwise a reload would
// shift the user's setting.
void TstPublishedDrum::pitchAttackRoundTrip()
{
    for (int q = -64; q <= 63; ++q)
        QCOMPARE(DrumEditorUnitWidgetForPublish::pitchAttackFromPs(
                         DrumEditorUnitWidgetForPublish::pitchAttackToPs(q)),
                 q);
    // Stored numbers between two dial positions resolve to the lower dial: 513 lies between 512
    // (dial 0) and 533 (dial -1) and gives -1, while 511 lies between 512 (dial 0) and 491 (dial
    // 1) and gives 0.
    QCOMPARE(DrumEditorUnitWidgetForPublish::pitchAttackFromPs(513), -1);
    QCOMPARE(DrumEditorUnitWidgetForPublish::pitchAttackFromPs(511), 0);
}

// These dials have half the resolution of the parameter. A position is stored doubled, 126 as 252,
// but the dial's maximum gets one more, 127 as 255 and 63 as 127, so the top of the stored range
// stays reachable.
void TstPublishedDrum::doubleRange_data()
{
    QTest::addColumn<QString>("dialName");
    QTest::addColumn<unsigned>("id");
    QTest::addColumn<int>("dial");
    QTest::addColumn<unsigned>("stored");
    QTest::newRow("cutoff top") << "tvfCutOff" << 6u << 127 << 255u;
    QTest::newRow("cutoff one less") << "tvfCutOff" << 6u << 126 << 252u;
    QTest::newRow("volume top") << "volume" << 9u << 63 << 127u;
    QTest::newRow("amp decay") << "tvaDecayLevel" << 27u << 10 << 20u;
}

void TstPublishedDrum::doubleRange()
{
    QFETCH(QString, dialName);
    QFETCH(unsigned, id);
    QFETCH(int, dial);
    QFETCH(unsigned, stored);
    open();
    auto *d = unit(1)->findChild<EditorPartsDial2 *>(dialName);
    QVERIFY(d);
    nuv::test::settleVelk();
    // Drops the traffic from opening the page, so the log holds only what the dial sends.
    m_keyboard->clearLog();
    // The step to dial - 1 guarantees a real change on the next line. It may be sent too, which is
    // why only the last logged parameter is compared.
    d->setValue(dial - 1);
    d->setValue(dial);
    QCOMPARE(m_container->getDataAsPsValue(drumKey(id, {1})), stored);
    const auto sent = nuv::test::sentParameters(*m_keyboard, PS::DRUM);
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last().value, stored);

    // Reading halves and drops the low bit, then stops at the dial's maximum: 255 gives 127 for
    // the cutoff but 63 for the volume, and 1 gives 0.
    for (unsigned s : {255u, 1u}) {
        m_container->setData(QString::number(s), id, {1}, 0, false);
        m_container->lock();
        page()->reload();
        m_container->unlock();
        QCOMPARE(d->value(), std::min<int>(int(s >> 1), d->maximum()));
    }
}

// Coarse and fine share parameter 5. Fine 511 is one below its centre of 512, so coarse 1 with
// fine 511 is one step short of a semitone and is stored as 511. Reading must return the same
// pair: coarse 0 would need fine 1023, beyond the dial's maximum of 767.
void TstPublishedDrum::tunePair()
{
    open();
    auto *u = unit(0)->form();
    u->dcoFine->setValue(511);
    u->dcoCoarse->setValue(1);
    // Semitone count 0 with fraction 511.
    QCOMPARE(m_container->getDataAsPsValue(drumKey(5, {0})), 511u);
    QCOMPARE(u->dcoFine->value(), 511);
    m_container->lock();
    page()->reload();
    QCOMPARE(u->dcoCoarse->value(), 1);
    QCOMPARE(u->dcoFine->value(), 511);
}

void TstPublishedDrum::instrumentNames()
{
    // One line per parser rule: the name is the third tab-separated field, the empty line and the
    // two-field line are skipped, text after a NUL is cut off, and blanks around a name are
    // trimmed.
    const char raw[] = "1\t2\tKick\n\nshort\tline\n3\t4\tSnare\0junk\n 5\t6\tHat \n";
    // The length is given explicitly because the text contains a NUL; a plain C string conversion
    // would end at "Snare" and lose the last line.
    QByteArray text(raw, sizeof raw - 1);
    QBuffer buffer(&text);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(DrumEditorUnitWidgetForPublish::parseInstrumentNames(&buffer),
             QStringList({"Kick", "Snare", "Hat"}));
}

// Only the 1.00 model depends on the keyboard's answer, so a different name or a busy queue
// refuses the choice there. With another model the same conditions change nothing and the choice
// is accepted.
void TstPublishedDrum::instrumentChoice_data()
{
    QTest::addColumn<bool>("memoryModel");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("busy"); // behind other keyboard work longer than a read waits
    QTest::newRow("1.00 matching") << true << "QJ-7T" << true << false;
    QTest::newRow("1.00 other keyboard") << true << "HVK-7000" << false << false;
    QTest::newRow("other model") << false << "HVK-7000" << true << false;
    QTest::newRow("1.00 matching, keyboard busy") << true << "QJ-7T" << false << true;
    QTest::newRow("other model, keyboard busy") << false << "HVK-7000" << true << true;
}

void TstPublishedDrum::instrumentChoice()
{
    QFETCH(bool, memoryModel);
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QFETCH(bool, busy);
    if (memoryModel)
        KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517v0100Info();
    m_keyboard->setModelName(name);
    m_keyboard->setRevision(QStringLiteral("35518"));
    m_keyboard->setReadHook(PS::SYSTEM, 195, [](const auto &, QVector<unsigned int>) {
        return QVector<unsigned int> {2};
    });
    open();
    nuv::test::MessageCounter counter;
    nuv::lodge::gui::MessageDialog::setConnection(true, SIGNAL(requested(int)), &counter,
                                                  SLOT(take(int)));
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    // Unit 4 is moved to key 40 first, and the log is cleared again afterwards, so that only the
    // instrument choice itself is recorded.
    unit(4)->changeInstBlock(40);
    nuv::test::settleVelk();
    m_keyboard->clearLog();
    const QString before = m_container->getData(drumKey(15, {40}));
    auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    if (busy)
        comm->registerWaitCommand(1200, nuv::lodge::comm::CommandQueue::Normal);
    // Called directly because the instrument list has no entries after initialization, so there is
    // nothing to pick in the combo box.
    unit(4)->setPsDataValueFromParts(unit(4)->form()->instselect, QStringLiteral("3"));
    QTRY_VERIFY_WITH_TIMEOUT(!comm->isBusy(), 30000);
    nuv::test::settleVelk();
    const auto system = nuv::test::sentParameters(*m_keyboard, PS::SYSTEM);
    const auto drum = nuv::test::sentParameters(*m_keyboard, PS::DRUM);
    // The counter is disconnected and the model name put back before the comparisons, since a
    // failing QCOMPARE leaves the function at once and would skip anything placed after it.
    nuv::lodge::gui::MessageDialog::setConnection(false, SIGNAL(requested(int)), &counter,
                                                  SLOT(take(int)));
    m_keyboard->setModelName(QStringLiteral("HVK-7000"));

    // A keyboard too busy to be asked refuses the choice in words, and nothing changes.
    const bool refusedBusy = busy && memoryModel;
    QCOMPARE(counter.types,
             accepted ? QList<int>()
                      : QList<int>(
                              {refusedBusy ? int(nuv::lodge::gui::MessageDialog::Type::KeyboardBusy)
                                           : 1}));
    QCOMPARE(drum.size(), accepted ? 1 : 0);
    if (accepted) {
        QCOMPARE(drum.first().id, 15u);
        QCOMPARE(drum.first().block0, 40u);
        QCOMPARE(m_container->getData(drumKey(15, {40})), QStringLiteral("3"));
    } else {
        QCOMPARE(m_container->getData(drumKey(15, {40})), before);
    }
    // Keeps the sending order, so the comparison also demands that parameter 48 goes out before
    // 51. A refused choice, or another model, must send neither.
    QList<QPair<unsigned, unsigned>> memory;
    for (const auto &p : system)
        if (p.id == 48 || p.id == 51)
            memory << qMakePair(p.id, p.value);
    if (memoryModel && accepted)
        QCOMPARE(memory, (QList<QPair<unsigned, unsigned>>({{48u, 668760544u}, {51u, 40u}})));
    else
        QVERIFY(memory.isEmpty());
}

// Moving a unit to another key must rebind each of its parts. Only the first block index changes:
// the pitch level keeps its second index 0 and the pitch attack its 1. Key 60 is titled C 4, as 60
// / 12 - 1 = 4.
void TstPublishedDrum::changeInstBlock()
{
    open();
    DrumEditorUnitWidgetForPublish *u = unit(5);
    u->changeInstBlock(60);
    QCOMPARE(u->currentKey(), 60);
    for (EditorPartsMixin *p : u->partsList()) {
        auto *w = dynamic_cast<QWidget *>(p);
        QCOMPARE(EditorPartsMixin::psBlockOf(w).value(0), 60);
    }
    QCOMPARE(EditorPartsMixin::psBlockOf(u->form()->pitchInitLevel), Block({60, 0}));
    QCOMPARE(EditorPartsMixin::psBlockOf(u->form()->pitchAttackTime), Block({60, 1}));
    QCOMPARE(u->form()->instGroupBox->title(), QStringLiteral("C  4"));
    // Edits now land on key 60.
    u->form()->reverbSend->setValue(99);
    QCOMPARE(m_container->getData(drumKey(12, {60})), QStringLiteral("99"));
}

// Expected numbers follow from the values stored in envelopeData(): ids 18 to 27 read back as id -
// 8, so filter step 1 takes level 12 from id 20 and time 11 from id 19. The pitch attack is
// shifted by 64, so dial -1 gives 63. An envelope number of 3 yields 0.
void TstPublishedDrum::envelopeData_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<unsigned>("envelope");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("time");
    QTest::newRow("pitch 0") << 0 << 0u << 50 << 0;
    QTest::newRow("pitch 1") << 1 << 0u << 64 << 63;
    QTest::newRow("pitch 2") << 2 << 0u << 64 << 0;
    QTest::newRow("filter 0") << 0 << 1u << 10 << 0;
    QTest::newRow("filter 1") << 1 << 1u << 12 << 11;
    QTest::newRow("filter 2") << 2 << 1u << 14 << 13;
    QTest::newRow("filter 3") << 3 << 1u << 64 << 64;
    QTest::newRow("filter 4") << 4 << 1u << 0 << 0;
    QTest::newRow("amp 1") << 1 << 2u << 17 << 16;
    QTest::newRow("amp 2") << 2 << 2u << 19 << 18;
    QTest::newRow("envelope 3") << 3 << 3u << 0 << 0;
}

void TstPublishedDrum::envelopeData()
{
    QFETCH(int, step);
    QFETCH(unsigned, envelope);
    QFETCH(int, level);
    QFETCH(int, time);
    open();
    m_container->setData(QStringLiteral("101"), 16, {3, 0}, 0, false);
    m_container->setData(QString::number(DrumEditorUnitWidgetForPublish::pitchAttackToPs(-1)), 17,
                         {3, 1}, 0, false);
    // Odd values show that the low bit is dropped: id 19 stores 23 and reads as 11.
    for (unsigned id = 18; id <= 27; ++id)
        m_container->setData(QString::number(2 * (int(id) - 8) + 1), id, {3}, 0, false);
    DrumEditorUnitWidgetForPublish *u = unit(3);
    QCOMPARE(u->getEnvelopeData(step, envelope, true), level);
    QCOMPARE(u->getEnvelopeData(step, envelope, false), time);
}

// An envelope panel opens and closes in all twelve units together, whichever unit's button is
// clicked: unit 7 opens the filter panels and unit 2 closes them. A closed panel has a maximum
// height of 0, and the other envelopes keep their state.
void TstPublishedDrum::envelopeToggle()
{
    open();
    unit(7)->form()->filterEnvelopeButton->click();
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(unit(i)->form()->filterEnvelopeWidget->maximumHeight(), 300);
        QVERIFY(unit(i)->form()->filterEnvelopeButton->isChecked());
        QCOMPARE(unit(i)->form()->pitchEnvelopeWidget->maximumHeight(), 0);
    }
    unit(0)->form()->pitchEnvelopeButton->click();
    QCOMPARE(unit(3)->form()->pitchEnvelopeWidget->minimumHeight(), 200);
    unit(2)->form()->filterEnvelopeButton->click();
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(unit(i)->form()->filterEnvelopeWidget->maximumHeight(), 0);
        QVERIFY(!unit(i)->form()->filterEnvelopeButton->isChecked());
    }
}

void TstPublishedDrum::octaves()
{
    open();
    auto *form = page()->form();
    // isVisible() is true only when the parents are shown as well, so the page must be on screen
    // before units are tested for visibility.
    page()->show();
    QCOMPARE(form->keyselectbutton1->styleSheet(), DrumEditorWidgetForPublish::s_selectedStyle);
    form->keyselectbutton11->click();
    // The eleventh octave starts at key (11 - 1) * 12 = 120 and ends at 127, so only eight units
    // have a key and the other four are hidden.
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(unit(i)->isVisible(), i < 8);
        if (i < 8)
            QCOMPARE(unit(i)->currentKey(), 120 + i);
    }
    QCOMPARE(form->keyselectbutton11->styleSheet(), DrumEditorWidgetForPublish::s_selectedStyle);
    QCOMPARE(form->keyselectbutton1->styleSheet(), DrumEditorWidgetForPublish::s_normalStyle);

    form->keyselectbutton4->click();
    QCOMPARE(unit(0)->currentKey(), 36);
    UndoBuffer *buffer = page()->getCurrentUndoBuffer();
    const int items = buffer->count();
    // Switching octaves is an undoable step. Undo returns to octave index 10, counted from zero,
    // with its keys, hidden units and button styles, and the unchanged item count shows that going
    // back records no step of its own.
    page()->undoCurrentData();
    QCOMPARE(page()->currentOctave(), 10);
    QCOMPARE(unit(0)->currentKey(), 120);
    QVERIFY(!unit(11)->isVisible());
    QCOMPARE(form->keyselectbutton11->styleSheet(), DrumEditorWidgetForPublish::s_selectedStyle);
    QCOMPARE(form->keyselectbutton4->styleSheet(), DrumEditorWidgetForPublish::s_normalStyle);
    QCOMPARE(buffer->count(), items);

    // The higher index goes first, so that taking out a tab can't shift the index of the one still
    // to be detached.
    form->tabWidget->detachTab(1, false);
    form->tabWidget->detachTab(0, false);
    QStringList titles;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowTitle().startsWith(QLatin1String("Drum Z")))
            titles << w->windowTitle();
    // Qt gives top-level widgets in no fixed order, so the titles are sorted before comparing.
    titles.sort();
    QCOMPARE(titles, QStringList({"Drum Z1 DSP Tab", "Drum Z1 Tab"}));
    form->tabWidget->closeAllDetachedWindows();
}

// Both tuning dials write the same parameter, so a match by parameter alone would pair coarse with
// fine. The skip rule must block just that crossing, in both directions, and still let equal dials
// through.
void TstPublishedDrum::coarseAndFineNeverSync()
{
    open();
    DrumPartsSynchronizer *sync = static_cast<DrumPartsSynchronizer *>(page()->synchronizer());
    auto *a = unit(0)->form();
    auto *b = unit(1)->form();
    QVERIFY(sync->isSkip(a->dcoCoarse, b->dcoFine));
    QVERIFY(sync->isSkip(a->dcoFine, b->dcoCoarse));
    QVERIFY(!sync->isSkip(a->dcoCoarse, b->dcoCoarse));
    QVERIFY(!sync->isSkip(a->dcoFine, b->dcoFine));
    QVERIFY(!sync->isSkip(a->volume, b->dcoFine));

    unit(0)->syncButton()->setSyncState(true);
    unit(1)->syncButton()->setSyncState(true);
    // With both units in sync, coarse 5 must reach the other unit's coarse dial and leave its fine
    // dial where it was.
    const int fineBefore = b->dcoFine->value();
    a->dcoCoarse->setValue(5);
    QCOMPARE(b->dcoCoarse->value(), 5);
    QCOMPARE(b->dcoFine->value(), fineBefore);
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included after it.
BRIMLET_TEST_MAIN(TstPublishedDrum)
#include "tst_publisheddrum.moc"
