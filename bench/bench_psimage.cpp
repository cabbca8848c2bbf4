// Conversions between a parameter-set container and its packed image, for the largest
// categories. Each should cost a small multiple of touching the set's values.

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// A container holding every value of the category.
void fill(PsDataContainer &container)
{
    container.unlock();
    container.m_sendCounter = -1;
    container.m_signalCounter = 1;
    for (const QString &key : PsAllParameterHandler::makeAllKeyList(container.category()))
        container.setData(key, container.getData(key));
}

void imageOfContainer(benchmark::State &state, PS::Category category)
{
    PsDataContainer container(category);
    fill(container);
    for (auto _ : state)
        benchmark::DoNotOptimize(PsAllParameterHandler::psDataToBinary(&container));
    state.counters["values"] = double(PsAllParameterHandler::makeAllKeyList(category).size());
}

void containerOfImage(benchmark::State &state, PS::Category category)
{
    PsDataContainer source(category);
    fill(source);
    const QByteArray image = PsAllParameterHandler::psDataToBinary(&source);
    PsDataContainer container(category);
    container.unlock();
    container.m_sendCounter = -1;
    for (auto _ : state) {
        PsAllParameterHandler::assignBinaryToPsData(&container, image);
        benchmark::DoNotOptimize(container.values().size());
    }
}

// Reading every stored value once: the yardstick for the two conversions.
void touchValues(benchmark::State &state, PS::Category category)
{
    PsDataContainer container(category);
    fill(container);
    const QStringList keys = PsAllParameterHandler::makeAllKeyList(category);
    for (auto _ : state) {
        unsigned int sum = 0;
        for (const QString &key : keys)
            sum += container.getDataAsPsValue(key);
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK_CAPTURE(imageOfContainer, Drum, PS::DRUM)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(containerOfImage, Drum, PS::DRUM)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(touchValues, Drum, PS::DRUM)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(imageOfContainer, Patch, PS::PATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(containerOfImage, Patch, PS::PATCH)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(touchValues, Patch, PS::PATCH)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    PsItemStringTable::s_instance.initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
