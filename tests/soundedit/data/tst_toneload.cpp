/*
 * Saves tones through the melody strategies, loads them back and compares parameter sets,
 * placements and the temporary wave files that a load unpacks. Snapshot captures a tone before a
 * load that should fail, so that a refusal can be shown to change nothing; ToneFile takes a saved
 * file apart, lets a test damage it and writes it again with a matching checksum, so the loader's
 * later checks are reached. The second half covers the stereo strategy, which keeps two splits for
 * each placement and pairs waves again after a load. The environment set up in initTestCase has to
 * come first, since it decides where the temporary waves go.
 */
#include "BulkDumpMessage.h"
#include "DirectoryManager.h"
#include "FileReplacement.h"
#include "KeyboardCommunicatorVelk.h"
#include "PsStructSizeHandler.h"
#include "ToneFixtures.h"
#include "ToneStrategyFixture.h"
#include "VelkSession.h"
#include "WaveFileInfo.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <optional>
#include "TestMain.h"

using namespace nuv::test::strategy;
using nuv::lodge::file::WaveFileHeader;
using nuv::lodge::file::WavFileHeader;
using nuv::velk::data::ConvertChannel;
using nuv::velk::data::WaveFileInfo;
namespace tonefile = nuv::test::tone;

namespace {

// Just computes the path and creates nothing, so a test can ask whether the folder exists. A new
// QDir per call also avoids stale listings.
QDir tempWavDir()
{
    return QDir(nuv::lodge::etc::DirectoryManager::getLocalDataDirectory().filePath(
            TimbreEditDelegate::TempWavDirName));
}

// The temporary WAV directory a tone's wave is in: each tone has a folder of its own there.
QString tempWavDirOf(const QString &wave)
{
    // Goes up two levels: for base/tone/a.wav the inner call gives base/tone and the outer one
    // gives base.
    return QFileInfo(QFileInfo(wave).absolutePath()).absolutePath();
}

// A list with a single loop, to compare with what a parsed header reports; the other fields keep
// their defaults.
QList<WaveFileHeader::Loop> loop(quint32 start, quint32 end)
{
    WaveFileHeader::Loop l;
    l.start = start;
    l.end = end;
    return {l};
}

// What a test compares to tell whether a tone changed.
struct Snapshot
{
    QMap<int, QList<QByteArray>> sets;
    std::vector<WavePlacement> placements;
    QStringList paths;
    // The bytes are kept beside the paths, so a temporary wave rewritten under the same name also
    // counts as a change.
    QList<QByteArray> files;

    // Copies the placements and reads the files into memory at once, so the snapshot stays valid
    // while the tone goes on to load something else.
    explicit Snapshot(const TimbreEditDelegate &tone)
        : sets(images(tone))
        , placements(tone.storedPlacements())
    {
        for (const auto &f : tone.tempWavs()) {
            paths << f->fileName();
            files << tonefile::readAll(f->fileName());
        }
    }
    // Name and path are compared separately because WavePlacement's own == accepts placements with
    // different wave paths, as the round trip tests rely on. The sizes are compared first, which
    // keeps the index into the other list in range.
    bool operator==(const Snapshot &o) const
    {
        if (sets != o.sets || paths != o.paths || files != o.files
            || placements.size() != o.placements.size())
            return false;
        for (std::size_t i = 0; i < placements.size(); ++i)
            if (!(placements[i] == o.placements[i]) || placements[i].name != o.placements[i].name
                || placements[i].waveFilePath != o.placements[i].waveFilePath)
                return false;
        return true;
    }
};

// A parsed tone file that can be changed and written back with a valid CRC.
struct ToneFile
{
    tonefile::Parsed parsed;

    explicit ToneFile(const QString &path)
        : parsed(tonefile::parse(tonefile::readAll(path)))
    { }

