/*
 * Runs the commands that copy a file, bring a wave file onto a card and export a recording, using
 * a temporary card and a "pc" folder made anew for each test. Most tests call execute() directly
 * on the test thread and then look at the result record, the progress reports, the files left
 * behind and the log of protection calls. Faults are injected in the middle of a command through
 * replaced protection and file system calls, which act at a chosen moment. The last two tests go
 * through the communicator's queue instead, where a gate command holds the communication thread
 * until the commands behind it are in place.
 */
#include "CardAudioControlFile.h"
#include "CardFileProtection.h"
#include "CardFixtures.h"
#include "CommandQueue.h"
#include "FileCopyCommand.h"
#include "FileReplacement.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "SamplingFormatConverter.h"
#include "WavFileHeader.h"
#include "../audio/WaveFixture.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"
#include "TransferAskers.h"

using namespace nuv;
using namespace nuv::lodge::comm;
namespace audio = nuv::lodge::audio;
using nuv::lodge::file::CardAudioControlFile;
using nuv::lodge::file::CardAudioInfo;
using nuv::lodge::file::WavFileHeader;
using nuv::platform::CardFileProtection;
using nuv::test::CardRecord;

namespace {

// A file that cannot be opened reads as an empty array, so comparing with non-empty expected bytes
// also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A sine of `frames` frames, interleaved for `channels`, at the given peak.
QByteArray sine16(int frames, int channels, double peak)
{
    QVector<qint16> s;
    // The phase advances by 0.05 radian a frame, about 126 frames to a cycle, and both channels of
    // a frame get the same sample. The peak must stay within 32767 for the cast to hold.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.append(qint16(std::lround(peak * std::sin(i * 0.05))));
    return test::pcm16(s);
}

// Reads little-endian 16-bit samples and returns the largest magnitude, 0 for empty data. Widening
// to int before abs() lets -32768 count as 32768, and an odd last byte is ignored.
int peak16(const QByteArray &data)
{
    int peak = 0;
    for (int i = 0; i + 1 < data.size(); i += 2)
        peak = std::max(peak, std::abs(int(qint16(quint16(uchar(data[i]) | (uchar(data[i + 1]) << 8))))));
    return peak;
}

// Records protection calls by the file's name; an optional hook runs when a card file is
// protected. The modes change for real only where `changesModes` is set.
class RecordingProtection : public CardFileProtection
{
public:
    // Points at the test object's list, so the entries outlive a command and can be compared after
    // it has returned.
    QStringList *log;
    bool changesModes = false;
    std::function<void(const QString &)> onAttach;
    std::function<void(const QString &, quint32)> onAttributes;
    explicit RecordingProtection(QStringList *log) : log(log) { }
    // Without `changesModes` the answer is a fixed owner read and write, whatever mode the file
    // has on disk.
    QFileDevice::Permissions permissions(int fd) override
    {
        return changesModes ? CardFileProtection::permissions(fd)
                            : QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    }
    bool setPermissions(int fd, QFileDevice::Permissions permissions) override
    {
        return !changesModes || CardFileProtection::setPermissions(fd, permissions);
    }
    bool setFatAttributes(int fd, quint32 attributes) override
    {
        // The name is taken from the open descriptor before a hook runs, since a hook may rename
        // or replace the file. The entry is "name attributes": 3 is read-only plus hidden, the
        // protected state, and 2 is hidden alone, the state after lifting.
        const QString name = test::descriptorFileName(fd);
        log->append(QStringLiteral("%1 %2").arg(name).arg(attributes));
        // The hooks run inside the command's own call, so what they do to the card happens at
        // exactly this point of the copy, after the entry was logged and before the command goes
        // on.
        if (attributes & FatReadOnly && name.endsWith(".WV7") && onAttach)
            onAttach(name);
        if (onAttributes)
            onAttributes(name, attributes);
        return false;
    }
};

// The card fails the first sync of a folder, which comes after the list took its name.
class FailingFolderSync : public lodge::etc::FileSystemCalls
{
public:
    // The object puts itself in place of the file system calls for as long as it lives. Keep it in
    // a block of its own, so that the checks behind the block work with the usual calls again.
    FailingFolderSync() { set(this); }
    ~FailingFolderSync() override { set(nullptr); }
    int failed = 0;
    int fsync(int fd) override
    {
        struct stat info {};
        // Syncs of plain files pass through, and so do folder syncs after the first failure, which
        // lets the command's clean-up work. A test reads `failed` to prove that the fault was
        // really met.
        if (failed == 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ++failed;
            errno = EIO;
            return -1;
        }
        return FileSystemCalls::fsync(fd);
    }
};

// Every read of the card's list ends after its first `kept` bytes, as one cut while it is
// read.
class CutListReads : public lodge::etc::FileSystemCalls
{
public:
    explicit CutListReads(qint64 kept) : m_kept(kept) { set(this); }
    ~CutListReads() override { set(nullptr); }
    int cut = 0;
    ssize_t read(int fd, void *data, size_t size) override
    {
        if (test::descriptorFileName(fd) == CardAudioControlFile::controlFileName()) {
            ++cut;
            // The room left is the kept length minus the current offset, and the seek by 0 asks
            // for that offset without moving it. With 100 bytes kept, a read of 64 at offset 0
            // gets 64, the next one at 64 gets 36, and one at 100 gets 0, which the reader sees as
            // the end of the file.
            size = size_t(qBound<qint64>(0, m_kept - ::lseek(fd, 0, SEEK_CUR), qint64(size)));
        }
        return FileSystemCalls::read(fd, data, size);
    }

private:
    qint64 m_kept;
};

// Holds the communication thread until released, so commands queued behind it can
// be steered before they start.
class CopyGate : public AbstractCommand
{
public:
    // Released by the communication thread once the gate runs. A test waits for it before
    // appending more commands, as only then is it certain that those will stay queued.
    QSemaphore entered;
    // Released by the test to let the queue go on. A test that never does so leaves the
    // communication thread blocked in mainProcess().
    QSemaphore release;
    CopyGate() : AbstractCommand(nullptr, nullptr) { }
    void mainProcess() override
    {
        entered.release();
        release.acquire();
        finish();
    }
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }
};

