/*
 * Drives the phrase converter's setting panel through its form widgets and compares what the boxes
 * and event lists show with what Settings holds in memory and what lands in the PhraseConverter
 * group of its store. A test starts from an emptied group, builds a panel, calls reload() to fill
 * it, changes a widget and reads the group back once pending writes are done. The store is moved
 * into a temporary directory before anything is written. The last test stands apart: it sends
 * mouse events to a bare GrabbableListWidget to check scrolling with the right button.
 */
#include "GrabbableListWidget.h"
#include "PhraseConvertEvents.h"
#include "PhraseConverterSettingPanel.h"
#include "Settings.h"
#include "Styles.h"
#include "ui_PhraseConverterSettingPanel.h"

#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge;
using etc::PhraseConvertEvents;
using etc::Settings;
using gui::GrabbableListWidget;
using gui::PhraseConverterSettingPanel;

namespace {

// Returns the event ids in row order, so a comparison checks the sorting of a list as well as its
// contents.
QList<int> eventsOf(const QListWidget *list)
{
    QList<int> events;
    for (int row = 0; row < list->count(); ++row)
        events << list->item(row)->data(PhraseConverterSettingPanel::EventRole).toInt();
    return events;
}

// Searches by the stored id, not by the shown text. A null result means the event is not in this
// list, which is how a test sees that it has moved away; callers that select the item need it to
// be present.
QListWidgetItem *itemOf(QListWidget *list, PhraseConvertEvents::E event)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(PhraseConverterSettingPanel::EventRole).toInt() == event)
            return list->item(row);
    return nullptr;
}

// Finishes an edit of a spin box as the user does: type, then leave with Return.
void finishEdit(QSpinBox *box, int value)
{
    // setValue() does not emit editingFinished, so the signal has to follow by hand or the panel
    // would never see the edit as finished.
    box->setValue(value);
    Q_EMIT box->editingFinished();
}

} // namespace

class TestPhraseConverterSettingPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void emptyGroupShowsDefaults();
    void measureBoxesFollowTheKinds_data();
    void measureBoxesFollowTheKinds();
    void fromMeasureAboveToRaisesTo();
    void toMeasureBelowFromLowersFrom();
    void movingEventsStoresTheBlockedSet();
    void moveWithNothingSelectedStoresAgain();
    void storedValuesOutOfRange();
    void channelAndKindsAreStored();
    void rightButtonDragScrolls();

private:
    // Replaces the group in the store and reads the store again.
    void store(const QVariantMap &values);
    // What the panel's saves have written by now.
    QVariant stored(const QString &key) const
    {
        // Saves run on a writer of their own. Without this wait the read could still give the
        // value from before the edit.
        Settings::get()->finishWrites();
        return Settings::get()->m_settings->value(QStringLiteral("PhraseConverter/") + key);
    }
    // Raw access without the wait that stored() makes. After an edit, call stored() first, or the
    // answer may be out of date.
    QSettings *settingsStore() const { return Settings::get()->m_settings; }

    // Holds the settings file for the whole run; the directory is deleted with the test object.
    QTemporaryDir m_config;
};

void TestPhraseConverterSettingPanel::initTestCase()
{
    QVERIFY(m_config.isValid());
    // Has to be set before the first Settings::get() below, because QSettings settles its file
    // path when it is constructed.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    // The tests remove a whole group from the store. If the file were not under the temporary
    // directory, this check fails and Qt Test runs none of them.
    QVERIFY(Settings::get()->m_settings->fileName().startsWith(m_config.path()));
}

void TestPhraseConverterSettingPanel::init()
{
    // Runs before each test and each data row. With no keys left, Settings falls back to its
    // defaults; tests that need other values call store() again.
    store({});
}

