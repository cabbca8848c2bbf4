/*
 * Tests the loading and saving of melody, drum and hex layer tone files. Images come from two
 * sides: craft builds them byte by byte so that a single field can be wrong, while the UserWave
 * writers make whole files from wave files in a temporary folder. HvkFile objects load them, and
 * the tests compare the error code, records, wave names and extend data. Qt Test runs initTestCase
 * first, which the writers rely on for their wave files. An image whose data headers were changed
 * needs setCrc afterwards if a check behind the checksum is to be reached.
 */
#include "Encrypter.h"
#include "HvkFile.h"
#include "PsAllParameterHandler.h"
#include "ScramblerKey.h"
#include "UserWaveToneGenerators.h"

#include "ToneFixtures.h"
#include "Watchdog.h"
#include "WaveFixtures.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "TestMain.h"

using namespace nuv::lodge::file;
using namespace nuv::test::tone;
using nuv::velk::data::ConvertLeft;
using nuv::velk::data::ConvertMix;
using nuv::velk::data::ConvertRight;
using nuv::velk::data::PsAllParameterHandler;
using nuv::velk::data::UserWaveZdrGenerator;
using nuv::velk::data::UserWaveZltGenerator;
using nuv::velk::data::UserWaveZtnGenerator;
using Error = AbstractFile::Error;

