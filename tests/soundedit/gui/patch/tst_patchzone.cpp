/*
 * Runs the patch page's zone editor against a simulated keyboard: the page and its tabs, the range
 * bars that are dragged on the drawn keyboard, the synchroniser's skip rules and the four zone
 * units. Most cases open a fresh page through openZone, act on a widget, and then compare the
 * widget with the container (stored) and with the messages the keyboard received (sent,
 * channelMessages). The keyboard lives for the whole run, so init sets the resonance parameters
 * anew and cleanup closes the page, replaces the read hooks and empties the log. Values that the
 * page must ask for are placed in the keyboard beforehand with setParameter, and m_reads records
 * which blocks were read.
 */
#include "DataCategory.h"
#include "DetachableTabWidget.h"
#include "EditDataSelector.h"
#include "EditorPartsDial.h"
#include "EditorPartsIlluminatedSwitchButton.h"
#include "EditorPartsLineEdit.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "LookupComboBox.h"
#include "MessageDialog.h"
#include "PartsSyncButton.h"
#include "PageTestSupport.h"
#include "PatchEditorWidget.h"
#include "PatchZoneSynchronizer.h"
#include "PatchZoneUnitKeyWidget.h"
#include "PatchZoneUnitWidget.h"
#include "PatchZoneWidget.h"
#include "PsDataContainer.h"
#include "PsDataConverter.h"
#include "PsItemStringTable.h"
#include "ToneNumComboBox.h"
#include "VelkSession.h"
#include "ui_EditDataSelector.h"
#include "ui_PatchEditorWidget.h"
#include "ui_PatchZoneUnitWidget.h"
#include "ui_PatchZoneWidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <atomic>
#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::PsItemStringTable;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;
using Block = QVector<unsigned short>;
using nuv::rula::gui::EditDataSelector;

namespace {

// Addresses a parameter in the keyboard's working memory, whereas key() names one in the
// container. Blocks that are not given keep the Address's initial values, and the list must not be
// longer than a.blocks. psNumber selects the part for tone parameters, as setResonance uses it.
KeyboardSimulator::Address at(int category, unsigned id, Block blocks = {}, unsigned psNumber = 0)
{
    KeyboardSimulator::Address a;
    a.category = category;
    a.memType = PS::Work;
    a.id = id;
    a.psNumber = psNumber;
    for (int i = 0; i < blocks.size(); ++i)
        a.blocks[size_t(i)] = blocks[i];
    return a;
}

QString key(unsigned id, Block block)
{
    return PsDataContainer::getKey(PS::PATCH, id, block, 0);
}

// The first tone number of a tone kind in the current model.
unsigned firstTone(PS::Category kind)
{
    // Covers the 2000 numbers of the tone list and asks the current keyboard model, so it can be
    // used only once a model is set. The fallback 0 cannot be told from a match at tone 0.
    for (int tone = 0; tone < 2000; ++tone)
        if (KeyboardInfo::sm_nowKeyboard->toneAreaToTimbreCategory(tone) == kind)
            return unsigned(tone);
    return 0;
}

// A drag step: the button stays down, so the widget sees it with tracking off.
void dragTo(QWidget *w, QPoint p)
{
    // Qt reports a move with NoButton as the changed button and the held ones in the button mask.
    // sendEvent delivers it before returning, so the test can check the widget's state on the next
    // line.
    QMouseEvent move(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

// Picks a row of the data selector's list as soon as it opens.
void answerSelector(bool user, int row)
{
    // The selector is modal, so the click that opens it does not return until it closes. This must
    // therefore be called before that click; the timer then fires inside the dialog's own event
    // loop.
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, user, row] {
        auto *dialog = qobject_cast<EditDataSelector *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before anything is clicked, so that another tick cannot answer a second time
        // while the dialog is closing.
        timer->stop();
        timer->deleteLater();
        if (user)
            dialog->ui->user->click();
        // The row counts within the list now shown, which is why the user list has to be selected
        // first.
        dialog->ui->dataList->setCurrentItem(dialog->ui->dataList->topLevelItem(row));
        dialog->ui->ok->click();
    });
    timer->start(10);
}

} // namespace

