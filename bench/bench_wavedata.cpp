// The wave data image generator over 64 MiB of "PCM" data files (16 waves of 4 MiB),
// beside a floor: reading the same bytes and writing them once. The generator should
// stay within three times the floor.

#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "Settings.h"
#include "WaveDataGenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr int Waves = 16;
constexpr int WaveBytes = 4 * 1024 * 1024;

// Built once and then only read by both benchmarks. Entry k of params and of dataFiles come from
// the same base name, "w0" to "w15", and differ only in category, so the two lists must grow
// together.
struct Fixture
{
    QTemporaryDir dir;
    QStringList params;
    QStringList dataFiles;

    Fixture()
    {
        QByteArray data(WaveBytes, Qt::Uninitialized);
        for (int k = 0; k < Waves; ++k) {
            // The wave number shifts the pattern, so no two waves hold the same bytes: for k = 2,
            // byte 10 is (310 + 2) & 0xFF = 56.
            for (int i = 0; i < WaveBytes; ++i)
                data[i] = char((i * 31 + k) & 0xFF);
            const QString name = QStringLiteral("w%1").arg(k);
            PsDataContainer c(PS::WAVEPARAM);
            c.unlock();
            c.setData(QStringLiteral("PCM"), 4, {}, 0, false);
            params << dir.filePath(PsDataContainer::baseNameToFileName(PS::WAVEPARAM, name));
            c.save(params.last());
            dataFiles << dir.filePath(PsDataContainer::baseNameToFileName(PS::WAVEDATA, name));
            QFile f(dataFiles.last());
            f.open(QIODevice::WriteOnly);
            f.write(data);
        }
    }
};

Fixture &fixture()
{
    // Made on the first call, which comes from a benchmark body ahead of its timed loop, so
    // writing the files is not measured. The folder is removed when the static is destroyed, after
    // main has returned.
    static Fixture f;
    return f;
}

void floorCopy(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        QFile out(f.dir.filePath(QStringLiteral("floor.bin")));
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (const QString &path : f.dataFiles) {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            out.write(in.readAll());
        }
    }
    // The product needs 64 bits: one round is 67,108,864 bytes, so 32 rounds already pass the int
    // range.
    state.SetBytesProcessed(state.iterations() * qint64(Waves) * WaveBytes);
}

void execute(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        WaveDataGenerator::execute(f.params, f.dir.path(), f.dir.path(),
                                   f.dir.filePath(QStringLiteral("wave.c")),
                                   f.dir.filePath(QStringLiteral("fill.txt")), nullptr);
    state.SetBytesProcessed(state.iterations() * qint64(Waves) * WaveBytes);
}

} // namespace

// Both are judged by wall time, so waiting on the disk counts and the two throughputs can be
// compared.
BENCHMARK(floorCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(execute)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Settings settings(QString(), false);
    settings.m_values[QStringLiteral("WaveDataOffsetAdr")] = QStringLiteral("0");
    Settings::s_current = &settings;
    PsItemStringTable::s_instance.initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The settings object lives on main's stack, so the global pointer is cleared before it goes
    // out of scope.
    Settings::s_current = nullptr;
    return 0;
}
