/*
 * Runs the card audio lists, the volume selector and the page that joins them against fake cards
 * and a data folder in a temporary directory. A test writes a card, lets a list read it, drops or
 * trashes rows, and then compares the control file, the folders and the recorded messages.
 * Listing, trashing and copying end after the call that starts them, so checks wait on a state or
 * signal while events run. One communicator and one message recorder serve the whole run; folders
 * and messages are fresh for each test. Locks, hooks and held file calls stop background work at a
 * chosen point to make races repeatable.
 */
#include "../../wend/source/etc/Settings.h"
#include "CardAudioControlFile.h"
#include "CardAudioTreeView.h"
#include "CardAudioWidget.h"
#include "CardFileProtection.h"
#include "CardFixtures.h"
#include "FileCalls.h"
#include "HeldReads.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "SampleFile.h"
#include "SdCardDirectory.h"
#include "SdDirSelectToolButton.h"
#include "WavFileHeader.h"
#include "WaveFileTreeView.h"
#include "ui_CardAudioWidget.h"

#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QMutexLocker>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <functional>

#include <sys/stat.h>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge::gui;
using nuv::lodge::comm::CommandErrorCode;
using nuv::lodge::comm::FileCopyCommandResult;
using nuv::lodge::file::CardAudioControlFile;
using nuv::lodge::file::CardAudioInfo;
using nuv::test::CardRecord;

namespace {

// Until the list shows the answer to the listing last asked.
template<typename List>
bool listedAgain(List &list)
{
    // qWaitFor processes events while it polls, which lets the answer reach the list. It returns
    // false after 30 seconds, so callers wrap it in QVERIFY.
    return QTest::qWaitFor([&list] { return !list.isListing(); }, 30000);
}

// Until the card has answered the Trash asked of it.
bool trashed(CardAudioPlayOnlyTreeView &list)
{
    // The call only starts the deletion; control file and folder may be compared only once
    // isWritingCard is false again.
    list.sendToTrash();
    return QTest::qWaitFor([&list] { return !list.isWritingCard(); }, 30000);
}

// Collects the message requests in place of a user. Requests with a detail fill both lists and
// those without fill only the types, so the two lists need not have equal length and their indices
// need not match.
class Recorder : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void onType(int type) { types.append(type); }
    void onDetail(int type, QVariant detail)
    {
        types.append(type);
        details.append(detail.toString());
    }

public:
    QList<int> types;
    QStringList details;
};

QByteArray playable(int bytes = 400, quint32 rate = 44100)
{
    // The audio is stereo and filled with one byte value. The rate decides how the lists treat a
    // card file, so tests pass 42819 for material that is not at 44100.
    return test::wavFile(QByteArray(bytes, '\3'), 2, rate);
}

QStringList column(const QAbstractItemModel *model, int c)
{
    // Reads the shown text from top to bottom. An empty model gives an empty list, while a
    // placeholder row without text gives a list with one empty string, and the tests tell the two
    // apart.
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r)
        out.append(model->index(r, c).data().toString());
    return out;
}

// The codes and details a computer list reports.
struct ErrorLog
{
    explicit ErrorLog(AbstractWaveFileTreeView *list)
    {
        // The connection holds this log's address and lasts as long as the list. The log must
        // therefore stay where it was built, and the list must not report errors after the log is
        // gone.
        QObject::connect(list, &AbstractWaveFileTreeView::notifyError,
                         [this](CommandErrorCode::T code, QString detail) {
                             // Code 0 is recorded too: a finished copy that went well appears as a
                             // 0 in the list.
                             codes.append(int(code));
                             details.append(detail);
                         });
    }
    QList<int> codes;
    QStringList details;
};

// Whether a total the list showed in MB, `sum` bytes of tracks and the card's free space,
// lies between the free space read before and after the reload: other programs write to
// the same disk meanwhile.
bool totalWithinFreeSpace(qint64 shown, quint64 sum, qint64 freeBefore, qint64 freeAfter)
{
    // Free space may shrink or grow between the readings, hence the minimum and maximum, with 1 MB
    // of slack for rounding. Tracks of 1,100,500,000 bytes and a steady 10,485,760,000 free give
    // 11049, so 11048 to 11050 pass.
    return shown >= qint64((sum + quint64(qMin(freeBefore, freeAfter))) >> 20) - 1
            && shown <= qint64((sum + quint64(qMax(freeBefore, freeAfter))) >> 20) + 1;
}

QString mb(int n)
{
    // Uses the system locale because the lists do; 1049 may carry a group separator, depending on
    // where the test runs.
    return QLocale::system().toString(n) + " MB";
}

// The real protection, with a hook run as a card file's attributes are about to be set;
// it gets the file's name.
class HookedProtection : public platform::CardFileProtection
{
public:
    std::function<void(const QString &)> onAttributes;
    bool setFatAttributes(int fd, quint32 attributes) override
    {
        // The hook runs before the real call, at the moment when the deletion has made its checks
        // but has not yet changed the file. That is the gap the swap tests need.
        if (onAttributes)
            onAttributes(test::descriptorFileName(fd));
        // The real work still follows, so a hooked deletion behaves as usual apart from what the
        // hook did.
        return CardFileProtection::setFatAttributes(fd, attributes);
    }
};

} // namespace

class TestCardAudio : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    // The communicator is shared by the tests of the run, so it goes only after the last one.
    void cleanupTestCase() { delete m_communicator; }

    void reloadFailures_data();
    void reloadFailures();
    void rowsNumbersAndSizes();
    void onlyRecordings();
    void sizeTexts_data();
    void sizeTexts();
    void dragPayload();
    void dropOfTwoFilesCopiesBoth();
    void trashStopsAtFirstFailure();
    void trashWithUnreadableControlFile();
    void deletionRacingCopyKeepsBoth();
    void trashAfterTheCardChanged();
    void trashAfterACardSwapWithEqualFileNames();
    void trashRefusesALinkedMusicDat();
    void trashThroughASwappedMusicDat();
    void trashOfATrackSwappedForALink();
    void trashKeepsRecordingTitlesByteExact();
    void computerListHidesRegisteredFiles();
    void computerListDispatchesByType();
    void copiesIntoAGoneDataFolderWriteNothing_data();
    void copiesIntoAGoneDataFolderWriteNothing();
    void cardFileListDispatchesByType();
    void computerListRefusals_data();
    void computerListRefusals();
    void failedFetchLeavesALaterFetchAlone();
    void externalDropTakesOnlyWav();
    void selector();
    void pageLoadsStoredCard();
    void pageBuiltBehindReadsItsCardWhenShown();
    void pageReloadWithCardPulled();
    void pageWaitsForASilentCard_data();
    void pageWaitsForASilentCard();
    void cardChoiceWaitsForASilentMount_data();
    void cardChoiceWaitsForASilentMount();
    void cardWritesStayOffTheGuiThread_data();
    void cardWritesStayOffTheGuiThread();

private:
    // Volumes lie directly under the folder that init sets as the media root, so making a
    // directory here is enough for the selector to offer it.
    QString card(const QString &volume = "KEYCARD") const { return m_root->filePath("media/" + volume); }
    QString musicDat() const { return test::musicDat(card()); }
    // Without a name this is the data folder itself, as init stores it in the settings.
    QString pc(const QString &name = QString()) const { return m_root->filePath("pc/" + name); }
    // Reads the card's list from disk at each call, so it shows what was written and not what a
    // view still holds.
    CardAudioControlFile control() const
    {
        CardAudioControlFile f;
        f.loadFromFile(test::controlFilePath(card()));
        return f;
    }
    // Replaces the selection with whole rows. The row numbers are the view's, which differ from
    // the record positions in the control file when recordings are left out.
    void selectRows(QTreeView &view, const QList<int> &rows)
    {
        view.clearSelection();
        for (int r : rows)
            view.selectionModel()->select(view.model()->index(r, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Replaced before each test; the old QTemporaryDir deletes its tree as it goes.
    QScopedPointer<QTemporaryDir> m_root;
    lodge::comm::KeyboardCommunicator *m_communicator = nullptr;
    Recorder m_messages;
    // Kept for the whole run, unlike m_root, because the environment variable set at the start
    // points to it.
    QTemporaryDir m_config;
};

void TestCardAudio::initTestCase()
{
    // Has to come before the first use of the settings: Qt looks up the user's configuration
    // folder through this variable, and the tests must not touch the real one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    test::virtualMidiService();
    m_communicator = lodge::comm::KeyboardCommunicator::instance();
    QVERIFY(m_communicator);
    MessageDialog::initialize();
    MessageDialog::setEnabled(false);
    // Messages arrive through two overloads of one signal, with and without a detail, so both are
    // connected; otherwise a test that expects no message could miss one.
    MessageDialog::setConnection(true, SIGNAL(requested(int)), &m_messages, SLOT(onType(int)));
    MessageDialog::setConnection(true, SIGNAL(requested(int, QVariant)), &m_messages,
                                 SLOT(onDetail(int, QVariant)));
}

void TestCardAudio::init()
{
    m_root.reset(new QTemporaryDir);
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(pc()));
    QVERIFY(QDir().mkpath(m_root->filePath("media")));
    // The media root and the data folder are process-wide values, so each test has to point them
    // at its own tree.
    lodge::etc::SdCardDirectory::setRoot(m_root->filePath("media"));
    lodge::etc::Settings::get()->m_mainDataDirectory = pc();
    // The recorder lives as long as the test object; without clearing, a message from one test
    // would count in the next.
    m_messages.types.clear();
    m_messages.details.clear();
}

void TestCardAudio::cleanup()
{
    // Hooks capture local variables of the finished test by reference, so none may remain
    // installed for the next one.
    platform::CardFileProtection::install(nullptr);
    lodge::etc::SdCardDirectory::setRoot(QString());
    // Some tests make the card their current directory, and that folder is deleted when the next
    // test starts.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
}

void TestCardAudio::reloadFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("no MUSICDAT") << "nomusicdat";
    QTest::newRow("no control file") << "nocontrol";
    QTest::newRow("malformed control file") << "malformed";
    QTest::newRow("missing folder") << "missing";
    // No card chosen: even a card in the current directory is not read.
    QTest::newRow("empty path") << "empty";
}

