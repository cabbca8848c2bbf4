#include "DirectoryManager.h"
#include "ModalAnswerer.h"
#include "SampleFileConversion.h"
#include "SampleFileWriter.h"
#include "ShardedTestMain.h"
#include "TimbreEditDelegate.h"
#include "ToneBuilderFixtures.h"
#include "WaveDrop.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QScopeGuard>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>

using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using tonebuilder::areaOnKey;
using tonebuilder::boxTexts;
using tonebuilder::closeBoxes;
using tonebuilder::selectOnly;
using nuv::test::writeSignal;

namespace {

const QString RateWarning = QStringLiteral("Warning:\nUnsupported Sampling Rate");

struct Fixture
{
    const char *folder;
    const char *name;
    int format;
    int rate;
    int channels;
    const char *shown; // what the page says it was converted from
};

// Every sample format a musician's files come in, one per drum key from 40 up, and a
// 16-bit file that goes in as it is. Two share a base name.
const Fixture Fixtures[] = {
        {"a", "kick.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1, "24-bit, 48000 Hz"},
        {"b", "kick.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1, "32-bit float, 44100 Hz"},
        {"a", "double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 44100, 1, "64-bit float, 44100 Hz"},
        {"a", "eight.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, "8-bit, 22050 Hz"},
        {"a", "int32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 44100, 1, "32-bit, 44100 Hz"},
        {"a", "ext32f.wav", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 44100, 1, "32-bit float, 44100 Hz"},
        {"a", "snare.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100, 1, "24-bit, 44100 Hz"},
        {"a", "sowt.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE, 44100, 1,
         "16-bit, 44100 Hz"},
        {"a", "fl32.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, 1, "32-bit float, 44100 Hz"},
        {"a", "hat.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 44100, 1, "24-bit, 44100 Hz"},
        {"a", "high.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 1, "24-bit, 96000 Hz"},
        {"a", "high16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 88200, 1, "16-bit, 88200 Hz"},
        {"a", "plain.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, nullptr},
};
constexpr int FirstKey = 40;
constexpr int Frames = 3000;

struct Samples
{
    int rate = 0;
    int channels = 0;
    std::vector<double> values; // in 16-bit steps
    qint64 frames() const { return channels ? qint64(values.size()) / channels : 0; }
};

// The file's signal at the scale of a 16-bit sample: exact for a 16-bit file.
Samples readSamples(const QString &path)
{
    Samples out;
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return out;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.values.resize(size_t(info.frames * info.channels));
    sf_readf_double(file, out.values.data(), info.frames);
    sf_close(file);
    for (double &v : out.values)
        v *= 32768.0;
    return out;
}

double signalToError(const Samples &reference, const Samples &got)
{
    double signal = 0;
    double error = 0;
    for (size_t i = 0; i < reference.values.size() && i < got.values.size(); ++i) {
        signal += reference.values[i] * reference.values[i];
        const double d = reference.values[i] - got.values[i];
        error += d * d;
    }
    return error == 0 ? 1000.0 : 10 * std::log10(signal / error);
}

// Every file under a folder with its bytes' digest.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files.insert(path, file.open(QIODevice::ReadOnly)
                                   ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5)
                                   : QByteArray());
    }
    return files;
}

bool writeSamples(const QString &path, int format, int rate, const std::vector<double> &samples)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = sf_count_t(samples.size());
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

std::vector<double> sine(int frames)
{
    std::vector<double> samples(size_t(frames), 0.0);
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = 0.5 * std::sin(i * 0.0627);
    return samples;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// How a damaged or unusual sample file is made from a plain one.
// Of a FLAC's two bad frames, libsndfile ends its reading at one (a sine's) and reads on
// past the other (a square wave's), saying it lost the stream.
enum class Damage {
    BadSamples,
    AllNaN,
    BadFlacFrame,
    LostFlacSync,
    UnknownFlacLength,
    // The head of a FLAC far longer than a tone takes: its stream information still
    // counts the whole.
    OverstatedFlacLength,
    BehindLargeChunk
};

// The file `damage` describes at `path`, its bad samples (if any) at `badAt`.
bool writeDamaged(const QString &path, Damage damage, int format, int rate, double bad,
                  const QList<int> &badAt, int frames)
{
    std::vector<double> samples = sine(damage == Damage::OverstatedFlacLength ? 12 * rate : frames);
    switch (damage) {
    case Damage::BadSamples:
        for (const int at : badAt)
            samples[size_t(at)] = bad;
        return writeSamples(path, format, rate, samples);
    case Damage::AllNaN:
        samples.assign(samples.size(), std::nan(""));
        return writeSamples(path, format, rate, samples);
    case Damage::BadFlacFrame:
    case Damage::LostFlacSync:
    case Damage::UnknownFlacLength:
    case Damage::OverstatedFlacLength: {
        if (damage == Damage::LostFlacSync)
            for (int i = 0; i < frames; ++i)
                samples[size_t(i)] = (i / 512) % 2 ? 0.25 : -0.25;
        if (!writeSamples(path, format, rate, samples))
            return false;
        // Its length unknown: as a writer to a pipe leaves it.
        if (damage == Damage::UnknownFlacLength)
            return nuv::test::writtenBySoxToAPipe(path, format, rate, "flac");
        QByteArray bytes = readAll(path);
        if (bytes.size() < 200 || !bytes.startsWith("fLaC"))
            return false;
        // A copy of it broken off: about its first second.
        if (damage == Damage::OverstatedFlacLength)
            return writeAll(path, bytes.left(bytes.size() / 12));
        for (int i = 0; i < 40; ++i)
            bytes[bytes.size() / 2 + i] = char(bytes[bytes.size() / 2 + i] ^ 0x5A);
        return writeAll(path, bytes);
    }
    case Damage::BehindLargeChunk: {
        if (!writeSamples(path, format, rate, samples))
            return false;
        const QByteArray bytes = readAll(path);
        const int data = bytes.indexOf("data");
        if (!bytes.startsWith("RIFF") || data < 12)
            return false;
        // 300 MB of a chunk nobody reads before the samples, left sparse on disk.
        constexpr quint32 junk = 300u << 20;
        QByteArray head = bytes.left(data) + "JUNK";
        head += char(junk & 0xFF);
        head += char((junk >> 8) & 0xFF);
        head += char((junk >> 16) & 0xFF);
        head += char(junk >> 24);
        const QByteArray tail = bytes.mid(data);
        const quint32 riff = quint32(head.size() - 8) + junk + quint32(tail.size());
        for (int i = 0; i < 4; ++i)
            head[4 + i] = char((riff >> (8 * i)) & 0xFF);
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == head.size()
                && file.seek(head.size() + junk) && file.write(tail) == tail.size();
    }
    }
    return false;
}

// The one area of a page's layout; null without one.
WaveArea *soleArea(nuv::velk::gui::ToneEditorWidgetForPublish &page)
{
    const QList<WaveArea *> areas = tonebuilder::waveAreas(page);
    return areas.size() == 1 ? areas.first() : nullptr;
}

// How a whole file is made into one a copy stopped half-way, or one a tagger touched.
enum class Ending {
    HalfCopied,
    Id3Tag,
    ApeTag,
    Zeros,
    // Its frame in the middle damaged, and a tag after the last.
    DamagedThenTagged,
    // What sox writes to a pipe, reading samples from one: its placeholder sizes.
    WrittenBySoxToAPipe,
    // What GStreamer writes to a pipe: its placeholders, a WAV's tags after the samples.
    WrittenByGStreamerToAPipe
};

// A one-second sine written whole, then changed as `ending` says; a FLAC written to a pipe
// where `lengthKnown` is false.
bool writeEnding(const QString &path, Ending ending, int format, int rate, bool lengthKnown)
{
    if (!writeSamples(path, format, rate, sine(rate)))
        return false;
    QByteArray bytes = readAll(path);
    const int major = format & SF_FORMAT_TYPEMASK;
    if (ending == Ending::HalfCopied) {
        // A copy broken off: the head of the whole file, half its samples gone.
        const int data = bytes.indexOf(major == SF_FORMAT_AIFF ? "SSND" : "data");
        if (data < 12)
            return false;
        return writeAll(path, bytes.left(data + 8 + (bytes.size() - data - 8) / 2));
    }
    if (ending == Ending::WrittenBySoxToAPipe)
        return nuv::test::writtenBySoxToAPipe(path, format, rate, major == SF_FORMAT_AIFF ? "aiff" : "wav");
    if (ending == Ending::WrittenByGStreamerToAPipe)
        return nuv::test::writtenByGStreamerToAPipe(path, format);
    // A FLAC whose length is unknown is one a writer wrote to a pipe.
    if (!lengthKnown) {
        if (!nuv::test::writtenBySoxToAPipe(path, format, rate, "flac"))
            return false;
        bytes = readAll(path);
    }
    if (!bytes.startsWith("fLaC"))
        return false;
    // An APE tag of one item, with its header: the footer's size counts the item and
    // itself.
    const QByteArray item = QByteArray::fromHex("0500000000000000") + "Title" + '\0' + "Snare";
    const auto apeEnd = [](const char *flags) {
        return QByteArray("APETAGEX") + QByteArray::fromHex("d0070000")
                + QByteArray::fromHex("33000000" "01000000") + QByteArray::fromHex(flags)
                + QByteArray(8, '\0');
    };
    switch (ending) {
    case Ending::Id3Tag:
    case Ending::DamagedThenTagged:
        if (ending == Ending::DamagedThenTagged)
            for (int i = 0; i < 40; ++i)
                bytes[bytes.size() / 2 + i] = char(bytes[bytes.size() / 2 + i] ^ 0x5A);
        bytes += "TAG" + QByteArray("Snare").leftJustified(30, '\0') + QByteArray(95, '\0');
        break;
    case Ending::ApeTag:
        bytes += apeEnd("000000a0") + item + apeEnd("00000080");
        break;
    case Ending::Zeros:
        bytes += QByteArray(4096, '\0');
        break;
    default:
        break;
    }
    return writeAll(path, bytes);
}

QString copyRoot()
{
    return nuv::lodge::audio::SampleFileConversion::copyRoot().path();
}

// Files made with their folders; false when one is not.
bool writeTree(const QString &root, const QStringList &files)
{
    for (const QString &file : files) {
        const QString path = QDir(root).filePath(file);
        if (!QDir().mkpath(QFileInfo(path).path())
            || !nuv::test::writeFile(path, "bytes of " + file.toUtf8()))
            return false;
    }
    return true;
}

// sox's reading of a file, the reference for what it holds: channels, rate and samples
// at the 16-bit scale. Empty where sox does not read it.
Samples soxReading(const QString &path)
{
    Samples out;
    const auto run = [](const QStringList &arguments, QByteArray &output) {
        QProcess sox;
        sox.start(QStringLiteral("sox"), arguments);
        const bool ran = sox.waitForFinished(60000) && sox.exitStatus() == QProcess::NormalExit
                && sox.exitCode() == 0;
        output = sox.readAllStandardOutput();
        return ran;
    };
    QByteArray channels, rate, samples;
    if (!run({QStringLiteral("--i"), QStringLiteral("-c"), path}, channels)
        || !run({QStringLiteral("--i"), QStringLiteral("-r"), path}, rate)
        || !run({path, QStringLiteral("-t"), QStringLiteral("f64"), QStringLiteral("-")}, samples))
        return out;
    out.channels = channels.trimmed().toInt();
    out.rate = rate.trimmed().toInt();
    out.values.resize(size_t(samples.size()) / sizeof(double));
    std::memcpy(out.values.data(), samples.constData(), out.values.size() * sizeof(double));
    for (double &v : out.values)
        v *= 32768.0;
    return out;
}

QString sampleCorpus()
{
    return QDir::cleanPath(QStringLiteral(BRIMLET_SAMPLE_CORPUS));
}

ino_t inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// Sample files of today's formats dropped on the tone builder: each goes in as a 16-bit
// copy of its own, Convert writes its signal, a restart finds the areas again.
class TestToneEditorSampleFiles : public tonebuilder::PageTest
{
    Q_OBJECT

    QString fixturePath(const Fixture &f) const
    {
        return QDir(m_session.waves.path()).filePath(QLatin1String(f.folder) + QLatin1Char('/') + QLatin1String(f.name));
    }

    QString shownName(Page &page, WaveArea *area)
    {
        selectOnly(page, {area});
        const bool melody = page.form()->waveLayout->getTimbreType() == WaveLayout::Melody;
        return page.findChild<QLabel *>(melody ? QStringLiteral("melodyWaveFileNameLabel")
                                               : QStringLiteral("instWaveFileNameLabel"))
                ->text();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_session.start());
        for (const Fixture &f : Fixtures) {
            QVERIFY(QDir().mkpath(QFileInfo(fixturePath(f)).path()));
            QVERIFY2(writeSignal(fixturePath(f), f.format, f.rate, f.channels, Frames), f.name);
        }
    }

    void cleanupTestCase() { m_session.stop(); }

    void init()
    {
        clearStore();
        WaveLayout::nonStandardFsWaveExist = false;
        QDir(copyRoot()).removeRecursively();
    }

    // A private folder that a link takes the place of leads to the user's own files: New
    // and Open leave every one of them, those of names the application gives included. A
    // real one loses what the application made there and nobody names.
    void privateFoldersLoseOnlyTheirOwn_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("linked");
        QTest::addColumn<bool>("viaNew");
        const QString converted = QStringLiteral(".converted_wav");
        const QString temp = nuv::velk::data::TimbreEditDelegate::TempWavDirName;
        for (const QString &folder : {converted, temp})
            for (bool linked : {true, false})
                for (bool viaNew : {true, false})
                    QTest::addRow("%s, %s, %s", qPrintable(folder), linked ? "a link" : "real",
                                  viaNew ? "New" : "Open")
                            << folder << linked << viaNew;
    }
    void privateFoldersLoseOnlyTheirOwn()
    {
        QFETCH(QString, folder);
        QFETCH(bool, linked);
        QFETCH(bool, viaNew);
        QString tone;
        {
            Page writer;
            melodyPage(writer);
            tone = convert(writer, QStringLiteral("OWN"));
        }
        const QString path =
                nuv::lodge::etc::DirectoryManager::getLocalDataDirectory().filePath(folder);
        QVERIFY(QDir(path).removeRecursively());
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const auto unlink = qScopeGuard([&] {
            if (QFileInfo(path).isSymLink())
                QFile::remove(path);
        });
        // What the application makes there, from earlier runs.
        const QStringList made = folder == QLatin1String(".converted_wav")
                ? QStringList {QStringLiteral("0123456789abcdef0123456789abcdef/kick.wav")}
                : QStringList {QStringLiteral("tone-Ab12Cd/Kick_001.wav"),
                               QStringLiteral("Snare_002.wav")};
        QTemporaryDir user;
        QVERIFY(writeTree(user.path(), {QStringLiteral("song.wav"), QStringLiteral("notes.txt"),
                                        QStringLiteral("takes/deeper/take.wav")}));
        if (linked) {
            QVERIFY(writeTree(user.path(), made));
            QVERIFY(QFile::link(user.path(), path));
        } else {
            QVERIFY(writeTree(path, made));
        }
        const QMap<QString, QByteArray> users = snapshot(user.path());

        Page page;
        melodyPage(page);
        QStringList boxes;
        if (viaNew) {
            QVERIFY(page.form()->createNewToneButton->isEnabled());
            ModalAnswerer yes(QMessageBox::Yes);
            page.form()->createNewToneButton->click();
            yes.answerShown();
            page.store().flush();
            boxes = boxTexts(&page);
        } else {
            boxes = open(page, tone);
            page.store().flush();
        }
        closeBoxes(&page);
        QVERIFY(tonebuilder::cleanUpsRan());

        QCOMPARE(snapshot(user.path()), users);
        QCOMPARE(QFileInfo(path).isSymLink(), linked);
        // The opened tone's waves have nowhere to go but through the link: the Open is
        // refused in words.
        const bool refused = linked && !viaNew && folder != QLatin1String(".converted_wav");
        QCOMPARE(boxes, refused ? QStringList {QStringLiteral("File Write Error")} : QStringList());
        if (linked)
            return;
        for (const QString &file : made)
            QVERIFY2(!QFileInfo::exists(QDir(path).filePath(file)), qPrintable(file));
        // The opened tone's waves stay.
        QCOMPARE(tonebuilder::waveAreas(page).isEmpty(), viaNew);
        for (WaveArea *area : tonebuilder::waveAreas(page))
            QVERIFY(QFileInfo::exists(area->DataPath().toLocalFile()));
    }

    void droppedSampleFilesGoInConvertedAndComeBack()
    {
        const QMap<QString, QByteArray> originals = snapshot(m_session.waves.path());
        QString tone;
        QMap<int, QString> copies;
        {
            Page page;
            choose(page, page.form()->drumRadioButton);
            int key = FirstKey;
            for (const Fixture &f : Fixtures) {
                QVERIFY(nuv::test::dropWave(page.form()->waveLayout, fixturePath(f), key, 120));
                // Only a rate the tone holds apart from 44,100 Hz warns, and once a run.
                const QStringList expected = f.rate == 48000 ? QStringList {RateWarning} : QStringList();
                QCOMPARE(boxTexts(&page), expected);
                closeBoxes(&page);
                WaveArea *area = areaOnKey(page, key);
                QVERIFY2(area, f.name);
                const QString shown = shownName(page, area);
                if (f.shown) {
                    QVERIFY(area->DataPath().toLocalFile().startsWith(copyRoot() + QLatin1Char('/')));
                    QCOMPARE(area->DataPath().fileName(), QFileInfo(f.name).completeBaseName() + ".wav");
                    QCOMPARE(area->convertedFrom(), QUrl::fromLocalFile(fixturePath(f)));
                    QCOMPARE(shown, area->DataPath().fileName() + "\n(converted from "
                                     + QLatin1String(f.shown) + ")");
                } else {
                    QCOMPARE(area->DataPath(), QUrl::fromLocalFile(fixturePath(f)));
                    QCOMPARE(shown, QString::fromLatin1(f.name));
                }
                copies.insert(key, area->DataPath().toLocalFile());
                ++key;
            }
            // The two kicks have copies of their own.
            QVERIFY(copies[FirstKey] != copies[FirstKey + 1]);
            // The same file dropped again converts nothing.
            const ino_t before = inodeOf(copies[FirstKey]);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, fixturePath(Fixtures[0]), 100,
                                        120));
            QCOMPARE(boxTexts(&page), QStringList());
            QVERIFY(areaOnKey(page, 100));
            QCOMPARE(areaOnKey(page, 100)->DataPath().toLocalFile(), copies[FirstKey]);
            QCOMPARE(inodeOf(copies[FirstKey]), before);
            copies.insert(100, copies[FirstKey]);

            tone = convert(page, QStringLiteral("SAMPLES"));
            QVERIFY(QFileInfo::exists(tone));
        }
        QCOMPARE(snapshot(m_session.waves.path()), originals);

        // A restart shows the same areas, a copy removed meanwhile made again alike.
        const QString removed = copies[FirstKey + 2];
        QFile copy(removed);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray removedBytes = copy.readAll();
        copy.close();
        for (bool removeOne : {false, true}) {
            if (removeOne)
                QVERIFY(QDir(QFileInfo(removed).path()).removeRecursively());
            Page page;
            page.onAppInitializeFinished();
            QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
            QCOMPARE(boxTexts(&page), QStringList());
            for (auto it = copies.cbegin(); it != copies.cend(); ++it) {
                WaveArea *area = areaOnKey(page, it.key());
                QVERIFY(area);
                QCOMPARE(area->DataPath().toLocalFile(), it.value());
                const Fixture &f = Fixtures[it.key() == 100 ? 0 : it.key() - FirstKey];
                QCOMPARE(area->convertedFormat(), f.shown ? QString::fromLatin1(f.shown) : QString());
            }
        }
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), removedBytes);
        copy.close();

        // The tone holds each wave's signal within dither, the 16-bit one exactly.
        Page page;
        choose(page, page.form()->melodyRadioButton);
        QCOMPARE(open(page, tone), QStringList());
        page.store().flush();
        int key = FirstKey;
        for (const Fixture &f : Fixtures) {
            WaveArea *area = areaOnKey(page, key++);
            QVERIFY2(area, f.name);
            const Samples got = readSamples(area->DataPath().toLocalFile());
            const Samples reference = readSamples(fixturePath(f));
            QCOMPARE(got.channels, 1);
            if (f.rate > 65535) {
                QCOMPARE(got.rate, 44100);
                QCOMPARE(got.frames(), qint64(std::lround(double(Frames) * 44100 / f.rate)));
                continue;
            }
            QCOMPARE(got.rate, f.rate);
            QCOMPARE(got.frames(), qint64(Frames));
            const double ratio = signalToError(reference, got);
            QVERIFY2(ratio >= 80, qPrintable(QStringLiteral("%1: %2 dB").arg(f.name).arg(ratio)));
            // Nothing to dither where no bit is dropped.
            const int depth = f.format & SF_FORMAT_SUBMASK;
            if (depth == SF_FORMAT_PCM_16 || depth == SF_FORMAT_PCM_U8)
                QCOMPARE(ratio, 1000.0);
        }
        // The store names the opened tone's waves only: the copies went with the old ones.
        QVERIFY(tonebuilder::cleanUpsRan());
        QCOMPARE(QDir(copyRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(snapshot(m_session.waves.path()), originals);
    }

    void damagedSampleFilesGoInAsSilenceOrNotAtAll_data()
    {
        QTest::addColumn<int>("damage");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("bad");
        QTest::addColumn<QList<int>>("badAt");
        QTest::addColumn<QString>("problem"); // the box a refused file gets
        QTest::addColumn<QString>("shown");   // what the page says it was converted from
        const int f32 = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        const int f64 = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
        const int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
        const auto bad = int(Damage::BadSamples);
        const double nan = std::nan("");
        const double inf = std::numeric_limits<double>::infinity();
        const QList<int> one {1500};
        const QList<int> three {700, 701, 2100};
        const QString none;
        for (const int rate : {48000, 96000}) {
            const QString at = QStringLiteral(" at %1").arg(rate);
            const QString hz = QStringLiteral(", %1 Hz, ").arg(rate);
            QTest::newRow(qPrintable("NaN" + at)) << bad << f32 << rate << nan << one << none
                    << "32-bit float" + hz + "1 bad sample taken as silence";
            QTest::newRow(qPrintable("+Inf" + at)) << bad << f32 << rate << inf << three << none
                    << "32-bit float" + hz + "3 bad samples taken as silence";
            QTest::newRow(qPrintable("-Inf" + at)) << bad << f32 << rate << -inf << one << none
                    << "32-bit float" + hz + "1 bad sample taken as silence";
            QTest::newRow(qPrintable("1e300" + at)) << bad << f64 << rate << 1e300 << three << none
                    << "64-bit float" + hz + "3 bad samples taken as silence";
        }
        const QString formatError = QStringLiteral("File Format Error");
        QTest::newRow("all NaN") << int(Damage::AllNaN) << f32 << 44100 << 0.0 << QList<int>()
                                 << formatError << none;
        QTest::newRow("bad FLAC frame") << int(Damage::BadFlacFrame) << flac << 44100 << 0.0
                                        << QList<int>() << formatError << none;
        QTest::newRow("FLAC that loses sync") << int(Damage::LostFlacSync) << flac << 44100 << 0.0
                                              << QList<int>() << formatError << none;
        QTest::newRow("FLAC of unknown length") << int(Damage::UnknownFlacLength) << flac << 44100
                                                << 0.0 << QList<int>() << none
                                                << QStringLiteral("24-bit, 44100 Hz");
        // Refused on what it says, before a sample is read; read, it would be short.
        QTest::newRow("FLAC that says it is too long") << int(Damage::OverstatedFlacLength) << flac
                                                        << 44100 << 0.0 << QList<int>()
                                                        << QStringLiteral("File Too Large") << none;
        QTest::newRow("behind a large chunk") << int(Damage::BehindLargeChunk)
                                              << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 0.0
                                              << QList<int>() << none
                                              << QStringLiteral("24-bit, 48000 Hz");
    }

    // A file with samples that are no numbers goes in with them silent and says how many
    // were; one with nothing to play, or damaged, is refused; one whose length is unknown
    // or whose samples sit behind a large chunk goes in whole. The page says so again
    // after a restart.
    void damagedSampleFilesGoInAsSilenceOrNotAtAll()
    {
        QFETCH(int, damage);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(double, bad);
        QFETCH(QList<int>, badAt);
        QFETCH(QString, problem);
        QFETCH(QString, shown);
        // A second long: a FLAC has frames enough to damage one in the middle.
        const int frames = damage == int(Damage::BehindLargeChunk) ? 4800 : rate;
        const QString path = QDir(m_session.waves.path())
                                     .filePath(QStringLiteral("damaged/%1.%2")
                                                       .arg(QTest::currentDataTag())
                                                       .arg((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC
                                                                    ? "flac" : "wav"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(writeDamaged(path, Damage(damage), format, rate, bad, badAt, frames));
        const QString line = QFileInfo(path).completeBaseName() + ".wav\n(converted from " + shown + ")";
        {
            // A melody page: a drum page's parameters take twice as long to set up.
            Page page;
            choose(page, page.form()->melodyRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 60, 120));
            QStringList boxes;
            if (!problem.isEmpty())
                boxes << problem;
            else if (rate == 48000)
                boxes << RateWarning;
            QCOMPARE(boxTexts(&page), boxes);
            closeBoxes(&page);
            WaveArea *area = soleArea(page);
            if (!problem.isEmpty()) {
                QVERIFY(!area);
                QCOMPARE(tonebuilder::waveAreas(page).size(), 0);
                return;
            }
            QVERIFY(area);
            QCOMPARE(shownName(page, area), line);

            const Samples got = readSamples(area->DataPath().toLocalFile());
            const bool resampled = rate > 65535;
            QCOMPARE(got.rate, resampled ? 44100 : rate);
            QCOMPARE(got.frames(), resampled ? qint64(std::lround(double(frames) * 44100 / rate)) : qint64(frames));
            // No full-scale sample anywhere: the sine peaks at half scale.
            double loudest = 0;
            for (const double v : got.values)
                loudest = std::max(loudest, std::abs(v));
            QVERIFY2(loudest < 0.55 * 32768, qPrintable(QString::number(loudest)));
            // Silence, within dither, where a bad sample sat.
            if (!resampled)
                for (const int at : badAt)
                    QVERIFY2(std::abs(got.values[size_t(at)]) <= 1, qPrintable(QString::number(at)));
        }
        Page page;
        page.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        WaveArea *area = soleArea(page);
        QVERIFY(area);
        QCOMPARE(shownName(page, area), line);
    }

    void worldsFilesGoInAsSoxReadsThemOrAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<int>("appendedFrames"); // what sox reads past the samples
        const QDir corpus(sampleCorpus());
        if (!corpus.exists(QStringLiteral("whole")))
            QSKIP("No sample corpus beside the checkout");
        for (const char *folder : {"whole", "open", "cut"}) {
            const QDir dir(corpus.filePath(QLatin1String(folder)));
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                QTest::addRow("%s/%s", folder, qPrintable(name))
                        << dir.filePath(name) << (qstrcmp(folder, "cut") == 0)
                        // The LIST chunk GStreamer appends, 12 bytes: 6 frames to sox.
                        << (name.startsWith(QLatin1String("gstreamer-pipe-16bit-mono")) ? 6 : 0);
        }
    }

    // Every file as the world makes it, dropped: a whole one and one whose sizes a writer
    // left open go in with the frames and samples sox reads (within the dither); the head
    // of a whole one, a copy broken off, is refused in words that name it.
    void worldsFilesGoInAsSoxReadsThemOrAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(bool, cut);
        QFETCH(int, appendedFrames);
        Page page;
        choose(page, page.form()->melodyRadioButton);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 60, 120));
        const QStringList boxes = boxTexts(&page);
        closeBoxes(&page);
        WaveArea *area = soleArea(page);
        if (cut) {
            QCOMPARE(boxes, QStringList {QStringLiteral("Waveform files are cut short.\n")
                                         + QDir::toNativeSeparators(path)});
            QVERIFY(!area);
            QCOMPARE(QDir(copyRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        const Samples reference = soxReading(path);
        QVERIFY(reference.channels > 0);
        QCOMPARE(boxes, reference.rate == 44100 ? QStringList() : QStringList {RateWarning});
        QVERIFY(area);
        const Samples got = readSamples(area->DataPath().toLocalFile());
        QCOMPARE(got.channels, reference.channels);
        QCOMPARE(got.rate, reference.rate);
        QCOMPARE(got.frames(), reference.frames() - appendedFrames);
        for (size_t i = 0; i < got.values.size(); ++i)
            QVERIFY2(std::abs(got.values[i] - reference.values[i]) <= 1.5,
                     qPrintable(QStringLiteral("sample %1: %2, sox %3").arg(i).arg(got.values[i])
                                        .arg(reference.values[i])));
    }

    // Copies broken off, dropped one after another while the box is up: one box names
    // them all under its words, and none goes in.
    void copiesBrokenOffAreNamedInOneBox()
    {
        QStringList named;
        Page page;
        choose(page, page.form()->melodyRadioButton);
        int key = 40;
        for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_24}) {
            const QString path = QDir(m_session.waves.path())
                                         .filePath(QStringLiteral("heads/head%1.%2").arg(key)
                                                           .arg((format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "aif" : "wav"));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QVERIFY(writeEnding(path, Ending::HalfCopied, format, 44100, true));
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, key++, 120));
            named << QDir::toNativeSeparators(path);
        }
        QCOMPARE(boxTexts(&page), QStringList {QStringLiteral("Waveform files are cut short.\n")
                                               + named.join(QLatin1Char('\n'))});
        closeBoxes(&page);
        QCOMPARE(tonebuilder::waveAreas(page).size(), 0);
    }

    // A hex-layer wave keeps its source through a layer switch and the store; its copy
    // removed, a restart makes it again.
    void hexLayerWavesKeepTheirSources()
    {
        const QString path = fixturePath(Fixtures[0]);
        const auto showLayer = [](Page &page, int layer) {
            page.findChild<QRadioButton *>(QStringLiteral("layer%1SelectRadioButton").arg(layer + 1))
                    ->click();
        };
        const auto converted = [&](Page &page) {
            QCOMPARE(tonebuilder::waveAreas(page).size(), 1);
            WaveArea *area = tonebuilder::waveAreas(page).first();
            QCOMPARE(area->convertedFrom(), QUrl::fromLocalFile(path));
            selectOnly(page, {area});
            QCOMPARE(page.findChild<QLabel *>(QStringLiteral("layerWaveFileNameLabel"))->text(),
                     QStringLiteral("kick.wav\n(converted from 24-bit, 48000 Hz)"));
        };
        QString copyPath;
        {
            Page page;
            choose(page, page.form()->hexLayerRadioButton);
            showLayer(page, 1);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 30, 120));
            QCOMPARE(boxTexts(&page), QStringList {RateWarning});
            closeBoxes(&page);
            converted(page);
            copyPath = tonebuilder::waveAreas(page).first()->DataPath().toLocalFile();
            showLayer(page, 0);
            showLayer(page, 1);
            converted(page);
        }
        QVERIFY(QFile::remove(copyPath));
        Page page;
        page.onAppInitializeFinished();
        QVERIFY(nuv::test::awaitConversions(page.form()->waveLayout));
        QCOMPARE(boxTexts(&page), QStringList());
        showLayer(page, 1);
        converted(page);
        QCOMPARE(tonebuilder::waveAreas(page).first()->DataPath().toLocalFile(), copyPath);
        QVERIFY(QFileInfo(copyPath).isFile());
    }

    // A stereo 24-bit extensible file keeps both channels.
    void stereoExtensibleKeepsItsChannels()
    {
        const QString path = QDir(m_session.waves.path()).filePath(QStringLiteral("stereo.wav"));
        QVERIFY(writeSignal(path, SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 44100, 2, Frames));
        QString tone;
        {
            Page page;
            choose(page, page.form()->melodyRadioButton);
            QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 60, 64));
            QCOMPARE(boxTexts(&page), QStringList());
            QCOMPARE(tonebuilder::waveAreas(page).size(), 1);
            tone = convert(page, QStringLiteral("STEREO"));
        }
        Page page;
        choose(page, page.form()->drumRadioButton);
        QCOMPARE(open(page, tone), QStringList());
        QCOMPARE(tonebuilder::waveAreas(page).size(), 1);
        const Samples got = readSamples(tonebuilder::waveAreas(page).first()->DataPath().toLocalFile());
        QCOMPARE(got.channels, 2);
        QCOMPARE(got.frames(), qint64(Frames));
        QVERIFY(signalToError(readSamples(path), got) >= 80);
    }

    void filesEndingEarlyOrTaggedGoInWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("lengthKnown");
        QTest::addColumn<QString>("shown"); // empty: refused
        const auto half = int(Ending::HalfCopied);
        for (const int rate : {44100, 48000}) {
            const char *const hz = rate == 44100 ? "44.1 kHz" : "48 kHz";
            QTest::addRow("16-bit WAV half-copied, %s", hz)
                    << half << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << rate << true << QString();
            QTest::addRow("24-bit WAV half-copied, %s", hz)
                    << half << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << rate << true << QString();
            QTest::addRow("32-bit float WAV half-copied, %s", hz)
                    << half << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << rate << true << QString();
        }
        QTest::newRow("24-bit AIFF half-copied")
                << half << (SF_FORMAT_AIFF | SF_FORMAT_PCM_24) << 44100 << true << QString();
        const struct
        {
            int format;
            const char *name;
        } piped[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_16, "16-bit WAV"},
                     {SF_FORMAT_WAV | SF_FORMAT_PCM_24, "24-bit WAV"},
                     {SF_FORMAT_WAV | SF_FORMAT_FLOAT, "32-bit float WAV"},
                     {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "16-bit AIFF"},
                     {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "24-bit AIFF"}};
        int kind = 0;
        for (const auto &p : piped) {
            const int subtype = p.format & SF_FORMAT_SUBMASK;
            const char *const depth = subtype == SF_FORMAT_PCM_16 ? "16-bit"
                    : subtype == SF_FORMAT_PCM_24                 ? "24-bit"
                                                                  : "32-bit float";
            for (const int rate : {44100, 48000})
                QTest::addRow("%s written by sox to a pipe, %d Hz", p.name, rate)
                        << int(Ending::WrittenBySoxToAPipe) << p.format << rate << true
                        << QStringLiteral("%1, %2 Hz").arg(depth).arg(rate);
            // One rate for each: the rates are what the rows above try.
            const int rate = kind++ % 2 ? 48000 : 44100;
            QTest::addRow("%s written by GStreamer to a pipe, %d Hz", p.name, rate)
                    << int(Ending::WrittenByGStreamerToAPipe) << p.format << rate << true
                    << QStringLiteral("%1, %2 Hz").arg(depth).arg(rate);
        }
        const int flac = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
        const QString whole = QStringLiteral("24-bit, 44100 Hz");
        for (const bool known : {true, false}) {
            const char *const length = known ? "" : ", length unknown";
            QTest::addRow("FLAC, ID3v1 tag%s", length) << int(Ending::Id3Tag) << flac << 44100 << known << whole;
            QTest::addRow("FLAC, APE tag%s", length) << int(Ending::ApeTag) << flac << 44100 << known << whole;
            QTest::addRow("FLAC, 4 KiB of zeros%s", length) << int(Ending::Zeros) << flac << 44100 << known << whole;
            QTest::addRow("FLAC, damaged frame and ID3v1 tag%s", length)
                    << int(Ending::DamagedThenTagged) << flac << 44100 << known << QString();
        }
    }

    // A copy stopped half-way holds fewer frames than its header announces, which the page
    // refuses at every depth, converted or taken as it is; what a tagger puts after a
    // FLAC's last frame takes nothing from its frames, a damaged frame still refuses it.
    void filesEndingEarlyOrTaggedGoInWholeOrNotAtAll()
    {
        QFETCH(int, ending);
        QFETCH(int, format);
        QFETCH(int, rate);
        QFETCH(bool, lengthKnown);
        QFETCH(QString, shown);
        const bool isFlac = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC;
        const bool isAiff = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
        const QString path = QDir(m_session.waves.path())
                                     .filePath(QStringLiteral("endings/%1.%2")
                                                       .arg(QTest::currentDataTag())
                                                       .arg(isFlac ? "flac" : isAiff ? "aif" : "wav"));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        if (ending == int(Ending::WrittenByGStreamerToAPipe)
            && QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty())
            QSKIP("GStreamer's gst-launch-1.0 is not installed");
        QVERIFY(writeEnding(path, Ending(ending), format, rate, lengthKnown));
        // A melody page: a drum page's parameters take twice as long to set up.
        Page page;
        choose(page, page.form()->melodyRadioButton);
        QVERIFY(nuv::test::dropWave(page.form()->waveLayout, path, 60, 120));
        // A copy broken off is named: the user copies it again.
        const QString refusal = ending == int(Ending::HalfCopied)
                ? QStringLiteral("Waveform files are cut short.\n") + QDir::toNativeSeparators(path)
                : QStringLiteral("File Format Error");
        QCOMPARE(boxTexts(&page), shown.isEmpty() ? QStringList {refusal}
                                  : rate == 48000 ? QStringList {RateWarning}
                                                  : QStringList());
        closeBoxes(&page);
        WaveArea *area = soleArea(page);
        if (shown.isEmpty()) {
            QVERIFY(!area);
            QCOMPARE(QDir(copyRoot()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QVERIFY(area);
        QCOMPARE(shownName(page, area),
                 QFileInfo(path).completeBaseName() + ".wav\n(converted from " + shown + ")");
        const Samples got = readSamples(area->DataPath().toLocalFile());
        QCOMPARE(got.frames(), qint64(rate));
        Samples written {rate, 1, sine(rate)};
        for (double &v : written.values)
            v *= 32768.0;
        QVERIFY(signalToError(written, got) >= 80);
        // Nothing to dither at 16 bits: the copy holds the file's own samples.
        if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_16) {
            const QString whole = path + QStringLiteral(".whole");
            QVERIFY(writeSamples(whole, format, rate, sine(rate)));
            QCOMPARE(got.values, readSamples(whole).values);
        }
    }
};

BRIMLET_SHARDED_TEST_MAIN(TestToneEditorSampleFiles)
#include "tst_toneeditorsamplefiles.moc"
