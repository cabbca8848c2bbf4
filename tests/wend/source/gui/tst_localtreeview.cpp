/*
 * Drives the computer-side file list through its own calls, with a temporary data folder on one
 * side and a simulated keyboard on the other, and checks what comes out: files on disk, rows,
 * signals and recorded messages. Folder work is answered asynchronously, so a test starts an
 * action, spins the event loop until the view reports that it is no longer listing or checking,
 * and then compares. The data folder, keyboard, areas and message recorder are shared by the tests
 * and put back to a known state before each test row. Several tests hold back keyboard packets or
 * folder answers to look at the state in between. The environment and the application-wide
 * settings have to be in place before the first view is made.
 */
#include "../etc/Settings.h"
#include "DataCategory.h"
#include "DataPackageContentsTreeView.h"
#include "FileCalls.h"
#include "HeldReads.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "LocalTreeView.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "PackageFile.h"
#include "SampleFile.h"
#include "SysExMessage.h"
#include "UserDataFixtures.h"
#include "WaitingNotifierWindow.h"
#include "ZarnFile.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QScopeGuard>
#include <QtTest>


using namespace nuv;
using namespace nuv::lodge;
using lodge::data::DataCategory;
using lodge::data::KeyboardInfo;
using lodge::data::MimeData;
using lodge::gui::LocalTreeView;
using lodge::gui::LocalTreeViewSortFilterProxyModel;
using lodge::gui::PcTreeView;
namespace PS = lodge::sysex::PS;

namespace {

// Source of a cancel signal for a receive. The view is given this object together with the
// signal's signature as text, so renaming cancelAll() also means changing the string in
// cancelledReceiveLeavesNothing().
class Canceller : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void cancelAll();
};

// A failed QVERIFY here returns from this helper and marks the test as failed, but the calling
// test runs on. The QFile closes when the helper returns, so the bytes are flushed before the
// caller lets a view look at the folder.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Reads column 0 through the view's own model, so the names come in the order shown, after
// sorting. Placeholder rows such as "No File" and "Please Wait ..." are returned like file names.
QStringList rowNames(LocalTreeView &view)
{
    QStringList names;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        names << view.model()->index(r, 0).data().toString();
    return names;
}

// The list shown anew, once the folder has answered.
bool listed(LocalTreeView &view, const DataCategory *category = nullptr)
{
    // With a category the list switches to it; without one the view is reloaded with the category
    // it already has.
    if (category)
        view.reload(category);
    else
        view.reload();
    // Waiting runs the event loop, which the folder's answer needs to reach the view. The result
    // is false after 30 seconds, so callers wrap this in QVERIFY.
    return QTest::qWaitFor([&view] { return !view.isListing(); }, 30000);
}

// Plain files, sorted by character code, so capitals come first: "My.Song.ZSQ" stands before
// "tune.ztn". QDir::Files leaves out folders, hidden files and links whose target does not exist.
// A folder that is gone gives an empty list, so tests that care about the difference also check
// that the path exists.
QStringList folderNames(const QString &path)
{
    QStringList names = QDir(path).entryList(QDir::Files);
    names.sort();
    return names;
}

// A package whose one song slot holds the file at `path`, dragged from the package page.
struct PackagedSong
{
    // Builds a complete drop payload: the package with one SONG slot, the page that acts as the
    // drag source, and the mime data joining them. The file at `path` has to exist by the time the
    // drop is carried out.
    explicit PackagedSong(const QString &path)
        : package(lodge::file::PackageFile::createInitialData({{QStringLiteral("SONG"), 1}},
                                                              QStringLiteral("QJ-7T")))
        , mime(&page)
    {
        package.setLocalFileData(QStringLiteral("SONG"), 0, path);
        // The payload points at the member of this same object, so a PackagedSong has to stay
        // alive and in place until the drop has been answered.
        mime.packageFile = &package;
        mime.category = lodge::data::songDataCategory();
        // The slot number, the same 0 that setLocalFileData() filled above.
        mime.areas = {0};
    }

    // The order of these three matters: `mime` is constructed with the address of `page`, and
    // being last it is destroyed first, before the package and the page it refers to.
    lodge::file::PackageFile package;
    lodge::gui::DataPackageContentsTreeView page;
    MimeData mime;
};

// The persistent indexes of `model`: a rename keeps one for its row until it is answered.
int persistentIndexes(QAbstractItemModel *model)
{
    // persistentIndexList() is protected in QAbstractItemModel, and a derived struct may name it.
    // No Peek is ever created; it only lends its access.
    struct Peek : QAbstractItemModel
    {
        static int count(QAbstractItemModel *of)
        {
            // The member pointer taken through Peek has the base class type, so it can be applied
            // to a model of any class, not just to a Peek.
            return (of->*(&Peek::persistentIndexList))().size();
        }
    };
    return Peek::count(model);
}

// Drops that package on a computer song list.
void dropPackagedSong(const QString &path)
{
    // Declared before the view, so the payload is destroyed after it.
    PackagedSong song(path);
    PcTreeView view;
    QVERIFY(listed(view, lodge::data::songDataCategory()));
    view.dropEventProc(QModelIndex(), &song.mime);
    // Keeps the payload and the view alive until the drop is answered, and lets callers look at
    // the folder straight afterwards. It counts on isCheckingFolder() being true by the time
    // dropEventProc() returns; otherwise the wait would end at once.
    QVERIFY(QTest::qWaitFor([&view] { return !view.isCheckingFolder(); }, 30000));
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot ending in _data first to
// fill the rows of the test with the same name. The tests share one root folder: the data folder
// in it is emptied for each row, but helper folders beside it, such as "outside", stay, so a test
// must not count on finding them empty.
class TestLocalTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Called by Qt Test before each test function, and again before each row of a data-driven one.
    void init();
    // Runs while the simulated keyboard and areas still exist, since those are members and go with
    // the test object.
    void cleanupTestCase() { delete m_communicator; }

    void naturalOrder_data();
    void naturalOrder();
    void sizeOrderIs64Bit();
    void rowsAndNoFile();
    void rename_data();
    void rename();
    void extensionsBuiltOnce();
    void receivesNameFilesAfterAreas();
    void receiveOfSettingsNamedAfterModel();
    void failedReceiveRejectsAndTells();
    void cancelledReceiveLeavesNothing();
    void dropsOfFilesAndPackageElements();
    void writesIntoAGoneFolderSayItIsMissing();
    void renameInAGoneFolderKeepsNothing();
    void receiveIntoAFolderGoneMeanwhileWritesNothing();
    void packageDropSkipsAPlantedLink();
    void packageDropCleansTheWholeName_data();
    void packageDropCleansTheWholeName();
    void trashReselectsNextRow();
    void onlyTheLastListingOfTheFolderShownIsShown();
    void dropsWaitForASilentFolder_data();
    void dropsWaitForASilentFolder();
    void writesStayOffTheGuiThread_data();
    void writesStayOffTheGuiThread();

private:
    // A folder below the temporary root, not the root itself, so tests can remove it, put other
    // folders beside it and notice a file that escapes into its parent.
    QString dataPath() const { return m_root.filePath(QStringLiteral("data")); }
    // Also brings the folder back after a test that removed it.
    void emptyFolder();

    QTemporaryDir m_root;
    test::KeyboardSimulator m_keyboard;
    test::SimulatedAreas m_areas;
    // Built from m_keyboard and m_areas, so it has to stay declared below them.
    test::SimulatedBulkKeyboard m_bulk {m_keyboard, m_areas};
    // Null until initTestCase() has plugged in the simulated keyboard. A view receives from the
    // keyboard only after a test hands it this pointer.
    lodge::comm::KeyboardCommunicator *m_communicator = nullptr;
    // Collects the types of the messages the user would be shown. Tests compare the whole list, so
    // a message too many fails as well as one too few.
    fixtures::MessageRecorder m_messages;
};