void TestCardAudio::reloadFailures()
{
    QFETCH(QString, kind);
    // The card starts out good with one track, and the chosen kind spoils one thing, so a failure
    // can only come from that.
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"}}));
    if (kind == "nomusicdat")
        QVERIFY(QDir(musicDat()).removeRecursively());
    if (kind == "nocontrol")
        QVERIFY(QFile::remove(test::controlFilePath(card())));
    if (kind == "malformed")
        QVERIFY(test::writeFile(test::controlFilePath(card()), QByteArray(33, 'x')));
    // An empty QDir stands for the current directory. Standing inside a good card makes a list
    // that follows this path succeed, and the test fail.
    if (kind == "empty")
        QVERIFY(QDir::setCurrent(card()));

    CardAudioPlayOnlyTreeView list;
    QSignalSpy failed(&list, SIGNAL(cardLoadFailed()));
    QSignalSpy reset(&list, SIGNAL(requireAudioSizeReset()));
    QSignalSpy total(&list, SIGNAL(notifyAudioSizeTotal(int)));
    const QDir target = kind == "empty" ? QDir(QString()) : kind == "missing" ? QDir(card("GONE")) : QDir(card());
    list.reload(target);
    QVERIFY(listedAgain(list));
    // The failure is reported once, the size display is reset once and no total is sent, so the
    // page cannot show sizes of a card that was not read.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(total.size(), 0);
    QVERIFY(!list.isEnabled());
    // The model keeps one row without text and the view is disabled, which differs from the "No
    // Data" row of a readable card.
    QCOMPARE(list.model()->rowCount(), 1);
    QCOMPARE(column(list.model(), 1), QStringList {QString()});
    QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QString("Data Name"));
}

void TestCardAudio::rowsNumbersAndSizes()
{
    // The recording comes first on purpose: it is left out of this list but still uses up number
    // 1, so the tracks show 2, 3 and 4.
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 9000000, 5, "TAKE1"},
                                    {"_A000001", "WV7", 2, 500000, 0, "Small"},
                                    {"_A000002", "WV7", 2, 0, 0, "Empty"},
                                    {"_A000003", "WV7", 1, 1100000000, 6000, "Huge "}}));
    CardAudioPlayOnlyTreeView list;
    QSignalSpy total(&list, SIGNAL(notifyAudioSizeTotal(int)));
    QSignalSpy current(&list, SIGNAL(notifyAudioSizeCurrent(int)));
    QSignalSpy loaded(&list, SIGNAL(cardLoadSucceeded()));
    const qint64 freeBefore = QStorageInfo(card()).bytesAvailable();
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    const qint64 freeAfter = QStorageInfo(card()).bytesAvailable();
    QCOMPARE(loaded.size(), 1);
    QVERIFY(list.isEnabled());
    QCOMPARE(column(list.model(), 0), (QStringList {"2", "3", "4"}));
    // Titles are shown as the card stores them, padded with blanks to 12 characters.
    QCOMPARE(column(list.model(), 1), (QStringList {"Small       ", "Empty       ", "Huge        "}));
    // 500,000 bytes show as 1 MB, because a file with data never reads as 0. 1,100,000,000 bytes
    // are a little over 1049 MiB and are rounded down.
    QCOMPARE(column(list.model(), 2), (QStringList {mb(1), mb(0), mb(1049)}));
    QCOMPARE(list.model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    const quint64 sum = 500000ULL + 1100000000ULL;
    // The sum is taken in bytes before it is converted: 1,100,500,000 gives 1049, while adding the
    // shown sizes would give 1050. The 9,000,000 bytes of the recording are not in it.
    QCOMPARE(current.first().first().toInt(), int(sum >> 20));
    const qint64 shown = total.first().first().toLongLong();
    QVERIFY2(totalWithinFreeSpace(shown, sum, freeBefore, freeAfter), qPrintable(QString::number(shown)));

    CardAudioRecordableTreeView recordings;
    recordings.reload(QDir(card()));
    QVERIFY(listedAgain(recordings));
    QCOMPARE(column(recordings.model(), 0), QStringList {"1"});
    const int row = recordings.visualRect(recordings.model()->index(0, 0)).height();
    // The recordings list has a fixed height of its header, five rows and 10 pixels, even though
    // only one row is filled here.
    QCOMPARE(recordings.maximumHeight(), recordings.header()->height() + 5 * row + 10);
    QCOMPARE(recordings.minimumHeight(), recordings.maximumHeight());
}

void TestCardAudio::onlyRecordings()
{
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 9000000, 5, "TAKE1"}}));
    CardAudioPlayOnlyTreeView list;
    QSignalSpy total(&list, SIGNAL(notifyAudioSizeTotal(int)));
    QSignalSpy current(&list, SIGNAL(notifyAudioSizeCurrent(int)));
    const qint64 freeBefore = QStorageInfo(card()).bytesAvailable();
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    const qint64 freeAfter = QStorageInfo(card()).bytesAvailable();
    // The card was read well but has no track for this list, so a placeholder row appears that
    // cannot be selected, and thus cannot be trashed or dragged.
    QCOMPARE(column(list.model(), 1), QStringList {"No Data"});
    QCOMPARE(column(list.model(), 0), QStringList {"-"});
    QVERIFY(!(list.model()->flags(list.model()->index(0, 1)) & Qt::ItemIsSelectable));
    QCOMPARE(current.first().first().toInt(), 0);
    const qint64 shown = total.first().first().toLongLong();
    // With a track sum of 0 the total is the free space alone; the recording's 9,000,000 bytes are
    // not added.
    QVERIFY2(totalWithinFreeSpace(shown, 0, freeBefore, freeAfter), qPrintable(QString::number(shown)));
}

void TestCardAudio::sizeTexts_data()
{
    QTest::addColumn<qulonglong>("bytes");
    QTest::addColumn<int>("megabytes");
    QTest::newRow("0") << 0ULL << 0;
    // Between 1 byte and 1 MiB the text is raised to 1; from there on the size is rounded down, so
    // 1.5 MiB and one byte less than 2 MiB also show 1.
    QTest::newRow("1 byte") << 1ULL << 1;
    QTest::newRow("below 1 MiB") << 1048575ULL << 1;
    QTest::newRow("1.5 MiB") << 1572864ULL << 1;
    QTest::newRow("below 2 MiB") << 2097151ULL << 1;
    QTest::newRow("2 MiB") << 2097152ULL << 2;
    // 5 << 32 is 21,474,836,480 bytes, or 20480 MiB. A size cut to 32 bits would be 0.
    QTest::newRow("beyond 32 bits") << (5ULL << 32) << 20480;
}

void TestCardAudio::sizeTexts()
{
    QFETCH(qulonglong, bytes);
    QFETCH(int, megabytes);
    CardAudioPlayOnlyTreeView card;
    WaveFileTreeView computer;
    // Both kinds of list must use the same rule, so that a track shows one size on the card and on
    // the computer.
    QCOMPARE(card.dataSizeString(bytes), mb(megabytes));
    QCOMPARE(computer.dataSizeString(bytes), mb(megabytes));
}

