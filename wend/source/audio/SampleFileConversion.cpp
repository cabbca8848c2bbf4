#include "SampleFileConversion.h"

#include "AvailableFileName.h"
#include "Descriptor.h"
#include "DirectoryManager.h"
#include "FileReplacement.h"
#include "PrivateFolder.h"
#include "SampleFile.h"
#include "WavFileHeader.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QtEndian>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::audio {

namespace {

using etc::Descriptor;

const QString CopyDirName = QStringLiteral(".converted_wav");
// Part of every copy's folder name: a changed conversion makes new copies.
const QByteArray ConversionTag = QByteArrayLiteral("16-bit TPDF, soxr VHQ 44100, 3\n");
// Above any real rate; a forged one would ask for memory without bound.
constexpr int MaxSourceRate = 768000;

struct FileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};

using nuv::velk::data::SampleFile::readAt;
using nuv::velk::data::SampleFile::SoundChunk;

// libsndfile reads the source through this: its first `length` bytes, by position, so
// that bytes after a FLAC's last frame can be left out of its view.
struct SourceView
{
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t at = 0;
    // Four-byte sizes shown in place of the file's own: a size left open, closed at the
    // end of the file.
    struct Size
    {
        sf_count_t at;
        char bytes[4];
    };
    std::vector<Size> sizes;
};

sf_count_t viewLength(void *user)
{
    return static_cast<SourceView *>(user)->length;
}

sf_count_t viewSeek(sf_count_t offset, int whence, void *user)
{
    auto *view = static_cast<SourceView *>(user);
    const sf_count_t base = whence == SEEK_CUR ? view->at : whence == SEEK_END ? view->length : 0;
    if ((offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) || base + offset < 0)
        return -1;
    view->at = base + offset;
    return view->at;
}

sf_count_t viewRead(void *out, sf_count_t count, void *user)
{
    auto *view = static_cast<SourceView *>(user);
    if (count <= 0 || view->at >= view->length)
        return 0;
    char *bytes = static_cast<char *>(out);
    const sf_count_t got = readAt(view->fd, bytes, qMin(count, view->length - view->at), view->at);
    for (const SourceView::Size &size : view->sizes)
        for (int i = 0; i < 4; ++i)
            if (size.at + i >= view->at && size.at + i < view->at + got)
                bytes[size.at + i - view->at] = size.bytes[i];
    view->at += got;
    return got;
}

sf_count_t viewWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t viewTell(void *user)
{
    return static_cast<SourceView *>(user)->at;
}

std::unique_ptr<SNDFILE, FileCloser> openView(SourceView &view, SF_INFO &info)
{
    static SF_VIRTUAL_IO io {viewLength, viewSeek, viewRead, viewWrite, viewTell};
    info = SF_INFO {};
    return std::unique_ptr<SNDFILE, FileCloser>(sf_open_virtual(&io, SFM_READ, &info, &view));
}

// The copy follows from the samples, how deep they were (the dither) and their rate:
// the source's other chunks play no part.
QByteArray contentName(const std::vector<float> &samples, int subtype, int rate, int channels)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(ConversionTag);
    hash.addData(QByteArray::number(subtype) + ' ' + QByteArray::number(rate) + ' '
                 + QByteArray::number(channels) + '\n');
    hash.addData(reinterpret_cast<const char *>(samples.data()),
                 int(samples.size() * sizeof(float)));
    return hash.result().toHex().left(32);
}

int subtypeSampleBytes(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return 1;
    case SF_FORMAT_PCM_16: return 2;
    case SF_FORMAT_PCM_24: return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT: return 4;
    case SF_FORMAT_DOUBLE: return 8;
    default: return 0;
    }
}

QString depthText(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8: return QStringLiteral("8-bit");
    case SF_FORMAT_PCM_16: return QStringLiteral("16-bit");
    case SF_FORMAT_PCM_24: return QStringLiteral("24-bit");
    case SF_FORMAT_PCM_32: return QStringLiteral("32-bit");
    case SF_FORMAT_FLOAT: return QStringLiteral("32-bit float");
    case SF_FORMAT_DOUBLE: return QStringLiteral("64-bit float");
    default: return QString();
    }
}

