// The 16-bit copy of a sample file: dither where bits are dropped, a copy's name that a
// file system takes, and no copy of a conversion cancelled.
#include "FileReplacement.h"
#include "SampleFileConversion.h"
#include "SampleFileWriter.h"
#include "WaveFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <atomic>
#include <cmath>
#include <vector>
#include "TestMain.h"

using nuv::lodge::audio::SampleFileConversion;
using nuv::lodge::etc::FileSystemCalls;

namespace {

// A 24-bit mono sine at 44,100 Hz of `amplitude` in 16-bit steps.
std::vector<double> writeSine(const QString &path, int frames, double amplitude)
{
    std::vector<double> sine(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        sine[size_t(i)] = amplitude / 32768.0 * std::sin(i * 0.05);
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file || sf_writef_double(file, sine.data(), frames) != sf_count_t(frames))
        sine.clear();
    if (file)
        sf_close(file);
    return sine;
}

// The cancel comes while the copy's bytes go in, as a quit's does on another thread.
class CancelWhileWritten : public FileSystemCalls
{
public:
    explicit CancelWhileWritten(std::atomic_bool &cancelled)
        : m_cancelled(cancelled)
    {
        set(this);
    }
    ~CancelWhileWritten() override { set(nullptr); }

    ssize_t write(int fd, const void *data, size_t size) override
    {
        m_cancelled = true;
        return FileSystemCalls::write(fd, data, size);
    }

private:
    std::atomic_bool &m_cancelled;
};

} // namespace

namespace {

using nuv::test::readFile;
using nuv::test::writeFile;
using nuv::test::writeSignal;

enum class Made { Plain, BySoxToAPipe, CommentAfterSamples };

// A mono signal with a comment a tagger added after it: libsndfile puts it in a LIST
// chunk after the samples, counted in the RIFF size.
bool writeWithCommentAfter(const QString &path, int format, int frames)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<double> signal(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        signal[size_t(i)] = 0.5 * std::sin(i * 0.0627);
    const bool written = sf_writef_double(file, signal.data(), frames) == frames
            && sf_set_string(file, SF_STR_COMMENT, "Take two") == 0;
    sf_close(file);
    return written;
}

// What this process has read so far, by any read call.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

sf_count_t framesOf(const QString &path)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return -1;
    sf_close(file);
    return info.frames;
}

} // namespace