void TestCardAudio::dragPayload()
{
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 0, 0, "EMPTY"},
                                    {"_REC0002", "WAV", 0, 400, 1, "TAKE2"},
                                    {"_A000001", "WV7", 2, 400, 0, "One"},
                                    {"_A000002", "WV7", 1, 400, 0, "Two"}}));
    CardAudioPlayOnlyTreeView play;
    play.reload(QDir(card()));
    QVERIFY(listedAgain(play));
    // The indices name row 1 once and row 0 twice. The payload has one entry per row, in the order
    // in which the rows first occur, so "Two" comes before "One".
    QScopedPointer<QMimeData> mime(play.createMimeData({play.model()->index(1, 0), play.model()->index(0, 1),
                                                        play.model()->index(0, 0)}));
    auto *payload = qobject_cast<lodge::data::MimeData *>(mime.data());
    QVERIFY(payload);
    QCOMPARE(payload->source, &play);
    QVERIFY(payload->deletable);
    QCOMPARE(payload->filePaths, (QStringList {QDir(musicDat()).filePath("_A000002.WV7"),
                                              QDir(musicDat()).filePath("_A000001.WV7")}));
    // Paths and records run in parallel: a receiving list takes the type and title for a path from
    // the entry at the same position.
    QCOMPARE(payload->cardAudioInfos.size(), 2);
    QCOMPARE(payload->cardAudioInfos.first().displayName.trimmed(), QString("Two"));

    CardAudioRecordableTreeView recordings;
    recordings.reload(QDir(card()));
    QVERIFY(listedAgain(recordings));
    // An empty recording alone makes no drag; one with data cannot go to the trash.
    QVERIFY(!recordings.createMimeData({recordings.model()->index(0, 0)}));
    // The selection mixes an empty take with one of 400 bytes; only the second is carried.
    QScopedPointer<QMimeData> take(recordings.createMimeData({recordings.model()->index(0, 0),
                                                              recordings.model()->index(1, 0)}));
    auto *takePayload = qobject_cast<lodge::data::MimeData *>(take.data());
    QVERIFY(takePayload);
    QCOMPARE(takePayload->cardAudioInfos.size(), 1);
    QVERIFY(!takePayload->deletable);
    // An empty selection still has to give a usable picture for the drag.
    QVERIFY(!play.getDragPixmap({}).isNull());

    // A card file that is a link is not dragged off the card: its target may be anywhere.
    test::writeFile(pc("secret.wav"), playable());
    const QString linked = QDir(musicDat()).filePath("_A000001.WV7");
    // The track is replaced by a link of the same name, while its record in the control file stays
    // valid; the file itself has to be looked at to notice.
    QVERIFY(QFile::remove(linked) && QFile::link(pc("secret.wav"), linked));
    play.reload();
    QVERIFY(listedAgain(play));
    QScopedPointer<QMimeData> safe(play.createMimeData({play.model()->index(0, 0), play.model()->index(1, 0)}));
    auto *safePayload = qobject_cast<lodge::data::MimeData *>(safe.data());
    QVERIFY(safePayload);
    // The linked track is left out and the other one still travels, so one refused file does not
    // cancel the drag.
    QCOMPARE(safePayload->filePaths, QStringList {QDir(musicDat()).filePath("_A000002.WV7")});
}

void TestCardAudio::dropOfTwoFilesCopiesBoth()
{
    QVERIFY(test::makeCard(card(), {}));
    test::writeFile(pc("Piano.wav"), playable());
    test::writeFile(pc("Organ.wav"), playable());
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    lodge::data::MimeData mime(nullptr);
    // The payload has no source view and carries only paths, as for files that come from the
    // computer.
    mime.filePaths = QStringList {pc("Piano.wav"), pc("Organ.wav")};

    QSignalSpy registered(&list, SIGNAL(newCommandRegistered()));
    list.dropEventProc(QModelIndex(), &mime);
    // Without a communicator there is nowhere to queue the copy, so the drop does nothing, and no
    // message appears either.
    QCOMPARE(registered.size(), 0); // no communicator yet

    list.communicator = m_communicator;
    QSignalSpy started(&list, SIGNAL(commandStarted(QVariant)));
    QSignalSpy progress(&list, SIGNAL(commandProgress(int, int)));
    QSignalSpy finished(&list, SIGNAL(commandFinished(QVariant)));
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    list.dropEventProc(QModelIndex(), &mime);
    // Both copies are queued before the drop returns, one command per file, so this needs no
    // waiting; their ends do.
    QCOMPARE(registered.size(), 2);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(started.at(0).first().toString(), QString("Importing \"Piano.wav\""));
    QCOMPARE(started.at(1).first().toString(), QString("Importing \"Organ.wav\""));
    QCOMPARE(progress.last(), (QList<QVariant> {100, 100}));
    // Each copy asks for a reload when it ends. The list does not follow that request by itself
    // here; in the page the reload button does.
    QCOMPARE(reload.size(), 2);
    QVERIFY(m_messages.types.isEmpty());
    list.reload();
    QVERIFY(listedAgain(list));
    // The title comes from the file name without its suffix, padded to 12 characters, and the
    // tracks keep the order of the drop.
    QCOMPARE(column(list.model(), 1), (QStringList {"Piano       ", "Organ       "}));
}

void TestCardAudio::trashStopsAtFirstFailure()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"},
                                    {"_A000002", "WV7", 2, 400, 0, "Two"},
                                    {"_A000003", "WV7", 2, 400, 0, "Three"}}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    // The file goes behind the list's back, so the row is still there but its deletion cannot
    // succeed.
    QVERIFY(QFile::remove(QDir(musicDat()).filePath("_A000001.WV7")));
    selectRows(list, {0, 1});
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileWriteError});
    // The second selected track is untouched, because the work ends at the first failure.
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000002.WV7")));
    QStringList names;
    for (const CardAudioInfo &info : control().cardAudioInfos)
        names.append(info.fileName());
    // The record of the missing file is gone although its deletion was reported as failed, while
    // the records of the other two remain.
    QCOMPARE(names, (QStringList {"_A000002.WV7", "_A000003.WV7"}));
    QCOMPARE(reload.size(), 1);

    // Without failures the selected files and their records go.
    list.reload();
    QVERIFY(listedAgain(list));
    // After the reload the list holds "Two" and "Three", so row 1 is now _A000003.
    selectRows(list, {1});
    m_messages.types.clear();
    QVERIFY(trashed(list));
    QVERIFY(m_messages.types.isEmpty());
    QCOMPARE(control().cardAudioInfos.size(), 1);
    QVERIFY(!QFileInfo::exists(QDir(musicDat()).filePath("_A000003.WV7")));
}

void TestCardAudio::trashWithUnreadableControlFile()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"}}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    // Spoiled after the listing, so the row can still be selected and the deletion has to read the
    // control file again.
    QVERIFY(test::writeFile(test::controlFilePath(card()), "garbled"));
    selectRows(list, {0});
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileFormatError});
    // The control file is checked before audio is deleted. Otherwise the track would be lost while
    // its record could not be removed.
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000001.WV7")));
    QFile file(test::controlFilePath(card()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A file that cannot be read must not be rewritten either, since that would replace whatever
    // it held with an empty list.
    QCOMPARE(file.readAll(), QByteArray("garbled"));
    QCOMPARE(reload.size(), 1);
}

void TestCardAudio::deletionRacingCopyKeepsBoth()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "Old"}}));
    test::writeFile(pc("New.wav"), playable());
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    list.communicator = m_communicator;
    QSignalSpy finished(&list, SIGNAL(commandFinished(QVariant)));
    {
        // The copy reaches its control-file update and waits there.
        QMutexLocker hold(&CardAudioControlFile::updateMutex());
        // While this scope holds the mutex, the copy can write its audio file but cannot add its
        // record.
        lodge::data::MimeData mime(nullptr);
        mime.filePaths = QStringList {pc("New.wav")};
        list.dropEventProc(QModelIndex(), &mime);
        // The second WV7 file shows that the copy has begun; the short wait after it lets the copy
        // come to the mutex.
        QTRY_COMPARE(QDir(musicDat()).entryList({"*.WV7"}, QDir::Files | QDir::Hidden).size(), 2);
        QTest::qWait(100);
        selectRows(list, {0});
    }
    // The lock is free now, so the deletion and the waiting copy update the control file close
    // together. If one wrote back a list read before the other's change, that change would be
    // lost.
    QVERIFY(trashed(list));
    QTRY_COMPARE(finished.size(), 1);
    const CardAudioControlFile file = control();
    QCOMPARE(file.cardAudioInfos.size(), 1);
    // The old record is gone and the new one is there, so both updates took effect, in whichever
    // order they came.
    QCOMPARE(file.cardAudioInfos.first().displayName.trimmed(), QString("New"));
    QVERIFY(!QFileInfo::exists(QDir(musicDat()).filePath("_A000001.WV7")));
}

void TestCardAudio::trashAfterTheCardChanged()
{
    const CardRecord a {"_A000001", "WV7", 2, 400, 0, "Track A"};
    const CardRecord b {"_A000002", "WV7", 2, 400, 0, "Track B"};
    const CardRecord c {"_A000003", "WV7", 2, 400, 0, "Track C"};
    QVERIFY(test::makeCard(card(), {a, b, c}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    QCOMPARE(column(list.model(), 1).first(), QString("Track A     "));
    // Another program reorders the list: the row showing Track A deletes Track A.
    QVERIFY(test::writeFile(test::controlFilePath(card()), test::controlFileBytes({b, c, a})));
    // Row 0 still shows Track A, but position 0 on the card is now Track B. Deleting by position
    // would remove the wrong track.
    selectRows(list, {0});
    QVERIFY(trashed(list));
    QVERIFY(m_messages.types.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(musicDat()).filePath("_A000001.WV7")));
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000002.WV7")));
    QStringList names;
    for (const CardAudioInfo &info : control().cardAudioInfos)
        names.append(info.fileName());
    // The order the other program wrote is kept; only the record of Track A was taken out.
    QCOMPARE(names, (QStringList {"_A000002.WV7", "_A000003.WV7"}));

    // The list shows B and C; the card now names C alone. A delete of B and C is refused
    // whole: nothing is deleted, the card's file stays as it is.
    list.reload();
    QVERIFY(listedAgain(list));
    const QByteArray changed = test::controlFileBytes({c});
    QVERIFY(test::writeFile(test::controlFilePath(card()), changed));
    selectRows(list, {0, 1});
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileWriteError});
    // The message names the first shown track that has no matching record, here Track B. Track C
    // does match, but is not deleted either.
    QCOMPARE(m_messages.details, QStringList {"Track B"});
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000002.WV7")));
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000003.WV7")));
    QCOMPARE(test::readFile(test::controlFilePath(card())), changed);
    QCOMPARE(reload.size(), 1);
}