class CopyReceiver : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void startedSlot(QVariant v) { started.append(v.toString()); }
    // Unpacks the record at once. A QVariant holding another type would yield a default record
    // here, whose code is NotExecuted and therefore fails a check for success.
    void finishedSlot(QVariant v) { finished.append(v.value<FileCopyCommandResult>()); }
    void progressSlot(int done, int total) { progress.append({done, total}); }

public:
    // Only the finished answer when `all` is false; steered by `steer` when given.
    TransferAsker asker(bool all = true, const QObject *steer = nullptr)
    {
        // The steering object is kept as a plain pointer with signal names, so it has to stay
        // alive while the request is in use; the tests declare it beside the receivers.
        TransferAsker asker = test::askerOf(*this, owner, all);
        if (steer) {
            asker.canceller = steer;
            asker.cancelSignal = SIGNAL(cancelRequested());
            asker.suspender = steer;
            asker.suspendSignal = SIGNAL(suspendChangeRequested(bool));
        }
        return asker;
    }

    lodge::etc::Owner owner;
    QStringList started;
    QList<FileCopyCommandResult> finished;
    QList<QPair<int, int>> progress;
};

// Has signals and no state, so a test can ask for a cancel or a pause the way a user interface
// would, without holding the command itself.
class Steer : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void cancelRequested();
    void suspendChangeRequested(bool);
};

} // namespace

class TestFileCopyCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The virtual MIDI service is set up before the communicator is fetched. One communicator
        // then serves the whole run and is deleted after the last test.
        test::virtualMidiService();
        m_communicator = KeyboardCommunicator::instance();
        QVERIFY(m_communicator);
    }
    void cleanupTestCase() { delete m_communicator; }
    void init()
    {
        // A new folder per test keeps name counters and card records from leaking into the next
        // one. The card starts with one recording and no WV7 file, which is why tests can expect
        // exactly one such file after a copy.
        m_dir.reset(new QTemporaryDir);
        QVERIFY(m_dir->isValid());
        m_log.clear();
        m_protection = new RecordingProtection(&m_log);
        CardFileProtection::install(m_protection);
        QVERIFY(QDir(m_dir->path()).mkdir("pc"));
        QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"}}));
    }
    // Takes the recording protection out of use, so its hooks, which may refer to locals of the
    // finished test, are not called again.
    void cleanup() { CardFileProtection::install(nullptr); }

    void fileCopyEmptySource();
    void fileCopyLimitCounterAndProgress();
    void fileCopyCancelRemovesDestination();
    void fileCopySkipsPlantedLinks();
    void waveToCardSkipsConversions();
    void waveToCardConvertsAll();
    void waveToCardRefusals_data();
    void waveToCardRefusals();
    void convertedSizeIsAtTheCardRate_data();
    void convertedSizeIsAtTheCardRate();
    void waveToCardReplacesOldFile();
    void replaceWhoseSaveFailsKeepsOldFileAndRecord();
    void folderSyncFailsAfterTheListsRename_data();
    void folderSyncFailsAfterTheListsRename();
    void cardListCutWhileReadIsRefused();
    void oldTrackSwappedForALinkAsItsProtectionIsLifted();
    void linkedCardFolderIsRefused_data();
    void linkedCardFolderIsRefused();
    void cardFolderSwappedAfterTheCheck_data();
    void cardFolderSwappedAfterTheCheck();
    void waveToCardCancelDuringResampling();
    void failureAfterProtectionLiftsIt();
    void exportResamplesAndNormalises_data();
    void exportResamplesAndNormalises();
    void exportCancelInNormalisation();
    void blankNameIsNotHidden();
    void facadeWiring();
    void facadeSuspendAndBatchCancel();

private:
    QString card() const { return m_dir->filePath("card"); }
    // The card's files but its list, sorted.
    QStringList cardEntries() const
    {
        // Hidden and system entries are asked for because card files get the hidden attribute, and
        // a plain listing might leave them out.
        QStringList names = QDir(musicDat()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        names.removeAll(CardAudioControlFile::controlFileName());
        return names;
    }
    QString musicDat() const { return test::musicDat(card()); }
    QString pc(const QString &name = QString()) const { return m_dir->filePath("pc/" + name); }
    QStringList cardFiles() const
    {
        return QDir(musicDat()).entryList({"*.WV7"}, QDir::Files | QDir::Hidden);
    }
    // Loads the list from disk at each call, so a check sees what the command really saved and not
    // a copy held in memory. The list must be reachable under the card's usual path; a test that
    // moves the folder loads it by hand.
    CardAudioControlFile control() const
    {
        CardAudioControlFile f;
        f.loadFromFile(test::controlFilePath(card()));
        return f;
    }
    // Sources go into the same "pc" folder that copies and exports are written to, so a source's
    // name is already taken when the command looks for a free one.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = pc(name);
        test::writeFile(path, bytes);
        return path;
    }
    static QList<int> percents(const QSignalSpy &spy)
    {
        QList<int> out;
        for (const QList<QVariant> &a : spy)
            out.append(a.at(0).toInt());
        return out;
    }

    KeyboardCommunicator *m_communicator = nullptr;
    QScopedPointer<QTemporaryDir> m_dir;
    QStringList m_log;
    RecordingProtection *m_protection = nullptr;
};

void TestFileCopyCommands::fileCopyEmptySource()
{
    // The limit ~0ULL is the largest 64-bit value and so never shortens a copy. execute() runs on
    // the calling thread, and the result can be read as soon as it returns.
    FileCopyCommand command(source("empty.bin", QByteArray()), "copy", ".bin", QDir(pc()), ~0ULL, nullptr);
    QSignalSpy progress(&command, SIGNAL(progress(int, int)));
    QSignalSpy fraction(&command, SIGNAL(progressByDouble(double)));
    command.execute();
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::NoError);
    QCOMPARE(r.destinationPath, QDir(pc()).absoluteFilePath("copy.bin"));
    QVERIFY(QFileInfo::exists(r.destinationPath));
    QCOMPARE(QFileInfo(r.destinationPath).size(), 0);
    // A file without content still gives one report, 0 of 0 bytes, and the fraction must end at
    // 1.0 although 0 divided by 0 has no value.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.first(), (QList<QVariant> {0, 0}));
    QCOMPARE(fraction.last().first().toDouble(), 1.0);
}

