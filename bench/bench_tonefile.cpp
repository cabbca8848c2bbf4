// Writing and reading a melody tone of 32 mono waves of 0xC0000 bytes, beside a floor:
// the scrambler, MD5 and CRC-32 run once over the same samples. The writer should reach
// at least half the floor's throughput, the reader half of scrambler plus CRC-32.
// floorWrite is what writing the file itself costs, beside the writer's floor.

#include "BulkDumpMessage.h"
#include "Encrypter.h"
#include "HvkFile.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "ScramblerKey.h"
#include "UserWaveToneGenerators.h"
#include "WaveFixtures.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr int Waves = 32;
constexpr int WaveBytes = 0xC0000;

struct Fixture
{
    QTemporaryDir dir;
    std::vector<QString> paths;
    std::vector<QByteArray> samples;
    QString tonePath;

    Fixture()
    {
        for (int k = 0; k < Waves; ++k) {
            samples.push_back(nuv::test::noise16(WaveBytes / 2, quint32(k + 1)));
            paths.push_back(dir.filePath(QStringLiteral("wave%1.wav").arg(k)));
            nuv::test::writeFile(paths.back(), nuv::test::wavFile(samples.back()));
        }
        tonePath = dir.filePath(QStringLiteral("Bench.ztn"));
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QSharedPointer<PsDataContainer> makeSet(PS::Category c)
{
    auto set = QSharedPointer<PsDataContainer>::create(c);
    set->unlock();
    return set;
}

void feed(UserWaveToneGenerator &writer)
{
    const Fixture &f = fixture();
    const unsigned int waveTop
            = unsigned(PS::PsUtility::categoryInfo(PS::WAVEPARAM).firstSerial[PS::User]);
    UserWaveToneGenerator::ContainerMap map;
    std::vector<WavePlacement> placements;
    map[PS::TONE] = {makeSet(PS::TONE)};
    map[PS::MELODY] = {makeSet(PS::MELODY)};
    for (int k = 0; k < Waves; ++k) {
        auto split = makeSet(PS::SPLIT);
        split->setData(waveTop + unsigned(k), 31, {0}, 0, false);
        map[PS::SPLIT].push_back(split);
        map[PS::WAVEPARAM].push_back(makeSet(PS::WAVEPARAM));
        WavePlacement p;
        p.waveIndex = quint8(k);
        p.splitIndex = quint8(k);
        p.waveFilePath = f.paths[std::size_t(k)];
        p.name = QStringLiteral("wave%1").arg(k);
        placements.push_back(p);
    }
    writer.setPsDataContainers(map);
    writer.setWavePlacements(placements);
}

void setBytes(benchmark::State &state)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * Waves * WaveBytes);
}

void generate(benchmark::State &state)
{
    UserWaveZtnGenerator writer;
    for (auto _ : state) {
        state.PauseTiming();
        feed(writer);
        state.ResumeTiming();
        writer.generate(fixture().tonePath);
    }
    setBytes(state);
}

void load(benchmark::State &state)
{
    for (auto _ : state) {
        nuv::lodge::file::HvkMelodyFile file;
        if (file.loadFromFile(fixture().tonePath) != 0)
            state.SkipWithError("tone file did not load");
        benchmark::DoNotOptimize(file.dataList());
    }
    setBytes(state);
}

void scramble(QByteArray &bytes)
{
    Encrypter e(scrambler::KeyIndex, scrambler::KeyValue);
    e.generate(reinterpret_cast<unsigned char *>(bytes.data()), ulong(bytes.size()));
}

// What writing has to do at the least: scramble, digest and checksum every sample.
void floorGenerate(benchmark::State &state)
{
    for (auto _ : state)
        for (const QByteArray &s : fixture().samples) {
            QByteArray copy = s;
            benchmark::DoNotOptimize(QCryptographicHash::hash(copy, QCryptographicHash::Md5));
            scramble(copy);
            benchmark::DoNotOptimize(nuv::lodge::sysex::CRC32::crc32(copy));
        }
    setBytes(state);
}

// What writing adds on a disk: the file's bytes written whole through a save file over
// the previous file, as generate() writes them. Not part of floorGenerate; the two added
// are the floor generate() can reach.
void floorWrite(benchmark::State &state)
{
    QByteArray body;
    for (const QByteArray &s : fixture().samples)
        body.append(s);
    const QString path = fixture().dir.filePath(QStringLiteral("Floor.ztn"));
    for (auto _ : state) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
            state.SkipWithError("could not write");
    }
    setBytes(state);
}

// What reading has to do at the least: checksum and unscramble every sample.
void floorLoad(benchmark::State &state)
{
    for (auto _ : state)
        for (const QByteArray &s : fixture().samples) {
            QByteArray copy = s;
            benchmark::DoNotOptimize(nuv::lodge::sysex::CRC32::crc32(copy));
            scramble(copy);
        }
    setBytes(state);
}

BENCHMARK(floorGenerate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(floorWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(generate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(floorLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(load)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PsItemStringTable::s_instance.initialize();
    // Wave files and the tone file to read exist before any timing.
    UserWaveZtnGenerator writer;
    feed(writer);
    writer.generate(fixture().tonePath);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
