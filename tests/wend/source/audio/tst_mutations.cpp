/*
 * Builds one good control file and one good WAV in memory, derives many damaged variants from
 * each, and feeds them to the code under test. Control files are loaded, saved and loaded again;
 * WAVs go through the converter by way of files in a temporary folder. The checks ask for an
 * orderly answer, not for a particular one, since a damaged input may still be readable.
 */
#include "CardAudioControlFile.h"
#include "CommandResults.h"
#include "WaveConverter.h"
#include "WaveFixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::audio;
using namespace wavefixture;
using nuv::lodge::file::AbstractFile;
using nuv::lodge::file::CardAudioControlFile;
using nuv::lodge::file::CardAudioInfo;

namespace {

// Makes three kinds of damage: flipped bits in the first flipRange bytes, shortened copies, and
// random overwrites. A 128-byte fixture with all bytes flipped gives 256 + 68 + 60 = 384 variants.
// The fixture must not be empty, as the random part picks a position in it.
QList<QByteArray> mutations(const QByteArray &fixture, int flipRange)
{
    QList<QByteArray> out;
    for (int i = 0; i < qMin(flipRange, fixture.size()); ++i) {
        // One mask inverts the whole byte, the other moves a value by just one, which reaches
        // off-by-one sizes and counts.
        for (char mask : {char(0xFF), char(0x01)}) {
            QByteArray b = fixture;
            b[i] = char(b[i] ^ mask);
            out << b;
        }
    }
    // Each length up to 64 is tried, then each 17th: for 128 bytes these are 64, 81, 98 and 115.
    // The full length is left out.
    for (int length = 0; length < fixture.size(); length += (length < 64 ? 1 : 17))
        out << fixture.left(length);
    // The fixed seed gives the same variants on each run, so a failure can be repeated.
    QRandomGenerator random(33);
    for (int n = 0; n < 60; ++n) {
        QByteArray b = fixture;
        for (int k = 0; k < 4; ++k)
            b[random.bounded(b.size())] = char(random.bounded(256));
        out << b;
    }
    return out;
}

// Overwrites in place and keeps the length, as long as the value lies wholly inside the bytes.
QByteArray patched(QByteArray bytes, int offset, const QByteArray &value)
{
    bytes.replace(offset, value.size(), value);
    return bytes;
}

} // namespace

