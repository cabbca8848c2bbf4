// A sample file a user drops that the tone builder converts: any container and depth
// libsndfile reads, resampled above 65,535 Hz. What the file holds is worked out here from
// the formats' own rules, apart from the code under test: a WAV's or AIFF's chunks walked
// and its samples decoded by their sizes (a size a writer left open, 0, 0xFFFFFFFF or its
// own placeholder, read to the end; any other that announces more than the file holds a
// copy broken off), a FLAC by its stream information and the frames before what a tagger
// put after the last one. A copy must hold exactly those frames, sample for sample within
// dither, a FLAC's every frame STREAMINFO counts; a whole file must not be refused; a file
// cut short must not be converted.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "SampleFileConversion.h"
#include "WaveFileInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <sys/stat.h>

using namespace nuv::lodge;
using audio::SampleFileConversion;

namespace {

// A drop's own limit: the longest wave a tone holds.
constexpr qint64 MaxFrames = qint64(nuv::velk::data::WaveFileInfo::MaxBytesPerChannel / 2);
constexpr int ToneRateLimit = 65535;
constexpr int CopyRate = 44100;
constexpr int SourceRateLimit = 768000;

// What the file holds by its format's rules.
struct Source
{
    // The rules tell what the file holds; where they do not (a compressed AIFC, a header
    // whose counts disagree), only the copy's own form is checked.
    bool decided = false;
    // It announces more frames than it holds: no copy may be made of it.
    bool cutShort = false;
    // A FLAC frame in it fails its decoding (its CRC, its sync) whatever end is tried: no
    // copy may be made of it either.
    bool damaged = false;
    // Taken without conversion where its size is announced: a 16-bit WAV or AIFF at a
    // rate a tone holds.
    bool asItIs = false;
    QString depth;
    int rate = 0;
    int channels = 0;
    qint64 frames = 0;
    // Each sample at the scale of a 16-bit one; NaN where it is not a number a wave holds.
    std::vector<double> samples;
    qint64 bad = 0;
    // Whether the conversion drops bits (and so dithers).
    bool dithered = false;
};

// The frames of a copy: as many, or above the tone's rates the nearest whole number at
// 44,100 Hz, a half rounded up.
qint64 framesOfCopy(qint64 frames, int rate)
{
    if (rate <= ToneRateLimit)
        return frames;
    const long double exact = (long double)frames * CopyRate / rate;
    return qint64(std::floor(exact + 0.5L));
}

quint32 u32(const QByteArray &b, qint64 at, bool big)
{
    if (at < 0 || at + 4 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}

quint16 u16(const QByteArray &b, qint64 at, bool big)
{
    if (at < 0 || at + 2 > b.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return big ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

// An AIFF's 80-bit rate; 0 where it is no whole number in range.
int extendedRate(const QByteArray &b, qint64 at)
{
    if (at + 10 > b.size())
        return 0;
    const int exponent = int(u16(b, at, true) & 0x7FFF) - 16383;
    const quint64 mantissa = (quint64(u32(b, at + 2, true)) << 32) | u32(b, at + 6, true);
    if ((u16(b, at, true) & 0x8000) || exponent < 0 || exponent > 30)
        return 0;
    const double value = std::ldexp(double(mantissa), exponent - 63);
    return value == std::floor(value) ? int(value) : 0;
}

QString depthName(bool isFloat, int bits)
{
    if (isFloat)
        return bits == 32 ? QStringLiteral("32-bit float") : QStringLiteral("64-bit float");
    return QStringLiteral("%1-bit").arg(bits);
}

// One sample at `p`, at the 16-bit scale; NaN for a float that is no number a wave holds.
double decode(const uchar *p, bool isFloat, int bits, bool big, bool unsigned8)
{
    if (isFloat) {
        double v = 0;
        if (bits == 32) {
            const quint32 word = big ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
            float f;
            std::memcpy(&f, &word, 4);
            v = f;
        } else {
            const quint64 word = big ? qFromBigEndian<quint64>(p) : qFromLittleEndian<quint64>(p);
            std::memcpy(&v, &word, 8);
        }
        if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
            return std::nan("");
        return double(float(v)) * 32768.0;
    }
    const int bytes = bits / 8;
    qint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[big ? i : bytes - 1 - i];
    if (bits == 8 && unsigned8)
        return double(v - 128) * 256.0;
    // Sign-extended from its width, then at the 16-bit scale.
    const qint64 sign = qint64(1) << (bits - 1);
    v = (v ^ sign) - sign;
    return double(v) * 32768.0 / double(sign);
}

// The samples from `start`, `frames` of them.
void decodeAll(const QByteArray &b, qint64 start, Source &s, bool isFloat, int bits, bool big,
               bool unsigned8)
{
    const int bytes = bits / 8;
    const qint64 count = s.frames * s.channels;
    s.samples.resize(size_t(count));
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + start);
    for (qint64 i = 0; i < count; ++i) {
        s.samples[size_t(i)] = decode(p + i * bytes, isFloat, bits, big, unsigned8);
        s.bad += std::isnan(s.samples[size_t(i)]);
    }
}

// What a writer that cannot go back to its header (a pipe, a recorder killed before it
// closed the file) leaves for the size of the samples, when it runs past the end of the
// file: each writer's placeholder, with the outer (RIFF or FORM) size it writes beside it.
struct Placeholder
{
    bool aiff;
    // The sample bytes it announces, cut down to whole frames where `whole`.
    qint64 bytes;
    bool whole;
};
const Placeholder Placeholders[] = {
        {false, 0x7FFFF000, true}, // sox, WAV
        {true, 0x7F000000, true},  // sox, AIFF
        {false, 0x7FFF0000, false}, // GStreamer's wavenc
        {true, 0x7FFF0000, false},  // GStreamer's aiffmux
};

// Whether the samples' chunk size at `body` was left open: 0 and 0xFFFFFFFF mean "to the
// end" to every writer; past the end only a writer's placeholder does. An AIFF's sound
// chunk counts its 8 bytes of offset and block size; the outer size counts all after its
// own 8 bytes, a WAV's odd chunk with its pad byte.
bool leftOpen(bool aiff, quint32 size, qint64 body, quint32 outer, qint64 fileSize,
              qint64 frameBytes)
{
    if (size == 0 || size == 0xFFFFFFFF)
        return true;
    if (body + qint64(size) <= fileSize || frameBytes < 1)
        return false;
    for (const Placeholder &writer : Placeholders) {
        if (writer.aiff != aiff)
            continue;
        const qint64 samples = writer.whole ? writer.bytes / frameBytes * frameBytes : writer.bytes;
        const qint64 chunk = samples + (aiff ? 8 : 0);
        const qint64 riff = body + chunk + (aiff ? 0 : chunk % 2) - 8;
        if (qint64(size) == chunk && qint64(outer) == riff)
            return true;
    }
    return false;
}

// Where the samples of an open size end: at a LIST chunk that ends the file, whole
// frames after `body`, which GStreamer appends when its seek back to the header fails
// (a few tags: under 64 KiB); otherwise at the end.
qint64 openSamplesEnd(const QByteArray &b, qint64 body, qint64 frameBytes)
{
    const qint64 size = b.size();
    const qint64 skipped = qMax<qint64>(0, size - 65536 - body);
    for (qint64 at = body + (skipped + frameBytes - 1) / frameBytes * frameBytes; at + 8 <= size;
         at += frameBytes) {
        if (b.mid(int(at), 4) != "LIST")
            continue;
        const quint32 length = u32(b, at + 4, false);
        const qint64 end = at + 8 + qint64(length);
        if (end == size || (length % 2 && end + 1 == size))
            return at;
    }
    return size;
}

void wave(const QByteArray &b, Source &s)
{
    const qint64 size = b.size();
    const quint32 riff = u32(b, 4, false);
    int tag = -1, channels = 0, rate = 0, align = 0, bits = 0;
    qint64 at = 12;
    for (int n = 0; n < 4096 && at + 8 <= size; ++n) {
        const QByteArray id = b.mid(int(at), 4);
        const quint32 length = u32(b, at + 4, false);
        const qint64 body = at + 8;
        if (id == "fmt " && length >= 16 && body + 16 <= size) {
            tag = u16(b, body, false);
            channels = u16(b, body + 2, false);
            rate = int(u32(b, body + 4, false));
            align = u16(b, body + 12, false);
            bits = u16(b, body + 14, false);
            // The extensible format's subformat: a tag in the first two bytes of the
            // standard GUID.
            static const QByteArray guidTail = QByteArray::fromHex("000000001000800000aa00389b71");
            if (tag == 0xFFFE)
                tag = length >= 40 && body + 40 <= size && b.mid(int(body + 26), 14) == guidTail
                        ? u16(b, body + 24, false) : -1;
        } else if (id == "data") {
            const bool isFloat = tag == 3;
            if ((tag != 1 && !isFloat) || channels < 1 || channels > 2 || rate < 1
                || rate > SourceRateLimit || align != channels * bits / 8
                || (tag == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
                || (isFloat && bits != 32 && bits != 64))
                return;
            // A second data chunk after it: which one holds the samples is no rule of
            // the format's.
            for (qint64 next = body + qint64(length) + (length & 1); next + 8 <= size;) {
                if (b.mid(int(next), 4) == "data")
                    return;
                next += 8 + qint64(u32(b, next + 4, false)) + (u32(b, next + 4, false) & 1);
            }
            const qint64 frameBytes = align;
            const bool open = leftOpen(false, length, body, riff, size, frameBytes);
            const qint64 held = ((open ? openSamplesEnd(b, body, frameBytes) : size) - body) / frameBytes;
            const qint64 announced = open ? held : qint64(length) / frameBytes;
            s.cutShort = !open && announced > 0
                    && (qMin(body + qint64(length), size) - body) / frameBytes < announced;
            s.channels = channels;
            s.rate = rate;
            s.frames = qMin(announced, held);
            s.depth = depthName(isFloat, bits);
            s.asItIs = !isFloat && bits == 16 && rate <= ToneRateLimit && !open;
            s.dithered = rate > ToneRateLimit || isFloat || bits > 16;
            decodeAll(b, body, s, isFloat, bits, false, true);
            s.decided = true;
            return;
        }
        at = body + qint64(length) + (length & 1);
    }
}

void aiff(const QByteArray &b, Source &s)
{
    const qint64 size = b.size();
    const quint32 form = u32(b, 4, true);
    int channels = 0, bits = 0, rate = 0;
    qint64 commFrames = -1;
    qint64 at = 12;
    for (int n = 0; n < 4096 && at + 8 <= size; ++n) {
        const QByteArray id = b.mid(int(at), 4);
        const quint32 length = u32(b, at + 4, true);
        const qint64 body = at + 8;
        if (id == "COMM" && length >= 18 && body + 18 <= size) {
            channels = u16(b, body, true);
            commFrames = u32(b, body + 2, true);
            bits = u16(b, body + 6, true);
            rate = extendedRate(b, body + 8);
        } else if (id == "SSND") {
            if (commFrames < 0 || channels < 1 || channels > 2 || rate < 1 || rate > SourceRateLimit
                || (bits != 8 && bits != 16 && bits != 24 && bits != 32) || length < 8
                || body + 8 > size)
                return;
            for (qint64 next = body + qint64(length) + (length & 1); next + 8 <= size;) {
                if (b.mid(int(next), 4) == "SSND")
                    return;
                next += 8 + qint64(u32(b, next + 4, true)) + (u32(b, next + 4, true) & 1);
            }
            const qint64 frameBytes = qint64(channels) * bits / 8;
            const qint64 start = body + 8 + u32(b, body, true);
            if (start > size)
                return;
            const bool open = leftOpen(true, length, body, form, size, frameBytes);
            const qint64 held = (size - start) / frameBytes;
            const qint64 announced = open ? held : (body + qint64(length) - start) / frameBytes;
            s.cutShort = !open && announced > 0
                    && (qMin(body + qint64(length), size) - start) / frameBytes < announced;
            // Where COMM and the sound chunk disagree, which one counts is libsndfile's
            // to say; a streaming writer's COMM counts past the end.
            if (!s.cutShort && (open ? commFrames < held : commFrames != announced))
                return;
            s.channels = channels;
            s.rate = rate;
            s.frames = qMin(announced, held);
            s.depth = depthName(false, bits);
            s.asItIs = bits == 16 && rate <= ToneRateLimit && !open;
            s.dithered = rate > ToneRateLimit || bits > 16;
            decodeAll(b, start, s, false, bits, true, false);
            s.decided = true;
            return;
        }
        at = body + qint64(length) + (length & 1);
    }
}

// libsndfile decodes a FLAC's frames here, from its first `length` bytes only.
struct View
{
    const QByteArray *bytes;
    sf_count_t length;
    sf_count_t at = 0;
};

sf_count_t viewLength(void *user)
{
    return static_cast<View *>(user)->length;
}
sf_count_t viewSeek(sf_count_t offset, int whence, void *user)
{
    auto *v = static_cast<View *>(user);
    const sf_count_t base = whence == SEEK_CUR ? v->at : whence == SEEK_END ? v->length : 0;
    if (base + offset < 0)
        return -1;
    v->at = base + offset;
    return v->at;
}
sf_count_t viewRead(void *out, sf_count_t count, void *user)
{
    auto *v = static_cast<View *>(user);
    const sf_count_t n = qBound<sf_count_t>(0, qMin(count, v->length - v->at), count);
    std::memcpy(out, v->bytes->constData() + v->at, size_t(n));
    v->at += n;
    return n;
}
sf_count_t viewWrite(const void *, sf_count_t, void *)
{
    return 0;
}
sf_count_t viewTell(void *user)
{
    return static_cast<View *>(user)->at;
}

// The frames up to `end`, at most `total` where it is known: false where a frame is
// damaged (or the stream is not the one STREAMINFO told of).
bool decodeFlac(const QByteArray &b, qint64 end, qint64 total, Source &s)
{
    static SF_VIRTUAL_IO io {viewLength, viewSeek, viewRead, viewWrite, viewTell};
    View view {&b, sf_count_t(end)};
    SF_INFO info {};
    SNDFILE *file = sf_open_virtual(&io, SFM_READ, &info, &view);
    if (!file)
        return false;
    sf_command(file, SFC_SET_NORM_DOUBLE, nullptr, SF_TRUE);
    bool clean = info.channels == s.channels && info.samplerate == s.rate;
    std::vector<double> block(size_t(4096 * qMax(1, info.channels)));
    s.samples.clear();
    s.frames = 0;
    while (clean) {
        const sf_count_t wanted = total > 0 ? qMin<sf_count_t>(4096, total - s.frames) : 4096;
        if (wanted <= 0)
            break;
        const sf_count_t got = sf_readf_double(file, block.data(), wanted);
        if (sf_error(file) != SF_ERR_NO_ERROR)
            clean = false;
        if (got <= 0)
            break;
        for (size_t i = 0; i < size_t(got * s.channels); ++i)
            s.samples.push_back(block[i] * 32768.0);
        s.frames += got;
        if (framesOfCopy(s.frames, s.rate) > MaxFrames)
            break;
    }
    sf_close(file);
    return clean;
}

void flac(const QByteArray &b, Source &s)
{
    // STREAMINFO first, 34 bytes.
    if (b.size() < 42 || (uchar(b[4]) & 0x7F) != 0 || u32(b, 4, true) % 0x1000000 != 34)
        return;
    const auto *info = reinterpret_cast<const uchar *>(b.constData() + 8);
    s.rate = int((quint32(info[10]) << 12) | (quint32(info[11]) << 4) | (info[12] >> 4));
    s.channels = ((info[12] >> 1) & 7) + 1;
    const int bits = (((info[12] & 1) << 4) | (info[13] >> 4)) + 1;
    const qint64 total = (qint64(info[13] & 0x0F) << 32) | u32(b, 8 + 14, true);
    if (s.channels > 2 || s.rate < 1 || (bits != 8 && bits != 16 && bits != 24))
        return;
    // What taggers put after the last frame: an ID3v1 tag, an APE tag, zeros; the last
    // frame's check bytes may be zeros too.
    qint64 end = b.size();
    if (end >= 128 && b.mid(int(end - 128), 3) == "TAG")
        end -= 128;
    if (end >= 32 && b.mid(int(end - 32), 8) == "APETAGEX") {
        const qint64 tag = qint64(u32(b, end - 32 + 12, false))
                + ((u32(b, end - 32 + 20, false) & 0x80000000u) ? 32 : 0);
        if (tag >= 32 && tag <= end)
            end -= tag;
    }
    qint64 zeros = end;
    while (zeros > 0 && b[int(zeros - 1)] == 0)
        --zeros;
    s.depth = depthName(false, bits);
    s.dithered = s.rate > ToneRateLimit || bits > 16;
    for (qint64 at = zeros; at <= qMin(end, zeros + 2); ++at) {
        if (!decodeFlac(b, at, total, s))
            continue;
        s.cutShort = total > 0 && s.frames < total && framesOfCopy(s.frames, s.rate) <= MaxFrames;
        s.decided = true;
        return;
    }
    s.damaged = true;
}

// The frames a FLAC's STREAMINFO counts (its first block, 34 bytes); 0 where it does not
// say (a stream written to a pipe) or there is none.
qint64 streamInfoTotal(const QByteArray &b, int &rate)
{
    rate = 0;
    if (!b.startsWith("fLaC") || b.size() < 42 || (uchar(b[4]) & 0x7F) != 0
        || u32(b, 4, true) % 0x1000000 != 34)
        return 0;
    const auto *info = reinterpret_cast<const uchar *>(b.constData() + 8);
    // Sample rate: 20 bits from byte 10; total samples: 36 bits from byte 13's low nibble.
    rate = int((quint32(info[10]) << 12) | (quint32(info[11]) << 4) | (info[12] >> 4));
    return (qint64(info[13] & 0x0F) << 32) | u32(b, 8 + 14, true);
}

sf_count_t framesOf(const QString &path)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file)
        sf_close(file);
    return file ? info.frames : -1;
}

Source readSource(const QByteArray &b)
{
    Source s;
    if (b.startsWith("RIFF") && b.mid(8, 4) == "WAVE")
        wave(b, s);
    else if (b.startsWith("FORM") && b.mid(8, 4) == "AIFF")
        aiff(b, s);
    else if (b.startsWith("fLaC"))
        flac(b, s);
    return s;
}

QString shownFormat(const Source &s)
{
    QString text = QStringLiteral("%1, %2 Hz").arg(s.depth).arg(s.rate);
    if (s.bad == 1)
        text += QStringLiteral(", 1 bad sample taken as silence");
    else if (s.bad > 1)
        text += QStringLiteral(", %1 bad samples taken as silence").arg(s.bad);
    return text;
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

// The copy: a 16-bit WAV of the source's channels at a tone's rate, and where the source
// is decided, exactly its frames, each sample the source's within the dither.
void checkCopy(const SampleFileConversion::Result &result, const Source &source)
{
    SF_INFO info {};
    SNDFILE *file = sf_open(QFile::encodeName(result.copyPath).constData(), SFM_READ, &info);
    if (!file || info.format != (SF_FORMAT_WAV | SF_FORMAT_PCM_16) || info.channels < 1
        || info.channels > 2 || info.frames < 1)
        std::abort();
    std::vector<short> copy(size_t(info.frames * info.channels));
    const sf_count_t got = sf_readf_short(file, copy.data(), info.frames);
    sf_close(file);
    if (got != info.frames || !source.decided)
        return;
    const bool resampled = source.rate > ToneRateLimit;
    if (source.cutShort || info.channels != source.channels
        || info.samplerate != (resampled ? CopyRate : source.rate)
        || info.frames != framesOfCopy(source.frames, source.rate)
        || result.silencedSamples != source.bad || result.sourceFormat != shownFormat(source))
        std::abort();
    double peak = 0;
    for (const double v : source.samples)
        if (!std::isnan(v))
            peak = std::max(peak, std::fabs(v));
    for (size_t i = 0; i < copy.size(); ++i) {
        if (resampled) {
            // Filter overshoot allowed, never louder than that.
            if (std::abs(copy[i]) > std::min(32768.0, peak * 8) + 2)
                std::abort();
            continue;
        }
        const double v = source.samples[i];
        const double wanted = std::isnan(v) ? 0.0 : std::clamp(v, -32768.0, 32767.0);
        if (source.dithered ? std::fabs(copy[i] - wanted) > 2 : copy[i] != std::lround(wanted))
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
    const QByteArray bytes = fuzz::inputBytes(data, size);
    const QString path = fuzz::scratchFile(bytes, QStringLiteral("dropped.wav"));
    const SampleFileConversion::Result result = SampleFileConversion::convert(path, MaxFrames);
    const Source source = readSource(bytes);
    const qint64 copyFrames = framesOfCopy(source.frames, source.rate);
    // What libsndfile does not read at all (a header it takes for another format) is no
    // sample file of ours: only the frames it yields are judged here.
    SF_INFO info {};
    SNDFILE *opened = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    const bool readable = opened && info.channels == source.channels && info.samplerate == source.rate;
    if (opened)
        sf_close(opened);
    if (source.decided && !source.cutShort && readable) {
        const bool tooLong = copyFrames > MaxFrames;
        // A whole file goes in: converted, or as it is, or refused for its length only.
        const bool taken = !source.asItIs && !tooLong && copyFrames >= 1
                && source.bad < qint64(source.samples.size());
        if ((taken && result.outcome != SampleFileConversion::Converted)
            || (tooLong && result.outcome != SampleFileConversion::TooLong))
            std::abort();
    }
    if (result.outcome == SampleFileConversion::Converted) {
        if (source.damaged)
            std::abort();
        checkCopy(result, source);
        // A FLAC's copy holds every frame its stream information counts, whatever a
        // decoder made of the frames: fewer is a copy broken off or a frame lost.
        int streamRate = 0;
        const qint64 total = streamInfoTotal(bytes, streamRate);
        if (total > 0 && framesOf(result.copyPath) != framesOfCopy(total, streamRate))
            std::abort();
        // The same source makes the same copy, found again and not written anew.
        const QByteArray copy = fileBytes(result.copyPath);
        const ino_t inode = inodeOf(result.copyPath);
        const SampleFileConversion::Result again = SampleFileConversion::convert(path, MaxFrames);
        if (again.outcome != SampleFileConversion::Converted || again.copyPath != result.copyPath
            || fileBytes(again.copyPath) != copy || inodeOf(again.copyPath) != inode
            || again.sourceFormat != result.sourceFormat)
            std::abort();
    }
    SampleFileConversion::removeCopiesExcept({});
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}
