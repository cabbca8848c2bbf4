// The real main window on the virtual MIDI backend, with the simulated keyboard
// plugged in before the window is built, so the connected state can be looked at.
// --page transfer|backup|packageedit|packagetransfer shows a page no mode button opens;
// any other name is taken as a page's object name (pagePhraseConvert).
// --data DIR uses DIR as the main data folder.

#include "../../wend/source/etc/Settings.h"
#include "KeyboardSimulator.h"
#include "MainWindow.h"
#include "MessageDialog.h"

#include <QApplication>
#include <QStackedWidget>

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
    const int dataOption = app.arguments().indexOf(QStringLiteral("--data"));
    nuv::lodge::gui::MainWindow window;
    if (dataOption > 0 && dataOption + 1 < app.arguments().size())
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = app.arguments().at(dataOption + 1);
    window.show();
    if (app.arguments().contains(QStringLiteral("--preference")))
        window.selectPrefTab();
    const int pageOption = app.arguments().indexOf(QStringLiteral("--page"));
    if (pageOption > 0 && pageOption + 1 < app.arguments().size()) {
        const QString name = app.arguments().at(pageOption + 1);
        QWidget *page = name == QLatin1String("transfer")   ? window.pageTransfer
                : name == QLatin1String("backup")           ? window.pageBackup
                : name == QLatin1String("packageedit")      ? window.pagePackageEdit
                : name == QLatin1String("packagetransfer")  ? window.pagePackageTransfer
                : window.stackedWidget->findChild<QWidget *>(name);
        if (page)
            window.stackedWidget->setCurrentWidget(page);
    }
    return QApplication::exec();
}
