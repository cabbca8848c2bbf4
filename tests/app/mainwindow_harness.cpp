// The real main window on the virtual MIDI backend, with the simulated keyboard
// plugged in before the window is built, so the connected state can be looked at.

#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWheelScrollLines(1);
    nuv::test::virtualMidiService();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::test::KeyboardSimulator keyboard;
    keyboard.setModelName(QStringLiteral("QJ-7T"));
    keyboard.setRevision(QStringLiteral("35520"));
    if (!app.arguments().contains(QStringLiteral("--unplugged")))
        keyboard.plug();
    nuv::lodge::gui::MessageDialog::setEnabled(false);
    nuv::lodge::gui::MainWindow window;
    window.show();
    if (app.arguments().contains(QStringLiteral("--preference")))
        window.selectPrefTab();
    return QApplication::exec();
}
