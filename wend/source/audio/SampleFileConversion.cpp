#include "SampleFileConversion.h"

#include "AvailableFileName.h"
#include "Descriptor.h"
#include "DirectoryManager.h"
#include "FileReplacement.h"
#include "PrivateFolder.h"
#include "WavFileHeader.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <sndfile.h>
#include <soxr.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::audio {

namespace {

using etc::Descriptor;

const QString CopyDirName = QStringLiteral(".converted_wav");
// Part of every copy's folder name: a changed conversion makes new copies.
const QByteArray ConversionTag = QByteArrayLiteral("16-bit TPDF, soxr VHQ 44100, 2\n");
// Above any real rate; a forged one would ask for memory without bound.
constexpr int MaxSourceRate = 768000;

struct FileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};

bool readAt(int fd, char *out, qint64 length, qint64 at)
{
    while (length > 0) {
        const ssize_t got = ::pread(fd, out, size_t(length), off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        length -= got;
        at += got;
    }
    return true;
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
    return readAt(fd, head, 12, 0) && QByteArray(head + 8, 4) == "AIFF";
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
        const long rounded = std::lround(qBound(-32768.0, v, 32767.0));
        const auto word = quint16(qint16(rounded));
        *p++ = char(word & 0xFF);
        *p++ = char(word >> 8);
    }
    return out;
}

bool resample(std::vector<float> &samples, int fromRate, int channels)
{
    const size_t inFrames = samples.size() / size_t(channels);
    const auto outFrames = size_t(std::llround(double(inFrames) * SampleFileConversion::ResampledRate / fromRate));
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
    out.resize(done * size_t(channels));
    samples.swap(out);
    return true;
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
                                                           const std::function<bool()> &cancelled)
{
    Result result;
    const auto ended = [&] {
        if (!cancelled || !cancelled())
            return false;
        result.outcome = Cancelled;
        return true;
    };
    // Regular files only, and a FIFO put in place meanwhile must not wait for a writer.
    const Descriptor fd(::open(QFile::encodeName(sourcePath).constData(),
                               O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return result;
    SF_INFO info {};
    const int readerFd = ::dup(fd.get());
    if (readerFd < 0)
        return result;
    const std::unique_ptr<SNDFILE, FileCloser> file(sf_open_fd(readerFd, SFM_READ, &info, SF_TRUE));
    if (!file || !isTakenFormat(info) || info.channels < 1 || info.channels > 2
        || info.frames < 1 || info.samplerate < 1 || info.samplerate > MaxSourceRate
        || goesInAsItIs(info, fd.get()))
        return result;
    const bool resampled = info.samplerate > MaxToneRate;
    const auto copyFrames = [&](sf_count_t frames) {
        return resampled ? std::ceil(double(frames) * ResampledRate / info.samplerate)
                         : double(frames);
    };
    // FLAC written to a pipe leaves its length 0, which libsndfile gives as SF_COUNT_MAX:
    // such a file is read to its end and judged on what it held.
    const bool lengthKnown = info.frames != SF_COUNT_MAX;
    if (lengthKnown && copyFrames(info.frames) > double(maxFrames)) {
        result.outcome = TooLong;
        return result;
    }
    const int subtype = info.format & SF_FORMAT_SUBMASK;
    result.sourceFormat = QStringLiteral("%1, %2 Hz").arg(depthText(subtype)).arg(info.samplerate);

    // Floats at libsndfile's fixed scale of each integer width, float data as stored:
    // never scaled to the file's own peak. Read as doubles, a 64-bit value beyond a
    // float's range is seen before it becomes one.
    sf_command(file.get(), SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    sf_command(file.get(), SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_FALSE);
    const size_t channels = size_t(info.channels);
    std::vector<float> samples;
    if (lengthKnown)
        samples.reserve(size_t(info.frames) * channels);
    constexpr sf_count_t BlockFrames = 4096;
    std::vector<double> block(size_t(BlockFrames) * channels);
    sf_count_t framesRead = 0;
    // One read may end before the file does; libsndfile is done when it gives nothing.
    for (;;) {
        if (ended())
            return result;
        const sf_count_t got = sf_readf_double(file.get(), block.data(), BlockFrames);
        // A damaged FLAC frame: what follows it is no longer the file's signal.
        if (sf_error(file.get()) != SF_ERR_NO_ERROR)
            return result;
        if (got <= 0)
            break;
        const size_t at = samples.size();
        samples.resize(at + size_t(got) * channels);
        // A non-finite sample would turn into full scale, and the resampler spreads it.
        for (size_t i = 0; i < size_t(got) * channels; ++i) {
            double v = block[i];
            if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) {
                v = 0;
                ++result.silencedSamples;
            }
            samples[at + i] = float(v);
        }
        framesRead += got;
        if (copyFrames(framesRead) > double(maxFrames)) {
            result.outcome = TooLong;
            return result;
        }
    }
    if (framesRead < 1 || (lengthKnown && framesRead < info.frames)
        || result.silencedSamples == qint64(samples.size()))
        return result;
    if (result.silencedSamples > 0)
        result.sourceFormat += result.silencedSamples == 1
                ? QStringLiteral(", 1 bad sample taken as silence")
                : QStringLiteral(", %1 bad samples taken as silence").arg(result.silencedSamples);

    const QByteArray name = contentName(samples, subtype, info.samplerate, info.channels);
    const QString folder = copyRoot().filePath(QString::fromLatin1(name));
    result.copyPath = QDir(folder).filePath(copyFileName(QFileInfo(sourcePath).completeBaseName()));
    const QFileInfo existing(result.copyPath);
    if (existing.isFile() && !existing.isSymLink()) {
        result.outcome = Converted;
        return result;
    }

    if (ended() || (resampled && !resample(samples, info.samplerate, info.channels)) || ended())
        return result;
    const bool bitsDropped = resampled
            || (subtype != SF_FORMAT_PCM_S8 && subtype != SF_FORMAT_PCM_U8
                && subtype != SF_FORMAT_PCM_16);
    const QByteArray data = pcm16(samples, bitsDropped);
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
    result.outcome = Converted;
    return result;
}

void SampleFileConversion::removeCopiesExcept(const QStringList &kept)
{
    // Each copy in a folder that contentName names.
    static const etc::FolderLayout copies {QStringLiteral(".*\\.wav"), QString(), nullptr};
    static const etc::FolderLayout root {QString(), QStringLiteral("[0-9a-f]{32}"), &copies};
    etc::PrivateFolder::clean(copyRoot().path(), root, kept);
}

} // namespace nuv::lodge::audio
