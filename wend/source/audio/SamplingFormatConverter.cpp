/*
 * Resamples a 16-bit stereo WAV through arrays kept in temporary files. The source's bytes go into
 * an interleaved array, are split into two channels, padded with zeros, interpolated at steps of
 * the rate ratio, then limited, interleaved again in that first array and copied behind a new
 * header. A low-pass runs before the interpolation when the rate falls and after it when the rate
 * rises. Progress reports between the steps are also where a suspension waits and a cancel is
 * thrown. A guard removes the destination unless the last step is reached.
 */
#include "SamplingFormatConverter.h"

#include "CommandResults.h"
#include "DiskInformation.h"
#include "OutputFileGuard.h"
#include "WavFileHeader.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <memory>

// Scratch table between lagcoef and convert: the weights for one output frame overwrite those of
// the frame before, so they must be used before the next call.
double lagc[1024];

// The values are left undivided by a0, which operate does. At 0 Hz the gain is (b0 + b1 + b2) /
// (a0 + a1 + a2) = (2 - 2c) / (2 - 2c) = 1, so a constant level passes unchanged.
void CLpf::calc_coeffs(double fs, double fc, double q)
{
    const double w0 = 6.283185307179586 * fc / fs;
    const double alpha = std::sin(w0) / (2 * q);
    const double c = std::cos(w0);
    b0 = (1 - c) / 2;
    b1 = 1 - c;
    b2 = (1 - c) / 2;
    a0 = 1 + alpha;
    a1 = -2 * c;
    a2 = 1 - alpha;
}

