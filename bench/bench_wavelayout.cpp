// The key-split check that runs after every key press and mouse release on the wave
// plane, on a worst case and on a sparse layout, beside the floor of one probe sweep of
// every cell against the same rectangle map. And a drop of a file that needs a copy, at
// the longest wave a tone takes: what the drop holds the window for (goal: under 0.1 s),
// its conversion running on meanwhile, not timed.

#include "WaveArea.h"
#include "StandaloneWaveLayout.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The scene takes ownership of the area in addItem, so nobody deletes it here. Both ends of each
// range are inclusive.
void place(WaveLayout &view, int keyLow, int keyHigh, int velocityLow, int velocityHigh)
{
    auto *area = new WaveArea();
    view.scene()->addItem(area);
    WaveArea::KeyVelocityRange range {keyLow, keyHigh, velocityLow, velocityHigh};
    area->setArea(range);
}

// The fixed scene rectangle keeps the layout the same for every benchmark, and with it the spot
// that drop works out through mapFromScene.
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
    // The areas tile the plane without gap or overlap. Band 0 takes velocities 112 to 127 and band
    // 7 takes 0 to 15; in each, i = 0 covers keys 0 to 7 and i = 15 keys 120 to 127.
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

// A snapshot of where each area lies now; it has to be taken again if an area moves. Scene items
// of other types are left out by the cast.
QHash<WaveArea *, QRectF> rectangles(WaveLayout &view)
{
    QHash<WaveArea *, QRectF> rects;
    for (QGraphicsItem *item : view.scene()->items()) {
        if (auto *area = dynamic_cast<WaveArea *>(item))
            rects.insert(area, area->sceneBoundingRect());
    }
    return rects;
}

// The layout is filled once, untimed. Each round gets a fresh info, so nothing is carried over
// from the round before.
void assignable(benchmark::State &state, void (*layout)(WaveLayout &))
{
    StandaloneWaveLayout view;
    layout(view);
    for (auto _ : state) {
        WaveLayout::MelodyInfo info;
        benchmark::DoNotOptimize(view.isWaveLayoutAssignable(info));
    }
}

void probeSweep(benchmark::State &state, void (*layout)(WaveLayout &))
{
    StandaloneWaveLayout view;
    layout(view);
    // Built ahead of the loop, so only the probes are timed and not the collecting of the
    // rectangles.
    QHash<WaveArea *, QRectF> rects = rectangles(view);
    for (auto _ : state) {
        int covered = 0;
        // Cells are 4 by 4 units below a strip of 48: 128 rows by 128 columns, 16,384 probes a
        // sweep.
        for (double y = 48; y < 560; y += 4) {
            for (double x = 0; x < 512; x += 4)
                covered += view.isItemExist(rects, x, y) ? 1 : 0;
        }
        benchmark::DoNotOptimize(covered);
    }
}

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A WAV of `bits`-bit integer (24) or float (64) samples, 393,216 frames once at 44.1 kHz.
QString longSource(int rate, int channels, int bits)
{
    const QString path = folder().filePath(QStringLiteral("src_%1_%2.wav").arg(rate).arg(bits));
    // The benchmark library may call drop several times while it settles the number of rounds; the
    // source is generated only for the first.
    if (QFile::exists(path))
        return path;
    // Multiplied in 64 bits before dividing, as the product passes the int range: at 192,000 Hz,
    // 393,216 * 192,000 / 44,100 gives 1,711,960 frames.
    const qint64 frames = qint64(0xC0000 / 2) * rate / 44100;
    const int bytes = bits / 8;
    QByteArray data(int(frames * channels * bytes), '\0');
    char *p = data.data();
    for (qint64 i = 0; i < frames; ++i) {
        // The two amplitudes add up to 0.7 at most, so no sample reaches full scale and none
        // clips.
        const double v = std::sin(double(i) * 0.031) * 0.4 + std::sin(double(i) * 0.0007) * 0.3;
        for (int c = 0; c < channels; ++c) {
            if (bits == 64) {
                qToLittleEndian(v, p);
            } else {
                // Scaled to 24 bits, then the low three bytes of the two's complement go out
                // lowest first: -0.5 becomes -4194303, stored as 01 00 C0.
                const auto s = quint32(qint32(v * 8388607.0));
                for (int b = 0; b < 3; ++b)
                    p[b] = char((s >> (8 * b)) & 0xFF);
            }
            p += bytes;
        }
    }
    QByteArray head;
    const auto u32 = [&](quint32 x) { char b[4]; qToLittleEndian(x, b); head.append(b, 4); };
    const auto u16 = [&](quint16 x) { char b[2]; qToLittleEndian(x, b); head.append(b, 2); };
    head += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make the 36.
    u32(quint32(36 + data.size()));
    head += "WAVEfmt ";
    u32(16);
    // Format tag 3 is IEEE float, 1 is integer PCM.
    u16(bits == 64 ? 3 : 1);
    u16(quint16(channels));
    u32(quint32(rate));
    u32(quint32(rate * channels * bytes));
    u16(quint16(channels * bytes));
    u16(quint16(bits));
    head += "data";
    u32(quint32(data.size()));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(head);
    f.write(data);
    return path;
}

void drop(benchmark::State &state, int rate, int channels, int bits)
{
    const QString path = longSource(rate, channels, bits);
    StandaloneWaveLayout view;
    melodyPlane(view);
    // Returns no message box, so a reported problem cannot leave a dialog waiting for someone to
    // close it.
    view.setProblemShower([](const QString &) -> QMessageBox * { return nullptr; });
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // One unit inside the column and below the plane's top, so that the drop does not fall on an
    // edge.
    const QPoint at = view.mapFromScene(QPointF(40 * WaveArea::KEY_WIDTH + 1, WaveArea::PLANE_TOP + 1));
    for (auto _ : state) {
        // A drag enters before it drops, and a scroll area gets both at its viewport, so the
        // events are sent there in that order.
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &enter);
        QDropEvent event(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        // The event loop's turn after the drop begins the conversion.
        QApplication::processEvents();
        // From here to ResumeTiming the round waits for the conversion and clears up, none of
        // which belongs to the time the window is held.
        state.PauseTiming();
        // Two minutes at most: a conversion that never ends becomes a benchmark error, not a hang.
        const QDeadlineTimer deadline(120000);
        while (view.isConverting() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (view.isConverting())
            state.SkipWithError("not converted");
        view.scene()->clearSelection();
        // items() returns a list of its own, so deleting areas, which takes them out of the scene,
        // does not disturb the loop.
        for (QGraphicsItem *item : view.scene()->items())
            if (auto *area = dynamic_cast<WaveArea *>(item))
                delete area;
        // Every round converts: the copy of the round before is gone.
        QDir(folder().filePath(QStringLiteral("data"))).removeRecursively();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK_CAPTURE(drop, hz192k_24bit_stereo, 192000, 2, 24)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(drop, hz768k_64bit_float, 768000, 1, 64)->Unit(benchmark::kMillisecond)->UseRealTime();
// Without UseRealTime these are measured by CPU time, unlike the drops, whose wait is wall time.
BENCHMARK_CAPTURE(assignable, worst_case_128_areas, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeSweep, worst_case_128_areas, worstCase)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(assignable, sparse_3_areas, sparse)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(probeSweep, sparse_3_areas, sparse)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Points the data home at the "data" folder that drop removes after each round; the two names
    // must stay the same.
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder().filePath(QStringLiteral("data"))));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