void TestFileCopyCommands::fileCopyLimitCounterAndProgress()
{
    QByteArray bytes(40 * 102400, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    const QString from = source("take.wav", bytes);
    // The source is "take.wav" and the obstacle "Take.wav", so the test needs a folder that tells
    // upper from lower case; elsewhere this write would replace the source.
    test::writeFile(pc("Take.wav"), "taken");
    // The limit is 3481595 bytes, five short of 34 chunks of 102400. The copy must therefore stop
    // inside a chunk and leave out the rest of the 4096000-byte source.
    const qint64 limit = 34 * 102400 - 5;
    FileCopyCommand command(from, " Take ", ".wav", QDir(pc()), quint64(limit), nullptr);
    QSignalSpy progress(&command, SIGNAL(progress(int, int)));
    command.execute();
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::NoError);
    // The blanks around " Take " are trimmed before the name is tried, and because "Take.wav" is
    // taken the counter starts at 2.
    QCOMPARE(QFileInfo(r.destinationPath).fileName(), QString("Take(2).wav"));
    QCOMPARE(readAll(r.destinationPath), bytes.left(int(limit)));
    // After chunks 1, 17 and 33, then the end.
    QList<int> done;
    for (const QList<QVariant> &a : progress) {
        // The total in each report is the limited size and not that of the source, so a progress
        // bar can reach its end.
        QCOMPARE(a.at(1).toLongLong(), limit);
        done.append(a.at(0).toInt());
    }
    QCOMPARE(done, (QList<int> {102400, 17 * 102400, 33 * 102400, int(limit)}));
}

void TestFileCopyCommands::fileCopyCancelRemovesDestination()
{
    const QString from = source("big.bin", QByteArray(20 * 102400, 'x'));
    FileCopyCommand command(from, "big", ".bin", QDir(pc()), ~0ULL, nullptr);
    // The copy runs on this thread, so the cancel has to come from within one of its reports. With
    // 20 chunks there is still data to copy when the first report arrives.
    connect(&command, &FileCopyCommand::progressByDouble, &command, [&] { command.cancel(); });
    command.execute();
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::Canceled);
    // The result keeps the path that was being written, even after a cancel, and the check uses it
    // to see that the partial file has been removed.
    QVERIFY(!QFileInfo::exists(r.destinationPath));
    QCOMPARE(QDir(pc()).entryList(QDir::Files), QStringList {"big.bin"});
}

void TestFileCopyCommands::fileCopySkipsPlantedLinks()
{
    // A dangling link and a link to a file under the names the copy would take.
    const QString kept = m_dir->filePath("kept.wav");
    const QString dangling = m_dir->filePath("planted.wav");
    test::writeFile(kept, "kept");
    // exists() follows links and answers false for a dangling one. A copy relying on that would
    // take "Take.wav" and write through the link, creating the file it points to. Both linked
    // names have to count as taken, which leaves "Take(3).wav".
    QVERIFY(QFile::link(dangling, pc("Take.wav")));
    QVERIFY(QFile::link(kept, pc("Take(2).wav")));
    FileCopyCommand command(source("in.wav", "audio"), "Take", ".wav", QDir(pc()), ~0ULL, nullptr);
    command.execute();
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::NoError);
    QCOMPARE(QFileInfo(r.destinationPath).fileName(), QString("Take(3).wav"));
    QCOMPARE(readAll(r.destinationPath), QByteArray("audio"));
    QVERIFY(!QFileInfo::exists(dangling));
    QCOMPARE(readAll(kept), QByteArray("kept"));
}

void TestFileCopyCommands::waveToCardSkipsConversions()
{
    const QByteArray data = sine16(3000, 2, 8000);
    // A chunk behind the data is carried along by the uniform copy, not announced.
    const QString from = source("Grand Piano.wav", test::wavFile(data, 2, 44100));
    // The index -1 appends a record, while 0 and up replaces one. The source already has the
    // card's form, 44100 Hz, 16 bits and two channels, so the channel, width and rate steps have
    // nothing to do.
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    QSignalSpy progress(&command, SIGNAL(progress2(int, int)));
    command.execute();
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::NoError);
    QCOMPARE(cardFiles().size(), 1);
    const QString name = cardFiles().first();
    QVERIFY2(QRegularExpression("^_[0-9A-F]{7}\\.WV7$").match(name).hasMatch(), qPrintable(name));
    // 3000 stereo frames of 16 bits are 12000 bytes, and the card file must be a plain header
    // followed by exactly those bytes.
    QCOMPARE(readAll(QDir(musicDat()).filePath(name)), WavFileHeader::createHeader(data.size(), 44100, 16, 2) + data);
    // Only the uniform copy and the final copy report.
    for (int p : percents(progress))
        QVERIFY2((p >= 0 && p <= 10) || (p >= 85 && p <= 100), qPrintable(QString::number(p)));
    QCOMPARE(percents(progress).last(), 100);

    const CardAudioControlFile file = control();
    QCOMPARE(file.cardAudioInfos.size(), 2);
    const auto &added = file.cardAudioInfos.last();
    QCOMPARE(added.fileName(), name);
    QCOMPARE(added.type, 2);
    QCOMPARE(added.dataSize, data.size());
    // 12000 bytes at 176400 bytes a second last about 0.07 s, stored as 0 whole seconds.
    QCOMPARE(added.playTime, 0);
    // The 11 characters of the name come back with a blank behind them, so tests with shorter
    // names trim before comparing.
    QCOMPARE(added.displayName, QString("Grand Piano "));
    // The card file was protected before the control file was rewritten around it.
    QVERIFY(m_log.contains(name + " 3"));
    QVERIFY(m_log.indexOf(name + " 3") < m_log.lastIndexOf("KAVROWAV.DIR 3"));
}

