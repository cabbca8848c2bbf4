// The wave converters and the NDPCM encoder on 60 s of 44.1 kHz audio, each beside a
// floor: one plain pass over the same bytes (copying them with QFile in 1 MiB chunks;
// for NDPCM finding the largest delta). The "realtime" counter is seconds of audio
// per second of work.

#include "MemoryLikeFile.h"
#include "NdpcmConverter.h"
#include "WavFileHeader.h"
#include "WaveConverter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <unistd.h>

using namespace nuv::lodge::audio;
using nuv::lodge::etc::MemoryLikeFile;
using nuv::lodge::file::WavFileHeader;

namespace {

// Source lengths, the buffer sizes below and the realtime counter all follow from this, so a
// change rescales converter and floor together. Byte counts pass through int: 60 s of 24-bit
// stereo at 44.1 kHz is 15,876,000 bytes.
constexpr double seconds = 60;

// Made at first use and deleted with everything in it at exit, so sources are shared between cases
// but not between runs.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A 60 s sine-ish WAV file at the given form, made once per form.
QString source(unsigned rate, unsigned short bits, unsigned short channels)
{
    // The name holds rate, width and channels, and so acts as the cache key; anything else that
    // shaped the samples would have to go in it too.
    const QString path = folder().filePath(QStringLiteral("src_%1_%2_%3.wav").arg(rate).arg(bits).arg(channels));
    if (QFile::exists(path))
        return path;
    const qint64 frames = qint64(seconds * rate);
    const int bytes = bits / 8;
    QByteArray data(int(frames * channels * bytes), '\0');
    char *p = data.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double v = std::sin(double(i) * 0.031) * 0.4 + std::sin(double(i) * 0.0007) * 0.3;
        // Scaled to the largest positive sample, 8388607 for 24 bits. The two sines peak at 0.7
        // together, so nothing clips.
        const qint64 s = qint64(v * double((qint64(1) << (bits - 1)) - 1));
        for (int c = 0; c < channels; ++c) {
            // Low byte first, as WAV stores samples: -2 in 16 bits becomes FE FF.
            for (int b = 0; b < bytes; ++b)
                *p++ = char((quint64(s) >> (8 * b)) & 0xFF);
        }
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(WavFileHeader::createHeader(unsigned(data.size()), rate, bits, channels));
    f.write(data);
    return path;
}

// The converters change the source's window in place; each run starts from a copy.
QString workingCopy(const QString &path)
{
    const QString copy = folder().filePath("work.wav");
    // QFile::copy does not overwrite, so without this the next run would get the file already
    // changed by the last one.
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

void plainCopy(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    in.open(QIODevice::ReadOnly);
    out.open(QIODevice::WriteOnly);
    QByteArray chunk(1048576, '\0');
    // read gives 0 at the end and -1 on failure, and both stop the loop. The last chunk is usually
    // short, hence got and not the chunk size below.
    for (qint64 got; (got = in.read(chunk.data(), chunk.size())) > 0;)
        out.write(chunk.constData(), got);
}

void setRealtime(benchmark::State &state)
{
    // The library multiplies this by the iterations and divides by the elapsed time: 10 rounds in
    // 2 s give 60 * 10 / 2 = 300.
    state.counters["realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
}

// Callers build the source while making the arguments, and the working copy is made with the clock
// paused. What is timed is constructing and initializing a new converter plus the operation
// itself.
template <typename Operation>
void convertCase(benchmark::State &state, const QString &path, Operation operation)
{
    const QString out = folder().filePath("out.wav");
    for (auto _ : state) {
        state.PauseTiming();
        const QString work = workingCopy(path);
        state.ResumeTiming();
        WaveConverter converter;
        converter.init();
        benchmark::DoNotOptimize(operation(converter, work, out));
    }
    setRealtime(state);
}

// Reads the source directly, since a plain copy leaves it unchanged and needs no working copy.
void copyCase(benchmark::State &state, const QString &path)
{
    const QString out = folder().filePath("copy.wav");
    for (auto _ : state)
        plainCopy(path, out);
    setRealtime(state);
}

void Width24To16(benchmark::State &state)
{
    convertCase(state, source(44100, 24, 2), [](WaveConverter &c, const QString &s, const QString &d) {
        return c.convertBitRate(s, d, 16);
    });
}
void Width24To16_Floor(benchmark::State &state) { copyCase(state, source(44100, 24, 2)); }

void MonoToStereo(benchmark::State &state)
{
    convertCase(state, source(44100, 16, 1), [](WaveConverter &c, const QString &s, const QString &d) {
        return c.stereoize(s, d);
    });
}
void MonoToStereo_Floor(benchmark::State &state) { copyCase(state, source(44100, 16, 1)); }

void Normalize(benchmark::State &state)
{
    convertCase(state, source(44100, 16, 2), [](WaveConverter &c, const QString &s, const QString &d) {
        return c.normalize(s, d);
    });
}
void Normalize_Floor(benchmark::State &state) { copyCase(state, source(44100, 16, 2)); }

// The sampling-rate converter prints its stage banners; they stay out of the report.
template <typename F>
auto quietly(F work)
{
    // Text already buffered belongs to the report and must leave before the descriptor is
    // redirected.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE *null = std::fopen("/dev/null", "w");
    ::dup2(fileno(null), STDOUT_FILENO);
    // Held in a variable so that stdout can be restored before returning; work must therefore
    // return a value.
    auto result = work();
    // Flushed while the descriptor still leads to /dev/null; otherwise buffered banners would come
    // out after the restore.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::fclose(null);
    return result;
}

void SamplingRate(benchmark::State &state)
{
    const unsigned rate = unsigned(state.range(0));
    convertCase(state, source(rate, 16, 2), [](WaveConverter &c, const QString &s, const QString &d) {
        return quietly([&] { return c.convertSamplingRate(s, d, 44100); });
    });
}
void SamplingRate_Floor(benchmark::State &state) { copyCase(state, source(unsigned(state.range(0)), 16, 2)); }

// The temporary-file share of a sampling-rate conversion: the same window traffic
// over the same six working files (every pass, every element), with the arithmetic
// left out.
void SamplingRate_TempFilesOnly(benchmark::State &state)
{
    const double fsIn = double(state.range(0));
    // Input frames per output frame: above 1 the rate drops, below 1 it rises. For 22050 it is
    // 0.5, so F = 1,323,000, G = 2,646,001, F2 = G and K = 2,646,000.
    const double ratio = fsIn / 44100;
    const qint64 F = qint64(seconds * fsIn);
    const qint64 G = qint64(double(F) / ratio + 0.5) + 1;
    // The working files hold the signal both before and after conversion, so the longer length
    // sets their size.
    const qint64 F2 = qMax(F, G);
    const qint64 K = qint64(std::ceil(double(F) / ratio));
    const int N = 8;
    const QString path = source(unsigned(fsIn), 16, 2);
    std::vector<char> chunk(1048576);
    auto make = [](qint64 bytes) {
        auto *file = new QTemporaryFile;
        file->open();
        file->resize(bytes);
        return file;
    };
    for (auto _ : state) {
        // Four bytes a frame, two 16-bit samples; the double files take 8 bytes an element, and
        // the padded pair has N more elements for the summing window.
        MemoryLikeFile<short> raw(make(4 * F2), true);
        MemoryLikeFile<double> work(make(8 * F2), true);
        MemoryLikeFile<double> padL(make(8 * (F2 + N)), true);
        MemoryLikeFile<double> padR(make(8 * (F2 + N)), true);
        MemoryLikeFile<double> right(make(8 * F2), true);
        MemoryLikeFile<double> left(make(8 * F2), true);
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        // Steps over the 44-byte WAV header, so that element 0 of raw is the first left sample.
        in.seek(44);
        for (qint64 got; (got = in.read(chunk.data(), qint64(chunk.size()))) > 0;)
            raw.device()->write(chunk.data(), got);
        auto filterPass = [](MemoryLikeFile<double> &from, MemoryLikeFile<double> &to, qint64 n) {
            for (qint64 i = 0; i < n; ++i)
                to.set(i, from.value(i));
        };
        // Splits the interleaved frames: channel c of frame i is element 2i + c.
        for (int c = 0; c < 2; ++c) {
            MemoryLikeFile<double> &channel = c ? right : left;
            for (qint64 i = 0; i < F; ++i)
                work.set(i, raw.value(2 * i + c));
            // A falling rate is filtered before interpolation, a rising one after it, in the ratio
            // < 1 branch below.
            if (ratio > 1)
                filterPass(work, channel, F);
        }
        // The shift of 4 leaves room before the first frame: the first output has a = 4 and reads
        // elements 1 to 8.
        for (qint64 i = 0; i < F; ++i) {
            padL.set(4 + i, left.value(i));
            padR.set(4 + i, right.value(i));
        }
        double p = 4;
        for (qint64 k = 0; k < K; ++k, p += ratio) {
            const qint64 a = qint64(p);
            double l = 0, r = 0;
            for (int i = 0; i < N; ++i) {
                // An unweighted sum: the eight reads per channel remain, the coefficients do not.
                l += padL.value(a - 3 + i);
                r += padR.value(a - 3 + i);
            }
            // Results can overwrite left and right because the loop reads only the padded copies.
            left.set(k, l);
            right.set(k, r);
        }
        // Now over K output frames, out to work and back, with work serving one channel after the
        // other.
        if (ratio < 1) {
            for (int c = 0; c < 2; ++c) {
                MemoryLikeFile<double> &channel = c ? right : left;
                filterPass(channel, work, K);
                filterPass(work, channel, K);
            }
        }
        for (qint64 i = 0; i < K; ++i) {
            raw.set(2 * i, short(left.value(i)));
            raw.set(2 * i + 1, short(right.value(i)));
        }
        // Values still held in the window must reach the file before the device is read directly.
        raw.flush();
        QFile out(folder().filePath("out.wav"));
        out.open(QIODevice::WriteOnly);
        raw.device()->seek(0);
        // raw is sized for F2 frames, but only K are output, so the copy stops at 4 * K bytes. A
        // read that yields nothing breaks out, as done would no longer advance.
        for (qint64 done = 0; done < 4 * K;) {
            const qint64 got = raw.device()->read(chunk.data(), qMin<qint64>(qint64(chunk.size()), 4 * K - done));
            if (got <= 0)
                break;
            out.write(chunk.data(), got);
            done += got;
        }
    }
    setRealtime(state);
}

QByteArray monoSignal()
{
    const qint64 frames = qint64(seconds * 44100);
    QByteArray data(int(frames * 2), '\0');
    for (qint64 i = 0; i < frames; ++i) {
        // The peaks add up to at most 21000, within 16 bits.
        const auto s = qint16(std::sin(double(i) * 0.031) * 12000 + std::sin(double(i) * 0.0007) * 9000);
        data[int(2 * i)] = char(s & 0xFF);
        data[int(2 * i + 1)] = char((s >> 8) & 0xFF);
    }
    return data;
}

void NdpcmEncode(benchmark::State &state)
{
    const QByteArray data = monoSignal();
    NdpcmConverter converter;
    for (auto _ : state) {
        NdpcmConverterIoData io;
        // QByteArray shares its data, so this assignment copies no samples.
        io.data = data;
        benchmark::DoNotOptimize(converter.pcmToNdpcm(io).data.size());
    }
    setRealtime(state);
}

void NdpcmEncode_Floor(benchmark::State &state)
{
    const QByteArray data = monoSignal();
    for (auto _ : state) {
        // Unsigned bytes keep the low byte from sign-extending over the high one: 34 FF becomes
        // 0xFF34, then -204 as qint16.
        const auto *b = reinterpret_cast<const uchar *>(data.constData());
        int previous = 0;
        int largest = 0;
        for (int i = 0; i + 1 < data.size(); i += 2) {
            const int s = qint16(quint16(b[i] | (b[i + 1] << 8)));
            // Taken in int, as two 16-bit samples can differ by up to 65535. The first sample is
            // measured against 0.
            largest = qMax(largest, std::abs(s - previous));
            previous = s;
        }
        benchmark::DoNotOptimize(largest);
    }
    setRealtime(state);
}

} // namespace

// Wall-clock time throughout, so waiting for the disk counts and not just processor time.
BENCHMARK(Width24To16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Width24To16_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MonoToStereo)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MonoToStereo_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Normalize)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Normalize_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();
// One falling and one rising rate, to cover both filter orders. The two registrations below need
// the same arguments to stay comparable.
BENCHMARK(SamplingRate)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SamplingRate_TempFilesOnly)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SamplingRate_Floor)->Arg(48000)->Arg(22050)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NdpcmEncode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(NdpcmEncode_Floor)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Reads the benchmark flags, such as a filter, so it has to come before the run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
