// The tone builder's load check against the simulated keyboard, its first nine answers
// each 300 ms late: how long the window's event loop went unserved between the load
// report and the page going live. Goal: no gap over 100 ms (gap_ms); the tests check
// only that the check makes no blocking call on the GUI thread, which holds on any
// machine.

#include "../wend/source/etc/Settings.h"
#include "GuiPing.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneEditorWidgetForPublish.h"
#include "ToneLoadSimulation.h"
#include "VelkSession.h"
#include "WaveDrop.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace PS = nuv::lodge::sysex::PS;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;
using nuv::test::KeyboardSimulator;

namespace {

struct Rig
{
    QTemporaryDir home;
    QTemporaryDir data;
    QTemporaryDir waves;
    KeyboardSimulator keyboard;
    nuv::test::SimulatedToneEditor editor;
    bool ok = false;

    Rig()
    {
        // The page's last edit and the Trash of a replaced tone file stay out of the
        // user's own home.
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, home.path().toLocal8Bit());
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = data.path();
        ok = nuv::test::connectVelk(keyboard);
        editor.install(keyboard);
        // The standard user area keeps the tone catalogue's layout the load is placed by.
        editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
    }
};

Rig *rig = nullptr;

bool spinUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void BM_LoadCheckLateAnswers(benchmark::State &state)
{
    const bool drum = state.range(0) != 0;
    qint64 longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Page page;
        // Not shown: its restore is let go here.
        page.restoreLastEdit();
        if (!spinUntil([&page] { return page.lastEditRestored(); }, 30000)) {
            state.SkipWithError("the page's last edit was not restored");
            return;
        }
        (drum ? page.form()->drumRadioButton : page.form()->melodyRadioButton)->setChecked(true);
        page.form()->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        // Convert waits for the keyboard's download area.
        if (!spinUntil([&page] { return !page.downloadAreaAwaited(); }, 30000)) {
            state.SkipWithError("no download area");
            return;
        }
        // Written once: the page restored from the last one's edit may still be reading it.
        const QString wave = QDir(rig->waves.path()).filePath(QStringLiteral("late.wav"));
        if (!QFileInfo::exists(wave)
            && !nuv::test::writeFile(wave, nuv::test::wavFile(nuv::test::noise16(8000, 33)))) {
            state.SkipWithError("the wave was not written");
            return;
        }
        if (!nuv::test::dropWave(page.form()->waveLayout, wave, drum ? 36 : 60,
                                 drum ? 120 : 64)) {
            state.SkipWithError("the dropped wave was not converted");
            return;
        }
        page.form()->toneFileNameLineEdit->setText(QStringLiteral("LATE"));
        page.form()->outputEditTargetToneFileButton->click();
        // The file is written on a worker; its box shows once it is on the disk.
        if (!spinUntil([&page] { return !page.toneFileWorkRunning(); }, 60000)) {
            state.SkipWithError("the Convert did not end");
            return;
        }
        for (QMessageBox *box : page.findChildren<QMessageBox *>())
            box->close();
        const QString file = QDir(rig->data.path())
                                     .filePath(drum ? QStringLiteral("LATE.zdr")
                                                    : QStringLiteral("LATE.ztn"));
        auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        // The report comes once the worker has taken the wait, as a user's load does.
        if (!spinUntil([comm] {
                return comm->isWaitingLoadCompleted()
                        && comm->commandQueue().isEmpty(nuv::lodge::comm::CommandQueue::Normal);
            }, 60000)) {
            QStringList texts;
            for (QMessageBox *box : page.findChildren<QMessageBox *>())
                texts << box->text();
            const std::string why = QStringLiteral("no load wait (waiting %1, work queued %2, mode %3, boxes: %4)")
                          .arg(int(comm->isWaitingLoadCompleted()))
                          .arg(int(!comm->commandQueue().isEmpty(
                                  nuv::lodge::comm::CommandQueue::Normal)))
                          .arg(int(page.toneModel().getEditMode()))
                          .arg(texts.join(QLatin1Char('|')))
                          .toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        const PS::Category timbre = drum ? PS::DRUM : PS::MELODY;
        const PS::Category parts = drum ? PS::INST : PS::SPLIT;
        rig->keyboard.injectFault({KeyboardSimulator::Fault::Delay, 300}, 9);
        if (!nuv::test::toneload::simulateToneLoad(
                    rig->keyboard, file, timbre,
                    {{PS::TONE, 6}, {timbre, 2}, {parts, 5}, {PS::WAVEPARAM, 9}}, nullptr)) {
            state.SkipWithError("the load was not simulated");
            return;
        }
        state.ResumeTiming();
        nuv::test::GuiPing ping;
        nuv::test::SimulatedToneEditor::reportLoaded(rig->keyboard,
                                                     nuv::test::toneload::fileCrc(file));
        const bool live = spinUntil(
                [&page] { return page.form()->outputEditedToneFileButton->isEnabled(); }, 20000);
        longest = qMax(longest, ping.longest());
        state.PauseTiming();
        page.form()->releaseWavePushButton->click();
        QFile::remove(file);
        state.ResumeTiming();
        if (!live) {
            state.SkipWithError("the page did not go live");
            return;
        }
    }
    // In the label, not as counters: a run that ends with an error reports none, and the
    // CSV reporter stops the program at a later run whose counters its header lacks.
    state.SetLabel(QStringLiteral("gap_ms=%1 goal_ms=100").arg(longest).toStdString());
}

BENCHMARK(BM_LoadCheckLateAnswers)
        ->Arg(0)
        ->Arg(1)
        ->ArgName("drum")
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Rig theRig;
    if (!theRig.ok)
        return 1;
    rig = &theRig;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rig = nullptr;
    delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    return 0;
}