class TstPatchZone : public nuv::test::PageTest
{
    Q_OBJECT
public:
    // Done in the constructor and so ahead of initTestCase, where the keyboard is started.
    TstPatchZone() { nuv::test::virtualMidiService(); }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editorPage();
    void keyboardBarsAndGrabWindow();
    void keyboardDragging();
    void keyboardPaintsDisabledZoneGrey();
    void synchroniserToneRule_data();
    void synchroniserToneRule();
    void synchroniserSkipsDisabledReturnLevel();
    void unitBindings();
    void programChangeAndBendRange();
    void controllerResets();
    void links();
    void returnLevelFollowsResonance();
    void rangeOrdering();
    void selectors();
    void fineTuneUsesAttribute();
    void linkedToneChangeReadsOwnPart();
    void reloadKeepsLoadedRange();

private:
    PatchZoneWidget *openZone(const QList<QPair<QString, QString>> &values = {});
    // Zones count from 0 here and from 1 in the titles: unit(2) is "Zone 3".
    PatchZoneUnitWidget *unit(int zone) const { return m_zone->zoneUnit(zone); }
    void settle() { nuv::test::settleVelk(); }
    unsigned stored(unsigned id, Block block) { return m_container->getDataAsPsValue(id, block, 0); }
    // Channel messages of the log with this status nibble.
    QList<QByteArray> channelMessages(quint8 status)
    {
        // Messages still on their way must be in the log before it is searched.
        settle();
        QList<QByteArray> found;
        // The size check leaves out system exclusive messages. The mask drops the channel, so 0xB0
        // finds control changes on any channel, and the tests compare the full status byte
        // themselves.
        for (const QByteArray &msg : m_keyboard->receivedMessages())
            if (msg.size() == 3 && (quint8(msg.at(0)) & 0xF0) == status)
                found << msg;
        return found;
    }
    // Records the blocks read of one parameter.
    void watchReads(int category, unsigned id)
    {
        // The values are handed back unchanged, so watching does not alter the answer. The hook
        // stays in place until cleanup replaces it, which works only for the ids listed there.
        m_keyboard->setReadHook(category, id,
                                [this](const KeyboardSimulator::Address &a, QVector<unsigned> v) {
                                    m_reads << Block {a.blocks[0], a.blocks[1]};
                                    return v;
                                });
    }
    // Sets the two tone parameters that decide whether a zone shows its resonance return level.
    // One of them being nonzero is enough, as returnLevelFollowsResonance shows with 0 and 1.
    void setResonance(int part, unsigned string, unsigned damper)
    {
        m_keyboard->setParameter(at(PS::TONE, 89, {}, unsigned(part)), {string});
        m_keyboard->setParameter(at(PS::TONE, 88, {}, unsigned(part)), {damper});
    }

    PatchZoneWidget *m_zone = nullptr;
    // Filled by the watchReads hook in the order the reads arrive. Tests clear it before the
    // action they want to observe.
    QList<Block> m_reads;
};

void TstPatchZone::initTestCase()
{
    // The session and the model are set up on a running keyboard, so a failed start has to end the
    // function here.
    QVERIFY(startKeyboard());
    startSession(QStringLiteral("tst_patchzone"));
    useOwnModel();
    // Bulk sessions on, for the tone selector.
    m_keyboard->setParameter(KeyboardSimulator::systemAddress(183), {1});
}

void TstPatchZone::cleanupTestCase()
{
    stopKeyboard();
}

void TstPatchZone::init()
{
    // Each part starts with its return level available (1 and 0). A test that needs it hidden sets
    // both to 0 itself.
    for (int part = 0; part < 4; ++part)
        setResonance(part, 1, 0);
    m_reads.clear();
}

void TstPatchZone::cleanup()
{
    // The page is closed first, so it can no longer cause reads while the hooks are being
    // replaced.
    closePage();
    m_zone = nullptr;
    // Hooks are kept by category and id, so each id is reset for both categories. An id newly
    // passed to watchReads has to be added here, or its hook goes on recording in later cases.
    for (unsigned id : {88u, 89u, 233u, 255u, 273u, 614u, 94u})
        for (int category : {int(PS::TONE), int(PS::PATCH)})
            m_keyboard->setReadHook(category, id,
                                        [](const KeyboardSimulator::Address &, QVector<unsigned> v) { return v; });
    // Settled before clearing, because a message arriving late would otherwise turn up in the next
    // case's log.
    settle();
    m_keyboard->clearLog();
}

// The zone page as the patch page's Zone tab holds it: the page's lists registered,
// built with the container locked, opened once afterwards.
PatchZoneWidget *TstPatchZone::openZone(const QList<QPair<QString, QString>> &values)
{
    // This page is needed only to register the lists. They stay available after it is destroyed at
    // the end of the function.
    PatchEditorWidget lists;
    lists.reloadListItems_Substance();
    m_zone = open(new PatchZoneWidget, values);
    settle();
    // Traffic from opening the page is dropped, so the tests see just what their own edits cause.
    m_keyboard->clearLog();
    return m_zone;
}

// ---- page ------------------------------------------------------------------------