class TestSampleFileConversion : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }

    // A 24-bit sine of 0.4 of a 16-bit step rounds to silence; dithered, the copy still
    // carries it (its correlation with the sine is the sine's own power).
    void detailBelowOneStepSurvives()
    {
        const QString path = m_dir.filePath(QStringLiteral("quiet.wav"));
        constexpr int frames = 40000;
        const std::vector<double> sine = writeSine(path, frames, 0.4);
        QVERIFY(!sine.empty());

        const SampleFileConversion::Result result = SampleFileConversion::convert(path, frames);
        QCOMPARE(result.outcome, SampleFileConversion::Converted);
        QCOMPARE(result.sourceFormat, QStringLiteral("24-bit, 44100 Hz"));
        SF_INFO copyInfo {};
        SNDFILE *file = sf_open(QFile::encodeName(result.copyPath).constData(), SFM_READ, &copyInfo);
        QVERIFY(file);
        QCOMPARE(copyInfo.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::vector<short> copy(frames);
        QCOMPARE(sf_readf_short(file, copy.data(), frames), sf_count_t(frames));
        sf_close(file);
        double correlation = 0;
        double power = 0;
        for (int i = 0; i < frames; ++i) {
            const double s = sine[size_t(i)] * 32768.0;
            correlation += copy[size_t(i)] * s;
            power += s * s;
        }
        QVERIFY2(std::abs(correlation / power - 1) < 0.2, qPrintable(QString::number(correlation / power)));
    }

    // A cancel (the quit) that comes while the copy is written: the copy never takes its
    // name and nothing of it stays; the next conversion writes it whole.
    void cancelWhileWrittenLeavesNoCopy()
    {
        const QString path = m_dir.filePath(QStringLiteral("quit.wav"));
        constexpr int frames = 20000;
        QVERIFY(!writeSine(path, frames, 3000).empty());
        std::atomic_bool cancelled {false};
        SampleFileConversion::Result result;
        {
            const CancelWhileWritten quit(cancelled);
            result = SampleFileConversion::convert(path, frames,
                                                   [&cancelled] { return cancelled.load(); });
        }
        QVERIFY(cancelled);
        QCOMPARE(result.outcome, SampleFileConversion::Cancelled);
        // The copy's folder, hidden files too: neither the copy nor a file half written.
        const QFileInfo copy(result.copyPath);
        const auto folderFiles = [&copy] {
            return QDir(copy.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        };
        QCOMPARE(folderFiles(), QStringList());

        const QString copyPath = result.copyPath;
        result = SampleFileConversion::convert(path, frames);
        QCOMPARE(result.outcome, SampleFileConversion::Converted);
        QCOMPARE(result.copyPath, copyPath);
        QCOMPARE(folderFiles(), QStringList {copy.fileName()});
    }

    // Where a resampled length ends in a half, the copy holds the frames the length limit
    // counts, rounded up, however many the resampler gave.
    void resampledCopyHoldsTheCountedLength_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("copied");
        QTest::newRow("960 at 192 kHz: 220.5") << 960 << 192000 << 221;
        QTest::newRow("35520 at 192 kHz: 8158.5") << 35520 << 192000 << 8159;
        QTest::newRow("3000 at 96 kHz: 1378.1") << 3000 << 96000 << 1378;
    }
    void resampledCopyHoldsTheCountedLength()
    {
        QFETCH(int, frames);
        QFETCH(int, rate);
        QFETCH(int, copied);
        const QString path = m_dir.filePath(QStringLiteral("high%1.wav").arg(frames));
        QVERIFY(writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, rate, 1, frames));
        QCOMPARE(SampleFileConversion::copyFrames(frames, rate), qint64(copied));
        const SampleFileConversion::Result result = SampleFileConversion::convert(path, copied);
        QCOMPARE(result.outcome, SampleFileConversion::Converted);
        QCOMPARE(framesOf(result.copyPath), sf_count_t(copied));
        QCOMPARE(SampleFileConversion::convert(path, copied - 1).outcome, SampleFileConversion::TooLong);
    }

    // What a WAV's data chunk announces against what the file holds: a copy stopped short
    // (the head of the whole file) is refused as one; sox's open sizes, a missing pad
    // byte or a RIFF size past the end (a copy broken off in a chunk after the samples)
    // take nothing from the frames there.
    void dataChunkAgainstTheFile_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("made"); // how the whole file is written
        QTest::addColumn<int>("cut");  // bytes of its end a broken copy lacks
        QTest::addColumn<int>("outcome");
        const int pcm24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        QTest::newRow("half the data gone") << pcm24 << 3000 << int(Made::Plain) << 3000 * 3 / 2
                                            << int(SampleFileConversion::CutShort);
        QTest::newRow("a frame gone") << pcm24 << 3000 << int(Made::Plain) << 3
                                      << int(SampleFileConversion::CutShort);
        QTest::newRow("sizes sox left open") << pcm24 << 3000 << int(Made::BySoxToAPipe) << 0
                                             << int(SampleFileConversion::Converted);
        QTest::newRow("RIFF size past the end") << pcm24 << 3000 << int(Made::CommentAfterSamples) << 6
                                                << int(SampleFileConversion::Converted);
        QTest::newRow("odd 8-bit data without its pad byte")
                << (SF_FORMAT_WAV | SF_FORMAT_PCM_U8) << 2999 << int(Made::Plain) << 1
                << int(SampleFileConversion::Converted);
    }
    void dataChunkAgainstTheFile()
    {
        QFETCH(int, format);
        QFETCH(int, frames);
        QFETCH(int, made);
        QFETCH(int, cut);
        QFETCH(int, outcome);
        const QString path = m_dir.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag()));
        if (made == int(Made::CommentAfterSamples))
            QVERIFY(writeWithCommentAfter(path, format, frames));
        else
            QVERIFY(writeSignal(path, format, 44100, 1, frames));
        if (made == int(Made::BySoxToAPipe))
            QVERIFY(nuv::test::writtenBySoxToAPipe(path, format, 44100, "wav"));
        // The head of the whole file: libsndfile pads an odd chunk, and the pad goes with
        // the cut.
        const QByteArray bytes = readFile(path);
        QVERIFY(writeFile(path, bytes.left(bytes.size() - cut)));
        const SampleFileConversion::Result result = SampleFileConversion::convert(path, 10000);
        QCOMPARE(int(result.outcome), outcome);
        if (outcome == SampleFileConversion::Converted)
            QCOMPARE(framesOf(result.copyPath), sf_count_t(frames));
    }

    // A quit while a long file is read ends the reading at once: asked between reads, the
    // conversion reads no more once told, and writes nothing.
    void cancelEndsTheReadingAtOnce()
    {
        const QString path = m_dir.filePath(QStringLiteral("long.wav"));
        QVERIFY(writeSignal(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, 44100));
        int asked = 0;
        constexpr int toldAt = 5;
        const SampleFileConversion::Result result =
                SampleFileConversion::convert(path, 44100, [&asked] { return ++asked >= toldAt; });
        QCOMPARE(result.outcome, SampleFileConversion::Cancelled);
        QCOMPARE(asked, toldAt);
        QVERIFY(!QFileInfo::exists(result.copyPath));

        // Told after the first block, it reads no further: the file is read a block at a
        // time, asked between blocks.
        const qint64 before = bytesRead();
        int asks = 0;
        const SampleFileConversion::Result told =
                SampleFileConversion::convert(path, 44100, [&asks] { return ++asks >= 2; });
        QCOMPARE(told.outcome, SampleFileConversion::Cancelled);
        const qint64 read = bytesRead() - before;
        QVERIFY2(read < QFileInfo(path).size() / 4, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    }

    void copyNameFitsAFileSystem_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        const QString ja = QString(QChar(0x3042));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB9");
        QTest::newRow("short") << "Kick" << "Kick.wav";
        QTest::newRow("251 bytes") << QString(251, 'k') << QString(251, 'k') + ".wav";
        QTest::newRow("255 bytes") << QString(255, 'k') << QString(251, 'k') + ".wav";
        QTest::newRow("83 Japanese") << ja.repeated(83) << ja.repeated(83) + ".wav";
        QTest::newRow("85 Japanese") << ja.repeated(85) << ja.repeated(83) + ".wav";
        // Four bytes each, two UTF-16 units: a pair is never split.
        QTest::newRow("emoji") << "kkkk" + emoji.repeated(62) << "kkkk" + emoji.repeated(61) + ".wav";
    }

    void copyNameFitsAFileSystem()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        const QString made = SampleFileConversion::copyFileName(base);
        QCOMPARE(made, name);
        QVERIFY(made.toUtf8().size() <= 255);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestSampleFileConversion)
#include "tst_samplefileconversion.moc"