// Another card under the same mount point holds another recording under the same file
// name: the row deletes only the record it showed, here none.
void TestCardAudio::trashAfterACardSwapWithEqualFileNames()
{
    const CardRecord a {"_A000003", "WV7", 2, 400, 0, "Track A"};
    QVERIFY(test::makeCard(card(), {a}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    QCOMPARE(column(list.model(), 1), QStringList {"Track A     "});

    // The swap: the other card's _A000003 is another recording.
    QVERIFY(QDir(card()).removeRecursively());
    // File name, type and suffix are the same; size, the field after it and title differ. A check
    // by file name alone would delete this recording.
    const CardRecord other {"_A000003", "WV7", 2, 800, 4, "Other take"};
    const QByteArray otherAudio = playable(800);
    QVERIFY(test::makeCard(card(), {other}, otherAudio));
    const QByteArray otherList = test::readFile(test::controlFilePath(card()));
    selectRows(list, {0});
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileWriteError});
    QCOMPARE(m_messages.details, QStringList {"Track A"});
    // The audio is compared byte for byte as well as the list, since a file of the same name could
    // also have been changed.
    QCOMPARE(test::readFile(QDir(musicDat()).filePath("_A000003.WV7")), otherAudio);
    QCOMPARE(test::readFile(test::controlFilePath(card())), otherList);
    QCOMPARE(reload.size(), 1);

    // Only one field differs (the size): still another record, still nothing deleted.
    QVERIFY(QDir(card()).removeRecursively());
    // 401 bytes instead of 400, with everything else equal. The comparison has to cover the size
    // and not just the name and title.
    const CardRecord resized {"_A000003", "WV7", 2, 401, 0, "Track A"};
    QVERIFY(test::makeCard(card(), {resized}));
    m_messages.types.clear();
    m_messages.details.clear();
    // The list has not been reloaded, so row 0 is still selected and still stands for the first
    // card's record.
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileWriteError});
    QVERIFY(QFileInfo::exists(QDir(musicDat()).filePath("_A000003.WV7")));
    QCOMPARE(control().cardAudioInfos.size(), 1);

    // The card that was shown is back: its row deletes its record.
    QVERIFY(QDir(card()).removeRecursively());
    // An equal record is enough: the card was built anew, and the row deletes from it because all
    // fields match again.
    QVERIFY(test::makeCard(card(), {a}));
    m_messages.types.clear();
    QVERIFY(trashed(list));
    QVERIFY(m_messages.types.isEmpty());
    QVERIFY(!QFileInfo::exists(QDir(musicDat()).filePath("_A000003.WV7")));
    QVERIFY(control().cardAudioInfos.isEmpty());
}

// A MUSICDAT that is itself a link is refused: nothing is deleted through it, not even a
// record equal to the one the row showed, and the card is not listed.
void TestCardAudio::trashRefusesALinkedMusicDat()
{
    const CardRecord a {"_A000001", "WV7", 2, 400, 0, "Track A"};
    QVERIFY(test::makeCard(card(), {a}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    selectRows(list, {0});

    // The same folder, moved elsewhere and linked back in its place.
    const QString elsewhere = pc("elsewhere");
    // The folder's content is unchanged and matches the shown row, so the link itself is the only
    // possible reason to refuse.
    QVERIFY(QDir().rename(musicDat(), elsewhere));
    QVERIFY(QFile::link(elsewhere, musicDat()));
    const QByteArray listBytes = test::readFile(QDir(elsewhere).filePath("KAVROWAV.DIR"));
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    QVERIFY(trashed(list));
    QCOMPARE(m_messages.types, QList<int> {MessageDialog::Type::FileWriteError});
    // The detail is the path of MUSICDAT and not a track title, because the refusal concerns the
    // folder.
    QCOMPARE(m_messages.details, QStringList {QDir::toNativeSeparators(musicDat())});
    QVERIFY(QFileInfo::exists(QDir(elsewhere).filePath("_A000001.WV7")));
    QCOMPARE(test::readFile(QDir(elsewhere).filePath("KAVROWAV.DIR")), listBytes);
    QCOMPARE(reload.size(), 1);

    QSignalSpy failed(&list, SIGNAL(cardLoadFailed()));
    list.reload();
    QVERIFY(listedAgain(list));
    QCOMPARE(failed.size(), 1);
    // Listing refuses the link as well, and the view is disabled as for a card that cannot be
    // read.
    QVERIFY(!list.isEnabled());
}

// MUSICDAT exchanged for a link to a card-like folder as the chosen file is deleted, after
// every check: the deletion and the list's rewrite stay in the folder checked, and the
// linked folder stays byte for byte.
void TestCardAudio::trashThroughASwappedMusicDat()
{
    const CardRecord a {"_A000001", "WV7", 2, 400, 0, "Track A"};
    const CardRecord b {"_B000001", "WV7", 2, 400, 0, "Track B"};
    QVERIFY(test::makeCard(card(), {a, b}));
    const QString elsewhere = pc("elsewhere");
    // The second folder holds the same records and file names, so a deletion that followed the
    // link would find its target there and succeed.
    QVERIFY(test::makeCard(elsewhere, {a, b}));
    // The image taken beforehand is compared after the trash, which would reveal a change to a
    // file's content as well as a missing file.
    const QMap<QString, QByteArray> before = test::folderImage(test::musicDat(elsewhere));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    selectRows(list, {0});

    auto *protection = new HookedProtection;
    platform::CardFileProtection::install(protection);
    const QString held = musicDat() + ".held";
    bool swapped = false;
    // The exchange is done once, when the attributes of the chosen track are about to change.
    // After it MUSICDAT is the link, and the real folder is reachable under the ".held" name.
    protection->onAttributes = [&](const QString &name) {
        if (!swapped && name == "_A000001.WV7")
            swapped = test::exchangeForLink(musicDat(), test::musicDat(elsewhere), held);
    };
    QVERIFY(trashed(list));
    // Confirms that the hook ran and the exchange worked; otherwise the rest would only test an
    // ordinary deletion.
    QVERIFY(swapped);
    QCOMPARE(test::folderImage(test::musicDat(elsewhere)), before);
    QVERIFY(m_messages.types.isEmpty());
    // The deletion took effect in the folder that was checked, although its name had changed by
    // then. This requires work on an open folder and not on its path.
    QVERIFY(!QFileInfo::exists(QDir(held).filePath("_A000001.WV7")));
    CardAudioControlFile file;
    // The rewritten control file also has to be in the held folder; 0 is the result of a load
    // without error.
    QCOMPARE(int(file.loadFromFile(QDir(held).filePath(CardAudioControlFile::controlFileName()))), 0);
    QCOMPARE(file.cardAudioInfos.size(), 1);
    QCOMPARE(file.cardAudioInfos.first().fileName(), QString("_B000001.WV7"));
}

// The chosen track's name becomes a link to a user's read-only file after the deletion
// checked it, just before its protection is lifted: that file stays read-only.
void TestCardAudio::trashOfATrackSwappedForALink()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "Track A"}}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    selectRows(list, {0});
    const QString own = pc("own.wav");
    test::writeFile(own, "mine");
    // Mode 0444 makes a lifted protection visible: adding write permission through the link would
    // change the mode.
    QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0444), 0);
    const QString track = QDir(musicDat()).filePath("_A000001.WV7");
    auto *protection = new HookedProtection;
    platform::CardFileProtection::install(protection);
    bool swapped = false;
    // The track is moved aside and a link to the user's file takes its name, once, just before the
    // attributes are set.
    protection->onAttributes = [&](const QString &name) {
        if (!swapped && name == "_A000001.WV7")
            swapped = QFile::rename(track, track + ".aside") && QFile::link(own, track);
    };
    QVERIFY(trashed(list));
    QVERIFY(swapped);
    struct stat info {};
    // stat follows links, but this path is the user's file itself. The mask below removes the file
    // type, leaving the permission bits.
    QCOMPARE(::stat(QFile::encodeName(own).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0444);
    QCOMPARE(test::readFile(own), QByteArray("mine"));
}

void TestCardAudio::trashKeepsRecordingTitlesByteExact()
{
    // The keyboard's own title in its 8-bit characters: C9 is no UTF-8 character.
    const CardRecord take {"_REC0001", "WAV", 0, 400, 1, QString::fromLatin1("CAF\xc9 TAKE")};
    QVERIFY(test::makeCard(card(), {take, {"_A000001", "WV7", 2, 400, 0, "One"},
                                    {"_A000002", "WV7", 2, 400, 0, "Two"}}));
    CardAudioPlayOnlyTreeView list;
    list.reload(QDir(card()));
    QVERIFY(listedAgain(list));
    selectRows(list, {0});
    QVERIFY(trashed(list));
    QVERIFY(m_messages.types.isEmpty());
    // The whole file is compared, not the parsed title: a round trip through UTF-8 would replace
    // the byte C9, and reading the file back could hide that.
    QCOMPARE(test::readFile(test::controlFilePath(card())),
             test::controlFileBytes({take, {"_A000002", "WV7", 2, 400, 0, "Two"}}));
}