// The containers and sample formats a musician's files come in; the rest (compressed,
// other containers) is no sample file of ours.
bool isTakenFormat(const SF_INFO &info)
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool container = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX
            || major == SF_FORMAT_AIFF || major == SF_FORMAT_FLAC;
    return container && !depthText(info.format & SF_FORMAT_SUBMASK).isEmpty();
}

// A 16-bit WAV or AIFF at a rate a tone holds goes in as it is; one refused is refused
// for something else than its samples.
bool goesInAsItIs(const SF_INFO &info, int fd)
{
    if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_PCM_16 || info.samplerate > SampleFileConversion::MaxToneRate)
        return false;
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major == SF_FORMAT_WAV)
        return true;
    if (major != SF_FORMAT_AIFF)
        return false;
    char head[12] = {};
    return readAt(fd, head, 12, 0) == 12 && QByteArray(head + 8, 4) == "AIFF";
}

// libsndfile takes a size as given: one left open is shown it closed at the file's end,
// the RIFF or FORM size with it.
void closeOpenSizes(SourceView &view, const SoundChunk &sound)
{
    if (!sound.found || !sound.sizeLeftOpen(view.length))
        return;
    const auto put = [&](sf_count_t at, qint64 value) {
        SourceView::Size size {at, {}};
        const auto word = quint32(qBound<qint64>(0, value, 0xFFFFFFFE));
        if (sound.bigEndian)
            qToBigEndian(word, size.bytes);
        else
            qToLittleEndian(word, size.bytes);
        view.sizes.push_back(size);
    };
    // What a writer appended after the samples is no part of them.
    view.length = sound.soundEnd(view.length);
    put(4, view.length - 8);
    put(sound.body - 4, view.length - sound.body);
}

// Whether the sound chunk announces more whole frames than the file holds: a copy broken
// off, whose length libsndfile cuts to what is there.
bool announcesMoreThanItHolds(int fd, qint64 fileSize, const SF_INFO &info, const SoundChunk &sound)
{
    const qint64 frameBytes =
            qint64(subtypeSampleBytes(info.format & SF_FORMAT_SUBMASK)) * info.channels;
    return sound.announcesMoreThanItHolds(fd, fileSize, frameBytes);
}

// Where a FLAC's frames may end before what taggers put after them: an ID3v1 tag, an APE
// tag, zeros. The last frame's check bytes may be zeros as well: each end from the first
// zero to two bytes into the run is one to try.
std::vector<qint64> flacStreamEnds(int fd, qint64 fileSize)
{
    qint64 end = fileSize;
    char tag[32];
    if (end >= 128 && readAt(fd, tag, 3, end - 128) == 3 && QByteArray(tag, 3) == "TAG")
        end -= 128;
    if (end >= 32 && readAt(fd, tag, 32, end - 32) == 32 && QByteArray(tag, 8) == "APETAGEX") {
        // The size counts the items and this footer; a header may stand before them.
        const qint64 size = qint64(qFromLittleEndian<quint32>(tag + 12))
                + ((qFromLittleEndian<quint32>(tag + 20) & 0x80000000u) ? 32 : 0);
        if (size >= 32 && size <= end)
            end -= size;
    }
    qint64 zerosFrom = end;
    std::vector<char> block(4096);
    while (zerosFrom > 0) {
        const qint64 from = qMax<qint64>(0, zerosFrom - qint64(block.size()));
        const qint64 length = zerosFrom - from;
        if (readAt(fd, block.data(), length, from) != length)
            break;
        qint64 nonZero = length;
        while (nonZero > 0 && block[size_t(nonZero - 1)] == 0)
            --nonZero;
        zerosFrom = from + nonZero;
        if (nonZero > 0)
            break;
    }
    std::vector<qint64> ends;
    for (qint64 at = zerosFrom; at <= qMin(end, zerosFrom + 2) && at < fileSize; ++at)
        ends.push_back(at);
    return ends;
}