// The last two inputs and outputs are held in locals, so a call for one channel carries nothing
// over into the call for the other.
void CLpf::operate(nuv::lodge::etc::MemoryLikeFile<double> &in,
                   nuv::lodge::etc::MemoryLikeFile<double> &out, qint64 count)
{
    const double c0 = b0 / a0;
    const double c1 = b1 / a0;
    const double c2 = b2 / a0;
    const double d1 = a1 / a0;
    const double d2 = a2 / a0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (qint64 n = 0; n < count; ++n) {
        const double x = in.value(n);
        const double y = c2 * x2 + c1 * x1 + c0 * x - d1 * y1 - d2 * y2;
        out.set(n, y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
}

namespace nuv::lodge::audio {

using comm::CommandErrorCode;
using etc::MemoryLikeFile;
using file::WaveFileHeader;
using file::WavFileHeader;

namespace {

constexpr qint64 chunkSize = 1048576;
constexpr double butterworthQ = 0.7071067811865475;

// Percent each stage spans and percent at which it starts, indexed by Stage::E. A start is the sum
// of the spans before it (20 + 25 = 45), so a changed span moves the later starts too.
const double stageScale[] = {5, 5, 10, 25, 40, 10, 5};
const double stageOffset[] = {0, 5, 10, 20, 45, 85, 95};

void banner(const char *text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

// Computed in double because 13! no longer fits a 32-bit int. Zero and one give 1, which lagcoef
// needs for its outermost nodes.
double factorial(int n)
{
    double f = 1;
    for (int i = 2; i <= n; ++i)
        f *= i;
    return f;
}

} // namespace

SamplingFormatConverter::SamplingFormatConverter(QObject *parent)
    : QObject(parent)
    , m_transfer(chunkSize)
{
}

// The flag is not cleared again, so a cancelled object also stops its next conversion at the first
// progress point.
void SamplingFormatConverter::cancel()
{
    m_canceled = true;
}

void SamplingFormatConverter::suspendChangeRequired(bool b)
{
    m_suspended = b;
}

// Suspension is waited out before the cancel flag is read, so a cancel made meanwhile takes effect
// once the suspension ends. The exception unwinds convert, whose guard and work arrays clean up on
// the way.
void SamplingFormatConverter::progressPoint(double value)
{
    Q_EMIT progress(value);
    while (m_suspended)
        QThread::msleep(suspendStepMs);
    if (m_canceled)
        throw CommandErrorCode::Canceled;
}

void SamplingFormatConverter::emitProgress(Stage::E stage, double fraction, qint64 counter)
{
    if (stage < Stage::Prepare || stage > Stage::Write) {
        qDebug() << "ineffective phase: SamplingFormatConverter::emitProgress";
        return;
    }
    if ((counter & 0xFFFF) != 0)
        return;
    // Pad at fraction 0.5 gives (0.5 * 25 + 20) / 100 = 0.325 of the whole.
    progressPoint((fraction * stageScale[stage] + stageOffset[stage]) / 100);
}

qint64 SamplingFormatConverter::workFolderFreeBytes() const
{
    return etc::DiskInformation(QDir(QDir::tempPath())).freeSize;
}

// A work file of the given size behind its own window, which deletes the file with
// itself.
template <typename T>
std::unique_ptr<MemoryLikeFile<T>> SamplingFormatConverter::workArray(qint64 elements)
{
    auto array = std::make_unique<MemoryLikeFile<T>>(createWorkFile(), true);
    auto *file = static_cast<QFileDevice *>(array->device());
    // The file is opened first because a QTemporaryFile has no file on disk before that. Giving it
    // its full size here lets convert set elements in whatever order it needs.
    if (!file->open(QIODevice::ReadWrite) || !file->resize(elements * qint64(sizeof(T))))
        throw CommandErrorCode::FileWriteError;
    return array;
}

qint64 SamplingFormatConverter::outputFrames(qint64 frames, double fromRate, double toRate)
{
    // The added frame keeps the arrays large enough for the interpolation loop, which in effect
    // rounds up. For 1004 frames from 48000 to 44100 Hz the quotient is 922.425: rounding gives
    // 922, the loop writes 923, and this returns 923.
    return qint64(double(frames) / (fromRate / toRate) + 0.5) + 1;
}

qint64 SamplingFormatConverter::workBytes(qint64 frames, qint64 outputFrames, int points)
{
    // raw (two shorts a frame), work, left and right, and the two padded arrays.
    const qint64 longest = qMax(frames, outputFrames);
    // Must stay in step with the arrays convert creates. It comes to 44 bytes a frame plus 16 a
    // point: 1000 frames and 8 points need 44128 bytes.
    return 4 * longest + 3 * 8 * longest + 2 * 8 * (longest + points);
}

// Returns null when the file cannot be opened, sized or mapped. The mapping belongs to the file
// object, so the pointer must not be used after that is destroyed.
uchar *SamplingFormatConverter::setupMMF(QTemporaryFile *file, unsigned long long size)
{
    if (!file->open() || !file->resize(qint64(size)))
        return nullptr;
    return file->map(0, qint64(size));
}

// Lagrange weights for the position x = numerator / denominator between nodes 0 and 1, with the n
// nodes at -n/2 + 1 to n/2. The full product is formed once and each weight divides its own factor
// out, so x must not fall on a node: convert skips the call for a zero fraction. With two points
// and x = 0.25 the product is -0.1875 and the weights are 0.75 and 0.25.
int SamplingFormatConverter::lagcoef(int points, int denominator, int numerator)
{
    if (points <= 0)
        return 0;
    const double x = double(numerator) / double(denominator);
    const int n = qMin(points, 1024);
    double product = 1;
    for (int j = 0; j < n; ++j)
        product *= x - (j - n / 2 + 1);
    for (int j = 0; j < n; ++j) {
        const double sign = ((n - 1 - j) % 2) ? -1.0 : 1.0;
        lagc[j] = sign * product / ((x - (j - n / 2 + 1)) * factorial(j) * factorial(n - 1 - j));
    }
    return 0;
}

// Limiting comes before the cast because converting a double outside short's range is undefined.
short SamplingFormatConverter::limitedSample(double value)
{
    if (value > 32767.0)
        return 32767;
    if (value < -32768.0)
        return -32768;
    return short(value);
}

WaveConverter::Result::E SamplingFormatConverter::convert(const QString &source,
                                                          const QString &destination, int points,
                                                          int rate)
{
    using Result = WaveConverter::Result;
    banner("\n (1)read input wav file \n");
    WavFileHeader header;
    // Checked before the destination is opened, so a source that cannot be used leaves an existing
    // destination file untouched.
    if (const Result::E parsed = WaveConverter::parseSource(source, header); parsed != Result::Done)
        return parsed;
    // A rate beyond what the filters and the work files are made for, or more points
    // than the coefficient table holds.
    if (!isConvertibleRate(rate) || !isConvertibleRate(header.samplingRate()) || points < 0
        || points > 1024)
        return Result::Unsupported;

    const double fsIn = header.samplingRate();
    const double fsOut = rate;
    const double ratio = fsIn / fsOut;
    const qint64 F = header.dataSize() / header.blockAlign();
    const qint64 G = outputFrames(F, fsIn, fsOut);
    // The left and right arrays hold source frames first and output frames later, so they are
    // sized for the longer of the two.
    const qint64 F2 = qMax(F, G);
    const int N = points;
    const int half = N / 2;
    std::printf("   expected output sample number = %lld\n", static_cast<long long>(G));
    std::fflush(stdout);

    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return Result::DestinationFailed;
    // From here on a return or a throw without keep() removes the destination.
    OutputFileGuard guard(out);
    // Work files that run out of room half way would leave silence in the result.
    const qint64 free = workFolderFreeBytes();
    if (free < 0 || free < workBytes(F, G, N))
        throw CommandErrorCode::FileWriteError;

    auto raw = workArray<short>(2 * F2);
    auto work = workArray<double>(F2);
    auto paddedLeft = workArray<double>(F2 + N);
    auto paddedRight = workArray<double>(F2 + N);
    auto right = workArray<double>(F2);
    auto left = workArray<double>(F2);

    progressPoint(0.05);

    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return Result::SourceUnreadable;
        in.seek(header.dataOffset());
        // The copy goes straight to the device, not through the array's window, and so has to come
        // before the first raw->value.
        QIODevice *rawFile = raw->device();
        if (!rawFile->seek(0))
            throw CommandErrorCode::FileWriteError;
        const double total = double(in.size() - qint64(header.dataOffset()));
        // Only the raw array's bytes are ever read back: what follows the samples (other
        // chunks) is not copied past it.
        const qint64 room = 4 * F2;
        qint64 copied = 0;
        for (;;) {
            const qint64 got = in.read(m_transfer.data(), qMin(chunkSize, room - copied));
            if (got > 0) {
                if (rawFile->write(m_transfer.data(), got) != got)
                    throw CommandErrorCode::FileWriteError;
                copied += got;
            }
            // A short read ends the copy: the source has run out, or the room is used up. If the
            // room is a whole number of chunks, a last request for 0 bytes ends it.
            if (got < chunkSize)
                break;
            progressPoint((5 + 5 * qMin(1.0, double(copied) / total)) / 100);
        }
        progressPoint(0.1);
    }

    banner(" (2)Data read & Band limit \n");
    // Content above half the new rate has to go before the interpolation, which would fold it back
    // into the audible range as aliasing. One work array serves both channels in turn.
    if (ratio > 1) {
        CLpf lpf;
        lpf.calc_coeffs(fsIn, 0.5 * fsOut, butterworthQ);
        for (qint64 i = 0; i < F; ++i) {
            work->set(i, raw->value(2 * i));
            emitProgress(Stage::BandLimit, 0.5 * double(i) / double(F), i);
        }
        lpf.operate(*work, *left, F);
        for (qint64 i = 0; i < F; ++i) {
            work->set(i, raw->value(2 * i + 1));
            emitProgress(Stage::BandLimit, 0.5 + 0.5 * double(i) / double(F), i);
        }
        lpf.operate(*work, *right, F);
    } else {
        for (qint64 i = 0; i < F; ++i) {
            left->set(i, raw->value(2 * i));
            emitProgress(Stage::BandLimit, 0.5 * double(i) / double(F), i);
        }
        for (qint64 i = 0; i < F; ++i) {
            right->set(i, raw->value(2 * i + 1));
            emitProgress(Stage::BandLimit, 0.5 + 0.5 * double(i) / double(F), i);
        }
    }
    progressPoint(0.2);

    // The zeros at both ends let the interpolation reach past the first and last frame. With 8
    // points and 1000 frames it reads elements 1 to 1007 of 1008.
    if (N >= 2) {
        for (int i = 0; i < half; ++i) {
            paddedLeft->set(i, 0.0);
            paddedRight->set(i, 0.0);
        }
    }
    for (qint64 i = 0; i < F; ++i) {
        // The pass through float rounds filtered values to 24 significant bits; unfiltered 16-bit
        // samples come through exactly.
        paddedLeft->set(half + i, double(float(left->value(i))));
        paddedRight->set(half + i, double(float(right->value(i))));
        emitProgress(Stage::Pad, double(i) / double(F), i);
    }
    if (N >= 2) {
        for (qint64 i = F + half; i < F + 2 * half; ++i) {
            paddedLeft->set(i, 0.0);
            paddedRight->set(i, 0.0);
        }
    }
    progressPoint(0.45);

    banner(" (3)Interpolation \n");
    // p is the read position within the padded arrays, so source frame 0 lies at half. From 48000
    // to 44100 Hz with 8 points, the second output frame has p = 5.0884, a = 5 and f = 5795, and
    // is weighted from elements 2 to 9.
    double p = 0.5 * N;
    qint64 k = 0;
    for (;;) {
        const qint64 a = qint64(p);
        if (a - half >= F)
            break;
        const int f = int((p - double(a)) * 65535.0);
        if (f != 0) {
            lagcoef(N, 65535, f);
            double l = 0;
            double r = 0;
            for (int i = 0; i < N; ++i) {
                l += lagc[i] * paddedLeft->value(a + 1 - half + i);
                r += lagc[i] * paddedRight->value(a + 1 - half + i);
            }
            // Overwriting left and right is possible here because their source frames now live in
            // the padded arrays.
            left->set(k, l);
            right->set(k, r);
        } else {
            // A zero fraction falls on a source frame, which is taken as it is; lagcoef would
            // divide by zero there.
            left->set(k, paddedLeft->value(a));
            right->set(k, paddedRight->value(a));
        }
        p += ratio;
        ++k;
        emitProgress(Stage::Interpolate, (p - half) / double(F), k);
    }
    // The count really produced, which may be one below G; from here on it sets the lengths.
    const qint64 K = k;
    progressPoint(0.85);

    banner(" (3.5)lpf 2 \n");
    // Raising the rate leaves mirror images of the source's spectrum above half its old rate,
    // which this filter weakens. At equal rates neither filter runs.
    if (fsOut > fsIn) {
        CLpf lpf;
        lpf.calc_coeffs(fsOut, 0.5 * fsIn, butterworthQ);
        for (qint64 i = 0; i < K; ++i) {
            work->set(i, left->value(i));
            emitProgress(Stage::LowPass, 0.5 * double(i) / double(K), i);
        }
        lpf.operate(*work, *left, K);
        for (qint64 i = 0; i < K; ++i) {
            work->set(i, right->value(i));
            emitProgress(Stage::LowPass, 0.5 + 0.5 * double(i) / double(K), i);
        }
        lpf.operate(*work, *right, K);
    }

    banner(" (4)Outputfile write \n");
    std::printf("   output sample number = %lld\n", static_cast<long long>(K));
    std::fflush(stdout);
    progressPoint(0.95);
    // The raw array is reused for the result. It has room, since K is no more than G and F2 covers
    // G. This loop reports the first half of the stage, 0.95 to 0.975, and the file copy below the
    // rest.
    for (qint64 i = 0; i < K; ++i) {
        raw->set(2 * i, limitedSample(left->value(i)));
        raw->set(2 * i + 1, limitedSample(right->value(i)));
        emitProgress(Stage::Write, 0.5 * double(i) / double(K), i);
    }

    const qint64 dataSize = 4 * K;
    const QByteArray outHeader = WavFileHeader::createHeader(unsigned(dataSize), unsigned(rate), 16, 2);
    if (!out.resize(outHeader.size() + dataSize))
        return Result::DestinationFailed;
    if (out.write(outHeader) != outHeader.size())
        throw CommandErrorCode::FileWriteError;
    // Samples still held in the window must reach the device before it is read directly below.
    raw->flush();
    QIODevice *rawFile = raw->device();
    if (!rawFile->seek(0))
        throw CommandErrorCode::FileWriteError;
    qint64 copied = 0;
    while (copied < dataSize) {
        const qint64 want = qMin(chunkSize, dataSize - copied);
        const qint64 got = rawFile->read(m_transfer.data(), want);
        // The raw file was sized for every output frame: a short read is a work file
        // that did not keep what was written to it.
        if (got != want || out.write(m_transfer.data(), got) != got)
            throw CommandErrorCode::FileWriteError;
        copied += got;
        if (got < chunkSize)
            break;
        progressPoint(qMin(1.0, 0.975 + 0.025 * double(copied) / double(dataSize)));
    }
    if (!out.flush())
        throw CommandErrorCode::FileWriteError;
    // A cancel can still be thrown here, with the destination removed, because keep() comes last.
    progressPoint(1.0);
    out.close();
    guard.keep();
    return Result::Done;
}

} // namespace nuv::lodge::audio