void TestFileCopyCommands::waveToCardConvertsAll()
{
    QByteArray data;
    // 8-bit wave samples are unsigned with silence at 128, so these swing between 28 and 228.
    // 22050 of them at 22050 Hz make one second, the play time expected at the end.
    for (int i = 0; i < 22050; ++i)
        data.append(char(128 + int(100 * std::sin(i * 0.03))));
    const QString from = source("mono8.wav", test::wavFile(data, 1, 22050, 8));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    command.converter().seed(1);
    QSignalSpy progress(&command, SIGNAL(progress2(int, int)));
    wavefixture::captureStdout([&] { command.execute(); });
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::NoError);
    const QList<int> p = percents(progress);
    QVERIFY(std::is_sorted(p.begin(), p.end()));
    // Every band reports: copy 0-10, channels 10-20, width 20-35, rate 35-85, card 85-100.
    for (auto band : {QPair<int, int> {0, 10}, {10, 20}, {20, 35}, {35, 85}, {85, 100}})
        QVERIFY2(std::count_if(p.begin(), p.end(), [&](int v) { return v > band.first && v <= band.second; }) > 0,
                 qPrintable(QString("%1-%2").arg(band.first).arg(band.second)));
    WavFileHeader header;
    QCOMPARE(header.parse(QDir(musicDat()).filePath(cardFiles().first())), WavFileHeader::Ok);
    QCOMPARE(header.samplingRate(), 44100);
    QCOMPARE(int(header.bitsPerSample()), 16);
    QCOMPARE(int(header.channels()), 2);
    QCOMPARE(control().cardAudioInfos.last().playTime, 1);
}

void TestFileCopyCommands::waveToCardRefusals_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("code");
    const QByteArray ok = test::wavFile(QByteArray(400, '\1'), 2, 44100);
    // A card with 999 records is full. The row with 998 shows the last copy that still fits,
    // bringing the list to 999.
    QTest::newRow("999 records") << ok << 999 << int(CommandErrorCode::FileWriteError);
    QTest::newRow("998 records") << ok << 998 << int(CommandErrorCode::NoError);
    // A data size of 1068355776 bytes at 44100 Hz stereo: 6056 s.
    QTest::newRow("6000 s") << test::wavFile(QByteArray(400, '\1'), 2, 44100).replace(40, 4, QByteArray::fromHex("c0d0ad3f"))
                            << 1 << int(CommandErrorCode::FileFormatError);
    // 284 bytes at 1 Hz would take 84.7 MB of work files and a 10 MB card file.
    QTest::newRow("1 Hz") << test::wavFile(QByteArray(240, '\1'), 2, 1) << 1 << int(CommandErrorCode::FileFormatError);
    // This row and the next lie one step outside the range the converter names, so they follow
    // those constants if the range is changed.
    QTest::newRow("below the lowest rate")
            << test::wavFile(QByteArray(400, '\1'), 2, audio::SamplingFormatConverter::lowestRate - 1) << 1
            << int(CommandErrorCode::FileFormatError);
    QTest::newRow("above the highest rate")
            << test::wavFile(QByteArray(400, '\1'), 2, audio::SamplingFormatConverter::highestRate + 1) << 1
            << int(CommandErrorCode::FileFormatError);
    QTest::newRow("not a wav") << QByteArray("RIFFnonsense") << 1 << int(CommandErrorCode::FileFormatError);
    // The null array stands for a missing file. An empty but non-null array would instead be
    // written out as an empty source.
    QTest::newRow("unreadable") << QByteArray() << 1 << int(CommandErrorCode::FileReadError);
}

void TestFileCopyCommands::waveToCardRefusals()
{
    QFETCH(QByteArray, wav);
    QFETCH(int, records);
    QFETCH(int, code);
    QList<CardRecord> list;
    // Names are padded to seven digits, for example "_0000012", so they stay distinct for the
    // whole list.
    for (int i = 0; i < records; ++i)
        list.append({QString("_%1").arg(i, 7, 10, QChar('0')), "WV7", 2, 400, 0, QString("T%1").arg(i)});
    // Replaces the card made in init(). These records have no WV7 files behind them, so the count
    // below expects a single file after a successful copy even with 998 records listed.
    QVERIFY(test::makeCard(card(), list, QByteArray(), false));
    const QString from = wav.isNull() ? pc("missing.wav") : source("in.wav", wav);
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    QSignalSpy progress(&command, SIGNAL(progress2(int, int)));
    command.execute();
    QCOMPARE(int(command.result().value<FileCopyCommandResult>().errorCode), code);
    // A refusal comes before any work.
    QCOMPARE(progress.isEmpty(), code != 0);
    QCOMPARE(cardFiles().size(), code == 0 ? 1 : 0);
    QCOMPARE(control().cardAudioInfos.size(), records + (code == 0 ? 1 : 0));
}

void TestFileCopyCommands::convertedSizeIsAtTheCardRate_data()
{
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<qulonglong>("size");
    // 1000 frames each.
    QTest::newRow("44100 Hz stereo") << test::wavFile(QByteArray(4000, '\1'), 2, 44100) << 4044ULL;
    // The card's form is 16-bit stereo, 4 bytes a frame plus a 44-byte header. Doubling the rate
    // turns 1000 frames into 2000, giving 8000 + 44 = 8048; the mono 8-bit row ends at the same
    // size because its channels and width grow as well.
    QTest::newRow("22050 Hz stereo") << test::wavFile(QByteArray(4000, '\1'), 2, 22050) << 8048ULL;
    QTest::newRow("22050 Hz mono 8-bit") << test::wavFile(QByteArray(1000, '\1'), 1, 22050, 8) << 8048ULL;
    // 1000 frames at 48000 Hz become 918.75 at 44100 Hz, and 920 are expected: 920 * 4 + 44 =
    // 3724. The 4000 Hz row likewise has one frame above its exact 11025: 11026 * 4 + 44 = 44148.
    QTest::newRow("48000 Hz stereo") << test::wavFile(QByteArray(4000, '\1'), 2, 48000) << 3724ULL;
    QTest::newRow("4000 Hz mono") << test::wavFile(QByteArray(2000, '\1'), 1, 4000) << 44148ULL;
}

