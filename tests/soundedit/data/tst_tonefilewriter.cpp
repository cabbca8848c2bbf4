/*
 * Builds small tones in memory with the fixtures, lets the tone file writers put them on disk, and
 * checks the result byte for byte or checks the refusal. The usual path is melodyTone or drumTone,
 * then feed, generate, readAll and parse; expected values come from zlib, Qt's MD5 and the input
 * containers. The containers are shared pointers that generate renumbers in place, so a test that
 * looks at them afterwards sees the rewritten references. Failures arrive as exceptions, which
 * generateCode turns into integers. Recordings written once by initTestCase serve several tests,
 * so a test that spoils a wave writes one of its own.
 */
#include "Encrypter.h"
#include "PsAllParameterHandler.h"
#include "PsStructSizeHandler.h"
#include "ScramblerKey.h"
#include "UserWaveToneGenerators.h"

#include "FileSizeLimit.h"
#include "ToneFixtures.h"
#include "WaveFixtures.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>
#include "TestMain.h"

using namespace nuv::velk::data;
using namespace nuv::test::tone;
using nuv::test::channelOf;
using nuv::test::noise16;
using nuv::test::wavFile;
using nuv::test::writeFile;

namespace {

// Works on its own copy: data() detaches the by-value array, so the in-place generate leaves the
// caller's record as it was. A new Encrypter per call starts from the same key index and value, so
// no state is carried from one wave to the next.
QByteArray unscramble(QByteArray samples)
{
    Encrypter e(scrambler::KeyIndex, scrambler::KeyValue);
    e.generate(reinterpret_cast<unsigned char *>(samples.data()), ulong(samples.size()));
    return samples;
}

// A second computation through zlib, starting from its initial value 0, so the writer's checksum
// is not checked against itself.
quint32 zlibCrc(const QByteArray &b)
{
    return quint32(::crc32(0L, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

// Rebuilds the MD5 stored ahead of a wave: the plain samples, then four bytes of position, one of
// original key and two of pitch. The 6000 bytes of m_monoSamples thus hash as 6007. Pitch bits
// above the low 16 do not count, and two equal waves at different positions get different digests.
QByteArray expectedDigest(const QByteArray &samples, quint32 position, int originalKey,
                          quint32 pitch)
{
    QByteArray b = samples;
    nuv::test::putLe(b, position, 4);
    b.append(char(originalKey));
    nuv::test::putLe(b, pitch & 0xFFFF, 2);
    return QCryptographicHash::hash(b, QCryptographicHash::Md5);
}

// Returns -1 when generate succeeds, a value apart from the codes 0, 1 and 2 that the tests
// expect. Exceptions of another type pass through and fail the test.
int generateCode(UserWaveToneGenerator &writer, const QString &path)
{
    try {
        writer.generate(path);
    } catch (const UserWaveToneGenerator::generate_error &e) {
        return e.code();
    }
    return -1;
}

} // namespace

// The tests share m_dir, so each picks output names that do not collide with another's. Tests that
// count directory entries use a QTemporaryDir of their own instead.
class TestToneFileWriter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QByteArray m_monoSamples;
    // Interleaved 16-bit left and right samples: 2000 frames, 8000 bytes, 4000 for one channel.
    QByteArray m_stereoFrames;
    QString m_mono;
    QString m_mono2;
    QString m_stereo;
    // Same samples as m_mono under a 48000 Hz header; the file test expects them stored unchanged,
    // so the writer must not resample.
    QString m_rate48k;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Qt Test runs this once before the first test, so the paths below are set by the time a
    // placement names them.
    void initTestCase()
    {
        m_monoSamples = noise16(3000, 1);
        m_stereoFrames = noise16(2 * 2000, 2);
        m_mono = path(QStringLiteral("Bell_001.wav"));
        m_mono2 = path(QStringLiteral("Bass.wav"));
        m_stereo = path(QStringLiteral("Pad.wav"));
        m_rate48k = path(QStringLiteral("Fast.wav"));
        QVERIFY(writeFile(m_mono, wavFile(m_monoSamples)));
        // AIFF bytes under a .wav name: the drum in renumbering loads this file, so the format has
        // to be told from the content.
        QVERIFY(writeFile(m_mono2, nuv::test::aiffFile(noise16(1000, 3))));
        QVERIFY(writeFile(m_stereo, wavFile(m_stereoFrames, 2)));
        QVERIFY(writeFile(m_rate48k, wavFile(m_monoSamples, 1, 48000)));
    }

    // Checks the whole layout of one file in the order it is stored: identification, counts,
    // record table, parameter sets, checksum, waves, names.
    void melodyFileFieldByField()
    {
        // Wave indices are given as 1, 0, 2 on purpose; the expected order in the file comes from
        // the index, not from the order of placing.
        const std::vector<WavePlacement> placements = {
                place(1, m_stereo, QStringLiteral("Pad"), ConvertRight),
                place(0, m_mono, QStringLiteral("Bell"), ConvertMix),
                place(2, m_rate48k, QStringLiteral("Fast ü"), ConvertLeft),
        };
        const Inputs in = melodyTone(placements, 3);
        // Taken before generate, to show at the end that it puts back the numbers of the wave
        // parameter sets.
        const std::vector<int> numbersBefore
                = {in.map.at(PS::WAVEPARAM)[0]->psNumber(), in.map.at(PS::WAVEPARAM)[1]->psNumber(),
                   in.map.at(PS::WAVEPARAM)[2]->psNumber()};
        UserWaveZtnGenerator writer;
        feed(writer, in);
        // The given name ends in .wav and the file is read back as Melody.ztn, so a wave's
        // extension is exchanged, not kept.
        writer.generate(path(QStringLiteral("Melody.wav")));
        const QByteArray file = readAll(path(QStringLiteral("Melody.ztn")));
        const Parsed p = parse(file);

        // The explicit length of 8 counts the lead byte 1 together with the seven letters and
        // digits.
        QCOMPARE(p.fileId, QByteArray("\x01ZTNFK26", 8));
        QCOMPARE(p.headerFormat, 1u);
        QCOMPARE(p.version, 2u);
        // One tone, one melody, three splits, three wave parameter sets and three waves make 11
        // records.
        QCOMPARE(p.count, 1u + 1u + 3u + 3u + 3u);
        // Record categories in file order. Sets come grouped by category and the waves, category
        // 15, come last, which is why wave k is record 8 + k below.
        const std::vector<quint32> categories = {3, 5, 12, 12, 12, 14, 14, 14, 15, 15, 15};
        const std::vector<QSharedPointer<PsDataContainer>> sets = {
                in.map.at(PS::TONE)[0],      in.map.at(PS::MELODY)[0],
                in.map.at(PS::SPLIT)[0],     in.map.at(PS::SPLIT)[1],
                in.map.at(PS::SPLIT)[2],     in.map.at(PS::WAVEPARAM)[0],
                in.map.at(PS::WAVEPARAM)[1], in.map.at(PS::WAVEPARAM)[2],
        };
        for (std::size_t i = 0; i < categories.size(); ++i)
            QCOMPARE(p.headers[i].first, categories[i]);
        // The first eight records are parameter sets. Their images are taken from the input
        // containers after generate, so they already hold the renumbered references that were
        // written.
        for (std::size_t i = 0; i < sets.size(); ++i) {
            QCOMPARE(p.headers[i].second, PsStructSizeHandler::get(sets[i]->category()));
            QCOMPARE(p.records[i], PsAllParameterHandler::psDataToBinary(sets[i].data()));
        }
        // Checks the stored checksum against zlib first, then the getter against the stored one; a
        // mistake common to writer and getter would still show in the first line.
        QCOMPARE(p.crc, zlibCrc(p.body));
        QCOMPARE(writer.getCRC32(), p.crc);

        // Waves in ascending index, each digest over its samples and its set's position.
        const QByteArray expectedSamples[]
                = {m_monoSamples, channelOf(m_stereoFrames, 1), m_monoSamples};
        for (int k = 0; k < 3; ++k) {
            // Eight parameter sets, records 0 to 7, come before the waves.
            const QByteArray &record = p.records[8 + std::size_t(k)];
            // A wave record is a 16-byte digest followed by the samples: 6016 bytes for wave 0,
            // and 4016 for wave 1, which is a single channel of the stereo file.
            QCOMPARE(p.headers[8 + std::size_t(k)].second, quint32(expectedSamples[k].size() + 16));
            // Only what follows the digest is scrambled; the next check compares the first 16
            // bytes as they stand, against a digest of the plain samples.
            QCOMPARE(unscramble(record.mid(16)), expectedSamples[k]);
            QCOMPARE(
                    record.left(16),
                    expectedDigest(expectedSamples[k], quint32(k), 60 + k, quint32(0x100 * k + 7)));
        }
        // One line per wave in index order, so Bell comes first although Pad was placed first. The
        // letter after the slash tells the chosen channel, and the text is UTF-8.
        QCOMPARE(p.extend, QStringLiteral("Bell/M\nPad/R\nFast ü/L\n").toUtf8());
        // The wave sets have their numbers back.
        for (int k = 0; k < 3; ++k)
            QCOMPARE(in.map.at(PS::WAVEPARAM)[std::size_t(k)]->psNumber(),
                     numbersBefore[std::size_t(k)]);
    }

    // References to user sets start at userTop, T in the notes below. Generate replaces such a
    // number by T plus its rank among the distinct numbers referred to, which closes gaps, and it
    // does so in the containers that were fed in.
    void renumbering()
    {
        // Melody: timbre T+4 -> T; splits T+9.. -> T..; preset numbers stay.
        Inputs in = melodyTone({place(0, m_mono, QStringLiteral("a"))}, 1);
        const ContainerPtr melody = in.map.at(PS::MELODY)[0];
        // T+7 and T+3 rank second and first, so they become T+1 and T: the rank follows the
        // number, not the block that holds it.
        melody->setData(userTop(PS::SPLIT) + 7, 4, {0}, 0, false);
        melody->setData(userTop(PS::SPLIT) + 3, 4, {1}, 0, false);
        // 5 lies below userTop, so it names a preset and must come through unchanged.
        melody->setData(5u, 4, {2}, 0, false);
        const ContainerPtr split = in.map.at(PS::SPLIT)[0];
        // Sixteen blocks alternate between two numbers, T+40 and T+50. Repeated numbers count once
        // in the ranking, so the result is T and T+1, not T to T+15.
        for (ushort b = 0; b < 16; ++b)
            split->setData(userTop(PS::WAVEPARAM) + (b % 2 ? 50 : 40), 31, {b}, 0, false);
        UserWaveZtnGenerator writer;
        feed(writer, in);
        writer.generate(path(QStringLiteral("renumber.ztn")));
        const ContainerPtr tone = in.map.at(PS::TONE)[0];
        // Both tone fields refer to the same melody set and have to be rewritten together; one
        // left at the old number would point at nothing in the file.
        QCOMPARE(tone->getDataAsPsValue(2, {}, 0), userTop(PS::MELODY));
        QCOMPARE(tone->getDataAsPsValue(20, {}, 0), userTop(PS::MELODY));
        QCOMPARE(melody->getDataAsPsValue(4, {0}, 0), userTop(PS::SPLIT) + 1);
        QCOMPARE(melody->getDataAsPsValue(4, {1}, 0), userTop(PS::SPLIT));
        QCOMPARE(melody->getDataAsPsValue(4, {2}, 0), 5u);
        for (ushort b = 0; b < 16; ++b)
            QCOMPARE(split->getDataAsPsValue(31, {b}, 0), userTop(PS::WAVEPARAM) + (b % 2 ? 1 : 0));

        // Hex layer: six oscillators on one split end on T.
        Inputs hex = melodyTone({place(0, m_mono, QStringLiteral("a"))}, 1, PS::LAYERTONE);
        const ContainerPtr layers = hex.map.at(PS::LAYERTONE)[0];
        for (ushort b = 0; b < 6; ++b)
            layers->setData(userTop(PS::SPLIT) + 2, 1, {b}, 0, false);
        UserWaveZltGenerator hexWriter;
        feed(hexWriter, hex);
        hexWriter.generate(path(QStringLiteral("renumber.zlt")));
        for (ushort b = 0; b < 6; ++b)
            QCOMPARE(layers->getDataAsPsValue(1, {b}, 0), userTop(PS::SPLIT));
        // With a hex layer tone, field 2 counts in the number range of LAYERTONE instead of
        // MELODY, so the writer has to pick the base by the kind of tone.
        QCOMPARE(hex.map.at(PS::TONE)[0]->getDataAsPsValue(2, {}, 0), userTop(PS::LAYERTONE));

        // Drum: instruments T+3, T+4 -> T, T+1; instrument waves -> T, T+1.
        Inputs drum = drumTone(
                {place(0, m_mono, QStringLiteral("k")), place(1, m_mono2, QStringLiteral("s"))}, 2);
        UserWaveZdrGenerator drumWriter;
        feed(drumWriter, drum);
        drumWriter.generate(path(QStringLiteral("renumber.zdr")));
        const ContainerPtr drumSet = drum.map.at(PS::DRUM)[0];
        // Two drum keys with different instruments keep their order after renumbering; the wave
        // reference inside the second instrument is followed as well, one level further down.
        QCOMPARE(drumSet->getDataAsPsValue(29, {36, 0}, 0), userTop(PS::INST));
        QCOMPARE(drumSet->getDataAsPsValue(29, {37, 0}, 0), userTop(PS::INST) + 1);
        QCOMPARE(drum.map.at(PS::INST)[1]->getDataAsPsValue(1, {}, 0), userTop(PS::WAVEPARAM) + 1);
        QCOMPARE(drum.map.at(PS::TONE)[0]->getDataAsPsValue(20, {}, 0), userTop(PS::DRUM));
    }

    // Fed with equal inputs, both writers must produce identical bytes.
    void monoAndStereoWritersAgree()
    {
        const std::vector<WavePlacement> placements
                = {place(0, m_stereo, QStringLiteral("p"), ConvertLeft),
                   place(1, m_stereo, QStringLiteral("p"), ConvertRight)};
        UserWaveZtnGenerator mono;
        UserWaveStereoZtnGenerator stereo;
        // The input is built twice because a writer changes the containers it is fed; sharing one
        // set would hand the second writer numbers that are already rewritten.
        feed(mono, melodyTone(placements, 2));
        feed(stereo, melodyTone(placements, 2));
        mono.generate(path(QStringLiteral("m_x.ztn")));
        stereo.generate(path(QStringLiteral("s_x.ztn")));
        const QByteArray a = readAll(path(QStringLiteral("m_x.ztn")));
        // Two empty arrays would compare equal, so the first file must be shown to have content
        // before the comparison means something.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, readAll(path(QStringLiteral("s_x.ztn"))));
        // Two channels of one stereo file: two records of half the data each.
        const Parsed p = parse(a);
        // 8000 bytes of frames halve to 4000 for a channel, plus the 16-byte digest: 4016 for both
        // records.
        QCOMPARE(p.headers[p.headers.size() - 1].second, quint32(m_stereoFrames.size() / 2 + 16));
        QCOMPARE(p.headers[p.headers.size() - 2].second, quint32(m_stereoFrames.size() / 2 + 16));
        QCOMPARE(p.extend, QByteArray("p/L\np/R\n"));
    }

    // Two placements in different splits use wave index 0. The data must be written once, with one
    // parameter set and one name line for it.
    void sharedWaveIndexIsStoredOnce()
    {
        std::vector<WavePlacement> placements = {place(0, m_mono, QStringLiteral("first")),
                                                 place(0, m_mono, QStringLiteral("second"))};
        placements[1].splitIndex = 1;
        UserWaveZtnGenerator writer;
        feed(writer, melodyTone(placements, 1));
        writer.generate(path(QStringLiteral("shared.ztn")));
        const Parsed p = parse(readAll(path(QStringLiteral("shared.ztn"))));
        QCOMPARE(p.headers.back().first, 15u);
        // A 14 straight before the last 15 shows that a single wave record follows the parameter
        // sets.
        QCOMPARE(p.headers[p.headers.size() - 2].first, 14u);
        QCOMPARE(p.extend, QByteArray("first/M\n")); // the first placement names it
    }

    // A recording broken off after it was placed fails the save, as a wave that no
    // longer passes inspection does: its missing tail is not written as silence.
    void shortDataChunkFailsTheSave_data()
    {
        QTest::addColumn<int>("channels");
        QTest::newRow("mono") << 1;
        QTest::newRow("stereo") << 2;
    }
    void shortDataChunkFailsTheSave()
    {
        QFETCH(int, channels);
        const QByteArray data = noise16(500 * channels, 21);
        const QString cut = path(QStringLiteral("cut.wav"));
        // The header is built for the whole data before the cut, so it promises more bytes than
        // the file holds.
        QVERIFY(writeFile(cut, nuv::test::cutShort(wavFile(data, quint16(channels)), 600)));
        UserWaveZtnGenerator writer;
        feed(writer, melodyTone({place(0, cut, QStringLiteral("Cut"), ConvertLeft)}, 1));
        QCOMPARE(generateCode(writer, path(QStringLiteral("cut.ztn"))), 1);
        // A failed save must not leave a partial file under the target name either.
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cut.ztn"))));
    }

    void drumExtendData()
    {
        Inputs in = drumTone({place(0, m_mono, QStringLiteral("Kick"))}, 1);
        UserWaveZdrGenerator writer;
        feed(writer, in);
        // The last dot of a.b.c does not start a known extension, so .zdr is added and nothing is
        // taken off.
        writer.generate(path(QStringLiteral("a.b.c")));
        const QByteArray file = readAll(path(QStringLiteral("a.b.c.zdr")));
        const Parsed p = parse(file);
        QCOMPARE(p.fileId, QByteArray("\x01ZDRFK26", 8));
        // For a drum the extend part opens with the image of the base drum, 21272 bytes, and the
        // name lines follow directly. A reader has to skip that fixed size to find the names.
        const QByteArray image = PsAllParameterHandler::psDataToBinary(in.baseDrum.data());
        QCOMPARE(image.size(), 21272);
        QCOMPARE(p.extend, image + "Kick/M\n");
        QCOMPARE(p.crc, zlibCrc(p.body));
    }

    void noPlacements()
    {
        UserWaveZltGenerator writer;
        feed(writer, melodyTone({}, 0, PS::LAYERTONE));
        writer.generate(path(QStringLiteral("empty.zlt")));
        const QByteArray file = readAll(path(QStringLiteral("empty.zlt")));
        const Parsed p = parse(file);
        QCOMPARE(p.fileId, QByteArray("\x01ZLTFK26", 8));
        QCOMPARE(p.count, 2u);
        QVERIFY(p.extend.isEmpty());
        // 24 bytes of fixed header (8 of id and four 4-byte fields), two table entries of 8 bytes,
        // then the two set images of 416 and 548 bytes: 1004 in total.
        QCOMPARE(file.size(), 24 + 16 + 416 + 548);
    }

    // A tone file is replaced whole or not at all: a protected file stays, a link at the
    // name is replaced rather than written through, a cut write keeps the old file.
    void replacedWhole_data()
    {
        // The code column uses generateCode's values: -1 for a save that goes through, 1 for one
        // that is refused or fails midway.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("write-protected") << "protected" << 1;
        QTest::newRow("link at the name") << "link" << -1;
        QTest::newRow("cut write") << "cut" << 1;
    }
    void replacedWhole()
    {
        QFETCH(QString, kind);
        QFETCH(int, code);
        // A directory of its own, so that the count of entries at the end reveals a leftover
        // temporary file.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Tone.ztn"));
        const QString outside = dir.filePath(QStringLiteral("outside"));
        const QByteArray old("old tone");
        QVERIFY(writeFile(kind == QLatin1String("link") ? outside : target, old));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(outside, target));
        // On POSIX systems a rename asks for write permission on the folder, not on the file it
        // replaces, so replacing by rename alone would ignore this protection. The expected code 1
        // requires the writer to honour it.
        if (kind == QLatin1String("protected"))
            QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));
        UserWaveZtnGenerator writer;
        feed(writer, melodyTone({place(0, m_mono, QStringLiteral("Bell"))}, 1));
        // Neither a thrown code nor the -1 of success, so a result that was not assigned cannot
        // pass for one.
        int result = -2;
        {
            // The limit lives just for this block. It must be lifted before results are compared,
            // as the test's own log may go to a file too.
            const nuv::test::FileSizeLimit limit(kind == QLatin1String("cut") ? 100 : RLIM_INFINITY);
            result = generateCode(writer, target);
        }
        QCOMPARE(result, code);
        if (kind == QLatin1String("link")) {
            // The link itself gives way to a regular file, and the file it pointed to keeps its
            // old content.
            QVERIFY(!QFileInfo(target).isSymLink());
            const Parsed p = parse(readAll(target));
            QCOMPARE(p.crc, zlibCrc(p.body));
            QCOMPARE(readAll(outside), old);
        } else {
            QCOMPARE(readAll(target), old);
        }
        // Hidden entries are counted too, since a temporary file may start with a dot. The link
        // row has two files, the new tone and the one the link pointed to.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 kind == QLatin1String("link") ? 2 : 1);
    }

    // Names that differ after a dot are different tones: none may land in another's file.
    void outputName_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        // The rule under test: a final wave or tone file extension, in upper or lower case, is
        // exchanged for the writer's own; whatever else follows a dot belongs to the name and
        // stays.
        QTest::newRow("no dot") << "Piano v1" << "Piano v1.ztn";
        QTest::newRow("dot") << "Piano v1.2" << "Piano v1.2.ztn";
        QTest::newRow("several dots") << "Strings.old.new" << "Strings.old.new.ztn";
        QTest::newRow("a wave's path") << "My.tone.wav" << "My.tone.ztn";
        QTest::newRow("an AIFF's path") << "Kick.AIFF" << "Kick.ztn";
        QTest::newRow("a tone file's path") << "Bell.ztn" << "Bell.ztn";
        QTest::newRow("another type's tone file") << "Kit.zdr" << "Kit.ztn";
        QTest::newRow("foreign letters") << "ピアノ音色 Ré" << "ピアノ音色 Ré.ztn";
        // Here the extension would be the whole name, and taking it off would leave nothing, so it
        // is kept.
        QTest::newRow("hidden wave") << ".wav" << ".wav.ztn";
        // Within the file systems' 255 bytes, the extension whole.
        QTest::newRow("long name") << QString(260, QLatin1Char('p'))
                                   << QString(251, QLatin1Char('p')) + ".ztn";
        // The limit counts bytes, not letters: 255 less 4 for .ztn leaves 251, which holds 83
        // letters of three bytes (249). An 84th would make 256 with the extension, and no letter
        // may be split.
        QTest::newRow("long name of three-byte letters")
                << QString(90, QChar(0x30D4)) << QString(83, QChar(0x30D4)) + ".ztn";
    }
    void outputName()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QTemporaryDir dir;
        UserWaveZtnGenerator writer;
        feed(writer, melodyTone({}, 0));
        writer.generate(dir.filePath(given));
        // Comparing the complete listing shows both the right name and that no second file was
        // made.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {written});
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        // Code 2 stands for inputs that do not fit together, 1 for a wave that cannot be used, and
        // 0 for an output that cannot be created.
        QTest::newRow("no containers") << "empty" << 2;
        QTest::newRow("wave without parameter set") << "noWaveParam" << 2;
        QTest::newRow("drum without base drum") << "noBaseDrum" << 2;
        QTest::newRow("folder missing") << "noFolder" << 0;
        QTest::newRow("wave gone since the drop") << "waveGone" << 1;
        QTest::newRow("wave too long now") << "waveTooLong" << 1;
        QTest::newRow("wave emptied") << "waveEmpty" << 1;
        QTest::newRow("AIFF wave emptied") << "aiffEmpty" << 1;
        QTest::newRow("channel without a letter") << "badChannel" << 1;
    }
    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QString, kind);
        const QString gone = path(QStringLiteral("gone.wav"));
        const QString tooLong = path(QStringLiteral("long.wav"));
        // Written anew for each row, because earlier rows remove or overwrite them and the
        // directory is shared. They have to be valid while the placements are made; the damage is
        // done afterwards.
        QVERIFY(writeFile(gone, wavFile(m_monoSamples)));
        QVERIFY(writeFile(tooLong, wavFile(m_monoSamples)));
        std::unique_ptr<UserWaveToneGenerator> writer;
        Inputs in;
        if (kind == QLatin1String("noBaseDrum")) {
            writer = std::make_unique<UserWaveZdrGenerator>();
            in = drumTone({}, 0);
            in.baseDrum.reset();
        } else {
            writer = std::make_unique<UserWaveZtnGenerator>();
            in = melodyTone({place(0, m_mono, QStringLiteral("a")),
                             place(1, gone, QStringLiteral("b")),
                             place(2, tooLong, QStringLiteral("c"))},
                            3);
        }
        if (kind == QLatin1String("empty"))
            in.map.clear();
        // Leaves two parameter sets for three placed waves.
        if (kind == QLatin1String("noWaveParam"))
            in.map[PS::WAVEPARAM].pop_back();
        if (kind == QLatin1String("waveGone"))
            QVERIFY(QFile::remove(gone));
        // 0xC0002 is 786434 bytes, one 16-bit sample more than 0xC0000.
        if (kind == QLatin1String("waveTooLong"))
            QVERIFY(writeFile(tooLong, wavFile(QByteArray(0xC0002, 0))));
        if (kind == QLatin1String("waveEmpty"))
            QVERIFY(writeFile(gone, wavFile(QByteArray())));
        // Changes the format as well as the length: the path still ends in .wav but now holds a
        // stereo AIFF without samples.
        if (kind == QLatin1String("aiffEmpty"))
            QVERIFY(writeFile(gone, nuv::test::aiffFile(QByteArray(), 2)));
        // 7 is none of left, right or mix, so there is no letter to write for it in the name
        // lines.
        if (kind == QLatin1String("badChannel"))
            in.placements[0].convertChannel = ConvertChannel(7);
        // The "empty" row has cleared the map, so there is no tone to ask; its 0 is not compared
        // later.
        const unsigned int toneBefore
                = in.map.count(PS::TONE) ? in.map.at(PS::TONE)[0]->getDataAsPsValue(2, {}, 0) : 0;

        // A previous file of the name must survive.
        const QString target = kind == QLatin1String("noFolder")
                ? path(QStringLiteral("no/such/folder/t.ztn"))
                : path(QStringLiteral("keep.ztn"));
        // The drum writer exchanges .ztn for .zdr, so the earlier file that has to survive is
        // keep.zdr.
        const QString written
                = kind == QLatin1String("noBaseDrum") ? path(QStringLiteral("keep.zdr")) : target;
        // Without its folder there is no earlier file to prepare, and writing one would fail.
        QVERIFY(kind == QLatin1String("noFolder") || writeFile(written, "previous tone"));
        feed(*writer, in);
        QTEST(generateCode(*writer, target), "code");
        if (kind != QLatin1String("noFolder"))
            QCOMPARE(readAll(written), QByteArray("previous tone"));
        // Looks for remains of a temporary file beside the target, by name patterns, because the
        // shared directory also holds other tests' output.
        QCOMPARE(QDir(m_dir.path())
                         .entryList({QStringLiteral("*.ztn.*"), QStringLiteral("keep*~*")})
                         .size(),
                 0);
        // These two refusals have to come before the renumbering, so the tone must still hold its
        // old reference.
        if (kind == QLatin1String("noWaveParam") || kind == QLatin1String("noBaseDrum"))
            QCOMPARE(in.map.at(PS::TONE)[0]->getDataAsPsValue(2, {}, 0), toneBefore);
    }

    // One feed serves one generate. The second call finds no inputs and is refused with code 2,
    // makes no file, and leaves the checksum of the first.
    void inputsAreConsumed()
    {
        UserWaveZtnGenerator writer;
        feed(writer, melodyTone({}, 0));
        writer.generate(path(QStringLiteral("once.ztn")));
        const unsigned int crc = writer.getCRC32();
        QCOMPARE(generateCode(writer, path(QStringLiteral("twice.ztn"))), 2);
        QVERIFY(!QFile::exists(path(QStringLiteral("twice.ztn"))));
        QCOMPARE(writer.getCRC32(), crc);
    }

    // Sorts and removes duplicates in place, then searches. A value that is absent gives the size
    // of the list: 4 in {1, 3, 5} yields 3, not the place 2 where it would be inserted.
    void helpers()
    {
        std::vector<unsigned int> values = {5, 3, 5, 1, 3};
        UserWaveToneGenerator::unique(values);
        QCOMPARE(values, (std::vector<unsigned int> {1, 3, 5}));
        QCOMPARE(UserWaveToneGenerator::find_index_of(values, 5u), std::size_t(2));
        QCOMPARE(UserWaveToneGenerator::find_index_of(values, 4u), std::size_t(3));
    }
};

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
BRIMLET_TEST_GUILESS_MAIN(TestToneFileWriter)
#include "tst_tonefilewriter.moc"
