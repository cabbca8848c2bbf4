// Conversions between a parameter-set container and its packed image, for the largest
// categories. Each should cost a small multiple of touching the set's values. A drum tone's
// sets (its tone, its drum and 128 instruments) are built the two ways the tone builder
// builds them: from images parsed once (a new tone) and from images parsed anew (a loaded one).

#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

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

// The images of a drum tone's sets, each from a container holding every value.
struct DrumToneImages
{
    DrumToneImages()
    {
        for (const PS::Category category : {PS::TONE, PS::DRUM, PS::INST}) {
            PsDataContainer source(category);
            fill(source);
            images.append(qMakePair(category, PsAllParameterHandler::psDataToBinary(&source)));
        }
        for (int i = 1; i < Instruments; ++i)
            images.append(images.last());
    }
    static constexpr int Instruments = 128;
    QList<QPair<PS::Category, QByteArray>> images;
};

void assignAll(const QList<QPair<PS::Category, QByteArray>> &images,
               const std::vector<std::shared_ptr<const PsAllParameterHandler::ParsedImage>> &parsed)
{
    QObject parent;
    for (int i = 0; i < images.size(); ++i) {
        auto *container = new PsDataContainer(images.at(i).first, &parent);
        container->unlock();
        container->m_sendCounter = -1;
        PsAllParameterHandler::assignParsed(container, *parsed[std::size_t(i)]);
    }
    benchmark::DoNotOptimize(parent.children().size());
}

void drumToneFromParsedImages(benchmark::State &state)
{
    const DrumToneImages tone;
    std::vector<std::shared_ptr<const PsAllParameterHandler::ParsedImage>> parsed;
    for (const auto &image : tone.images)
        parsed.push_back(PsAllParameterHandler::parseImage(image.first, image.second));
    for (auto _ : state)
        assignAll(tone.images, parsed);
    state.counters["sets"] = double(tone.images.size());
}

void drumToneFromImages(benchmark::State &state)
{
    const DrumToneImages tone;
    for (auto _ : state) {
        std::vector<std::shared_ptr<const PsAllParameterHandler::ParsedImage>> parsed;
        for (const auto &image : tone.images)
            parsed.push_back(PsAllParameterHandler::parseImage(image.first, image.second));
        assignAll(tone.images, parsed);
    }
    state.counters["sets"] = double(tone.images.size());
}

BENCHMARK(drumToneFromParsedImages)->Unit(benchmark::kMillisecond);
BENCHMARK(drumToneFromImages)->Unit(benchmark::kMillisecond);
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
