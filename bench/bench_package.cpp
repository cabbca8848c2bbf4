// Opening a package and showing its phrases, as the package page does: a crafted package of
// 1 MB, its central directory tiny records and its control file naming every slot of the
// model, beside the honest package of as many one-byte members. Both should take well under
// a second; the crafted one costs what its size does, not its records times its slots.

#include "../etc/Settings.h"
#include "DataCategory.h"
#include "DataPackageContentsTreeView.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "UserDataFixtures.h"
#include "WaitingNotifierWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nuv::lodge;

namespace {

constexpr int Slots = 1560;
// Records of about 90 bytes each, control file and members included: 1 MB.
constexpr int CraftedRecords = 11800;

QTemporaryDir *folder = nullptr;

void open(benchmark::State &state, int records)
{
    const QString zpk = folder->filePath(QStringLiteral("%1.ZPK").arg(records));
    if (!fixtures::writeManyRecordsPackage(zpk, records, Slots)) {
        state.SkipWithError("the package was not written");
        return;
    }
    gui::DataPackageContentsTreeView view;
    view.initialize();
    view.reload(data::phraseDataCategory());
    for (auto _ : state) {
        // The read is the worker's: the bench waits for it to land.
        QEventLoop landed;
        bool done = false;
        view.openSpecifiedFile(zpk, [&](bool) {
            done = true;
            landed.quit();
        });
        if (!done)
            landed.exec();
        view.reload(data::phraseDataCategory());
    }
    if (view.packageFilePath != zpk || view.itemModel()->rowCount() != 1000)
        state.SkipWithError("the package did not open");
    state.counters["bytes"] = double(QFileInfo(zpk).size());
    state.counters["records"] = records;
}

void BM_OpenCraftedPackage(benchmark::State &state)
{
    open(state, CraftedRecords);
}

void BM_OpenHonestPackage(benchmark::State &state)
{
    open(state, Slots + 1);
}

BENCHMARK(BM_OpenCraftedPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenHonestPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    folder = &dir;
    data::KeyboardInfo::keyboardInfoList();
    data::KeyboardInfo::sm_nowKeyboard = data::qorv517Info();
    gui::MessageDialog::initialize();
    gui::MessageDialog::setEnabled(false);
    gui::WaitingNotifierWindow::setSuppression(true);
    etc::Settings::get()->m_mainDataDirectory = dir.path();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    folder = nullptr;
    return 0;
}
