/*
 * Tests the sampling-rate conversion of WAV files, both through WaveConverter and directly on
 * SamplingFormatConverter. A test writes a constant signal as the source, converts it while
 * standard output is captured, then reads the destination back and checks its header, length and
 * level. Refusals come back as a Result, whereas cancelling and lack of room arrive as a thrown
 * CommandErrorCode, which the tests catch inside the captured lambda. Working files go to a second
 * temporary folder that must be empty after every test, and a subclass of the converter gives them
 * a byte budget to act out a full disk.
 */
#include "CommandResults.h"
#include "SamplingFormatConverter.h"
#include "WaveConverter.h"
#include "WaveFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <thread>
#include "TestMain.h"

using namespace nuv::lodge::audio;
using namespace wavefixture;
using nuv::lodge::comm::CommandErrorCode;
using Result = WaveConverter::Result;

namespace {

// Interleaved 16-bit samples, left before right, so a frame takes 4 bytes and 1000 frames give
// 4000. A constant signal has a known level at every point, and unequal sides would show swapped
// channels.
QByteArray constantStereo(int frames, qint16 left, qint16 right)
{
    QVector<qint16> values;
    for (int i = 0; i < frames; ++i)
        values << left << right;
    return samples16(values);
}

// The converter's temporary folder made small: its work files share the folder's free
// bytes (written bytes take room, as on a disk; sizing alone does not), and no file may
// be sized beyond a file-size limit.
struct SmallFolder
{
    // Shared by all work files of one converter. Nothing is ever added back, so a deleted work
    // file does not return its room.
    qint64 left = 0;
    qint64 fileSizeLimit = 0;
    // Counts a file even if its sizing is refused afterwards; 0 means the conversion was turned
    // down before its work began.
    int filesMade = 0;
};

// Keeps a bare pointer into the folder it draws on, so the SmallFolder must outlive it.
class SmallFolderFile : public QTemporaryFile
{
public:
    explicit SmallFolderFile(SmallFolder *folder)
        : m_folder(folder)
    { }

    // A size equal to the limit passes; a larger one is refused before the file is touched.
    bool resize(qint64 size) override
    {
        return size <= m_folder->fileSizeLimit && QTemporaryFile::resize(size);
    }

protected:
    qint64 writeData(const char *data, qint64 length) override
    {
        // Only bytes past the highest end written so far cost room. With 100 bytes charged,
        // writing 50 at position 80 ends at 130 and costs 30, while rewriting the first 50 costs
        // nothing. A write that starts beyond that end pays for the gap too.
        const qint64 grows = qMax<qint64>(0, pos() + length - m_written);
        // Refused before anything is charged or written, so a failed write leaves the budget as it
        // was. A write that needs exactly the remaining bytes still goes through.
        if (grows > m_folder->left)
            return -1;
        m_folder->left -= grows;
        m_written += grows;
        return QTemporaryFile::writeData(data, length);
    }

private:
    SmallFolder *m_folder;
    qint64 m_written = 0;
};

class SmallFolderConverter : public SamplingFormatConverter
{
public:
    SmallFolder folder;
    // What the folder reports as free; the folder itself may hold less.
    qint64 reportedFree = 0;

protected:
    // The new file has no parent, so the caller has to delete it; by QTemporaryFile's default that
    // also removes it from the disk.
    QFileDevice *createWorkFile() override
    {
        ++folder.filesMade;
        return new SmallFolderFile(&folder);
    }
    qint64 workFolderFreeBytes() const override { return reportedFree; }
};

} // namespace

class TestSamplingRate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Both signals are handed over as SIGNAL() strings, which are matched at run time: after a
    // rename the code would still compile but no longer connect.
    void cancelRequested();
    void suspendChangeRequested(bool);

private:
    QTemporaryDir m_dir;
    // Kept apart from m_dir, where src.wav and dst.wav stay between tests and would upset the
    // check for leftovers.
    QTemporaryDir m_temp;
    QString src() const { return m_dir.filePath("src.wav"); }
    QString dst() const { return m_dir.filePath("dst.wav"); }