namespace {

// Works in place on its own copy, so the caller keeps the plain samples to compare with. Each call
// makes a new Encrypter, so no key state runs on from one wave to the next.
QByteArray scramble(QByteArray bytes)
{
    nuv::velk::data::Encrypter e(nuv::velk::data::scrambler::KeyIndex,
                                 nuv::velk::data::scrambler::KeyValue);
    e.generate(reinterpret_cast<unsigned char *>(bytes.data()), ulong(bytes.size()));
    return bytes;
}

quint32 zlibCrc(const QByteArray &b)
{
    // zlib returns a uLong, which is 64 bits wide on many platforms; the file field has 32. Empty
    // input gives 0.
    return quint32(::crc32(0L, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

struct Record
{
    // A plain number instead of the enum, since it goes into the data header as it stands.
    quint32 category;
    QByteArray bytes; // wave records: digest and scrambled samples
};

// A tone file put together by hand: header, data headers, body, extend data.
QByteArray craft(const char *tag, const QList<Record> &records, const QByteArray &extend,
                 const char *model = "K26")
{
    // Collected apart from the output because its checksum is stored in front of it.
    QByteArray body;
    QByteArray headers;
    for (const Record &r : records) {
        // Eight bytes for each record, category then size, both little endian: {3, "tone"} becomes
        // 03 00 00 00 04 00 00 00.
        nuv::test::putLe(headers, r.category, 4);
        nuv::test::putLe(headers, quint32(r.bytes.size()), 4);
        body += r.bytes;
    }
    // Offsets that the tests rely on: lead byte 0, tag 1 to 4, model 5 to 7, header format 8, CRC
    // 12, file version 16, record count 20, data headers from 24. The tag must have four
    // characters and the model three, as exactly that many are read from the pointers.
    QByteArray out(1, '\x01');
    out += QByteArray(tag, 4) + QByteArray(model, 3);
    nuv::test::putLe(out, 1, 4);
    nuv::test::putLe(out, zlibCrc(body), 4);
    nuv::test::putLe(out, 2, 4);
    nuv::test::putLe(out, quint32(records.size()), 4);
    return out + headers + body + extend;
}

Record wave(const QByteArray &samples)
{
    // The 16 bytes of 5A stand where the digest goes. The "valid" row expects such a record to
    // load, so no real digest is needed here.
    return {15, QByteArray(16, '\x5A') + scramble(samples)};
}

// The stored CRC made right for whatever the data headers say, as far as the file holds.
QByteArray setCrc(QByteArray file)
{
    // Counted in 64 bits, because a changed count times eight can pass the 32-bit range.
    const qint64 count = u32(file, 20);
    const qint64 start = 24 + 8 * count;
    // With the data headers running past the end there is no body to sum, so the CRC stays as it
    // was. This also keeps the loop below from reading sizes outside the file.
    if (start > file.size())
        return file;
    // The sum must not wrap: in the "sizes wrap" row FFFFFFF0 + 18 (hex) is 100000008, which 32
    // bits would turn into 8.
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i)
        total += u32(file, int(28 + 8 * i));
    QByteArray crc;
    // The announced total is cut to what the file holds. Bytes behind the body stay out of the
    // sum, so extend data does not change the CRC.
    nuv::test::putLe(crc, zlibCrc(file.mid(int(start), int(qMin(total, file.size() - start)))), 4);
    file.replace(12, 4, crc);
    return file;
}

// Announces a size of its own, as a file cut while it is read does.
class CutDevice : public QBuffer
{
public:
    // Reads deliver just the held bytes, while size() reports the announced number. That
    // difference separates a read error from a file that is simply short.
    CutDevice(const QByteArray &held, qint64 announced) : m_announced(announced) { setData(held); }
    qint64 size() const override { return m_announced; }

private:
    qint64 m_announced;
};

// Compares records, names and version, not extend data. A failed QCOMPARE returns from this helper
// alone, so the calling test runs on and should not build on a match.
void compareLoaded(const HvkFile &a, const HvkFile &b)
{
    // Has to come first, since the loop indexes both lists by the length of a.
    QCOMPARE(a.dataList().size(), b.dataList().size());
    for (int i = 0; i < a.dataList().size(); ++i) {
        QCOMPARE(a.dataList()[i].category, b.dataList()[i].category);
        QCOMPARE(a.dataList()[i].data, b.dataList()[i].data);
    }
    QCOMPARE(a.waveNames(), b.waveNames());
    QCOMPARE(a.fileVersion(), b.fileVersion());
}

} // namespace

// Q_OBJECT in a source file needs the moc output included after the class, as is done at the end.
// The test functions share one temporary folder, so names used in it must not clash.
class TestHvkFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_mono;
    QByteArray m_stereo;
    QString m_monoPath;
    QString m_stereoPath;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Feeds the inputs, lets the writer make the file and returns its bytes. The writer puts its
    // own extension on the name, so the result is read back under the base name plus getFileExt().
    QByteArray write(UserWaveToneGenerator &writer, const Inputs &in, const QString &name)
    {
        feed(writer, in);
        writer.generate(path(name));
        return readAll(path(QFileInfo(name).baseName() + writer.getFileExt()));
    }

    QByteArray melodyFile()
    {
        UserWaveZtnGenerator writer;
        return write(writer,
                     melodyTone({place(0, m_monoPath, QStringLiteral("Bell")),
                                 place(1, m_stereoPath, QStringLiteral("Pad"), ConvertRight)},
                                2),
                     QStringLiteral("melody"));
    }

private slots:
    void initTestCase()
    {
        m_mono = nuv::test::noise16(500, 1);
        // Two channels of 300 samples each, interleaved; roundTrip takes them apart again with
        // channelOf.
        m_stereo = nuv::test::noise16(2 * 300, 2);
        m_monoPath = path(QStringLiteral("mono.wav"));
        m_stereoPath = path(QStringLiteral("stereo.aif"));
        QVERIFY(nuv::test::writeFile(m_monoPath, nuv::test::wavFile(m_mono)));
        QVERIFY(nuv::test::writeFile(m_stereoPath, nuv::test::aiffFile(m_stereo, 2)));
    }

    void create()
    {
        QCOMPARE(HvkFile::create(PS::MELODY)->typeName(), QStringLiteral("Melody Tone File"));
        QCOMPARE(HvkFile::create(PS::DRUM)->extension(), QStringLiteral("ZDR"));
        QCOMPARE(HvkFile::create(PS::LAYERTONE)->typeName(), QStringLiteral("HexLayer Tone File"));
        // A bare tone has no file type of its own, so the result is null and callers must test for
        // it.
        QVERIFY(HvkFile::create(PS::TONE).isNull());
        const auto file = HvkFile::create(PS::LAYERTONE);
        // The length is given because the lead byte is not text. A new object's id names model
        // K48, though K26 files load too.
        QCOMPARE(file->makeFileId477(), QByteArray("\x01ZLTFK48", 8));
        QCOMPARE(file->fileVersion().toUInt(), 2u);
        QVERIFY(file->verifyData());
        // 32 is 8 + 3 * 8: the file version and record count, then eight bytes for each of three
        // records.
        QCOMPARE(file->dataHeaderSize(3), 32u);
    }

    void roundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("mono melody") << 0;
        QTest::newRow("stereo melody") << 1;
        QTest::newRow("drum") << 2;
        QTest::newRow("hex layer") << 3;
    }
    void roundTrip()
    {
        QFETCH(int, type);
        std::unique_ptr<UserWaveToneGenerator> writer;
        Inputs in;
        PS::Category category = PS::MELODY;
        // The stereo file is placed twice, once for each channel, so two wave files give three
        // wave records.
        const std::vector<WavePlacement> placements = {
                place(0, m_monoPath, QStringLiteral("Bell")),
                place(1, m_stereoPath, QStringLiteral("Pad"), ConvertLeft),
                place(2, m_stereoPath, QStringLiteral("Pad"), ConvertRight),
        };
        switch (type) {
        case 0:
            writer = std::make_unique<nuv::velk::data::UserWaveZtnGenerator>();
            in = melodyTone(placements, 3);
            break;
        case 1:
            writer = std::make_unique<nuv::velk::data::UserWaveStereoZtnGenerator>();
            in = melodyTone(placements, 3);
            break;
        case 2:
            writer = std::make_unique<nuv::velk::data::UserWaveZdrGenerator>();
            in = drumTone(placements, 3);
            category = PS::DRUM;
            break;
        default:
            writer = std::make_unique<nuv::velk::data::UserWaveZltGenerator>();
            in = melodyTone(placements, 3, PS::LAYERTONE);
            category = PS::LAYERTONE;
        }
        const Inputs kept = in;
        const QByteArray bytes = write(*writer, in, QStringLiteral("round"));
        const auto file = HvkFile::create(category);
        QCOMPARE(file->loadFromFile(path(QStringLiteral("round") + writer->getFileExt())),
                 Error::NoError);

        // Expected records in file order: tone, the file's own category, instruments or splits,
        // wave parameters, and the waves last.
        QList<QByteArray> expected;
        QList<quint32> categories;
        for (Category c : {PS::TONE, category, type == 2 ? PS::INST : PS::SPLIT, PS::WAVEPARAM})
            for (const auto &set : kept.map.at(c)) {
                expected << PsAllParameterHandler::psDataToBinary(set.data());
                categories << quint32(c);
            }
        // Plain samples are expected: loading has dropped the 16-byte digest and undone the
        // scrambling.
        expected << m_mono << nuv::test::channelOf(m_stereo, 0)
                 << nuv::test::channelOf(m_stereo, 1);
        categories << 15 << 15 << 15;
        const QList<ZarnFileBody> list = file->dataList();
        QCOMPARE(list.size(), expected.size());
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(quint32(list[i].category), categories[i]);
            QCOMPARE(list[i].data, expected[i]);
        }
        QCOMPARE(file->waveNames(), QStringList({"Bell/M", "Pad/L", "Pad/R"}));
        // Drum files hold the base drum between the body and the wave names. In the other two
        // types the names follow the body directly.
        if (type == 2) {
            QCOMPARE(file->extendData().size(), 1);
            QCOMPARE(file->extendData()[0].category, PS::DRUM);
            QCOMPARE(file->extendData()[0].data,
                     PsAllParameterHandler::psDataToBinary(kept.baseDrum.data()));
        } else {
            QVERIFY(file->extendData().isEmpty());
        }
        QCOMPARE(file->fileVersion().toUInt(), 2u);

