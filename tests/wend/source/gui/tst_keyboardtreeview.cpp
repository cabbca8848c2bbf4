/*
 * Drives a KeyboardTreeView against a simulated keyboard and checks what its rows show, which
 * messages reach the keyboard and which signals and message boxes come out. One communicator,
 * simulator and message recorder live for the whole run, so init restores that shared state before
 * a case and cleanup drains the command queue after it. A typical case fills m_areas, calls
 * showPhrases for a list whose first rows are read, acts on the view, waits on a signal spy, then
 * calls settle before it looks at rows or counts messages. File reads, commands and their results
 * are asynchronous, so the checks depend on these waits and their order.
 */
#include "DataCategory.h"
#include "FileCalls.h"
#include "GenericChecker.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "KeyboardTreeView.h"
#include "MimeData.h"
#include "ModalAnswerer.h"
#include "SendDataChecker.h"
#include "SignalWait.h"
#include "SysExMessage.h"
#include "UserDataFixtures.h"
#include "WaitingNotifierWindow.h"

#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge;
using comm::AreaData;
using comm::CategoryMemoryCommandResult;
using comm::CommandErrorCode;
using data::KeyboardInfo;
using gui::KeyboardTreeView;
namespace PS = lodge::sysex::PS;

// Qt Test runs the private slots in the order they are declared, all on one object. A slot ending
// in _data supplies the rows for the slot of the same name, which then runs once per row.
class TestKeyboardTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before each case and also before each data row, so rows of one case do not see each
    // other's areas or messages.
    void init();
    void cleanup();
    // The communicator goes here, while the simulator members still exist; those are destroyed
    // only with the test object.
    void cleanupTestCase() { delete m_communicator; }

    void readsTheRowsAroundTheView();
    void reloadDropsWaitingReads();
    void retryBudget();
    void communicationErrorBoxHoldsNoResult();
    void memoryBar_data();
    void memoryBar();
    void memoryBarFromTheKeyboard();
    void memoryOfAListLeftIsNotShown();
    void queuedRowKeptAcrossReload();

    void dropFillsRowsDownToTheLast();
    void tooLargeFileIsNotSent();
    void twoSendsEndWithOneBatchEnd();
    void failureCancelsTheRestOfTheBatch();
    void lateHandlersEndTheBatchOnce_data();
    void lateHandlersEndTheBatchOnce();
    void closedListLeavesNoBatchBehind();
    void replaceQuestionKeepsTheSessionAlive();
    void clearsSelectedRowsInOrder();
    void dragsCarryFilledAreasOnly();
    void droppedFileReadOffTheGuiThread_data();
    void droppedFileReadOffTheGuiThread();

private:
    // The folder is shared by the whole run, so cases use file names of their own or rewrite the
    // file before using it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // A list of phrases on a 400 x 300 viewport, its first rows read.
    void showPhrases(KeyboardTreeView &view);
    void settle(KeyboardTreeView &view);
    // Texts of the name column for rows first to last, both included.
    QStringList names(KeyboardTreeView &view, int first, int last) const;
    // init clears the simulator's log, so a count covers the running case alone.
    int count(sysex::Action action) const { return m_keyboard.receivedCount(action); }
    // The caller owns the result; the cases hold it in a QScopedPointer.
    data::MimeData *files(const QStringList &paths);

    QTemporaryDir m_dir;
    test::KeyboardSimulator m_keyboard;
    test::SimulatedAreas m_areas;
    // Takes references to the two members above. Members are initialised in declaration order, so
    // it has to stay below them.
    test::SimulatedBulkKeyboard m_bulk {m_keyboard, m_areas};
    comm::KeyboardCommunicator *m_communicator = nullptr;
    fixtures::MessageRecorder m_messages;
    // showPhrases installs this as the view's replaceChecker; the case about the replace question
    // swaps in one that asks.
    etc::AlwaysYesChecker m_yes {nullptr};
};

void TestKeyboardTreeView::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the cases, which is why they use
    // m_communicator without testing it.
    m_communicator = fixtures::plugSimulatedKeyboard(m_keyboard, m_areas);
    QVERIFY(m_communicator);
    m_messages.install();
}

void TestKeyboardTreeView::init()
{
    // One area for each of the 1000 phrase rows, so whatever an earlier case stored or sent is
    // gone.
    for (unsigned n = 0; n < 1000; ++n)
        m_areas.removeArea(PS::PHRASEDIR, PS::User, n);
    m_areas.setAvailableSize(PS::PHRASEDIR, 100000);
    // Total first, then what is free: 44572 of 1044572 bytes are in use by default.
    m_areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1000000);
    m_areas.setBulkEnabled(true);
    m_bulk.reset();
    // A failed check returns from a case at once, past the line that ends its fault, so the fault
    // is lifted here too.
    m_keyboard.setPersistentFault({});
    m_keyboard.clearLog();
    m_messages.clear();
}