// Runs once, before the first init(). The keyboard is plugged in first because without a
// communicator the remaining tests have nothing to talk to, and the QVERIFY then ends the run
// here.
void TestLocalTreeView::initTestCase()
{
    m_communicator = fixtures::plugSimulatedKeyboard(m_keyboard, m_areas);
    QVERIFY(m_communicator);
    m_messages.install();
    lodge::gui::WaitingNotifierWindow::setSuppression(true);
    // The views take their folder from this application-wide setting, not from an argument, which
    // is why a test that changes it must put it back.
    lodge::etc::Settings::get()->m_mainDataDirectory = dataPath();
    QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("xdg"))));
    // On the freedesktop.org layout the Trash lies below XDG_DATA_HOME, so trashed files land in
    // xdg/Trash/files under the temporary root, where trashReselectsNextRow() looks for them, and
    // not in the Trash of whoever runs the tests.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.filePath(QStringLiteral("xdg"))));
}

// Undoes what an earlier test may have left behind. cancelledReceiveLeavesNothing(), for one, ends
// with replies still set to be held, and the tests for a missing folder end without a data folder.
void TestLocalTreeView::init()
{
    m_keyboard.setModelName(QStringLiteral("QJ-7T"));
    m_keyboard.setRevision(QStringLiteral("35000"));
    m_areas.setBulkEnabled(true);
    m_bulk.reset();
    // Tests compare receivedCount() and the recorded message types with exact numbers, so nothing
    // from the test before may still count.
    m_keyboard.clearLog();
    m_messages.clear();
    emptyFolder();
}

void TestLocalTreeView::emptyFolder()
{
    // Removing a folder that does not exist counts as success, so this also works after a test
    // that deleted it.
    QDir(dataPath()).removeRecursively();
    QVERIFY(QDir().mkpath(dataPath()));
}

// Each row gives two names and whether fileNameCompare(a, b) has to say that the first goes before
// the second.
void TestLocalTreeView::naturalOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    // A plain text comparison would put "10" first, since '1' is less than '2'; the leading number
    // has to be compared by value.
    QTest::newRow("2 before 10") << "2.ZTN" << "10.ZTN" << true;
    QTest::newRow("10 after 2") << "10.ZTN" << "2.ZTN" << false;
    QTest::newRow("leading zeros") << "007.ZTN" << "10.ZTN" << true;
    // The numbers settle it before the letters are looked at: 10 is more than 9, although 'a'
    // comes before 'z'.
    QTest::newRow("10a after 9z") << "10a.ZTN" << "9z.ZTN" << false;
    // Both names count as 7, so the tie is broken by the text of the base name, where '0' comes
    // before '7'. Without a tie-break the two would have no fixed order.
    QTest::newRow("equal numbers by base name") << "007.ZTN" << "7.ZTN" << true;
    // Both numbers are 0; "0" is the beginning of "00", and the shorter text goes first.
    QTest::newRow("all zeros by base name") << "0.ZTN" << "00.ZTN" << true;
    // Both numbers are above 9223372036854775807, the largest signed 64-bit value, so parsing them
    // into a qint64 would fail for both and lose their order. As plain text the 20-digit name
    // would wrongly come first, because '1' is less than '9'.
    QTest::newRow("20 digits after 19") << "10000000000000000000.ZTN" << "9999999999999999999.ZTN"
                                        << false;
    // These values lie above 2 to the power of 53, where a double no longer holds each whole
    // number: both would become 12345678901234568 and look equal.
    QTest::newRow("17 digits, last differs") << "12345678901234567.ZTN" << "12345678901234568.ZTN"
                                             << true;
    QTest::newRow("digits before letters") << "12.ZSQ" << "Song.ZSQ" << true;
    // Base names are equal, so the extension decides: 'A' in ".ZAR" comes before 'T' in ".ZTN".
    QTest::newRow("suffix decides") << "a.ZAR" << "a.ZTN" << true;
    // Sorting needs a strict order; a comparison that calls equal names "less" breaks the sort
    // algorithm's precondition.
    QTest::newRow("equal is not less") << "a.ZTN" << "a.ZTN" << false;
}

void TestLocalTreeView::naturalOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    LocalTreeViewSortFilterProxyModel proxy;
    // The comparison works on the two strings alone, so the proxy needs no source model here.
    QCOMPARE(proxy.fileNameCompare(a, b), less);
}

// Uses sizes on either side of the 32-bit limit. 3 << 30 is 3221225472; cut to a signed 32-bit
// integer it would turn into -1073741824 and sort below 1 << 30, which is 1073741824.
void TestLocalTreeView::sizeOrderIs64Bit()
{
    QStandardItemModel items;
    items.appendRow(new QStandardItem);
    items.appendRow(new QStandardItem);
    items.appendRow(new QStandardItem);
    items.setData(items.index(0, 0), qint64(3) << 30, LocalTreeViewSortFilterProxyModel::SizeRole);
    items.setData(items.index(1, 0), qint64(1) << 30, LocalTreeViewSortFilterProxyModel::SizeRole);
    LocalTreeViewSortFilterProxyModel proxy;
    // Both directions are asked, since a comparison that returned the same answer for any pair
    // would pass one of them.
    QVERIFY(proxy.fileSizeCompare(items.index(1, 0), items.index(0, 0)));
    QVERIFY(!proxy.fileSizeCompare(items.index(0, 0), items.index(1, 0)));
    // A row without a size counts as 0.
    QVERIFY(proxy.fileSizeCompare(items.index(2, 0), items.index(1, 0)));
}