        // The same file for the other model loads the same way.
        QByteArray k48 = bytes;
        // The model lies outside the checksummed body, so the CRC still holds.
        k48.replace(5, 3, "K48");
        const auto other = HvkFile::create(category);
        QCOMPARE(other->load(k48), Error::NoError);
        QCOMPARE(other->dataList().size(), list.size());
    }

    void errors_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("result");
        // 131 bytes: 24 of header, 16 of data headers, 4 for the tone, 16 + 64 for the wave and 7
        // for the name.
        const QByteArray valid = craft("ZTNF", {{3, "tone"}, wave(m_mono.left(64))}, "Bell/M\n");
        const int bodyStart = 24 + 16;
        auto changed = [&](int at, char to) {
            QByteArray f = valid;
            f[at] = to;
            return f;
        };
        QTest::newRow("valid") << valid << 0;
        QTest::newRow("lead byte 0") << changed(0, 0) << 6;
        // With both wrong the result is 3 and not 6, so the format error takes precedence over the
        // marker mismatch.
        QTest::newRow("lead byte 0 and wrong tag") << changed(1, 'X') << 3;
        QTest::newRow("tag byte") << changed(2, 'X') << 3;
        QTest::newRow("model K99") << craft("ZTNF", {}, {}, "K99") << 3;
        QTest::newRow("drum tag in a melody file") << craft("ZDRF", {}, {}) << 3;
        QTest::newRow("header format 0") << changed(8, 0) << 3;
        QTest::newRow("body byte") << changed(bodyStart + 1, 'X') << 3;
        QTest::newRow("stored crc") << changed(12, char(valid[12] ^ 1)) << 3;
        // Names lie behind the checksummed body, so "BellQM" loads without complaint.
        QTest::newRow("wave name") << changed(valid.size() - 3, 'Q') << 0;
        QTest::newRow("file version not checked") << setCrc(changed(16, 9)) << 0;
        QTest::newRow("cut in the body") << valid.left(bodyStart + 10) << 3;
        QTest::newRow("cut in the id") << valid.left(5) << 3;
        QTest::newRow("empty") << QByteArray() << 3;
        QTest::newRow("no data") << craft("ZTNF", {}, {}) << 0;
        // A wave record is its digest and at least one sample.
        QTest::newRow("wave record of one sample")
                << craft("ZTNF", {{15, QByteArray(18, 1)}}, {}) << 0;
        QTest::newRow("wave record of a digest and a byte")
                << craft("ZTNF", {{15, QByteArray(17, 1)}}, {}) << 3;
        QTest::newRow("wave record without samples")
                << craft("ZTNF", {{15, QByteArray(16, 1)}}, {}) << 3;
        // Subtracting the 16 digest bytes from 15 in unsigned numbers would give a huge sample
        // length, so the size has to be tested before it is used.
        QTest::newRow("wave record of 15 bytes")
                << craft("ZTNF", {{15, QByteArray(15, 1)}}, {}) << 3;
        QByteArray past = valid;
        nuv::test::putLe(past, 0, 0);
        // The count is 0FFFFFFF; 24 + 8 * count is 2147483664, just above the largest signed
        // 32-bit number.
        past.replace(20, 4, QByteArray("\xFF\xFF\xFF\x0F", 4));
        QTest::newRow("count past the end") << past << 3;
        QByteArray huge = craft("ZTNF", {{3, "tone"}}, {});
        // The CRC is made right over the four bytes present, so the refusal must come from the
        // size.
        huge.replace(28, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
        QTest::newRow("size past the end") << setCrc(huge) << 3;
        QByteArray two = craft("ZTNF", {{3, "tone"}, {5, "melo"}}, {});
        // Wrapped to 32 bits the two sizes sum to 8, exactly the length of "tone" and "melo", and
        // the CRC over those bytes is right. A reader has to sum in 64 bits to notice.
        two.replace(28, 4, QByteArray("\xF0\xFF\xFF\xFF", 4));
        two.replace(36, 4, QByteArray("\x18\x00\x00\x00", 4)); // sizes sum past 32 bits
        QTest::newRow("sizes wrap in 32 bits") << setCrc(two) << 3;
    }
    void errors()
    {
        QFETCH(QByteArray, file);
        HvkMelodyFile melody;
        QTEST(int(melody.load(file)), "result");
        // Read from a device record by record, the file gives what its image gives.
        QBuffer device;
        // Left closed on purpose: loadFromFile opens the device itself. Its size is honest, so a
        // cut image is a format error here and not a read error.
        device.setData(file);
        HvkMelodyFile read;
        QTEST(int(read.loadFromFile(&device)), "result");
        compareLoaded(read, melody);
    }

    void fileCutWhileReadIsAReadError_data()
    {
        QTest::addColumn<int>("held");
        const int size = craft("ZTNF", {{3, "tone"}, wave(m_mono.left(64))}, "Bell/M\n").size();
        QTest::newRow("in the header") << 12;
        QTest::newRow("in the data headers") << 30;
        // The wave record starts at 24 + 16 + 4 = 44. Its digest reaches to 59 and the samples
        // follow, so 52 bytes end in the digest and 80 in the samples.
        QTest::newRow("in a wave's digest") << 24 + 16 + 4 + 8;
        QTest::newRow("in a wave's samples") << 24 + 16 + 4 + 16 + 20;
        QTest::newRow("in the wave names") << size - 2;
        QTest::newRow("whole") << size;
    }
    void fileCutWhileReadIsAReadError()
    {
        QFETCH(int, held);
        const QByteArray valid = craft("ZTNF", {{3, "tone"}, wave(m_mono.left(64))}, "Bell/M\n");
        CutDevice device(valid.left(held), valid.size());
        HvkMelodyFile file;
        QCOMPARE(file.loadFromFile(&device),
                 held == valid.size() ? Error::NoError : Error::ReadError);
        // The load must close what it opened, after an error as well as after success.
        QVERIFY(!device.isOpen());
    }

    void missingFile()
    {
        HvkMelodyFile melody;
        QCOMPARE(melody.loadFromFile(path(QStringLiteral("none.ztn"))), Error::ReadError);
    }

    // A FIFO or a folder at the name of a data file: a read error at once, nobody waits
    // for a writer. Every data file of the editors is read this way.
    void anythingButARegularFileIsAReadErrorAtOnce()
    {
        const QString pipe = path(QStringLiteral("Pipe.ztn"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        // Declared before the watchdog and so destroyed after it: the pipe still exists while the
        // watchdog may act, even when a check returns early.
        const auto removePipe = qScopeGuard([&pipe] { QFile::remove(pipe); });
        // Should the load wait in its open, a writer lets it go.
        nuv::test::Watchdog watchdog([&pipe] {
            // Opening a FIFO for reading blocks until a writer opens it. Closing again at once
            // then leaves the reader with an end of file.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY);
            if (fd >= 0)
                ::close(fd);
        });
        HvkMelodyFile melody;
        QCOMPARE(melody.loadFromFile(pipe), Error::ReadError);
        QVERIFY(!watchdog.fired());
        // Stopped once the pipe has been dealt with: without a reader, its own blocking open for
        // writing would wait.
        watchdog.stop();
        const QString folder = path(QStringLiteral("Folder.ztn"));
        QVERIFY(QDir().mkpath(folder));
        QCOMPARE(melody.loadFromFile(folder), Error::ReadError);
    }

    // Checks in the header and the checksum come before the list is touched, but a bad record is
    // found later. An error from load is therefore no proof that the old records are still there.
    void rejectedFileLeavesObjectUnchanged()
    {
        HvkMelodyFile melody;
        QCOMPARE(melody.load(melodyFile()), Error::NoError);
        const QList<ZarnFileBody> before = melody.dataList();
        QByteArray bad = melodyFile();
        bad[0] = 0;
        QCOMPARE(melody.load(bad), Error::MarkerMismatch);
        QCOMPARE(melody.dataList().size(), before.size());
        QCOMPARE(melody.waveNames().size(), 2);
        // A body whose checksum fails leaves the records where they were; one that passes
        // it keeps the records taken before a refused one.
        QByteArray badCrc = craft("ZTNF", {{3, "tone"}, {15, QByteArray(16, 1)}}, {});
        badCrc[12] = char(badCrc[12] ^ 1);
        QCOMPARE(melody.load(badCrc), Error::FormatError);
        QCOMPARE(melody.dataList().size(), before.size());
        QCOMPARE(melody.load(craft("ZTNF", {{3, "tone"}, {15, QByteArray(16, 1)}}, {})),
                 Error::FormatError);
        // The old list is gone: "tone" was taken before the wave record without samples was
        // refused.
        QCOMPARE(melody.dataList().size(), 1);
        QCOMPARE(melody.dataList()[0].data, QByteArray("tone"));
    }

    // With no records the body is empty, its CRC is 0 and extend data begins right behind the
    // count. All 100 bytes go to the base drum, so no names are left.
    void emptyDataStartsExtendAt24()
    {
        const QByteArray file = craft("ZDRF", {}, QByteArray(100, 'd'));
        QCOMPARE(u32(file, 12), 0u);
        HvkDrumFile drum;
        QCOMPARE(drum.load(file), Error::NoError);
        QVERIFY(drum.dataList().isEmpty());
        QCOMPARE(drum.extendData().size(), 1);
        QCOMPARE(drum.extendData()[0].data, QByteArray(100, 'd')); // short base drum
        QVERIFY(drum.waveNames().isEmpty());
    }

    void waveNames_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("names");
        // A line feed ends a name and does not begin another, so the last one adds no empty entry.
        QTest::newRow("line feeds") << QByteArray("A/M\nB/L\n") << QStringList {"A/M", "B/L"};
        QTest::newRow("crlf") << QByteArray("A/M\r\nB/L\r\n") << QStringList {"A/M", "B/L"};
        QTest::newRow("unterminated") << QByteArray("A/M\nB/L") << QStringList {"A/M", "B/L"};
        // The empty entry stays, so the names after it keep their index.
        QTest::newRow("empty line inside")
                << QByteArray("A/M\n\nB/L\n") << QStringList {"A/M", "", "B/L"};
        QTest::newRow("empty") << QByteArray() << QStringList {};
        QTest::newRow("utf-8") << QStringLiteral("Flöte/R\n").toUtf8() << QStringList {"Flöte/R"};
    }
    void waveNames()
    {
        QFETCH(QByteArray, text);
        HvkLayerToneFile file;
        QCOMPARE(file.load(craft("ZLTF", {}, text)), Error::NoError);
        QTEST(file.waveNames(), "names");
    }

    void setDataListKeepsTheCategoryOrder()
    {
        HvkMelodyFile file;
        // Just t1 and m remain: the split arrives ahead of the melody record and t2 after it, both
        // out of file order.
        file.setDataList({{PS::TONE, "t1"}, {PS::SPLIT, "s"}, {PS::MELODY, "m"}, {PS::TONE, "t2"}});
        const QList<ZarnFileBody> list = file.dataList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].data, QByteArray("t1"));
        QCOMPARE(list[1].data, QByteArray("m"));
        QCOMPARE(file.concatData(), QByteArray("t1m"));
        QByteArray saved;
        QCOMPARE(file.save(saved), Error::NoError);
        QCOMPARE(saved.size(), 16 + 8 + 16 + 3);
        // Data set by hand on a new object brings no id along: the lead byte and model are saved
        // as zeros, unlike what makeFileId477 gives.
        QCOMPARE(saved.left(8), QByteArray("\0ZTNF\0\0\0", 8));
        QCOMPARE(u32(saved, 20), 2u);
    }

    void mutationsOnlyGiveKnownResults()
    {
        UserWaveZdrGenerator drumWriter;
        UserWaveZltGenerator hexWriter;
        const QList<QPair<PS::Category, QByteArray>> files = {
                {PS::MELODY, melodyFile()},
                {PS::DRUM, write(drumWriter, drumTone({place(0, m_monoPath, "K")}, 1), "mut")},
                {PS::LAYERTONE,
                 write(hexWriter, melodyTone({place(0, m_monoPath, "H")}, 1, PS::LAYERTONE),
                       "mut")},
        };
        // The fixed seed makes each run try the same mutations, so a failure can be repeated.
        QRandomGenerator rng(99);
        for (const auto &entry : files) {
            // One object takes all the mutations, so each load also starts from whatever the one
            // before left behind.
            const auto file = HvkFile::create(entry.first);
            QCOMPARE(file->load(entry.second), Error::NoError);
            for (int round = 0; round < 1500; ++round) {
                QByteArray m = entry.second;
                const int at = int(rng.bounded(quint32(m.size())));
                switch (rng.bounded(4)) {
                case 0: // flip a bit, mostly in the headers
                {
                    // Odd rounds hit the whole file, even rounds the first 64 bytes, where the
                    // header and data headers are.
                    const int i = round % 2 ? at : at % 64;
                    m[i] = char(m[i] ^ char(1 << rng.bounded(8)));
                } break;
                case 1:
                    m.truncate(at);
                    break;
                case 2:
                    // One to eight equal bytes, as the upper bound is excluded; everything behind
                    // them shifts.
                    m.insert(at, QByteArray(int(rng.bounded(1, 9)), char(rng.bounded(256))));
                    break;
                default: // a changed count or size with the CRC made right
                    // Bytes 20 to 35 cover the count, the first data header and the category of
                    // the second.
                    m[20 + int(rng.bounded(16))] = char(rng.bounded(256));
                    m = setCrc(m);
                }
                const int result = file->load(m);
                // Success, format error or marker mismatch. A read error has no place here, since
                // the image is loaded from memory.
                QVERIFY2(result == 0 || result == 3 || result == 6,
                         qPrintable(QString::number(result)));
            }
        }
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestHvkFile)
#include "tst_hvkfile.moc"