void TestKeyboardTreeView::cleanup()
{
    // Cleared first, so that the read below waits for the running command only and not for
    // everything queued behind it.
    m_communicator->commandQueue().clear();
    // Let what still runs finish before the next case counts messages.
    bool ok = false;
    // A blocking read takes its turn behind the command under way. Only the waiting matters, so
    // the answer is not looked at.
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
}

// Brings the list to rest: starts the due reads, waits until no area is pending, then lets results
// already posted take effect. A timeout in here fails the test but returns from this helper only,
// so the calling case still runs on.
void TestKeyboardTreeView::settle(KeyboardTreeView &view)
{
    // The rest timer restarts at every paint; reading now is what it does at rest.
    QMetaObject::invokeMethod(&view, "areaDataLoadTimerSlot");
    QTRY_VERIFY_WITH_TIMEOUT(view.pendingAreas().isEmpty(), 30000);
    // An empty pending list speaks for area reads alone. The blocking read also waits for other
    // commands queued before it, and processEvents delivers what they posted to this thread.
    bool ok = false;
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
    QCoreApplication::processEvents();
}

// The visible rows decide what is read, so the view gets its size and is shown before reload. The
// communicator has to be set before reload as well, since the reads go through it.
void TestKeyboardTreeView::showPhrases(KeyboardTreeView &view)
{
    view.communicator = m_communicator;
    view.replaceChecker = &m_yes;
    view.resize(400, 300);
    view.show();
    view.reload(data::phraseDataCategory());
    settle(view);
}

// Column 0 holds the row number, column 1 the name and column 2 the size. The rows must exist,
// because item() returns null past the end; with first above last the list is empty.
QStringList TestKeyboardTreeView::names(KeyboardTreeView &view, int first, int last) const
{
    QStringList list;
    for (int r = first; r <= last; ++r)
        list << view.itemModel()->item(r, 1)->text();
    return list;
}

data::MimeData *TestKeyboardTreeView::files(const QStringList &paths)
{
    auto *mime = new data::MimeData(nullptr);
    mime->filePaths = paths;
    return mime;
}

// A name cell tells three states apart: LoadingText for a row not read yet, an empty text for a
// row read and found without an area, and the name for a filled one. The checks use this to find
// where reading stopped.
void TestKeyboardTreeView::readsTheRowsAroundTheView()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 2, {QStringLiteral("Two"), 1234, {}});
    KeyboardTreeView view;
    view.communicator = m_communicator;
    view.resize(400, 300);
    view.show();
    view.reload(data::phraseDataCategory());
    // Placeholders first, every row.
    QCOMPARE(view.itemModel()->rowCount(), 1000);
    QCOMPARE(names(view, 0, 0), QStringList {KeyboardTreeView::LoadingText});
    QCOMPARE(view.itemModel()->item(5, 0)->text(), QStringLiteral("005"));
    // reload itself asks for no area; the reads start only when the rest timer fires.
    QVERIFY(view.pendingAreas().isEmpty());
    // Read once the list has come to rest.
    QTRY_VERIFY_WITH_TIMEOUT(view.itemModel()->item(2, 1)->text() == QLatin1String("Two"), 30000);
    settle(view);

    // The point lies just below the viewport, so this is the row at its lower edge. Reading goes
    // five rows past it: with bottom at 12, row 17 is read and row 18 still loads.
    const int bottom = view.indexAt(QPoint(0, view.viewport()->height())).row();
    QVERIFY(bottom > 5);
    QCOMPARE(names(view, 2, 2), QStringList {"Two"});
    // The size is kept as a plain number under SizeRole, apart from the text shown in the cell.
    QCOMPARE(view.itemModel()->item(2, 2)->data(KeyboardTreeView::SizeRole).toInt(), 1234);
    QVERIFY(!view.itemModel()->item(2, 2)->text().isEmpty());
    QCOMPARE(names(view, bottom + 5, bottom + 5), QStringList {QString()});
    QCOMPARE(names(view, bottom + 6, bottom + 6), QStringList {KeyboardTreeView::LoadingText});

    // Scrolled down: five rows above the new top are read, the gap above stays loading.
    view.scrollTo(view.itemModel()->index(40, 0), QAbstractItemView::PositionAtTop);
    settle(view);
    const int top = view.indexAt(QPoint(0, 0)).row();
    // Leaves two rows of play in where the scroll lands; the checks below start from the row
    // really at the top. With top at 40, row 35 is read and row 34 is not.
    QVERIFY(top >= 38);
    QCOMPARE(names(view, top - 5, top - 5), QStringList {QString()});
    QCOMPARE(names(view, top - 6, top - 6), QStringList {KeyboardTreeView::LoadingText});
}

