/*
 * Drives wave layout views with synthetic drag, key, mouse and context-menu events, then compares
 * the areas' ranges, the message boxes, the change notices and the copies on disk with what is
 * expected. The test files go into one temporary folder, which initTestCase sets up, together with
 * the data folder for copies, before a test drops anything. Files are inspected and converted off
 * the GUI thread, so tests look right after a gesture and again once isConverting has turned
 * false; where the order of the threads matters, reads are held and let go at chosen points. The
 * later tests place areas directly and compare the dry-run split answer with the real assignment.
 */
#include "WaveLayoutFixture.h"

#include "ConvertedCopies.h"
#include "FatStick.h"
#include "FileCalls.h"
#include "HeldReads.h"

#include "SampleFileConversion.h"
#include "Watchdog.h"
#include "WaveDrop.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

using namespace WaveFixture;

// Lets a WaveArea pointer travel in a QVariant, which is how a QSignalSpy keeps the arguments of
// waveAreaDeleted.
Q_DECLARE_METATYPE(WaveArea *)

// The wave layout view: drops, keys, the drum context menu, and the optimisation and
// key splits of melody layouts.
class TestWaveLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A wave the layout takes as it is: the tests expect an area made from it to keep this very
    // path as its DataPath, with no message and no copy in its place.
    QString m_good;

    QDir dir() const { return QDir(m_dir.path()); }

    // Plays a whole drag on the viewport, entry and then drop, at a point given in scene
    // coordinates. Both events are delivered synchronously, so the mime data on the stack outlives
    // their use. When it returns, the layout has handled the drop but may still be reading the
    // file: callers wait on isConverting before they judge the outcome. A failed check in here
    // leaves just this helper, and the calling test runs on.
    static void drop(WaveLayout &view, const QPointF &scenePos, const QList<QUrl> &urls)
    {
        QMimeData data;
        data.setUrls(urls);
        const QPoint pos = view.mapFromScene(scenePos);
        // The application delivers a drop only to a widget that took the drag's entry.
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
    }

    // The converted copies on disk, of every drop so far.
    static int copiesMade() { return nuv::test::convertedCopies(); }

    // The scene point in the middle of a key and velocity cell. Cells are 4 units square, velocity
    // 127 is the top row, and the plane starts at y 48 below the keyboard strip: cell(10, 120) is
    // x 42, y 78. Using the middle keeps the point off the edges, where two areas could both claim
    // it.
    static QPointF cell(int key, int velocity)
    {
        return QPointF(key * 4 + 2, (127 - velocity) * 4 + 48 + 2);
    }

    // Right-clicks at a scene point and returns the texts of the menu that came up, an empty list
    // meaning no menu. A text given as `choose` is the entry to pick.
    static QStringList rightClick(WaveLayout &view, const QPointF &scenePos,
                                  const QString &choose = QString())
    {
        return nuv::test::rightClick(&view, scenePos, choose);
    }

    // Writes the splits as text so that a whole assignment compares in one go. Areas appear as
    // their index in `names`, then the key range and the velocity range: "0,1 0-127 64-127 / 0,2
    // 0-127 0-63" is two splits that share area 0. The order of splits, and of the areas in them,
    // is part of the comparison. An area not in `names` would show as -1.
    static QString splitsText(const WaveLayout::MelodyInfo &info, const QList<WaveArea *> &names)
    {
        QStringList splits;
        for (const WaveLayout::MelodySplitInfo &s : info) {
            QStringList members;
            for (WaveArea *a : s.waveAreas)
                members << QString::number(names.indexOf(a));
            splits << QStringLiteral("%1 %2-%3 %4-%5")
                              .arg(members.join(QLatin1Char(',')))
                              .arg(s.keyLow)
                              .arg(s.keyHigh)
                              .arg(s.velocityLow)
                              .arg(s.velocityHigh);
        }
        return splits.join(QStringLiteral(" / "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Converted copies go into the application's data folder: one of this run.
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir().filePath(QStringLiteral("data"))));
        m_good = wav(dir(), QStringLiteral("good.wav"));
        QVERIFY(!m_good.isEmpty());
    }
    // QtTest runs this before each test function and again before each data row. The flag is
    // static, so without the reset the first accepted 48 kHz or 8-bit file would silence the
    // warning that later rows expect.
    void init() { WaveLayout::nonStandardFsWaveExist = false; }

    void dropGrowsAndSelects_data();
    void dropGrowsAndSelects();
    void dropIgnored_data();
    void dropIgnored();
    void dropMessages_data();
    void dropMessages();
    void rateWarningOncePerRun();
    void dropTellsTheSourceWhatWasTaken_data();
    void dropTellsTheSourceWhatWasTaken();
    void goneFilesAreNamedInOneBox();
    void pulledStickNamesEveryWaitingFileInOneBox();
    void readsFailingOnAnOpenFileNameIt();
    void missingWaveIsBackWhenClickedWithItsFile();
    void fileChangedBetweenDropsIsConvertedAnew();
    void deletedAreaEndsItsConversion();
    void endedToneTakesNoCopyAndItsEndWaitsForNoRead();
    void answerForDeletedAreaIsDropped();
    void silentShareHoldsNoDropOrPaste_data();
    void silentShareHoldsNoDropOrPaste();
    void refusedRanges_data();
    void refusedRanges();

    void keys_data();
    void keys();
    void keyMovesAllOrNone();
    void keyLeavesFixedAreas();
    void deleteReportsLast();

    void contextMenuOnlyForDrumsAndOneSelection();
    void copyAndPaste();
    void menuIsShownNotWaitedIn();
    void deletingSourceEndsCopy_data();
    void deletingSourceEndsCopy();

    void optimiseAndSplit_data();
    void optimiseAndSplit();
    void emptyLayout();
    void formatSwitchChangesAnswer();
    void randomLayoutsAgree();
};

// Ranges are given as key low, key high, velocity low, velocity high, all inclusive. A new area
// takes the free room around the drop point: with keys 64 to 127 occupied, a drop on key 10 gets 0
// to 63. A drum area stays one key wide, and drum and hex-layer areas span the velocities 116 to
// 127, the twelve rows those types have.
void TestWaveLayout::dropGrowsAndSelects_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QList<int>>>("existing");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("aiff");
    QTest::addColumn<QList<int>>("range");
    QTest::newRow("melody, empty plane") << int(WaveLayout::Melody) << QList<QList<int>> {}
                                         << cell(40, 45) << false << QList<int> {0, 127, 0, 127};
    QTest::newRow("melody, AIFF") << int(WaveLayout::Melody) << QList<QList<int>> {}
                                  << cell(40, 45) << true << QList<int> {0, 127, 0, 127};
    QTest::newRow("melody, beside an area")
            << int(WaveLayout::Melody) << QList<QList<int>> {{64, 127, 0, 127}} << cell(10, 50)
            << false << QList<int> {0, 63, 0, 127};
    QTest::newRow("melody, under an area")
            << int(WaveLayout::Melody) << QList<QList<int>> {{0, 127, 64, 127}} << cell(10, 50)
            << false << QList<int> {0, 127, 0, 63};
    QTest::newRow("drum, bottom row stays one key")
            << int(WaveLayout::Drum) << QList<QList<int>> {{20, 20, 116, 127}} << cell(5, 116)
            << false << QList<int> {5, 5, 116, 127};
    QTest::newRow("hex layer") << int(WaveLayout::HexLayer) << QList<QList<int>> {{100, 127, 116, 127}}
                               << cell(5, 120) << false << QList<int> {0, 99, 116, 127};
}

// The areas already there are selected first, so finding exactly one selected item afterwards
// proves that the drop cleared the old selection as well as selecting the new area.
void TestWaveLayout::dropGrowsAndSelects()
{
    QFETCH(int, type);
    QFETCH(QList<QList<int>>, existing);
    QFETCH(QPointF, at);
    QFETCH(bool, aiff);
    QFETCH(QList<int>, range);
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::TimbreType(type));
    for (const QList<int> &r : existing)
        place(view, r[0], r[1], r[2], r[3])->setSelected(true);
    const QString path = aiff ? WaveFixture::aiff(dir(), QStringLiteral("good.aif")) : m_good;
    // Made after the existing areas are placed, so that it counts the drop's change alone.
    Changes changes(view);
    drop(view, at, {QUrl::fromLocalFile(path)});
    QCOMPARE(areas(view).size(), existing.size() + 1);
    const QList<QGraphicsItem *> selected = view.scene()->selectedItems();
    QCOMPARE(selected.size(), 1);
    auto *area = dynamic_cast<WaveArea *>(selected.first());
    QVERIFY(area);
    QCOMPARE(rangeOf(area), range);
    QCOMPARE(area->DataPath(), QUrl::fromLocalFile(path));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(messages(view), QStringList());
}

// The local path is a placeholder: the test puts m_good in its place, so a drop ignored here is
// ignored for the number or scheme of its URLs and not because a file is missing.
void TestWaveLayout::dropIgnored_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    const QUrl good = QUrl::fromLocalFile(QDir(QDir::tempPath()).absoluteFilePath("x.wav"));
    QTest::newRow("two files") << QList<QUrl> {good, good};
    QTest::newRow("another scheme") << QList<QUrl> {QUrl("http://localhost/good.wav")};
    QTest::newRow("no file") << QList<QUrl> {};
}