// Goes from an empty folder to a filled one with the same view, so it also covers the "No File"
// row being replaced by real rows.
void TestLocalTreeView::rowsAndNoFile()
{
    PcTreeView view;
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    // Attached before the first listing, because that listing itself has to report an empty
    // selection; last() below needs at least one emission.
    QSignalSpy selected(&view, &LocalTreeView::selected);
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QCOMPARE(rowNames(view), QStringList {"No File"});
    QCOMPARE(view.model()->index(0, 1).data().toString(), QStringLiteral("-"));
    const Qt::ItemFlags flags = view.model()->index(0, 0).flags();
    // The placeholder must not be taken for a file: selecting it would offer a path that does not
    // exist, and editing it would start a rename.
    QVERIFY(!(flags & Qt::ItemIsSelectable) && !(flags & Qt::ItemIsEditable));
    QCOMPARE(selected.last().at(0).toStringList(), QStringList());

    // Chosen so that natural order differs from text order, with a lower-case extension that has
    // to be accepted and a .txt file that has to be left out.
    for (const char *name : {"10.ZPF", "2.ZPF", "1.ZPF", "x.zpf", "note.txt"})
        writeFile(QDir(dataPath()).filePath(QLatin1String(name)), "1234");
    // A folder whose name ends in the right extension must not appear as a row.
    QVERIFY(QDir(dataPath()).mkdir(QStringLiteral("sub.ZPF")));
    QVERIFY(listed(view));
    QCOMPARE(rowNames(view), (QStringList {"1.ZPF", "2.ZPF", "10.ZPF", "x.zpf"}));
    QCOMPARE(view.model()->index(0, 1).data().toString(), QStringLiteral("4 byte"));
    // The cell shows the text "4 byte", while SizeRole carries the bare number that sorting by
    // size works with.
    QCOMPARE(view.model()->index(0, 1).data(LocalTreeViewSortFilterProxyModel::SizeRole).toLongLong(),
             4);
    QVERIFY(!(view.model()->index(0, 1).flags() & Qt::ItemIsSelectable));
    QVERIFY(!view.model()->index(3, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(view.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File Name"));

    // Row 1 is "2.ZPF" in natural order. The signal carries absolute paths, not the names shown.
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    QCOMPARE(selected.last().at(0).toStringList(),
             QStringList {QDir(dataPath()).absoluteFilePath(QStringLiteral("2.ZPF"))});
    // A null category keeps the rows.
    view.reload(static_cast<const DataCategory *>(nullptr));
    // Checked without waiting: the four rows have to be still there the moment reload() returns.
    QCOMPARE(view.model()->rowCount(), 4);
}

// Each row types a name over "A.ZPF" while "Other.ZPF" lies beside it, and gives the files
// expected afterwards and whether fileRenamed is emitted.
void TestLocalTreeView::rename_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("extension kept") << "B" << QStringList {"B.ZPF", "Other.ZPF"} << true;
    // ".txt" is not the extension of the category shown, so it counts as part of the name and
    // ".ZPF" is added behind it.
    QTest::newRow("other extension appended") << "Piano.txt"
                                              << QStringList {"Other.ZPF", "Piano.txt.ZPF"} << true;
    // The extension is recognised whatever its case and is kept as typed, so no second one is
    // added.
    QTest::newRow("same extension other case") << "C.zpf" << QStringList {"C.zpf", "Other.ZPF"}
                                               << true;
    // A name with a path in it would move the file out of the data folder, here to "Up.ZPF" in the
    // temporary root; rename() checks that nothing appears there.
    QTest::newRow("parent folder refused") << "../Up" << QStringList {"A.ZPF", "Other.ZPF"} << false;
    QTest::newRow("unchanged") << "A.ZPF" << QStringList {"A.ZPF", "Other.ZPF"} << false;
    // "Other" is completed to "Other.ZPF", which is taken. The rename is turned down and both
    // files remain.
    QTest::newRow("existing name") << "Other" << QStringList {"A.ZPF", "Other.ZPF"} << false;
}

void TestLocalTreeView::rename()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, after);
    QFETCH(bool, renamed);
    writeFile(QDir(dataPath()).filePath(QStringLiteral("A.ZPF")), "a");
    writeFile(QDir(dataPath()).filePath(QStringLiteral("Other.ZPF")), "o");
    PcTreeView view;
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QSignalSpy spy(&view, &LocalTreeView::fileRenamed);
    QLineEdit editor;
    editor.setText(typed);
    // Ascending order makes row 0 "A.ZPF", the file each data row renames.
    const QModelIndex index = view.model()->index(0, 0);
    // Hands the typed text to the delegate directly, as the view does when an editor is closed
    // with Enter, so no editor has to be opened on screen.
    view.itemDelegate()->setModelData(&editor, view.model(), index);
    QVERIFY(QTest::qWaitFor([&view] { return !view.isCheckingFolder(); }, 30000));
    QCOMPARE(folderNames(dataPath()), after);
    QCOMPARE(spy.count(), renamed ? 1 : 0);
    QVERIFY(!QFile::exists(m_root.filePath(QStringLiteral("Up.ZPF"))));
    QStringList rows = rowNames(view);
    // Compares which names are shown, not their order: the view sorts naturally while `after` is
    // in character-code order. For a refused name this also proves that the row went back to its
    // old text.
    rows.sort();
    QCOMPARE(rows, after);
}

// The view accepts extensions beyond the category on display, in either case, and goes on doing so
// when no keyboard is set.
void TestLocalTreeView::extensionsBuiltOnce()
{
    PcTreeView view;
    QVERIFY(view.isAcceptableFileExtension(QStringLiteral(".zpk")));
    QVERIFY(view.isAcceptableFileExtension(QStringLiteral(".MID")));
    QVERIFY(view.isAcceptableFileExtension(QStringLiteral(".ZTN")));
    QVERIFY(!view.isAcceptableFileExtension(QStringLiteral(".TXT")));
    // Kept so that it can be put back: the receive tests that follow read the current keyboard
    // through this static pointer.
    KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    KeyboardInfo::sm_nowKeyboard = nullptr;
    QVERIFY(view.isAcceptableFileExtension(QStringLiteral(".ZPH")));
    KeyboardInfo::sm_nowKeyboard = model;
}

