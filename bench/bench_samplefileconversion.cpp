// A dropped sample file made into the tone builder's 16-bit copy, at the longest wave a
// tone takes (393,216 frames, stereo): 24-bit at 48 kHz, and 24-bit at 96 and 192 kHz
// resampled to 44.1 kHz (the 192 kHz file holds 1,711,960 frames). A drop must not hold
// the window: each should stay well under 0.2 s, written to disk included. Beside each,
// sox making the same 16-bit copy at its very high quality (dithered, as ours is), where
// sox is installed: the conversion should take no longer. Each conversion's time is split
// into its phases (read, name, resample, dither, write) in the counters, and a table of
// the ratios to sox's time ends the run.

#include "SampleFileConversion.h"
#include "WavFileHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

using nuv::lodge::audio::SampleFileConversion;

namespace {

constexpr qint64 MaxFrames = 0xC0000 / 2;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString source(unsigned rate)
{
    const QString path = folder().filePath(QStringLiteral("src_%1.wav").arg(rate));
    if (QFile::exists(path))
        return path;
    const qint64 frames = rate > unsigned(SampleFileConversion::MaxToneRate) ? MaxFrames * rate / 44100 : MaxFrames;
    QByteArray data(int(frames * 2 * 3), '\0');
    char *p = data.data();
    for (qint64 i = 0; i < frames; ++i) {
        const double v = std::sin(double(i) * 0.031) * 0.4 + std::sin(double(i) * 0.0007) * 0.3;
        const auto s = qint32(v * 8388607.0);
        for (int c = 0; c < 2; ++c)
            for (int b = 0; b < 3; ++b)
                *p++ = char((quint32(s) >> (8 * b)) & 0xFF);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(nuv::lodge::file::WavFileHeader::createHeader(unsigned(data.size()), rate, 24, 2));
    f.write(data);
    return path;
}

// Mean seconds per round, by rate.
QMap<int, double> g_ours;
QMap<int, double> g_sox;
QMap<int, SampleFileConversion::Result::Phases> g_phases;
bool g_soxFound = false;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void convert(benchmark::State &state)
{
    const int rate = int(state.range(0));
    const QString path = source(unsigned(rate));
    SampleFileConversion::Result::Phases sum;
    double seconds = 0;
    for (auto _ : state) {
        // Every round converts: the copy of the round before is gone.
        state.PauseTiming();
        SampleFileConversion::removeCopiesExcept({});
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const SampleFileConversion::Result result = SampleFileConversion::convert(path, MaxFrames);
        seconds += secondsSince(start);
        if (result.outcome != SampleFileConversion::Converted)
            state.SkipWithError("not converted");
        sum.read += result.phases.read;
        sum.name += result.phases.name;
        sum.resample += result.phases.resample;
        sum.dither += result.phases.dither;
        sum.write += result.phases.write;
    }
    const auto n = qint64(qMax<benchmark::IterationCount>(1, state.iterations()));
    const auto ms = [n](qint64 ns) { return double(ns) / double(n) / 1e6; };
    state.counters["read_ms"] = ms(sum.read);
    state.counters["name_ms"] = ms(sum.name);
    state.counters["resample_ms"] = ms(sum.resample);
    state.counters["dither_ms"] = ms(sum.dither);
    state.counters["write_ms"] = ms(sum.write);
    g_ours[rate] = seconds / double(n);
    g_phases[rate] = {sum.read / n, sum.name / n, sum.resample / n, sum.dither / n, sum.write / n};
    state.SetLabel(rate > SampleFileConversion::MaxToneRate ? "resampled" : "own rate");
}

// sox from its start to its end, as a user would run it on the same file: very high
// quality rate conversion, 16 bits with its default dither.
void sox(benchmark::State &state)
{
    const int rate = int(state.range(0));
    const QString path = source(unsigned(rate));
    const QString out = folder().filePath(QStringLiteral("sox_%1.wav").arg(rate));
    QStringList arguments {QStringLiteral("-q"), path, QStringLiteral("-b"), QStringLiteral("16"), out};
    if (rate > SampleFileConversion::MaxToneRate)
        arguments << QStringLiteral("rate") << QStringLiteral("-v") << QStringLiteral("44100");
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(QStringLiteral("sox"), arguments);
        if (!process.waitForFinished(60000) || process.exitCode() != 0)
            state.SkipWithError("sox failed");
        seconds += secondsSince(start);
    }
    g_sox[rate] = seconds / double(qMax<benchmark::IterationCount>(1, state.iterations()));
}

void report()
{
    if (!g_soxFound) {
        std::printf("sox is not installed: no comparison (Debian package sox)\n");
        return;
    }
    std::printf("\n%8s %10s %10s %7s   where ours goes (ms): read name resample dither write\n",
                "rate", "ours ms", "sox ms", "ratio");
    for (auto it = g_ours.cbegin(); it != g_ours.cend(); ++it) {
        if (!g_sox.contains(it.key()))
            continue;
        const SampleFileConversion::Result::Phases &p = g_phases[it.key()];
        std::printf("%8d %10.1f %10.1f %7.2f   %.1f %.1f %.1f %.1f %.1f\n", it.key(),
                    it.value() * 1e3, g_sox[it.key()] * 1e3, it.value() / g_sox[it.key()],
                    double(p.read) / 1e6, double(p.name) / 1e6, double(p.resample) / 1e6,
                    double(p.dither) / 1e6, double(p.write) / 1e6);
    }
}

} // namespace

BENCHMARK(convert)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder().filePath(QStringLiteral("data"))));
    g_soxFound = !QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty();
    if (g_soxFound)
        benchmark::RegisterBenchmark("sox", sox)
                ->Arg(48000)
                ->Arg(96000)
                ->Arg(192000)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    report();
    return 0;
}