void TestFileCopyCommands::convertedSizeIsAtTheCardRate()
{
    QFETCH(QByteArray, wav);
    QFETCH(qulonglong, size);
    WavFileHeader header;
    QCOMPARE(header.parse(source("in.wav", wav)), WavFileHeader::Ok);
    // The size is worked out from the parsed header alone, before a command exists, so a caller
    // can ask for it ahead of the copy.
    QCOMPARE(WaveFileCopyToSdCommand::convertedFileSize(header), quint64(size));
}

void TestFileCopyCommands::waveToCardReplacesOldFile()
{
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                    {"_OLD0001", "WV7", 2, 400, 0, "Old"},
                                    {"_KEEP001", "WV7", 2, 400, 0, "Keep"}}));
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    // Index 0 counts the WV7 tracks and passes over the recording: it means "_OLD0001", although
    // that is the second record of the list.
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), 0, ~0ULL, nullptr);
    command.execute();
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::NoError);
    QStringList names;
    for (const auto &info : control().cardAudioInfos)
        names.append(info.displayName.trimmed() + ":" + info.fileName());
    // The new record takes the old one's place in the list. Had it been appended, "Keep" would
    // have moved up and later indexes would point at other tracks.
    QCOMPARE(names, (QStringList {"TAKE1:_REC0001.WAV", "New:" + command.cardFileName(), "Keep:_KEEP001.WV7"}));
    QVERIFY(!QFileInfo::exists(QDir(musicDat()).filePath("_OLD0001.WV7")));
    // The entry with 2 shows that the old file's read-only attribute was lifted before the file
    // was removed.
    QVERIFY(m_log.contains("_OLD0001.WV7 2"));
}

void TestFileCopyCommands::replaceWhoseSaveFailsKeepsOldFileAndRecord()
{
    const QByteArray oldAudio = test::wavFile(QByteArray(400, '\3'), 2, 44100);
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                    {"_OLD0001", "WV7", 2, 400, 0, "Old"}}, oldAudio));
    const QString controlPath = test::controlFilePath(card());
    // Taken before the command runs, so the final comparison covers the whole list byte for byte
    // and not just its records.
    const QByteArray before = readAll(controlPath);
    // The card fails just as the control file is rewritten: a folder stands in its way
    // until the next protection change, the clean-up's (a folder has no protection).
    const QString aside = controlPath + ".aside";
    m_protection->onAttributes = [&](const QString &name, quint32 attributes) {
        // Attribute 2 on the list's name marks the moment its protection is lifted for writing.
        // Checking the name alone would also match the call that protects it again.
        if (name == QFileInfo(controlPath).fileName() && attributes == CardFileProtection::FatHidden) {
            QVERIFY(QFile::rename(controlPath, aside));
            QVERIFY(QDir().mkdir(controlPath));
        } else if (QFileInfo(controlPath).isDir()) {
            QVERIFY(QDir().rmdir(controlPath));
            QVERIFY(QFile::rename(aside, controlPath));
        }
    };
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), 0, ~0ULL, nullptr);
    command.execute();
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::FileWriteError);
    QCOMPARE(readAll(controlPath), before);
    // The new track has been cleaned up and the old one is still whole. This holds only if the old
    // file is removed after the list was saved, never before.
    QCOMPARE(cardFiles(), QStringList {"_OLD0001.WV7"});
    QCOMPARE(readAll(QDir(musicDat()).filePath("_OLD0001.WV7")), oldAudio);
}

void TestFileCopyCommands::folderSyncFailsAfterTheListsRename_data()
{
    // Shares the rows for appending (-1) and replacing (0), as the other tests that run in both
    // ways do.
    linkedCardFolderIsRefused_data();
}

void TestFileCopyCommands::folderSyncFailsAfterTheListsRename()
{
    // The new list has its name when the card fails the folder's sync: the copy fails, and
    // the card keeps the new list with every track it names, the replaced one gone.
    QFETCH(int, replaceIndex);
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                    {"_OLD0001", "WV7", 2, 400, 0, "Old"}}));
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), replaceIndex, ~0ULL, nullptr);
    {
        // The block ends the fault before the list is loaded and the folder read below.
        FailingFolderSync failing;
        command.execute();
        QCOMPARE(failing.failed, 1);
    }
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode,
             CommandErrorCode::FileWriteError);
    QStringList listed;
    for (const auto &info : control().cardAudioInfos)
        listed.append(info.fileName());
    // After the rename the card's list already names the new track, so undoing the copy by
    // deleting that file would leave a record without audio. When appending, the old track stays
    // between the recording and the new one.
    QStringList expected {"_REC0001.WAV", command.cardFileName()};
    if (replaceIndex < 0)
        expected.insert(1, "_OLD0001.WV7");
    QCOMPARE(listed, expected);
    listed.sort();
    // Both sides are sorted, so equality means that no listed file is missing and no unlisted one,
    // such as a temporary list, is left over.
    QCOMPARE(cardEntries(), listed);
}

void TestFileCopyCommands::cardListCutWhileReadIsRefused()
{
    // The list reads as its first two records only: taken whole, the copy would write the
    // list back without the third.
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                    {"_OLD0001", "WV7", 2, 400, 0, "Old"},
                                    {"_KEEP001", "WV7", 2, 400, 0, "Keep"}}));
    const QByteArray before = readAll(test::controlFilePath(card()));
    const QStringList entries = cardEntries();
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    {
        // The cut falls on a record boundary, so what is read looks like a well-formed shorter
        // list. The command has to notice the missing part by other means than a broken record.
        CutListReads cut(2 * CardAudioInfo::recordSize);
        command.execute();
        // Shows that the list was really read through the replaced call; otherwise the test could
        // pass without having cut anything.
        QVERIFY(cut.cut > 0);
    }
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode,
             CommandErrorCode::FileReadError);
    QCOMPARE(readAll(test::controlFilePath(card())), before);
    QCOMPARE(cardEntries(), entries);
}