// Takes a keyboard drop all the way: one command per area, a file named after each area's title,
// and the list showing the results.
void TestLocalTreeView::receivesNameFilesAfterAreas()
{
    // Area numbers are counted from the lowest one the model has for this category, so the test
    // does not depend on where the numbering starts.
    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    // Two areas share a title so that the second file needs a new name, and the third title has
    // characters that cannot be used as they stand: a slash separates folders.
    m_areas.setArea(PS::PATCH, PS::User, lowest + 1, {QStringLiteral("Stage One"), 20, QByteArray(20, 'a')});
    m_areas.setArea(PS::PATCH, PS::User, lowest + 2, {QStringLiteral("Stage One"), 20, QByteArray(20, 'b')});
    m_areas.setArea(PS::PATCH, PS::User, lowest + 3, {QStringLiteral("A/B:C"), 20, QByteArray(20, 'c')});
    PcTreeView view;
    view.communicator = m_communicator;
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QSignalSpy titles(&view, &LocalTreeView::commandStarted);
    QSignalSpy registered(&view, &LocalTreeView::newCommandRegistered);
    QSignalSpy finished(&view, &LocalTreeView::commandFinished);
    // A plain widget as the drag source, unlike the package page in PackagedSong, makes this a
    // drop of keyboard areas.
    QWidget keyboardList;
    MimeData mime(&keyboardList);
    // Four areas are named, but the loop below gives compare entries to three. An area without an
    // entry is not received, hence the counts of 3.
    mime.areas = {lowest + 1, lowest + 2, lowest + 3, lowest + 4};
    for (int i = 1; i <= 3; ++i)
        mime.compareInfos.insert(lowest + i, {});
    view.dropEventProc(QModelIndex(), &mime);
    QTRY_COMPARE_WITH_TIMEOUT(registered.count(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 30000);
    QCOMPARE(titles.count(), 3);
    const QString area = KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(PS::PATCH, PS::User, 1);
    QCOMPARE(titles.first().at(0).toString(),
             QStringLiteral("Receiving from Stage Setting Area ") + area);
    // A finished command means that the data has arrived, not that it has been saved, so the files
    // are waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(dataPath()).size(), 3, 30000);
    const QStringList names = folderNames(dataPath());
    QVERIFY(names.contains(QStringLiteral("Stage One.ZPF")));
    QVERIFY(names.contains(QStringLiteral("Stage One(2).ZPF")));
    QVERIFY(!names.contains(QStringLiteral("A/B:C.ZPF")));
    const lodge::file::AbstractFilePtr file = lodge::data::patchDataCategory()->createFile();
    // The content shows which area got the number: the file with "(2)" has to hold the 'b' bytes
    // of the second area, so the areas were saved in the order listed.
    QCOMPARE(file->loadFromFile(QDir(dataPath()).filePath(QStringLiteral("Stage One(2).ZPF"))),
             lodge::file::AbstractFile::Error::NoError);
    QCOMPARE(dynamic_cast<lodge::file::ZarnFile *>(file.data())->dataList().first().data,
             QByteArray(20, 'b'));
    QTRY_COMPARE_WITH_TIMEOUT(view.model()->rowCount(), 3, 30000);
    QVERIFY(m_messages.types.isEmpty());
}

// Settings have no title of their own to use: the file is named from the trimmed model name, an
// underscore and today's date as two digits each for year, month and day. The area's title
// "ignored" must not turn up.
void TestLocalTreeView::receiveOfSettingsNamedAfterModel()
{
    m_areas.setArea(PS::SPEC, PS::User, 0, {QStringLiteral("ignored"), 16, QByteArray(16, 's')});
    PcTreeView view;
    view.communicator = m_communicator;
    QSignalSpy finished(&view, &LocalTreeView::commandFinished);
    lodge::comm::UserDataCompareInfo info;
    // Called directly on a view that has not listed anything, so a receive does not depend on the
    // category on display.
    view.receiveFromKeyboard(lodge::data::specDataCategory(), 0, info);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    const QString expected = KeyboardInfo::sm_nowKeyboard->modelName().trimmed() + QLatin1Char('_')
            + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral(".ZST");
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(dataPath()), QStringList {expected}, 30000);
}

void TestLocalTreeView::failedReceiveRejectsAndTells()
{
    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    // Makes sure that the area asked for holds nothing, so the keyboard cannot deliver it.
    m_areas.removeArea(PS::PATCH, PS::User, lowest + 9);
    PcTreeView view;
    view.communicator = m_communicator;
    QSignalSpy finished(&view, &LocalTreeView::commandFinished);
    lodge::comm::UserDataCompareInfo info;
    view.receiveFromKeyboard(lodge::data::patchDataCategory(), lowest + 9, info);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // The rejection has to reach the keyboard too, exactly once; otherwise it could go on waiting
    // for an answer to its transfer.
    QTRY_COMPARE_WITH_TIMEOUT(m_keyboard.receivedCount(lodge::sysex::RJC), 1, 30000);
    QCOMPARE(m_messages.types, QList<int> {lodge::gui::MessageDialog::Type::CommunicationError});
    QVERIFY(folderNames(dataPath()).isEmpty());

    // Without a communicator nothing is asked of the keyboard.
    PcTreeView idle;
    QSignalSpy registered(&idle, &LocalTreeView::newCommandRegistered);
    idle.receiveFromKeyboard(lodge::data::patchDataCategory(), lowest + 9, info);
    // Compared at once, without waiting, since a receive that has nobody to ask must not even
    // queue a command.
    QCOMPARE(registered.count(), 0);
}

// Cancels a transfer that is provably under way, by holding the keyboard's answer, and expects a
// rejected transfer and an empty folder.
void TestLocalTreeView::cancelledReceiveLeavesNothing()
{
    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    m_areas.setArea(PS::PATCH, PS::User, lowest + 5, {QStringLiteral("Gone"), 2000, QByteArray(2000, 'g')});
    PcTreeView view;
    view.communicator = m_communicator;
    Canceller canceller;
    // The text is what Qt's SIGNAL(cancelAll()) macro produces: the leading 2 marks a signal for
    // string-based connections, and without it the connection would fail.
    view.canceler = {&canceller, QByteArrayLiteral("2cancelAll()")};
    QSignalSpy finished(&view, &LocalTreeView::commandFinished);
    lodge::comm::UserDataCompareInfo info;
    // The keyboard keeps its first packet until the cancel is on its way.
    m_bulk.holdReplies(true);
    view.receiveFromKeyboard(lodge::data::patchDataCategory(), lowest + 5, info);
    // A held reply proves that the request has reached the keyboard. Cancelling earlier could stop
    // the command before it starts and would test something else.
    QTRY_VERIFY_WITH_TIMEOUT(m_bulk.heldReplyCount() > 0, 30000);
    Q_EMIT canceller.cancelAll();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QVERIFY(!finished.first().at(0).value<lodge::comm::BulkReceiveCommandResult>().succeeded);
    QTRY_COMPARE_WITH_TIMEOUT(m_keyboard.receivedCount(lodge::sysex::RJC), 1, 30000);
    // The held packet is gone without having been released by the test.
    QCOMPARE(m_bulk.heldReplyCount(), 0);
    QVERIFY(folderNames(dataPath()).isEmpty());
    // A message may be recorded here, but just of type 0; another type fails the test.
    for (int type : m_messages.types)
        QCOMPARE(type, 0);
}