void TestPhraseConverterSettingPanel::store(const QVariantMap &values)
{
    // A save still on the settings' writer would land over the group.
    Settings::get()->finishWrites();
    QSettings *s = settingsStore();
    // Keys left by the previous test must go first, since those missing from the given values are
    // meant to be absent, not stale.
    s->remove(QStringLiteral("PhraseConverter"));
    s->beginGroup(QStringLiteral("PhraseConverter"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        s->setValue(it.key(), it.value());
    s->endGroup();
    s->sync();
    // Brings the members of Settings in line with the file; a panel's reload() would otherwise
    // show the values of the test before.
    Settings::get()->load();
}

void TestPhraseConverterSettingPanel::emptyGroupShowsDefaults()
{
    PhraseConverterSettingPanel panel;
    auto *ui = panel.form();
    // Built state: every event passes, both range kinds at their first item.
    QCOMPARE(ui->from->currentText(), QStringLiteral("Beginning of the Song"));
    QCOMPARE(ui->to->currentText(), QStringLiteral("End of the Song"));
    QCOMPARE(ui->passingEvents->count(), 104);
    QVERIFY(ui->fromMeasure->isHidden());
    QVERIFY(ui->toMeasure->isHidden());
    QVERIFY(!settingsStore()->contains(QStringLiteral("PhraseConverter/From")));

    // The default kinds differ from the items a new form starts with, so the texts below prove
    // that reload() set both boxes. Channels are stored as an index from 0 and shown from 1: index
    // 0 reads "1" and index 15 reads "16".
    panel.reload();
    QCOMPARE(ui->channel->currentText(), QStringLiteral("1"));
    QCOMPARE(ui->channel->count(), 16);
    QCOMPARE(ui->channel->itemText(15), QStringLiteral("16"));
    QCOMPARE(ui->from->currentText(), QStringLiteral("1st Note"));
    QCOMPARE(ui->to->currentText(), QStringLiteral("Last Event"));
    QVERIFY(ui->fromMeasure->isHidden());
    QVERIFY(ui->toMeasure->isHidden());
    QCOMPARE(ui->fromMeasure->value(), 1);
    QCOMPARE(ui->toMeasure->value(), 9999);
    QList<int> all;
    // Ids run from 0 to 103 without gaps, and the untouched passing list holds them in that order.
    for (int e = 0; e < 104; ++e)
        all << e;
    QCOMPARE(eventsOf(ui->passingEvents), all);
    QCOMPARE(ui->blockingEvents->count(), 0);
    QCOMPARE(ui->passingEvents->item(0)->text(), PhraseConvertEvents::toDisplayText(PhraseConvertEvents::Note));
    QCOMPARE(ui->passingEvents->font().family(), gui::fixedWidthFont().family());
    // Reloading stores nothing.
    QVERIFY(!settingsStore()->contains(QStringLiteral("PhraseConverter/From")));
    QVERIFY(!settingsStore()->contains(QStringLiteral("PhraseConverter/Channel")));
}

void TestPhraseConverterSettingPanel::measureBoxesFollowTheKinds_data()
{
    // The columns from and to are combo box indexes. Index 3 of from and index 2 of to are the
    // "Selected Measure" kinds, the ones that show their measure box.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("fromShown");
    QTest::addColumn<bool>("toShown");
    QTest::newRow("both selected measures") << 3 << 2 << true << true;
    QTest::newRow("beginning, end") << 0 << 0 << false << false;
    QTest::newRow("1st event, last event") << 2 << 1 << false << false;
    QTest::newRow("from measure only") << 3 << 0 << true << false;
    QTest::newRow("to measure only") << 1 << 2 << false << true;
}

void TestPhraseConverterSettingPanel::measureBoxesFollowTheKinds()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, fromShown);
    QFETCH(bool, toShown);
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    // Both boxes are brought into view first, so that a row with another kind has to hide them
    // again. In the row 3, 2 the second pair of calls changes nothing, and the stored values come
    // from this first pair.
    ui->from->setCurrentIndex(3);
    ui->to->setCurrentIndex(2);
    ui->from->setCurrentIndex(from);
    ui->to->setCurrentIndex(to);
    QCOMPARE(!ui->fromMeasure->isHidden(), fromShown);
    QCOMPARE(!ui->toMeasure->isHidden(), toShown);
    QCOMPARE(stored("From").toInt(), from);
    QCOMPARE(stored("To").toInt(), to);
}

void TestPhraseConverterSettingPanel::fromMeasureAboveToRaisesTo()
{
    // The range is measures 1 to 10. Raising the start to 20 would put it past the end, so the end
    // box follows to 20. Just the edited side is saved: the store and m_phraseToMeasure keep 10.
    store({{"From", 3}, {"FromMeasure", 1}, {"To", 2}, {"ToMeasure", 10}});
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    finishEdit(ui->fromMeasure, 20);
    QCOMPARE(ui->toMeasure->value(), 20);
    QCOMPARE(stored("From").toInt(), 3);
    QCOMPARE(stored("FromMeasure").toInt(), 20);
    QCOMPARE(stored("ToMeasure").toInt(), 10);
    QCOMPARE(Settings::get()->m_phraseToMeasure, 10);
}