// The drag is still accepted at its entry, which drop() checks; it is the drop itself that must
// leave no area, no change notice and no message.
void TestWaveLayout::dropIgnored()
{
    QFETCH(QList<QUrl>, urls);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    Changes changes(view);
    QList<QUrl> all;
    for (const QUrl &u : urls)
        all << (u.isLocalFile() ? QUrl::fromLocalFile(m_good) : u);
    drop(view, cell(10, 10), all);
    QCOMPARE(areas(view).size(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(messages(view), QStringList());
}

// `kind` picks the branch in dropMessages that makes the file; a kind with no branch of its own,
// such as "48", falls through to the plain 48 kHz wave. `added` says whether an area must stay in
// spite of the message, which is so for the rate warnings and for none of the refusals.
void TestWaveLayout::dropMessages_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("added");
    QTest::newRow("not a wave") << "text" << "File Format Error" << false;
    QTest::newRow("random bytes") << "random" << "File Format Error" << false;
    // Sample formats other than 16 bits go in as 16-bit copies, as long as 16-bit ones.
    QTest::newRow("8 bits") << "8bit" << "Warning:\nUnsupported Sampling Rate" << true;
    QTest::newRow("8 bits, too large") << "8bitlarge" << "File Too Large" << false;
    QTest::newRow("24 bits at the length limit") << "24bitlimit"
                                                 << "Warning:\nUnsupported Sampling Rate" << true;
    QTest::newRow("24 bits one frame over") << "24bitover" << "File Too Large" << false;
    QTest::newRow("24 bits, 2 GB") << "24bithuge" << "File Too Large" << false;
    QTest::newRow("24 bits, three channels") << "24bit3" << "File Format Error" << false;
    QTest::newRow("FIFO") << "fifo" << "File Format Error" << false;
    QTest::newRow("no sample frames") << "empty" << "File Format Error" << false;
    QTest::newRow("AIFF without sample frames") << "emptyAiff" << "File Format Error" << false;
    QTest::newRow("too large") << "large" << "File Too Large" << false;
    QTest::newRow("too large at 48 kHz") << "large48" << "File Too Large" << false;
    QTest::newRow("48 kHz") << "48" << "Warning:\nUnsupported Sampling Rate" << true;
}

void TestWaveLayout::dropMessages()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(bool, added);
    // Two bytes, one 16-bit frame, over the 786432 bytes a channel may hold. Used as the data size
    // of an 8-bit file it is 786434 frames, whose 16-bit copy would need 1572868 bytes, so that
    // file is too large by what it would become.
    const unsigned int large = 0xC0000 + 2;
    // The frames a wave may hold today: 0xC0000 bytes of 16-bit samples per channel.
    const unsigned int limit = 0xC0000 / 2;
    QString path;
    std::unique_ptr<nuv::test::Watchdog> writer;
    if (kind == "text") {
        path = write(dir(), "notes.wav", "this is no wave file at all");
    } else if (kind == "random") {
        QByteArray bytes(4096, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (char &c : bytes)
            c = char(random.bounded(256));
        path = write(dir(), "random.wav", bytes);
    } else if (kind == "8bit") {
        path = wav(dir(), "eight.wav", 22050, 400, 8);
    } else if (kind == "8bitlarge") {
        path = wav(dir(), "eightlarge.wav", 44100, large, 8);
    } else if (kind == "24bitlimit") {
        // 393216 frames of 3 bytes make 1179648 bytes on disk, well over the limit, yet the 16-bit
        // copy is exactly 786432 bytes and fits. The next kind adds one frame, making the copy
        // 786434 bytes, and must be refused. Together they pin down that the length is judged in
        // frames of the copy and not by the size of the file.
        path = wav(dir(), "limit24.wav", 48000, limit * 3, 24);
    } else if (kind == "24bitover") {
        path = wav(dir(), "over24.wav", 48000, (limit + 1) * 3, 24);
    } else if (kind == "24bithuge") {
        // A sparse file: its samples take no room, and none may be read.
        const unsigned int size = 0x7FFFFF00u / 3 * 3;
        // The division and multiplication above round the size down to whole 3-byte frames, here
        // 2147483391 bytes. Only the header is written.
        path = write(dir(), "huge24.wav",
                     nuv::lodge::file::WavFileHeader::createHeader(size, 48000, 24, 1));
        // Growing the file to the 44 header bytes plus the announced samples makes its length
        // agree with the header, so that size is the reason left for refusing it.
        QVERIFY(QFile::resize(path, 44 + qint64(size)));
    } else if (kind == "24bit3") {
        // Three channels of 3 bytes make 9 bytes a frame, so this is 600 whole frames and the
        // channel count is what the layout objects to.
        path = wav(dir(), "three.wav", 44100, 600 * 9, 24, 3);
    } else if (kind == "fifo") {
        path = dir().filePath("pipe.wav");
        // mkfifo fails when the name exists, so whatever an earlier run of this row left is
        // removed first.
        QFile::remove(path);
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Should the drop wait for a writer, one comes and goes at last, and the drop
        // returns only after it.
        writer = std::make_unique<nuv::test::Watchdog>([path] {
            // Opening the write end lets go a reader that is blocked in its own open. O_NONBLOCK
            // makes the call fail at once when there is no reader, so the watchdog cannot get
            // stuck itself; that failure is why the descriptor is tested before it is closed.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    } else if (kind == "empty") {
        path = wav(dir(), "empty.wav", 44100, 0);
    } else if (kind == "emptyAiff") {
        path = aiff(dir(), "empty.aif", 44100, 0, 2);
    } else if (kind == "large") {
        path = wav(dir(), "large.wav", 44100, large);
    } else if (kind == "large48") {
        // Wrong in two ways, size and rate. The exact comparison of the message list shows that
        // the size refusal is the one message and that no rate warning comes with it.
        path = wav(dir(), "large48.wav", 48000, large);
    } else {
        path = wav(dir(), "rate48.wav", 48000);
    }
    QVERIFY(!path.isEmpty());

    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    Changes changes(view);
    // Copies of earlier rows stay on disk, so the test compares with the count from before this
    // drop and not with zero.
    const int copiesBefore = copiesMade();
    drop(view, cell(10, 10), {QUrl::fromLocalFile(path)});
    // A file made into a copy has its area meanwhile, which its end announces again.
    const bool converted = view.isConverting();
    // The long limit leaves time for the conversion of a file at the length limit.
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 60000);
    QCOMPARE(messages(view), QStringList {message});
    if (writer)
        QVERIFY2(!writer->fired(), "the refusal waited for a writer");
    // The box is found as a child of the view, already shown and not modal: a drop must not wait
    // for the user to answer it.
    const QMessageBox *box = view.findChild<QMessageBox *>();
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->windowTitle(), QString());
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(!box->isModal());
    QCOMPARE(areas(view).size(), added ? 1 : 0);
    // The expected count follows whether work was still running when the drop returned: two
    // changes then, otherwise one for an added area and none for a refused file. `converted` is
    // therefore sampled before the wait above, after which it would read false in every row.
    QCOMPARE(changes.count(), converted ? 2 : added ? 1 : 0);
    // A refused file is refused before it is converted: no copy of it is written.
    if (!added)
        QCOMPARE(copiesMade(), copiesBefore);
    // Only a file that was otherwise acceptable uses up the one rate warning.
    QCOMPARE(WaveLayout::nonStandardFsWaveExist, added);
}

// The warning is due once for the whole program and not once for each view. The second view is a
// new object of another type, so its silence can come only from the static flag. Its area must be
// there all the same: what is dropped is the message and not the file.
void TestWaveLayout::rateWarningOncePerRun()
{
    const QString rate = wav(dir(), "rate48k.wav", 48000);
    StandaloneWaveLayout melody;
    setType(melody, WaveLayout::Melody);
    drop(melody, cell(10, 10), {QUrl::fromLocalFile(rate)});
    // A dropped file is read off the GUI thread.
    QTRY_VERIFY(!melody.isConverting());
    QCOMPARE(messages(melody), QStringList {"Warning:\nUnsupported Sampling Rate"});
    QCOMPARE(areas(melody).size(), 1);

    StandaloneWaveLayout drum;
    setType(drum, WaveLayout::Drum);
    drop(drum, cell(10, 120), {QUrl::fromLocalFile(rate)});
    QTRY_VERIFY(!drum.isConverting());
    QCOMPARE(messages(drum), QStringList());
    QCOMPARE(areas(drum).size(), 1);
}

// `possible` is what the drag's source allows, `proposed` the action suggested at the moment, and
// `told` the action the source must read back from the drop event.
void TestWaveLayout::dropTellsTheSourceWhatWasTaken_data()
{
    QTest::addColumn<int>("possible");
    QTest::addColumn<int>("proposed");
    QTest::addColumn<bool>("occupied");
    QTest::addColumn<int>("told");
    const int copyOrMove = int(Qt::CopyAction | Qt::MoveAction);
    QTest::newRow("copy on a free place") << int(Qt::CopyAction) << int(Qt::CopyAction) << false
                                          << int(Qt::CopyAction);
    QTest::newRow("move proposed, copied") << copyOrMove << int(Qt::MoveAction) << false
                                           << int(Qt::CopyAction);
    QTest::newRow("on an area") << copyOrMove << int(Qt::CopyAction) << true
                                << int(Qt::IgnoreAction);
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::MoveAction) << false
                               << int(Qt::IgnoreAction);
}

