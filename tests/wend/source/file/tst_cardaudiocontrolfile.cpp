/*
 * Tests the list of audio files kept on a card: 32-byte records followed by a 32-byte end record.
 * It starts with the bytes of single records and end records, goes on to operations on the list in
 * memory, and ends with real files, links and mounts. Helpers lay out raw bytes for content the
 * record class cannot produce itself. RecordingProtection logs protection calls in place of making
 * them, and Sentinel stands for a file outside the card that must stay as it was. Type 0 is a
 * recordable file; types 1 and 2 are play-only.
 */
#include "CardAudioControlFile.h"
#include "CardFixtures.h"
#include "FileSizeLimit.h"
#include "CardFileProtection.h"
#include "SdAudioFileAttribute.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/mount.h>
#include "TestMain.h"

using namespace nuv::lodge::file;
using nuv::lodge::etc::SdAudioFileAttribute;
using nuv::platform::CardFileProtection;

namespace {

// The blanks only group the digits for the reader and are taken out before decoding.
QByteArray controlBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// The play-only record of _A3F9C12.WV7, 44100 Hz, 1 058 400 bytes, 6 s, "Piano".
const char *pianoRecordHex = "5F 41 33 46 39 43 31 32 57 56 37 02 60 26 10 00 06 00 00 00"
                             " 50 69 61 6E 6F 20 20 20 20 20 20 20";

// Twelve bytes FF, eight zeros, twelve bytes FF: 32 in all, the size of a record.
QByteArray plainEnd()
{
    return QByteArray(12, char(0xFF)) + QByteArray(8, '\0') + QByteArray(12, char(0xFF));
}

// Differs from the plain form in bytes 20 and 21 only: 0 marks the form with a count, and the next
// byte is the count. No limit is applied here, so counts that must be refused can be made as well.
QByteArray countedEnd(int count)
{
    QByteArray bytes = plainEnd();
    bytes[20] = 0;
    bytes[21] = char(count);
    return bytes;
}

// The type is not checked, so invalid records can be made with it, such as types 3 and 5. Every
// type but 0 gets the extension WV7, and without a display name the file name is used.
CardAudioInfo record(const QString &name, int type, const QString &displayName = QString())
{
    CardAudioInfo info;
    info.name = name;
    info.extension = type == 0 ? QStringLiteral("WAV") : QStringLiteral("WV7");
    info.type = type;
    info.displayName = displayName.isEmpty() ? name : displayName;
    return info;
}

// Records every protection call instead of making it.
class RecordingProtection : public CardFileProtection
{
public:
    explicit RecordingProtection(QStringList *log, QFileDevice::Permissions start)
        : m_log(log)
        , m_permissions(start)
    {
    }
    // Gives back what was last set, so a caller that reads, changes and writes the permissions
    // sees its own earlier change.
    QFileDevice::Permissions permissions(int) override { return m_permissions; }
    bool setPermissions(int fd, QFileDevice::Permissions p) override
    {
        m_permissions = p;
        m_log->append(QStringLiteral("perm %1 %2").arg(nuv::test::descriptorFileName(fd)).arg(int(p), 0, 16));
        return true;
    }
    bool setFatAttributes(int fd, quint32 attributes) override
    {
        // Logs the call and reports failure, as on a file system without such attributes. The
        // expected logs show that callers carry on all the same.
        m_log->append(QStringLiteral("fat %1 %2").arg(nuv::test::descriptorFileName(fd)).arg(attributes));
        return false;
    }

private:
    // Not owned: it points to a list local to the test that installs the recorder.
    QStringList *m_log;
    QFileDevice::Permissions m_permissions;
};

// A play-only record with raw name and extension bytes, as a card may carry them.
QByteArray rawRecord(const QByteArray &name, const QByteArray &extension)
{
    // Offsets in a record: name at 0, extension at 8, type at 11, display name at 20. Each
    // replace() swaps equal lengths, so the size stays 32 and shorter names keep their zero
    // padding. Nothing is checked, unlike in toByteArray().
    QByteArray bytes(32, '\0');
    bytes.replace(0, name.size(), name);
    bytes.replace(8, extension.size(), extension);
    bytes[11] = 2;
    bytes.replace(20, 12, QByteArray("Track       "));
    return bytes;
}

// A short write counts as a failure too, so the tests never go on with half a file.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file outside the card that nothing may change: its size and mode are kept.
struct Sentinel
{
    QString path;
    qint64 size = 0;
    QFileDevice::Permissions mode;

    // The mode is set explicitly and then read back together with the size, so that untouched()
    // compares two values obtained in the same way.
    explicit Sentinel(const QString &p)
        : path(p)
    {
        writeBytes(path, "keep me");
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ReadUser | QFileDevice::WriteUser
                                     | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        size = QFileInfo(path).size();
        mode = QFile::permissions(path);
    }
    // Compares existence, size and mode, which is enough to notice a removal, a truncation or a
    // change of protection.
    bool untouched() const
    {
        const QFileInfo info(path);
        return info.exists() && info.size() == size && QFile::permissions(path) == mode;
    }
};

} // namespace

class TestCardAudioControlFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test, failed ones included, and takes out a recorder that a test installed.
    // realProtectionOnLocalFiles() depends on this.
    void cleanup() { CardFileProtection::install(nullptr); }

    void recordReadsAndWritesTheExample()
    {
        CardAudioInfo info;
        // The size 60 26 10 00 is stored low byte first: 0x00102660 = 1 058 400, which is 44100 x
        // 4 bytes x 6 s.
        QVERIFY(info.fromByteArray(controlBytes(pianoRecordHex)));
        QCOMPARE(info.name, QStringLiteral("_A3F9C12"));
        QCOMPARE(info.extension, QStringLiteral("WV7"));
        QCOMPARE(info.type, int(CardAudioInfo::Type::PlayOnly441));
        QCOMPARE(info.dataSize, 1058400);
        QCOMPARE(info.playTime, 6);
        // Reading keeps the blanks that fill the display name to twelve characters; writing below
        // adds them to "Piano". Both directions meet in the same 32 bytes.
        QCOMPARE(info.displayName, QStringLiteral("Piano       "));
        QCOMPARE(info.fileName(), QStringLiteral("_A3F9C12.WV7"));

        CardAudioInfo made;
        made.name = "_A3F9C12";
        made.extension = "WV7";
        made.type = 2;
        made.dataSize = 1058400;
        made.playTime = 6;
        made.displayName = "Piano";
        QCOMPARE(made.toByteArray(), controlBytes(pianoRecordHex));

        CardAudioInfoSentinel end(CardAudioInfoSentinel::WithRecordableCount, 3);
        QCOMPARE(end.data(), controlBytes("FFFFFFFFFFFFFFFFFFFFFFFF 0000000000000000 0003 FFFFFFFFFFFFFFFFFFFF"));
        QCOMPARE(CardAudioInfoSentinel::sentinel073(), plainEnd());
        QVERIFY(end.match(countedEnd(3)));
        // The count is part of the comparison, so an end record with another count is no match.
        QVERIFY(!end.match(countedEnd(4)));
    }

    void recordEdges()
    {
        CardAudioInfo info = record("AB", 2, "AB");
        info.extension = "X";
        info.dataSize = -2;
        const QByteArray bytes = info.toByteArray();
        QCOMPARE(bytes.size(), 32);
        // Name and extension are filled up with zeros, the display name with blanks.
        QCOMPARE(bytes.mid(0, 8), QByteArray("AB\0\0\0\0\0\0", 8));
        QCOMPARE(bytes.mid(8, 3), QByteArray("X\0\0", 3));
        // -2 as a signed 32-bit number, low byte first.
        QCOMPARE(bytes.mid(12, 4), controlBytes("FEFFFFFF"));
        QCOMPARE(bytes.mid(20), QByteArray("AB") + QByteArray(10, ' '));
        CardAudioInfo back;
        QVERIFY(back.fromByteArray(bytes));
        // The padding zeros of name and extension are gone after reading, whereas the blanks of
        // the display name remain.
        QCOMPARE(back.name, QStringLiteral("AB"));
        QCOMPARE(back.extension, QStringLiteral("X"));
        QCOMPARE(back.dataSize, -2);
        QCOMPARE(back.displayName, QStringLiteral("AB          "));

        // Latin-1 written, UTF-8 read: a character above 127 does not come back.
        info.displayName = QString::fromUtf8("Caf\xc3\xa9");
        // Byte 23 is the fourth character of the display name, 20 + 3. A lone E9 is not valid
        // UTF-8, so reading it cannot give the same letter again.
        QCOMPARE(info.toByteArray().at(23), char(0xE9));
        QVERIFY(back.fromByteArray(info.toByteArray()));
        QVERIFY(back.displayName != info.displayName.leftJustified(12));

        // Invalid records write nothing; other sizes are refused and change nothing.
        info.displayName = "ABCDEFGHIJKLM";
        QVERIFY(!info.verifyData());
        QVERIFY(info.toByteArray().isEmpty());
        info = record("NINECHARS", 2);
        QVERIFY(info.toByteArray().isEmpty());
        info = record("A", 3);
        QVERIFY(!info.verifyData());
        // One byte too few and one too many: the record must keep its earlier content after a
        // refused read.
        CardAudioInfo untouched = record("KEEP", 1);
        QVERIFY(!untouched.fromByteArray(QByteArray(31, 'A')));
        QVERIFY(!untouched.fromByteArray(QByteArray(33, 'A')));
        QCOMPARE(untouched, record("KEEP", 1));
    }

    // What this program cannot represent passes a rewrite of the list untouched; a record
    // it changed is written from its fields.
    void untouchedRecordsAreWrittenBackAsRead()
    {
        // Its display name is not valid UTF-8, so only the stored bytes can bring it back; writing
        // it from the decoded text would change it.
        QByteArray title = rawRecord("_REC0001", "WAV");
        title[11] = 0;
        title.replace(20, 12, QByteArray("CAF\xc9 TAKE \xff\xfe"));
        // Bytes after the zero that ends the name.
        QByteArray trailing = rawRecord(QByteArray("_A1\0junk", 8), "WV7");
        QByteArray changed = rawRecord("_A2", "WV7");
        // Also not valid UTF-8. Once a field changes, the record is written from its fields and
        // these bytes are not kept, hence the comparison with toByteArray() below.
        changed.replace(20, 12, QByteArray("\xe9t\xe9").leftJustified(12, ' '));
        CardAudioControlFile list;
        QCOMPARE(list.load(title + trailing + changed + countedEnd(1)), AbstractFile::Error::NoError);
        // One changed field is enough to make this record, and this one alone, lose its stored
        // bytes.
        list.cardAudioInfos[2].playTime = 7;
        QByteArray saved;
        list.save(saved);
        QCOMPARE(saved.left(64), title + trailing);
        // The third record starts at 2 x 32 = 64 and its play time lies 16 bytes further in.
        QCOMPARE(saved.mid(64 + 16, 4), controlBytes("07000000"));
        QCOMPARE(saved.mid(64, 32), list.cardAudioInfos[2].toByteArray());
        QCOMPARE(saved.mid(96), countedEnd(1));
    }

    // format equals byte 20 of the end record: 255 for the plain form, 0 for the form with a
    // count.
    void sentinelTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isEnd");
        QTest::addColumn<int>("format");
        QTest::addColumn<uint>("count");
        QTest::newRow("plain") << plainEnd() << true << 255 << 0u;
        QTest::newRow("count 0") << countedEnd(0) << true << 0 << 0u;
        QTest::newRow("count 99") << countedEnd(99) << true << 0 << 99u;
        // Counts end at 99. The bytes are refused as an end record, yet an object made from them
        // reads as format 0 with the count cut to 99.
        QTest::newRow("count 100") << countedEnd(100) << false << 0 << 99u;
        // Byte 20 says plain but byte 21 is not FF, so the pair fits neither form.
        QByteArray mixed = plainEnd();
        mixed[21] = 3;
        QTest::newRow("FF then 3") << mixed << false << 255 << 0u;
        // Byte 13 lies in the run of zeros, which must be whole.
        QByteArray changed = plainEnd();
        changed[13] = 1;
        QTest::newRow("pattern broken") << changed << false << 255 << 0u;
        QTest::newRow("short") << plainEnd().left(31) << false << 255 << 0u;
    }

    void sentinelTest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isEnd);
        QFETCH(int, format);
        QFETCH(uint, count);
        QCOMPARE(CardAudioInfoSentinel::isSentinelData(bytes), isEnd);
        // The constructor also takes bytes that isSentinelData() refuses, so callers have to test
        // first.
        const CardAudioInfoSentinel end(bytes);
        QCOMPARE(int(end.format()), format);
        QCOMPARE(end.recordableFileCount(), count);
    }

    void sentinelFormatsAndCap()
    {
        CardAudioInfoSentinel end(CardAudioInfoSentinel::WithRecordableCount, 150);
        QCOMPARE(end.recordableFileCount(), 99u);
        // A format that is neither of the two falls back to the plain form, and the count of 5 is
        // dropped with it.
        end.setFormat(CardAudioInfoSentinel::Format(7), 5);
        QCOMPARE(end.format(), CardAudioInfoSentinel::Plain);
        QCOMPARE(end.data(), plainEnd());
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("records");
        QTest::addColumn<QByteArray>("saved");

        const QByteArray a = record("REC1", 0).toByteArray();
        const QByteArray b = controlBytes(pianoRecordHex);
        QTest::newRow("empty") << QByteArray() << 0 << 0 << plainEnd();
        // 33 is not a multiple of 32, so nothing is read and the error is 3. Saving afterwards
        // still gives a valid empty list.
        QTest::newRow("33 bytes") << QByteArray(33, 'A') << 3 << 0 << plainEnd();
        // Reading stops at the end record. What follows is no error, but it is not written back
        // either.
        QTest::newRow("end then junk")
            << a + b + plainEnd() + QByteArray(64, char(0x5A)) << 0 << 2 << a + b + plainEnd();
        // A missing end record is accepted, and saving adds one.
        QTest::newRow("no end record") << a + b << 0 << 2 << a + b + plainEnd();
        QTest::newRow("count 5 passes through") << a + countedEnd(5) << 0 << 1 << a + countedEnd(5);
        // With a count of 100 these bytes are no end record, and as an audio record they are
        // refused as well: error 3. The record before them stays in the list.
        QTest::newRow("byte 21 = 100") << a + countedEnd(100) << 3 << 1 << a + plainEnd();
        QByteArray type3 = b;
        type3[11] = 3;
        // Loading stops at the first bad record: the first one is kept, and the good one after it
        // is never reached.
        QTest::newRow("type 3") << a + type3 + b << 3 << 1 << a + plainEnd();
    }

    void load()
    {
        QFETCH(QByteArray, image);
        QFETCH(int, error);
        QFETCH(int, records);
        QFETCH(QByteArray, saved);
        CardAudioControlFile file;
        QCOMPARE(int(file.load(image)), error);
        QCOMPARE(file.cardAudioInfos.size(), records);
        // Old content in the output must be replaced, not appended to.
        QByteArray out("stale");
        QCOMPARE(int(file.save(out)), 0);
        QCOMPARE(out, saved);
    }

    void loadKeepsEndRecordWhenNoneIsRead()
    {
        CardAudioControlFile file;
        QCOMPARE(int(file.load(countedEnd(7))), 0);
        // The second image holds no end record, so the one read before, with its count of 7,
        // stays. Only initialize() brings back the plain form.
        QCOMPARE(int(file.load(record("A", 1).toByteArray())), 0);
        QCOMPARE(file.sentinel.recordableFileCount(), 7u);
        QCOMPARE(file.sentinel.format(), CardAudioInfoSentinel::WithRecordableCount);
        file.initialize();
        QVERIFY(file.cardAudioInfos.isEmpty());
        QCOMPARE(file.sentinel.format(), CardAudioInfoSentinel::Plain);
    }

    void saveSkipsInvalidRecords()
    {
        CardAudioControlFile file;
        file.append(record("A", 1));
        file.append(record("B", 5));
        file.append(record("C", 0));
        // The list is invalid as a whole, but save() still succeeds: it leaves out the record of
        // type 5 and writes its neighbours.
        QVERIFY(!file.verifyData());
        QByteArray out;
        QCOMPARE(int(file.save(out)), 0);
        QCOMPARE(out, record("A", 1).toByteArray() + record("C", 0).toByteArray() + plainEnd());
        file.cardAudioInfos.removeAt(1);
        QVERIFY(file.verifyData());
    }

    void indexLookups()
    {
        // Global: 0 rec, 1 play, 2 rec, 3 play, 4 play.
        CardAudioControlFile file;
        file.append(record("R0", 0));
        file.append(record("P0", 1));
        file.append(record("R1", 0));
        file.append(record("P1", 2));
        file.append(record("P2", 1));
        // The play-only records have global indexes 1, 3 and 4, so number 2 among them is global 4
        // and number 3 does not exist. Recordable ones are 0 and 2.
        QCOMPARE(file.getGlobalIndexFromPlayOnlyDataIndex(0), 1);
        QCOMPARE(file.getGlobalIndexFromPlayOnlyDataIndex(2), 4);
        QCOMPARE(file.getGlobalIndexFromPlayOnlyDataIndex(3), -1);
        QCOMPARE(file.getGlobalIndexFromRecordableDataIndex(1), 2);
        QCOMPARE(file.getGlobalIndex(-1, true), -1);
        QCOMPARE(file.getPlayOnlyData(1)->name, QStringLiteral("P1"));
        QCOMPARE(file.getRecordableData(0)->name, QStringLiteral("R0"));
        QVERIFY(!file.getRecordableData(2));
        QVERIFY(!file.getData(5));
        QVERIFY(!file.getData(-1));

        // Only the last part of a path is compared, both name and extension, with their case.
        QCOMPARE(file.searchIndexByFileName("/card/MUSICDAT/P1.WV7"), 3);
        QCOMPARE(file.searchIndexByFileName("p1.wv7"), -1);
        QCOMPARE(file.searchByFileName("R1.WAV")->name, QStringLiteral("R1"));
        QVERIFY(!file.searchByFileName("R1.WV7"));

        // With no recordable file in the list, even number 0 has no global index.
        CardAudioControlFile onlyPlay;
        onlyPlay.append(record("P", 1));
        QCOMPARE(onlyPlay.getGlobalIndex(0, true), -1);
    }

    void removeAndReplaceTouchOnlyPlayOnly()
    {
        CardAudioControlFile file;
        file.append(record("R0", 0));
        file.append(record("P0", 1));
        file.append(record("P1", 2));
        const QList<CardAudioInfo> before = file.cardAudioInfos;

        // None of these calls may change anything: global 0 is a recordable file, 7 and -1 lie
        // outside the list, and play-only number 2 does not exist, as there are just numbers 0 and
        // 1.
        file.removeData(0);
        file.replaceData(0, record("X", 1));
        file.removeData(7);
        file.replaceData(-1, record("X", 1));
        file.removePlayOnlyData(2);
        file.replacePlayOnlyData(2, record("X", 1));
        QCOMPARE(file.cardAudioInfos, before);

        // Play-only number 1 is global 2. replaceData() below takes the global index instead.
        file.replacePlayOnlyData(1, record("NEW", 2));
        QCOMPARE(file.cardAudioInfos.at(2).name, QStringLiteral("NEW"));
        file.replaceData(1, record("NEW0", 1));
        QCOMPARE(file.cardAudioInfos.at(1).name, QStringLiteral("NEW0"));
        file.removePlayOnlyData(0);
        QCOMPARE(file.cardAudioInfos.size(), 2);
        // Removing P0 moves the later records up by one, so indexes found before a removal are no
        // longer valid after it.
        QCOMPARE(file.cardAudioInfos.at(1).name, QStringLiteral("NEW"));
        file.remove(1);
        QCOMPARE(file.cardAudioInfos.size(), 1);
        QCOMPARE(file.cardAudioInfos.at(0).name, QStringLiteral("R0"));
    }

    void displayNames()
    {
        CardAudioControlFile file;
        file.append(record("A", 1, "Piano"));
        file.append(record("B", 0, "Piano(2)    "));
        file.append(record("C", 2, "ABCDEFGHIJKL"));
        file.append(record("D", 2, " "));
        // Trailing white space is ignored when names are compared; case and leading blanks count.
        QVERIFY(file.isExistSameDisplayName("Piano       "));
        QVERIFY(file.isExistSameDisplayName("Piano(2)\t"));
        QVERIFY(!file.isExistSameDisplayName("piano"));
        QVERIFY(!file.isExistSameDisplayName(" Piano"));
        // Two blanks match the one blank of the fourth record. The empty name matches nothing, not
        // even a blank one.
        QVERIFY(file.isExistSameDisplayName("  "));
        QVERIFY(!file.isExistSameDisplayName(""));
        // "Piano" and "Piano(2)" are taken, so 3 is the first free number.
        QCOMPARE(file.getUniqueDisplayName("Piano"), QStringLiteral("Piano(3)"));
        QCOMPARE(file.getUniqueDisplayName("Piano       "), QStringLiteral("Piano(3)"));
        // The result may not exceed twelve characters: the base is cut to nine to make room for
        // "(2)".
        QCOMPARE(file.getUniqueDisplayName("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHI(2)"));
        QCOMPARE(file.getUniqueDisplayName("Organ"), QStringLiteral("Organ"));

        // From n = 10 on the suffix takes four characters: the base is cut to 8.
        CardAudioControlFile many;
        many.append(record("S", 1, "SongNameLong"));
        // Takes the numbers 2 to 9, each as "SongNameL(n)" with nine characters of the base, so
        // that the search has to go on to 10.
        for (int n = 2; n <= 9; ++n)
            many.append(record("S", 1, QStringLiteral("SongNameL(%1)").arg(n).left(12)));
        QCOMPARE(many.getUniqueDisplayName("SongNameLong"), QStringLiteral("SongName(10)"));
    }

    void protectionOrderAndValues()
    {
        QStringList log;
        // Starts with reading and writing allowed for everybody, 6666 in the hexadecimal form of
        // the log.
        CardFileProtection::install(new RecordingProtection(
            &log, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                | QFileDevice::ReadOther | QFileDevice::WriteOther));
        QTemporaryDir dir;
        const QString path = dir.filePath("F.WV7");
        QVERIFY(writeBytes(path, "track"));
        SdAudioFileAttribute::attach(path);
        // attach() first removes every write permission (6666 to 4444) and then sets the FAT bits
        // 1, read-only, and 2, hidden.
        QCOMPARE(log, QStringList({"perm F.WV7 4444", "fat F.WV7 3"}));
        log.clear();
        SdAudioFileAttribute::detach(path);
        // detach() goes the other way round: read-only is cleared first, leaving hidden, and then
        // writing is given back to the owner alone, 4444 to 6444.
        QCOMPARE(log, QStringList({"fat F.WV7 2", "perm F.WV7 6444"}));
    }

    void saveWithPermissionControl()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(CardAudioControlFile::controlFileName());
        QVERIFY(writeBytes(path, plainEnd()));
        QStringList log;
        // Starts with reading by the owner only, 4000. Unprotecting adds writing for the owner,
        // 6000, and protecting takes it away again.
        CardFileProtection::install(new RecordingProtection(&log, QFileDevice::ReadOwner));
        CardAudioControlFile file;
        file.append(record("P", 1));
        QCOMPARE(int(file.saveToFileWithPermissionControl(path)), 0);
        QCOMPARE(log, QStringList({"fat KAVROWAV.DIR 2", "perm KAVROWAV.DIR 6000",
                                   "perm KAVROWAV.DIR 4000", "fat KAVROWAV.DIR 3"}));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), record("P", 1).toByteArray() + plainEnd());

        // A failed write (the volume full) still protects the file again.
        log.clear();
        file.append(record("Q", 1));
        {
            // The image is now 3 x 32 = 96 bytes, so a limit of 32 makes the write fail part way.
            // The limit holds only within this block, so later writes are not affected.
            const nuv::test::FileSizeLimit limit(32);
            QVERIFY(limit.isSet());
            QCOMPARE(int(file.saveToFileWithPermissionControl(path)), 2);
        }
        // Again two calls to unprotect and two to protect, the last of them on the FAT attributes,
        // as after a good write.
        QCOMPARE(log.size(), 4);
        QVERIFY(log.last().startsWith("fat"));
    }

    void realProtectionOnLocalFiles()
    {
        // The local file system has no FAT attributes: only the permissions change.
        QTemporaryDir dir;
        const QString path = dir.filePath("P.WV7");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SdAudioFileAttribute::attach(path);
        QVERIFY(!(QFile::permissions(path) & QFileDevice::WriteOwner));
        SdAudioFileAttribute::detach(path);
        QVERIFY(QFile::permissions(path) & QFileDevice::WriteOwner);
        // No check follows: the call only has to return quietly when there is no file.
        SdAudioFileAttribute::attach(dir.filePath("missing"));
    }

    void deleteAndClear()
    {
        QTemporaryDir tmp;
        const QDir dir(tmp.path());
        auto touch = [&](const QString &name) {
            QFile f(dir.filePath(name));
            // QVERIFY returns from the lambda only. A failure is recorded, but the test function
            // goes on.
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch("R0.WAV");
        touch("P0.WV7");
        touch("P3.WV7");
        CardAudioControlFile file;
        file.append(record("R0", 0));
        file.append(record("P0", 1));
        file.append(record("P1", 2));
        file.append(record("P2", 1));
        file.append(record("R1", 0));
        file.append(record("P3", 2));
        // Protects P0 as a card file would be, so deleting it has to work on a file without write
        // permission.
        SdAudioFileAttribute::attach(dir.filePath("P0.WV7"));

        // Global index 0 is a recordable file, which this class does not delete.
        QVERIFY(!file.deleteDataFile(dir, 0));
        QVERIFY(dir.exists("R0.WAV"));
        QVERIFY(file.deletePlayOnlyDataFile(dir, 0));
        QVERIFY(!dir.exists("P0.WV7"));
        QVERIFY(!file.deletePlayOnlyDataFile(dir, 9));
        // Deleting the file leaves its record in the list; removing the record is a separate step.
        QCOMPARE(file.cardAudioInfos.size(), 6);

        // P0 (now deleted), P1 and P2 are missing; R1 has no file but stays.
        file.clearNoExistPlayOnlyFileInfos(dir);
        QStringList names;
        for (const CardAudioInfo &info : file.cardAudioInfos)
            names << info.name;
        QCOMPARE(names, QStringList({"R0", "R1", "P3"}));
    }

    // Names the keyboard and this program write load; anything a FAT short name cannot
    // hold refuses the file, and a record that slips past never reaches outside the card.
    void recordNamesOnTheCard_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("extension");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reached"); // what the name would reach, from the card's root
        QTest::newRow("own name") << QByteArray("_A3F9C12") << QByteArray("WV7") << true << "";
        // Blanks and zeros both serve as padding, so neither makes a name invalid.
        QTest::newRow("blank padded") << QByteArray("TAKE1   ") << QByteArray("WAV") << true << "";
        QTest::newRow("short, zero padded") << QByteArray("AB") << QByteArray("X") << true << "";
        QTest::newRow("lower case") << QByteArray("take01") << QByteArray("wav") << true << "";
        QTest::newRow("FAT specials") << QByteArray("!#$%&'()") << QByteArray("-@^") << true << "";
        QTest::newRow("more specials") << QByteArray("_`{}~ 09") << QByteArray("~_Z") << true << "";
        // The file name is built with a dot between name and extension: "../../." + "." + "/v"
        // becomes "../../../v". Neither part alone shows the last step upwards.
        QTest::newRow("three folders up") << QByteArray("../../.") << QByteArray("/v") << false << "../v";
        QTest::newRow("absolute") << QByteArray("/tmp/sec") << QByteArray("rev") << false << "";
        QTest::newRow("parent") << QByteArray("..") << QByteArray("") << false << "";
        QTest::newRow("separator") << QByteArray("x/../..") << QByteArray("v") << false << "";
        QTest::newRow("backslash") << QByteArray("A\\B") << QByteArray("WV7") << false << "";
        QTest::newRow("dot in name") << QByteArray("A.B") << QByteArray("WV7") << false << "";
        QTest::newRow("dot in extension") << QByteArray("AB") << QByteArray(".W") << false << "";
        QTest::newRow("control character") << QByteArray("A\tB") << QByteArray("WV7") << false << "";
        QTest::newRow("delete character") << QByteArray("A\x7f") << QByteArray("WV7") << false << "";
        // Valid UTF-8 but not ASCII, and the next row is not even valid UTF-8. Both are refused.
        QTest::newRow("non-ASCII") << QByteArray("Caf\xc3\xa9") << QByteArray("WV7") << false << "";
        QTest::newRow("not UTF-8") << QByteArray("\xe9T") << QByteArray("WV7") << false << "";
        QTest::newRow("wildcards") << QByteArray("A*B?") << QByteArray("WV7") << false << "";
        QTest::newRow("colon") << QByteArray("C:") << QByteArray("WV7") << false << "";
    }

    void recordNamesOnTheCard()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, extension);
        QFETCH(bool, accepted);
        QFETCH(QString, reached);
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("card/MUSICDAT"));
        const QDir dir(root.filePath("card/MUSICDAT"));
        std::unique_ptr<Sentinel> sentinel;
        if (!reached.isEmpty())
            sentinel.reset(new Sentinel(QDir::cleanPath(root.filePath("card/" + reached))));

        const QByteArray hostile = rawRecord(name, extension);
        const QString control = dir.filePath(CardAudioControlFile::controlFileName());
        // A good record comes first, so the size of the list tells a refused record (1 left) from
        // an accepted one (2).
        QVERIFY(writeBytes(control, controlBytes(pianoRecordHex) + hostile + plainEnd()));
        CardAudioControlFile file;
        QCOMPARE(int(file.loadFromFile(control)), accepted ? 0 : 3);
        QCOMPARE(file.cardAudioInfos.size(), accepted ? 2 : 1);

        // The same record placed in the list without a load: its file is never used.
        CardAudioInfo info;
        // Reading a single record does not check the name. That happens in load() and again in
        // recordFilePath(), which is why a record put into the list by hand is still held back.
        QVERIFY(info.fromByteArray(hostile));
        CardAudioControlFile listed;
        listed.append(info);
        const QString path = CardAudioControlFile::recordFilePath(dir, info);
        // An empty path means that the record has no usable file; callers must test for it before
        // using the path.
        QCOMPARE(path.isEmpty(), !accepted);
        if (accepted) {
            QCOMPARE(QFileInfo(path).absolutePath(), dir.absolutePath());
            QVERIFY(writeBytes(path, "track"));
        }
        QCOMPARE(listed.deleteDataFile(dir, 0), accepted);
        // Holds in both cases: an accepted file has just been deleted, and an empty path names
        // nothing.
        QVERIFY(!QFileInfo::exists(path));
        listed.clearNoExistPlayOnlyFileInfos(dir);
        // The record is play-only and has no file, either deleted or never reachable, so it goes
        // from the list whatever its name.
        QVERIFY(listed.cardAudioInfos.isEmpty());
        if (sentinel)
            QVERIFY(sentinel->untouched());
    }

    // A link on the card is neither read, written, unprotected nor removed: the file it
    // points to stays as it was.
    void linksOnTheCard_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("to a file") << false;
        QTest::newRow("dangling") << true;
    }

    void linksOnTheCard()
    {
        QFETCH(bool, dangling);
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("card/MUSICDAT"));
        const QDir dir(root.filePath("card/MUSICDAT"));
        const QString target = root.filePath("elsewhere");
        std::unique_ptr<Sentinel> sentinel;
        // Only the first row has a file behind the links. In the other one nothing may come into
        // being at the target.
        if (!dangling)
            sentinel.reset(new Sentinel(target));
        const QString control = dir.filePath(CardAudioControlFile::controlFileName());
        QVERIFY(QFile::link(target, control));

        CardAudioControlFile file;
        // A link gives the same error as a file that cannot be opened, 1. Saving to it gives the
        // write error, 2, with and without permission control.
        QCOMPARE(int(file.loadFromFile(control)), 1);
        file.append(record("P0", 2));
        QCOMPARE(int(file.saveToFile(control)), 2);
        QCOMPARE(int(file.saveToFileWithPermissionControl(control)), 2);
        SdAudioFileAttribute::attach(control);
        // Saving must not put a regular file in the link's place either.
        QVERIFY(QFileInfo(control).isSymLink());

        // A record's file that is a link.
        const QString track = dir.filePath("P0.WV7");
        QVERIFY(QFile::link(target, track));
        SdAudioFileAttribute::attach(track);
        SdAudioFileAttribute::detach(track);
        QVERIFY(!file.deleteDataFile(dir, 0));
        QVERIFY(QFileInfo(track).isSymLink());
        file.clearNoExistPlayOnlyFileInfos(dir);
        // The link counts as an entry of that name, even when it leads nowhere, so the record is
        // not dropped as one without a file.
        QCOMPARE(file.cardAudioInfos.size(), 1);

        if (sentinel)
            QVERIFY(sentinel->untouched());
        else
            QVERIFY(!QFileInfo::exists(target));
    }

    // A record is found by the 32 bytes it was read from: the same file name with other
    // bytes (another card's recording) is no match, nor is a record made here.
    void lookupByReadBytes()
    {
        // Has the same file name as the record shown but another display name, so only the whole
        // 32 bytes tell the two apart.
        QByteArray other = rawRecord("_A000003", "WV7");
        other.replace(20, 12, QByteArray("Other take  "));
        const QByteArray shown = rawRecord("_A000003", "WV7");
        CardAudioControlFile card;
        QCOMPARE(card.load(rawRecord("_A000001", "WV7") + other + shown + plainEnd()),
                 CardAudioControlFile::Error::NoError);
        CardAudioInfo row;
        QVERIFY(row.fromByteArray(shown));
        // The search by name stops at the first match, which here is the other recording at index
        // 1; the search by bytes goes on to 2.
        QCOMPARE(card.searchIndexByFileName(row.fileName()), 1);
        QCOMPARE(card.searchIndexByReadBytes(row), 2);

        CardAudioControlFile swapped;
        QCOMPARE(swapped.load(other + plainEnd()), CardAudioControlFile::Error::NoError);
        QCOMPARE(swapped.searchIndexByFileName(row.fileName()), 0);
        QCOMPARE(swapped.searchIndexByReadBytes(row), -1);
        // A record built from fields was never read and has no stored bytes, so it matches nothing
        // even with the same file name.
        QCOMPARE(swapped.searchIndexByReadBytes(record("_A000003", 2)), -1);
    }

    // A folder that is a link (a MUSICDAT swapped for one) is never deleted through.
    void deleteRefusesALinkedFolder()
    {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("elsewhere") && root.mkpath("card"));
        QVERIFY(QFile::link(root.filePath("elsewhere"), root.filePath("card/MUSICDAT")));
        const QDir dir(root.filePath("card/MUSICDAT"));
        // The file does exist behind the link, so the refusal below cannot come from a missing
        // file.
        Sentinel sentinel(root.filePath("elsewhere/P0.WV7"));
        CardAudioControlFile file;
        file.append(record("P0", 2));
        QVERIFY(!file.deleteDataFile(dir, 0));
        QVERIFY(sentinel.untouched());
    }

    // A folder of the same volume mounted at MUSICDAT has the card's device but a mount of
    // its own: it is no folder of the card's, and nothing is deleted through it.
    void bindMountedFolderIsForeign()
    {
        QTemporaryDir tmp;
        const QDir root(tmp.path());
        QVERIFY(root.mkpath("elsewhere") && root.mkpath("card/MUSICDAT"));
        const QDir dir(root.filePath("card/MUSICDAT"));
        // Before the mount, the same folder belongs to the card; only the mount changes the
        // answer.
        QVERIFY(!CardAudioControlFile::isForeignCardFolder(dir));
        const QByteArray at = QFile::encodeName(dir.absolutePath());
        // Mounting needs a privilege that a normal test run lacks, and then the test is skipped,
        // not failed.
        if (::mount(QFile::encodeName(root.filePath("elsewhere")).constData(), at.constData(),
                    nullptr, MS_BIND, nullptr)
            != 0)
            QSKIP("bind mounts need CAP_SYS_ADMIN");
        // Declared after the temporary folder and so run before it is removed: otherwise the
        // removal would meet a folder that is still a mount point. MNT_DETACH takes the mount away
        // even while something uses it.
        const auto unmount = qScopeGuard([&] { ::umount2(at.constData(), MNT_DETACH); });
        // Written through the original folder, but visible through the mount as
        // card/MUSICDAT/P0.WV7, where the record would look for it.
        Sentinel sentinel(root.filePath("elsewhere/P0.WV7"));
        QVERIFY(CardAudioControlFile::isForeignCardFolder(dir));
        CardAudioControlFile file;
        file.append(record("P0", 2));
        QVERIFY(!file.deleteDataFile(dir, 0));
        QVERIFY(sentinel.untouched());
    }

    void loadFromFileRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("KAVROWAV.DIR");
        CardAudioControlFile file;
        QCOMPARE(int(file.loadFromFile(path)), 1);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(controlBytes(pianoRecordHex) + countedEnd(2));
        f.close();
        QCOMPARE(int(file.loadFromFile(path)), 0);
        QCOMPARE(file.getPlayOnlyData(0)->displayName, QStringLiteral("Piano       "));
        // The name read from the file is padded with blanks and still counts as "Piano", so the
        // first free number is 2.
        QCOMPARE(file.getUniqueDisplayName("Piano"), QStringLiteral("Piano(2)"));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestCardAudioControlFile)
#include "tst_cardaudiocontrolfile.moc"
