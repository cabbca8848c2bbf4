// Phrase conversion of a large Standard MIDI File: 80,000 stored events, nearly all
// control change 88 (read, stored and sorted, then passed over by the writer), in two
// interleaved tracks and again in one sorted track, against the floor of reading the
// file once with fgetc.

#include "PhraseFixtures.h"
#include "Phraseconv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>

using nuv::test::SmfTrack;
using nuv::test::smfFile;

namespace {

constexpr int EventCount = 80000;
constexpr int NoteEvery = 200;

// Event i at tick 2i: control change 88, with a note on and its note-off in place
// of two of them every NoteEvery.
void addEvent(SmfTrack &t, int i, quint64 delta)
{
    const int key = 60 + (i / NoteEvery) % 12;
    if (i % NoteEvery == 0)
        t.on(delta, key);
    else if (i % NoteEvery == 1)
        t.off(delta, key);
    else
        t.cc(delta, 88, i & 0x7F);
}

QString writeFixture(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir::temp().filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

const QByteArray &interleavedPath()
{
    static const QByteArray path = [] {
        SmfTrack even;
        SmfTrack odd;
        int evenCount = 0;
        int oddCount = 0;
        for (int i = 0; i < EventCount; i += 2) {
            addEvent(even, i, evenCount++ ? 4 : 0);
            addEvent(odd, i + 1, oddCount++ ? 4 : 2);
        }
        even.end();
        odd.end();
        return QFile::encodeName(
                writeFixture("bench_phraseconv_interleaved.mid", smfFile(1, 480, {even, odd})));
    }();
    return path;
}

const QByteArray &sortedPath()
{
    static const QByteArray path = [] {
        SmfTrack one;
        for (int i = 0; i < EventCount; ++i)
            addEvent(one, i, i ? 2 : 0);
        one.end();
        return QFile::encodeName(
                writeFixture("bench_phraseconv_sorted.mid", smfFile(1, 480, {one})));
    }();
    return path;
}

void convert(benchmark::State &state, const QByteArray &input, std::FILE *trace)
{
    const QByteArray output = QFile::encodeName(QDir::temp().filePath("bench_phraseconv.dat"));
    Phraseconv_settracestream(trace);
    for (auto _ : state) {
        // A fresh output, as the host's temporary file is: truncating a written file
        // would make the file system flush it at every close.
        std::remove(output.constData());
        Phraseconv_initialize();
        Phraseconv_settings.inputPath = input.constData();
        Phraseconv_settings.outputPath = output.constData();
        const int result = Phraseconv_execute();
        if (result != 0)
            state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(result);
    }
    Phraseconv_settracestream(nullptr);
}

void BM_Interleaved(benchmark::State &state)
{
    convert(state, interleavedPath(), nullptr);
}

void BM_Sorted(benchmark::State &state)
{
    convert(state, sortedPath(), nullptr);
}

void BM_InterleavedTraced(benchmark::State &state)
{
    std::FILE *null = std::fopen("/dev/null", "w");
    convert(state, interleavedPath(), null);
    std::fclose(null);
}

void BM_ReadFloor(benchmark::State &state)
{
    const QByteArray &input = interleavedPath();
    for (auto _ : state) {
        std::FILE *f = std::fopen(input.constData(), "rb");
        long sum = 0;
        for (int c; (c = std::fgetc(f)) != EOF;)
            sum += c;
        std::fclose(f);
        benchmark::DoNotOptimize(sum);
    }
}

} // namespace

BENCHMARK(BM_Interleaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InterleavedTraced)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