// The source of a drag learns from the drop's action what became of its file: a copy is
// all the layout ever takes, and nothing taken is told as nothing.
void TestWaveLayout::dropTellsTheSourceWhatWasTaken()
{
    QFETCH(int, possible);
    QFETCH(int, proposed);
    QFETCH(bool, occupied);
    QFETCH(int, told);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    if (occupied)
        place(view, 5, 20, 0, 40);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(m_good)});
    const QPoint pos = view.mapFromScene(cell(10, 10));
    const auto actions = Qt::DropActions(possible);
    QDragEnterEvent enter(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
    // An event works out an action of its own from the possible actions and the modifiers when it
    // is made. Setting it afterwards puts the row's proposal in its place, so the layout has to
    // replace a proposed move with a copy itself.
    enter.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(view.viewport(), &enter);
    // Refused at the entry, a drag is never dropped here: its source is told nothing
    // was taken.
    const bool entered = actions & Qt::CopyAction;
    QCOMPARE(enter.isAccepted(), entered);
    if (entered) {
        // Already at the entry the answer must be a copy, even where a move was proposed, since
        // the cursor and the source follow it during the drag.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent event(pos, actions, &data, Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::DropAction(proposed));
        QApplication::sendEvent(view.viewport(), &event);
        QCOMPARE(int(event.dropAction()), told);
        QCOMPARE(event.isAccepted(), told != int(Qt::IgnoreAction));
    }
    // One area in either case: the one placed beforehand, which kept the drop out, or the one the
    // drop made. With a move-only drag there is neither.
    QCOMPARE(areas(view).size(), occupied || told != int(Qt::IgnoreAction) ? 1 : 0);
    QTRY_VERIFY(!view.isConverting());
}

// Files gone before their turn (moved away, a stick pulled): the words say so and name
// each, in one box.
void TestWaveLayout::goneFilesAreNamedInOneBox()
{
    // Declared ahead of the view and so destroyed after it: the holds last through the view's
    // whole life. The same order is kept in the other tests whose view lives on the stack.
    nuv::test::HeldReads reads;
    const QStringList paths {wav(dir(), "gone1.wav", 44100, 600, 24),
                             wav(dir(), "gone2.wav", 44100, 600, 24),
                             wav(dir(), "gone3.wav")};
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    // All holds are set before the first drop, or a file could be read before the test gets to
    // remove it.
    for (const QString &path : paths)
        reads.hold(path);
    int key = 10;
    for (const QString &path : paths)
        drop(view, cell(key += 10, 120), {QUrl::fromLocalFile(path)});
    QCOMPARE(areas(view).size(), 3);
    // The first is opened, and held at its first read.
    QTRY_VERIFY(reads.waiting(paths.first()));
    // Lets just the open go through. The second arrival is the first read, and it is waited for
    // before `waiting` is asked again, as `waiting` alone could still be speaking of the first
    // arrival.
    reads.releaseOnce(paths.first());
    QTRY_COMPARE(reads.arrivals(paths.first()), 2);
    QTRY_VERIFY(reads.waiting(paths.first()));
    for (const QString &path : paths)
        QVERIFY(QFile::remove(path));
    // An opened file stays readable on this platform after its name is removed, so the first
    // conversion can finish while the two others find nothing to open.
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 60000);
    // The first was open already: its copy is made of what it held. The others keep their
    // places, missing.
    QCOMPARE(messages(view), QStringList {QStringLiteral("Waveform files does not exist.\n")
                                          + QDir::toNativeSeparators(paths.mid(1).join('\n'))});
    QCOMPARE(areas(view).size(), 3);
    QStringList missing;
    for (WaveArea *area : areas(view)) {
        QVERIFY(!area->isConverting());
        if (area->fileState() == WaveArea::Gone)
            missing << area->DataPath().toLocalFile();
    }
    // The areas come in no particular order that the test relies on, so the names are sorted; the
    // paths were numbered to be in sorted order already.
    missing.sort();
    QCOMPARE(missing, paths.mid(1));
    // The box is closed so that the message below is counted from none and not beside this one.
    closeMessages(view);

    // Gone at the drop: said once its inspection has looked, off the GUI thread.
    drop(view, cell(80, 120), {QUrl::fromLocalFile(paths.first())});
    QTRY_COMPARE(messages(view), QStringList {QStringLiteral("Waveform files does not exist.\n")
                                          + QDir::toNativeSeparators(paths.first())});
}

// A stick pulled while its files wait behind a long conversion, one of them opened and
// being read: every read fails, and each is named in one box as one that cannot be read,
// keeping its place.
void TestWaveLayout::pulledStickNamesEveryWaitingFileInOneBox()
{
    nuv::test::FatStick stick;
    // A machine that cannot provide such a volume skips the test, while one that can but failed in
    // setting it up fails it.
    if (!stick.unavailable.isEmpty())
        QSKIP(qPrintable(stick.unavailable));
    QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
    const QDir onStick(stick.mountPoint);
    const QStringList paths {wav(onStick, "stick1.wav", 44100, 600 * 3, 24),
                             wav(onStick, "stick2.wav", 44100, 600 * 3, 24),
                             wav(onStick, "stick3.wav")};
    // Nothing of the files is kept in memory: each read goes to the stick.
    stick.replug();
    QVERIFY2(stick.failure.isEmpty(), qPrintable(stick.failure));
    // Kept on the ordinary disk, so its conversion succeeds and just holds up the queue in front
    // of the three files on the stick.
    const QString longOne = wav(dir(), "long.wav", 44100, 20000 * 3, 24);
    nuv::test::HeldReads reads;
    reads.hold(longOne);
    for (const QString &path : paths)
        reads.hold(path);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    drop(view, cell(20, 120), {QUrl::fromLocalFile(longOne)});
    int key = 30;
    // The long file sits on key 20 and these on 40, 50 and 60; four separate cells, since a drop
    // on an occupied place would be refused.
    for (const QString &path : paths)
        drop(view, cell(key += 10, 120), {QUrl::fromLocalFile(path)});
    QTRY_VERIFY(reads.waiting(longOne));
    // The long file is let go for good, and the stick is pulled only once the first of its files
    // has been reached. Pulling earlier could let the files be found gone instead of unreadable,
    // which is the other message.
    reads.release(longOne);
    QTRY_VERIFY(reads.waiting(paths.first()));
    stick.pull();
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    QStringList names;
    for (const QString &path : paths)
        names << QDir::toNativeSeparators(path);
    // In the order their reads failed.
    const QStringList shown = messages(view);
    QCOMPARE(shown.size(), 1);
    // The order of the names depends on which read failed first, so the heading is taken off and
    // the rest is compared sorted.
    QStringList lines = shown.first().split('\n');
    QCOMPARE(lines.takeFirst(), QStringLiteral("Waveform files cannot be read."));
    lines.sort();
    QCOMPARE(lines, names);
    // The long file's area and the three unreadable ones: a failed read takes no area away.
    QCOMPARE(areas(view).size(), 4);
    QStringList missing;
    for (WaveArea *area : areas(view))
        if (area->fileState() == WaveArea::Unreadable)
            missing << area->DataPath().toLocalFile();
    missing.sort();
    QCOMPARE(missing, paths);
}