// A reload (another category, or the same one after a change on the keyboard) drops
// the reads of the list before it: the reply of a read still under way never lands on
// the new list, whose row it names is not read yet.
void TestKeyboardTreeView::reloadDropsWaitingReads()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 25, {QStringLiteral("Phrase"), 100, {}});
    KeyboardTreeView view;
    showPhrases(view);
    // The case needs row 25 to lie beyond the first screen and its five extra rows; otherwise it
    // would be read already.
    QCOMPARE(names(view, 25, 25), QStringList {KeyboardTreeView::LoadingText});
    // Rows 25 on are read from a scroll at a slow keyboard: row 25's read is under way,
    // the others wait behind it.
    m_keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
    // Taken before the scroll, so that a larger count later proves a read has really gone out to
    // the slow keyboard.
    const int sent = m_keyboard.receivedMessages().size();
    view.scrollTo(view.itemModel()->index(30, 0), QAbstractItemView::PositionAtTop);
    // Three conditions together set the scene: row 25 is asked for, a message is on its way, and
    // more reads wait in the Normal queue. Reloading sooner could leave nothing under way to be
    // dropped.
    QTRY_VERIFY(view.pendingAreas().contains(25));
    QTRY_VERIFY(m_keyboard.receivedMessages().size() > sent);
    QVERIFY(!m_communicator->commandQueue().isEmpty(comm::CommandQueue::Normal));
    // The list is shown again from its top.
    view.scrollToTop();
    view.reload(data::phraseDataCategory());
    m_keyboard.setPersistentFault({});
    // The old read's reply comes before those of the new list's top rows.
    settle(view);
    // Had the old reply landed on the new list, this row would say "Phrase".
    QCOMPARE(names(view, 25, 25), QStringList {KeyboardTreeView::LoadingText});
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 25);
}

// The fifth failed read of the list, a read nobody asked for, says "Communication Error":
// the box used to wait in a loop of its own, inside which every other result landed. It
// is shown, not waited in: a result queued behind it is applied by the main loop while
// the box is up, the handler that showed it having returned.
void TestKeyboardTreeView::communicationErrorBoxHoldsNoResult()
{
    KeyboardTreeView view;
    showPhrases(view);
    gui::MessageDialog::setEnabled(true);
    // A failed check leaves the function early, so a guard turns the boxes off again for the cases
    // that follow.
    const auto quiet = qScopeGuard([] { gui::MessageDialog::setEnabled(false); });
    ModalAnswerer answerer(QMessageBox::Ok);
    // Keeps the box up for a few polls before it is answered, so the queued calls below run while
    // it is still on screen.
    answerer.holdPolls = 5;
    // Builds the result of an area read by hand. An empty name stands for an area that does not
    // exist, as the failed reads below use it.
    const auto reply = [](unsigned area, CommandErrorCode::T error, const QString &name) {
        AreaData data;
        data.errorCode = error;
        data.category = PS::PHRASEDIR;
        data.number = area;
        data.exists = !name.isEmpty();
        data.name = name;
        data.size = 10;
        return QVariant::fromValue(data);
    };
    // Called from the view's own thread, the slot runs directly, so all five failures are handled
    // when the loop ends and the message can be checked at once.
    for (unsigned area = 900; area < 905; ++area)
        QMetaObject::invokeMethod(&view, "onFinishAreaDataLoad",
                                  Q_ARG(QVariant, reply(area, CommandErrorCode::CommunicationError,
                                                        QString())));
    QCOMPARE(m_messages.types, QList<int> {gui::MessageDialog::Type::CommunicationError});
    // Another read's answer, and a mark of the loop it is applied in, behind the box.
    QMetaObject::invokeMethod(&view, "onFinishAreaDataLoad", Qt::QueuedConnection,
                              Q_ARG(QVariant, reply(1, CommandErrorCode::NoError,
                                                    QStringLiteral("Late"))));
    // -1 means the lambda has not run yet. Both queued calls go to the same view and are delivered
    // in posting order, so the lambda runs after the late result is applied.
    int loopLevel = -1;
    bool boxUp = false;
    QMetaObject::invokeMethod(
            &view,
            [&] {
                loopLevel = QThread::currentThread()->loopLevel();
                boxUp = QApplication::activeModalWidget() != nullptr;
            },
            Qt::QueuedConnection);
    QTRY_VERIFY(loopLevel >= 0);
    // QTRY_VERIFY processes events without starting an event loop, so a call delivered from here
    // sees level 0. A box waiting in a loop of its own would deliver it at level 1.
    QCOMPARE(loopLevel, 0);
    QVERIFY(boxUp);
    QCOMPARE(names(view, 1, 1), QStringList {"Late"});
    QTRY_COMPARE(answerer.texts, QStringList {"Communication Error"});
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Four failed reads of a list are retried in silence; the fifth gives up, reports once and marks
// the rows that were never read. Rows already read keep their text.
void TestKeyboardTreeView::retryBudget()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 0, {QStringLiteral("First"), 100, {}});
    KeyboardTreeView view;
    showPhrases(view);
    // Hands the view a failed read as if the communicator had answered, so no real fault is needed
    // on the keyboard.
    auto fail = [&view](unsigned area) {
        AreaData reply;
        reply.errorCode = CommandErrorCode::CommunicationError;
        reply.category = PS::PHRASEDIR;
        reply.number = area;
        QMetaObject::invokeMethod(&view, "onFinishAreaDataLoad",
                                  Q_ARG(QVariant, QVariant::fromValue(reply)));
    };
    // Areas 900 to 903 make four failures, one short of the limit, so no message may appear yet.
    for (unsigned area = 900; area < 904; ++area)
        fail(area);
    QCOMPARE(view.retryCount(), 4);
    QCOMPARE(m_messages.types.size(), 0);
    settle(view);
    // The retries were read again for real.
    QCOMPARE(names(view, 900, 903), (QStringList {QString(), QString(), QString(), QString()}));

    fail(950);
    QCOMPARE(m_messages.types, QList<int> {gui::MessageDialog::Type::CommunicationError});
    // Not only the failed row 950 is marked: 951 and 999, which were still loading, change to
    // ErrorText too, while row 0 keeps its name.
    QCOMPARE(names(view, 950, 951), (QStringList {KeyboardTreeView::ErrorText, KeyboardTreeView::ErrorText}));
    QCOMPARE(names(view, 999, 999), QStringList {KeyboardTreeView::ErrorText});
    QCOMPARE(names(view, 0, 0), QStringList {"First"});

    // After the list has given up, one more failure marks its own row and nothing else: no second
    // message, and row 1 stays as it was read.
    fail(0);
    QCOMPARE(m_messages.types.size(), 1);
    QCOMPARE(names(view, 0, 1), (QStringList {KeyboardTreeView::ErrorText, QString()}));
}

