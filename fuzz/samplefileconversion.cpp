// A sample file a user drops that the tone builder converts: any container and depth
// libsndfile reads, resampled above 65,535 Hz. Each copy is held against the source as
// libsndfile reads it to its end.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "SampleFileConversion.h"
#include "WaveFileInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <sys/stat.h>

using namespace nuv::lodge;
using audio::SampleFileConversion;

namespace {

// A drop's own limit: the longest wave a tone holds.
constexpr qint64 MaxFrames = qint64(nuv::velk::data::WaveFileInfo::MaxBytesPerChannel / 2);

struct Source
{
    int rate = 0;
    int channels = 0;
    bool lengthKnown = true;
    sf_count_t announced = 0;
    sf_count_t frames = 0;
    bool damaged = false;
    qint64 bad = 0;
    double peak = 0; // of the finite samples
    std::vector<bool> badAt;
};

double copyFrames(const Source &source, sf_count_t frames)
{
    return source.rate > SampleFileConversion::MaxToneRate
            ? std::ceil(double(frames) * SampleFileConversion::ResampledRate / source.rate)
            : double(frames);
}

// What libsndfile yields read to its end, or to just past a drop's limit.
bool readSource(const QString &path, Source &out)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return false;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.lengthKnown = info.frames != SF_COUNT_MAX;
    out.announced = info.frames;
    if (info.channels < 1 || info.channels > 2 || info.samplerate < 1) {
        sf_close(file);
        return false;
    }
    std::vector<double> block(size_t(4096 * info.channels));
    for (;;) {
        const sf_count_t got = sf_readf_double(file, block.data(), 4096);
        if (sf_error(file) != SF_ERR_NO_ERROR)
            out.damaged = true;
        if (got <= 0)
            break;
        for (size_t i = 0; i < size_t(got * info.channels); ++i) {
            const bool bad = !std::isfinite(block[i])
                    || std::fabs(block[i]) > double(std::numeric_limits<float>::max());
            out.bad += bad;
            out.badAt.push_back(bad);
            if (!bad)
                out.peak = std::max(out.peak, std::fabs(block[i]));
        }
        out.frames += got;
        if (copyFrames(out, out.frames) > double(MaxFrames))
            break;
    }
    sf_close(file);
    return true;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ino_t inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

void checkCopy(const SampleFileConversion::Result &result, const Source &source)
{
    // Every frame the source holds, none of them damaged, at least one a number.
    if (source.damaged || source.frames < 1 || (source.lengthKnown && source.frames != source.announced)
        || result.silencedSamples != source.bad
        || source.bad == source.frames * source.channels)
        std::abort();
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(result.copyPath).constData(), SFM_READ, &info);
    if (!file)
        std::abort();
    const bool resampled = source.rate > SampleFileConversion::MaxToneRate;
    const sf_count_t frames = resampled
            ? sf_count_t(std::llround(double(source.frames) * SampleFileConversion::ResampledRate
                                      / source.rate))
            : source.frames;
    if (info.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16) || info.channels != source.channels
        || info.samplerate != (resampled ? SampleFileConversion::ResampledRate : source.rate)
        || info.frames != frames)
        std::abort();
    std::vector<short> copy(size_t(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, copy.data(), info.frames);
    sf_close(file);
    if (got != info.frames)
        std::abort();
    // A bad sample is silence (within dither) where it sat, and never made louder than the
    // source's finite samples, filter overshoot allowed, around it.
    const double loudest = std::min(32768.0, source.peak * 32768.0 * 8) + 2;
    for (size_t i = 0; i < copy.size(); ++i) {
        if (std::abs(copy[i]) > loudest || (!resampled && source.badAt[i] && std::abs(copy[i]) > 2))
            std::abort();
    }
}

} // namespace

BRIMLET_FUZZ_TARGET(samplefileconversion)(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString path = fuzz::scratchFile(fuzz::inputBytes(data, size),
                                           QStringLiteral("dropped.wav"));
    const SampleFileConversion::Result result = SampleFileConversion::convert(path, MaxFrames);
    Source source;
    const bool read = readSource(path, source);
    if (result.outcome == SampleFileConversion::Converted) {
        if (!read)
            std::abort();
        checkCopy(result, source);
        // The same source makes the same copy, found again and not written anew.
        const QByteArray bytes = fileBytes(result.copyPath);
        const ino_t inode = inodeOf(result.copyPath);
        const SampleFileConversion::Result again = SampleFileConversion::convert(path, MaxFrames);
        if (again.outcome != SampleFileConversion::Converted || again.copyPath != result.copyPath
            || fileBytes(again.copyPath) != bytes || inodeOf(again.copyPath) != inode
            || again.sourceFormat != result.sourceFormat)
            std::abort();
    }
    // Too long by the length announced, or by the frames read where none is.
    if (result.outcome == SampleFileConversion::TooLong && read
        && !(source.lengthKnown && copyFrames(source, source.announced) > double(MaxFrames))
        && !(copyFrames(source, source.frames) > double(MaxFrames)))
        std::abort();
    SampleFileConversion::removeCopiesExcept({});
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}