// A share whose reads began to fail once the file was open (its open and its look at the
// file pass, every read fails): named as one that cannot be read, keeping its place, as a
// file whose open failed is; not refused as one of a format the page does not take.
void TestWaveLayout::readsFailingOnAnOpenFileNameIt()
{
    // A folder of its own, because the failing reads are set for a whole folder and the other test
    // files must stay readable.
    const QDir folder(dir().filePath(QStringLiteral("failing")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    const QString path = wav(folder, "failing.wav", 44100, 600 * 3, 24);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    {
        // The wave is written before the watching starts, and the scope ends it after the work is
        // done, so neither the test's writing nor the checks below meet the failing reads.
        nuv::test::fileCalls::Watched share(folder.path());
        share.failReads(true);
        drop(view, cell(30, 120), {QUrl::fromLocalFile(path)});
        QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    }
    QCOMPARE(messages(view), QStringList {QStringLiteral("Waveform files cannot be read.\n")
                                          + QDir::toNativeSeparators(path)});
    QCOMPARE(areas(view).size(), 1);
    QCOMPARE(areas(view).first()->fileState(), WaveArea::Unreadable);
}

// A wave whose file went before its turn is looked for again when the user clicks it:
// still gone, it stays so without a word; back, it is read and taken.
void TestWaveLayout::missingWaveIsBackWhenClickedWithItsFile()
{
    nuv::test::HeldReads reads;
    const QString path = wav(dir(), "away.wav");
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    // Room for the drum plane: 128 keys of 4 units are 512 wide, and the twelve rows end at y 96.
    // The click below must land on a visible part of the area.
    view.resize(520, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    reads.hold(path);
    drop(view, cell(50, 120), {QUrl::fromLocalFile(path)});
    // The read is held from before the drop, so the file is certain to be away when its turn
    // comes.
    QVERIFY(QFile::rename(path, path + ".away"));
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    QCOMPARE(areas(view).size(), 1);
    WaveArea *area = areas(view).first();
    QCOMPARE(area->fileState(), WaveArea::Gone);
    closeMessages(view);
    // Worked out once and used for both clicks, since a missing area keeps its place.
    const QPoint at = view.mapFromScene(area->sceneBoundingRect().center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    QCOMPARE(area->fileState(), WaveArea::Gone);
    // The first message was closed above, so an empty list means that this second look found the
    // file gone and said nothing.
    QCOMPARE(messages(view), QStringList());

    QVERIFY(QFile::rename(path + ".away", path));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    // The same object must be there, not a new area in its place: whoever holds the pointer keeps
    // a valid one when the file returns.
    QCOMPARE(areas(view), QList<WaveArea *> {area});
    QCOMPARE(area->fileState(), WaveArea::Present);
    QVERIFY(area->waveFacts().known);
    QCOMPARE(messages(view), QStringList());
}

// A file saved anew between two drops: each drop gets what the file held when it was
// dropped.
void TestWaveLayout::fileChangedBetweenDropsIsConvertedAnew()
{
    nuv::test::HeldReads reads;
    // 3000 frames of 3 bytes. The later file has 5000, and the lengths tell at the end which
    // contents each copy was made from.
    const QString path = wav(dir(), "changing.wav", 44100, 3000 * 3, 24);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    reads.hold(path);
    drop(view, cell(36, 120), {QUrl::fromLocalFile(path)});
    // Opened, and held at its first read.
    QTRY_VERIFY(reads.waiting(path));
    reads.releaseOnce(path);
    QTRY_COMPARE(reads.arrivals(path), 2);
    QTRY_VERIFY(reads.waiting(path));
    // Saved anew as editors do: a new file renamed over the old.
    const QString fresh = wav(dir(), "changing.new", 44100, 5000 * 3, 24);
    // The system's rename replaces an existing target in one step, which QFile::rename refuses to
    // do. The conversion in progress keeps reading the old file through its open descriptor, while
    // the name leads to the new one from here on.
    QCOMPARE(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
    drop(view, cell(42, 120), {QUrl::fromLocalFile(path)});
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 60000);
    QCOMPARE(messages(view), QStringList());
    QHash<int, WaveArea *> byKey;
    for (WaveArea *area : areas(view))
        byKey.insert(area->keyVelocityRange().keyLow, area);
    QVERIFY(byKey.value(36) && byKey.value(42));
    // Both copies stem from the same path, so a copy named or looked up by path alone would make
    // the two areas share one file.
    QVERIFY(byKey.value(36)->DataPath() != byKey.value(42)->DataPath());
    // 3000 frames of 24 bits become 3000 frames of 2 bytes, 6000 bytes; the second drop's 5000
    // frames become 10000.
    QCOMPARE(nuv::velk::data::WaveFileInfo(byKey.value(36)->DataPath().toLocalFile()).getDataSize(),
             quint64(3000 * 2));
    QCOMPARE(nuv::velk::data::WaveFileInfo(byKey.value(42)->DataPath().toLocalFile()).getDataSize(),
             quint64(5000 * 2));
}

// A deleted area's conversion ends before it is made: no copy is written, and the next
// file's is made.
// An area placed with its facts has its file looked for off the GUI thread; deleted
// while that waits, its late answer (the file is gone) is dropped where it is delivered:
// no word, nothing marked, and nothing lands on the area that is no more.
void TestWaveLayout::answerForDeletedAreaIsDropped()
{
    nuv::test::HeldReads reads;
    const QString placed = wav(dir(), "placed.wav");
    const QString later = wav(dir(), "later.wav");
    // Read before the hold is set, as this call reads the file on the test's own thread and would
    // otherwise be held too.
    const nuv::velk::data::SampleFacts facts = nuv::velk::data::WaveFileInfo(placed).facts();
    QVERIFY(facts.known);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    // Counts both signals by which the layout could report something about the deleted area;
    // neither may come.
    int told = 0;
    connect(&view, &WaveLayout::waveFileMissing, this, [&told] { ++told; });
    connect(&view, &WaveLayout::waveAreaRefused, this, [&told] { ++told; });
    reads.hold(placed);
    WaveArea::KeyVelocityRange range {30, 30, 116, 127};
    QUrl url = QUrl::fromLocalFile(placed);
    WaveArea *area = view.addWaveArea(range, url, facts);
    QVERIFY(area);
    QTRY_VERIFY(reads.waiting(placed));
    QVERIFY(QFile::remove(placed));
    // Destroyed directly and not with the Delete key, so the layout gets no notice through its own
    // deletion and has to cope with the area's end as it happens.
    delete area;
    reads.release(placed);
    // The inspection worker takes its jobs in turn: once a later drop is taken, the held
    // check's answer has come.
    drop(view, cell(60, 120), {QUrl::fromLocalFile(later)});
    QTRY_VERIFY(!view.isConverting());
    QCOMPARE(areas(view).size(), 1);
    QVERIFY(!areas(view).first()->isConverting());
    // Gives an answer that is still queued for the GUI thread its chance to do harm before the
    // checks.
    QCoreApplication::processEvents();
    QCOMPARE(messages(view), QStringList());
    QCOMPARE(told, 0);
}

// Deletes an area while its file is held at a read, then drops a second file. The count of copies
// shows that the first conversion stopped without writing and did not block the one behind it.
void TestWaveLayout::deletedAreaEndsItsConversion()
{
    nuv::test::HeldReads reads;
    const QString discarded = wav(dir(), "discarded.wav", 44100, 4000 * 3, 24);
    const QString next = wav(dir(), "next.wav", 44100, 2000 * 3, 24);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Drum);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int copiesBefore = copiesMade();
    reads.hold(discarded);
    drop(view, cell(36, 120), {QUrl::fromLocalFile(discarded)});
    QTRY_VERIFY(reads.waiting(discarded));
    int deleted = 0;
    // An area reported here has left the layout and belongs to the receiver, so the receiver
    // deletes it.
    connect(&view, &WaveLayout::waveAreaDeleted, [&](WaveArea *area, bool) {
        ++deleted;
        delete area;
    });
    // The drop left its area selected, so Delete needs no click first.
    QTest::keyClick(&view, Qt::Key_Delete);
    QCOMPARE(deleted, 1);
    drop(view, cell(48, 120), {QUrl::fromLocalFile(next)});
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 60000);
    // One more and not two: the copy of the second file. The count is taken once nothing is
    // converting, when a late copy of the first would be on disk as well.
    QCOMPARE(copiesMade(), copiesBefore + 1);
    QCOMPARE(areas(view).size(), 1);
    QVERIFY(!areas(view).first()->isConverting());
    QCOMPARE(messages(view), QStringList());
}

// The tone's edit ends (a New) while its wave's read is held: once the share answers no
// copy is made for it, and the next tone's copy is the only one. The layout and its
// workers then go with a read still held, and wait for none.
void TestWaveLayout::endedToneTakesNoCopyAndItsEndWaitsForNoRead()
{
    nuv::test::HeldReads reads;
    const QString ended = wav(dir(), "endedtone.wav", 44100, 4000 * 3, 24);
    const QString next = wav(dir(), "nexttone.wav", 44100, 2000 * 3, 24);
    // On the heap, so that the test can choose the moment the layout ends and watch whether its
    // destructor blocks.
    auto view = std::make_unique<StandaloneWaveLayout>();
    setType(*view, WaveLayout::Drum);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const int copiesBefore = copiesMade();
    reads.hold(ended);
    drop(*view, cell(36, 120), {QUrl::fromLocalFile(ended)});
    QTRY_VERIFY(reads.waiting(ended));
    // Ends the tone but leaves its area in the view, which is why two areas are counted below.
    view->endTone();
    drop(*view, cell(48, 120), {QUrl::fromLocalFile(next)});
    reads.release(ended);
    QTRY_VERIFY_WITH_TIMEOUT(!view->isConverting(), 60000);
    QCOMPARE(copiesMade(), copiesBefore + 1);
    QCOMPARE(areas(*view).size(), 2);
    QMap<int, WaveArea *> onKey;
    for (WaveArea *area : areas(*view))
        onKey.insert(area->keyVelocityRange().keyLow, area);
    // The ended tone's area still names its source file, as no copy was made to replace it, while
    // the next tone's area names its copy.
    QCOMPARE(onKey.value(36)->DataPath(), QUrl::fromLocalFile(ended));
    QVERIFY(onKey.value(48)->DataPath() != QUrl::fromLocalFile(next));
    QVERIFY(!onKey.value(48)->isConverting());

    // Held anew, since the release above ended the first hold.
    reads.hold(ended);
    drop(*view, cell(60, 120), {QUrl::fromLocalFile(ended)});
    QTRY_VERIFY(reads.waiting(ended));
    // A way out should the destructor wait for the held read: the watchdog lets it go and the test
    // fails instead of hanging.
    nuv::test::Watchdog stuck([&reads] { reads.releaseAll(); });
    view.reset();
    // Two proofs are needed: the watchdog did not step in, and the read is still held. Without the
    // second, a read that had ended by itself would look like a layout that does not wait.
    QVERIFY(!stuck.fired());
    QVERIFY(reads.waiting(ended));
}

// The gesture texts are compared literally in the test, which treats anything but "drop" as a
// Paste with a source area to set up first.
void TestWaveLayout::silentShareHoldsNoDropOrPaste_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("gone"); // the file goes while the share is silent
    QTest::newRow("drop") << "drop" << false;
    QTest::newRow("drop, file gone meanwhile") << "drop" << true;
    QTest::newRow("paste") << "paste" << false;
    QTest::newRow("paste, file gone meanwhile") << "paste" << true;
    QTest::newRow("paste of a wave still converting") << "paste converting" << false;
    QTest::newRow("paste of a wave missing at the start") << "paste missing" << false;
}

// With the share of a file silent (every stat, open and read of it held off the GUI
// thread, never answered), a drop and a drum Paste make no call on it from the GUI
// thread, whether or not it passes the sample files' door: the area is there at once,
// the window answers, and once the share answers each ends as it would have at once.
// A wave the start could not read, whose facts nobody knows, is pasted as any other.
void TestWaveLayout::silentShareHoldsNoDropOrPaste()
{
    QFETCH(QString, gesture);
    QFETCH(bool, gone);
    const bool converting = gesture == "paste converting";
    const bool missingSource = gesture == "paste missing";
    const QDir shared(dir().filePath(QStringLiteral("silent")));
    QVERIFY(shared.mkpath(QStringLiteral(".")));
    // The byte counts match but the frames do not: 600 * 3 bytes at 24 bits are 600 frames, while
    // 600 bytes at 16 bits are 300. The last check of the test tells the two apart by this.
    const QString path = converting ? wav(shared, "silent24.wav", 44100, 600 * 3, 24)
                                    : wav(shared, "silent.wav", 44100, 600);
    const QUrl url = QUrl::fromLocalFile(path);
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Drum);
    nuv::test::HeldReads reads;
    // The area the gesture makes (missing where its file went), and the source of a Paste.
    const int areasAfter = (gesture == "drop" ? 0 : 1) + 1;
    // A Paste needs a source and a copied state. Both are made before the watching begins, so that
    // what they read is not charged to the gesture.
    if (gesture != "drop") {
        // Held before the area is added, so its conversion cannot finish and the Paste meets a
        // source still in work.
        if (converting)
            reads.hold(path);
        QUrl at = url;
        WaveArea::KeyVelocityRange range {10, 10, 116, 127};
        // Three sources: one whose file is inspected later, one known to be unreadable from the
        // start, and an ordinary one.
        WaveArea *source = converting      ? view.addWaveAreaInspectedLater(range, at)
                : missingSource ? view.addMissingWaveArea(range, at, WaveArea::Unreadable)
                                : view.addWaveArea(range, at);
        QVERIFY(source);
        source->setSelected(true);
        QCOMPARE(rightClick(view, cell(10, 120), "Copy"), QStringList {"Copy"});
    }
    // From here on the share is silent. In the converting case the hold is already in place.
    reads.hold(path);
    const nuv::test::fileCalls::Watched share(shared.path());
    const int before = nuv::velk::data::WaveFileInfo::guiThreadReads();
    // Both gestures aim at key 20, which is how the new area is found again; the source of a Paste
    // is on key 10.
    if (gesture == "drop")
        drop(view, cell(20, 120), {url});
    else
        QCOMPARE(rightClick(view, cell(20, 127), "Paste"), QStringList {"Paste"});
    // Compared straight after the gesture, before the event loop runs, so a read made inside the
    // handler itself would show.
    QCOMPARE(nuv::velk::data::WaveFileInfo::guiThreadReads(), before);
    WaveArea *placed = nullptr;
    for (WaveArea *area : areas(view))
        if (area->keyVelocityRange().keyLow == 20)
            placed = area;
    QVERIFY(placed);
    QCOMPARE(placed->DataPath(), url);
    // The file is asked for, though not by the GUI thread: without this the checks above would
    // pass in a layout that never looked at the file.
    QTRY_VERIFY(reads.waiting(path));
    bool answered = false;
    // A timer with no delay fires as soon as the event loop turns, so its arrival shows that the
    // window still answers while the read is held.
    QTimer::singleShot(0, &view, [&] { answered = true; });
    QTRY_VERIFY(answered);
    QCOMPARE(messages(view), QStringList());
    if (gone) {
        // Exempts the removal below, a call the test itself makes on the share from the GUI
        // thread, from the count that must end at zero.
        const nuv::test::fileCalls::TestsOwnCalls own;
        QVERIFY(QFile::remove(path));
    }
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 60000);
    QCOMPARE(nuv::velk::data::WaveFileInfo::guiThreadReads(), before);
    QVERIFY2(share.guiThreadCalls() == 0, qPrintable(share.guiThreadLog()));
    const QStringList words = gone ? QStringList {QStringLiteral("Waveform files does not exist.\n")
                                                  + QDir::toNativeSeparators(path)}
                                   : QStringList();
    // Waited for, as the box may come up a little after the last work has ended.
    QTRY_COMPARE(messages(view), words);
    QTRY_COMPARE(areas(view).size(), areasAfter);
    for (WaveArea *area : areas(view)) {
        QVERIFY(!area->isConverting());
        const int key = area->keyVelocityRange().keyLow;
        // When the file goes, the pasted area alone is marked missing; the source on key 10 is not
        // looked at again. With a source missing from the start it is the other way round: the
        // source stays missing, and the pasted area finds the file and is present.
        QCOMPARE(area->isMissing(), (gone && key == 20) || (missingSource && key == 10));
        if (area->isMissing())
            continue;
        QVERIFY(area->waveFacts().known);
        QCOMPARE(area->waveFacts().frames(), quint64(converting ? 600 : 600 / 2));
    }
}

