// The key-split check that runs after every key press and mouse release on the wave
// plane, on a worst case and on a sparse layout, beside the floor of one probe sweep of
// every cell against the same rectangle map.

#include "WaveArea.h"
#include "WaveLayout.h"

#include <QApplication>
#include <QGraphicsScene>

#include <benchmark/benchmark.h>

namespace {

void place(WaveLayout &view, int keyLow, int keyHigh, int velocityLow, int velocityHigh)
{
    auto *area = new WaveArea();
    view.scene()->addItem(area);
    WaveArea::KeyVelocityRange range {keyLow, keyHigh, velocityLow, velocityHigh};
    area->setArea(range);
}

void melodyPlane(WaveLayout &view)
{
    view.setTimbreType(WaveLayout::Melody);
    view.setMelodyFormat(WaveLayout::Mono);
    view.scene()->setSceneRect(0, 0, 512, 560);
    view.setSceneRect(0, 0, 512, 560);
}

// 128 areas: 8 bands of 16 velocities, each of 16 areas 8 keys wide.
void worstCase(WaveLayout &view)
{
    melodyPlane(view);
    for (int band = 0; band < 8; ++band) {
        for (int i = 0; i < 16; ++i)
            place(view, 8 * i, 8 * i + 7, 127 - 16 * band - 15, 127 - 16 * band);
    }
}

void sparse(WaveLayout &view)
{
    melodyPlane(view);
    place(view, 10, 14, 20, 30);
    place(view, 60, 62, 90, 100);
    place(view, 100, 110, 40, 41);
}

QHash<WaveArea *, QRectF> rectangles(WaveLayout &view)
{
    QHash<WaveArea *, QRectF> rects;
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            rects.insert(area, area->sceneBoundingRect());
    }
    return rects;
}

void assignable(benchmark::State &state, void (*layout)(WaveLayout &))
{
    WaveLayout view;
    layout(view);
    for (auto _ : state) {
        WaveLayout::MelodyInfo info;
        benchmark::DoNotOptimize(view.isWaveLayoutAssignable(info));
    }
}

void probeSweep(benchmark::State &state, void (*layout)(WaveLayout &))
{
    WaveLayout view;
    layout(view);
    QHash<WaveArea *, QRectF> rects = rectangles(view);
    for (auto _ : state) {
        int covered = 0;
        for (double y = 48; y < 560; y += 4) {
            for (double x = 0; x < 512; x += 4)
                covered += view.isItemExist(rects, x, y) ? 1 : 0;
        }
        benchmark::DoNotOptimize(covered);
    }
}

} // namespace

BENCHMARK_CAPTURE(assignable, worst_case_128_areas, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeSweep, worst_case_128_areas, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assignable, sparse_3_areas, sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeSweep, sparse_3_areas, sparse)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
