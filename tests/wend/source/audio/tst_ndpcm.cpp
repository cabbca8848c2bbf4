/*
 * Encodes short sample runs and compares the stream with sizes and bytes worked out by hand, then
 * checks how loop points and byte offsets map into that stream. A frame is a two-byte scale
 * followed by up to 510 one-byte deltas, and the expected numbers rest on this. The last test
 * covers the WAV writer on its own, through a real file.
 */
#include "CWaveWriter.h"
#include "NdpcmConverter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::audio;

namespace {

// Low byte first; the cast to unsigned keeps the shift free of sign bits, so -32768 becomes 00 80.
QByteArray pcm(const QVector<qint16> &samples)
{
    QByteArray bytes;
    for (qint16 s : samples) {
        bytes.append(char(quint16(s) & 0xFF));
        bytes.append(char(quint16(s) >> 8));
    }
    return bytes;
}

// Uses a new converter for each call, so no accumulator carries over between cases. The result
// holds both the stream and the converted loop points.
NdpcmConverterIoData encode(const QVector<qint16> &samples, const QList<NdpcmLoopPoint> &loops = {})
{
    NdpcmConverter converter;
    NdpcmConverterIoData io;
    io.data = pcm(samples);
    io.loopPoints = loops;
    return converter.pcmToNdpcm(io);
}

NdpcmLoopPoint loop(quint32 start, quint32 end, quint32 mark)
{
    NdpcmLoopPoint p;
    p.start = start;
    p.end = end;
    p.mark = mark;
    return p;
}

} // namespace