void TestCardAudio::computerListHidesRegisteredFiles()
{
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"}}));
    test::writeFile(QDir(musicDat()).filePath("Other.wav"), playable());
    // Differs from the registered _REC0001.WAV only in case, so both exist side by side on a
    // case-sensitive file system.
    test::writeFile(QDir(musicDat()).filePath("_rec0001.wav"), playable());
    // The data folder is the card's own MUSICDAT here, so the list sees registered recordings next
    // to ordinary files.
    lodge::etc::Settings::get()->m_mainDataDirectory = musicDat();
    WaveFileTreeView list;
    list.reload();
    QVERIFY(listedAgain(list));
    QTRY_VERIFY(!list.isListing());
    QStringList names = column(list.model(), 0);
    names.sort();
    // The registered recording is hidden, but its lower-case twin is shown: names are compared
    // exactly.
    QCOMPARE(names, (QStringList {"Other.wav", "_rec0001.wav"}));
    QCOMPARE(list.model()->index(0, 1).data().toString().endsWith(" MB"), true);
}

void TestCardAudio::computerListDispatchesByType()
{
    const QByteArray recording = test::wavFile(QByteArray(8000, '\5'), 2, 42819);
    // The extra bytes follow the audio in the card file. The copy below equals the same wave
    // without them, so they are not carried over.
    const QByteArray card441 = playable(400) + "behind";
    QVERIFY(test::makeCard(card(), {}));
    test::writeFile(QDir(musicDat()).filePath("_REC0001.WAV"), recording);
    test::writeFile(QDir(musicDat()).filePath("_A000001.WV7"), card441);
    test::writeFile(QDir(musicDat()).filePath("_A000002.WV7"), playable(400, 42819));
    lodge::data::MimeData mime(nullptr);
    mime.filePaths = QStringList {QDir(musicDat()).filePath("_REC0001.WAV"), QDir(musicDat()).filePath("_A000001.WV7"),
                                  QDir(musicDat()).filePath("_A000002.WV7")};
    CardAudioInfo take, piano, loop;
    take.type = 0;
    take.displayName = "TAKE1       ";
    piano.type = 2;
    piano.displayName = "Piano       ";
    loop.type = 1;
    loop.displayName = "Loop        ";
    // The records are in the same order as the paths above. Type 0 is exported, type 2 copied and
    // type 1 passed over, so three files give two commands.
    mime.cardAudioInfos = {take, piano, loop};

    WaveFileTreeView list;
    QSignalSpy registered(&list, SIGNAL(newCommandRegistered()));
    list.dropEventProc(QModelIndex(), &mime); // no communicator
    QCOMPARE(registered.size(), 0);
    list.communicator = m_communicator;
    QSignalSpy started(&list, SIGNAL(commandStarted(QVariant)));
    QSignalSpy finished(&list, SIGNAL(commandFinished(QVariant)));
    ErrorLog errors(&list);
    list.dropEventProc(QModelIndex(), &mime);
    // Registration is awaited here, because this list first asks the data folder before it queues
    // commands.
    QTRY_COMPARE(registered.size(), 2);
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(started.at(0).first().toString(), QString("Exporting \"TAKE1\""));
    QCOMPARE(started.at(1).first().toString(), QString("Exporting \"Piano\""));
    QCOMPARE(errors.codes, (QList<int> {0, 0}));
    QStringList files = QDir(pc()).entryList(QDir::Files);
    files.sort();
    // The exported take gets the suffix ".WAV" and the copied track ".wav". The blanks that pad
    // the titles do not get into the file names.
    QCOMPARE(files, (QStringList {"Piano.wav", "TAKE1.WAV"}));
    QFile copied(pc("Piano.wav"));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), playable(400));
    lodge::file::WavFileHeader exported;
    QCOMPARE(exported.parse(pc("TAKE1.WAV")), lodge::file::WaveFileHeader::Ok);
    // The take was at 42819 and comes out at 44100, so the export converts it, while the copied
    // track keeps its audio as it is.
    QCOMPARE(exported.samplingRate(), 44100);
}

void TestCardAudio::copiesIntoAGoneDataFolderWriteNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    // Both ways of bringing a file over are tried, since type 0 goes through the export and type 2
    // through the plain copy.
    QTest::newRow("recording exported") << 0 << "_REC0001.WAV";
    QTest::newRow("card wave copied") << 2 << "_A000001.WV7";
}

// A card's file dropped on the computer list while the chosen data folder is gone (a
// stick pulled out): the user is told, nothing is asked of the copy and the folder is
// not made again.
void TestCardAudio::copiesIntoAGoneDataFolderWriteNothing()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QVERIFY(test::makeCard(card(), {}));
    const QString path = QDir(musicDat()).filePath(file);
    test::writeFile(path, playable());
    // Neither "stick" nor "data" is ever created, so the path is missing from its parent on.
    const QString data = m_root->filePath("stick/data");
    lodge::etc::Settings::get()->m_mainDataDirectory = data;
    lodge::data::MimeData mime(nullptr);
    mime.filePaths = QStringList {path};
    CardAudioInfo info;
    info.type = type;
    info.displayName = "Take";
    mime.cardAudioInfos = {info};
    WaveFileTreeView list;
    list.communicator = m_communicator;
    QSignalSpy registered(&list, SIGNAL(newCommandRegistered()));
    list.dropEventProc(QModelIndex(), &mime);
    QTRY_COMPARE(m_messages.types, QList<int> {MessageDialog::Type::DataFolderMissing});
    QCOMPARE(registered.size(), 0);
    // Creating the folder would put the file on the computer's own disk, under the place where the
    // stick is normally mounted.
    QVERIFY(!QFileInfo::exists(data));
}

void TestCardAudio::cardFileListDispatchesByType()
{
    QVERIFY(test::makeCard(card(), {}));
    const QString dir = musicDat();
    test::writeFile(QDir(dir).filePath("_REC0001.WAV"), playable(400, 42819));
    test::writeFile(QDir(dir).filePath("_A000001.WV7"), playable(400, 42819));
    test::writeFile(QDir(dir).filePath("_A000002.WV7"), playable(400));
    lodge::data::MimeData mime(nullptr);
    mime.filePaths = QStringList {QDir(dir).filePath("_REC0001.WAV"), QDir(dir).filePath("_A000001.WV7"),
                                  QDir(dir).filePath("_A000002.WV7")};
    CardAudioInfo take, loop, piano;
    take.type = 0;
    take.displayName = "TAKE1";
    loop.type = 1;
    loop.displayName = "Loop";
    piano.type = 2;
    piano.displayName = "Piano";
    // This list takes types 0 and 1 and passes over type 2, whereas the wave list takes 0 and 2.
    mime.cardAudioInfos = {take, loop, piano};
    Wv7FileTreeView list;
    list.communicator = m_communicator;
    QSignalSpy started(&list, SIGNAL(commandStarted(QVariant)));
    QSignalSpy finished(&list, SIGNAL(commandFinished(QVariant)));
    list.dropEventProc(QModelIndex(), &mime);
    QTRY_COMPARE(finished.size(), 2);
    // Unlike the wave list, this one gives its command no description, so the started signal
    // carries an empty text.
    QCOMPARE(started.at(0).first().toString(), QString());
    QStringList files = QDir(pc()).entryList(QDir::Files);
    files.sort();
    // The names come from the titles and get the suffix ".wv7", whatever suffix the card file had.
    QCOMPARE(files, (QStringList {"Loop.wv7", "TAKE1.wv7"}));
    list.reload();
    QVERIFY(listedAgain(list));
    QTRY_VERIFY(!list.isListing());
    QCOMPARE(column(list.model(), 0).size(), 2);
}

void TestCardAudio::computerListRefusals_data()
{
    QTest::addColumn<QByteArray>("recording");
    QTest::addColumn<int>("code");
    QTest::newRow("mono") << test::wavFile(QByteArray(400, '\1'), 1, 44100) << int(CommandErrorCode::FileFormatError);
    QTest::newRow("8-bit") << test::wavFile(QByteArray(400, '\1'), 2, 44100, 8) << int(CommandErrorCode::FileFormatError);
    // In a plain 44-byte WAV header, offset 40 holds the length of the audio data, low byte first.
    // Only the stated length changes; 400 bytes still follow, so the refusal must come from
    // reading the header.
    QTest::newRow("6000 s") << test::wavFile(QByteArray(400, '\1'), 2, 44100).replace(40, 4, QByteArray::fromHex("c0d0ad3f"))
                            << int(CommandErrorCode::FileFormatError);
    QTest::newRow("not a wav") << QByteArray("garbage") << int(CommandErrorCode::FileFormatError);
    QTest::newRow("missing") << QByteArray() << int(CommandErrorCode::FileReadError);
}

void TestCardAudio::computerListRefusals()
{
    QFETCH(QByteArray, recording);
    QFETCH(int, code);
    QVERIFY(test::makeCard(card(), {}));
    const QString path = QDir(musicDat()).filePath("_REC0001.WAV");
    // A null array stands for the "missing" row, so no file is written; isNull keeps that apart
    // from a file that is merely empty.
    if (!recording.isNull())
        test::writeFile(path, recording);
    lodge::data::MimeData mime(nullptr);
    mime.filePaths = QStringList {path};
    CardAudioInfo take;
    take.type = 0;
    take.displayName = "TAKE1";
    mime.cardAudioInfos = {take};
    WaveFileTreeView list;
    list.communicator = m_communicator;
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    ErrorLog errors(&list);
    QSignalSpy reload(&list, SIGNAL(allReloadRequired()));
    list.dropEventProc(QModelIndex(), &mime);
    QTRY_COMPARE(errors.codes, QList<int> {code});
    // The recording is refused before a command is queued, so the communicator is not occupied by
    // work that cannot succeed.
    QCOMPARE(heavy.size(), 0);
    QCOMPARE(errors.details, QStringList {QString()});
    // The reload is requested after a refusal too, just as after a finished command.
    QCOMPARE(reload.size(), 1);
}

