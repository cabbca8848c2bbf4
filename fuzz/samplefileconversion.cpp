// A sample file a user drops that the tone builder converts: any container and depth
// libsndfile reads, resampled above 65,535 Hz. Each copy, and the words the page shows
// under it, is held against the source as libsndfile reads it: its announced frames, or
// to its end where it announces none.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "SampleFileConversion.h"
#include "WaveFileInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <sndfile.h>

#include <algorithm>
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
    int subtype = 0;
    int rate = 0;
    int channels = 0;
    bool lengthKnown = true;
    sf_count_t announced = 0;
    sf_count_t frames = 0;
    bool damaged = false;
    // The frames read when the first damage was reported.
    sf_count_t framesAtDamage = 0;
    qint64 bad = 0;
    double peak = 0; // of the finite samples
    std::vector<bool> badAt;
};

qint64 copyFrames(const Source &source, sf_count_t frames)
{
    return SampleFileConversion::copyFrames(frames, source.rate);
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
    default: return QStringLiteral("?");
    }
}

// What the page says the copy was made from.
QString shownFormat(const Source &source)
{
    QString text = QStringLiteral("%1, %2 Hz").arg(depthText(source.subtype)).arg(source.rate);
    if (source.bad == 1)
        text += QStringLiteral(", 1 bad sample taken as silence");
    else if (source.bad > 1)
        text += QStringLiteral(", %1 bad samples taken as silence").arg(source.bad);
    return text;
}

// What libsndfile yields read to the frames it announces or, without a length, to its
// end, or to just past a drop's limit.
bool readSource(const QString &path, Source &out)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return false;
    out.subtype = info.format & SF_FORMAT_SUBMASK;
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
        const sf_count_t wanted = out.lengthKnown ? std::min<sf_count_t>(4096, info.frames - out.frames) : 4096;
        if (wanted <= 0)
            break;
        const sf_count_t got = sf_readf_double(file, block.data(), wanted);
        if (sf_error(file) != SF_ERR_NO_ERROR && !out.damaged) {
            out.damaged = true;
            out.framesAtDamage = out.frames + std::max<sf_count_t>(got, 0);
        }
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
        if (copyFrames(out, out.frames) > MaxFrames)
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
    // Every frame the source holds, none of them damaged, at least one a number. Without
    // a length, the decoder may stop at a tag after the last frame, which the conversion
    // leaves out: its copy holds what was read before.
    if ((source.damaged && source.lengthKnown) || source.frames < 1
        || (source.lengthKnown && source.frames != source.announced)
        || result.silencedSamples != source.bad
        || source.bad == source.frames * source.channels
        || result.sourceFormat != shownFormat(source))
        std::abort();
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(result.copyPath).constData(), SFM_READ, &info);
    if (!file)
        std::abort();
    const bool resampled = source.rate > SampleFileConversion::MaxToneRate;
    // Where no length is given, what follows the last frame stops the decoder: the copy
    // holds the frames before it, the last perhaps with them.
    const sf_count_t fewest = source.lengthKnown || !source.damaged
            ? copyFrames(source, source.frames) : copyFrames(source, source.framesAtDamage);
    if (info.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16) || info.channels != source.channels
        || info.samplerate != (resampled ? SampleFileConversion::ResampledRate : source.rate)
        || info.frames < fewest || info.frames > copyFrames(source, source.frames))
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
        && !(source.lengthKnown && copyFrames(source, source.announced) > MaxFrames)
        && !(copyFrames(source, source.frames) > MaxFrames))
        std::abort();
    SampleFileConversion::removeCopiesExcept({});
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}