void TstPatchZone::editorPage()
{
    auto *page = new PatchEditorWidget;
    m_page.reset(page);
    auto *form = page->form();
    // The tabs must be empty before initialize(), so that the single child found in each
    // afterwards shows that initialize() added it, and added it once.
    for (QWidget *c : {form->zone, form->common, form->system, form->master})
        QCOMPARE(c->findChildren<EditorWidgetBase *>(QString(), Qt::FindDirectChildrenOnly).size(), 0);

    // Follows the order a page needs: container set, lists loaded, sub units built while the
    // container is still locked, then unlocked.
    m_container = new PsDataContainer(PS::PATCH, page);
    page->setPsData(m_container);
    page->reloadListItems();
    page->initialize();
    m_container->unlock();

    for (QWidget *c : {form->zone, form->common, form->system, form->master})
        QCOMPARE(c->findChildren<EditorWidgetBase *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QVERIFY(page->zoneUnit() && page->commonUnit() && page->systemUnit() && page->masterUnit());
    QCOMPARE(page->zoneUnit()->zoneUnits().size(), 4);
    DataNameLineEdit *name = page->nameLineEdit();
    QVERIFY(name && name->isHidden());
    QCOMPARE(name->property("PSID").toUInt(), 245u);
    QVERIFY(page->partUnitSynchronizer());
    QCOMPARE(page->synchronizer(), page->partUnitSynchronizer());
    QCOMPARE(form->tabWidget->property("ID").toString(), QStringLiteral("StageSettingEdit"));
    // The zone keyboard's area keeps the form's maximum height.
    QWidget *keyArea = page->zoneUnit()->form()->scrollArea_2;
    QCOMPARE(keyArea->maximumHeight(), 87);
    QVERIFY(keyArea->minimumHeight() <= 87);

    // Moves away from the first tab so that the reset has something to undo.
    form->tabWidget->setCurrentIndex(2);
    page->resetWidgetTabPosition();
    QCOMPARE(form->tabWidget->currentIndex(), 0);

    form->tabWidget->detachTab(0, true);
    // A detached tab is a top-level window of its own and not a child of the page, so it is looked
    // up by type among the application's windows.
    QWidget *window = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<nuv::lodge::gui::DetachableWindow *>(w))
            window = w;
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Stage Setting Zone Tab"));
    page->setDetachedWindowVisibles(false);
    QVERIFY(window->isHidden());
    page->setDetachedWindowVisibles(true);
    QVERIFY(!window->isHidden());
    form->tabWidget->closeAllDetachedWindows();

    // Formats a value for part 0 as the page would show it. The two parameters count differently:
    // for 606 a 0 is "Off" and 1 is "1", while for 605 a 0 is already "1".
    auto text = [this](unsigned id, unsigned value) {
        return m_container->psValueToString(PS::PATCH, id, value, {0}, 0);
    };
    QCOMPARE(text(606, 0), QStringLiteral("Off"));
    QCOMPARE(text(606, 1), QStringLiteral("1"));
    QCOMPARE(text(605, 0), QStringLiteral("1"));
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::PATCH, 228}).size(), 2000);
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::PATCH, 316}).size(), 200);
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::PATCH, 317}).size(), 1000);
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::PATCH, 606}).size(), 49);
    // With "C  4" at 60, "C  9" is 120 and "G  9" is 127, so this last entry shows that the list
    // ends at the highest MIDI note.
    QCOMPARE(PsItemStringTable::s_instance.getList({PS::PATCH, 287}).last(), QStringLiteral("G  9"));
}

// ---- keyboard --------------------------------------------------------------------

void TstPatchZone::keyboardBarsAndGrabWindow()
{
    openZone({{key(286, {0}), "C  4"}, {key(287, {0}), "C  5"}});
    PatchZoneUnitKeyWidget *k = m_zone->keyboard();
    // 128 notes have 75 white keys, so a width of 1050 makes each of them 14 pixels wide. The
    // expected positions below depend on this size.
    k->resize(1050, 55);
    k->grab(); // paints, reading the ranges
    QCOMPARE(k->zoneLow(0), 60);
    QCOMPARE(k->zoneHigh(0), 72);
    // The four bars divide the height of 55 into steps of 11, so zone z lies at 11 * (z + 1).
    QCOMPARE((QList<int> {k->barY(0), k->barY(1), k->barY(2), k->barY(3)}),
             (QList<int> {11, 22, 33, 44}));
    const int c = k->keyCentre(60);
    // Five octaves of seven white keys lie below note 60, so its centre is 35 * 14 + 7 = 497.
    QCOMPARE(c, 35 * 14 + 7);
    // The black key starts 4 pixels before the edge between two white keys and its centre is 4
    // further on, which puts it on the edge itself, at 504.
    QCOMPARE(k->keyCentre(61), 36 * 14 - 4 + 4);

    // Offsets from the end of the bar and whether a press there grabs it. The area is not
    // symmetric: sideways -5 and 6 grab while -6 and 7 miss, and vertically 6 grabs while -6
    // misses.
    struct Press { int dx, dy; bool grabs; };
    for (const Press &p : {Press {6, 0, true}, Press {-6, 0, false}, Press {0, 6, true},
                           Press {0, -6, false}, Press {-5, 0, true}, Press {7, 0, false}}) {
        QTest::mousePress(k, Qt::LeftButton, {}, QPoint(c + p.dx, 11 + p.dy));
        QCOMPARE(k->draggedLow() == 0, p.grabs);
        // Released on the end's own position, so that the presses that grab it leave the range as
        // it was; the stored 60 is checked after the loop.
        QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(c, 11));
        QCOMPARE(k->draggedLow(), -1);
    }
    QCOMPARE(stored(286, {0}), 60u);
}