// Each row breaks one rule: low must not exceed high, for keys or velocities, and all values must
// lie within 0 to 127. The row with keys 1 to 0 makes sure that a range made up mostly of zeros is
// not let through as a special case.
void TestWaveLayout::refusedRanges_data()
{
    QTest::addColumn<QList<int>>("range");
    QTest::newRow("keys inverted") << QList<int> {20, 10, 0, 127};
    QTest::newRow("velocities inverted") << QList<int> {0, 127, 100, 0};
    QTest::newRow("stored zeros but high key below") << QList<int> {1, 0, 0, 0};
    QTest::newRow("key above 127") << QList<int> {120, 128, 0, 127};
    QTest::newRow("negative velocity") << QList<int> {0, 10, -1, 127};
    QTest::newRow("velocity above 127") << QList<int> {0, 10, 0, 128};
}

// A valid area is placed first, to show that a refusal leaves it alone. The refusal itself is a
// null return without a message, so callers have to test the pointer.
void TestWaveLayout::refusedRanges()
{
    QFETCH(QList<int>, range);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    place(view, 60, 70, 0, 20);
    WaveArea::KeyVelocityRange r {range[0], range[1], range[2], range[3]};
    QUrl url = QUrl::fromLocalFile(m_good);
    QCOMPARE(view.addWaveArea(r, url), static_cast<WaveArea *>(nullptr));
    QCOMPARE(areas(view).size(), 1);
    QCOMPARE(messages(view), QStringList());
    // The check that follows every change still returns.
    WaveLayout::MelodyInfo info;
    QVERIFY(view.isWaveLayoutAssignable(info));
    QCOMPARE(info.size(), 1);
}

// The rectangles are x, y, width and height in scene units, where one key or one velocity step is
// 4. A plain arrow moves the area by one step. With Ctrl the left and top edges stay and the size
// changes: Ctrl+Left takes the width from 40 to 36. Drums cannot be resized at all, and hex layers
// in width alone.
void TestWaveLayout::keys_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRectF>("rect");
    const int m = WaveLayout::Melody;
    const int d = WaveLayout::Drum;
    const int h = WaveLayout::HexLayer;
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // Melody area: x 40..80, y 80..160; drum and hex-layer area: x 40..80, y 56..80.
    QTest::newRow("melody left") << m << int(Qt::Key_Left) << none << QRectF(36, 80, 40, 80);
    QTest::newRow("melody right") << m << int(Qt::Key_Right) << none << QRectF(44, 80, 40, 80);
    QTest::newRow("melody up") << m << int(Qt::Key_Up) << none << QRectF(40, 76, 40, 80);
    QTest::newRow("melody down") << m << int(Qt::Key_Down) << none << QRectF(40, 84, 40, 80);
    QTest::newRow("keypad left") << m << int(Qt::Key_Left) << int(Qt::KeypadModifier)
                                 << QRectF(36, 80, 40, 80);
    QTest::newRow("shift left does nothing") << m << int(Qt::Key_Left) << int(Qt::ShiftModifier)
                                             << QRectF(40, 80, 40, 80);
    QTest::newRow("melody ctrl left") << m << int(Qt::Key_Left) << ctrl << QRectF(40, 80, 36, 80);
    QTest::newRow("melody ctrl right") << m << int(Qt::Key_Right) << ctrl
                                       << QRectF(40, 80, 44, 80);
    QTest::newRow("melody ctrl up") << m << int(Qt::Key_Up) << ctrl << QRectF(40, 80, 40, 76);
    QTest::newRow("melody ctrl down") << m << int(Qt::Key_Down) << ctrl << QRectF(40, 80, 40, 84);
    QTest::newRow("drum left") << d << int(Qt::Key_Left) << none << QRectF(36, 56, 40, 24);
    QTest::newRow("drum ctrl left") << d << int(Qt::Key_Left) << ctrl << QRectF(40, 56, 40, 24);
    QTest::newRow("drum ctrl down") << d << int(Qt::Key_Down) << ctrl << QRectF(40, 56, 40, 24);
    QTest::newRow("hex ctrl left") << h << int(Qt::Key_Left) << ctrl << QRectF(40, 56, 36, 24);
    QTest::newRow("hex ctrl up") << h << int(Qt::Key_Up) << ctrl << QRectF(40, 56, 40, 24);
    QTest::newRow("hex down") << h << int(Qt::Key_Down) << none << QRectF(40, 60, 40, 24);
}