// Covers the kinds of drop side by side, using one view and one data folder, so later steps find
// the files of earlier ones.
void TestLocalTreeView::dropsOfFilesAndPackageElements()
{
    PcTreeView view;
    QVERIFY(listed(view, lodge::data::songDataCategory()));
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    writeFile(QDir(outside).filePath(QStringLiteral("tune.ztn")), "tone");
    writeFile(QDir(outside).filePath(QStringLiteral("readme.txt")), "text");
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(QDir(outside).filePath(QStringLiteral("tune.ztn"))),
                     QUrl::fromLocalFile(QDir(outside).filePath(QStringLiteral("readme.txt")))});
    view.dropEventProc(QModelIndex(), &desktop);
    // "tune.ztn" is copied although the list shows songs, because files of other known categories
    // are accepted too; "readme.txt" is passed over for its extension.
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(dataPath()), QStringList {"tune.ztn"}, 30000);

    // Package elements: a readable one, an empty slot and one that cannot be read.
    writeFile(QDir(outside).filePath(QStringLiteral("My.Song.ZSQ")), "song-data");
    // Three slots, of which slot 1 is left unfilled below.
    lodge::file::PackageFile package = lodge::file::PackageFile::createInitialData(
            {{QStringLiteral("SONG"), 3}}, QStringLiteral("QJ-7T"));
    package.setLocalFileData(QStringLiteral("SONG"), 0, QDir(outside).filePath(QStringLiteral("My.Song.ZSQ")));
    package.setLocalFileData(QStringLiteral("SONG"), 2, QDir(outside).filePath(QStringLiteral("readme.txt")));
    // Removed after it was put in the package, so slot 2 still refers to a file that can no longer
    // be read.
    QFile::remove(QDir(outside).filePath(QStringLiteral("readme.txt")));
    lodge::gui::DataPackageContentsTreeView contents;
    MimeData mime(&contents);
    mime.packageFile = &package;
    mime.category = lodge::data::songDataCategory();
    mime.areas = {0, 1, 2};
    view.dropEventProc(QModelIndex(), &mime);
    // The inner dot of "My.Song.ZSQ" stays. The two slots that fail do not keep the good one from
    // being written.
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(dataPath()), (QStringList {"My.Song.ZSQ", "tune.ztn"}),
                              30000);
    // The words come with the answer, once the worker has written what it could.
    QVERIFY(QTest::qWaitFor([&view] { return !view.isCheckingFolder(); }, 30000));
    // One message for the empty slot and one for the unreadable file.
    QCOMPARE(m_messages.types.count(lodge::gui::MessageDialog::Type::FileReadError), 2);

    // A keyboard-area payload without compare entries queues nothing and only reloads.
    QWidget list;
    MimeData areas(&list);
    areas.areas = {1, 2};
    QSignalSpy registered(&view, &LocalTreeView::newCommandRegistered);
    view.dropEventProc(QModelIndex(), &areas);
    QCOMPARE(registered.count(), 0);
    // Two files lie in the folder, but "tune.ztn" is not a song and gets no row here.
    QCOMPARE(view.model()->rowCount(), 1);
}

// A chosen data folder that is gone (a stick pulled out) is not made again: a file
// dropped, a package element and a receive from the keyboard each say so, and nothing
// is written or asked of the keyboard.
void TestLocalTreeView::writesIntoAGoneFolderSayItIsMissing()
{
    // The source lies outside the data folder, so it survives the removal below and can still be
    // read; any failure then comes from the target.
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString song = QDir(outside).filePath(QStringLiteral("tune.ZSQ"));
    writeFile(song, "song-data");
    QVERIFY(QDir(dataPath()).removeRecursively());
    // Converted because the recorder keeps plain integers.
    const auto missing = int(lodge::gui::MessageDialog::Type::DataFolderMissing);

    PcTreeView view;
    view.communicator = m_communicator;
    // Listing a folder that does not exist has to come to an end as well, or the view would wait
    // for ever.
    QVERIFY(listed(view, lodge::data::songDataCategory()));
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(song)});
    view.dropEventProc(QModelIndex(), &desktop);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.types, QList<int> {missing}, 30000);

    dropPackagedSong(song);
    // The recorder is not cleared between the steps, so the list grows by one entry for each
    // attempt, and a step that reported twice would show.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.types, (QList<int> {missing, missing}), 30000);

    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    m_areas.setArea(PS::PATCH, PS::User, lowest + 1, {QStringLiteral("Stage"), 20, QByteArray(20, 'a')});
    QSignalSpy registered(&view, &LocalTreeView::newCommandRegistered);
    lodge::comm::UserDataCompareInfo info;
    view.receiveFromKeyboard(lodge::data::patchDataCategory(), lowest + 1, info);
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.types, (QList<int> {missing, missing, missing}), 30000);
    // The folder is checked before a command is queued, so the keyboard is spared a transfer that
    // could not be saved.
    QCOMPARE(registered.count(), 0);
    QVERIFY(!QFileInfo::exists(dataPath()));
    // The wording is fixed by the type alone; no detail is passed in.
    QCOMPARE(lodge::gui::MessageDialog::errorText(lodge::gui::MessageDialog::Type::DataFolderMissing,
                                                  QVariant()),
             QStringLiteral("File Write Error:\nData File Folder Path does not exist."));
}