    // nth is counted down just on a matching category, since && skips the decrement otherwise.
    // With nth 1 the first match lowers it to 0 and the second is returned; -1 means there are too
    // few such records.
    int recordOf(PS::Category category, int nth = 0) const
    {
        for (std::size_t i = 0; i < parsed.headers.size(); ++i)
            if (parsed.headers[i].first == quint32(category) && nth-- == 0)
                return int(i);
        return -1;
    }
    // Decodes a record into a container of its category, lets the caller change it and stores the
    // new image. The table entry is left alone, so the image must keep its size.
    void edit(PS::Category category, int nth, const std::function<void(PsDataContainer &)> &change)
    {
        const int at = recordOf(category, nth);
        // QVERIFY returns from this helper and not from the test: the failure is recorded, but the
        // caller runs on with an unchanged file.
        QVERIFY(at >= 0);
        PsDataContainer set(category);
        set.unlock();
        PsAllParameterHandler::assignBinaryToPsData(&set, parsed.records[std::size_t(at)]);
        change(set);
        parsed.records[std::size_t(at)] = PsAllParameterHandler::psDataToBinary(&set);
    }
    // Writes the id, format, checksum, version and count, then the table, records and extend part.
    // The checksum is computed afresh over the records alone, so a changed record still matches
    // it, and the extend part can be edited freely. Table sizes are written as they stand: a test
    // that shortens a record must adjust its header entry too.
    QByteArray bytes() const
    {
        QByteArray body;
        for (const QByteArray &r : parsed.records)
            body += r;
        QByteArray out = parsed.fileId;
        nuv::test::putLe(out, parsed.headerFormat, 4);
        nuv::test::putLe(out, nuv::lodge::sysex::CRC32::crc32(body), 4);
        nuv::test::putLe(out, parsed.version, 4);
        nuv::test::putLe(out, quint32(parsed.headers.size()), 4);
        for (const auto &h : parsed.headers) {
            nuv::test::putLe(out, h.first, 4);
            nuv::test::putLe(out, quint32(h.second), 4);
        }
        return out + body + parsed.extend;
    }
    void write(const QString &path) const { QVERIFY(nuv::test::writeFile(path, bytes())); }
};

// No room left where files are written: every write fails.
struct NoRoom : nuv::lodge::etc::FileSystemCalls
{
    // Installs itself in place of the normal file system calls; the destructor passes nullptr to
    // end that. An instance left alive would make later writes in the same run fail as well.
    NoRoom() { set(this); }
    ~NoRoom() override { set(nullptr); }
    // Reports failure as POSIX write does on a full disk: -1 with the reason in errno.
    ssize_t write(int, const void *, size_t) override
    {
        errno = ENOSPC;
        return -1;
    }
};

} // namespace

// Loading a tone file back into a strategy, and the stereo melody strategy.
class TestToneLoad : public QObject
{
    Q_OBJECT

    QTemporaryDir m_runtime;
    // Stands in for the user's data home, so the temporary waves land here and are removed with
    // it.
    QTemporaryDir m_dataHome;
    // Holds the recordings and saved tone files, apart from the data home, so that listings of the
    // temporary wave folder are not disturbed.
    QTemporaryDir m_work;
    QDir dir() const { return QDir(m_work.path()); }

    QString wav(const QString &name, const QByteArray &samples, quint16 channels = 1,
                const QList<WaveFileHeader::Loop> &loops = {})
    {
        return writeWav(dir(), name, samples, channels, loops);
    }

    // Three placements over two splits and two waves, with a loop on the first wave.
    std::unique_ptr<MelodyEditDelegate> monoTone(QString *path)
    {
        // Wave 0 carries the loop and serves both low and layer; wave 1 is used by high alone.
        // brokenReferences depends on this when it cuts wave 1 loose.
        const QString a = wav("Piano_003.wav", nuv::test::noise16(900, 1), 1, loop(100, 800));
        const QString b = wav("Bass.wav", nuv::test::noise16(500, 2));
        auto tone = mono();
        WavePlacement low = place(a, 0, 0);
        // The low split ends at 59 and the upper one starts at 60, so the key ranges do not
        // overlap.
        low.keyRangeHigh = 59;
        low.originalKey = 48;
        WavePlacement high = place(b, 1, 1);
        high.keyRangeLow = 60;
        high.pitchKeyCent = 12;
        high.convertChannel = nuv::velk::data::ConvertLeft;
        // Same wave as low, but the second entry within split 1: two placements share a split
        // here.
        WavePlacement layer = place(a, 0, 1, 1);
        layer.keyRangeLow = 60;
        layer.waveSplitKeyLow = 70;
        layer.ampOffset = 100;
        layer.originalKey = 48; // the wave's own
        tone->setWavePlacements({low, high, layer});
        *path = dir().filePath("mono.ztn");
        // A failed save yields nullptr instead of a test failure, because QVERIFY cannot return
        // from a function with a result. Callers have to check the pointer before they use the
        // path.
        if (tone->save(*path) != nuv::velk::data::SaveSuccess)
            return nullptr;
        return tone;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before a tone is created, since the data directory is looked up through these
        // variables.
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", m_dataHome.path().toLocal8Bit());
        nuv::test::virtualMidiService();
    }
    // The communicator is a single instance that outlives the individual tests, so it is deleted
    // here instead of being left until the program ends.
    void cleanupTestCase() { delete nuv::velk::comm::KeyboardCommunicatorVelk::instance(); }