void TestPhraseConverterSettingPanel::toMeasureBelowFromLowersFrom()
{
    // The mirrored case: an end of 5 lies below the start of 8, so the start box drops to 5 while
    // the stored start stays 8.
    store({{"From", 3}, {"FromMeasure", 8}, {"To", 2}, {"ToMeasure", 100}});
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    finishEdit(ui->toMeasure, 5);
    QCOMPARE(ui->fromMeasure->value(), 5);
    QCOMPARE(stored("To").toInt(), 2);
    QCOMPARE(stored("ToMeasure").toInt(), 5);
    QCOMPARE(stored("FromMeasure").toInt(), 8);
}

void TestPhraseConverterSettingPanel::movingEventsStoresTheBlockedSet()
{
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    // The sum of an enumerator and 7 is an int, so it is cast back to the enum type for itemOf()
    // and the set below.
    const auto cc007 = PhraseConvertEvents::E(PhraseConvertEvents::CC000 + 7);
    QSignalSpy changed(&panel, &PhraseConverterSettingPanel::eventFilterSettingChanged);
    // Selected from the bottom up: the blocking list still ends in event order.
    itemOf(ui->passingEvents, cc007)->setSelected(true);
    itemOf(ui->passingEvents, PhraseConvertEvents::Note)->setSelected(true);
    ui->addBlocking->click();
    // Two events moved by one click give one signal, not one for each event.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(eventsOf(ui->blockingEvents), (QList<int> {PhraseConvertEvents::Note, cc007}));
    QCOMPARE(ui->passingEvents->count(), 102);
    QVERIFY(!itemOf(ui->passingEvents, cc007));
    const QString text = stored("BlockingEvents").toString();
    // The blocked events are kept in a QSet, which has no fixed order, so either order of the
    // names is right. A comma follows the last name too.
    QVERIFY2(text == "CC007,Note," || text == "Note,CC007,", qPrintable(text));
    QCOMPARE(Settings::get()->m_phraseBlockingEvents,
             (QSet<PhraseConvertEvents::E> {PhraseConvertEvents::Note, cc007}));

    // Back again: passing list whole and in order, nothing blocked.
    ui->blockingEvents->selectAll();
    ui->removeBlocking->click();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(ui->passingEvents->count(), 104);
    // In a whole, ordered list the row number equals the event id. An event put back at the end
    // would shift the rows after its old place, and row 8 would no longer hold 8.
    QCOMPARE(eventsOf(ui->passingEvents).mid(8, 3), (QList<int> {8, 9, 10}));
    QCOMPARE(stored("BlockingEvents").toString(), QString());
}

void TestPhraseConverterSettingPanel::moveWithNothingSelectedStoresAgain()
{
    store({{"BlockingEvents", "PitchBend,"}});
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    // Confirms that the key is absent beforehand; finding it after the click then shows that the
    // save wrote it.
    QVERIFY(!settingsStore()->contains(QStringLiteral("PhraseConverter/Channel")));
    QSignalSpy changed(&panel, &PhraseConverterSettingPanel::eventFilterSettingChanged);
    ui->addBlocking->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(stored("BlockingEvents").toString(), QStringLiteral("PitchBend,"));
    // The save writes the whole store.
    QVERIFY(settingsStore()->contains(QStringLiteral("PhraseConverter/Channel")));
    QCOMPARE(eventsOf(ui->blockingEvents), QList<int> {PhraseConvertEvents::PitchBend});
}