// A rename asked once the folder is gone says so, and keeps nothing of the row it was asked
// for: renames in a folder that stays gone hold no memory.
void TestLocalTreeView::renameInAGoneFolderKeepsNothing()
{
    writeFile(QDir(dataPath()).filePath(QStringLiteral("A.ZPF")), "a");
    PcTreeView view;
    // Listed while the folder is still there, so the view keeps a row that can be renamed after
    // the folder has gone.
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QVERIFY(QDir(dataPath()).removeRecursively());
    QSignalSpy renamed(&view, &LocalTreeView::fileRenamed);
    // A baseline, since the view and its selection may hold persistent indexes of their own.
    const int kept = persistentIndexes(view.model());
    const auto missing = int(lodge::gui::MessageDialog::Type::DataFolderMissing);
    // Two renames are asked back to back, without waiting in between. If each one left its index
    // behind, the count below would be off by 2.
    for (const QString &typed : {QStringLiteral("B"), QStringLiteral("C")}) {
        QLineEdit editor;
        editor.setText(typed);
        view.itemDelegate()->setModelData(&editor, view.model(), view.model()->index(0, 0));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_messages.types, (QList<int> {missing, missing}), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!view.isCheckingFolder(), 30000);
    QCOMPARE(persistentIndexes(view.model()), kept);
    QCOMPARE(renamed.count(), 0);
    // The old name stays on display: neither typed name may remain in a row whose file was not
    // renamed.
    QCOMPARE(rowNames(view), QStringList {"A.ZPF"});
    QVERIFY(!QFileInfo::exists(dataPath()));
}

// The folder goes while the keyboard sends: what came is not written anywhere, the
// folder is not made again, and the user is told the folder is missing.
void TestLocalTreeView::receiveIntoAFolderGoneMeanwhileWritesNothing()
{
    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    m_areas.setArea(PS::PATCH, PS::User, lowest + 2, {QStringLiteral("Stage"), 20, QByteArray(20, 'a')});
    PcTreeView view;
    view.communicator = m_communicator;
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QSignalSpy finished(&view, &LocalTreeView::commandFinished);
    QWidget keyboardList;
    MimeData mime(&keyboardList);
    mime.areas = {lowest + 2};
    mime.compareInfos.insert(lowest + 2, {});
    // Splits the receive in two, so that the folder can be removed between the request and the
    // data.
    m_bulk.holdReplies(true);
    view.dropEventProc(QModelIndex(), &mime);
    // Once a reply is held, the check made before asking the keyboard has passed; removing the
    // folder earlier would end in the case that writesIntoAGoneFolderSayItIsMissing() covers.
    QTRY_VERIFY_WITH_TIMEOUT(m_bulk.heldReplyCount() > 0, 30000);
    QVERIFY(QDir(dataPath()).removeRecursively());
    m_bulk.holdReplies(false);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    // The transfer itself went well. What fails is the saving, so the message has to be about the
    // folder and not about communication.
    QVERIFY(finished.first().at(0).value<lodge::comm::BulkReceiveCommandResult>().succeeded);
    QTRY_COMPARE(m_messages.types, QList<int> {lodge::gui::MessageDialog::Type::DataFolderMissing});
    QVERIFY(!QFileInfo::exists(dataPath()));
}

// The data folder already has a link named like the incoming file, pointing to a file outside that
// does not exist. Writing through that name would create the file outside, so the drop has to pick
// another name.
void TestLocalTreeView::packageDropSkipsAPlantedLink()
{
    const QDir outside(m_root.filePath(QStringLiteral("outside")));
    QVERIFY(outside.mkpath(QStringLiteral(".")));
    writeFile(outside.filePath(QStringLiteral("Song.ZSQ")), "song-data");
    const QString planted = outside.filePath(QStringLiteral("planted"));
    // The target must not exist, or the check that nothing was written through the link would mean
    // nothing.
    QFile::remove(planted);
    // QFile::link() takes the target first and the name of the link second.
    QVERIFY(QFile::link(planted, QDir(dataPath()).filePath(QStringLiteral("Song.ZSQ"))));
    dropPackagedSong(outside.filePath(QStringLiteral("Song.ZSQ")));
    QVERIFY(!QFileInfo::exists(planted));
    // The link is still in the folder, but QDir::Files does not list a link whose target is
    // missing, so just the new file appears.
    QCOMPARE(folderNames(dataPath()), QStringList {"Song(2).ZSQ"});
    QFile written(QDir(dataPath()).filePath(QStringLiteral("Song(2).ZSQ")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("song-data"));
}

// Each row gives the name of a package member and the name it must have in the data folder. One
// unwanted character becomes one underscore, so the length stays the same.
void TestLocalTreeView::packageDropCleansTheWholeName_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("created");
    QTest::newRow("line feed in the suffix")
            << QStringLiteral("b.Z\nTN") << QStringLiteral("b.Z_TN");
    // Just the escape character is replaced; "[2J" is printable text and stays.
    QTest::newRow("escape sequence after the dot")
            << QStringLiteral("c.\x1b[2J.ZTN") << QStringLiteral("c._[2J.ZTN");
    // U+202E makes the text behind it display from right to left, so a name could look as if it
    // had another extension.
    QTest::newRow("right-to-left override after the dot")
            << QStringLiteral("song.\u202Egnp.ZTN") << QStringLiteral("song._gnp.ZTN");
    QTest::newRow("line separator and zero-width space")
            << QStringLiteral("d.\u2028Z\u200BTN") << QStringLiteral("d._Z_TN");
    // Covers the first and the last character of the name. The result ends in "ZTN_", so the
    // extension is cleaned like the rest and not put back.
    QTest::newRow("byte-order mark and paragraph separator")
            << QStringLiteral("\uFEFFe.ZTN\u2029") << QStringLiteral("_e.ZTN_");
    QTest::newRow("plain dotted name kept")
            << QStringLiteral("My.Song.ZSQ") << QStringLiteral("My.Song.ZSQ");
}

// A package member's name is another writer's text: the file made of it carries no
// control, separator or format character, in the base name or after its dot.
void TestLocalTreeView::packageDropCleansTheWholeName()
{
    QFETCH(QString, member);
    QFETCH(QString, created);
    QDir outside(m_root.filePath(QStringLiteral("hostile")));
    // Emptied for each row, since the source files bear the odd names themselves.
    QVERIFY(outside.removeRecursively() && outside.mkpath(QStringLiteral(".")));
    writeFile(outside.filePath(member), "member-data");
    dropPackagedSong(outside.filePath(member));
    // Cleaning a name is not an error and must not trouble the user with a message.
    QCOMPARE(m_messages.types, QList<int>());
    QCOMPARE(folderNames(dataPath()), QStringList {created});
    QFile written(QDir(dataPath()).filePath(created));
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("member-data"));
}

