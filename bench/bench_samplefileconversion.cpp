// A dropped sample file made into the tone builder's 16-bit copy, at the longest wave a
// tone takes (393,216 frames, stereo): 24-bit at 48 kHz, and 24-bit at 96 and 192 kHz
// resampled to 44.1 kHz. A drop must not hold the window: each should stay well under
// 0.2 s, written to disk included.

#include "SampleFileConversion.h"
#include "WavFileHeader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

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

void convert(benchmark::State &state)
{
    const QString path = source(unsigned(state.range(0)));
    for (auto _ : state) {
        // Every round converts: the copy of the round before is gone.
        SampleFileConversion::removeCopiesExcept({});
        const SampleFileConversion::Result result = SampleFileConversion::convert(path, MaxFrames);
        if (result.outcome != SampleFileConversion::Converted)
            state.SkipWithError("not converted");
    }
    state.SetLabel(state.range(0) > SampleFileConversion::MaxToneRate ? "resampled" : "own rate");
}

} // namespace

BENCHMARK(convert)->Arg(48000)->Arg(96000)->Arg(192000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder().filePath(QStringLiteral("data"))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