void TestPhraseConverterSettingPanel::storedValuesOutOfRange()
{
    // Kinds past the end of their box show its last item, while channel 20 and the measures 10000
    // and 0 each show as 1. The empty entry between the two commas is skipped, which leaves two
    // blocked events and 104 - 2 = 102 passing ones.
    store({{"From", 7}, {"To", 9}, {"Channel", 20}, {"ToMeasure", 10000}, {"FromMeasure", 0},
           {"BlockingEvents", "CC007,,Note,"}});
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    QCOMPARE(ui->from->currentText(), QStringLiteral("Selected Measure"));
    QCOMPARE(ui->to->currentText(), QStringLiteral("Selected Measure"));
    QVERIFY(!ui->fromMeasure->isHidden());
    QVERIFY(!ui->toMeasure->isHidden());
    QCOMPARE(ui->channel->currentText(), QStringLiteral("1"));
    QCOMPARE(ui->toMeasure->value(), 1);
    QCOMPARE(ui->fromMeasure->value(), 1);
    const auto cc007 = PhraseConvertEvents::CC000 + 7;
    QCOMPARE(eventsOf(ui->blockingEvents), (QList<int> {PhraseConvertEvents::Note, cc007}));
    QCOMPARE(ui->passingEvents->count(), 102);
    // The channel outside the list stays stored until another channel is chosen.
    QCOMPARE(Settings::get()->m_phraseChannel, 20);
    QCOMPARE(stored("Channel").toInt(), 20);
    ui->channel->setCurrentIndex(4);
    QCOMPARE(stored("Channel").toInt(), 4);
}

void TestPhraseConverterSettingPanel::channelAndKindsAreStored()
{
    PhraseConverterSettingPanel panel;
    panel.reload();
    auto *ui = panel.form();
    ui->channel->setCurrentIndex(15);
    QCOMPARE(stored("Channel").toInt(), 15);
    // Choosing a kind saves its measure along with it, even though the measure box is hidden for
    // this kind.
    ui->from->setCurrentIndex(2);
    QCOMPARE(stored("From").toInt(), 2);
    QCOMPARE(stored("FromMeasure").toInt(), 1);
    ui->to->setCurrentIndex(0);
    QCOMPARE(stored("To").toInt(), 0);
    QCOMPARE(stored("ToMeasure").toInt(), 9999);

    // A fresh panel shows what was stored.
    PhraseConverterSettingPanel again;
    again.reload();
    QCOMPARE(again.form()->channel->currentText(), QStringLiteral("16"));
    QCOMPARE(again.form()->from->currentText(), QStringLiteral("1st Event"));
    QCOMPARE(again.form()->to->currentText(), QStringLiteral("End of the Song"));
}

void TestPhraseConverterSettingPanel::rightButtonDragScrolls()
{
    GrabbableListWidget list;
    // Scrolling by pixels makes the bar's value a distance that can be compared with the mouse
    // movement.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The rows must overflow the 120 pixel height, or the bar would have no range to move in.
    for (int i = 0; i < 200; ++i)
        list.addItem(QString::number(i));
    list.resize(140, 120);
    // Set after construction so that the last cursor check can tell the two apart: the release
    // must bring back the arrow, not this shape.
    list.setCursor(Qt::IBeamCursor);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The mixin keeps the cursor of its construction: the arrow.
    QWidget *viewport = list.viewport();
    const QPoint start(60, 100);
    // The real pointer moves along with the event, so that a handler reading QCursor::pos() and
    // one reading the event find the same place.
    QCursor::setPos(viewport->mapToGlobal(start));
    QMouseEvent press(QEvent::MouseButtonPress, start, viewport->mapToGlobal(start),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    const QPoint to(60, 40);
    QCursor::setPos(viewport->mapToGlobal(to));
    // A move event has no button of its own; the held right button is given in the set of pressed
    // buttons.
    QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // The pointer went up from y 100 to y 40, so the content follows by 60 pixels and the bar goes
    // from 0 to 60.
    QCOMPARE(list.verticalScrollBar()->value(), 60);
    QCOMPARE(list.cursor().shape(), Qt::OpenHandCursor);
    QMouseEvent release(QEvent::MouseButtonRelease, to, viewport->mapToGlobal(to),
                        Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
    QCOMPARE(list.cursor().shape(), Qt::ArrowCursor);

    // A left-button drag does not scroll.
    list.verticalScrollBar()->setValue(0);
    QMouseEvent leftMove(QEvent::MouseMove, start, viewport->mapToGlobal(start), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &leftMove);
    QCOMPARE(list.verticalScrollBar()->value(), 0);
}

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not in a header.
BRIMLET_TEST_MAIN(TestPhraseConverterSettingPanel)
#include "tst_phraseconvertersettingpanel.moc"