// The fixed 44000 bytes are taken off both numbers, which leaves 1044572 - 44000 = 1000572 for the
// user. Half of that, 500286, gives 50. One stored byte already shows as 1, a full memory stops at
// 99, and a use below the fixed share gives 0 and not a negative value.
void TestKeyboardTreeView::memoryBar_data()
{
    // Phrase: 1000 areas of 44 bytes each are not the user's.
    QTest::addColumn<int>("used");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("nothing stored") << 44000 << 1044572 << 0;
    QTest::newRow("one byte") << 44001 << 1044572 << 1;
    QTest::newRow("half") << 44000 + 500286 << 1044572 << 50;
    QTest::newRow("full") << 1044572 << 1044572 << 99;
    QTest::newRow("below the fixed share") << 100 << 1044572 << 0;
}

void TestKeyboardTreeView::memoryBar()
{
    QFETCH(int, used);
    QFETCH(int, total);
    QFETCH(int, percent);
    KeyboardTreeView view;
    // Set directly in place of a reload, so no read starts and the result handed in below is the
    // only one the view gets.
    view.displayedCategory = data::phraseDataCategory();
    QSignalSpy current(&view, SIGNAL(notifyCategoryCurrentMemory(int)));
    QSignalSpy ok(&view, SIGNAL(notifyCategoryMemoryOk()));
    QSignalSpy maximum(&view, SIGNAL(notifyCategoryTotalMemory(int)));
    const CategoryMemoryCommandResult result {CommandErrorCode::NoError, used, total, PS::PHRASEDIR};
    QMetaObject::invokeMethod(&view, "onFinishCategoryMemoryLoad",
                              Q_ARG(QVariant, QVariant::fromValue(result)));
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.first().first().toInt(), percent);
    // The bar runs from 0 to 100 whatever the byte total is, because the view has turned the use
    // into a percentage.
    QCOMPARE(maximum.last().first().toInt(), 100);
    QCOMPARE(ok.size(), 1);
}

void TestKeyboardTreeView::memoryBarFromTheKeyboard()
{
    // The second number is the free size, so 44000 + 250143 bytes are used. Without the fixed
    // share that is 250143 of 1000572, exactly 25 percent.
    m_areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1044572 - 44000 - 250143);
    KeyboardTreeView view;
    view.communicator = m_communicator;
    QSignalSpy visible(&view, SIGNAL(notifyMemoryDisplayRequired(bool)));
    QSignalSpy current(&view, SIGNAL(notifyCategoryCurrentMemory(int)));
    view.reload(data::phraseDataCategory());
    QTRY_COMPARE(current.size(), 1);
    QCOMPARE(current.first().first().toInt(), 25);
    QCOMPARE(visible.last().first().toBool(), true);
    // Other categories hide the bar and read nothing.
    view.reload(data::songDataCategory());
    // No events are processed after reload, so the bar must be hidden within the call itself.
    QCOMPARE(visible.last().first().toBool(), false);
}