void TstPatchZone::keyboardDragging()
{
    openZone({{key(286, {1}), "C  4"}, {key(287, {1}), "C  4"},
              {key(286, {2}), "C  3"}, {key(287, {2}), "C  5"}});
    PatchZoneUnitKeyWidget *k = m_zone->keyboard();
    k->resize(1050, 55);
    k->grab();
    const int c = k->keyCentre(60);

    // One point: both ends grabbed, the first move picks the end.
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(c, 22));
    // The getters return the zone whose end is held, or -1 for none. With low and high both on 60
    // the press cannot tell which is meant, so both report zone 1.
    QCOMPARE(k->draggedLow(), 1);
    QCOMPARE(k->draggedHigh(), 1);
    dragTo(k, QPoint(k->keyCentre(64), 22));
    // Moving right can only widen the range at the top, so the low end is let go and stays at 60.
    QCOMPARE(k->draggedLow(), -1);
    QCOMPARE(k->zoneHigh(1), 64);
    QCOMPARE(k->zoneLow(1), 60);
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(k->keyCentre(65), 22));
    // The release position counts, not the last move: the drag showed 64, but the mouse was let go
    // on 65.
    QCOMPARE(stored(287, {1}), 65u);
    QCOMPARE(sent(287, {1}), 65u);
    QCOMPARE(stored(286, {1}), 60u);

    // A low end stops at the high end; beyond the keyboard it pins at the last key.
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(k->keyCentre(48), 33));
    // Zone 2 spans 48 to 72, so a low end pulled towards 100 stops at 72, and the release at the
    // right edge does not move it further.
    dragTo(k, QPoint(k->keyCentre(100), 33));
    QCOMPARE(k->zoneLow(2), 72);
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(1049, 33));
    QCOMPARE(stored(286, {2}), 72u);
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(k->keyCentre(72), 33));
    // Both ends lie on 72 now: a move to the right takes the high end up to 127.
    dragTo(k, QPoint(1049, 33));
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(1049, 33));
    QCOMPARE(stored(287, {2}), 127u);
    QCOMPARE(stored(286, {2}), 72u);
    // A high end dragged left of its low end stops there; a low end pins at 0.
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(k->keyCentre(127), 33));
    // There is no move event in between: the release alone carries the high end from 127 to the
    // left edge, where the low end stops it at 72.
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(3, 33));
    QCOMPARE(stored(287, {2}), 72u);
    QTest::mousePress(k, Qt::LeftButton, {}, QPoint(k->keyCentre(0), 11));
    QTest::mouseRelease(k, Qt::LeftButton, {}, QPoint(2, 11));
    QCOMPARE(stored(286, {0}), 0u);
    // The drag must also show in the zone unit's combo box, which edits the same value.
    QCOMPARE(unit(0)->form()->mixerKeyRangeLow->currentIndex(), 0);
}

void TstPatchZone::keyboardPaintsDisabledZoneGrey()
{
    // Zones 0 and 3 get the same range, from note 36 to 84, so the two bars differ only in height
    // and in zone 3 being disabled.
    openZone({{key(286, {0}), "C  2"}, {key(287, {0}), "C  6"}, {key(285, {3}), "0"},
              {key(286, {3}), "C  2"}, {key(287, {3}), "C  6"}});
    PatchZoneUnitKeyWidget *k = m_zone->keyboard();
    k->resize(1050, 55);
    QImage image(k->size(), QImage::Format_ARGB32);
    // Rendering makes the widget paint, and painting reads the zones' state, so zoneEnabled is
    // asked only afterwards.
    k->render(&image);
    QVERIFY(!k->zoneEnabled(3));
    QVERIFY(k->zoneEnabled(0));
    // Note 36 is the low end of both bars, so one x serves for both samples; 11 and 44 are the
    // heights of the bars of zones 0 and 3.
    const int x = k->keyCentre(36);
    QCOMPARE(QColor(image.pixel(x, 11)), QColor(70, 130, 180));
    QCOMPARE(QColor(image.pixel(x, 44)), QColor(169, 169, 169));
}

// ---- synchroniser ----------------------------------------------------------------

void TstPatchZone::synchroniserToneRule_data()
{
    // The source is always zone 0 and the list index is the target zone. A drum tone may go to no
    // other zone, a hex layer tone to zone 1 as well, and a melody tone to all four.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<bool>>("skipped");
    QTest::newRow("drum") << int(PS::DRUM) << QList<bool> {false, true, true, true};
    QTest::newRow("hex layer") << int(PS::LAYERTONE) << QList<bool> {false, false, true, true};
    QTest::newRow("melody") << int(PS::MELODY) << QList<bool> {false, false, false, false};
}

