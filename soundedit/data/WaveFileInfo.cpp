/*
 * Inspects a WAV or AIFF file and delivers its samples as 16-bit little-endian mono data. The
 * constructor detects the format from the leading tags, parses the matching header and collects
 * every reason against loading as bits in loadableFlags. Sample reads come later and reopen the
 * file: appendSamples seeks to the data, and the format-specific readers fetch the announced
 * length, padding a missing tail with silence, and convert it. Digests are computed from those
 * converted samples, and md5 caches the latest one for comparisons.
 */
#include "WaveFileInfo.h"

#include "AifFileHeader.h"
#include "PsDataContainer.h"
#include "SampleFile.h"
#include "WavFileHeader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <memory>

namespace nuv::velk::data {

using nuv::lodge::file::AifFileHeader;
using nuv::lodge::file::WaveFileHeader;
using nuv::lodge::file::WavFileHeader;

namespace {

constexpr unsigned int WaveParamPitchKeyCent = 1; // WAVEPARAM_PITCH_KEYCENT_PITCH_KEY_CENT
constexpr unsigned int WaveParamOriginalKey = 6; // WAVEPARAM_ORIGINAL_KEY
// A streaming writer's data size, "to the end": no announcement.
constexpr quint32 OpenDataSize = 0xFFFFFFFF;

// A four-byte tag as text up to its first NUL.
QByteArray tagText(const QByteArray &bytes, int at)
{
    // A head shorter than expected gives a short or empty tag, which then matches no known format.
    QByteArray tag = bytes.mid(at, 4);
    const int nul = tag.indexOf('\0');
    if (nul >= 0)
        tag.truncate(nul);
    return tag;
}

inline qint16 sampleAt(const char *p, bool bigEndian)
{
    const auto *u = reinterpret_cast<const uchar *>(p);
    // The cast through quint16 restores the sign: big-endian bytes 0xFF, 0xFE form 0xFFFE, which
    // becomes -2.
    return bigEndian ? qint16(quint16(u[0] << 8 | u[1])) : qint16(quint16(u[1] << 8 | u[0]));
}

inline void putSample(char *p, qint16 v)
{
    // Writes the low byte first by arithmetic, so the result does not depend on the byte order of
    // the host.
    p[0] = char(quint16(v) & 0xFF);
    p[1] = char(quint16(v) >> 8);
}

// Reads length bytes onto the end of out, a missing tail as zeros; nothing at or past end
// is read.
void readOnto(QByteArray &out, QFile &file, qint64 length, qint64 end)
{
    const int at = out.size();
    // Compared by subtraction, so the test itself cannot overflow; a length that would push the
    // array past INT_MAX appends nothing.
    if (length <= 0 || length > qint64(INT_MAX) - at)
        return;
    out.resize(at + int(length));
    // With length 8, position 100 and end 105, five bytes are readable and the last three become
    // zeros. A position past end gives a negative distance, which is clamped to 0.
    const qint64 readable = qBound<qint64>(0, end - file.pos(), length);
    // A failed read returns -1, which is taken as no bytes, so the whole stretch is zeroed.
    const qint64 got = qMax<qint64>(0, file.read(out.data() + at, readable));
    std::memset(out.data() + at + got, 0, std::size_t(length - got));
}

} // namespace

int WaveFileInfo::guiThreadReads()
{
    return SampleFile::guiThreadCalls();
}

void WaveFileInfo::setReadHook(std::function<void(const QString &)> hook)
{
    // The hook is handed to SampleFile and is not tied to a single WaveFileInfo object.
    SampleFile::setHook(std::move(hook));
}

// Bytes per channel that the wave would take. Without facts the result is 0 while they are awaited
// and -1 otherwise; a wave that is unreadable or too long counts 0. A nonstandard rate alone does
// not reject it.
qint64 SampleFacts::takenBytes() const
{
    if (!known)
        return awaited ? 0 : -1;
    const bool taken = (loadableFlags & (WaveFileInfo::Unreadable | WaveFileInfo::TooLong)) == 0;
    return taken ? qint64(dataSize) : 0;
}

SampleFacts WaveFileInfo::facts() const
{
    SampleFacts facts;
    facts.known = true;
    facts.loadableFlags = loadableFlags;
    facts.samplingRate = samplingRate;
    facts.channels = channel;
    facts.format = format;
    // The size per channel, not the raw chunk size; takenBytes relies on that.
    facts.dataSize = getDataSize();
    return facts;
}

// Gives the facts of a 16-bit WAV from its known layout, without reading a file. Stereo data of
// 8820 bytes counts as 4410 per channel, the same halving as in getDataSize.
SampleFacts WaveFileInfo::writtenWavFacts(qint32 samplingRate, qint32 channels,
                                          quint64 dataBytes)
{
    SampleFacts facts;
    facts.known = true;
    facts.samplingRate = samplingRate;
    facts.channels = channels;
    facts.format = Wav;
    facts.dataSize = channels == 2 ? dataBytes >> 1 : dataBytes;
    facts.loadableFlags = layoutFlags(quint32(channels), facts.dataSize, 16, samplingRate);
    return facts;
}

// Tests are independent and their bits add up, so one wave can be both too long and at a
// nonstandard rate. The length limit is inclusive: exactly MaxBytesPerChannel still passes.
quint32 WaveFileInfo::layoutFlags(quint32 channels, quint64 bytesPerChannel,
                                  quint32 bitsPerSample, qint32 samplingRate)
{
    quint32 flags = 0;
    if (channels == 0 || channels > 2)
        flags |= Unreadable;
    // Without one whole frame there is nothing to play and no place for the loop points.
    if (bytesPerChannel < 2)
        flags |= Unreadable;
    if (bytesPerChannel > MaxBytesPerChannel)
        flags |= TooLong;
    if (bitsPerSample != 16)
        flags |= Unreadable;
    if (samplingRate != StandardRate)
        flags |= NotStandardRate;
    return flags;
}

WaveFileInfo::WaveFileInfo(const QString &path)
    : filePath(path)
{
    // Announces the path before the constructor's first access to the file; appendSamples does the
    // same for its own read.
    SampleFile::aboutToTouch(path);
    const QFileInfo info(path);
    fileSize = info.exists() ? info.size() : 0;
    get_file_format(info);
    // An unknown format has no header class, so parsing is skipped and the Unreadable bit set by
    // get_file_format stands.
    if (const std::unique_ptr<WaveFileHeader> header = newHeader(format))
        get_wave_info(info, header.get());
}

WaveFileInfo::~WaveFileInfo() = default;

// A WAV whose data chunk runs past the end of the file still gives its sizes; whether it
// was cut short is judged on them. A file that shrinks after its inspection is read with
// the missing tail as silence.
std::unique_ptr<WaveFileHeader> WaveFileInfo::newHeader(qint32 format)
{
    if (format == Wav) {
        auto header = std::make_unique<WavFileHeader>();
        header->setShortDataAccepted(true);
        return header;
    }
    if (format == Aiff)
        return std::make_unique<AifFileHeader>();
    return nullptr;
}

// Parses the file afresh and returns null for an unknown format as well as for a header that does
// not parse.
std::unique_ptr<WaveFileHeader> WaveFileInfo::readHeader() const
{
    std::unique_ptr<WaveFileHeader> header = newHeader(format);
    if (header && header->parse(filePath) != WaveFileHeader::Ok)
        header.reset();
    return header;
}

quint64 WaveFileInfo::getDataSize() const
{
    return channel == 2 ? dataSize >> 1 : dataSize;
}

void WaveFileInfo::get_file_format(const QFileInfo &info)
{
    QByteArray head;
    QFile file(info.filePath());
    if (file.open(QIODevice::ReadOnly)) {
        // Twelve bytes cover the container tag at 0, its size at 4 and the form type at 8. If the
        // file cannot be opened, head stays empty and the file ends up Unreadable.
        head = file.read(12);
        file.close();
    }
    const QByteArray tag = tagText(head, 0);
    const QByteArray form = tagText(head, 8);
    // Container and form must both match, so an AIFF-C file, whose form is "AIFC", is not
    // accepted.
    if (tag == "FORM" && form == "AIFF")
        format = Aiff;
    else if (tag == "RIFF" && form == "WAVE")
        format = Wav;
    else
        loadableFlags |= Unreadable;
}

void WaveFileInfo::get_wave_info(const QFileInfo &info, WaveFileHeader *header)
{
    if (header->parse(info.absoluteFilePath()) != WaveFileHeader::Ok)
        loadableFlags |= Unreadable;
    channel = header->channels();
    dataSize = header->waveDataSize();
    samplingRate = header->samplingRate();
    // channel and dataSize must be set before this call, because getDataSize derives the size per
    // channel from them.
    loadableFlags |= layoutFlags(quint32(channel), getDataSize(), header->bitsPerSample(),
                                 samplingRate);
    dataOffset = header->dataOffset();
    // A data size left open is no length to take the file at: the conversion reads it to
    // its end.
    if (format == Wav && cutShortOrOpen(*header))
        loadableFlags |= Unreadable;
    // A WAV's data size is its chunk's; an AIFF's counts the frames COMM announces.
    dataChunkEnd = format == Aiff ? quint64(header->dataEnd()) + 1 : ULLONG_MAX;
}

bool WaveFileInfo::cutShortOrOpen(const WaveFileHeader &header) const
{
    if (header.dataSize() == OpenDataSize)
        return true;
    QFile file(filePath);
    // A file that cannot be opened is treated as cut short, which makes it Unreadable.
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const SampleFile::SoundChunk sound = SampleFile::SoundChunk::find(file.handle(), fileSize);
    if (sound.found && sound.sizeLeftOpen(fileSize))
        return true;
    // If the header gives no block size, a frame is taken as two bytes per channel; at least 1
    // keeps the value positive even with no channels.
    const qint64 frameBytes = header.blockAlign() ? header.blockAlign() : qMax(1, channel * 2);
    return sound.announcesMoreThanItHolds(file.handle(), fileSize, frameBytes);
}

QByteArray WaveFileInfo::get_hash() const
{
    // An existing digest is returned without touching the file. It comes either from here, over
    // the mixed channels, or from the latest call of raw.
    if (md5.isEmpty())
        md5 = QCryptographicHash::hash(get_binary(ConvertMix), QCryptographicHash::Md5);
    return md5;
}

QByteArray WaveFileInfo::getHash(const QSharedPointer<PsDataContainer> &waveParameters,
                                 const ConvertChannel &ch) const
{
    return digest(get_binary(ch), waveParameters);
}

// Hashes the samples followed by seven parameter bytes, so equal sound with different parameters
// gives different input. Without parameters all seven bytes are 0.
QByteArray WaveFileInfo::digest(const QByteArray &samples,
                                const QSharedPointer<PsDataContainer> &waveParameters)
{
    quint32 number = 0;
    quint32 originalKey = 0;
    quint32 pitch = 0;
    if (waveParameters) {
        number = quint32(waveParameters->psNumber());
        originalKey = waveParameters->getDataAsPsValue(WaveParamOriginalKey, {}, 0);
        pitch = waveParameters->getDataAsPsValue(WaveParamPitchKeyCent, {}, 0);
    }
    char fields[7];
    // Least significant byte first: number 258 is stored as 2, 1, 0, 0. The pitch follows the same
    // order, so 300 becomes 0x2C, 0x01. Changing this layout changes the digests.
    for (int i = 0; i < 4; ++i)
        fields[i] = char((number >> (8 * i)) & 0xFF);
    fields[4] = char(originalKey & 0xFF);
    fields[5] = char(pitch & 0xFF);
    fields[6] = char((pitch >> 8) & 0xFF);
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(samples);
    hash.addData(fields, 7);
    return hash.result();
}

// Besides returning the samples, replaces the cached digest with that of the channel choice asked
// for.
QByteArray WaveFileInfo::raw(const ConvertChannel &ch) const
{
    const QByteArray samples = get_binary(ch);
    update_md5(samples);
    return samples;
}

// Compares digests of the content, so two different paths can be equal; the first comparison may
// have to read both files.
bool WaveFileInfo::operator==(const WaveFileInfo &other) const
{
    return get_hash() == other.get_hash();
}

QByteArray WaveFileInfo::get_binary(const ConvertChannel &ch) const
{
    QByteArray out;
    appendSamples(out, ch);
    return out;
}

// Adds to whatever out already holds. An unknown format, more than two channels or a file that
// cannot be opened leaves out unchanged.
void WaveFileInfo::appendSamples(QByteArray &out, const ConvertChannel &ch) const
{
    if (format == Unknown || channel > 2)
        return;
    SampleFile::aboutToTouch(filePath);
    QFile file(QFileInfo(filePath).absoluteFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The offset is limited to the file size, so data said to start past the end is read from the
    // end, where there is nothing but the zero tail.
    if (file.seek(qint64(qMin<quint64>(dataOffset, quint64(file.size()))))) {
        if (format == Wav)
            get_binary_from_wav(out, file, ch);
        else
            get_binary_from_aiff(out, file, ch);
    }
    file.close();
}

// The input bytes to read for an announced length: what the header says, the missing
// tail read as zeros. A header announcing far more than any loadable wave and more than
// the samples' chunk holds is taken at the chunk's length, so a forged size cannot exhaust
// memory.
qint64 WaveFileInfo::extractionLength(qint64 announced, const QFile &file) const
{
    // Measured from the current position, so the file must already stand at the start of the
    // samples.
    const qint64 available = qMax<qint64>(0, chunkEnd(file) - file.pos());
    if (announced > qint64(2 * MaxBytesPerChannel) && announced > available)
        return available;
    return announced;
}

qint64 WaveFileInfo::chunkEnd(const QFile &file) const
{
    // The smaller of the sample chunk's end and the present file size, so a file that has shrunk
    // since the inspection is respected.
    return qint64(qMin<quint64>(dataChunkEnd, quint64(file.size())));
}

void WaveFileInfo::get_binary_from_wav(QByteArray &out, QFile &file, const ConvertChannel &ch) const
{
    if (channel < 2) {
        // Mono WAV samples are already in the output byte order and are appended without
        // conversion.
        readOnto(out, file, extractionLength(qint64(dataSize), file), chunkEnd(file));
        return;
    }
    // Whole frames of four bytes until dataSize / 2 output bytes are there.
    const qint64 frames = (qint64(dataSize / 2) + 1) / 2;
    QByteArray in;
    // The mask drops a partial frame, which can occur when the length was taken from the chunk and
    // not from the header.
    readOnto(in, file, extractionLength(frames * 4, file) & ~qint64(3), chunkEnd(file));
    get_stereo_data(out, in, false, ch);
}

void WaveFileInfo::get_binary_from_aiff(QByteArray &out, QFile &file,
                                        const ConvertChannel &ch) const
{
    if (channel < 2) {
        // Rounds an odd size up to a whole sample: 5 bytes become 3 samples, or 6 bytes.
        const qint64 samples = (qint64(dataSize) + 1) / 2;
        QByteArray in;
        readOnto(in, file, extractionLength(samples * 2, file) & ~qint64(1), chunkEnd(file));
        const int at = out.size();
        out.resize(at + in.size());
        const char *src = in.constData();
        // Taken only after the resize, which may move the array's storage.
        char *dst = out.data() + at;
        for (int i = 0; i + 1 < in.size(); i += 2)
            putSample(dst + i, sampleAt(src + i, true));
        return;
    }
    const qint64 frames = (qint64(dataSize / 2) + 1) / 2;
    QByteArray in;
    readOnto(in, file, extractionLength(frames * 4, file) & ~qint64(3), chunkEnd(file));
    get_stereo_data(out, in, true, ch);
}

void WaveFileInfo::get_stereo_data(QByteArray &out, const QByteArray &frames, bool bigEndian,
                                   const ConvertChannel &ch) const
{
    const int count = frames.size() / 4;
    const int at = out.size();
    // Each four-byte frame yields one two-byte sample, whichever channel choice is made.
    out.resize(at + count * 2);
    const char *src = frames.constData();
    char *dst = out.data() + at;
    for (int i = 0; i < count; ++i, src += 4, dst += 2) {
        // Held in 32 bits so that the sum for the mix cannot overflow: 30000 + 30000 = 60000,
        // halved to 30000.
        const qint32 left = sampleAt(src, bigEndian);
        const qint32 right = sampleAt(src + 2, bigEndian);
        qint16 v = 0;
        switch (ch) {
        case ConvertLeft:
            v = qint16(left);
            break;
        case ConvertRight:
            v = qint16(right);
            break;
        case ConvertMix:
            // The shift rounds down, not toward zero: a sum of -3 gives -2.
            v = qint16((left + right) >> 1);
            break;
        }
        putSample(dst, v);
    }
}

void WaveFileInfo::update_md5(const QByteArray &samples) const
{
    md5 = QCryptographicHash::hash(samples, QCryptographicHash::Md5);
}

} // namespace nuv::velk::data