// The memory read of a list left while it is under way (a slow keyboard, another
// category chosen) never shows on the list after it.
void TestKeyboardTreeView::memoryOfAListLeftIsNotShown()
{
    m_areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1044572 - 44000 - 250143);
    KeyboardTreeView view;
    view.communicator = m_communicator;
    QSignalSpy visible(&view, SIGNAL(notifyMemoryDisplayRequired(bool)));
    QSignalSpy current(&view, SIGNAL(notifyCategoryCurrentMemory(int)));
    QSignalSpy ok(&view, SIGNAL(notifyCategoryMemoryOk()));
    m_keyboard.setPersistentFault({test::KeyboardSimulator::Fault::Delay, 300});
    const int sent = m_keyboard.receivedMessages().size();
    view.reload(data::phraseDataCategory());
    // The memory read has to be on its way before the category changes; a read still waiting in
    // the queue would be a different case.
    QTRY_VERIFY(m_keyboard.receivedMessages().size() > sent);
    view.reload(data::songDataCategory());
    // Lifted once the read is out, so the reads after it are not slowed.
    m_keyboard.setPersistentFault({});
    // Behind the read under way, whose answer is posted by the time this returns.
    bool read = false;
    m_communicator->receiveParameter(&read, PS::SYSTEM, 0);
    QVERIFY(read);
    // The late answer is now delivered to the view. Without this the zero counts below would hold
    // just because nobody had handled it.
    QCoreApplication::processEvents();
    QCOMPARE(current.size(), 0);
    QCOMPARE(ok.size(), 0);
    QCOMPARE(visible.last().first().toBool(), false);
}

void TestKeyboardTreeView::queuedRowKeptAcrossReload()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 7, {QStringLiteral("Seven"), 100, {}});
    KeyboardTreeView view;
    showPhrases(view);
    // Marks the row as waiting for a send without sending anything, so the mark can be followed
    // through a reload on its own.
    view.sealArea(7);
    view.reload();
    settle(view);
    // Rows 6 and 8 were read again and are empty; row 7 keeps its mark although the keyboard holds
    // an area there.
    QCOMPARE(names(view, 6, 8), (QStringList {QString(), KeyboardTreeView::QueuedText, QString()}));
    // Rows waiting for a send refuse drops.
    QVERIFY(view.isDragIgnoreIndex(view.itemModel()->index(7, 1)));
    QVERIFY(!view.isDragIgnoreIndex(view.itemModel()->index(8, 1)));
    // The end of the session lifts the mark, and the row is read afresh, which brings back
    // "Seven".
    view.procForBulkSessionIsEndWithNoError();
    settle(view);
    QCOMPARE(names(view, 7, 7), QStringList {"Seven"});
}

void TestKeyboardTreeView::dropFillsRowsDownToTheLast()
{
    QStringList paths;
    // Each file is filled with its own letter, so the data found in an area later tells which file
    // went there.
    for (char c : {'a', 'b', 'c'}) {
        paths << path(QStringLiteral("%1.ZPH").arg(c));
        QVERIFY(fixtures::writeFile(paths.last(), fixtures::phraseImage(64, c)));
    }
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy registered(&view, SIGNAL(newCommandRegistered()));
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QScopedPointer<data::MimeData> mime(files(paths));
    // Three files from row 998 on, with 999 the last row: a goes to 998, b to 999, and c has no
    // row left and is dropped without a message.
    view.dropEventProc(view.itemModel()->index(998, 1), mime.data());
    // The files are read on a worker, so the number of registered commands is final only once
    // reading is over.
    QVERIFY(QTest::qWaitFor([&view] { return !view.isReadingFiles(); }, 30000));
    QCOMPARE(registered.size(), 2);
    QCOMPARE(names(view, 998, 999), (QStringList {KeyboardTreeView::QueuedText, KeyboardTreeView::QueuedText}));
    QVERIFY(test::waitForSignal(finished, 10000, 2));
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 998).data, QByteArray(64, 'a'));
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 999).data, QByteArray(64, 'b'));
    QCOMPARE(m_messages.types.size(), 0);
}

void TestKeyboardTreeView::tooLargeFileIsNotSent()
{
    const QString big = path(QStringLiteral("big.ZPH"));
    QVERIFY(fixtures::writeFile(big, fixtures::phraseImage(8227)));
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy registered(&view, SIGNAL(newCommandRegistered()));
    view.sendToKeyboard(big, nullptr, 4);
    QVERIFY(QTest::qWaitFor([&view] { return !view.isReadingFiles(); }, 30000));
    QCOMPARE(registered.size(), 0);
    QCOMPARE(m_messages.types, QList<int> {gui::MessageDialog::Type::FileTooLarge});
    QCOMPARE(m_messages.details.first().toString(), QStringLiteral("big.ZPH"));
    // The row still shows the empty text of a read row, so a refused file does not leave it marked
    // as queued.
    QCOMPARE(names(view, 4, 4), QStringList {QString()});
    // A file that cannot be opened is a read error with no text.
    QSignalSpy errors(&view, SIGNAL(notifyError(nuv::lodge::comm::CommandErrorCode::T, QString)));
    view.sendToKeyboard(path(QStringLiteral("gone.ZPH")), nullptr, 4);
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(1).toString(), QString());
    QCOMPARE(registered.size(), 0);
}