void TestCardAudio::failedFetchLeavesALaterFetchAlone()
{
    // Two card tracks shown by the same name. The first fetch fails (its card file goes
    // before it runs); the second, dropped after that, takes the freed name. The first
    // one's finish reaches the list only then.
    QVERIFY(test::makeCard(card(), {}));
    const QString gone = QDir(musicDat()).filePath("_A000001.WV7");
    const QString kept = QDir(musicDat()).filePath("_A000002.WV7");
    const QByteArray second = playable(800);
    test::writeFile(gone, playable(400));
    test::writeFile(kept, second);
    test::writeFile(pc("Blocker.wav"), playable());
    CardAudioInfo take;
    take.type = CardAudioInfo::Type::PlayOnly441;
    // Both payloads use this record, so both fetches want the file name Take.wav.
    take.displayName = "Take        ";
    lodge::data::MimeData first(nullptr);
    first.filePaths = QStringList {gone};
    first.cardAudioInfos = {take};
    lodge::data::MimeData later(nullptr);
    later.filePaths = QStringList {kept};
    later.cardAudioInfos = {take};

    CardAudioPlayOnlyTreeView cardList;
    cardList.reload(QDir(card()));
    QVERIFY(listedAgain(cardList));
    cardList.communicator = m_communicator;
    WaveFileTreeView list;
    list.communicator = m_communicator;
    ErrorLog errors(&list);
    QSignalSpy finished(&list, SIGNAL(commandFinished(QVariant)));
    // A failed command asks its batch to stop, on the communication thread, before its
    // finish is sent to the list.
    // Its finish waits there until the later fetch is asked for: the list asks it once the
    // folder has answered, which takes the list's events.
    std::atomic_bool firstFailed {false};
    // These flags pass between the communication thread and this one, hence atomic. The first says
    // that the failure has happened, the second lets the held thread go on.
    std::atomic_bool laterAsked {false};
    // The lambda has no receiver object, so it runs in the thread that emits the signal; that is
    // how it can hold the communication thread.
    const QMetaObject::Connection failure = connect(
            m_communicator, &lodge::comm::BaseKeyboardCommunicator::cancelRequestedFromCommand,
            [&] {
                firstFailed = true;
                QElapsedTimer held;
                held.start();
                // The time limit keeps a failed check further down from leaving the communication
                // thread waiting forever.
                while (!laterAsked && held.elapsed() < 30000)
                    QThread::msleep(5);
            });
    {
        // A copy to the card holds the communication thread while the first fetch queues.
        QMutexLocker hold(&CardAudioControlFile::updateMutex());
        lodge::data::MimeData blocker(nullptr);
        blocker.filePaths = QStringList {pc("Blocker.wav")};
        cardList.dropEventProc(QModelIndex(), &blocker);
        // The two tracks written above and the blocker's new file make three: the blocker has
        // written its audio and is stopped at its control file.
        QTRY_COMPARE(QDir(musicDat()).entryList({"*.WV7"}, QDir::Files | QDir::Hidden).size(), 3);
        QSignalSpy firstAsked(&list, SIGNAL(newCommandRegistered()));
        list.dropEventProc(QModelIndex(), &first);
        QTRY_COMPARE(firstAsked.size(), 1);
        // Deleted while the fetch is queued behind the blocker, so the fetch was accepted with its
        // source present and will fail only when it runs.
        QVERIFY(QFile::remove(gone));
    }
    // No events from here until the second fetch has written its file, but those that ask it.
    const auto waitFor = [](const std::function<bool()> &done) {
        // Sleeps without processing events, unlike qWaitFor, so a finish sent to the list stays
        // undelivered in this thread.
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000)
            QThread::msleep(10);
        return done();
    };
    QVERIFY(waitFor([&] { return firstFailed.load(); }));
    // Only the first failure is to be held. The lambda already running is not ended by this; it
    // waits on for laterAsked.
    disconnect(failure);
    QVERIFY(!QFileInfo::exists(pc("Take.wav")));
    QSignalSpy laterRegistered(&list, SIGNAL(newCommandRegistered()));
    list.dropEventProc(QModelIndex(), &later);
    // Events run here so that the folder check can answer. The first fetch's finish still cannot
    // arrive, as its thread is held before sending it, and the next line confirms that.
    QTRY_COMPARE(laterRegistered.size(), 1);
    QCOMPARE(finished.size(), 0);
    laterAsked = true;
    // The later fetch has written its file under the freed name while the list still has not heard
    // that the first one failed.
    QVERIFY(waitFor([&] { return test::readFile(pc("Take.wav")) == second; }));
    QThread::msleep(100);
    QTRY_COMPARE(finished.size(), 2);
    // The late finish brings its read error first, then the second fetch reports 0.
    QCOMPARE(errors.codes, (QList<int> {int(CommandErrorCode::FileReadError), 0}));
    // Had the list cleaned up Take.wav on hearing of the failure, it would have deleted the second
    // fetch's file.
    QCOMPARE(test::readFile(pc("Take.wav")), second);
    QCOMPARE(QDir(pc()).entryList({"Take*"}, QDir::Files), QStringList {"Take.wav"});
}

void TestCardAudio::externalDropTakesOnlyWav()
{
    QVERIFY(QDir().mkpath(m_root->filePath("desk")));
    test::writeFile(m_root->filePath("desk/TAKE.WAV"), playable());
    test::writeFile(m_root->filePath("desk/song.aif"), test::aiffFile(QByteArray(400, '\1')));
    // Plain MIME data with URLs, as from a file manager, and not the program's own payload. No
    // communicator is set, so this copy does not need one.
    QMimeData external;
    external.setUrls({QUrl::fromLocalFile(m_root->filePath("desk/TAKE.WAV")),
                      QUrl::fromLocalFile(m_root->filePath("desk/song.aif"))});
    WaveFileTreeView list;
    list.dropEventProc(QModelIndex(), &external);
    QTRY_COMPARE(QDir(pc()).entryList(QDir::Files), QStringList {"TAKE.WAV"});
    // The file is in before the copy's end lists the folder again: its list is waited for.
    QTRY_COMPARE(column(list.model(), 0), QStringList {"TAKE.WAV"});
    QTRY_VERIFY(!list.isListing());
    QCOMPARE(column(list.model(), 0), QStringList {"TAKE.WAV"});
    // Checked again after the listing has ended, so that a late copy of song.aif would still be
    // noticed.
    QCOMPARE(QDir(pc()).entryList(QDir::Files), QStringList {"TAKE.WAV"});
}

void TestCardAudio::selector()
{
    SdDirSelectToolButton button;
    QSignalSpy texts(&button, SIGNAL(selected(QString)));
    QList<QDir> dirs;
    QList<QDir> chosen;
    // There are two `selected` signals, one with the volume's name and one with its folder;
    // qOverload picks the second. `chosen` comes only from a pick in the menu.
    connect(&button, qOverload<QDir>(&SdDirSelectToolButton::selected), [&](QDir d) { dirs.append(d); });
    connect(&button, &SdDirSelectToolButton::chosen, [&](QDir d) { chosen.append(d); });
    const auto names = [&button] {
        QStringList texts;
        for (QAction *a : button.volumeMenu()->actions())
            texts.append(a->text());
        return texts;
    };
    button.setSdDirToMenu();
    QTRY_VERIFY(!button.isLooking());
    QCOMPARE(names(), QStringList {"<Not Found>"});
    // The "<Not Found>" entry is only a notice: triggering it must not select anything.
    button.volumeMenu()->actions().first()->trigger();
    QCOMPARE(texts.size() + dirs.size(), 0);

    QVERIFY(QDir().mkpath(card("ZED")));
    QVERIFY(QDir().mkpath(card("CARD")));
    button.setSdDirToMenu();
    QTRY_VERIFY(!button.isLooking());
    // ZED was created first, so the menu sorts the volumes by name.
    QCOMPARE(names(), (QStringList {"CARD", "ZED"}));
    button.selectSpecifiedPathItem(card("ZED"));
    // The signal arrives later, since the button looks at the volume before it selects it.
    QTRY_COMPARE(texts.size(), 1);
    QCOMPARE(texts.takeFirst().first().toString(), QString("ZED"));
    QCOMPARE(dirs.takeFirst(), QDir(card("ZED")));
    QCOMPARE(button.lastSelectedPath(), QDir(card("ZED")).absolutePath());
    // Asked for by the program, not taken by the user.
    QCOMPARE(chosen.size(), 0);

    // The user takes one from the menu.
    button.setSdDirToMenu();
    QTRY_VERIFY(!button.isLooking());
    // The first entry is CARD. A pick reports at once, through `chosen` as well as `selected`.
    button.volumeMenu()->actions().first()->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst(), QDir(card("CARD")));
    QCOMPARE(dirs.takeFirst(), QDir(card("CARD")));
    // The pick also reported its name; dropping it makes the next wait count only the signal for
    // the pulled volume.
    texts.clear();

    // The chosen volume is pulled: an empty choice, then the button reads "Select".
    QVERIFY(QDir(card("CARD")).removeRecursively());
    button.selectLastSelectedItem();
    QTRY_COMPARE(texts.size(), 1);
    QCOMPARE(texts.takeFirst().first().toString(), QString());
    // A QDir made from an empty string has the path ".", so this is how an empty choice looks to a
    // receiver. It must not be read as the current directory.
    QCOMPARE(dirs.takeFirst().path(), QString("."));
    QCOMPARE(button.text(), QString("Select  "));
    QCOMPARE(names(), QStringList {"ZED"});
    QCOMPARE(chosen.size(), 0);
    button.setButtonText("CARD");
    // The button puts two blanks behind its text, both for a volume name and for "Select".
    QCOMPARE(button.text(), QString("CARD  "));
}