// Where a FLAC's last frames may begin: the last few frame sync codes (0xFFF8 or 0xFFF9)
// before the end, latest first. A copy broken off ends inside the frame after one of them.
std::vector<qint64> flacFrameStarts(int fd, qint64 fileSize)
{
    constexpr int Wanted = 4;
    constexpr qint64 Searched = 1 << 20;
    std::vector<qint64> starts;
    const qint64 from = qMax<qint64>(4, fileSize - Searched);
    std::vector<char> tail(size_t(fileSize - from));
    if (tail.size() < 2 || readAt(fd, tail.data(), qint64(tail.size()), from) != qint64(tail.size()))
        return starts;
    for (qint64 at = qint64(tail.size()) - 2; at >= 0 && int(starts.size()) < Wanted; --at)
        if (uchar(tail[size_t(at)]) == 0xFF && (uchar(tail[size_t(at + 1)]) & 0xFE) == 0xF8)
            starts.push_back(from + at);
    return starts;
}

// Uniform in [0, 1), the same sequence for every conversion: a source makes the same copy
// each time.
class DitherSource
{
public:
    double next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 7;
        m_state ^= m_state << 17;
        return double(m_state >> 11) * (1.0 / 9007199254740992.0);
    }

private:
    quint64 m_state = 0x9E3779B97F4A7C15ULL;
};

QByteArray pcm16(const std::vector<float> &samples, bool dither)
{
    QByteArray out(int(samples.size() * 2), Qt::Uninitialized);
    char *p = out.data();
    DitherSource random;
    for (const float sample : samples) {
        double v = double(sample) * 32768.0;
        // Triangular, two steps wide: the error stays noise, never follows the signal.
        if (dither)
            v += random.next() + random.next() - 1.0;
        // Half away from zero, as lround, without its call: a third of this loop's time.
        v = qBound(-32768.0, v, 32767.0);
        const auto rounded = qint32(v + (v < 0 ? -0.5 : 0.5));
        const auto word = quint16(qint16(rounded));
        *p++ = char(word & 0xFF);
        *p++ = char(word >> 8);
    }
    return out;
}

bool resample(const std::vector<float> &samples, int fromRate, int channels,
              std::vector<float> &resampled)
{
    const size_t inFrames = samples.size() / size_t(channels);
    const auto outFrames = size_t(SampleFileConversion::copyFrames(qint64(inFrames), fromRate));
    // Less than a frame at the new rate: nothing to play.
    if (outFrames == 0)
        return false;
    std::vector<float> out(outFrames * size_t(channels));
    size_t done = 0;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_VHQ, 0);
    // A thread per channel: a stereo drop waits half as long.
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(unsigned(channels));
    const soxr_error_t error =
            soxr_oneshot(fromRate, SampleFileConversion::ResampledRate, unsigned(channels),
                         samples.data(), inFrames, nullptr, out.data(), outFrames, &done, &io,
                         &quality, &runtime);
    if (error || done == 0)
        return false;
    // The resampler may end a frame short of the length asked: the copy holds exactly
    // that length, the missing end silent.
    std::fill(out.begin() + std::ptrdiff_t(done * size_t(channels)), out.end(), 0.0f);
    resampled.swap(out);
    return true;
}

enum class Reading { Whole, Damaged, TooLong, Cancelled };

struct SourceSamples
{
    std::vector<float> values;
    sf_count_t frames = 0;
    // Samples (of any channel) that were NaN, infinite or beyond a float's range.
    qint64 silenced = 0;
};