// The files of one drop form one batch: the keyboard gets a single EBS after the last send, not
// one per file.
void TestKeyboardTreeView::twoSendsEndWithOneBatchEnd()
{
    const QStringList paths {path("one.ZPH"), path("two.ZPH")};
    QVERIFY(fixtures::writeFile(paths[0], fixtures::phraseImage(3000, '1')));
    QVERIFY(fixtures::writeFile(paths[1], fixtures::phraseImage(3000, '2')));
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QSignalSpy started(&view, SIGNAL(commandStarted(QVariant)));
    QScopedPointer<data::MimeData> mime(files(paths));
    view.dropEventProc(view.itemModel()->index(3, 1), mime.data());
    QVERIFY(test::waitForSignal(finished, 10000, 2));
    // The last commandFinished can come before the end message has gone out, so the counts are
    // taken after the round trip in settle.
    settle(view);
    QCOMPARE(count(sysex::EBS), 1);
    QCOMPARE(count(sysex::RJC), 0);
    QCOMPARE(started.first().first().toString(),
             QStringLiteral("Sending \"one.ZPH\" to Phrase 003"));
    // Both rows are read again once the batch has ended.
    QVERIFY(!names(view, 3, 4).contains(KeyboardTreeView::QueuedText));
    QVERIFY(!names(view, 3, 4).contains(KeyboardTreeView::LoadingText));
    QVERIFY(m_areas.hasArea(PS::PHRASEDIR, PS::User, 4));
}

void TestKeyboardTreeView::failureCancelsTheRestOfTheBatch()
{
    const QStringList paths {path("s1.ZPH"), path("s2.ZPH"), path("s3.ZPH")};
    // With 1000 bytes available, the first file fits, the second with its 4000 bytes does not, and
    // the third would fit but is canceled because the second failed.
    QVERIFY(fixtures::writeFile(paths[0], fixtures::phraseImage(40)));
    QVERIFY(fixtures::writeFile(paths[1], fixtures::phraseImage(4000)));
    QVERIFY(fixtures::writeFile(paths[2], fixtures::phraseImage(40)));
    m_areas.setAvailableSize(PS::PHRASEDIR, 1000);
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QList<QPair<int, QString>> errors;
    connect(&view, &KeyboardTreeView::notifyError, this,
            [&errors](CommandErrorCode::T code, QString text) { errors.append({code, text}); });
    QScopedPointer<data::MimeData> mime(files(paths));
    view.dropEventProc(view.itemModel()->index(10, 1), mime.data());
    // A canceled send reports its end as well, so three ends are awaited although one file alone
    // is stored.
    QVERIFY(test::waitForSignal(finished, 10000, 3));
    settle(view);
    // Just the send that failed is reported as an error; the canceled one after it stays silent.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first, int(CommandErrorCode::MemoryFull));
    QCOMPARE(errors.first().second, QStringLiteral("Send to Phrase area 12"));
    QCOMPARE(finished.at(2).first().value<comm::BulkSendCommandResult>().errorCode,
             CommandErrorCode::Canceled);
    QCOMPARE(count(sysex::RJC), 2);
    // A batch with a failed member is not closed with EBS.
    QCOMPARE(count(sysex::EBS), 0);
    QVERIFY(!names(view, 11, 12).contains(KeyboardTreeView::QueuedText));
}

namespace {
// Ends at once. Queued behind a batch, its end tells that the worker is through with it.
class QueueMarker : public comm::AbstractCommand
{
public:
    QueueMarker()
        : AbstractCommand(nullptr, nullptr)
    { }
    // Sends nothing, so its only effect is the run state that the cases watch.
    void mainProcess() override { finish(); }
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }
};
} // namespace

// The GUI thread may come to the ends of a batch's sends only after the whole batch has
// run: the batch still gets one end message, and none when a member failed.
void TestKeyboardTreeView::lateHandlersEndTheBatchOnce_data()
{
    QTest::addColumn<int>("secondSize");
    QTest::addColumn<int>("endMessages");
    // Against 1000 available bytes, three files of 40 need 120 and fit; a second file of 4000 does
    // not, and the batch then gets no end message.
    QTest::newRow("all sent") << 40 << 1;
    QTest::newRow("second too large") << 4000 << 0;
}