void TestWaveLayout::keys()
{
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QRectF, rect);
    StandaloneWaveLayout view;
    setType(view, WaveLayout::TimbreType(type));
    // Keys 10 to 19 give x 40 to 80. Velocities 100 to 119 give y (127 - 119) * 4 + 48 = 80 down
    // to 160. Those rows lie below the drum and hex-layer plane, so these types get 120 to 125,
    // which is y 56 to 80.
    WaveArea *area = type == WaveLayout::Melody ? place(view, 10, 19, 100, 119)
                                                : place(view, 10, 19, 120, 125);
    area->setSelected(true);
    Changes changes(view);
    QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(rectOf(area), rect);
    // The plane of these types ends at 48 + 12 * 4 = 96. From a bottom at 80 four steps reach it,
    // and the remaining six must change nothing.
    if (type != WaveLayout::Melody) {
        // Further steps down would leave the plane: it is held at the bottom.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(&view, Qt::Key_Down);
        QCOMPARE(rectOf(area).bottom(), 96.0);
    }
    // At least one change is reported even for the keys that leave the rectangle as it was, so the
    // number of notices says nothing about movement.
    QVERIFY(changes.count() >= 1);
}

// A selection moves as a whole or stays. Going right, b would run into the unselected c, so a
// stays as well although its way is free; going left nothing is in the way and both move by 4.
void TestWaveLayout::keyMovesAllOrNone()
{
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    WaveArea *a = place(view, 10, 19, 100, 119); // x 40..80
    WaveArea *b = place(view, 25, 34, 100, 119); // x 100..140
    WaveArea *c = place(view, 35, 40, 100, 119); // x 140..164, touching b
    a->setSelected(true);
    b->setSelected(true);
    Changes changes(view);
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(rectOf(a), QRectF(40, 80, 40, 80));
    QCOMPARE(rectOf(b), QRectF(100, 80, 40, 80));
    QCOMPARE(rectOf(c), QRectF(140, 80, 24, 80));
    // The refused move is announced too, and once for the key press, not once for each area.
    QCOMPARE(changes.count(), 1);
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(rectOf(a), QRectF(36, 80, 40, 80));
    QCOMPARE(rectOf(b), QRectF(96, 80, 40, 80));
}

// A blocked move puts areas back to a remembered state. The fixed area has one that differs from
// where it stands, so if it were put back along with the others it would jump from x 200 to 0.
void TestWaveLayout::keyLeavesFixedAreas()
{
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    WaveArea *fixed = place(view, 0, 5, 100, 119);
    fixed->updateBaseInfo();
    fixed->setAreaPos(200, 80); // moved since it last remembered a state, as optimising does
    WaveArea *free = place(view, 25, 34, 100, 119); // x 100..140
    place(view, 35, 40, 100, 119);                  // blocks free on the right
    view.setItemsFixed(true);
    // Fixing applies to all areas, so the one that may move is freed afterwards.
    free->setFixed(false);
    fixed->setSelected(true);
    free->setSelected(true);
    Changes changes(view);
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(rectOf(fixed), QRectF(200, 80, 24, 80));
    QCOMPARE(rectOf(free), QRectF(100, 80, 40, 80));
    QTest::keyClick(&view, Qt::Key_Delete);
    // Delete passes over the fixed area although it is selected. The other one has left the scene
    // and is owned by nobody, so the test destroys it.
    QVERIFY(fixed->scene());
    QVERIFY(!free->scene());
    delete free;
    QCOMPARE(changes.count(), 2);
}

// Covers Backspace twice, on fixed and on free areas. The `last` flag lets a receiver put off work
// until the final area of one key press has been reported.
void TestWaveLayout::deleteReportsLast()
{
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    QList<WaveArea *> placed {place(view, 0, 9, 0, 127), place(view, 20, 29, 0, 127),
                              place(view, 40, 49, 0, 127)};
    for (WaveArea *a : placed)
        a->setSelected(true);

    view.setItemsFixed(true);
    QSignalSpy deleted(&view, &WaveLayout::waveAreaDeleted);
    Changes changes(view);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(areas(view).size(), 3);
    // Nothing could be deleted, yet the key press is announced as a change.
    QCOMPARE(changes.count(), 1);

    view.setItemsFixed(false);
    QList<bool> lasts;
    QList<WaveArea *> gone;
    connect(&view, &WaveLayout::waveAreaDeleted, [&](WaveArea *area, bool last) {
        // The area is off the scene before the signal is sent, so a receiver may delete it at
        // once.
        QVERIFY(!area->scene());
        gone << area;
        lasts << last;
    });
    QTest::keyClick(&view, Qt::Key_Backspace);
    QCOMPARE(lasts, (QList<bool> {false, false, true}));
    QCOMPARE(areas(view).size(), 0);
    // Three deletions are one change, announced with the answer for what remains; an empty layout
    // counts as assignable.
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.answers.last(), true);
    qDeleteAll(gone);
}

// The areas stay while the type is switched, so the same click on the same selected area differs
// in one condition at a time: the type first, then the number of selected areas.
void TestWaveLayout::contextMenuOnlyForDrumsAndOneSelection()
{
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Melody);
    WaveArea *a = place(view, 10, 10, 116, 127);
    WaveArea *b = place(view, 20, 20, 116, 127);
    a->setSelected(true);
    QCOMPARE(rightClick(view, cell(10, 120)), QStringList());
    setType(view, WaveLayout::HexLayer);
    QCOMPARE(rightClick(view, cell(10, 120)), QStringList());
    setType(view, WaveLayout::Drum);
    b->setSelected(true);
    QCOMPARE(rightClick(view, cell(10, 120)), QStringList());
    b->setSelected(false);
    QCOMPARE(rightClick(view, cell(10, 120)), QStringList {"Copy"});
    // Not chosen: no copy is present, so an empty cell offers nothing.
    QCOMPARE(rightClick(view, cell(30, 120)), QStringList());
}

// The menu is up when the right-click's handler has returned; a conversion ending under
// it is taken then, and Paste chosen after pastes the layout as it is: the finished copy.
void TestWaveLayout::menuIsShownNotWaitedIn()
{
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Drum);
    QUrl eight = QUrl::fromLocalFile(wav(dir(), "menu8.wav", 44100, 400, 8));
    nuv::test::HeldReads reads;
    reads.hold(eight.toLocalFile());
    WaveArea::KeyVelocityRange at40 {40, 40, 118, 125};
    WaveArea *converting = view.addWaveArea(at40, eight);
    QVERIFY(converting && converting->isConverting());
    converting->setSelected(true);
    QCOMPARE(rightClick(view, cell(40, 120), "Copy"), QStringList {"Copy"});
    // The held read keeps the conversion unfinished, so the copy taken refers to an area whose
    // file is about to change.
    QVERIFY(converting->isConverting());

    const QPoint pos = view.mapFromScene(cell(50, 127));
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view.viewport()->mapToGlobal(pos));
    // True just while the right-click is being delivered. The timer can fire in that time only if
    // the handler runs an event loop of its own; it then closes the menu, and the check for an
    // open menu fails instead of the test hanging. In the normal case it fires later, finds false,
    // and leaves the menu up.
    bool delivering = true;
    QTimer::singleShot(0, &view, [&delivering] {
        // A menu waited in is let go, or the right-click would never return.
        if (delivering && QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close();
    });
    QApplication::sendEvent(view.viewport(), &event);
    delivering = false;
    // A guarded pointer, because the event loop runs before it is used again and it turns null if
    // the menu is destroyed meanwhile.
    QPointer<QMenu> menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    reads.releaseAll();
    QTRY_VERIFY_WITH_TIMEOUT(!view.isConverting(), 30000);
    QVERIFY(menu && menu->isVisible());
    QAction *paste = menu->actions().value(0);
    QCOMPARE(paste->text(), QStringLiteral("Paste"));
    // Closing the menu and triggering the action by hand stand for a click on the entry.
    menu->close();
    paste->trigger();
    auto *pasted = dynamic_cast<WaveArea *>(view.scene()->selectedItems().value(0));
    QVERIFY(pasted && pasted != converting);
    QVERIFY(!pasted->isConverting());
    // The Paste took the path the source has now, the finished copy, and not the original file it
    // had when Copy was chosen.
    QCOMPARE(pasted->DataPath(), converting->DataPath());
    QVERIFY(pasted->DataPath() != eight);
}

