/*
 * Changes a WAV file's sample width, channel count, level or sampling rate, writing the result to
 * a second file. The first three work alike: the header is parsed and checked, both files are
 * opened with the destination at its final size, and samples are carried one by one as signed
 * integers between two windows over the files. A destination is kept only once its operation has
 * finished; a cancel, an error or a finding that nothing needs doing removes it. A rate change is
 * handed to a SamplingFormatConverter made for that call, with the progress, cancel and suspend
 * signals connected through.
 */
#include "WaveConverter.h"

#include "CommandResults.h"
#include "OutputFileGuard.h"
#include "SamplingFormatConverter.h"
#include "WavFileHeader.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <cmath>
#include <memory>
#include <optional>

namespace nuv::lodge::audio {

using comm::CommandErrorCode;
using etc::MemoryLikeFile;
using file::WaveFileHeader;
using file::WavFileHeader;

namespace {

// Compared with the position in the file, not a count of samples, so a check falls where a sample
// starts exactly on a multiple. With 3-byte samples from offset 44 that is first at 2097152, then
// every 3 MiB.
constexpr qint64 checkInterval = 1048576;
// Keeps a very quiet file from being raised by more than about 10.9 dB.
constexpr double normalizeGainLimit = 3.5;

// Rounds up to whole bytes: 12 bits take 2, 20 bits take 3.
unsigned int sampleBytes(int bits)
{
    return unsigned(bits + 7) / 8;
}

bool isPlainWidth(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Source and destination of one single-pass operation, closed on every path; the
// destination is removed unless the operation keeps it.
struct FilePair
{
    QFile source;
    QFile destination;
    // Declared after the files so that it is destroyed before them, while the destination it
    // refers to still exists. It stays empty until openPair has opened the destination, so keep()
    // may be called only after that succeeded.
    std::optional<OutputFileGuard> guard;

    void keep() { guard->keep(); }
};

// Opens both files read-write, sizes the destination and writes its header.
// Throws CommandErrorCode::T 7 when the destination cannot be sized or written.
WaveConverter::Result::E openPair(FilePair &files, const QString &source, const QString &destination,
                                  const QByteArray &header, qint64 dataSize)
{
    files.source.setFileName(source);
    if (!files.source.open(QIODevice::ReadWrite))
        return WaveConverter::Result::SourceUnreadable;
    files.destination.setFileName(destination);
    if (!files.destination.open(QIODevice::ReadWrite)) {
        files.source.close();
        return WaveConverter::Result::DestinationFailed;
    }
    // Set before the sizing, so that the throw below also removes the destination.
    files.guard.emplace(files.destination);
    // The header is flushed because the callers then put a window over the same file and write the
    // samples through that.
    if (!files.destination.resize(header.size() + dataSize) || !files.destination.seek(0)
        || files.destination.write(header) != header.size() || !files.destination.flush())
        throw CommandErrorCode::FileWriteError;
    return WaveConverter::Result::Done;
}

} // namespace

WaveConverter::WaveConverter(QObject *parent)
    : QObject(parent)
{
}

// Seeds from the milliseconds of the current second, 0 to 999. A call to seed with a fixed value
// makes the dither repeatable instead.
void WaveConverter::init()
{
    seed(unsigned(QTime::currentTime().msec()));
}

void WaveConverter::seed(unsigned int value)
{
    m_generator.seed(value);
}

// The source replaces the generator and should give 0 to 2147483647, the range downBitRate scales
// by. An empty function brings the generator back.
void WaveConverter::setDitherSource(std::function<qint32()> source)
{
    m_ditherSource = std::move(source);
}

qint32 WaveConverter::nextDither()
{
    if (m_ditherSource)
        return m_ditherSource();
    // The generator's 32 bits, halved: uniform over 0 to 2147483647.
    return qint32(m_generator() >> 1);
}

// The slot runs in the converting thread, inside the emit, so the conversion waits for it. Calls
// add up: connecting the same slot twice delivers each value twice.
void WaveConverter::setProgressSlot(const QObject *receiver, const char *slot)
{
    connect(this, SIGNAL(progress(double)), receiver, slot, Qt::DirectConnection);
}

// Only stores the pair; convertSamplingRate connects it to the converter it creates. A null signal
// clears the name, and the connection is then left out.
void WaveConverter::setCanceller(const QObject *canceller, const char *signal)
{
    m_canceller = canceller;
    m_cancelSignal = signal ? QByteArray(signal) : QByteArray();
}

// Stored like the canceller. The signal must carry a bool, as it is connected to
// suspendChangeRequired(bool).
void WaveConverter::setSuspender(const QObject *suspender, const char *signal)
{
    m_suspender = suspender;
    m_suspendSignal = signal ? QByteArray(signal) : QByteArray();
}

// While the flag is set, checkpoint keeps the operation asleep, so the call that clears it has to
// come from another thread.
void WaveConverter::suspendChangeRequired(bool b)
{
    m_suspended = b;
}

WaveConverter::Result::E WaveConverter::WfhResultToWcResult(WaveFileHeader::ParseResult result)
{
    switch (result) {
    case WaveFileHeader::Ok:
        return Result::Done;
    case WaveFileHeader::FormatMismatch:
        return Result::InvalidSource;
    case WaveFileHeader::OpenFailed:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumeration.
        break;
    }
    return Result::SourceUnreadable;
}

// Guards the arithmetic that follows: the frame count is divided by the block size, zero bits
// would give a step of zero bytes and a loop without end, and the rate enters the resampling
// ratio.
bool WaveConverter::isDegenerate(const WaveFileHeader &header)
{
    return header.blockAlign() == 0 || header.bitsPerSample() == 0 || header.samplingRate() <= 0;
}

// Shared with SamplingFormatConverter::convert. The header may be used only when this returns
// Done.
WaveConverter::Result::E WaveConverter::parseSource(const QString &source, WavFileHeader &header)
{
    if (const auto parsed = header.parse(source); parsed != WaveFileHeader::Ok)
        return WfhResultToWcResult(parsed);
    return isDegenerate(header) ? Result::InvalidSource : Result::Done;
}

// Joins little-endian bytes and makes the value signed. One byte is stored with an offset of 128,
// so 0 reads as -128. Wider samples are two's complement with the sign at bit bits - 1: the 24-bit
// bytes FF FF FF give 16777215 - 16777216 = -1.
qint64 WaveConverter::read1Sample(MemoryLikeFile<unsigned char> &file, qint64 position,
                                  unsigned int bytes, unsigned short bits)
{
    quint64 raw = 0;
    for (unsigned int i = 0; i < bytes; ++i)
        raw |= quint64(file.value(position + i)) << (8 * i);
    if (bytes == 1)
        return qint64(raw) - 128;
    if (bits < 64 && (raw >> (bits - 1)) & 1)
        return qint64(raw) - (qint64(1) << bits);
    return qint64(raw);
}

// The reverse of read1Sample; a fraction is dropped toward zero. -2 at 16 bits becomes 65534,
// stored as FE FF. The caller has to bring the value into range, as bits above the given bytes are
// lost.
void WaveConverter::write1Sample(MemoryLikeFile<unsigned char> &file, qint64 position, double value,
                                 unsigned int bytes, unsigned short bits)
{
    qint64 v = qint64(value);
    if (bytes == 1)
        v += 128;
    else if (v < 0 && bits < 64)
        v += qint64(1) << bits;
    for (unsigned int i = 0; i < bytes; ++i)
        file.set(position + i, uchar(quint64(v) >> (8 * i)));
}

// Multiplies by a power of two, so 100 from 8 to 16 bits gives 25600. toBits must not be below
// fromBits, or the shift is undefined.
double WaveConverter::upBitRate(long long value, int fromBits, int toBits)
{
    return double(value) * double(qint64(1) << (toBits - fromBits));
}

// The shift rounds toward minus infinity: from 24 to 16 bits 1000 gives 3 and -1 gives -1. An
// offset between -0.5 and 0.5 is added, so the result has a fraction that the caller rounds.
double WaveConverter::downBitRate(long long value, int fromBits, int toBits)
{
    return double(value >> (fromBits - toBits)) + nextDither() / 2147483647.0 - 0.5;
}

// Returns true on a cancel instead of throwing, and the caller then ends with Result::Canceled.
// The flag is read after a suspension has ended.
bool WaveConverter::checkpoint(double fraction)
{
    Q_EMIT progress(fraction);
    while (m_suspended)
        QThread::msleep(suspendStepMs);
    return m_canceled;
}

WaveConverter::Result::E WaveConverter::convertBitRate(const QString &source,
                                                       const QString &destination, int bits)
{
    WavFileHeader header;
    if (const Result::E parsed = parseSource(source, header); parsed != Result::Done)
        return parsed;
    const int oldBits = header.bitsPerSample();
    // Tested before the widths, so a 12-bit file asked for 12 bits has nothing to do rather than
    // being unsupported.
    if (bits == oldBits)
        return Result::NothingToDo;
    if (!isPlainWidth(oldBits) || !isPlainWidth(bits))
        return Result::Unsupported;

    const qint64 frames = header.dataSize() / header.blockAlign();
    const unsigned int oldBytes = sampleBytes(oldBits);
    const unsigned int newBytes = sampleBytes(bits);
    // Counts whole frames: 1000 stereo frames brought from 24 to 16 bits take 2 * 1000 * 2 = 4000
    // bytes.
    const qint64 newDataSize = qint64(header.channels()) * frames * newBytes;
    const QByteArray newHeader = WavFileHeader::createHeader(
        unsigned(newDataSize), unsigned(header.samplingRate()), quint16(bits), header.channels());

    FilePair files;
    if (const Result::E opened = openPair(files, source, destination, newHeader, newDataSize);
        opened != Result::Done)
        return opened;

    // The result is carried out of the block so that both windows are gone before the destination
    // is kept and the files are closed.
    Result::E result = Result::Done;
    {
        MemoryLikeFile<unsigned char> in(&files.source, false);
        MemoryLikeFile<unsigned char> out(&files.destination, false);
        const qint64 begin = header.dataOffset();
        const qint64 end = qint64(header.dataEnd());
        const double total = double(end + 1);
        qint64 target = newHeader.size();
        // The end is the index of the last data byte, hence the <=. Both positions move by one
        // sample of their own width, so they stay on the same sample.
        for (qint64 position = begin; position <= end; position += oldBytes, target += newBytes) {
            if (position % checkInterval == 0 && checkpoint(double(position) / total)) {
                result = Result::Canceled;
                break;
            }
            const qint64 v = read1Sample(in, position, oldBytes, quint16(oldBits));
            double w = bits > oldBits ? upBitRate(v, oldBits, bits)
                                      : std::floor(downBitRate(v, oldBits, bits) + 0.5);
            w = qBound(double(m_sampleValueMin), w, double(m_sampleValueMax));
            write1Sample(out, target, w, newBytes, quint16(bits));
        }
        if (result == Result::Done) {
            out.flush();
            Q_EMIT progress(1.0);
        }
    }
    if (result == Result::Done)
        files.keep();
    return result;
}

WaveConverter::Result::E WaveConverter::stereoize(const QString &source, const QString &destination)
{
    WavFileHeader header;
    if (const Result::E parsed = parseSource(source, header); parsed != Result::Done)
        return parsed;
    const int channels = header.channels();
    // Zero channels would be the divisor of the channel count below.
    if (channels == 0)
        return Result::Unsupported;
    if (channels == 2)
        return Result::NothingToDo;
    const int bits = header.bitsPerSample();
    // Wider samples do not fit the 64-bit value they are carried in.
    if (bits > 32)
        return Result::Unsupported;

    const unsigned int bytes = sampleBytes(bits);
    const qint64 frames = header.dataSize() / header.blockAlign();
    const qint64 newDataSize = frames * bytes * 2;
    const QByteArray newHeader = WavFileHeader::createHeader(
        unsigned(newDataSize), unsigned(header.samplingRate()), quint16(bits), 2);

    FilePair files;
    if (const Result::E opened = openPair(files, source, destination, newHeader, newDataSize);
        opened != Result::Done)
        return opened;

    Result::E result = Result::Done;
    {
        MemoryLikeFile<unsigned char> in(&files.source, false);
        MemoryLikeFile<unsigned char> out(&files.destination, false);
        const qint64 begin = header.dataOffset();
        const qint64 end = qint64(header.dataEnd());
        const double total = double(end + 1);
        qint64 target = newHeader.size();
        int channel = 0;
        for (qint64 position = begin; position <= end; position += bytes) {
            const qint64 v = read1Sample(in, position, bytes, quint16(bits));
            // A mono sample is written to both sides. Of more than two channels the first two are
            // taken: with six, channels 0 and 1 are copied and 2 to 5 passed over.
            const int copies = channels == 1 ? 2 : (channel < 2 ? 1 : 0);
            channel = (channel + 1) % channels;
            for (int c = 0; c < copies; ++c) {
                if (position % checkInterval == 0 && checkpoint(double(position) / total)) {
                    result = Result::Canceled;
                    break;
                }
                write1Sample(out, target, double(v), bytes, quint16(bits));
                target += bytes;
            }
            // The break above leaves only the loop over the copies; this one ends the pass.
            if (result != Result::Done)
                break;
        }
        if (result == Result::Done) {
            out.flush();
            Q_EMIT progress(1.0);
        }
    }
    if (result == Result::Done)
        files.keep();
    return result;
}

// Goes through the samples twice, once for the peak and once to scale, with half of the progress
// for each. The early returns leave the destination to the guard, which removes it.
WaveConverter::Result::E WaveConverter::normalize(const QString &source, const QString &destination)
{
    WavFileHeader header;
    if (const Result::E parsed = parseSource(source, header); parsed != Result::Done)
        return parsed;
    const int bits = header.bitsPerSample();
    if (bits > 32)
        return Result::Unsupported;

    const unsigned int bytes = sampleBytes(bits);
    const QByteArray newHeader = header.toByteArray();
    const qint64 dataSize = header.dataSize();

    FilePair files;
    if (const Result::E opened = openPair(files, source, destination, newHeader, dataSize);
        opened != Result::Done)
        return opened;

    // The largest positive sample: 32767 for 16 bits, 127 for 8.
    const qint64 fullScale = (qint64(1) << (bits - 1)) - 1;
    const qint64 begin = header.dataOffset();
    const qint64 end = qint64(header.dataEnd());
    const double total = double(end + 1);
    MemoryLikeFile<unsigned char> in(&files.source, false);
    MemoryLikeFile<unsigned char> out(&files.destination, false);

    qint64 peak = 0;
    for (qint64 position = begin; position <= end; position += bytes) {
        if (position % checkInterval == 0 && checkpoint(0.5 * double(position) / total))
            return Result::Canceled;
        const qint64 a = std::llabs(read1Sample(in, position, bytes, quint16(bits)));
        // Only the most negative value lies beyond full scale: it cannot be scaled.
        if (a > fullScale) {
            Q_EMIT progress(1.0);
            return Result::NothingToDo;
        }
        peak = qMax(peak, a);
    }
    // Silence has no peak to divide by.
    if (peak == 0) {
        Q_EMIT progress(1.0);
        return Result::NothingToDo;
    }

    // A 16-bit peak of 16384 gives about 1.99994. A peak of 1000 would need 32.767 and gets 3.5. A
    // peak already at full scale gives 1, and the samples are written unchanged.
    const double gain = qMin(double(fullScale) / double(peak), normalizeGainLimit);
    qint64 target = newHeader.size();
    for (qint64 position = begin; position <= end; position += bytes, target += bytes) {
        if (position % checkInterval == 0 && checkpoint(0.5 + 0.5 * double(position) / total))
            return Result::Canceled;
        const qint64 v = read1Sample(in, position, bytes, quint16(bits));
        // Truncating toward zero keeps a scaled peak from passing full scale: with a gain of
        // 1.99994, -100 becomes -199.
        write1Sample(out, target, std::trunc(double(v) * gain), bytes, quint16(bits));
    }
    out.flush();
    Q_EMIT progress(1.0);
    files.keep();
    return Result::Done;
}

WaveConverter::Result::E WaveConverter::convertSamplingRate(const QString &source,
                                                            const QString &destination,
                                                            unsigned int rate)
{
    WavFileHeader header;
    if (const Result::E parsed = parseSource(source, header); parsed != Result::Done)
        return parsed;
    if (qint64(rate) == header.samplingRate())
        return Result::NothingToDo;

    // A new converter for each call starts with its cancel and suspend flags clear, and its
    // connections end with it.
    auto converter = std::make_unique<SamplingFormatConverter>();
    connect(converter.get(), &SamplingFormatConverter::progress, this, &WaveConverter::progress,
            Qt::DirectConnection);
    // Direct connections are needed because the converter's thread is busy inside convert and
    // would not handle queued calls until it returned.
    if (m_canceller && !m_cancelSignal.isEmpty())
        connect(m_canceller, m_cancelSignal.constData(), converter.get(), SLOT(cancel()),
                Qt::DirectConnection);
    if (m_suspender && !m_suspendSignal.isEmpty())
        connect(m_suspender, m_suspendSignal.constData(), converter.get(),
                SLOT(suspendChangeRequired(bool)), Qt::DirectConnection);
    // Eight points weigh four source frames on either side of a position. A cancel in here leaves
    // as the exception CommandErrorCode::Canceled, not as Result::Canceled.
    return converter->convert(source, destination, 8, int(rate));
}

} // namespace nuv::lodge::audio