void TestKeyboardTreeView::lateHandlersEndTheBatchOnce()
{
    QFETCH(int, secondSize);
    QFETCH(int, endMessages);
    const QStringList paths {path("t1.ZPH"), path("t2.ZPH"), path("t3.ZPH")};
    QVERIFY(fixtures::writeFile(paths[0], fixtures::phraseImage(40)));
    QVERIFY(fixtures::writeFile(paths[1], fixtures::phraseImage(secondSize)));
    QVERIFY(fixtures::writeFile(paths[2], fixtures::phraseImage(40)));
    m_areas.setAvailableSize(PS::PHRASEDIR, 1000);
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QScopedPointer<data::MimeData> mime(files(paths));
    view.dropEventProc(view.itemModel()->index(10, 1), mime.data());
    // No events until the worker is through: every end is handled after the last one.
    QSharedPointer<QueueMarker> marker(new QueueMarker);
    m_communicator->commandQueue().append(marker, comm::CommandQueue::Heavy);
    QElapsedTimer timer;
    timer.start();
    // Sleeps and polls instead of using QTRY_VERIFY, which would process events and let the view
    // handle each end as it comes.
    while (marker->runState() != comm::AbstractCommand::RunState::Done && timer.elapsed() < 30000)
        QThread::msleep(1);
    // The loop also stops after 30 seconds, so this tells a finished marker from a timeout.
    QVERIFY(marker->runState() == comm::AbstractCommand::RunState::Done);
    QVERIFY(test::waitForSignal(finished, 10000, 3));
    settle(view);
    QCOMPARE(count(sysex::EBS), endMessages);
}

// A list closed while its sends run hears nothing of them, and leaves nothing counted:
// the next list's send is a batch of its own, ended by its own end.
void TestKeyboardTreeView::closedListLeavesNoBatchBehind()
{
    const QStringList paths {path("c1.ZPH"), path("c2.ZPH"), path("c3.ZPH")};
    for (int i = 0; i < paths.size(); ++i)
        QVERIFY(fixtures::writeFile(paths[i], fixtures::phraseImage(3000, char('1' + i))));
    auto *closed = new KeyboardTreeView;
    showPhrases(*closed);
    QSignalSpy started(closed, SIGNAL(commandStarted(QVariant)));
    QScopedPointer<data::MimeData> mime(files(paths.mid(0, 2)));
    closed->dropEventProc(closed->itemModel()->index(3, 1), mime.data());
    // The view is deleted once a send has started, so the batch is cut off from its list while it
    // runs.
    QVERIFY(test::waitForSignal(started, 10000));
    delete closed;
    QSharedPointer<QueueMarker> marker(new QueueMarker);
    m_communicator->commandQueue().append(marker, comm::CommandQueue::Heavy);
    // Unlike the case above, this wait processes events, so calls still posted for the deleted
    // view would show themselves here.
    QTRY_VERIFY_WITH_TIMEOUT(marker->runState() == comm::AbstractCommand::RunState::Done, 30000);
    // Row 4 was the second file's target: sends already queued go through to the end without their
    // list.
    QVERIFY(m_areas.hasArea(PS::PHRASEDIR, PS::User, 4));
    QCOMPARE(count(sysex::EBS), 0);

    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QScopedPointer<data::MimeData> next(files(paths.mid(2)));
    view.dropEventProc(view.itemModel()->index(7, 1), next.data());
    QVERIFY(test::waitForSignal(finished, 10000));
    QCOMPARE(finished.first().first().value<comm::BulkSendCommandResult>().errorCode,
             CommandErrorCode::NoError);
    settle(view);
    // Sends still counted for the closed list would keep this batch open, and the count would stay
    // at 0.
    QCOMPARE(count(sysex::EBS), 1);
}

void TestKeyboardTreeView::replaceQuestionKeepsTheSessionAlive()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 5, {QStringLiteral("Old"), 40, QByteArray(40, 'o')});
    const QString file = path("new.ZPH");
    QVERIFY(fixtures::writeFile(file, fixtures::phraseImage(40, 'n')));
    // Declared before the view, which keeps a pointer to it, so it is destroyed after the view.
    gui::DataReplaceUserConfirmChecker checker(nullptr);
    KeyboardTreeView view;
    showPhrases(view);
    // Must follow showPhrases, which sets the checker that never asks.
    view.replaceChecker = &checker;
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    gui::MessageDialog::setEnabled(true);
    ModalAnswerer answerer(QMessageBox::Yes);
    // Holds the answer back, so the session stays open behind the question long enough for EXI
    // messages to go out.
    answerer.holdPolls = 8;
    view.sendToKeyboard(file, nullptr, 5);
    QVERIFY(test::waitForSignal(finished, 10000, 1));
    gui::MessageDialog::setEnabled(false);
    QCOMPARE(answerer.texts, QStringList {"Replace Phrase Area 005,\nSure?"});
    QVERIFY(count(sysex::EXI) > 0);
    QCOMPARE(finished.first().first().value<comm::BulkSendCommandResult>().errorCode,
             CommandErrorCode::NoError);
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 5).data, QByteArray(40, 'n'));
}