void TestWaveLayout::copyAndPaste()
{
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Drum);
    QUrl url = QUrl::fromLocalFile(m_good);
    // Velocities 118 to 125 leave rows free above and below. The Paste further down clicks at
    // velocity 127 and still gets 118 to 125, which shows that the key comes from the click and
    // the velocities from the source.
    WaveArea::KeyVelocityRange range {10, 10, 118, 125};
    WaveArea *source = view.addWaveArea(range, url);
    QVERIFY(source);
    source->setSelected(true);
    QSignalSpy copied(&view, &WaveLayout::instWaveCopied);
    Changes changes(view);
    QCOMPARE(rightClick(view, cell(10, 120), "Copy"), QStringList {"Copy"});
    QVERIFY(view.hasCopy());
    // Above y 48 there is no cell to paste into, so no menu comes even though a copy is present.
    QCOMPARE(rightClick(view, QPointF(90, 20)), QStringList()); // the keyboard strip
    QCOMPARE(rightClick(view, cell(20, 127), "Paste"), QStringList {"Paste"});
    QCOMPARE(areas(view).size(), 2);
    auto *pasted = dynamic_cast<WaveArea *>(view.scene()->selectedItems().value(0));
    QVERIFY(pasted && pasted != source);
    QCOMPARE(rangeOf(pasted), (QList<int> {20, 20, 118, 125}));
    QCOMPARE(pasted->DataPath(), url);
    // The Copy before it changed nothing and sent no instWaveCopied: both counts are those of the
    // Paste. The signal carries the key copied from and the key pasted to.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(copied.count(), 1);
    QCOMPARE(copied.first(), (QList<QVariant> {10, 20}));
    // One copy pastes to several keys.
    QCOMPARE(rightClick(view, cell(30, 127), "Paste"), QStringList {"Paste"});
    QCOMPARE(areas(view).size(), 3);
    QCOMPARE(copied.last(), (QList<QVariant> {10, 30}));

    // A converted wave's paste is the same copy, from the same source.
    QUrl eight = QUrl::fromLocalFile(wav(dir(), "paste8.wav", 44100, 400, 8));
    WaveArea::KeyVelocityRange at40 {40, 40, 118, 125};
    WaveArea *converted = view.addWaveArea(at40, eight);
    QVERIFY(converted);
    // The source is known at once, before the copy exists; the wait below is for DataPath, which
    // is compared after the conversion has put the copy there.
    QCOMPARE(converted->convertedFrom(), eight);
    QTRY_VERIFY(!view.isConverting());
    // The last Paste left its own area selected, and Copy is offered for a single selection.
    view.scene()->clearSelection();
    converted->setSelected(true);
    QCOMPARE(rightClick(view, cell(40, 120), "Copy"), QStringList {"Copy"});
    QCOMPARE(rightClick(view, cell(50, 127), "Paste"), QStringList {"Paste"});
    pasted = dynamic_cast<WaveArea *>(view.scene()->selectedItems().value(0));
    QVERIFY(pasted && pasted != converted);
    QCOMPARE(pasted->DataPath(), converted->DataPath());
    QCOMPARE(pasted->convertedFrom(), eight);
    QCOMPARE(pasted->convertedFormat(), QStringLiteral("8-bit, 44100 Hz"));
}

// Four ways for the source to go, of which just the first passes through the layout's own key
// handling.
void TestWaveLayout::deletingSourceEndsCopy_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Delete key") << "key";
    QTest::newRow("taken off the scene and destroyed") << "remove";
    QTest::newRow("destroyed on the scene") << "destroy";
    QTest::newRow("scene cleared") << "clear";
}

void TestWaveLayout::deletingSourceEndsCopy()
{
    QFETCH(QString, how);
    StandaloneWaveLayout view;
    frame(view);
    setType(view, WaveLayout::Drum);
    WaveArea *source = place(view, 10, 10, 116, 127);
    source->setSelected(true);
    QCOMPARE(rightClick(view, cell(10, 120), "Copy"), QStringList {"Copy"});
    QVERIFY(view.hasCopy());
    // The layout hands the area over through the signal, and the test destroys it, so by the
    // common check below the area no longer exists in any of the four ways.
    if (how == "key") {
        QList<WaveArea *> gone;
        connect(&view, &WaveLayout::waveAreaDeleted, [&](WaveArea *a, bool) { gone << a; });
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(gone.size(), 1);
        qDeleteAll(gone);
    } else if (how == "remove") {
        view.scene()->removeItem(source);
        delete source;
    } else if (how == "destroy") {
        delete source;
    } else {
        view.scene()->clear();
    }
    // A remembered source would be a dangling pointer by now. With it forgotten, an empty cell
    // offers no Paste.
    QVERIFY(!view.hasCopy());
    QCOMPARE(rightClick(view, cell(30, 120)), QStringList());
}

// `splits` names areas by their index in `before`, from the highest velocities downwards. `mono`
// and `stereo` are the expected answers under the two formats, which allow 8 and 4 splits.
void TestWaveLayout::optimiseAndSplit_data()
{
    QTest::addColumn<QList<QList<int>>>("before");
    QTest::addColumn<QList<QList<int>>>("after");
    QTest::addColumn<QString>("splits");
    QTest::addColumn<bool>("mono");
    QTest::addColumn<bool>("stereo");
    using L = QList<QList<int>>;

    // Each area grows until it meets another or the plane's edge. Area 0 goes up to 31, below area
    // 1 at 32; area 1 goes up to 79, below area 2 at 80; area 2 goes up to 127. All three widen to
    // the full 128 keys.
    QTest::newRow("three bands")
            << L {{32, 79, 0, 15}, {0, 127, 32, 63}, {96, 111, 80, 111}}
            << L {{0, 127, 0, 31}, {0, 127, 32, 79}, {0, 127, 80, 127}}
            << "2 0-127 80-127 / 1 0-127 32-79 / 0 0-127 0-31" << true << true;
    QTest::newRow("one cell in the middle") << L {{40, 40, 45, 45}} << L {{0, 127, 0, 127}}
                                            << "0 0-127 0-127" << true << true;
    QTest::newRow("top-left cell") << L {{0, 0, 127, 127}} << L {{0, 127, 0, 127}}
                                   << "0 0-127 0-127" << true << true;
    QTest::newRow("a tiling is kept")
            << L {{0, 63, 0, 127}, {64, 127, 64, 127}, {64, 127, 0, 63}}
            << L {{0, 63, 0, 127}, {64, 127, 64, 127}, {64, 127, 0, 63}}
            << "0,1 0-127 64-127 / 0,2 0-127 0-63" << true << true;
    // The gap from 10 to 19 is closed by moving the right area's left edge down to 10; the left
    // area keeps its right edge at 9.
    QTest::newRow("left edge onto the nearest right edge")
            << L {{0, 9, 0, 127}, {20, 127, 0, 127}} << L {{0, 9, 0, 127}, {10, 127, 0, 127}}
            << "0,1 0-127 0-127" << true << true;
    // Area 2 rises from 100 to 126, right under area 0. Area 1 covers both bands and is therefore
    // listed in both splits.
    QTest::newRow("top edge onto a bottom edge elsewhere")
            << L {{0, 63, 127, 127}, {64, 127, 0, 127}, {0, 63, 0, 100}}
            << L {{0, 63, 127, 127}, {64, 127, 0, 127}, {0, 63, 0, 126}}
            << "0,1 0-127 127-127 / 2,1 0-127 0-126" << true << true;
    // Area 0 comes down from 127 to 110 and area 3 rises from 100 to 109, which lines both up with
    // the border between areas 1 and 2, so two clean bands result.
    QTest::newRow("the growth step closes the gap")
            << L {{0, 63, 127, 127}, {64, 127, 110, 127}, {64, 127, 0, 109}, {0, 63, 0, 100}}
            << L {{0, 63, 110, 127}, {64, 127, 110, 127}, {64, 127, 0, 109}, {0, 63, 0, 109}}
            << "0,1 0-127 110-127 / 3,2 0-127 0-109" << true << true;
    // Four areas around one free cell, key 64 at velocity 64, which none can grow into because
    // each is blocked by the next. Below velocity 65 no straight cut splits the rest, so just the
    // top band is assigned and the answer is no under both formats.
    QTest::newRow("pinwheel")
            << L {{0, 64, 65, 127}, {65, 127, 64, 127}, {64, 127, 0, 63}, {0, 63, 0, 64}}
            << L {{0, 64, 65, 127}, {65, 127, 64, 127}, {64, 127, 0, 63}, {0, 63, 0, 64}}
            << "0,1 0-127 65-127" << false << false;
    // Five splits fit the 8 of mono but not the 4 of stereo.
    QTest::newRow("five bands")
            << L {{0, 127, 100, 127}, {0, 127, 75, 99}, {0, 127, 50, 74}, {0, 127, 25, 49},
                  {0, 127, 0, 24}}
            << L {{0, 127, 100, 127}, {0, 127, 75, 99}, {0, 127, 50, 74}, {0, 127, 25, 49},
                  {0, 127, 0, 24}}
            << "0 0-127 100-127 / 1 0-127 75-99 / 2 0-127 50-74 / 3 0-127 25-49 / 4 0-127 0-24"
            << true << false;

    // A split holds at most 16 areas. Sixteen columns of 6 keys cover 0 to 95 and fill the first;
    // the four columns of 8 keys from 96 on need a second with the same velocities.
    L twenty;
    QStringList first;
    for (int i = 0; i < 16; ++i) {
        twenty << QList<int> {6 * i, 6 * i + 5, 0, 127};
        first << QString::number(i);
    }
    for (int i = 0; i < 4; ++i)
        twenty << QList<int> {96 + 8 * i, 103 + 8 * i, 0, 127};
    QTest::newRow("twenty columns") << twenty << twenty
                                    << first.join(',') + " 0-95 0-127 / 16,17,18,19 96-127 0-127"
                                    << true << true;

    // The top band, velocities 100 to 127, holds 33 areas and takes three splits: 16, 16 and 1.
    // The middle sixteen reach down to velocity 0 and are covered in full by their split, so the
    // lower band needs just one more, with areas 33 and 34, although its range runs across theirs.
    L mixed;
    QStringList top;
    QStringList middle;
    for (int k = 0; k < 16; ++k) {
        mixed << QList<int> {k, k, 100, 127};
        top << QString::number(k);
    }
    for (int k = 16; k < 32; ++k) {
        mixed << QList<int> {k, k, 0, 127};
        middle << QString::number(k);
    }
    mixed << QList<int> {32, 127, 100, 127} << QList<int> {0, 15, 0, 99}
          << QList<int> {32, 127, 0, 99};
    QTest::newRow("a split fills up in its band")
            << mixed << mixed
            << top.join(',') + " 0-15 100-127 / " + middle.join(',') + " 16-31 0-127 / "
                       "32 32-127 100-127 / 33,34 0-127 0-99"
            << true << true;
}