void TstPatchZone::synchroniserToneRule()
{
    QFETCH(int, kind);
    QFETCH(QList<bool>, skipped);
    openZone();
    const unsigned tone = firstTone(PS::Category(kind));
    ToneNumComboBox *source = unit(0)->form()->toneNum;
    // Locked so that the combo box shows a tone of this kind without the choice being treated as
    // an edit.
    m_container->lock();
    source->setCurrentIndex(int(tone));
    m_container->unlock();
    for (int z = 0; z < 4; ++z) {
        // The rule can be asked with a container or through the page's synchroniser, and both ways
        // must agree for every target.
        QCOMPARE(PatchZoneSynchronizer::isSkip(m_container, source, unit(z)->form()->toneNum),
                 skipped[z]);
        QCOMPARE(m_zone->synchronizer()->isSkip(source, unit(z)->form()->toneNum), skipped[z]);
    }
    // With synchronisation on, the tone goes only where it may.
    for (int z = 0; z < 4; ++z)
        unit(z)->setSyncButtonState(true);
    // The combo box already shows the first tone, and choosing it again would be no change, so the
    // next one is used. This relies on that tone being of the same kind.
    source->setCurrentIndex(int(firstTone(PS::Category(kind))) + 1);
    for (int z = 1; z < 4; ++z)
        QCOMPARE(unit(z)->form()->toneNum->currentIndex() == int(tone) + 1, !skipped[z]);
}

void TstPatchZone::synchroniserSkipsDisabledReturnLevel()
{
    // Zone 2 has neither string nor damper resonance, so its return level is hidden and must be
    // left out of synchronisation. The other zones keep what init gave them.
    setResonance(2, 0, 0);
    openZone();
    m_container->setData(key(228, {0}), "1"); // every zone asks its tone again
    QVERIFY(unit(0)->isResonanceReturnVisible());
    QVERIFY(!unit(2)->isResonanceReturnVisible());
    QVERIFY(m_zone->getPartResoReturnEnable(0));
    EditorPartsDial2 *source = unit(0)->form()->mixerResoRetLev;
    PartsSynchronizer *sync = m_zone->synchronizer();
    QVERIFY(!sync->isSkip(source, unit(1)->form()->mixerResoRetLev));
    QVERIFY(sync->isSkip(source, unit(2)->form()->mixerResoRetLev));
    for (int z = 0; z < 4; ++z)
        unit(z)->setSyncButtonState(true);
    source->setValue(90);
    QCOMPARE(stored(233, {1}), 90u);
    // Zone 2 has its sync button on and still keeps the default 64, so it is the skip rule that
    // holds the 90 back.
    QCOMPARE(stored(233, {2}), 64u);
}

// ---- zone unit -------------------------------------------------------------------

void TstPatchZone::unitBindings()
{
    openZone();
    PatchZoneUnitWidget *u = unit(2);
    auto *form = u->form();
    QCOMPARE(form->zoneGroupBox->title(), QStringLiteral("Zone 3"));
    QCOMPARE(u->partsList().size(), 46);
    for (EditorPartsMixin *p : u->partsList())
        QCOMPARE(p->getPsBlock(), Block {2});
    QCOMPARE(u->syncButton()->groupName(), QStringLiteral("2"));
    // Controller blocks count from 0, so slider 5 has block 4 and pedal 2 has block 1. The wheel
    // enable must not have the property at all.
    QCOMPARE(form->sli5Enable->property("CTRL_BLOCK").toInt(), 4);
    QVERIFY(u->sliderEnableSet().contains(form->sli5Enable));
    QCOMPARE(form->pedal2Enable->property("CTRL_BLOCK").toInt(), 1);
    QVERIFY(!form->wheelEnable->property("CTRL_BLOCK").isValid());
    // 128 notes plus one extra entry, "Fix", at index 128.
    QCOMPARE(form->orgKey->count(), 129);
    QCOMPARE(form->orgKey->itemText(128), QStringLiteral("Fix"));
    // The widget counts from 1 while the stored number counts from 0; programChangeAndBendRange
    // checks the conversion.
    QCOMPARE(form->ProgChange->minimum(), 1);
    QCOMPARE(form->ProgChange->maximum(), 128);
    QVERIFY(form->toneNum->isHidden());

    QSignalSpy editor(u, SIGNAL(otherEditorRequired(int, QString)));
    form->toneNum->onTrigger();
    QCOMPARE(editor.size(), 1);
    QCOMPARE(editor.at(0).at(0).toInt(), int(PS::TONE));

    // Part values copied from zone 1 land in zone 4; zone values stay.
    m_container->setData(key(236, {0}), "20");
    m_container->setData(key(286, {0}), "C  2");
    unit(0)->copyCurrentPart();
    unit(3)->pasteCurrentPart();
    QCOMPARE(stored(236, {3}), 20u);
    QCOMPARE(sent(236, {3}), 20u);
    // The copied zone has its low key at "C  2", which is 36, but key ranges are not part values,
    // so zone 4 stays at 0.
    QCOMPARE(stored(286, {3}), 0u);
    QCOMPARE(unit(3)->form()->mixerPan->value(), 20);

    // The target choice shows its own group.
    form->target->setValueFromString(QStringLiteral("Phrase Seq"));
    // Choosing the phrase sequencer hides the arpeggio group and shows both the phrase number and
    // the key group.
    QVERIFY(form->groupArpggio->isHidden());
    QVERIFY(!form->groupPhraseNum->isHidden() && !form->groupOrgKey->isHidden());
}