void TestFileCopyCommands::oldTrackSwappedForALinkAsItsProtectionIsLifted()
{
    // The replaced track's name becomes a link to a user's read-only file after the copy
    // checked it, just before its mode is changed: that file stays read-only.
    QVERIFY(test::makeCard(card(), {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                    {"_OLD0001", "WV7", 2, 400, 0, "Old"}}));
    const QString own = m_dir->filePath("own.wav");
    test::writeFile(own, "mine");
    // Mode 0444 is read-only for everybody, so a change that followed the link would show up in
    // the bits compared at the end.
    QCOMPARE(::chmod(QFile::encodeName(own).constData(), 0444), 0);
    const QString old = QDir(musicDat()).filePath("_OLD0001.WV7");
    // The other tests leave modes alone. Here they must change for real, or the user's file would
    // keep its mode whatever the command did.
    m_protection->changesModes = true;
    bool swapped = false;
    m_protection->onAttributes = [&](const QString &name, quint32 attributes) {
        // The swap happens once, when the old track's protection is lifted. The open descriptor
        // still refers to the file renamed to ".aside", so a mode change made through it lands
        // there, while one made by name would reach the user's file.
        if (!swapped && name == "_OLD0001.WV7" && attributes == CardFileProtection::FatHidden)
            swapped = QFile::rename(old, old + ".aside") && QFile::link(own, old);
    };
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), 0, ~0ULL, nullptr);
    command.execute();
    // Without this check a run in which the hook never met its moment would pass unnoticed.
    QVERIFY(swapped);
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(own).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), 0444);
    QCOMPARE(readAll(own), QByteArray("mine"));
}

void TestFileCopyCommands::linkedCardFolderIsRefused_data()
{
    QTest::addColumn<int>("replaceIndex");
    QTest::newRow("append") << -1;
    QTest::newRow("replace") << 0;
}

void TestFileCopyCommands::linkedCardFolderIsRefused()
{
    QFETCH(int, replaceIndex);
    // The card's MUSICDAT swapped for a link to a card-like folder elsewhere.
    const QString elsewhere = m_dir->filePath("elsewhere");
    QVERIFY(test::makeCard(elsewhere, {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                       {"_OLD0001", "WV7", 2, 400, 0, "Old"}}));
    QVERIFY(QDir(musicDat()).removeRecursively());
    QVERIFY(QFile::link(test::musicDat(elsewhere), musicDat()));
    const QMap<QString, QByteArray> before = test::folderImage(test::musicDat(elsewhere));
    // The list and two tracks. The count makes sure that the image compared later is not empty.
    QCOMPARE(before.size(), 3);
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), replaceIndex, ~0ULL, nullptr);
    QSignalSpy progress(&command, SIGNAL(progress2(int, int)));
    command.execute();
    // The linked folder holds a readable list and valid tracks, so the link itself is what makes
    // the command refuse.
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode,
             CommandErrorCode::FileWriteError);
    QCOMPARE(test::folderImage(test::musicDat(elsewhere)), before);
    // Refused before any work, and nothing there was unprotected.
    QVERIFY(progress.isEmpty());
    QVERIFY(m_log.isEmpty());
}

void TestFileCopyCommands::cardFolderSwappedAfterTheCheck_data()
{
    linkedCardFolderIsRefused_data();
}

void TestFileCopyCommands::cardFolderSwappedAfterTheCheck()
{
    // MUSICDAT is exchanged for a link to a card-like folder just as the control file is
    // about to be rewritten, long after the folder was judged: the rest of the copy goes on
    // in the folder judged, and the linked one stays as it was.
    QFETCH(int, replaceIndex);
    const QList<CardRecord> records {{"_REC0001", "WAV", 0, 400, 0, "TAKE1"},
                                     {"_OLD0001", "WV7", 2, 400, 0, "Old"}};
    QVERIFY(test::makeCard(card(), records));
    const QString elsewhere = m_dir->filePath("elsewhere");
    QVERIFY(test::makeCard(elsewhere, records));
    const QMap<QString, QByteArray> before = test::folderImage(test::musicDat(elsewhere));
    // The real folder is moved to this name when the link takes its place, so the results have to
    // be looked for here and no longer under the card's path.
    const QString held = musicDat() + ".held";
    bool swapped = false;
    m_protection->onAttributes = [&](const QString &name, quint32 attributes) {
        // The flag limits the exchange to the first time the list's protection is lifted; a second
        // one would move the link instead of the folder.
        if (!swapped && attributes == CardFileProtection::FatHidden
            && name == CardAudioControlFile::controlFileName())
            swapped = test::exchangeForLink(musicDat(), test::musicDat(elsewhere), held);
    };
    const QString from = source("New.wav", test::wavFile(QByteArray(400, '\2'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), replaceIndex, ~0ULL, nullptr);
    command.execute();
    QVERIFY(swapped);
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::NoError);
    QCOMPARE(test::folderImage(test::musicDat(elsewhere)), before);
    CardAudioControlFile list;
    QCOMPARE(int(list.loadFromFile(QDir(held).filePath(CardAudioControlFile::controlFileName()))), 0);
    // Two records grow to three when appending and stay at two when replacing. The replaced track
    // was the last one, so the new track ends the list in both cases.
    QCOMPARE(list.cardAudioInfos.size(), replaceIndex < 0 ? 3 : 2);
    QCOMPARE(list.cardAudioInfos.last().fileName(), command.cardFileName());
    QVERIFY(QFileInfo::exists(QDir(held).filePath(command.cardFileName())));
    QCOMPARE(QFileInfo::exists(QDir(held).filePath("_OLD0001.WV7")), replaceIndex < 0);
}