void TestCardAudio::pageLoadsStoredCard()
{
    // 3 << 20 bytes are exactly 3 MiB, which the progress bar has to show as 3.
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 3 << 20, 0, "One"}}));
    test::writeFile(pc("Piano.wav"), playable());
    lodge::etc::Settings *settings = lodge::etc::Settings::get();
    // Spelled with a trailing slash: a store would rewrite it.
    settings->m_sdCardDirectory = card() + "/";
    CardAudioWidget page;
    Ui_CardAudioWidget *ui = page.form();
    QTRY_COMPARE(ui->sdDirSelectButton->text(), QString("KEYCARD  "));
    QTRY_VERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    QCOMPARE(column(ui->cardAudioPlayOnlyTreeView->model(), 1), QStringList {"One         "});
    QTRY_VERIFY(!ui->pcWaveFileTreeView->isListing());
    QCOMPARE(column(ui->pcWaveFileTreeView->model(), 0), QStringList {"Piano.wav"});
    QCOMPARE(page.commandWidgets(), (QList<QWidget *> {ui->pcWaveFileTreeView, ui->cardAudioPlayOnlyTreeView}));
    QTRY_COMPARE(ui->sdProgressBar->value(), 3);
    // The maximum is the sum of tracks and free space, so it is above 3 as long as the disk has
    // room.
    QVERIFY(ui->sdProgressBar->maximum() > 3);
    QCOMPARE(ui->sdProgressBar->text(), QString("3MB / %1MB").arg(ui->sdProgressBar->maximum()));

    QSignalSpy loads(ui->cardAudioPlayOnlyTreeView, SIGNAL(cardLoadSucceeded()));
    int stores = 0;
    // Counts the selector's signals. The receiver runs on each selection, including one made by a
    // reload.
    connect(ui->sdDirSelectButton, qOverload<QDir>(&SdDirSelectToolButton::selected), [&] { ++stores; });
    page.reload();
    // The card is looked at again, then listed once, as it is by then; it is not stored.
    QTRY_COMPARE(stores, 1);
    QTRY_VERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    // The reload selects the card again and lists it once; separate listings for the reload and
    // the selection would count two.
    QCOMPARE(loads.size(), 1);
    // The trailing slash is still there, so the reload did not write the setting.
    QCOMPARE(settings->m_sdCardDirectory, card() + "/");

    // A finished command's reload request presses the reload button.
    QSignalSpy clicks(ui->audioReloadButton, SIGNAL(clicked()));
    Q_EMIT ui->cardAudioPlayOnlyTreeView->allReloadRequired();
    // The click comes while the signal is being sent, so nothing is awaited here.
    QCOMPARE(clicks.size(), 1);
}

// The main window builds the page behind the tone builder: the card is read when the
// page first shows, not while the window is built, and then as a page built alone.
void TestCardAudio::pageBuiltBehindReadsItsCardWhenShown()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"}}));
    test::writeFile(pc("Piano.wav"), playable());
    lodge::etc::Settings::get()->m_sdCardDirectory = QDir(card()).absolutePath();
    CardAudioWidget page(nullptr, CardAudioWidget::FirstLoad::WhenShown);
    Ui_CardAudioWidget *ui = page.form();
    QSignalSpy loads(ui->cardAudioPlayOnlyTreeView, SIGNAL(cardLoadSucceeded()));
    // Gives a load queued by the constructor the chance to run; without this, the check for zero
    // loads would also pass for a load merely put off.
    QCoreApplication::processEvents();
    QCOMPARE(loads.size(), 0);
    QCOMPARE(ui->pcWaveFileTreeView->model()->rowCount(), 0);
    page.show();
    QTRY_COMPARE(loads.size(), 1);
    QCOMPARE(ui->sdDirSelectButton->text(), QString("KEYCARD  "));
    QTRY_VERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    QCOMPARE(column(ui->cardAudioPlayOnlyTreeView->model(), 1), QStringList {"One         "});
    QTRY_VERIFY(!ui->pcWaveFileTreeView->isListing());
    QCOMPARE(column(ui->pcWaveFileTreeView->model(), 0), QStringList {"Piano.wav"});
    // Shown again, it reads nothing more.
    page.hide();
    page.show();
    QVERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    // One load in total: the first show used up the delayed load, and later shows leave the lists
    // as they are.
    QCOMPARE(loads.size(), 1);
}

void TestCardAudio::pageReloadWithCardPulled()
{
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"}}));
    lodge::etc::Settings *settings = lodge::etc::Settings::get();
    settings->m_sdCardDirectory = QDir(card()).absolutePath();
    // A card-like folder in the current directory must not be read as the card.
    QVERIFY(QDir::setCurrent(card()));
    CardAudioWidget page;
    page.show();
    Ui_CardAudioWidget *ui = page.form();
    QTRY_VERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    QVERIFY(ui->cardAudioPlayOnlyTreeView->isEnabled());
    // The card moves out of the media folder and stays complete under another path, as a volume
    // that has vanished while its content still exists.
    QVERIFY(QDir(m_root->filePath("media")).rename("KEYCARD", "../pulled"));
    // The current directory is the moved card, so an empty choice taken as "." would list its
    // track and the checks below would fail.
    QVERIFY(QDir::setCurrent(m_root->filePath("pulled")));
    page.reload();
    QTRY_COMPARE(ui->sdDirSelectButton->text(), QString("Select  "));
    QTRY_VERIFY(!ui->cardAudioPlayOnlyTreeView->isListing());
    QVERIFY(!ui->cardAudioPlayOnlyTreeView->isEnabled());
    QCOMPARE(column(ui->cardAudioPlayOnlyTreeView->model(), 1), QStringList {QString()});
    QVERIFY(ui->sdProgressBar->isHidden());
    // The setting keeps the pulled card's path, so a missing card does not erase the user's
    // choice.
    QCOMPARE(settings->m_sdCardDirectory, QDir(card()).absolutePath());
}

void TestCardAudio::pageWaitsForASilentCard_data()
{
    QTest::addColumn<bool>("answers");
    QTest::newRow("answers later") << true;
    QTest::newRow("page closed meanwhile") << false;
}