void TstPatchZone::programChangeAndBendRange()
{
    openZone();
    auto *form = unit(1)->form();
    QCOMPARE(form->ProgChange->value(), 1);
    form->ProgChange->setValue(128);
    // The highest program shown, 128, has to be stored and sent as 127.
    QCOMPARE(stored(313, {1}), 127u);
    QCOMPARE(sent(313, {1}), 127u);

    form->mixerBendRangeUp->setValue(2);
    form->mixerBendRangeDown->setValue(12);
    // Both bend widgets end up in parameter 240. With up at 2 and down at 12 it stores 12, and
    // with down back at 0 it stores 2 again. The 12 must not be sent to the keyboard.
    QCOMPARE(stored(240, {1}), 12u);
    QVERIFY(sent(240, {1}) != 12u);
    form->mixerBendRangeDown->setValue(0);
    QCOMPARE(stored(240, {1}), 2u);

    // Velocity stays strictly ordered.
    form->mixerVeloRangeLow->setValue(100);
    form->mixerVeloRangeHi->setValue(90);
    // Unlike key ranges, the two velocities may not be equal: with low at 100, a high of 90
    // becomes 101. In the other direction, a low of 20 against a high of 20 becomes 19.
    QCOMPARE(form->mixerVeloRangeHi->value(), 101);
    QCOMPARE(stored(289, {1}), 101u);
    form->mixerVeloRangeLow->setValue(10);
    form->mixerVeloRangeHi->setValue(20);
    form->mixerVeloRangeLow->setValue(20);
    QCOMPARE(stored(288, {1}), 19u);
}

void TstPatchZone::controllerResets()
{
    openZone();
    auto *form = unit(2)->form();
    // Set in the keyboard and not in the container, because switching the knob off must read the
    // assignments from there.
    m_keyboard->setParameter(at(PS::PATCH, 255, {2, 0}), {65});
    m_keyboard->setParameter(at(PS::PATCH, 255, {2, 1}), {5});
    watchReads(PS::PATCH, 255);
    form->knob3Enable->setOnOff(false);
    QCOMPARE(stored(296, {2}), 0u);
    // Block 2 is knob 3. Both of its entries are read, the first before the second.
    QCOMPARE(m_reads, (QList<Block> {{2, 0}, {2, 1}}));
    QList<QByteArray> cc = channelMessages(0xB0);
    QCOMPARE(cc.size(), 1);
    // Control change on the third channel: controller 0x40, which is 64, set to 0. The size check
    // above requires it to be the only one, although two assignments were read.
    QCOMPARE(cc.first(), QByteArray("\xB2\x40\x00", 3));
    m_reads.clear();
    form->knob3Enable->setOnOff(true);
    // Switching the knob on again has nothing to reset, so it must not read the assignments.
    QCOMPARE(m_reads.size(), 0);

    m_reads.clear();
    watchReads(PS::PATCH, 273);
    form->wheelEnable->setOnOff(false);
    QCOMPARE(m_reads, (QList<Block> {{0, 0}, {1, 0}}));
    m_reads.clear();
    watchReads(PS::PATCH, 614);
    form->pedal2Enable->setOnOff(false);
    // Pedal 2 reads just its own block 1, which matches its CTRL_BLOCK, whereas the wheel above
    // reads two blocks.
    QCOMPARE(m_reads, (QList<Block> {{1, 0}}));

    settle();
    m_keyboard->clearLog();
    form->benderEnable->setOnOff(false);
    // Pitch bend carries its low seven bits first, so 00 40 means 64 * 128 = 8192, the centre
    // position.
    QCOMPARE(channelMessages(0xE0), (QList<QByteArray> {QByteArray("\xE2\x00\x40", 3)}));

    settle();
    m_keyboard->clearLog();
    m_keyboard->setParameter(at(PS::TONE, 94, {}, 2), {1});
    form->midiGenOut->setOnOff(false);
    cc = channelMessages(0xB0);
    // More messages may follow, so only a minimum is required. The first two are fixed in order:
    // 0x78 is All Sound Off, and 0x79 is Reset All Controllers.
    QVERIFY(cc.size() >= 2);
    QCOMPARE(cc.at(0), QByteArray("\xB2\x78\x00", 3));
    QCOMPARE(cc.at(1), QByteArray("\xB2\x79\x00", 3));
}