// Runs each layout under both formats in three steps: the dry run, which must answer without
// moving anything, the optimisation, which moves the areas, and the real assignment, which must
// then give the dry run's answer and splits.
void TestWaveLayout::optimiseAndSplit()
{
    QFETCH(QList<QList<int>>, before);
    QFETCH(QList<QList<int>>, after);
    QFETCH(QString, splits);
    QFETCH(bool, mono);
    QFETCH(bool, stereo);
    for (const WaveLayout::MelodyFormat format : {WaveLayout::Mono, WaveLayout::Stereo}) {
        const bool answer = format == WaveLayout::Mono ? mono : stereo;
        StandaloneWaveLayout view;
        setType(view, WaveLayout::Melody);
        view.setMelodyFormat(format);
        QList<WaveArea *> placed;
        for (const QList<int> &r : before)
            placed << place(view, r[0], r[1], r[2], r[3]);

        WaveLayout::MelodyInfo dry;
        QCOMPARE(view.isWaveLayoutAssignable(dry), answer);
        for (int i = 0; i < placed.size(); ++i)
            QCOMPARE(rangeOf(placed[i]), before[i]); // the dry run changes nothing
        const int limit = format == WaveLayout::Mono ? 8 : 4;
        // A layout that needs too many splits reports those that fit. Five bands have four
        // separators, which reaches the stereo limit of 4, so the first four are expected. The
        // pinwheel fails with no separator at all and keeps its single split.
        QString expected = splits;
        if (!answer && splits.count(" / ") >= limit)
            expected = splits.section(" / ", 0, limit - 1);
        QCOMPARE(splitsText(dry, placed), expected);

        view.optimizeLayout();
        for (int i = 0; i < placed.size(); ++i)
            QCOMPARE(rangeOf(placed[i]), after[i]);
        QCOMPARE(view.assignItemsSplitWaveIndex(), answer);
        QCOMPARE(splitsText(view.melodyInfo(), placed), expected);
    }
}

void TestWaveLayout::emptyLayout()
{
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    WaveLayout::MelodyInfo info;
    QVERIFY(view.isWaveLayoutAssignable(info));
    QVERIFY(info.isEmpty());
    // The two calls differ on an empty layout: the dry run says yes, while the assignment returns
    // false because there is nothing to assign.
    QVERIFY(!view.assignItemsSplitWaveIndex());
    QVERIFY(view.melodyInfo().isEmpty());

    // One area: the copy covers the plane, the area keeps its size.
    WaveArea *a = place(view, 3, 4, 5, 6);
    QVERIFY(view.isWaveLayoutAssignable(info));
    QCOMPARE(splitsText(info, {a}), QString("0 0-127 0-127"));
    QCOMPARE(rangeOf(a), (QList<int> {3, 4, 5, 6}));

    // Places of an area met in two bands.
    StandaloneWaveLayout tiled;
    setType(tiled, WaveLayout::Melody);
    // The left area is as high as both areas on the right, so it belongs to the upper split and to
    // the lower one.
    WaveArea *left = place(tiled, 0, 63, 0, 127);
    place(tiled, 64, 127, 64, 127);
    WaveArea *low = place(tiled, 64, 127, 0, 63);
    QVERIFY(tiled.assignItemsSplitWaveIndex());
    using Places = QList<QPair<int, int>>;
    // The pairs are the split and the place within it. The left area is first in splits 0 and 1,
    // the low one second in split 1. An area of another view has no places and gives an empty
    // list.
    QCOMPARE(tiled.wavePlacesInfo(left), (Places {{0, 0}, {1, 0}}));
    QCOMPARE(tiled.wavePlacesInfo(low), (Places {{1, 1}}));
    QCOMPARE(tiled.wavePlacesInfo(a), Places());
    // x 300 is key 75, and y 100 is 13 rows below the top, velocity 114: inside the upper right
    // area.
    QVERIFY(tiled.isPointFilled(300, 100));
}

// The same areas are judged anew after each change of format, so an answer kept from the format
// before would show.
void TestWaveLayout::formatSwitchChangesAnswer()
{
    StandaloneWaveLayout view;
    setType(view, WaveLayout::Melody);
    // Six bands of 16 velocities from the top, 112 to 127 down to 32 to 47; the area after the
    // loop fills 0 to 31 and makes seven. Mono takes all seven, stereo stops at four.
    for (int i = 0; i < 6; ++i)
        place(view, 0, 127, 127 - 16 * (i + 1) + 1, 127 - 16 * i);
    place(view, 0, 127, 0, 31);
    WaveLayout::MelodyInfo info;
    view.setMelodyFormat(WaveLayout::Mono);
    QVERIFY(view.isWaveLayoutAssignable(info));
    QCOMPARE(info.size(), 7);
    // Emptied before each reuse, so that the size checked belongs to one answer.
    info.clear();
    view.setMelodyFormat(WaveLayout::Stereo);
    QVERIFY(!view.isWaveLayoutAssignable(info));
    QCOMPARE(info.size(), 4);
    info.clear();
    view.setMelodyFormat(WaveLayout::Mono);
    QVERIFY(view.isWaveLayoutAssignable(info));

    StandaloneWaveLayout nine;
    setType(nine, WaveLayout::Melody);
    nine.setMelodyFormat(WaveLayout::Mono);
    // Eight bands of 14 velocities, 114 to 127 down to 16 to 29, and a ninth for the remaining 0
    // to 15: one more than mono allows, so eight are reported.
    for (int i = 0; i < 9; ++i)
        place(nine, 0, 127, i == 8 ? 0 : 127 - 14 * (i + 1) + 1, 127 - 14 * i);
    info.clear();
    QVERIFY(!nine.isWaveLayoutAssignable(info));
    QCOMPARE(info.size(), 8);
}

// Compares results with each other and with rules that hold for any layout, so no expected
// rectangles have to be worked out.
void TestWaveLayout::randomLayoutsAgree()
{
    // Random areas on a coarse grid, placed in two stacking orders: the optimisation
    // gives the same rectangles, and the real split assignment after it agrees with
    // the dry run.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 60; ++round) {
        QList<QRect> cells;
        const int count = 1 + int(random.bounded(12));
        // Rectangles that leave the plane or overlap an earlier one are thrown away. The limit on
        // tries ends the search on a crowded plane, with fewer areas than asked for.
        for (int tries = 0; cells.size() < count && tries < 200; ++tries) {
            const int kl = int(random.bounded(16)) * 8;
            const int vl = int(random.bounded(16)) * 8;
            // QRect's right() and bottom() are inclusive, as the ranges are: a start at 8 with a
            // width of 16 covers 8 to 23. Here x stands for keys and y for velocities, counted
            // upwards, not for scene positions.
            const QRect r(kl, vl, 8 * (1 + int(random.bounded(3))), 8 * (1 + int(random.bounded(3))));
            if (r.right() > 127 || r.bottom() > 127)
                continue;
            bool clear = true;
            for (const QRect &o : cells)
                clear = clear && !o.intersects(r);
            if (clear)
                cells << r;
        }
        const WaveLayout::MelodyFormat format =
                round % 2 ? WaveLayout::Mono : WaveLayout::Stereo;
        QList<QList<QList<int>>> results;
        for (int order = 0; order < 2; ++order) {
            StandaloneWaveLayout view;
            setType(view, WaveLayout::Melody);
            view.setMelodyFormat(format);
            QList<WaveArea *> placed;
            for (int i = 0; i < cells.size(); ++i) {
                const QRect &r = cells[order ? cells.size() - 1 - i : i];
                placed << place(view, r.left(), r.right(), r.top(), r.bottom());
            }
            // Put back into the order of `cells`, so that an index means the same rectangle in
            // both runs. Without it neither the results nor the split texts could be compared.
            if (order)
                std::reverse(placed.begin(), placed.end());
            QList<QList<int>> before;
            for (WaveArea *a : placed)
                before << rangeOf(a);
            WaveLayout::MelodyInfo dry;
            const bool answer = view.isWaveLayoutAssignable(dry);
            view.optimizeLayout();
            QList<QList<int>> ranges;
            for (int i = 0; i < placed.size(); ++i) {
                const QList<int> r = rangeOf(placed[i]);
                ranges << r;
                // Optimising may only grow an area: the user's cells stay covered by the wave they
                // were given, and growth must not make areas overlap.
                QVERIFY(r[0] <= before[i][0] && r[1] >= before[i][1]);
                QVERIFY(r[2] <= before[i][2] && r[3] >= before[i][3]);
                QVERIFY(!placed[i]->colliding());
            }
            results << ranges;
            // `answer` was taken before the optimisation, the real assignment after it. Both must
            // agree in the yes or no and in the splits themselves.
            QCOMPARE(view.assignItemsSplitWaveIndex(), answer);
            QCOMPARE(splitsText(view.melodyInfo(), placed), splitsText(dry, placed));
        }
        QCOMPARE(results[0], results[1]);
    }
}

BRIMLET_TEST_MAIN(TestWaveLayout)
#include "tst_wavelayout.moc"