// The frames the file announces, or where it gives no length all it yields, at most a
// copy's maxFrames. Floats at libsndfile's fixed scale of each integer width, float data
// as stored: never scaled to the file's own peak. Read as doubles, a 64-bit value beyond
// a float's range is seen before it becomes one.
Reading readSamples(SNDFILE *file, const SF_INFO &info, qint64 maxFrames,
                    const std::function<bool()> &ended, SourceSamples &out)
{
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_FALSE);
    const size_t channels = size_t(info.channels);
    const bool lengthKnown = info.frames != SF_COUNT_MAX;
    if (lengthKnown)
        out.values.reserve(size_t(info.frames) * channels);
    constexpr sf_count_t BlockFrames = 4096;
    std::vector<double> block(size_t(BlockFrames) * channels);
    // One read may end before the file does; libsndfile is done when it gives nothing.
    for (;;) {
        if (ended())
            return Reading::Cancelled;
        // Nothing after the frames announced is read: a FLAC's decoder would take a tag
        // there for a lost frame.
        const sf_count_t wanted = lengthKnown ? qMin(BlockFrames, info.frames - out.frames) : BlockFrames;
        if (wanted <= 0)
            break;
        const sf_count_t got = sf_readf_double(file, block.data(), wanted);
        // A damaged FLAC frame: what follows it is no longer the file's signal.
        if (sf_error(file) != SF_ERR_NO_ERROR)
            return Reading::Damaged;
        if (got <= 0)
            break;
        const size_t at = out.values.size();
        out.values.resize(at + size_t(got) * channels);
        // A non-finite sample would turn into full scale, and the resampler spreads it.
        for (size_t i = 0; i < size_t(got) * channels; ++i) {
            double v = block[i];
            if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
                v = 0;
                ++out.silenced;
            }
            out.values[at + i] = float(v);
        }
        out.frames += got;
        if (SampleFileConversion::copyFrames(out.frames, info.samplerate) > maxFrames)
            return Reading::TooLong;
    }
    return Reading::Whole;
}

// The copies conversions have named, each with the serial of its naming. A clean of the
// copies runs on a worker after it was asked, and keeps every copy named since: the clean
// holds `lock` whole, a conversion holds it shared from the copy's naming until the copy
// is there, so a clean never takes a copy (or its folder) from under its conversion.
struct NamedCopies
{
    std::shared_mutex lock;
    std::mutex mutex;
    quint64 serial = 0;
    QHash<QString, quint64> named;
};

NamedCopies &namedCopies()
{
    static NamedCopies copies;
    return copies;
}

quint64 copiesNamedSoFar()
{
    NamedCopies &copies = namedCopies();
    const std::lock_guard<std::mutex> lock(copies.mutex);
    return copies.serial;
}

std::shared_lock<std::shared_mutex> claimCopy(const QString &path)
{
    NamedCopies &copies = namedCopies();
    std::shared_lock<std::shared_mutex> claim(copies.lock);
    const std::lock_guard<std::mutex> lock(copies.mutex);
    copies.named.insert(path, ++copies.serial);
    return claim;
}

} // namespace

QDir SampleFileConversion::copyRoot()
{
    return QDir(etc::DirectoryManager::getLocalDataDirectory().filePath(CopyDirName));
}

QString SampleFileConversion::copyFileName(const QString &sourceBaseName)
{
    return nuv::lodge::etc::AvailableFileName::fitToNameLimit(sourceBaseName,
                                                              QStringLiteral(".wav"));
}

SampleFileConversion::Result SampleFileConversion::convert(const QString &sourcePath,
                                                           qint64 maxFrames,
                                                           const std::function<bool()> &cancelled,
                                                           int pinnedFd)
{
    using nuv::velk::data::SampleFile::readFailures;
    const int before = readFailures();
    Result result = convertRead(sourcePath, maxFrames, cancelled, pinnedFd);
    if (readFailures() != before && (result.outcome == Refused || result.outcome == CutShort))
        result.outcome = ReadFailed;
    return result;
}