// Damaged inputs through every reader and operation: answers, never a crash or hang. The
// test's time-out ends a hang; a slow answer is no fault (a tiny sampling rate made into
// 44.1 kHz is slow by nature).
class TestMutations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlFile()
    {
        CardAudioControlFile source;
        CardAudioInfo info;
        info.name = "_A3F9C12";
        info.extension = "WV7";
        info.type = 2;
        // Six seconds of 16-bit stereo at 44.1 kHz: 6 x 176400 bytes.
        info.dataSize = 1058400;
        info.playTime = 6;
        info.displayName = "Piano";
        source.append(info);
        // The same record is reused, so fields not set again, such as the sizes and the display
        // name, carry over into the next entry.
        info.name = "REC01";
        info.extension = "WAV";
        info.type = 0;
        source.append(info);
        info.name = "_0000001";
        info.type = 1;
        info.displayName = "Piano(2)";
        source.append(info);
        source.sentinel.setFormat(nuv::lodge::file::CardAudioInfoSentinel::WithRecordableCount, 1);
        QByteArray fixture;
        source.save(fixture);
        QCOMPARE(fixture.size(), 128);

        QTemporaryDir dir;
        for (const QByteArray &bytes : mutations(fixture, fixture.size())) {
            CardAudioControlFile file;
            const AbstractFile::Error::E error = file.load(bytes);
            QVERIFY(error == AbstractFile::Error::NoError || error == AbstractFile::Error::FormatError);
            // Holds after a format error too: whatever a failed load leaves behind must still
            // verify, save and load again with the same number of entries.
            QVERIFY(file.verifyData());
            QByteArray saved;
            QCOMPARE(int(file.save(saved)), 0);
            CardAudioControlFile again;
            QCOMPARE(int(again.load(saved)), 0);
            QCOMPARE(again.cardAudioInfos.size(), file.cardAudioInfos.size());
            // Index 3 is past the three entries of the fixture, and damaged files may hold fewer.
            // The results are not looked at; the calls just have to return.
            for (int n = 0; n < 4; ++n) {
                file.getPlayOnlyData(n);
                file.getRecordableData(n);
                file.replacePlayOnlyData(n, info);
            }
            file.getUniqueDisplayName("Piano");
            file.searchIndexByFileName("_A3F9C12.WV7");
            file.clearNoExistPlayOnlyFileInfos(QDir(dir.path()));
        }
    }

    void waveThroughEveryOperation()
    {
        QVector<qint16> values;
        for (int i = 0; i < 128; ++i)
            values << qint16(i * 200 - 12000);
        const QByteArray fixture = wav(samples16(values), 22050, 16, 2);
        // Flips cover the 44 header bytes and the first stereo frame; flips further on would only
        // change sample values.
        QList<QByteArray> inputs = mutations(fixture, 48);
        // Zeroed header fields, alone and with the byte rate that the parser checks.
        const QList<QPair<int, int>> fields = {{4, 4}, {16, 4}, {20, 2}, {22, 2}, {24, 4}, {28, 4},
                                               {32, 2}, {34, 2}, {40, 4}, {24, 8}, {28, 6}};
        // Offsets in the WAV header: 22 channels, 24 sampling rate, 28 byte rate, 32 block size,
        // 34 bits per sample, 40 data size. The hex values below are little-endian, so 4000 is 64
        // bits and 22560000 is 22050.
        for (const auto &field : fields)
            inputs << patched(fixture, field.first, QByteArray(field.second, '\0'));
        // Widths the single-pass operations cannot carry, and many channels.
        inputs << patched(fixture, 34, QByteArray::fromHex("4000"))
               << patched(fixture, 34, QByteArray::fromHex("FFFF"))
               << patched(fixture, 22, QByteArray::fromHex("FFFF"))
               << patched(patched(fixture, 32, QByteArray::fromHex("0100")), 28,
                          QByteArray::fromHex("22560000"));

        QTemporaryDir dir;
        const QString src = dir.filePath("src.wav");
        const QString dst = dir.filePath("dst.wav");
        int converted = 0;
        for (const QByteArray &bytes : inputs) {
            const QList<std::function<WaveConverter::Result::E(WaveConverter &)>> operations = {
                [&](WaveConverter &c) { return c.convertBitRate(src, dst, 8); },
                [&](WaveConverter &c) { return c.convertBitRate(src, dst, 24); },
                [&](WaveConverter &c) { return c.stereoize(src, dst); },
                [&](WaveConverter &c) { return c.normalize(src, dst); },
                [&](WaveConverter &c) { return c.convertSamplingRate(src, dst, 44100); },
            };
            for (const auto &operation : operations) {
                // Written afresh for each operation, so that none sees what an earlier one did to
                // the source.
                QVERIFY(write(src, bytes));
                WaveConverter converter;
                // Stays -1, and so fails the check, if the capture cannot open its file and never
                // runs the work.
                int result = -1;
                // The error code is caught inside the captured work: thrown through the capture,
                // it would skip the step that restores standard output.
                captureStdout([&] {
                    try {
                        result = operation(converter);
                    } catch (nuv::lodge::comm::CommandErrorCode::T code) {
                        result = code == nuv::lodge::comm::CommandErrorCode::FileWriteError ? 0 : -2;
                    }
                });
                QVERIFY2(result >= 0 && result <= 6, qPrintable(QString::number(result)));
                converted += result == 0;
            }
        }
        // Guards against a converter that passes by refusing each input.
        QVERIFY(converted > 0);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestMutations)
#include "tst_mutations.moc"