    // Saves, loads into a new strategy and compares sets, placements, waves, loops and folder
    // rights, then saves again to show that nothing was lost on the way.
    void monoRoundTrip()
    {
        QString path;
        auto saved = monoTone(&path);
        QVERIFY(saved);
        auto loaded = mono();
        QCOMPARE(loaded->load(path), 0);
        QCOMPARE(images(*loaded), images(*saved));

        auto key = [](const WavePlacement &p) {
            return std::make_pair(p.splitIndex, p.waveSplitIndex);
        };
        std::vector<WavePlacement> expected = saved->storedPlacements();
        std::vector<WavePlacement> got = loaded->storedPlacements();
        // Only the expected side is sorted, by split and then by entry within the split. The
        // loader itself must deliver that order, because it rebuilds the placements from the sets
        // and not from the order they were made in.
        std::sort(expected.begin(), expected.end(),
                  [&](auto &x, auto &y) { return key(x) < key(y); });
        QCOMPARE(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // Equality holds although the paths differ: the saved tone points at the recordings,
            // the loaded one at its temporary waves.
            QVERIFY2(got[i] == expected[i], qPrintable(QString::number(i)));
            QCOMPARE(got[i].name, expected[i].name);
            QCOMPARE(got[i].convertChannel, expected[i].convertChannel);
            QCOMPARE(tempWavDirOf(got[i].waveFilePath), tempWavDir().absolutePath());
        }
        // The recording was Piano_003.wav; the number at the end is not part of the wave's name.
        QCOMPARE(got[0].name, QStringLiteral("Piano"));

        // One mono file per wave, in the private folder, with the samples and loops saved.
        QCOMPARE(loaded->tempWavs().size(), 2);
        // The files are numbered from wave index + 1 in three digits, so wave 0 becomes _001.
        QCOMPARE(QFileInfo(loaded->tempWavs()[0]->fileName()).fileName(),
                 QStringLiteral("Piano_001.wav"));
        QCOMPARE(QFileInfo(loaded->tempWavs()[1]->fileName()).fileName(),
                 QStringLiteral("Bass_002.wav"));
        // For each saved placement, the recording's chosen channel must match the mono file at the
        // same wave index. Reading that file as a mix gives its one channel, whichever channel was
        // chosen at the save.
        for (const WavePlacement &p : expected) {
            const WaveFileInfo before(p.waveFilePath);
            const WaveFileInfo after(loaded->tempWavs()[p.waveIndex]->fileName());
            QCOMPARE(after.checkLoadable(), 0u);
            QCOMPARE(after.raw(nuv::velk::data::ConvertMix), before.raw(p.convertChannel));
        }
        WavFileHeader header;
        QCOMPARE(header.parse(loaded->tempWavs()[0]->fileName()), WaveFileHeader::Ok);
        QCOMPARE(header.loops(), loop(100, 800));
        // Kept under the user's data home, where a logout does not empty it, and private.
        QVERIFY(tempWavDir().absolutePath().startsWith(m_dataHome.path() + "/"));
        // In Qt's flags the two lowest hex digits are the rights of group and others. Masked with
        // 0x0077 they must be empty for the tone's folder and both folders above it.
        for (const QString &folder :
             {QFileInfo(loaded->tempWavs()[0]->fileName()).absolutePath(),
              tempWavDir().absolutePath(),
              nuv::lodge::etc::DirectoryManager::getLocalDataDirectory().absolutePath()})
            QCOMPARE(QFile::permissions(folder) & 0x0077, QFile::Permissions());

        // The loaded tone saves again to the same body.
        const QString again = dir().filePath("again.ztn");
        QCOMPARE(loaded->save(again), nuv::velk::data::SaveSuccess);
        // The checksum covers the records, so equal values mean equal sets and waves; the name
        // lines lie outside it.
        QCOMPARE(loaded->getCRC32(), saved->getCRC32());
    }

