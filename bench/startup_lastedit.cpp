// Leaves a last edit for bench/startup.sh to restore: the tone builder page, talking to
// the simulated keyboard, is given a melody, drum or hex-layer tone with two waves and
// then closed, which writes the last edit status into $XDG_CONFIG_HOME as a user's run
// would.
//   startup_lastedit melody|drum|hex WAVE_FOLDER

#include "../wend/source/etc/Settings.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneEditorWidgetForPublish.h"
#include "VelkSession.h"
#include "WaveArea.h"
#include "WaveFixtures.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QRadioButton>

#include <cstdio>

namespace PS = nuv::lodge::sysex::PS;
using Page = nuv::velk::gui::ToneEditorWidgetForPublish;

namespace {

void addWave(Page &page, const QString &folder, int low, int high, quint32 seed,
             int velocityLow = 0)
{
    const QString path = QDir(folder).filePath(QStringLiteral("wave%1.wav").arg(seed));
    nuv::test::writeFile(path, nuv::test::wavFile(nuv::test::noise16(22050, seed)));
    WaveArea::KeyVelocityRange range {low, high, velocityLow, 127};
    QUrl url = QUrl::fromLocalFile(path);
    if (WaveArea *area = page.form()->waveLayout->addWaveArea(range, url)) {
        // Selected, the area takes the page's per-wave values, as after a drop.
        page.form()->waveLayout->scene()->clearSelection();
        area->setSelected(true);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: startup_lastedit melody|drum|hex WAVE_FOLDER\n");
        return 2;
    }
    const QString kind = args.at(1);
    const QString folder = args.at(2);
    QDir().mkpath(folder);
    nuv::lodge::etc::Settings::get()->m_mainDataDirectory = folder;

    nuv::test::KeyboardSimulator keyboard;
    nuv::test::SimulatedToneEditor editor;
    nuv::test::SimulatedAreas areas;
    if (!nuv::test::connectVelk(keyboard)) {
        std::fprintf(stderr, "the simulated keyboard was not found\n");
        return 1;
    }
    editor.install(keyboard);
    editor.setSizes(nuv::test::SimulatedToneEditor::StandardUserArea, 1000000, 3000000);
    areas.install(keyboard);
    areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
    {
        Page page;
        // Not shown: its restore (of nothing, the home is fresh) is let go here.
        page.restoreLastEdit();
        while (!page.lastEditRestored())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        auto *form = page.form();
        QRadioButton *type = kind == QLatin1String("drum") ? form->drumRadioButton
                : kind == QLatin1String("hex")            ? form->hexLayerRadioButton
                                                           : form->melodyRadioButton;
        type->setChecked(true);
        form->timberSelectOKPushButton->click();
        page.onAppInitializeFinished();
        page.editInitialize(false);
        if (kind == QLatin1String("drum")) {
            addWave(page, folder, 36, 36, 1, 116);
            addWave(page, folder, 38, 38, 2, 116);
        } else if (kind == QLatin1String("hex")) {
            form->layer2SelectRadioButton->click();
            addWave(page, folder, 0, 59, 1, 116);
            form->layer5SelectRadioButton->click();
            addWave(page, folder, 60, 127, 2, 116);
        } else {
            addWave(page, folder, 0, 59, 1);
            addWave(page, folder, 60, 127, 2);
        }
        page.form()->waveLayout->scene()->clearSelection();
    }
    auto *comm = nuv::velk::comm::KeyboardCommunicatorVelk::instance();
    comm->cancelToWaitLoadCompleted();
    delete comm;
    return 0;
}
