// Reading the whole MPRAM (2048 words) into the DSP RAM monitor from the keyboard
// simulator at MIDI OUT interval 0, beside 2048 bare parameter reads in the same run:
// the difference is the monitor's own cost (cells, labels, progress window).

#include "DeviceHandler.h"
#include "DspRamMonitorRamUnitWidget.h"
#include "DspRamMonitorWidget.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorMemory.h"
#include "PsDataContainer.h"
#include "SystemEditorWidget.h"
#include "VelkSession.h"
#include "ui_DspRamMonitorRamUnitWidget.h"
#include "ui_DspRamMonitorWidget.h"

#include <QTableWidget>

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace nuv;
namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned int Words = 2048;
// A word takes two messages: its address is sent to the first parameter, then its content is read
// from the second.
constexpr unsigned int MpramAdrsId = 68;
constexpr unsigned int MpramDataId = 69;

// The constructor runs to its end even when the connection fails, so ok must be checked before the
// rig is used.
struct Rig
{
    Rig()
    {
        ok = test::connectVelk(keyboard);
        memory.install(keyboard);
        velk::comm::KeyboardCommunicatorVelk::instance()->deviceHandler()->setMinimumInterval(0);
        // Word a holds a * 7, so neighbouring words differ: address 1 gives 7 and address 2047
        // gives 14329.
        for (unsigned int a = 0; a < Words; ++a)
            memory.setRamWord(MpramAdrsId, a, a * 7);
        page = new velk::gui::SystemEditorWidget;
        container = new velk::data::PsDataContainer(PS::SYSTEM, page);
        page->setPsData(container);
        page->reloadListItems();
        page->initialize();
        container->unlock();
    }
    // The page goes in the destructor's body, hence before the memory and keyboard members it was
    // reading from.
    ~Rig() { delete page; }

    test::KeyboardSimulator keyboard;
    test::SimulatedMemories memory;
    velk::gui::SystemEditorWidget *page = nullptr;
    velk::data::PsDataContainer *container = nullptr;
    bool ok = false;
};

Rig *rig = nullptr;

// Calls the read button's own slot over addresses 0 to 2047, so the timed part includes the widget
// work that a user's press causes.
void BM_MonitorReadsMpram(benchmark::State &state)
{
    auto *unit = rig->page->dspRamMonitor()->form()->mpRamUnitWidget;
    unit->setAdrs(0);
    unit->setSize(Words);
    for (auto _ : state)
        unit->on_readButton_clicked();
    // Checks the table's shape only, not the values in it. More cells than words are accepted, as
    // a last row may be partly filled.
    if (unit->form()->tableWidget->rowCount() * unit->form()->tableWidget->columnCount()
        < int(Words))
        state.SkipWithError("the table holds fewer cells than words read");
    state.counters["words"] = Words;
}

void BM_BareReads(benchmark::State &state)
{
    auto *comm = velk::comm::KeyboardCommunicatorVelk::instance();
    for (auto _ : state) {
        bool ok = true;
        // The address is sent anew for every word, and a failed read stops the loop before the
        // next address goes out.
        for (unsigned int a = 0; a < Words && ok; ++a) {
            comm->sendParameter(PS::SYSTEM, MpramAdrsId, a, 0, 0, {}, PS::Work);
            comm->receiveParameter(&ok, PS::SYSTEM, MpramDataId);
        }
        if (!ok)
            state.SkipWithError("read failed");
    }
    state.counters["words"] = Words;
}

BENCHMARK(BM_MonitorReadsMpram)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BareReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin as the application object is built, so the variable must be
    // set before that. A value from the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared after the application, so the page's widgets are created and destroyed while it
    // exists.
    Rig theRig;
    if (!theRig.ok)
        return 1;
    rig = &theRig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    return 0;
}