class TestNdpcm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One byte per sample plus two per started frame: 511 samples need a second frame for the last
    // one, so 512 + 2 + 1 = 515. No samples give no frame and no scale.
    void frameSizes_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("1") << 1 << 3;
        QTest::newRow("510") << 510 << 512;
        QTest::newRow("511") << 511 << 515;
        QTest::newRow("1020") << 1020 << 1024;
    }

    void frameSizes()
    {
        QFETCH(int, samples);
        QFETCH(int, bytes);
        QVector<qint16> input(samples);
        // Stays between -1000 and 999, well inside 16 bits.
        for (int i = 0; i < samples; ++i)
            input[i] = qint16((i * 37) % 2000 - 1000);
        QCOMPARE(encode(input).data.size(), bytes);
    }

    void trailingOddByteIgnored()
    {
        NdpcmConverter converter;
        NdpcmConverterIoData io;
        // Three bytes in: one whole sample and half of another. The stream has the scale and one
        // delta, the same as for a single sample.
        io.data = pcm({1000}) + QByteArray(1, 'x');
        QCOMPARE(converter.pcmToNdpcm(io).data.size(), 3);
    }

    void silence()
    {
        const QByteArray out = encode(QVector<qint16>(600, 0)).data;
        // 600 samples take two frames, 510 and 90 long, so 600 + 2 x 2 bytes. With nothing to
        // encode, the scale is 65535 and the deltas are 0.
        QCOMPARE(out.size(), 604);
        QCOMPARE(out.mid(0, 2), QByteArray("\xFF\xFF", 2));
        QCOMPARE(out.mid(2, 510), QByteArray(510, '\0'));
        QCOMPARE(out.mid(512, 2), QByteArray("\xFF\xFF", 2));
        QCOMPARE(out.mid(514), QByteArray(90, '\0'));
    }

    // Worked by hand from the coding rules.
    void handWorkedFrames_data()
    {
        QTest::addColumn<QVector<qint16>>("input");
        QTest::addColumn<QByteArray>("stream");
        // Scale 1000: 1000 x 32639 / 1000 -> delta 127, accumulator 254000 (992);
        // then diff 8 -> q 261 -> delta 1.
        QTest::newRow("1000 1000") << QVector<qint16>{1000, 1000}
                                   << QByteArray::fromHex("E8037F01");
        // The accumulator (992) lags 1008 behind 2000, beyond the scale 1000: the frame
        // is encoded again with scale 1008: deltas 126 (254016, 992) and 127.
        QTest::newRow("scale widened") << QVector<qint16>{1000, 2000}
                                       << QByteArray::fromHex("F0037E7F");
        // Scale 65016. Gain 32639 gives deltas -64, 127, 2 and an accumulator of
        // 8452080, beyond 0x7FFFFF; gain 32539 gives -64, 127, 1 (8322048).
        QTest::newRow("overflow lowers gain") << QVector<qint16>{-32768, 32248, 32767}
                                              << QByteArray::fromHex("F8FDC07F01");
    }

    void handWorkedFrames()
    {
        QFETCH(QVector<qint16>, input);
        QFETCH(QByteArray, stream);
        QCOMPARE(encode(input).data, stream);
    }

    void firstDeltaOf1000()
    {
        const QByteArray out = encode(QVector<qint16>(20, 1000)).data;
        QCOMPARE(quint8(out[0]) | (quint8(out[1]) << 8), 1000);
        // 1000 x 32639 / 1000 is 32639, and its upper byte is 127.
        QCOMPARE(qint8(out[2]), qint8(127));
    }

    void accumulatorRunsAcrossFrames()
    {
        // Frame 2 starts from frame 1's accumulator, not from zero: a constant input
        // continues with small deltas.
        const QByteArray out = encode(QVector<qint16>(520, 1000)).data;
        QCOMPARE(out.size(), 524);
        // Frame 1 reaches the input exactly: 254000 after the first delta, plus 2 x 1000 for a
        // delta of 1, is 256000, or 1000 x 256. Nothing is left to encode, so frame 2 looks like
        // silence.
        QCOMPARE(quint8(out[512]) | (quint8(out[513]) << 8), 65535);
        for (int i = 514; i < out.size(); ++i)
            QCOMPARE(qint8(out[i]), qint8(0));
    }

    void loopPointsConverted()
    {
        // Accumulators of the overflow case: -8322048, 8192016, 8322048.
        NdpcmConverterIoData io = encode({-32768, 32248, 32767}, {loop(0, 2, 4), loop(2, 4, 0)});
        QCOMPARE(io.loopPoints.size(), 2);
        const NdpcmLoopPoint &a = io.loopPoints.at(0);
        QCOMPARE(a.start, 3u);
        QCOMPARE(a.end, 3u * 256);
        QCOMPARE(a.mark, 4u);
        // Offset 0 is sample 0, so the value is that of sample 1: 8192016 / 256, cut to 32000. The
        // end at offset 2 takes sample 2: 8322048 / 256 is 32508.
        QCOMPARE(a.startValue, 32000);
        QCOMPARE(a.endValue, 32508);
        // The end at the last sample has no next sample: the last value is taken.
        const NdpcmLoopPoint &b = io.loopPoints.at(1);
        QCOMPARE(b.startValue, 32508);
        QCOMPARE(b.endValue, 32508);
        QCOMPARE(b.end, 4u * 256);
        QCOMPARE(b.mark, 3u);

        // Offsets far beyond an empty input give values of 0.
        NdpcmConverterIoData empty = encode({}, {loop(100, 200, 0)});
        QCOMPARE(empty.loopPoints.at(0).startValue, 0);
        QCOMPARE(empty.loopPoints.at(0).endValue, 0);
    }

    // The address is the sample number plus two bytes for each scale up to its own frame: 509 + 2
    // = 511, but 510 + 4 = 514. Sample 0 would give 2 and is expected at 3, the lowest address
    // here.
    void addresses_data()
    {
        QTest::addColumn<uint>("offset");
        QTest::addColumn<uint>("address");
        QTest::newRow("0") << 0u << 3u;
        QTest::newRow("2") << 2u << 3u;
        QTest::newRow("4") << 4u << 4u;
        QTest::newRow("1018 (sample 509)") << 1018u << 511u;
        QTest::newRow("1020 (sample 510)") << 1020u << 514u;
    }

    void addresses()
    {
        QFETCH(uint, offset);
        QFETCH(uint, address);
        NdpcmConverter converter;
        QCOMPARE(converter.calcNDPCMAddress(offset), address);
    }

    // Decoding hands back data and loop points unchanged, so the bytes need not be a valid stream.
    void decodeReturnsInput()
    {
        NdpcmConverter converter;
        NdpcmConverterIoData io;
        io.data = "abc";
        io.loopPoints = {loop(1, 2, 3)};
        const NdpcmConverterIoData out = converter.ndpcmToPcm(io);
        QCOMPARE(out.data, QByteArray("abc"));
        QCOMPARE(out.loopPoints.at(0).mark, 3u);
    }

    void waveWriterHeader()
    {
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath("out.wav"));
        CWaveWriter writer;
        QVERIFY(writer.OpenFile(path.constData()));
        // 1000 frames of two 16-bit channels are 4000 bytes, the amount written below.
        writer.SetFormat(44100, 2, 16, 1000);
        QByteArray data(4000, 'd');
        QCOMPARE(writer.WriteData(data.data(), data.size()), size_t(4000));
        writer.CloseFile();
        QVERIFY(!writer.file);
        // A second close, with the file already gone, must do no harm.
        writer.CloseFile();

        QFile f(QFile::decodeName(path));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QCOMPARE(bytes.size(), 4044);
        // The sizes follow from the 4000 data bytes: C40F is 4036, the data plus 36 header bytes,
        // and A00F is 4000. The byte rate 10B10200 is 44100 x 4 = 176400.
        QCOMPARE(bytes.left(44),
                 QByteArray::fromHex("52494646C40F0000" "57415645" "666D7420" "10000000" "0100" "0200"
                                     "44AC0000" "10B10200" "0400" "1000" "64617461" "A00F0000"));
        QCOMPARE(bytes.mid(44), data);

        // The folder does not exist, and opening has to report that instead of creating it.
        QVERIFY(!writer.OpenFile(QFile::encodeName(dir.filePath("no/such/dir.wav")).constData()));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestNdpcm)
#include "tst_ndpcm.moc"