void TestFileCopyCommands::waveToCardCancelDuringResampling()
{
    const QByteArray before = readAll(test::controlFilePath(card()));
    // 786432 stereo frames are 3 MiB, about 16 seconds at 48000 Hz, enough for the rate step to
    // report while it still has work left.
    const QString from = source("long.wav", test::wavFile(sine16(3 * 1024 * 1024 / 4, 2, 9000), 2, 48000));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    Steer steer;
    // The converter gets the cancel signal directly, as it is the one at work during resampling,
    // and the command gets it too so that it ends as cancelled. The direct connection makes the
    // slot run before the emit returns.
    command.converter().setCanceller(&steer, SIGNAL(cancelRequested()));
    connect(&steer, SIGNAL(cancelRequested()), &command, SLOT(cancel()), Qt::DirectConnection);
    connect(&command, &WaveFileCopyToSdCommand::progress2, &command, [&](int percent) {
        // The rate step covers 35 to 85 percent. Asking for the phase as well makes sure that the
        // cancel falls within that step.
        if (percent > 36 && command.phase() == 4)
            Q_EMIT steer.cancelRequested();
    });
    wavefixture::captureStdout([&] { command.execute(); });
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::Canceled);
    QVERIFY(cardFiles().isEmpty());
    QCOMPARE(readAll(test::controlFilePath(card())), before);
}

void TestFileCopyCommands::failureAfterProtectionLiftsIt()
{
    // The control file vanishes once the card file is protected: the record cannot be
    // written, and the protected file must go.
    m_protection->onAttach = [this](const QString &) { QFile::remove(test::controlFilePath(card())); };
    const QString from = source("in.wav", test::wavFile(QByteArray(400, '\1'), 2, 44100));
    WaveFileCopyToSdCommand command(from, QDir(musicDat()), -1, ~0ULL, nullptr);
    command.execute();
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::FileReadError);
    QVERIFY(cardFiles().isEmpty());
    const QString name = command.cardFileName();
    // The complete log: the new file is protected (3) and lifted again (2), with no entry for the
    // list. The lifting has to come before the removal, and the command still knows the file's
    // name after it failed.
    QCOMPARE(m_log, (QStringList {name + " 3", name + " 2"}));
}

void TestFileCopyCommands::exportResamplesAndNormalises_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<double>("peak");
    QTest::addColumn<int>("outPeak");
    QTest::newRow("42819 Hz") << 42819 << 12000.0 << 32767;
    QTest::newRow("44100 Hz") << 44100 << 12000.0 << 32767;
    // Silence has a peak of 0, so there is no factor that could raise it to full scale; it has to
    // come out unchanged.
    QTest::newRow("silence") << 44100 << 0.0 << 0;
}

void TestFileCopyCommands::exportResamplesAndNormalises()
{
    QFETCH(int, rate);
    QFETCH(double, peak);
    QFETCH(int, outPeak);
    // Half a second of audio, 22050 frames or 88200 bytes at 44100 Hz.
    const QByteArray data = sine16(rate / 2, 2, peak);
    // Something stored behind the data chunk is not exported.
    const QByteArray recording = test::wavFile(data, 2, quint32(rate)) + "LIST\4\0\0\0junk";
    const QString from = source("TAKE.WAV", recording);
    test::writeFile(pc("Take1.WAV"), "taken");
    // The limit is the 44-byte header plus the samples, 88244 bytes in the 44100 Hz rows, so the
    // copy ends where the audio does.
    RecordedAudioExportCommand command(from, "Take1", QDir(pc()), quint64(44 + data.size()), nullptr);
    QSignalSpy progress(&command, SIGNAL(progress2(int, int)));
    wavefixture::captureStdout([&] { command.execute(); });
    const auto r = command.result().value<FileCopyCommandResult>();
    QCOMPARE(r.errorCode, CommandErrorCode::NoError);
    QCOMPARE(QFileInfo(r.destinationPath).fileName(), QString("Take1(2).WAV"));
    WavFileHeader header;
    QCOMPARE(header.parse(r.destinationPath), WavFileHeader::Ok);
    QCOMPARE(header.samplingRate(), 44100);
    // The samples are cut out by the offsets of the parsed header, so the check does not depend on
    // where the data chunk begins.
    const QByteArray out = readAll(r.destinationPath).mid(int(header.dataOffset()), int(header.dataSize()));
    // One step of tolerance allows for rounding when the samples are scaled.
    QVERIFY2(std::abs(peak16(out) - outPeak) <= 1, qPrintable(QString::number(peak16(out))));
    if (rate == 44100)
        QCOMPARE(out.size(), data.size());
    if (peak == 0.0)
        QCOMPARE(out, data);
    const QList<int> p = percents(progress);
    QVERIFY(std::is_sorted(p.begin(), p.end()));
    QCOMPARE(p.last(), 100);
    // Resampling reports inside 5-75, normalisation 75-95, the copy 95-100.
    const bool resampled = std::any_of(p.begin(), p.end(), [](int v) { return v > 5 && v < 75; });
    QCOMPARE(resampled, rate != 44100);
    if (peak > 0)
        QVERIFY(std::any_of(p.begin(), p.end(), [](int v) { return v >= 75 && v <= 95; }));
    // An export reads a recording and writes to the computer's folder, so it has no card
    // protection to set or lift.
    QVERIFY(m_log.isEmpty());
}

void TestFileCopyCommands::exportCancelInNormalisation()
{
    // The source is already at 44100 Hz, so resampling is skipped, and its peak of 3000 leaves
    // scaling to be done. 3 MiB keep that step going long enough to be cancelled.
    const QString from = source("TAKE.WAV", test::wavFile(sine16(3 * 1024 * 1024 / 4, 2, 3000), 2, 44100));
    RecordedAudioExportCommand command(from, "Take", QDir(pc()), ~0ULL, nullptr);
    connect(&command, &WaveFileCopyToSdCommand::progress2, &command, [&](int percent) {
        if (percent >= 75)
            command.cancel();
    });
    command.execute();
    QCOMPARE(command.result().value<FileCopyCommandResult>().errorCode, CommandErrorCode::Canceled);
    // Besides the source nothing may remain, neither a partial export nor a work file in this
    // folder.
    QCOMPARE(QDir(pc()).entryList(QDir::Files), QStringList {"TAKE.WAV"});
}