void TestKeyboardTreeView::clearsSelectedRowsInOrder()
{
    for (unsigned n : {1u, 3u})
        m_areas.setArea(PS::PHRASEDIR, PS::User, n, {QStringLiteral("P%1").arg(n), 40, {}});
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy started(&view, SIGNAL(commandStarted(QVariant)));
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    auto *selection = view.selectionModel();
    // Selected out of order on purpose, and each with Select, which adds to the selection. The
    // deletes must still run by row number.
    for (int row : {3, 1, 2})
        selection->select(view.itemModel()->index(row, 1), QItemSelectionModel::Select);
    view.sendToTrash();
    // Two ends for three rows: row 2 has no area, so no command is made for it.
    QVERIFY(test::waitForSignal(finished, 10000, 2));
    QCOMPARE(started.size(), 2);
    QCOMPARE(started.at(0).first().toString(), QStringLiteral("Deleting Phrase Area 001"));
    QCOMPARE(started.at(1).first().toString(), QStringLiteral("Deleting Phrase Area 003"));
    settle(view);
    file::ZarnPhraseDataFile empty;
    QCOMPARE(empty.load(data::phraseDataCategory()->emptyData(1)), file::AbstractFile::Error::NoError);
    // A deleted area is not removed but overwritten with the body of the category's empty phrase.
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 1).data, empty.body());
    QVERIFY(!m_areas.hasArea(PS::PHRASEDIR, PS::User, 2));
}

void TestKeyboardTreeView::dragsCarryFilledAreasOnly()
{
    m_areas.setArea(PS::PHRASEDIR, PS::User, 1, {QStringLiteral("Filled"), 77, {}});
    KeyboardTreeView view;
    showPhrases(view);
    const auto index = [&view](int row) { return view.itemModel()->index(row, 1); };
    // With no filled row among the indexes there is nothing to drag, and the result is null.
    QVERIFY(!view.createMimeData({index(0), index(2)}));
    // Row 0 has no area and row 1 is given twice, so the drag carries area 1 once.
    QScopedPointer<QMimeData> mime(view.createMimeData({index(0), index(1), index(1)}));
    auto *ours = qobject_cast<data::MimeData *>(mime.data());
    QVERIFY(ours);
    QCOMPARE(ours->areas, QList<int> {1});
    QCOMPARE(ours->compareInfos.value(1), (comm::UserDataCompareInfo {true, true, "Filled", 77}));
    QVERIFY(ours->deletable);
    QVERIFY(!ours->hasUrls());
    // Setting data cannot be trashed.
    view.displayedCategory = data::specDataCategory();
    QScopedPointer<QMimeData> settings(view.createMimeData({index(1)}));
    QVERIFY(!qobject_cast<data::MimeData *>(settings.data())->deletable);
}

void TestKeyboardTreeView::droppedFileReadOffTheGuiThread_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("silent folder") << true;
    QTest::newRow("slow folder") << false;
}

// A file dropped on the list is read on a worker, Qt's own calls included: on a folder gone
// silent the window answers, shows that it waits and sends nothing yet; the file goes to
// its area once the folder has answered.
void TestKeyboardTreeView::droppedFileReadOffTheGuiThread()
{
    QFETCH(bool, silent);
    const QString share = path(QStringLiteral("share"));
    QVERIFY(QDir().mkpath(share));
    const QString file = QDir(share).filePath(QStringLiteral("far.ZPH"));
    // Written before the folder is watched, so the test's own file calls are neither held up nor
    // counted.
    QVERIFY(fixtures::writeFile(file, fixtures::phraseImage(64, 'f')));
    KeyboardTreeView view;
    showPhrases(view);
    QSignalSpy registered(&view, SIGNAL(newCommandRegistered()));
    QSignalSpy finished(&view, SIGNAL(commandFinished(QVariant)));
    QScopedPointer<data::MimeData> mime(files({file}));

    test::fileCalls::Watched folder(share);
    if (silent)
        folder.silence();
    else
        folder.slow(2, 6);
    view.dropEventProc(view.itemModel()->index(6, 1), mime.data());
    if (silent) {
        // A held call proves that the read has reached the silent folder; before that, the checks
        // below would say little.
        QTRY_VERIFY_WITH_TIMEOUT(folder.held() > 0, 30000);
        QVERIFY(view.isReadingFiles());
        QCOMPARE(view.viewport()->cursor().shape(), Qt::WaitCursor);
        bool answered = false;
        // A zero timer fires only when this thread gets back to its events, so it shows that the
        // read does not block the window.
        QTimer::singleShot(0, &view, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        QCOMPARE(registered.size(), 0);
        // Releases the held calls; without it the send awaited below would not come.
        folder.answer();
    }
    QVERIFY(test::waitForSignal(finished, 10000, 1));
    QCOMPARE(registered.size(), 1);
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 6).data, QByteArray(64, 'f'));
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    // On failure the log of the calls made on this thread is printed, which names the ones to move
    // to the worker.
    QVERIFY2(folder.guiThreadCalls() == 0, qPrintable(folder.guiThreadLog()));
    QCOMPARE(m_messages.types.size(), 0);
}

// Supplies main for this test class. The .moc file is included below because a Q_OBJECT class
// declared in a .cpp file needs its generated code compiled along with it.
BRIMLET_TEST_MAIN(TestKeyboardTreeView)
#include "tst_keyboardtreeview.moc"