    void waveNames_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("name");
        // Channel numbers are 0 for left, 1 for right and 2 for mix. Mix is also the fallback for
        // a missing, empty or unknown letter, and a trailing number such as _004 is dropped from
        // the name.
        QTest::newRow("left") << "Pad/L" << 0 << "Pad";
        QTest::newRow("right") << "Pad_004/R" << 1 << "Pad";
        QTest::newRow("mix") << "Pad/M" << 2 << "Pad";
        QTest::newRow("no slash") << "Choir" << 2 << "Choir";
        QTest::newRow("unknown letter") << "Choir/X" << 2 << "Choir";
        QTest::newRow("empty letter") << "Choir/" << 2 << "Choir";
    }
    void waveNames()
    {
        QFETCH(QString, entry);
        QFETCH(int, channel);
        QFETCH(QString, name);
        auto tone = mono();
        // A placement has to exist first, because the entries are handed to waves already placed.
        tone->setWavePlacements({place(wav("n.wav", nuv::test::noise16(10, 1)), 0, 0)});
        // The list holds one entry, for wave 0.
        tone->set_wave_names({entry});
        QCOMPARE(int(tone->storedPlacements()[0].convertChannel), channel);
        QCOMPARE(tone->storedPlacements()[0].name, name);
    }

    void tempWavLoops_data()
    {
        QTest::addColumn<int>("end0");
        QTest::addColumn<int>("loops");
        // The values are the end of loop 0, whose start is fixed at 100. An end of 5000 makes a
        // loop; an end equal to the start means there is none.
        QTest::newRow("one loop") << 5000 << 1;
        QTest::newRow("none") << 100 << 0;
    }
    void tempWavLoops()
    {
        QFETCH(int, end0);
        QFETCH(int, loops);
        auto tone = mono();
        tone->setWavePlacements({place(wav("l.wav", nuv::test::noise16(10, 1)), 0, 0)});
        auto &w = tone->containers(PS::WAVEPARAM).at(0);
        // Field 13 holds the loop start and field 15 the end, with one block per loop.
        w->setData(100u, 13, {0}, 0, false);
        w->setData(uint(end0), 15, {0}, 0, false);
        // Start and end are both 7, so the second loop is empty and must be left out in both rows.
        w->setData(7u, 13, {1}, 0, false);
        w->setData(7u, 15, {1}, 0, false);
        auto file = std::make_shared<QFile>(dir().filePath("loops.wav"));
        tone->create_wav(nuv::test::noise16(50, 3), tone->storedPlacements()[0], file);
        WavFileHeader header;
        QCOMPARE(header.parse(file->fileName()), WaveFileHeader::Ok);
        QCOMPARE(header.loops().size(), loops);
        // The data has just 50 samples, yet the end of 5000 is kept: the loop is written as the
        // parameters give it and is not cut to the data.
        if (loops)
            QCOMPARE(header.loops(), loop(100, 5000));
        // 50 samples of two bytes.
        QCOMPARE(header.dataSize(), 100u);
    }

    // Result 1 stands for an id with the wrong lead byte, 2 for a file that is missing or
    // incomplete. In these cases the tone loaded before must stay as it was.
    void readerErrorsKeepTheTone()
    {
        QString path;
        auto saved = monoTone(&path);
        QVERIFY(saved);
        auto tone = mono();
        QCOMPARE(tone->load(path), 0);
        const Snapshot before(*tone);

        QByteArray bytes = tonefile::readAll(path);
        bytes[0] = 2; // a file id whose lead byte is not 1
        QVERIFY(nuv::test::writeFile(dir().filePath("six.ztn"), bytes));
        QCOMPARE(tone->load(dir().filePath("six.ztn")), 1);
        QVERIFY(Snapshot(*tone) == before);
        QCOMPARE(tone->load(dir().filePath("absent.ztn")), 2);
        // 40 bytes hold the 24-byte header and two table entries, so the file breaks off inside
        // the table while the count promises more.
        QVERIFY(nuv::test::writeFile(dir().filePath("cut.ztn"), tonefile::readAll(path).left(40)));
        QCOMPARE(tone->load(dir().filePath("cut.ztn")), 2);
        QVERIFY(Snapshot(*tone) == before);
    }

    // Follows the folders of temporary waves through two loads of the same file: the first folder
    // survives the second load, dropReplacedTempWavs removes it, and deleteTempWavs clears the
    // rest.
    void secondLoadReplacesFiles()
    {
        QString path;
        QVERIFY(monoTone(&path));
        auto tone = mono();
        QCOMPARE(tone->load(path), 0);
        const QString firstFolder = QFileInfo(tone->tempWavs()[0]->fileName()).absolutePath();
        // A file that belongs to no tone, placed beside the tone folders; the clean-up below must
        // take it away too.
        QVERIFY(nuv::test::writeFile(tempWavDir().filePath("stray.wav"), "x"));
        QCOMPARE(tone->load(path), 0);
        const QString secondFolder = QFileInfo(tone->tempWavs()[0]->fileName()).absolutePath();
        // The first tone's waves stay until nothing names them.
        QVERIFY(secondFolder != firstFolder);
        // Still two waves in the first folder, as undo data or an open view may go on naming them
        // until the tone says otherwise.
        QCOMPARE(QDir(firstFolder).entryList(QDir::Files).size(), 2);
        tone->dropReplacedTempWavs();
        // The complete listing, hidden entries included, must be the second folder alone: the
        // first one and the stray file are gone.
        QCOMPARE(tempWavDir().entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QFileInfoList {QFileInfo(secondFolder)});
        QCOMPARE(QDir(secondFolder).entryList(QDir::Files).size(), 2);
        tone->deleteTempWavs();
        // With its last tone folder the parent goes as well, so an unused application leaves
        // nothing behind.
        QVERIFY(!tempWavDir().exists());
        QVERIFY(tone->tempWavs().isEmpty());
    }

    // The temporary waves' folder is made private where missing; a link at its name is
    // the user's, and no folder is made or wave written through it: the system's
    // temporary folder is named instead, and a load is refused.
    void tempWavDirIsNoLink_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("missing") << false;
        QTest::newRow("a link at its name") << true;
    }
    void tempWavDirIsNoLink()
    {
        QFETCH(bool, linked);
        QString path;
        QVERIFY(monoTone(&path));
        auto tone = mono();
        const QString at = tempWavDir().absolutePath();
        // Earlier tests may have left the folder behind; it must be gone, or a link could not be
        // made at its name. Qt also returns true when there was nothing to remove.
        QVERIFY(tempWavDir().removeRecursively());
        QTemporaryDir user;
        if (linked)
            QVERIFY(QFile::link(user.path(), at));
        // Takes the link away on every way out, a failed check included, so that later tests do
        // not load through it. A real folder at that path is left alone.
        const auto unlink = qScopeGuard([&] {
            if (QFileInfo(at).isSymLink())
                QFile::remove(at);
        });

        const QDir got = tone->get_temp_wav_dir();
        QCOMPARE(got.absolutePath(), linked ? QDir::temp().absolutePath() : at);
        QCOMPARE(QFileInfo(at).isSymLink(), linked);
        // 3 is the result for waves that could not be written; the saved file itself is in order,
        // as the other row shows.
        QCOMPARE(tone->load(path), linked ? 3 : 0);
        // Looks inside the folder the link points to: neither a subfolder nor a file may have
        // appeared there.
        QCOMPARE(QDir(user.path()).entryList(QDir::AllEntries | QDir::Hidden
                                             | QDir::NoDotAndDotDot),
                 QStringList());
        // The refused load has left no temporary waves, so the checks below have nothing to look
        // at.
        if (linked)
            return;
        // Qt reports a file's rights twice, as those of its owner and of the current user, so both
        // sets must show read, write and enter while group and others show none.
        QCOMPARE(QFileInfo(at).permissions() & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                         | QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(tempWavDirOf(tone->tempWavs()[0]->fileName()), at);
    }

    // Path separators in a wave's name must not move its temporary file. The backslash form goes
    // in through the placement and must not hinder the save; the slash form is put straight into
    // the saved file.
    void hostileWaveName()
    {
        auto tone = mono();
        WavePlacement p = place(wav("h.wav", nuv::test::noise16(20, 1)), 0, 0);
        p.name = QStringLiteral("..\\..\\..\\evil");
        tone->setWavePlacements({p});
        const QString path = dir().filePath("hostile.ztn");
        QCOMPARE(tone->save(path), nuv::velk::data::SaveSuccess);
        ToneFile file(path);
        // Replaces the name line that the save wrote. The checksum does not cover this part, so
        // the load gets as far as using the name.
        file.parsed.extend = "../../../evil/M\n";
        file.write(path);
        auto loaded = mono();
        QCOMPARE(loaded->load(path), 0);
        QCOMPARE(loaded->tempWavs().size(), 1);
        const QFileInfo info(loaded->tempWavs()[0]->fileName());
        // The file has to lie exactly one folder below the temporary wave folder, as other waves
        // do.
        QCOMPARE(tempWavDirOf(info.filePath()), tempWavDir().absolutePath());
        QVERIFY(info.exists());
        QCOMPARE(loaded->storedPlacements()[0].waveFilePath, info.filePath());
    }

    void brokenReferences_data()
    {
        QTest::addColumn<int>("kind");
        // 2 a file that does not hold together, 3 waves that could not be written.
        QTest::addColumn<int>("result");
        QTest::newRow("split rank without a split set") << 0 << 2;
        QTest::newRow("wave index without a wave parameter set") << 1 << 2;
        QTest::newRow("too few names") << 2 << 2;
        QTest::newRow("wave data without a placement") << 3 << 2;
        QTest::newRow("temporary wave not writable") << 4 << 3;
        QTest::newRow("no melody set") << 5 << 2;
        QTest::newRow("wave record without samples") << 6 << 2;
    }
    // One saved tone is damaged in a different way for each row, then loaded into a strategy that
    // already holds a good tone. The load must give the expected result, and that tone must come
    // through with its files.
    void brokenReferences()
    {
        QFETCH(int, kind);
        QString path;
        auto saved = monoTone(&path);
        QVERIFY(saved);
        auto tone = mono();
        QCOMPARE(tone->load(path), 0);
        const Snapshot before(*tone);

        ToneFile file(path);
        switch (kind) {
        case 0:
            file.edit(PS::MELODY, 0, [](PsDataContainer &m) {
                // Rank 5 among the splits, while the tone has two split sets, ranks 0 and 1.
                m.setData(userTop(PS::SPLIT) + 5, 4, {5}, 0, false);
            });
            break;
        case 1:
            file.edit(PS::SPLIT, 0, [](PsDataContainer &s) {
                // Rank 9 among the waves, while the file holds two wave parameter sets.
                s.setData(userTop(PS::WAVEPARAM) + 9, 31, {4}, 0, false);
            });
            break;
        case 2:
            // One name line for two waves.
            file.parsed.extend = "Piano/M\n";
            break;
        case 3:
            // Wave 1 is referred to just by the first entry of split 1. Number 0 is below the user
            // range, so after this its data belongs to no placement.
            file.edit(PS::SPLIT, 1, [](PsDataContainer &s) { s.setData(0u, 31, {0}, 0, false); });
            break;
        // The file stays intact for this row; the failure comes from NoRoom during the load.
        case 4:
            break;
        case 5: {
            const int at = file.recordOf(PS::MELODY);
            // Relabels the melody record as a split, so the count and the sizes still agree and
            // the melody is the thing that is missing.
            file.parsed.headers[std::size_t(at)].first = PS::SPLIT;
            break;
        }
        case 6: {
            const int at = file.recordOf(PS::WAVEDATA, 1);
            QVERIFY(at >= 0);
            // Keeps the 16-byte digest and drops the samples. The table entry is set to the same
            // 16, so the sizes agree and the empty wave itself has to be noticed.
            file.parsed.records[std::size_t(at)].truncate(16);
            file.parsed.headers[std::size_t(at)].second = 16;
            break;
        }
        }
        const QString broken = dir().filePath("broken.ztn");
        file.write(broken);
        {
            // Installed after the broken file has been written and removed before the snapshot is
            // compared, so the load is the one step that meets a full disk.
            std::optional<NoRoom> full;
            if (kind == 4)
                full.emplace();
            QTEST(tone->load(broken), "result");
        }
        QVERIFY(Snapshot(*tone) == before);
        for (const QString &p : before.paths)
            QVERIFY(QFile::exists(p));
    }

    // Replaces random bytes in parameter records over 60 rounds. A load may accept the result or
    // refuse it with 2; other codes fail the test, and a refusal must leave the tone unchanged.
    void mutatedFilesNeverCrash()
    {
        QString path;
        QVERIFY(monoTone(&path));
        auto tone = mono();
        QCOMPARE(tone->load(path), 0);
        const ToneFile original(path);
        // A fixed seed makes the rounds repeatable, so a failing one can be run again.
        QRandomGenerator random(20);
        int refused = 0;
        for (int round = 0; round < 60; ++round) {
            // Starts from the intact file each time, so the changes do not add up from round to
            // round.
            ToneFile file = original;
            // Parameter-set records only: TONE, MELODY, SPLIT, WAVEPARAM.
            const int records = file.recordOf(PS::WAVEDATA);
            for (int k = 0; k < 3; ++k) {
                QByteArray &r = file.parsed.records[std::size_t(random.bounded(records))];
                // The new value may equal the old one, so a round can end with fewer than three
                // changed bytes.
                r[random.bounded(r.size())] = char(random.bounded(256));
            }
            // Rounds 0, 7, 14 and so on also lose a random length from the end of the names, from
            // nothing up to the whole text. The + 1 makes the whole length possible, as bounded
            // excludes its limit.
            if (round % 7 == 0)
                file.parsed.extend.chop(random.bounded(file.parsed.extend.size() + 1));
            const QString mutated = dir().filePath("mutated.ztn");
            file.write(mutated);
            // Taken in each round, because an accepted file replaces the tone that the next
            // refusal is measured against.
            const Snapshot before(*tone);
            const int result = tone->load(mutated);
            QVERIFY(result == 0 || result == 2);
            if (result == 2) {
                ++refused;
                QVERIFY(Snapshot(*tone) == before);
            }
        }
        // Without a single refusal the rounds would not have tested the unchanged-tone rule.
        QVERIFY(refused > 0);
    }

    // Stereo.

    void stereoSplits_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("stereo file") << 2;
        QTest::newRow("mono file") << 1;
    }
    // One placement makes two splits with the same ranges, whether the recording is stereo or
    // mono. The number of wave parameter sets follows the channels instead.
    void stereoSplits()
    {
        QFETCH(int, channels);
        auto tone = stereo();
        WavePlacement p = place(wav(QStringLiteral("st%1.wav").arg(channels),
                                    nuv::test::noise16(400 * channels, 5), quint16(channels)),
                                0, 0);
        p.keyRangeLow = 30;
        p.velocityRangeHigh = 100;
        tone->setWavePlacements({p});
        const auto &splits = tone->containers(PS::SPLIT);
        QCOMPARE(splits.size(), std::size_t(2));
        // Field 25 puts the two splits at opposite ends, 0 for the first and 127 for the second.
        QCOMPARE(splits[0]->getDataAsPsValue(25, {}, 0), 0u);
        QCOMPARE(splits[1]->getDataAsPsValue(25, {}, 0), 127u);
        const auto &melody = tone->containers(PS::MELODY)[0];
        // Fields 7 and 6 hold the low key and the high velocity. Both melody blocks must carry the
        // same values, as equal ranges are what pairs the splits after a load.
        for (ushort s : {0, 1}) {
            QCOMPARE(melody->getDataAsPsValue(7, {s}, 0), 30u);
            QCOMPARE(melody->getDataAsPsValue(6, {s}, 0), 100u);
        }
        QCOMPARE(tone->containers(PS::WAVEPARAM).size(), std::size_t(channels));
        // For a stereo file the second split uses wave T+1, T being userTop; for a mono file both
        // splits refer to the same wave T.
        QCOMPARE(splits[1]->getDataAsPsValue(31, {0}, 0),
                 userTop(PS::WAVEPARAM) + uint(channels - 1));
        // The caller sees the one placement it made, not the two halves kept for it.
        QCOMPARE(tone->getWavePlacements().size(), std::size_t(1));
    }

    // A change to one half of a stereo pair is passed on to the other half, except for parameters
    // that belong to one side. Index 0 is edited and its partner is inspected.
    void stereoMirrors()
    {
        auto tone = stereo();
        const QString s = wav("mirror.wav", nuv::test::noise16(200, 6), 2);
        tone->setWavePlacements(
                {place(s, 0, 0), place(wav("m2.wav", nuv::test::noise16(100, 7)), 1, 1)});
        const auto &splits = tone->containers(PS::SPLIT);
        // Two placements give four splits: 0 and 1 for the first side, then 2 and 3 for the
        // second. The partner of split 0 is therefore 2, and 1 belongs to the other placement.
        QCOMPARE(splits.size(), std::size_t(4));
        tone->setParameter(90, PS::SPLIT, 0, 34, Block {0});
        QCOMPARE(splits[0]->getDataAsPsValue(34, {0}, 0), 90u);
        QCOMPARE(splits[2]->getDataAsPsValue(34, {0}, 0), 90u);
        QVERIFY(splits[1]->getDataAsPsValue(34, {0}, 0) != 90u);
        // Field 29 belongs to one side and must not reach the partner.
        tone->setParameter(66, PS::SPLIT, 0, 29, Block {0});
        QVERIFY(splits[2]->getDataAsPsValue(29, {0}, 0) != 66u);

        const auto &waves = tone->containers(PS::WAVEPARAM);
        QCOMPARE(waves.size(), std::size_t(3)); // left 0, mono 1, right of the stereo file 2
        tone->setParameter(50, PS::WAVEPARAM, 0, 6);
        QCOMPARE(waves[2]->getDataAsPsValue(6, {}, 0), 50u);
        tone->setParameter(77, PS::WAVEPARAM, 0, 1);
        QCOMPARE(waves[2]->getDataAsPsValue(1, {}, 0), 77u);
        // Field 0 is not passed on: the partner keeps 44100 when this side is set to 22050.
        tone->setParameter(22050, PS::WAVEPARAM, 0, 0);
        QCOMPARE(waves[2]->getDataAsPsValue(0, {}, 0), 44100u);
        // An index without a placement has no partner to look up. The edit must be harmless, and
        // the mono wave keeps its 60.
        tone->setParameter(40, PS::WAVEPARAM, 9, 6); // no placement of wave 9
        QCOMPARE(waves[1]->getDataAsPsValue(6, {}, 0), 60u);
    }

    void stereoRoundTrip()
    {
        const QByteArray left = nuv::test::noise16(300, 8);
        const QByteArray right = nuv::test::noise16(300, 9);
        QByteArray frames;
        // Weaves the two channels into frames, two bytes from the left and two from the right,
        // over 600 bytes or 300 samples a side.
        for (int i = 0; i < left.size(); i += 2)
            frames += left.mid(i, 2) + right.mid(i, 2);
        const QString s = wav("Strings.wav", frames, 2, loop(10, 200));
        auto tone = stereo();
        tone->setWavePlacements({place(s, 0, 0)});
        const QString path = dir().filePath("stereo.ztn");
        QCOMPARE(tone->save(path), nuv::velk::data::SaveSuccess);

        auto loaded = stereo();
        QCOMPARE(loaded->load(path), 0);
        QCOMPARE(images(*loaded), images(*tone));
        const auto &got = loaded->storedPlacements();
        QCOMPARE(got.size(), std::size_t(2));
        for (const WavePlacement &p : got) {
            QCOMPARE(p.channelCount, 2);
            QCOMPARE(p.name, QStringLiteral("Strings"));
            // Waves 0 and 1 name each other: 1 - 0 is 1 and 1 - 1 is 0.
            QCOMPARE(int(p.pairedWaveIndex), 1 - p.waveIndex);
            // Both halves point to the file of wave 0, although the load has written a second file
            // for wave 1.
            QCOMPARE(p.waveFilePath, loaded->tempWavs()[0]->fileName());
        }
        QCOMPARE(loaded->getWavePlacements().size(), std::size_t(1));
        // The saved and loaded placements compare equal in spite of their different wave paths.
        QCOMPARE(loaded->getWavePlacements()[0], tone->getWavePlacements()[0]);
        // The left wave's file holds left first, the right wave's right first.
        const WaveFileInfo first(loaded->tempWavs()[0]->fileName());
        const WaveFileInfo second(loaded->tempWavs()[1]->fileName());
        QCOMPARE(first.checkLoadable(), 0u);
        QCOMPARE(first.raw(nuv::velk::data::ConvertLeft), left);
        QCOMPARE(first.raw(nuv::velk::data::ConvertRight), right);
        // Here left and right are swapped, so a file's first channel is the wave it was written
        // for.
        QCOMPARE(second.raw(nuv::velk::data::ConvertLeft), right);
        WavFileHeader header;
        QCOMPARE(header.parse(loaded->tempWavs()[0]->fileName()), WaveFileHeader::Ok);
        QCOMPARE(header.loops().size(), 2); // its own loop, then its partner's
    }

    void stereoPartnersOfDifferentLengths_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("longer partner") << 100 << 300;
        QTest::newRow("shorter partner") << 300 << 100;
    }
    void stereoPartnersOfDifferentLengths()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        // Two mono waves in splits with equal ranges pair with each other after a load.
        auto tone = stereo();
        // The placements sit in different splits but keep the same default ranges, which is enough
        // for the loader to take them for two sides of one stereo wave.
        tone->setWavePlacements({place(wav("A.wav", nuv::test::noise16(first, 1)), 0, 0),
                                 place(wav("B.wav", nuv::test::noise16(second, 2)), 1, 1)});
        const QString path = dir().filePath("partners.ztn");
        QCOMPARE(tone->save(path), nuv::velk::data::SaveSuccess);
        auto loaded = stereo();
        QCOMPARE(loaded->load(path), 0);
        QCOMPARE(loaded->tempWavs().size(), 2);
        for (int k = 0; k < 2; ++k) {
            const QString file = loaded->tempWavs()[k]->fileName();
            WavFileHeader header;
            QCOMPARE(header.parse(file), WaveFileHeader::Ok);
            // The data must end exactly where the file ends, so the length in the header has to
            // match what was written even when the partner is longer or shorter.
            QCOMPARE(qint64(header.dataOffset()) + header.dataSize(), QFileInfo(file).size());
            QCOMPARE(header.channels(), quint16(2));
            const WaveFileInfo info(file);
            QCOMPARE(info.checkLoadable(), 0u);
            // The length comes from the wave the file belongs to, not from its partner: with 100
            // and 300 samples, file 0 reports 200 bytes for a channel and file 1 reports 600.
            QCOMPARE(int(info.getDataSize()), 2 * (k == 0 ? first : second));
        }
    }

    void unpairedAfterLoad()
    {
        auto tone = stereo();
        tone->setWavePlacements({place(wav("U.wav", nuv::test::noise16(50, 1)), 0, 0)});
        const QString path = dir().filePath("unpaired.ztn");
        QCOMPARE(tone->save(path), nuv::velk::data::SaveSuccess);
        ToneFile file(path);
        // Raises the low key of the second block to 20, so the two splits no longer cover the same
        // range and cannot be matched.
        file.edit(PS::MELODY, 0, [](PsDataContainer &m) { m.setData(20u, 7, {1}, 0, false); });
        file.write(path);
        auto loaded = stereo();
        QCOMPARE(loaded->load(path), 0);
        for (const WavePlacement &p : loaded->storedPlacements()) {
            // An unpaired half counts as mono and names itself as its partner, so code that
            // follows pairedWaveIndex still ends on an existing wave.
            QCOMPARE(p.channelCount, 1);
            QCOMPARE(p.pairedWaveIndex, p.waveIndex);
        }
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestToneLoad)
#include "tst_toneload.moc"