void TstPatchZone::links()
{
    openZone();
    PsDataContainer other(PS::PATCH);
    other.unlock();
    // Lowered so that filling this container sends nothing itself. Otherwise the check of
    // sent(236, {2}) below could not tell its traffic from that of the link.
    --other.m_sendCounter;
    other.setData(key(236, {2}), "30");
    other.setData(key(286, {2}), "C  3");
    m_zone->executePsDataSettingByLink(&other, key(236, {2}));
    m_zone->executePsDataSettingByLink(&other, key(286, {2}));
    QCOMPARE(unit(2)->form()->mixerPan->value(), 30);
    QCOMPARE(unit(1)->form()->mixerPan->value(), 64);
    QCOMPARE(stored(236, {2}), 30u);
    // A linked value is shown and stored here but not sent again, so the keyboard still has 64.
    QCOMPARE(sent(236, {2}), 64u);
    // The linked key range is ignored: part values follow a link, zone values do not.
    QCOMPARE(stored(286, {2}), 0u);

    PsDataContainer tone(PS::TONE);
    // Ties the tone container to part 1, so its changes belong to the second zone. The reverb send
    // of zone 1 stays at 40.
    tone.setPsRelationship(PS::Work, 1);
    tone.unlock();
    --tone.m_sendCounter;
    const QString rev = PsDataContainer::getKey(PS::TONE, 50, {}, 0);
    tone.setData(rev, "99");
    m_zone->executePsDataSettingByLink(&tone, rev);
    QCOMPARE(unit(1)->form()->mixerRevSend->value(), 99);
    QCOMPARE(unit(0)->form()->mixerRevSend->value(), 40);
    QCOMPARE(sent(238, {1}), 40u);

    // The button shows the tone number and the name on two lines. A linked rename may replace just
    // the second line.
    unit(1)->form()->toneNumButton->setText("U:001\nOld");
    const QString name = "  Grand Pno  ";
    // The name is stored one character code per index. Only the first 12 of the 13 characters are
    // stored, and the spaces at either end must not appear on the button.
    for (int i = 0; i < 12; ++i)
        tone.setData(PsDataContainer::getKey(PS::TONE, 0, {}, unsigned(i)),
                     QString::number(name.at(i).unicode()));
    // Passing the key of the first character is enough; the whole name is then read from the
    // container.
    m_zone->executePsDataSettingByLink(&tone, PsDataContainer::getKey(PS::TONE, 0, {}, 0));
    QCOMPARE(unit(1)->form()->toneNumButton->text(), QStringLiteral("U:001\nGrand Pno"));
}

void TstPatchZone::returnLevelFollowsResonance()
{
    openZone();
    QVERIFY(!unit(1)->isResonanceReturnVisible()); // nothing known yet
    setResonance(1, 0, 1);
    // A tone change in zone 3 is enough to make zone 1 ask again. Its damper resonance alone, with
    // string at 0, makes the level visible.
    m_container->setData(key(228, {3}), "5");
    QVERIFY(unit(1)->isResonanceReturnVisible());
    setResonance(1, 0, 0);
    m_container->setData(key(228, {1}), "6");
    QVERIFY(!unit(1)->isResonanceReturnVisible());
}

void TstPatchZone::rangeOrdering()
{
    openZone();
    auto *form = unit(0)->form();
    form->mixerKeyRangeHi->setCurrentIndex(60);
    form->mixerKeyRangeLow->setCurrentIndex(70);
    // The low end stops on the high end, and equal values are allowed here, unlike in the part
    // unit, where the ends are kept one note apart.
    QCOMPARE(form->mixerKeyRangeLow->currentIndex(), 60);
    QCOMPARE(stored(286, {0}), 60u);
    QCOMPARE(sent(286, {0}), 60u);
    form->mixerKeyRangeHi->setCurrentIndex(50);
    QCOMPARE(form->mixerKeyRangeHi->currentIndex(), 60);
    QCOMPARE(stored(287, {0}), 60u);

    form->mixerKeyRangeLow->setCurrentIndex(10);
    form->mixerKeyRangeHi->setCurrentIndex(20);
    // The low end is set first, while the high end is still at 20, so 30 is cut to 20. The high
    // end then moves to 40, which gives 20 to 40 and not 30 to 40.
    unit(0)->setZoneKeyRange(30, 40);
    QCOMPARE(stored(286, {0}), 20u);
    QCOMPARE(stored(287, {0}), 40u);
    QCOMPARE(sent(286, {0}), 20u);
}

void TstPatchZone::selectors()
{
    openZone();
    auto *form = unit(0)->form();
    // Armed before the click, because the click does not return while the dialog is open.
    answerSelector(true, 5);
    form->arpNumButton->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // The 100 preset arpeggios come first in the combined list, so row 5 of the user list is 100 +
    // 5 = 105.
    QCOMPARE(form->arpNumCombo->currentIndex(), 105);
    QCOMPARE(stored(316, {0}), 105u);
    answerSelector(true, 5);
    form->phraseNumButton->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Phrases have no presets ahead of the user entries, so here the row is the index itself.
    QCOMPARE(form->phraseNumCombo->currentIndex(), 5);

    form->arpNumCombo->setCurrentIndex(99);
    // The name is on the button's second line. Index 99 is the last preset, counted from 1 in the
    // text.
    QCOMPARE(form->arpNumButton->text().section('\n', 1), QStringLiteral("Preset 100"));

    // A preset tone picked for zone 1.
    answerSelector(false, 3);
    form->toneNumButton->click();
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(stored(228, {0}), 3u);
    QCOMPARE(sent(228, {0}), 3u);
}

