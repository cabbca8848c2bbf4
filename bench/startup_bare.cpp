// The yardstick of the start-up figure: a bare main window, marked like the
// application's.

#include "StartupMark.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    nuv::lodge::etc::startupMark("application");
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    nuv::lodge::etc::StartupShownMark::watch(window.windowHandle());
    return QApplication::exec();
}
