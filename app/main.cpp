#include "CocoaInitializer.h"
#include "DeveloperLog.h"
#include "MainWindow.h"
#include "MessageDialog.h"
#include "MidiService.h"
#include "MultipleRunDetector.h"
#include "StartupMark.h"
#include "Styles.h"
#include "WidgetOnlyDefaults.h"

#include <QApplication>

#include <memory>

using nuv::lodge::etc::startupMark;
using nuv::lodge::gui::MessageDialog;

int main(int argc, char *argv[])
{
    nuv::platform::applyWidgetOnlyDefaults();
    nuv::platform::dropHandWiredSlotWarnings();
    auto app = std::make_unique<QApplication>(argc, argv);
    // A box without a title of its own shows the product's name in its title bar, not
    // the binary's.
    MessageDialog::setUntitledBoxTitle(nuv::lodge::gui::MainWindow::applicationTitle());
    startupMark("application");
    nuv::lodge::gui::applyApplicationFont();
    QApplication::setWheelScrollLines(1);
    MessageDialog::initialize();
    MessageDialog::setEnabled(true);
    auto pool = std::make_unique<CocoaInitializer>();
    if (nuv::lodge::etc::MultipleRunDetector::multipleRun()) {
        MessageDialog::showErrorStatic(MessageDialog::Type::AlreadyRunning, QVariant());
        pool.reset();
        app.reset();
        return -1;
    }
    // The window enables boxes again as the last step of its construction.
    MessageDialog::setEnabled(false);
    int code = 0;
    {
        nuv::lodge::gui::MainWindow window;
        startupMark("window constructed");
        window.show();
        nuv::lodge::etc::StartupShownMark::watch(window.windowHandle());
        code = QApplication::exec();
        // No MIDI notification may reach the window while it is torn down.
        nuv::platform::MidiService::shutdown();
    }
    pool.reset();
    app.reset();
    return code;
}
