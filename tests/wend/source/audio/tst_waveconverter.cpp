/*
 * Tests the WAV operations of WaveConverter (sample width, stereo, loudness) and the windowed file
 * access of MemoryLikeFile. Each test writes a small source file, runs one operation and compares
 * the destination byte for byte or sample by sample, with expected values worked out by hand. Most
 * data rows feed one shared check. Besides the results, the tests fix how an operation ends:
 * refusals and cancelling come back as a Result, a destination that cannot be sized throws, and
 * nothing but a finished result may appear under the destination's name. Cancelling and pausing
 * are driven from the progress signal, as that is emitted from within the running operation.
 */
#include "MemoryLikeFile.h"
#include "CommandResults.h"
#include "WaveConverter.h"
#include "WaveFixture.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include "TestMain.h"

using namespace nuv::lodge::audio;
using namespace wavefixture;
using nuv::lodge::etc::MemoryLikeFile;
using Result = WaveConverter::Result;

Q_DECLARE_METATYPE(QVector<qint64>)

class TestWaveConverter : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString src() const { return m_dir.filePath("src.wav"); }
    QString dst() const { return m_dir.filePath("dst.wav"); }

private Q_SLOTS:
    void windowNeverExtendsAndReadsZeroPastTheEnd()
    {
        QByteArray bytes(2000, '\0');
        // The values run from 1 to 200 and are never 0, so a zero read past the end cannot be
        // mistaken for data.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(1 + i % 200);
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadWrite));
        {
            // The inner scope destroys the object before the array is checked, by when its changes
            // must have been written back.
            MemoryLikeFile<unsigned char> file(&device, false);
            QCOMPARE(int(file.value(0)), 1);
            QCOMPARE(int(file.value(1023)), 1 + 1023 % 200);
            // A window near the end holds the last 10 bytes; the rest reads 0, not the
            // previous window's content.
            QCOMPARE(int(file.value(1990)), 1 + 1990 % 200);
            // From 1990 a stretch of 1024 elements ends at 3013; less the ten real bytes, that
            // leaves these 1014 zeros.
            for (int i = 2000; i < 3014; ++i)
                QCOMPARE(int(file.value(i)), 0);
            file.set(1995, 0xAA);
            // Index 2500 lies past the end and must be dropped. A QBuffer grows when written
            // beyond its end, which the size check below would show.
            file.set(2500, 0xBB);
        }
        QCOMPARE(bytes.size(), 2000);
        QCOMPARE(uchar(bytes[1995]), uchar(0xAA));

        // Windows of wider elements: the half-held last element keeps its byte.
        QByteArray odd = QByteArray::fromHex("0102030405");
        QBuffer oddDevice(&odd);
        QVERIFY(oddDevice.open(QIODevice::ReadWrite));
        {
            MemoryLikeFile<short> shorts(&oddDevice, false);
            // Element 2 would take the fifth and sixth bytes, but only 05 exists. With the missing
            // high byte as 0, the little-endian value is 0x0005.
            QCOMPARE(shorts.value(2), short(0x0005));
            shorts.set(0, 0x7766);
        }
        // 0x7766 is stored low byte first as 66 77. The lone 05 is still there and the length is
        // still 5.
        QCOMPARE(odd, QByteArray::fromHex("6677030405"));
    }

    void bitRate_data()
    {
        QTest::addColumn<int>("fromBits");
        QTest::addColumn<int>("toBits");
        QTest::addColumn<QVector<qint64>>("input");
        QTest::addColumn<qint32>("dither");
        QTest::addColumn<QVector<qint64>>("output");
        const qint32 low = 0;
        const qint32 high = 2147483647;
        // 8-bit samples are unsigned with their zero at 128, so 0xFF becomes (255 - 128) x 256 =
        // 32512.
        QTest::newRow("8 to 16") << 8 << 16 << QVector<qint64>{0x00, 0x80, 0xFF} << low
                                 << QVector<qint64>{-32768, 0, 32512};
        // The lowest draw, 0, stands for a dither of -0.5 and still leaves a sample 0 at 128. -1
        // lands one step lower at 127, because the low bits are cut downward and not toward zero.
        QTest::newRow("16 to 8, dither -0.5") << 16 << 8 << QVector<qint64>{0, -1, 32767, -32768}
                                              << low << QVector<qint64>{128, 127, 255, 0};
        // The highest draw lifts both samples by a whole step, 0 to 129 and -1 to 128. Together
        // with the row above this pins down the two ends of the dither range.
        QTest::newRow("16 to 8, dither +0.5") << 16 << 8 << QVector<qint64>{0, -1} << high
                                              << QVector<qint64>{129, 128};
        // Widening by 8 bits multiplies by 256, so -1 becomes -256 and no dither shows.
        QTest::newRow("16 to 24") << 16 << 24 << QVector<qint64>{0x1234, -1} << low
                                  << QVector<qint64>{0x123400, -256};
        // A draw of 1 << 30 is the middle of the range and adds next to nothing. -0x123456 becomes
        // -0x1235, since cutting the low byte goes downward.
        QTest::newRow("24 to 16") << 24 << 16 << QVector<qint64>{0x123456, -0x123456}
                                  << (1 << 30) << QVector<qint64>{0x1234, -0x1235};
        QTest::newRow("16 to 32") << 16 << 32 << QVector<qint64>{-1, 0x7FFF} << low
                                  << QVector<qint64>{-65536, 0x7FFF0000};
        // The extremes of 32 bits land on the extremes of 16 bits without running over.
        QTest::newRow("32 to 16") << 32 << 16 << QVector<qint64>{0x7FFFFFFF, -0x80000000LL}
                                  << (1 << 30) << QVector<qint64>{0x7FFF, -0x8000};
    }

    void bitRate()
    {
        QFETCH(int, fromBits);
        QFETCH(int, toBits);
        QFETCH(QVector<qint64>, input);
        QFETCH(qint32, dither);
        QFETCH(QVector<qint64>, output);
        const int inBytes = fromBits / 8;
        const int outBytes = toBits / 8;
        QVERIFY(write(src(), wav(samples(input, inBytes), 22050, quint16(fromBits), 1)));
        WaveConverter converter;
        // The fixed source replaces the random draw, so that the output can be compared exactly.
        converter.setDitherSource([dither] { return dither; });
        QList<double> progress;
        connect(&converter, &WaveConverter::progress, this, [&](double p) { progress << p; });
        QCOMPARE(converter.convertBitRate(src(), dst(), toBits), Result::Done);
        // So short a source is done before any check on the way, so only the final report is made.
        QCOMPARE(progress, QList<double>{1.0});
        QCOMPARE(read(dst()), wav(samples(output, outBytes), 22050, quint16(toBits), 1));
    }

    // A WAVE_FORMAT_EXTENSIBLE PCM source (most 24-bit recordings) converts as plain PCM.
    void bitRateOfAnExtensibleSource()
    {
        const QByteArray data = samples({0x123456, -0x10000}, 3);
        // Bytes 20 to 35 of a plain header are the body of its format chunk. The data size of 0
        // given here lies outside that slice.
        QByteArray fmt = nuv::lodge::file::WavFileHeader::createHeader(0, 48000, 24, 1).mid(20, 16);
        // The first two bytes are the format tag, stored low byte first, and now read 0xFFFE.
        fmt[0] = char(0xFE);
        fmt[1] = char(0xFF);
        // Extension size 22, 24 valid bits, front centre, the PCM sub-format.
        fmt += QByteArray::fromHex("160018000400000001000000000010008000"
                                   "00aa00389b71");
        // The format chunk is 16 + 24 = 40 bytes, 0x28, and the data are two samples of 3 bytes
        // each.
        QByteArray file = QByteArray("RIFF....WAVEfmt ") + QByteArray::fromHex("28000000") + fmt
                + QByteArray("data") + QByteArray::fromHex("06000000") + data;
        // The file is 74 bytes long; less the 8 bytes of tag and size that leaves 66, which is
        // 0x42.
        file.replace(4, 4, QByteArray::fromHex("42000000"));
        QVERIFY(write(src(), file));
        WaveConverter converter;
        converter.setDitherSource([] { return qint32(1073741824); });
        QCOMPARE(converter.convertBitRate(src(), dst(), 16), Result::Done);
        // The destination gets the plain 44-byte header. -0x10000 loses its low byte and becomes
        // -256.
        QCOMPARE(read(dst()), wav(samples16({0x1234, -256}), 48000, 16, 1));
    }

    void bitRateNothingToDoOrUnsupported()
    {
        const QByteArray data = samples16({1, 2, 3, 4});
        QVERIFY(write(src(), wav(data, 44100, 16, 2)));
        // The marker text shows whether the destination was touched: all three refusals below have
        // to come before anything is written.
        QVERIFY(write(dst(), "untouched"));
        WaveConverter converter;
        QCOMPARE(converter.convertBitRate(src(), dst(), 16), Result::NothingToDo);
        QCOMPARE(read(dst()), QByteArray("untouched"));
        QCOMPARE(converter.convertBitRate(src(), dst(), 12), Result::Unsupported);
        // The source claims 12 bits, so here the width is refused on the reading side, whereas
        // above it was the width asked for.
        QVERIFY(write(src(), wav(data, 44100, 12, 2)));
        QCOMPARE(converter.convertBitRate(src(), dst(), 16), Result::Unsupported);
        QCOMPARE(read(dst()), QByteArray("untouched"));
    }

    void ditherStaysWithinHalfAStep()
    {
        // With the built-in generator a sample 0 narrows to 128 and -1 to 127: a draw
        // outside 0 to 2147483647 would move some of them.
        QVector<qint64> input(4000);
        for (int i = 0; i < input.size(); ++i)
            input[i] = (i % 2) ? -1 : 0;
        QVERIFY(write(src(), wav(samples(input, 2), 22050, 16, 1)));
        WaveConverter converter;
        converter.init();
        QCOMPARE(converter.convertBitRate(src(), dst(), 8), Result::Done);
        const QByteArray out = read(dst()).mid(44);
        QCOMPARE(out.size(), input.size());
        for (int i = 0; i < out.size(); ++i)
            QCOMPARE(int(uchar(out[i])), (i % 2) ? 127 : 128);
    }

    // A mono sample is written twice, once for each side. One converter serves all the cases, so
    // nothing may carry over from one file to the next.
    void stereoize()
    {
        QVERIFY(write(src(), wav(samples16({1, -2, 3}), 22050, 16, 1)));
        WaveConverter converter;
        QCOMPARE(converter.stereoize(src(), dst()), Result::Done);
        QCOMPARE(read(dst()), wav(samples16({1, 1, -2, -2, 3, 3}), 22050, 16, 2));

        // Four channels keep 0 and 1 of every frame.
        QVERIFY(write(src(), wav(samples16({10, 11, 12, 13, 20, 21, 22, 23}), 48000, 16, 4)));
        QCOMPARE(converter.stereoize(src(), dst()), Result::Done);
        QCOMPARE(read(dst()), wav(samples16({10, 11, 20, 21}), 48000, 16, 2));

        // 24-bit mono.
        QVERIFY(write(src(), wav(samples({0x123456, -1}, 3), 44100, 24, 1)));
        QCOMPARE(converter.stereoize(src(), dst()), Result::Done);
        QCOMPARE(read(dst()), wav(samples({0x123456, 0x123456, -1, -1}, 3), 44100, 24, 2));

        QVERIFY(write(src(), wav(samples16({1, 2}), 44100, 16, 2)));
        QCOMPARE(converter.stereoize(src(), dst()), Result::NothingToDo);
    }

    void normalize()
    {
        WaveConverter converter;
        QVERIFY(write(src(), wav(samples16({1000, -333, 1, 0}), 44100, 16, 1)));
        QCOMPARE(converter.normalize(src(), dst()), Result::Done);
        // The gain stops at 3.5 although the peak of 1000 would allow 32.767. Products are cut
        // toward zero: -333 x 3.5 = -1165.5 becomes -1165, and 1 becomes 3.
        QCOMPARE(read(dst()), wav(samples16({3500, -1165, 3, 0}), 44100, 16, 1));

        // A loud file is scaled to full scale: gain 32767 / 16384, truncated.
        QVERIFY(write(src(), wav(samples16({16384, -8192}), 44100, 16, 1)));
        QCOMPARE(converter.normalize(src(), dst()), Result::Done);
        // The gain is 1.99994, so -8192 gives -16383.5, which is cut to -16383.
        QCOMPARE(values16(read(dst()).mid(44)), (QVector<qint16>{32767, -16383}));

        // 8-bit: 0x90 is 16 above zero: gain 3.5 gives 56.
        QVERIFY(write(src(), wav(QByteArray::fromHex("9080"), 44100, 8, 1)));
        QCOMPARE(converter.normalize(src(), dst()), Result::Done);
        // 128 + 56 = 184 is 0xB8, while 0x80 is the zero of 8-bit sound and stays.
        QCOMPARE(read(dst()).mid(44), QByteArray::fromHex("B880"));

        QVERIFY(write(src(), wav(samples16({0, 0, 0}), 44100, 16, 1)));
        // Silence has no peak to scale from. In the next case -32768 already is full scale, so no
        // gain is left.
        QCOMPARE(converter.normalize(src(), dst()), Result::NothingToDo);
        QVERIFY(write(src(), wav(samples16({100, -32768, 5}), 44100, 16, 1)));
        QCOMPARE(converter.normalize(src(), dst()), Result::NothingToDo);
        // An empty data chunk (followed by another chunk).
        QByteArray empty = wav(QByteArray(), 44100, 16, 1) + QByteArray("JUNK\x04\0\0\0abcd", 12);
        // The appended chunk makes the file 56 bytes long, so the size field becomes 48. It fits
        // the lowest byte, and the upper three are 0 already.
        empty[4] = char(empty.size() - 8);
        QVERIFY(write(src(), empty));
        QCOMPARE(converter.normalize(src(), dst()), Result::NothingToDo);
    }

    void partialSampleAtTheEndReadsZeroHighBytes()
    {
        // The data end in half a sample, at the file's end: its missing byte is 0, so
        // the peak stays 1000.
        QByteArray file = wav(samples16({1000}) + QByteArray::fromHex("FF"), 44100, 16, 1);
        QVERIFY(write(src(), file));
        WaveConverter converter;
        QCOMPARE(converter.normalize(src(), dst()), Result::Done);
        // 1000 x 3.5 = 3500 is 0x0DAC, stored as AC 0D. The half sample reads as 0x00FF = 255,
        // which gives 892 or 0x037C; only its low byte 7C is written, so the data stay 3 bytes
        // long.
        QCOMPARE(read(dst()).mid(44), QByteArray::fromHex("AC0D7C"));
    }

    void degenerateHeaders_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray good = wav(samples16({1, 2, 3, 4}), 44100, 16, 2);
        // Zeroes a run of bytes in a copy of the good header. The rate lies at 24, the bytes per
        // second at 28, the block align at 32 and the bits at 34.
        auto patched = [&](int offset, int size) {
            QByteArray b = good;
            for (int i = 0; i < size; ++i)
                b[offset + i] = 0;
            return b;
        };
        QByteArray alignAndRate = patched(32, 2);
        // The byte rate is the rate times the block align, so it is zeroed too. The header then
        // agrees with itself, and only the zero can be what is refused.
        alignAndRate.replace(28, 4, QByteArray(4, '\0'));
        QByteArray rateAndByteRate = patched(24, 8);
        QTest::newRow("block align 0") << alignAndRate;
        QTest::newRow("rate 0") << rateAndByteRate;
        QTest::newRow("bits 0") << patched(34, 2);
        QByteArray negativeRate = good;
        // Read as a signed 32-bit number this rate would be -1. With a block align of 1 the byte
        // rate has to be the same value, so the fields still agree.
        negativeRate.replace(24, 4, QByteArray::fromHex("FFFFFFFF"));
        negativeRate.replace(28, 4, QByteArray::fromHex("FFFFFFFF"));
        negativeRate[32] = 1;
        negativeRate[33] = 0;
        QTest::newRow("rate above 2^31") << negativeRate;
    }

    // The good header is 16-bit stereo at 44100 Hz, for which some of these calls would answer
    // NothingToDo. InvalidSource shows that the header is judged first.
    void degenerateHeaders()
    {
        QFETCH(QByteArray, file);
        QVERIFY(write(src(), file));
        WaveConverter converter;
        QCOMPARE(converter.convertBitRate(src(), dst(), 8), Result::InvalidSource);
        QCOMPARE(converter.convertBitRate(src(), dst(), 16), Result::InvalidSource);
        QCOMPARE(converter.stereoize(src(), dst()), Result::InvalidSource);
        QCOMPARE(converter.normalize(src(), dst()), Result::InvalidSource);
        QCOMPARE(converter.convertSamplingRate(src(), dst(), 44100), Result::InvalidSource);
    }

    void sourceAndDestinationErrors()
    {
        WaveConverter converter;
        QCOMPARE(converter.stereoize(m_dir.filePath("missing.wav"), dst()), Result::SourceUnreadable);
        // Starts like a WAV file but ends after 8 bytes, so it can be opened and yet not
        // understood.
        QVERIFY(write(src(), "RIFFjunk"));
        QCOMPARE(converter.normalize(src(), dst()), Result::InvalidSource);
        QVERIFY(write(src(), wav(samples16({1}), 44100, 16, 1)));
        QCOMPARE(converter.stereoize(src(), m_dir.filePath("no/dir/out.wav")), Result::DestinationFailed);
        // Equal rates are answered without a conversion.
        QCOMPARE(converter.convertSamplingRate(src(), dst(), 44100), Result::NothingToDo);
    }

    void cancelAtMebibyteBoundary()
    {
        // 1.5 MiB of 16-bit mono: the only check lies at byte 1048576.
        QVector<qint16> values(786432, 0x1111);
        QVERIFY(write(src(), wav(samples16(values), 44100, 16, 1)));
        WaveConverter converter;
        QList<double> progress;
        // The flag is set from within the report, and the check that follows must see it. A second
        // report, such as the final 1.0, would show that the work went on.
        connect(&converter, &WaveConverter::progress, this, [&](double p) {
            progress << p;
            converter.setCanceled(true);
        });
        // Here cancelling is returned as a Result, whereas convertSamplingRate throws
        // CommandErrorCode::Canceled.
        QCOMPARE(converter.stereoize(src(), dst()), Result::Canceled);
        QCOMPARE(progress.size(), 1);
        // The share is taken of the whole source file with its 44-byte header, which gives about
        // 0.6666.
        QCOMPARE(progress.first(), 1048576.0 / (44 + 1572864));
        // Half a result is no result.
        QVERIFY(!QFile::exists(dst()));
    }

    // An answer other than Done leaves nothing under the destination's name, whether
    // the operation gave up before or after it had written there.
    void failedAnswersLeaveNoDestination_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("result");
        const QByteArray mono = wav(samples16({1000, -333}), 44100, 16, 1);
        QByteArray empty = wav(QByteArray(), 44100, 16, 1) + QByteArray("JUNK\x04\0\0\0abcd", 12);
        empty[4] = char(empty.size() - 8);
        QTest::newRow("normalise silence") << "normalize" << wav(samples16({0, 0, 0}), 44100, 16, 1)
                                           << int(Result::NothingToDo);
        QTest::newRow("normalise full-scale negative")
                << "normalize" << wav(samples16({100, -32768, 5}), 44100, 16, 1)
                << int(Result::NothingToDo);
        QTest::newRow("normalise no samples") << "normalize" << empty << int(Result::NothingToDo);
        QTest::newRow("normalise invalid source")
                << "normalize" << QByteArray("RIFFjunk") << int(Result::InvalidSource);
        // The operation names are matched as plain text in the test below, where the digits are
        // the width or the rate asked for.
        QTest::newRow("width unchanged") << "width16" << mono << int(Result::NothingToDo);
        QTest::newRow("width unsupported") << "width12" << mono << int(Result::Unsupported);
        QTest::newRow("already stereo")
                << "stereoize" << wav(samples16({1, 2}), 44100, 16, 2) << int(Result::NothingToDo);
        QTest::newRow("rate unchanged") << "rate44100" << mono << int(Result::NothingToDo);
    }

    // The last branch takes every name not listed before it, so a misspelt operation would run as
    // a rate conversion.
    void failedAnswersLeaveNoDestination()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, source);
        QFETCH(int, result);
        // A file left by another test would make the final check fail for the wrong reason.
        QFile::remove(dst());
        QVERIFY(write(src(), source));
        WaveConverter converter;
        // Starts as Done, which no row expects.
        Result::E got = Result::Done;
        if (operation == "normalize")
            got = converter.normalize(src(), dst());
        else if (operation == "width16")
            got = converter.convertBitRate(src(), dst(), 16);
        else if (operation == "width12")
            got = converter.convertBitRate(src(), dst(), 12);
        else if (operation == "stereoize")
            got = converter.stereoize(src(), dst());
        else
            got = converter.convertSamplingRate(src(), dst(), 44100);
        QCOMPARE(int(got), result);
        QVERIFY(!QFile::exists(dst()));
    }

    void suspendWaitsInSteps()
    {
        // 1200000 bytes of data pass the 1 MiB mark once, so there is one report before the final
        // 1.0 at which to pause.
        QVector<qint16> values(600000, 7);
        QVERIFY(write(src(), wav(samples16(values), 44100, 16, 1)));
        WaveConverter converter;
        std::thread resumer;
        connect(&converter, &WaveConverter::progress, this, [&](double p) {
            // Once the thread has been started it is joinable, so a later report cannot start a
            // second one. The resume must come from that thread, since this one is held in the
            // conversion.
            if (p < 1.0 && !resumer.joinable()) {
                converter.suspendChangeRequired(true);
                resumer = std::thread([&] {
                    QThread::msleep(250);
                    converter.suspendChangeRequired(false);
                });
            }
        });
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(converter.convertBitRate(src(), dst(), 24), Result::Done);
        // Taken before the join, so that waiting for the thread does not count as time spent in
        // the conversion.
        const qint64 elapsed = timer.elapsed();
        // The thread uses the converter by reference and must be finished before that goes away;
        // destroying a std::thread that is still joinable would end the program.
        resumer.join();
        QVERIFY2(elapsed >= 250, qPrintable(QString::number(elapsed)));
        const QByteArray out = read(dst());
        QCOMPARE(out.size(), 44 + 3 * 600000);
        // A sample 7 widened to 24 bits is 0x000700, low byte first 00 07 00. The last sample
        // being right shows that the work went on to the end after the pause.
        QCOMPARE(out.mid(out.size() - 3), QByteArray::fromHex("000700"));
    }

    void resizeFailureThrowsWriteError()
    {
        QVERIFY(write(src(), wav(samples16({1}), 44100, 16, 1)));
        WaveConverter converter;
        // A character device opens read-write but cannot be resized.
        bool thrown = false;
        // The destination does open, so the answer is not DestinationFailed: a failed resize is
        // thrown. If the call returned instead, thrown would stay false.
        try {
            converter.stereoize(src(), "/dev/null");
        } catch (nuv::lodge::comm::CommandErrorCode::T code) {
            thrown = code == nuv::lodge::comm::CommandErrorCode::FileWriteError;
        }
        QVERIFY(thrown);
        // The output is discarded, the device it named is not.
        QVERIFY(QFileInfo("/dev/null").exists());
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestWaveConverter)
#include "tst_waveconverter.moc"