void TestFileCopyCommands::blankNameIsNotHidden()
{
    const QString from = source("TAKE.WAV", test::wavFile(sine16(100, 2, 3000), 2, 44100));
    // Trimming leaves an empty name, and ".WAV" alone would be a hidden file on Unix. An
    // underscore takes the name's place, here and in the plain copy below.
    RecordedAudioExportCommand command(from, "   ", QDir(pc()), ~0ULL, nullptr);
    command.execute();
    QCOMPARE(QFileInfo(command.result().value<FileCopyCommandResult>().destinationPath).fileName(),
             QString("_.WAV"));
    FileCopyCommand copy(from, "  ", ".wav", QDir(pc()), ~0ULL, nullptr);
    copy.execute();
    QCOMPARE(QFileInfo(copy.destinationPath()).fileName(), QString("_.wav"));
}

void TestFileCopyCommands::facadeWiring()
{
    auto gate = QSharedPointer<CopyGate>::create();
    m_communicator->commandQueue().append(gate, CommandQueue::Heavy);
    // Once this succeeds the communication thread is held inside the gate, so the three requests
    // below are certain to wait in the queue.
    QVERIFY(gate->entered.tryAcquire(1, 5000));

    const QString wav = source("in.wav", test::wavFile(QByteArray(400, '\1'), 2, 44100));
    CopyReceiver copy, toCard, exported;
    Steer steer;
    // Created after the gate was appended, so the gate is not counted among the three heavy
    // commands.
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    m_communicator->beginFileCopy(wav, "copied", ".wav", QDir(pc()), ~0ULL, "Copy",
                                  copy.asker());
    m_communicator->beginWaveFileCopyToSd(wav, QDir(musicDat()), -1, ~0ULL, "Importing",
                                          toCard.asker(true, &steer));
    m_communicator->beginRecordedAudioExport(wav, "Take", QDir(pc()), ~0ULL, "Exporting",
                                             exported.asker());
    QCOMPARE(heavy.size(), 3);
    QVERIFY(!m_communicator->commandQueue().isEmpty(CommandQueue::Heavy));
    gate->release.release();

    // Waiting also runs the event loop that delivers answers to this thread. The plain copy was
    // queued first and has no wait of its own: its answer is expected to be there once the later
    // ones are.
    QTRY_COMPARE(exported.finished.size(), 1);
    QTRY_COMPARE(toCard.finished.size(), 1);
    QCOMPARE(copy.started, QStringList {"Copy"});
    QCOMPARE(toCard.started, QStringList {"Importing"});
    QCOMPARE(exported.started, QStringList {"Exporting"});
    QCOMPARE(copy.finished.first().errorCode, CommandErrorCode::NoError);
    QCOMPARE(toCard.finished.first().errorCode, CommandErrorCode::NoError);
    QCOMPARE(exported.finished.first().errorCode, CommandErrorCode::NoError);
    // The file copy reports bytes, the wave commands percent.
    QCOMPARE(copy.progress.last(), (QPair<int, int> {444, 444}));
    QCOMPARE(toCard.progress.last(), (QPair<int, int> {100, 100}));
    QCOMPARE(exported.progress.last(), (QPair<int, int> {100, 100}));
    QVERIFY(QFileInfo::exists(pc("copied.wav")));
    QVERIFY(QFileInfo::exists(pc("Take.WAV")));
    QCOMPARE(cardFiles().size(), 1);
}

void TestFileCopyCommands::facadeSuspendAndBatchCancel()
{
    auto gate = QSharedPointer<CopyGate>::create();
    m_communicator->commandQueue().append(gate, CommandQueue::Heavy);
    QVERIFY(gate->entered.tryAcquire(1, 5000));
    const QString wav = source("in.wav", test::wavFile(QByteArray(400, '\1'), 2, 44100));
    CopyReceiver paused, failing, behind;
    Steer steer;
    m_communicator->beginFileCopy(wav, "paused", ".wav", QDir(pc()), ~0ULL, "",
                                  paused.asker(false, &steer));
    // The pause is asked for while the copy is still queued behind the gate. It has to be
    // remembered and take effect when the copy's turn comes.
    Q_EMIT steer.suspendChangeRequested(true);
    gate->release.release();
    // qWait() keeps handling events, so an answer sent in spite of the pause would arrive here and
    // fail the next check.
    QTest::qWait(400);
    QVERIFY(paused.finished.isEmpty());
    Q_EMIT steer.suspendChangeRequested(false);
    QTRY_COMPARE(paused.finished.size(), 1);
    QCOMPARE(paused.finished.first().errorCode, CommandErrorCode::NoError);

    // A failing command cancels the rest of its batch; the cancelled card copy writes
    // nothing.
    auto gate2 = QSharedPointer<CopyGate>::create();
    m_communicator->commandQueue().append(gate2, CommandQueue::Heavy);
    QVERIFY(gate2->entered.tryAcquire(1, 5000));
    m_communicator->beginWaveFileCopyToSd(pc("missing.wav"), QDir(musicDat()), -1, ~0ULL, "",
                                          failing.asker(false));
    m_communicator->beginWaveFileCopyToSd(wav, QDir(musicDat()), -1, ~0ULL, "",
                                          behind.asker(false));
    gate2->release.release();
    QTRY_COMPARE(behind.finished.size(), 1);
    QCOMPARE(failing.finished.first().errorCode, CommandErrorCode::FileReadError);
    // This command's source is a readable file that could have been copied, so the cancel can only
    // come from the failure in front of it.
    QCOMPARE(behind.finished.first().errorCode, CommandErrorCode::Canceled);
    QVERIFY(cardFiles().isEmpty());
}

BRIMLET_TEST_MAIN(TestFileCopyCommands)
#include "tst_filecopycommands.moc"