// Trashing "b.ZPF" moves the selection to the row that takes its place; trashing the last row then
// leaves nothing selected.
void TestLocalTreeView::trashReselectsNextRow()
{
    for (const char *name : {"a.ZPF", "b.ZPF", "c.ZPF"})
        writeFile(QDir(dataPath()).filePath(QLatin1String(name)), "x");
    PcTreeView view;
    view.setSortingEnabled(true);
    view.sortByColumn(0, Qt::AscendingOrder);
    QVERIFY(listed(view, lodge::data::patchDataCategory()));
    QSignalSpy deleted(&view, &LocalTreeView::fileDeleted);
    // With nothing selected there is nothing to trash, and the call says so at once.
    QVERIFY(!view.deleteSelectedFile());
    view.selectionModel()->select(view.model()->index(1, 0), QItemSelectionModel::Select);
    QVERIFY(view.deleteSelectedFile());
    // A true result above means that the deletion was asked for. The file is gone only once the
    // folder has answered.
    QVERIFY(QTest::qWaitFor([&view] { return !view.isCheckingFolder(); }, 30000));
    QCOMPARE(deleted.count(), 1);
    QCOMPARE(folderNames(dataPath()), (QStringList {"a.ZPF", "c.ZPF"}));
    QVERIFY(QFile::exists(m_root.filePath(QStringLiteral("xdg/Trash/files/b.ZPF"))));
    // Once the folder has answered.
    QTRY_COMPARE(view.selectionModel()->selectedRows(0).value(0).data().toString(),
                 QStringLiteral("c.ZPF"));
    // Works on the selection that was just restored, so it takes "c.ZPF" without the test
    // selecting anything.
    view.sendToTrash();
    QTRY_COMPARE_WITH_TIMEOUT(deleted.count(), 2, 30000);
    QCOMPARE(folderNames(dataPath()), QStringList {"a.ZPF"});
    QTRY_VERIFY(!view.isListing());
    QCOMPARE(rowNames(view), QStringList {"a.ZPF"});
    // "c.ZPF" was the last row, so there is no next one, and the selection does not fall back to
    // "a.ZPF".
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
}

// The folder is listed on a worker: while it is silent the window goes on and the list
// says it waits. Of the listings asked meanwhile only the last is shown (another category
// chosen), and only of the folder the list has by then: one asked before the data folder
// changed is asked again of the new one.
void TestLocalTreeView::onlyTheLastListingOfTheFolderShownIsShown()
{
    const DataCategory *patches = lodge::data::patchDataCategory();
    const DataCategory *songs = lodge::data::songDataCategory();
    const QString other = m_root.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    // Four files, one for each pair of folder and category, so the single name shown at the end
    // tells which pair was listed. Only "C", a song in the other folder, is right.
    writeFile(QDir(dataPath()).filePath(QStringLiteral("A") + patches->extension()), "a");
    writeFile(QDir(dataPath()).filePath(QStringLiteral("D") + songs->extension()), "d");
    writeFile(QDir(other).filePath(QStringLiteral("B") + patches->extension()), "b");
    writeFile(QDir(other).filePath(QStringLiteral("C") + songs->extension()), "c");
    lodge::etc::Settings *settings = lodge::etc::Settings::get();
    // The setting is shared by the whole run; the guard puts it back even when a failed check
    // leaves the function early.
    const auto restore = qScopeGuard([this, settings] { settings->m_mainDataDirectory = dataPath(); });
    // The counter is shared by the whole run and may already be above zero, so the difference is
    // what is compared.
    const int guiCallsBefore = velk::data::SampleFile::guiThreadCalls();

    // Qt's own calls on the folders are counted too.
    test::fileCalls::Watched silent(dataPath());
    const test::fileCalls::Watched answering(other);
    silent.silence();
    PcTreeView view;
    // This name hides the listed() helper inside this test, so the waits below are written out.
    QSignalSpy listed(&view, &LocalTreeView::listed);
    view.reload(patches);
    // From here on the first listing is known to be stuck in the folder.
    QTRY_VERIFY_WITH_TIMEOUT(silent.held() > 0, 30000);
    QVERIFY(view.isListing());
    QCOMPARE(rowNames(view), QStringList {"Please Wait ..."});
    QVERIFY(!(view.model()->index(0, 0).flags() & Qt::ItemIsSelectable));
    // Asked while the first listing is still stuck, so the patch listing is out of date before it
    // can answer.
    view.reload(songs);
    // The view is not told of the change; it has to notice, once an answer comes, that the folder
    // is no longer the one it asked.
    settings->m_mainDataDirectory = other;
    silent.answer();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isListing(), 30000);
    // One signal for two requests and a changed folder: the answers that were overtaken are
    // dropped without being announced.
    QCOMPARE(listed.size(), 1);
    QCOMPARE(view.displayedCategory, songs);
    QCOMPARE(rowNames(view), QStringList {QStringLiteral("C") + songs->extension()});
    QCOMPARE(velk::data::SampleFile::guiThreadCalls(), guiCallsBefore);
    QVERIFY2(silent.guiThreadCalls() == 0, qPrintable(silent.guiThreadLog()));
    QVERIFY2(answering.guiThreadCalls() == 0, qPrintable(answering.guiThreadLog()));
}

void TestLocalTreeView::dropsWaitForASilentFolder_data()
{
    QTest::addColumn<bool>("package");
    QTest::newRow("file from the desktop") << false;
    QTest::newRow("package element") << true;
}

// A drop on a data folder gone silent: the window answers, the GUI thread asks the folder
// nothing, and the file lands once the folder answers.
void TestLocalTreeView::dropsWaitForASilentFolder()
{
    QFETCH(bool, package);
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString song = QDir(outside).filePath(QStringLiteral("tune.ZSQ"));
    writeFile(song, "song-data");
    PcTreeView view;
    QVERIFY(listed(view, lodge::data::songDataCategory()));
    // Taken after the first listing, so the comparison covers the drop alone.
    const int guiCallsBefore = velk::data::SampleFile::guiThreadCalls();

    test::HeldReads silent;
    // Held after the view has listed the folder; otherwise listed() would wait in vain for its
    // answer.
    silent.hold(dataPath());
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(song)});
    // Built for both rows, though only one uses it, and kept in the test's own scope because the
    // payload is still needed while the folder is held.
    PackagedSong packaged(song);
    if (package)
        view.dropEventProc(QModelIndex(), &packaged.mime);
    else
        view.dropEventProc(QModelIndex(), &desktop);
    QTRY_VERIFY_WITH_TIMEOUT(silent.waiting(dataPath()), 30000);
    QVERIFY(view.isCheckingFolder());
    QCOMPARE(view.viewport()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(velk::data::SampleFile::guiThreadCalls(), guiCallsBefore);
    // Nothing may be written before the folder has answered.
    QVERIFY(folderNames(dataPath()).isEmpty());

    silent.release(dataPath());
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(dataPath()), QStringList {"tune.ZSQ"}, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(view), QStringList {"tune.ZSQ"}, 30000);
    // Two waits are needed: the write comes first, and the listing that shows its result follows.
    QVERIFY(QTest::qWaitFor([&view] { return !view.isCheckingFolder() && !view.isListing(); }, 30000));
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(m_messages.types.isEmpty());
}