// Fine tune keeps its attribute's range and centre, through the base paths.
void TstPatchZone::fineTuneUsesAttribute()
{
    openZone({{key(229, {1}), "600"}});
    auto *fine = unit(1)->form()->mixerFineTune;
    QCOMPARE(fine->value(), 600);
    QCOMPARE(fine->minimum(), 0);
    QCOMPARE(fine->maximum(), 1023);
    // Close to the centre of 512, so a value that had the centre subtracted on the way would
    // arrive as 18.
    fine->setValue(530);
    QCOMPARE(stored(229, {1}), 530u);
    QCOMPARE(sent(229, {1}), 530u);
    // A synchronised zone takes the same value, not 0.
    unit(1)->setSyncButtonState(true);
    unit(2)->setSyncButtonState(true);
    fine->setValue(520);
    QCOMPARE(stored(229, {2}), 520u);
}

// A tone change linked in from another stage setting reads the return level of this
// zone; without an answer the level stays.
void TstPatchZone::linkedToneChangeReadsOwnPart()
{
    openZone({{key(233, {2}), "50"}});
    // Three different values show where the level came from: 77 is this zone's own, 11 would mean
    // that zone 0 was read, and 50 that nothing was read.
    m_keyboard->setParameter(at(PS::PATCH, 233, {0}), {11});
    m_keyboard->setParameter(at(PS::PATCH, 233, {2}), {77});
    PsDataContainer other(PS::PATCH);
    other.unlock();
    --other.m_sendCounter;
    other.setData(key(228, {2}), "7");
    m_zone->executePsDataSettingByLink(&other, key(228, {2}));
    QCOMPARE(unit(2)->form()->toneNum->currentIndex(), 7);
    QCOMPARE(stored(228, {2}), 7u);
    QCOMPARE(unit(2)->form()->mixerResoRetLev->value(), 77);
    QCOMPARE(stored(233, {2}), 77u);
    // The linked tone is taken over without being sent, as with the other linked values.
    QVERIFY(sent(228, {2}) != 7u);

    // The keyboard leaves the return level's read unanswered.
    auto silent = std::make_shared<std::atomic<bool>>(true);
    // Returning true claims the message, so the simulator does not answer it. The responder stays
    // registered after this case, which is why it shares ownership of the flag and falls silent
    // once the flag is cleared.
    m_keyboard->addResponder([silent](KeyboardSimulator &, const QByteArray &msg) {
        // Read as unsigned, because a plain char may be negative. The length check in the
        // condition below comes first and keeps these accesses inside the message.
        const auto byte = [&msg](int i) { return unsigned(quint8(msg.at(i))); };
        return *silent && msg.size() > 20 && byte(5) == sysex::IPR && byte(6) == PS::PATCH
                && (byte(18) | byte(19) << 7) == 233;
    });
    other.setData(key(228, {2}), "8");
    // The read fails within this call, so the flag can be cleared right after it. The tone still
    // has to change to 8, while the level keeps the 77 from the answered read.
    m_zone->executePsDataSettingByLink(&other, key(228, {2}));
    *silent = false;
    QCOMPARE(unit(2)->form()->toneNum->currentIndex(), 8);
    QCOMPARE(unit(2)->form()->mixerResoRetLev->value(), 77);
    QCOMPARE(stored(233, {2}), 77u);
}

// A reload sets low before high: the ordering slots must not order a half-loaded range.
void TstPatchZone::reloadKeepsLoadedRange()
{
    const QStringList notes = nuv::velk::data::MidiNoteName::get();
    openZone({{key(286, {0}), notes[10]}, {key(287, {0}), notes[20]}});
    auto *form = unit(0)->form();
    QCOMPARE(form->mixerKeyRangeLow->currentIndex(), 10);
    QCOMPARE(form->mixerKeyRangeHi->currentIndex(), 20);
    m_container->lock();
    // Lets setData through although the container is locked, so the new range is in the container
    // while the widgets still show 10 to 20.
    m_container->m_lockOverride = true;
    m_container->setData(key(286, {0}), notes[68]);
    m_container->setData(key(287, {0}), notes[70]);
    m_container->m_lockOverride = false;
    m_container->unlock();
    // The reload sets the low end to 68 while the high widget still shows 20. If the ordering slot
    // acted on that, the low end would be pulled down to 20 and stored that way.
    m_zone->reload();
    QCOMPARE(form->mixerKeyRangeLow->currentIndex(), 68);
    QCOMPARE(form->mixerKeyRangeHi->currentIndex(), 70);
    QCOMPARE(stored(286, {0}), 68u);
    // The keyboard takes its ranges over when it paints, so it has to be painted before zoneLow is
    // compared.
    m_zone->keyboard()->grab();
    QCOMPARE(m_zone->keyboard()->zoneLow(0), 68);
}

BRIMLET_TEST_MAIN(TstPatchZone)
#include "tst_patchzone.moc"
