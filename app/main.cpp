#include "BaseKeyboardCommunicator.h"
#include "CocoaInitializer.h"
#include "DeveloperLog.h"
#include "LingeringWorkers.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "MidiService.h"
#include "MultipleRunDetector.h"
#include "QuitSignals.h"
#include "ScalableIcon.h"
#include "Settings.h"
#include "StartWarmUp.h"
#include "StartupMark.h"
#include "Styles.h"
#include "ToneEditorWidgetForPublish.h"
#include "WidgetOnlyDefaults.h"

#include <QApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>

using nuv::lodge::etc::startupMark;
using nuv::lodge::gui::MessageDialog;

namespace {

// From the window's close to the process's end, whatever a worker still does.
const int QuitBoundMs = 800;

// The session manager's Die reaches the application as a Quit event, on which the
// toolkit would close the windows in no set order, each asking its questions: it ends the
// loop instead, as a quit signal does.
class QuitEventAsSignal : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        QCoreApplication::exit(0);
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    nuv::platform::applyWidgetOnlyDefaults();
    // After the environment has been set: the font system reads it.
    auto warmUp = nuv::platform::startWarmUp();
    nuv::platform::dropHandWiredSlotWarnings();
    // A save request of the session manager, a checkpoint as much as a logout, closes no
    // window: the window's own handler keeps what the save wants.
    QGuiApplication::setFallbackSessionManagementEnabled(false);
    auto app = std::make_unique<QApplication>(argc, argv);
    QuitEventAsSignal quitEvents;
    app->installEventFilter(&quitEvents);
    // A logout or a kill quits as the user's Quit does: the pages keep their last edit
    // and let the keyboard go.
    auto quitSignals = std::make_unique<nuv::platform::QuitSignals>();
    QObject::connect(quitSignals.get(), &nuv::platform::QuitSignals::quitRequested,
                     [](int signo) {
                         QCoreApplication::exit(nuv::platform::QuitSignals::exitStatus(signo));
                     });
    // A box without a title of its own shows the product's name in its title bar, not
    // the binary's.
    MessageDialog::setUntitledBoxTitle(nuv::lodge::gui::MainWindow::applicationTitle());
    startupMark("application");
    nuv::lodge::etc::LingeringWorkers::adopt(std::move(warmUp));
    nuv::lodge::gui::applyScalableIcons();
    nuv::lodge::gui::applyApplicationFont();
    QApplication::setWheelScrollLines(1);
    MessageDialog::initialize();
    MessageDialog::setEnabled(true);
    auto pool = std::make_unique<CocoaInitializer>();
    if (nuv::lodge::etc::MultipleRunDetector::multipleRun()) {
        // The process's own loop, for the box alone: nothing else runs yet.
        if (QMessageBox *box = MessageDialog::openError(MessageDialog::Type::AlreadyRunning)) {
            QObject::connect(box, &QDialog::finished, qApp, &QCoreApplication::quit);
            QApplication::exec();
        }
        pool.reset();
        app.reset();
        return -1;
    }
    nuv::velk::gui::ToneEditorWidgetForPublish::readAheadLastEdit();
    int code = 0;
    QDeadlineTimer quitDeadline;
    {
        nuv::lodge::gui::MainWindow window;
        startupMark("window constructed");
        // Shown once the start is over; the splash says it waits until then.
        const auto show = [&window] {
            window.show();
            nuv::lodge::etc::StartupShownMark::watch(window.windowHandle());
        };
        if (window.isStarted())
            show();
        else
            QObject::connect(&window, &nuv::lodge::gui::MainWindow::started, &window, show);
        // A signal taken while the window was built asked for a quit no loop has seen.
        const int early = nuv::platform::QuitSignals::caught();
        code = early ? nuv::platform::QuitSignals::exitStatus(early) : QApplication::exec();
        quitDeadline = QDeadlineTimer(QuitBoundMs);
        // A quit that did not come through the window's close (a signal, the session
        // manager's Die) closes it now as the user's close does, with nobody to ask: the
        // window's close records the torn-off tabs before their windows close.
        if (window.isVisible())
            window.closeWithoutQuestions();
        // A command the quit cancelled sends its RJC while the service still carries it.
        nuv::lodge::comm::BaseKeyboardCommunicator::awaitCommandEndAtQuit();
        // No MIDI notification may reach the window while it is torn down.
        nuv::platform::MidiService::shutdown();
    }
    // The window's places and settings, written on the settings' worker, are on the disk
    // before a start may read them.
    nuv::lodge::etc::Settings::get()->finishWrites();
    // The pages have written their last edits: a start from now on is no second copy.
    nuv::lodge::etc::MultipleRunDetector::release();
    // A worker still running (a conversion whose read is stalled on a share, GStreamer's
    // first start waiting on a plugin scanner) ends with the process rather than hold it:
    // a cancelled conversion gives no copy its name, and the toolkit is not torn down
    // under a worker.
    if (!nuv::lodge::etc::LingeringWorkers::awaitAll(quitDeadline)) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    pool.reset();
    quitSignals.reset();
    app.reset();
    return code;
}