private Q_SLOTS:
    void initTestCase()
    {
        // The converter's working files go here, so that none left behind escapes notice.
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    // Runs after each test function and each data row, so finished, cancelled and refused
    // conversions are all held to leaving nothing behind.
    void cleanup() { QCOMPARE(QDir(m_temp.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList()); }

    void counts_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("output");
        // F = 1000 frames. G = int(F / ratio + 0.5) + 1; K counts the k with
        // k x ratio < F.
        QTest::newRow("22050") << 22050 << 2001 << 2000;
        // F / ratio is 1000 x 44100 / 42819 = 1029.92. Adding 0.5 and cutting gives 1030, plus 1
        // makes 1031; k runs from 0 to 1029, which is 1030 frames.
        QTest::newRow("42819") << 42819 << 1031 << 1030;
        // F / ratio is 918.75, so G = int(919.25) + 1 = 920, and k runs from 0 to 918.
        QTest::newRow("48000") << 48000 << 920 << 919;
    }

    void counts()
    {
        QFETCH(int, rate);
        QFETCH(int, expected);
        QFETCH(int, output);
        QVERIFY(write(src(), wav(constantStereo(1000, 1000, -2000), unsigned(rate), 16, 2)));
        WaveConverter converter;
        QList<double> progress;
        connect(&converter, &WaveConverter::progress, this, [&](double p) { progress << p; });
        // Starts as an answer that is not expected, so a result that was never assigned cannot
        // pass.
        Result::E result = Result::Unsupported;
        const QByteArray printed = captureStdout([&] { result = converter.convertSamplingRate(src(), dst(), 44100); });
        QCOMPARE(result, Result::Done);
        // The closing newline makes the number match whole: 200 cannot pass for 2000.
        QVERIFY(printed.contains(QByteArray("   expected output sample number = ") + QByteArray::number(expected) + "\n"));
        // The three leading spaces keep this from matching the line above, where a single space
        // stands before "output".
        QVERIFY(printed.contains(QByteArray("   output sample number = ") + QByteArray::number(output) + "\n"));
        QVERIFY(printed.startsWith("\n (1)read input wav file \n"));
        // This heading is printed in every row, also at 48000, where the second low-pass does not
        // run.
        QVERIFY(printed.contains(" (3.5)lpf 2 \n (4)Outputfile write \n"));
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QCOMPARE(progress.first(), 0.05);
        QCOMPARE(progress.last(), 1.0);
        // The comparison of doubles is exact, so the converter has to emit these very values.
        for (double point : {0.1, 0.2, 0.45, 0.85, 0.95})
            QVERIFY(progress.contains(point));
        // The second low-pass runs (and reports) only when the rate goes up.
        QCOMPARE(progress.contains(0.9), rate < 44100);

        const QByteArray out = read(dst());
        QCOMPARE(out.left(44), nuv::lodge::file::WavFileHeader::createHeader(unsigned(4 * output), 44100, 16, 2));
        QCOMPARE(out.size(), 44 + 4 * output);
        // A constant signal keeps its level away from the ends (filters start from
        // silence; the zero padding pulls the last few samples).
        const QVector<qint16> values = values16(out.mid(44));
        // The tolerance of 1 allows for cutting toward zero, by which a value a hair under 1000
        // becomes 999.
        for (int k = 200; k < output - 10; ++k) {
            QVERIFY2(qAbs(values[2 * k] - 1000) <= 1, qPrintable(QString("%1: %2").arg(k).arg(values[2 * k])));
            QVERIFY2(qAbs(values[2 * k + 1] + 2000) <= 1, qPrintable(QString::number(k)));
        }
    }

    // Values outside the 16-bit range stop at its bounds instead of wrapping, and the fraction is
    // dropped toward zero: -1.7 gives -1, where rounding down would give -2.
    void limits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("sample");
        QTest::newRow("40000") << 40000.0 << 32767;
        QTest::newRow("-40000") << -40000.0 << -32768;
        QTest::newRow("-1.7") << -1.7 << -1;
        QTest::newRow("1.7") << 1.7 << 1;
        QTest::newRow("32767.9") << 32767.9 << 32767;
        QTest::newRow("-32768.0") << -32768.0 << -32768;
    }

    void limits()
    {
        QFETCH(double, value);
        QFETCH(int, sample);
        QCOMPARE(int(SamplingFormatConverter::limitedSample(value)), sample);
    }

    void lagrangeCoefficients()
    {
        // The eight nodes lie at -3 .. 4: the weights sum to 1 and reproduce a cubic.
        for (int f : {1, 100, 32767, 40000, 65534}) {
            // The weights are left in the shared array lagc, so they have to be read before the
            // next call overwrites them.
            QCOMPARE(SamplingFormatConverter::lagcoef(8, 65535, f), 0);
            const double x = f / 65535.0;
            double sum = 0;
            double cubic = 0;
            for (int j = 0; j < 8; ++j) {
                sum += lagc[j];
                const double node = j - 3;
                cubic += lagc[j] * node * node * node;
            }
            QVERIFY(qAbs(sum - 1) < 1e-12);
            // Eight nodes make the interpolation exact up to degree 7, so the cubic can be off by
            // rounding alone. Its limit is wider because node 4 enters with 4 x 4 x 4 = 64.
            QVERIFY(qAbs(cubic - x * x * x) < 1e-9);
        }
        // Half way, the weights are symmetric; the two inner ones are 1225/2048.
        SamplingFormatConverter::lagcoef(8, 2, 1);
        // lagc[3] belongs to node 0: the product of (0.5 - m) / (0 - m) over the seven other nodes
        // m is 0.598145. Nodes -3 and 4 both lie 3.5 from the middle, so their weights are equal.
        QVERIFY(qAbs(lagc[3] - 1225.0 / 2048) < 1e-12);
        QVERIFY(qAbs(lagc[0] - lagc[7]) < 1e-12);
        // With zero nodes the array must be left alone, which the marker 42 shows.
        lagc[0] = 42;
        QCOMPARE(SamplingFormatConverter::lagcoef(0, 2, 1), 0);
        QCOMPARE(lagc[0], 42.0);
    }

    // In the first row w0 = pi / 2, so cos w0 = 0 and alpha = 0.7071. That gives a0 = 1 + alpha,
    // a1 = -2 cos w0 = 0, a2 = 1 - alpha, b0 = b2 = (1 - cos w0) / 2 = 0.5 and b1 = 1. The values
    // are not divided by a0.
    void filterCoefficients_data()
    {
        QTest::addColumn<double>("fs");
        QTest::addColumn<double>("fc");
        QTest::addColumn<QVector<double>>("coefficients");
        // a0, a1, a2, b0, b1, b2 from w0 = 2 pi fc / fs and alpha = sin w0 / sqrt 2.
        QTest::newRow("44100 / 11025") << 44100.0 << 11025.0
                                       << QVector<double>{1.7071067811865475, 0, 0.2928932188134524, 0.5, 1, 0.5};
        QTest::newRow("44100 / 21409.5")
            << 44100.0 << 21409.5
            << QVector<double>{1.0644380626273646, 1.9916781589098813, 0.9355619373726354,
                               0.9979195397274703, 1.9958390794549405, 0.9979195397274703};
        QTest::newRow("48000 / 22050")
            << 48000.0 << 22050.0
            << QVector<double>{1.1785385062999039, 1.9351981847205195, 0.8214614937000962,
                               0.9837995461801299, 1.9675990923602598, 0.9837995461801299};
    }

    void filterCoefficients()
    {
        QFETCH(double, fs);
        QFETCH(double, fc);
        QFETCH(QVector<double>, coefficients);
        CLpf lpf;
        QCOMPARE(lpf.a0, 0.0);
        lpf.calc_coeffs(fs, fc, 0.7071067811865475);
        const double got[] = {lpf.a0, lpf.a1, lpf.a2, lpf.b0, lpf.b1, lpf.b2};
        for (int i = 0; i < 6; ++i)
            QVERIFY2(qAbs(got[i] - coefficients[i]) < 1e-12, qPrintable(QString("%1: %2").arg(i).arg(got[i], 0, 'g', 17)));
    }

    void cancelDuringInterpolationLeavesNoWorkingFile()
    {
        // 40000 frames at 22050 Hz give 80000 output frames; the check at 65536 throws.
        QVERIFY(write(src(), wav(constantStereo(40000, 5, 5), 22050, 16, 2)));
        WaveConverter converter;
        converter.setCanceller(this, SIGNAL(cancelRequested()));
        double last = 0;
        connect(&converter, &WaveConverter::progress, this, [&](double p) {
            // The report for frame 65536 is the first above 0.45, so the request is made there and
            // not earlier.
            last = p;
            if (p > 0.45)
                Q_EMIT cancelRequested();
        });
        bool thrown = false;
        captureStdout([&] {
            try {
                converter.convertSamplingRate(src(), dst(), 44100);
            } catch (CommandErrorCode::T code) {
                thrown = code == CommandErrorCode::Canceled;
            }
        });
        QVERIFY(thrown);
        // Frame 65536 reads at input position 32768 of 40000, so progress is (0.8192 x 40 + 45) /
        // 100 = 0.77768. A later report would have replaced this value, so the equality also shows
        // that the work stopped at once.
        QCOMPARE(last, (65536.0 * 0.5 / 40000 * 40 + 45) / 100);
    }

    void cancelAfterWritingLeavesNoDestination()
    {
        QVERIFY(write(src(), wav(constantStereo(100, 5, 5), 48000, 16, 2)));
        // Removed first, so that the final check speaks of this run alone and not of an earlier
        // test's file.
        QFile::remove(dst());
        SamplingFormatConverter converter;
        // The last progress point comes after the destination has been written.
        connect(&converter, &SamplingFormatConverter::progress, this, [&](double p) {
            if (p == 1.0)
                converter.cancel();
        });
        bool thrown = false;
        captureStdout([&] {
            try {
                converter.convert(src(), dst(), 8, 44100);
            } catch (CommandErrorCode::T code) {
                thrown = code == CommandErrorCode::Canceled;
            }
        });
        QVERIFY(thrown);
        QVERIFY(!QFile::exists(dst()));
    }

    void suspendReachesTheConverter()
    {
        QVERIFY(write(src(), wav(constantStereo(100, 5, 5), 48000, 16, 2)));
        WaveConverter converter;
        converter.setSuspender(this, SIGNAL(suspendChangeRequested(bool)));
        int pauses = 0;
        connect(&converter, &WaveConverter::progress, this, [&](double p) {
            // The counter allows one pause only. The resume has to come from another thread,
            // because this one is held inside the conversion.
            if (p == 0.2 && pauses++ == 0) {
                Q_EMIT suspendChangeRequested(true);
                std::thread([this] {
                    QThread::msleep(150);
                    Q_EMIT suspendChangeRequested(false);
                }).detach();
            }
        });
        QElapsedTimer timer;
        timer.start();
        Result::E result = Result::Unsupported;
        captureStdout([&] { result = converter.convertSamplingRate(src(), dst(), 44100); });
        QCOMPARE(result, Result::Done);
        QVERIFY(timer.elapsed() >= 150);
    }

    // 1 s of 22050 Hz stereo becomes 44101 frames; its work takes 44 bytes a frame.
    void smallTemporaryFolder_data()
    {
        // 44101 is G for these rates, int(22050 / 0.5 + 0.5) + 1, and the total comes to 1940572
        // bytes.
        const qint64 needed = SamplingFormatConverter::workBytes(22050, 44101, 8);
        QCOMPARE(needed, 44 * 44101 + 16 * 8);
        QTest::addColumn<qint64>("reportedFree");
        QTest::addColumn<qint64>("folderBytes");
        QTest::addColumn<qint64>("fileSizeLimit");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("filesMade");
        const qint64 plenty = qint64(1) << 40;
        // Exactly enough room is accepted.
        QTest::newRow("room for all") << needed << needed << plenty << true << 6;
        // The folder's free space is checked before any work.
        QTest::newRow("one byte short") << needed - 1 << plenty << plenty << false << 0;
        // Other programs take the room meanwhile: the writes fail half way.
        QTest::newRow("writes fail") << plenty << qint64(1200000) << plenty << false << 6;
        QTest::newRow("file-size limit") << plenty << plenty << qint64(300000) << false << 2;
    }

    void smallTemporaryFolder()
    {
        QFETCH(qint64, reportedFree);
        QFETCH(qint64, folderBytes);
        QFETCH(qint64, fileSizeLimit);
        QFETCH(bool, done);
        QFETCH(int, filesMade);
        QVERIFY(write(src(), wav(constantStereo(22050, 1000, -1000), 22050, 16, 2)));
        // The caller's file at the destination's name.
        QVERIFY(write(dst(), QByteArray()));
        SmallFolderConverter converter;
        converter.reportedFree = reportedFree;
        converter.folder.left = folderBytes;
        converter.folder.fileSizeLimit = fileSizeLimit;
        int thrown = -1;
        Result::E result = Result::Unsupported;
        captureStdout([&] {
            try {
                result = converter.convert(src(), dst(), 8, 44100);
            } catch (CommandErrorCode::T code) {
                thrown = int(code);
            }
        });
        QCOMPARE(converter.folder.filesMade, filesMade);
        if (done) {
            QCOMPARE(thrown, -1);
            QCOMPARE(result, Result::Done);
            const QVector<qint16> values = values16(read(dst()).mid(44));
            // k x 0.5 < 22050 holds for k from 0 to 44099, one frame fewer than the 44101 planned
            // for.
            QCOMPARE(values.size(), 2 * 44100);
            // Not one stretch of silence: every frame away from the ends carries the level.
            for (int k = 200; k < 44090; ++k)
                QVERIFY2(qAbs(values[2 * k] - 1000) <= 1, qPrintable(QString::number(k)));
        } else {
            QCOMPARE(thrown, int(CommandErrorCode::FileWriteError));
            // The empty file put there beforehand must be gone as well, even when the conversion
            // stopped before making a work file.
            QVERIFY(!QFile::exists(dst()));
        }
    }

    void ratesOutsideTheRange_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("1 Hz source") << 1 << 44100;
        QTest::newRow("below the lowest") << SamplingFormatConverter::lowestRate - 1 << 44100;
        QTest::newRow("above the highest") << SamplingFormatConverter::highestRate + 1 << 44100;
        QTest::newRow("to 1 Hz") << 44100 << 1;
    }

    void ratesOutsideTheRange()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QVERIFY(write(src(), wav(constantStereo(60, 1, 1), unsigned(from), 16, 2)));
        SmallFolderConverter converter;
        converter.reportedFree = qint64(1) << 40;
        // Room is plentiful, so the rate alone can cause the refusal; this subclass is used for
        // its count of files.
        converter.folder.left = converter.folder.fileSizeLimit = qint64(1) << 40;
        Result::E result = Result::Done;
        captureStdout([&] { result = converter.convert(src(), dst(), 8, to); });
        QCOMPARE(result, Result::Unsupported);
        QCOMPARE(converter.folder.filesMade, 0);
    }

    void failures()
    {
        SamplingFormatConverter converter;
        captureStdout([&] {
            QCOMPARE(converter.convert(m_dir.filePath("missing.wav"), dst(), 8, 44100), Result::SourceUnreadable);
            // From here on the source is good, so the next two answers come from the missing
            // folder and from the target rate 0.
            QVERIFY(write(src(), wav(constantStereo(10, 1, 1), 22050, 16, 2)));
            QCOMPARE(converter.convert(src(), m_dir.filePath("no/dir/out.wav"), 8, 44100), Result::DestinationFailed);
            QCOMPARE(converter.convert(src(), dst(), 8, 0), Result::Unsupported);
        });
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestSamplingRate)
#include "tst_samplingrate.moc"