// Five ways of writing, each with a silent and a slow folder, make ten rows.
void TestLocalTreeView::writesStayOffTheGuiThread_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("silent");
    for (const char *road : {"receive saved", "file from the desktop", "package element", "trash",
                             "rename"}) {
        QTest::addRow("%s, silent folder", road) << QString::fromLatin1(road) << true;
        QTest::addRow("%s, slow folder", road) << QString::fromLatin1(road) << false;
    }
}

// Every write into the data folder runs on its worker: on a folder gone silent the window
// answers and shows that it waits, on a slow one it goes on; either way the GUI thread asks
// the folder nothing, Qt's own calls included, and the list shows the result once the
// folder has answered.
void TestLocalTreeView::writesStayOffTheGuiThread()
{
    QFETCH(QString, road);
    QFETCH(bool, silent);
    const bool receive = road == QLatin1String("receive saved");
    // The cast gives both branches of the conditional one common type.
    const DataCategory *category
            = receive ? static_cast<const DataCategory *>(lodge::data::patchDataCategory())
                      : lodge::data::songDataCategory();
    const QString old = QStringLiteral("old") + category->extension();
    const QString outside = m_root.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString song = QDir(outside).filePath(QStringLiteral("tune.ZSQ"));
    writeFile(song, "song-data");
    writeFile(QDir(dataPath()).filePath(old), "old");
    const int lowest = KeyboardInfo::sm_nowKeyboard->getAreaMinNum(lodge::data::patchDataCategory());
    m_areas.setArea(PS::PATCH, PS::User, lowest + 1, {QStringLiteral("Stage"), 20, QByteArray(20, 'a')});

    // What the folder has to hold at the end: a receive or a drop adds a file beside the old one,
    // trash leaves nothing, and a rename replaces the old name.
    QStringList after;
    if (receive)
        after = QStringList {old, QStringLiteral("Stage.ZPF")};
    else if (road == QLatin1String("trash"))
        after = QStringList {};
    else if (road == QLatin1String("rename"))
        after = QStringList {QStringLiteral("new.ZSQ")};
    else
        after = QStringList {old, QStringLiteral("tune.ZSQ")};
    // Put in the order folderNames() uses, where capitals come first: "Stage.ZPF" goes before
    // "old.ZPF".
    after.sort();

    PcTreeView view;
    view.communicator = m_communicator;
    QVERIFY(listed(view, category));
    // The old file is the only row, and trash works on the selection.
    view.selectionModel()->select(view.model()->index(0, 0), QItemSelectionModel::Select);
    QWidget keyboardList;
    MimeData areas(&keyboardList);
    areas.areas = {lowest + 1};
    areas.compareInfos.insert(lowest + 1, {});
    QMimeData desktop;
    desktop.setUrls({QUrl::fromLocalFile(song)});
    PackagedSong packaged(song);
    QLineEdit editor;
    editor.setText(QStringLiteral("new"));

    // Watching starts after the files are written and the view is listed, so the setup adds
    // nothing to the counts.
    test::fileCalls::Watched folder(dataPath());
    // The test reads the folder on the GUI thread too. The TestsOwnCalls object lives until the
    // names have been read, which keeps these reads out of the count checked at the end.
    const auto folderNow = [&] {
        const test::fileCalls::TestsOwnCalls own;
        return folderNames(dataPath());
    };
    if (receive) {
        // The keyboard sends while the folder is still awake; it goes quiet before the save.
        m_bulk.holdReplies(true);
        view.dropEventProc(QModelIndex(), &areas);
        QTRY_VERIFY_WITH_TIMEOUT(m_bulk.heldReplyCount() > 0, 30000);
    }
    if (silent)
        folder.silence();
    else
        folder.slow(2, 6);
    // Letting the held packets go completes the transfer, and the save then meets the silent or
    // slow folder.
    if (receive)
        m_bulk.holdReplies(false);
    else if (road == QLatin1String("file from the desktop"))
        view.dropEventProc(QModelIndex(), &desktop);
    else if (road == QLatin1String("package element"))
        view.dropEventProc(QModelIndex(), &packaged.mime);
    else if (road == QLatin1String("trash"))
        view.sendToTrash();
    else
        view.itemDelegate()->setModelData(&editor, view.model(), view.model()->index(0, 0));

    // Only a silent folder stays in the waiting state long enough to be examined; a slow one may
    // have finished already.
    if (silent) {
        QTRY_VERIFY_WITH_TIMEOUT(folder.held() > 0 && view.isCheckingFolder(), 30000);
        QCOMPARE(view.viewport()->cursor().shape(), Qt::WaitCursor);
        // A timer of 0 ms fires as soon as the event loop gets round to it, so it shows that the
        // GUI thread is free while the write is stuck.
        bool answered = false;
        QTimer::singleShot(0, &view, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        // The folder must still be as it was: no new file, and the old one neither renamed nor
        // trashed.
        QCOMPARE(folderNow(), QStringList {old});
        folder.answer();
    }
    QTRY_COMPARE_WITH_TIMEOUT(folderNow(), after, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!view.isCheckingFolder() && !view.isListing(), 30000);
    QStringList rows = rowNames(view);
    rows.sort();
    // After trash the folder is empty, and the list then shows its placeholder row instead of no
    // row at all.
    QCOMPARE(rows, after.isEmpty() ? QStringList {QStringLiteral("No File")} : after);
    QCOMPARE(view.viewport()->cursor().shape(), Qt::ArrowCursor);
    QVERIFY2(folder.guiThreadCalls() == 0, qPrintable(folder.guiThreadLog()));
    QCOMPARE(m_messages.types, QList<int>());
}

// Written out rather than using QTEST_MAIN, because the configuration path has to be set before
// QApplication and the test object exist. The temporary folder is declared first, so it is removed
// last.
int main(int argc, char *argv[])
{
    // Settings and the Trash live under a private folder for the run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    QApplication app(argc, argv);
    TestLocalTreeView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_localtreeview.moc"