SampleFileConversion::Result SampleFileConversion::convertRead(const QString &sourcePath,
                                                               qint64 maxFrames,
                                                               const std::function<bool()> &cancelled,
                                                               int pinnedFd)
{
    Result result;
    const std::function<bool()> ended = [&] {
        if (!cancelled || !cancelled())
            return false;
        result.outcome = Cancelled;
        return true;
    };
    // Regular files only, and a FIFO put in place meanwhile must not wait for a writer.
    struct stat status {};
    int opened = -1;
    using nuv::velk::data::SampleFile::Verdict;
    Verdict verdict = Verdict::Taken;
    if (pinnedFd >= 0)
        opened = ::fcntl(pinnedFd, F_DUPFD_CLOEXEC, 0);
    else
        verdict = nuv::velk::data::SampleFile::open(sourcePath, opened, &status);
    const Descriptor fd(opened);
    if (verdict == Verdict::CannotRead || (fd.get() >= 0 && ::fstat(fd.get(), &status) != 0)) {
        result.outcome = ReadFailed;
        return result;
    }
    if (fd.get() < 0 || !S_ISREG(status.st_mode))
        return result;
    QElapsedTimer clock;
    clock.start();
    const auto lap = [&clock](qint64 &phase) { phase = clock.nsecsElapsed(); clock.restart(); };
    const SoundChunk sound = SoundChunk::find(fd.get(), status.st_size);
    SourceView view {fd.get(), sf_count_t(status.st_size), 0, {}};
    closeOpenSizes(view, sound);
    SF_INFO info {};
    const std::unique_ptr<SNDFILE, FileCloser> file = openView(view, info);
    if (!file || !isTakenFormat(info) || info.channels < 1 || info.channels > 2
        || info.frames < 1 || info.samplerate < 1 || info.samplerate > MaxSourceRate)
        return result;
    if (announcesMoreThanItHolds(fd.get(), status.st_size, info, sound)) {
        result.outcome = CutShort;
        return result;
    }
    // A 16-bit file whose sound chunk size was left open has no length to be taken at as
    // it is.
    if (goesInAsItIs(info, fd.get()) && !(sound.found && sound.sizeLeftOpen(status.st_size)))
        return result;
    // FLAC written to a pipe leaves its length 0, which libsndfile gives as SF_COUNT_MAX:
    // such a file is read to its end and judged on what it held.
    const bool lengthKnown = info.frames != SF_COUNT_MAX;
    if (lengthKnown && copyFrames(info.frames, info.samplerate) > maxFrames) {
        result.outcome = TooLong;
        return result;
    }
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    result.sourceFormat = QStringLiteral("%1, %2 Hz").arg(depthText(subtype)).arg(info.samplerate);

    SourceSamples source;
    Reading reading = readSamples(file.get(), info, maxFrames, ended, source);
    // Without a length, the decoder meets what follows the last frame: read again with
    // the file seen to end before it, the stream is whole or still damaged.
    if (reading == Reading::Damaged && !lengthKnown
        && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        for (const qint64 end : flacStreamEnds(fd.get(), status.st_size)) {
            SourceView shorter {fd.get(), sf_count_t(end), 0, {}};
            SF_INFO again {};
            const std::unique_ptr<SNDFILE, FileCloser> reopened = openView(shorter, again);
            if (!reopened || again.format != info.format || again.channels != info.channels
                || again.samplerate != info.samplerate)
                continue;
            SourceSamples retried;
            reading = readSamples(reopened.get(), again, maxFrames, ended, retried);
            if (reading != Reading::Damaged) {
                source = std::move(retried);
                break;
            }
        }
    }
    // A FLAC whose frames before its last one decode whole, fewer than its stream
    // information counts, is the head of a whole file: cut short, not damaged.
    if (reading == Reading::Damaged && lengthKnown
        && (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) {
        for (const qint64 end : flacFrameStarts(fd.get(), status.st_size)) {
            SourceView head {fd.get(), sf_count_t(end), 0, {}};
            SF_INFO again {};
            const std::unique_ptr<SNDFILE, FileCloser> reopened = openView(head, again);
            SourceSamples whole;
            if (reopened && again.format == info.format && again.frames == info.frames
                && readSamples(reopened.get(), again, maxFrames, ended, whole) == Reading::Whole
                && whole.frames < info.frames) {
                result.outcome = CutShort;
                return result;
            }
            if (result.outcome == Cancelled)
                return result;
        }
    }
    if (reading == Reading::TooLong)
        result.outcome = TooLong;
    if (reading != Reading::Whole)
        return result;
    std::vector<float> &samples = source.values;
    result.silencedSamples = source.silenced;
    // Fewer frames than a FLAC's stream information counts: a copy broken off.
    if (lengthKnown && source.frames < info.frames) {
        result.outcome = CutShort;
        return result;
    }
    if (source.frames < 1 || result.silencedSamples == qint64(samples.size()))
        return result;
    if (result.silencedSamples > 0)
        result.sourceFormat += result.silencedSamples == 1
                ? QStringLiteral(", 1 bad sample taken as silence")
                : QStringLiteral(", %1 bad samples taken as silence").arg(result.silencedSamples);

    lap(result.phases.read);
    // The name is hashed from the samples read on a thread of its own while the copy is
    // made from them: hashing took as long as a third of the work. A copy found under the
    // name (the same file dropped again) makes that work needless, the rarer case. The
    // future waits for the hash on every way out, before the samples go.
    std::future<QByteArray> naming = std::async(std::launch::async, [&] {
        return contentName(samples, subtype, info.samplerate, info.channels);
    });
    const bool resampled = info.samplerate > MaxToneRate;
    std::vector<float> resampledSamples;
    const bool made = !ended()
            && (!resampled || resample(samples, info.samplerate, info.channels, resampledSamples));
    lap(result.phases.resample);
    const bool bitsDropped = resampled
            || (subtype != SF_FORMAT_PCM_S8 && subtype != SF_FORMAT_PCM_U8
                && subtype != SF_FORMAT_PCM_16);
    const QByteArray data = made && !ended()
            ? pcm16(resampled ? resampledSamples : samples, bitsDropped) : QByteArray();
    lap(result.phases.dither);
    const QByteArray name = naming.get();
    lap(result.phases.name);
    const QString folder = copyRoot().filePath(QString::fromLatin1(name));
    result.copyPath = QDir(folder).filePath(copyFileName(QFileInfo(sourcePath).completeBaseName()));
    const std::shared_lock<std::shared_mutex> claimed = claimCopy(result.copyPath);
    const QFileInfo existing(result.copyPath);
    if (existing.isFile() && !existing.isSymLink()) {
        result.outcome = Converted;
        return result;
    }
    if (!made || ended())
        return result;
    const int rate = resampled ? ResampledRate : info.samplerate;
    const QByteArray bytes = file::WavFileHeader::createHeader(
                                     unsigned(data.size()), unsigned(rate), 16,
                                     unsigned(info.channels))
            + data;

    if (ended())
        return result;
    result.outcome = NotWritten;
    if (!etc::DirectoryManager::ensureLocalDataDirectory()
        || !etc::DirectoryManager::ensurePrivateDirectory(copyRoot().path())
        || !etc::DirectoryManager::ensurePrivateDirectory(folder))
        return result;
    // A cancel while the copy is written (a quit) leaves it without its name.
    etc::FileReplacement copy(result.copyPath);
    if (!copy.open(bytes.size()) || !copy.write(bytes) || !copy.commit(cancelled)) {
        ended();
        return result;
    }
    lap(result.phases.write);
    result.outcome = Converted;
    return result;
}

qint64 SampleFileConversion::copyFrames(qint64 frames, int rate)
{
    if (rate <= MaxToneRate || frames <= 0)
        return frames;
    constexpr qint64 twice = 2 * qint64(ResampledRate);
    if (frames <= std::numeric_limits<qint64>::max() / twice)
        return (frames * twice + rate) / (2 * qint64(rate));
    return qint64(std::floor(double(frames) * ResampledRate / rate + 0.5));
}

void SampleFileConversion::removeCopiesExcept(const QStringList &kept)
{
    // Each copy in a folder that contentName names.
    static const etc::FolderLayout copies {QStringLiteral(".*\\.wav"), QString(), nullptr};
    static const etc::FolderLayout root {QString(), QStringLiteral("[0-9a-f]{32}"), &copies};
    const quint64 asked = copiesNamedSoFar();
    etc::PrivateFolder::later([kept, asked] {
        NamedCopies &copies = namedCopies();
        const std::unique_lock<std::shared_mutex> cleaning(copies.lock);
        QStringList keep = kept;
        {
            const std::lock_guard<std::mutex> lock(copies.mutex);
            for (auto it = copies.named.begin(); it != copies.named.end();) {
                if (it.value() > asked) {
                    keep << it.key();
                    ++it;
                } else {
                    // A clean asked later keeps only what the last edit names then.
                    it = copies.named.erase(it);
                }
            }
        }
        etc::PrivateFolder::clean(copyRoot().path(), root, keep);
    });
}

} // namespace nuv::lodge::audio