// The stored card hangs as the page first shows: the page answers, says it waits, and the
// GUI thread asks the card nothing; the card's audio is listed once it answers.
void TestCardAudio::pageWaitsForASilentCard()
{
    QFETCH(bool, answers);
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 3 << 20, 0, "One"}}));
    const QString root = QDir(card()).absolutePath();
    lodge::etc::Settings::get()->m_sdCardDirectory = root;
    // The counter runs on over the whole process, so only its change during this test says
    // something.
    const int guiCallsBefore = nuv::velk::data::SampleFile::guiThreadCalls();
    test::HeldReads silent;
    silent.hold(root);
    auto page = std::make_unique<CardAudioWidget>(nullptr, CardAudioWidget::FirstLoad::WhenShown);
    CardAudioPlayOnlyTreeView *list = page->form()->cardAudioPlayOnlyTreeView;
    QSignalSpy loads(list, SIGNAL(cardLoadSucceeded()));
    page->show();
    // Waits until a read really hangs on the card. Checking earlier could pass before the page had
    // asked for anything.
    QTRY_VERIFY_WITH_TIMEOUT(silent.waiting(root), 30000);
    QVERIFY(list->isListing());
    QCOMPARE(column(list->model(), 1), QStringList {"Please Wait ..."});
    QCOMPARE(list->viewport()->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(nuv::velk::data::SampleFile::guiThreadCalls(), guiCallsBefore);
    if (!answers) {
        // Destroying the page must not wait for the hanging read, or this line would block. The
        // read is let go afterwards and finds no list to answer to.
        page.reset();
        // What the card says now goes nowhere.
        silent.releaseAll();
        return;
    }
    silent.release(root);
    QTRY_VERIFY_WITH_TIMEOUT(!list->isListing(), 30000);
    QCOMPARE(loads.size(), 1);
    // The waiting text is replaced by the track once the card answers, and the cursor and the
    // single load signal agree with it.
    QCOMPARE(column(list->model(), 1), QStringList {"One         "});
    QCOMPARE(list->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(nuv::velk::data::SampleFile::guiThreadCalls(), guiCallsBefore);
}

void TestCardAudio::cardChoiceWaitsForASilentMount_data()
{
    QTest::addColumn<bool>("menu");
    QTest::newRow("card menu opened") << true;
    QTest::newRow("page reloaded") << false;
}

// The media folder's mounts gone silent: the card menu's volumes and the reload's look at
// the chosen card make no call from the GUI thread, Qt's own included; the window answers
// and the selector shows that it waits; once the mounts answer the menu fills, and a reload
// lists the card once and stores nothing.
void TestCardAudio::cardChoiceWaitsForASilentMount()
{
    QFETCH(bool, menu);
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "One"}}));
    QVERIFY(QDir().mkpath(card("SPARE")));
    lodge::etc::Settings *settings = lodge::etc::Settings::get();
    settings->m_sdCardDirectory = card() + "/";
    CardAudioWidget page;
    page.show();
    Ui_CardAudioWidget *ui = page.form();
    SdDirSelectToolButton *selector = ui->sdDirSelectButton;
    CardAudioPlayOnlyTreeView *list = ui->cardAudioPlayOnlyTreeView;
    // The first load has to be over before the mounts go silent, so that what follows comes from
    // the menu or the reload alone.
    QTRY_VERIFY(!selector->isLooking());
    QTRY_VERIFY(!list->isListing());
    QSignalSpy loads(list, SIGNAL(cardLoadSucceeded()));
    int choices = 0;
    connect(selector, qOverload<QDir>(&SdDirSelectToolButton::selected), [&] { ++choices; });

    test::fileCalls::Watched media(m_root->filePath("media"));
    media.silence();
    if (menu)
        selector->volumeMenu()->popup(selector->mapToGlobal(QPoint()));
    else
        page.reload();
    // Makes sure a file call is being held, so the waiting state below belongs to a running look
    // and not to one that has already ended.
    QTRY_VERIFY_WITH_TIMEOUT(media.held() > 0, 30000);
    QVERIFY(selector->isLooking());
    QCOMPARE(selector->cursor().shape(), Qt::WaitCursor);
    QCOMPARE(selector->volumeMenu()->actions().size(), 1);
    QCOMPARE(selector->volumeMenu()->actions().first()->text(), QString("Please Wait ..."));
    // The card list waits for the look, rather than being read now and again after it.
    QVERIFY(!list->isListing());
    bool answered = false;
    // A timer of 0 fires only when the event loop runs, so it shows that the window still answers
    // while the mounts are silent.
    QTimer::singleShot(0, &page, [&answered] { answered = true; });
    QTRY_VERIFY(answered);
    media.answer();
    QTRY_VERIFY_WITH_TIMEOUT(!selector->isLooking(), 30000);
    QCOMPARE(selector->cursor().shape(), Qt::ArrowCursor);
    QStringList names;
    for (QAction *a : selector->volumeMenu()->actions())
        names.append(a->text());
    QCOMPARE(names, (QStringList {"KEYCARD", "SPARE"}));
    if (menu) {
        selector->volumeMenu()->hide();
        // Opening the menu fills it but selects nothing; the card changes only when an entry is
        // taken.
        QCOMPARE(choices, 0);
    } else {
        // The reload selects the stored card once, after the look has ended, and the list reads it
        // only then.
        QCOMPARE(choices, 1);
        QTRY_VERIFY(!list->isListing());
        QCOMPARE(loads.size(), 1);
        QCOMPARE(column(list->model(), 1), QStringList {"One         "});
        QCOMPARE(settings->m_sdCardDirectory, card() + "/");
    }
    // The log of the calls is printed on failure, since the count alone would not say which call
    // came from the GUI thread.
    QVERIFY2(media.guiThreadCalls() == 0, qPrintable(media.guiThreadLog()));
}

void TestCardAudio::cardWritesStayOffTheGuiThread_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("silent");
    // Three ways of writing, with silent and with slow folders, give six rows. Silent shows the
    // waiting state, slow shows that the work also ends without being stopped.
    for (const char *road : {"card to data folder", "data folder to card", "trash on the card"}) {
        QTest::addRow("%s, silent folders", road) << QString::fromLatin1(road) << true;
        QTest::addRow("%s, slow folders", road) << QString::fromLatin1(road) << false;
    }
}

// A copy either way and a Trash on the card read and write the card and the data folder
// off the GUI thread, Qt's own calls included: with both gone silent the window answers and
// the list shows that it waits; with both slow it goes on; the work lands once they answer.
void TestCardAudio::cardWritesStayOffTheGuiThread()
{
    QFETCH(QString, road);
    QFETCH(bool, silent);
    const bool fetch = road == QLatin1String("card to data folder");
    const bool import = road == QLatin1String("data folder to card");
    QVERIFY(test::makeCard(card(), {{"_A000001", "WV7", 2, 400, 0, "Piano"}}));
    test::writeFile(pc("Organ.wav"), playable());
    CardAudioPlayOnlyTreeView cardList;
    cardList.communicator = m_communicator;
    cardList.reload(QDir(card()));
    QVERIFY(listedAgain(cardList));
    // Selects the track for the trash case; the fetch names its index directly and the import does
    // not use the selection.
    cardList.selectionModel()->select(cardList.model()->index(0, 0), QItemSelectionModel::Select);
    WaveFileTreeView pcList;
    pcList.communicator = m_communicator;
    QVERIFY(listedAgain(pcList));
    QSignalSpy fetched(&pcList, SIGNAL(commandFinished(QVariant)));
    QSignalSpy imported(&cardList, SIGNAL(commandFinished(QVariant)));
    lodge::data::MimeData fromPc(nullptr);
    fromPc.filePaths = QStringList {pc("Organ.wav")};

    // Watching starts after the card is built and both lists are read, so the test's own
    // preparation on the GUI thread is not counted.
    test::fileCalls::Watched cardFolder(card());
    test::fileCalls::Watched dataFolder(pc());
    const auto own = [](const std::function<bool()> &look) {
        // While this object lives, the test's own reads are exempt from the count. It has to span
        // the call to `look`, which is why the check is passed in as a function.
        const test::fileCalls::TestsOwnCalls ownCalls;
        return look();
    };
    for (test::fileCalls::Watched *folder : {&cardFolder, &dataFolder}) {
        if (silent)
            folder->silence();
        else
            folder->slow(2, 6);
    }
    // The card's row dragged: its payload is built as the drag starts.
    QScopedPointer<QMimeData> fromCard;
    if (fetch) {
        fromCard.reset(cardList.createMimeData({cardList.model()->index(0, 0)}));
        QVERIFY(fromCard);
        pcList.dropEventProc(QModelIndex(), fromCard.data());
    }
    else if (import)
        cardList.dropEventProc(QModelIndex(), &fromPc);
    else
        cardList.sendToTrash();

    if (silent) {
        // Which folder stops the work first depends on the direction, so a held call in either one
        // is enough.
        QTRY_VERIFY_WITH_TIMEOUT(cardFolder.held() + dataFolder.held() > 0, 30000);
        if (fetch) {
            QVERIFY(pcList.isCheckingFolder());
            QCOMPARE(pcList.viewport()->cursor().shape(), Qt::WaitCursor);
        } else if (!import) {
            // Only the fetch and the trash show a waiting state in a list; for the import nothing
            // of the kind is checked.
            QVERIFY(cardList.isWritingCard());
            QCOMPARE(cardList.viewport()->cursor().shape(), Qt::WaitCursor);
        }
        bool answered = false;
        QTimer::singleShot(0, &cardList, [&answered] { answered = true; });
        QTRY_VERIFY(answered);
        // Both folders must answer, since a copy reads one and writes the other and would
        // otherwise hang on the second.
        cardFolder.answer();
        dataFolder.answer();
    }
    if (fetch) {
        QTRY_COMPARE_WITH_TIMEOUT(fetched.size(), 1, 30000);
        QVERIFY(own([this] {
            const QByteArray copied = test::readFile(pc("Piano.wav"));
            // The empty check is needed because two files that both could not be read would
            // compare as equal.
            return !copied.isEmpty()
                    && copied == test::readFile(QDir(musicDat()).filePath("_A000001.WV7"));
        }));
    } else if (import) {
        QTRY_COMPARE_WITH_TIMEOUT(imported.size(), 1, 30000);
        // The card had one record, so two mean that the import added its own and kept the old one.
        QVERIFY(own([this] { return control().cardAudioInfos.size() == 2; }));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!cardList.isWritingCard(), 30000);
        // The trash is complete only when the record and the audio file are both gone.
        QVERIFY(own([this] {
            return control().cardAudioInfos.isEmpty()
                    && !QFileInfo::exists(QDir(musicDat()).filePath("_A000001.WV7"));
        }));
        QCOMPARE(cardList.viewport()->cursor().shape(), Qt::ArrowCursor);
    }
    QVERIFY2(cardFolder.guiThreadCalls() == 0, qPrintable(cardFolder.guiThreadLog()));
    // Both folders are checked in each row, because a copy could keep one of them off the GUI
    // thread and still touch the other from it.
    QVERIFY2(dataFolder.guiThreadCalls() == 0, qPrintable(dataFolder.guiThreadLog()));
    QVERIFY(m_messages.types.isEmpty());
}

// Recorder and TestCardAudio are declared in this source file with Q_OBJECT, so the moc output has
// to be included below them.
BRIMLET_TEST_MAIN(TestCardAudio)
#include "tst_cardaudio.moc"
