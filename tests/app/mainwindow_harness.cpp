// The real main window on the virtual MIDI backend, with the simulated keyboard
// plugged in before the window is built, so the connected state can be looked at.
// --page transfer|backup|packageedit|packagetransfer shows a page no mode button opens;
// any other name is taken as a page's object name (pagePhraseConvert).
// --data DIR uses DIR as the main data folder.
// --card DIR lists DIR's folder as the mounted volumes and chooses DIR as the memory
// card; the audio page then gets the communicator and the command strip.
// --dialog dataSelector opens the data selector on the drum user areas, whose names
// come from the simulated keyboard; --home shows the panel editor's home page.

#include "../../wend/source/etc/Settings.h"
#include "CardAudioWidget.h"
#include "DataCategory.h"
#include "EditDataSelector.h"
#include "KeyboardSimulatorSystem.h"
#include "ParameterEditorHomeWidget.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "SdCardDirectory.h"
#include "SdDirSelectToolButton.h"
#include "MainWindow.h"
#include "MessageDialog.h"

#include <QApplication>
#include <QStackedWidget>

#include <memory>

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
    const int cardOption = app.arguments().indexOf(QStringLiteral("--card"));
    const QString card = cardOption > 0 && cardOption + 1 < app.arguments().size()
            ? QDir(app.arguments().at(cardOption + 1)).absolutePath()
            : QString();
    if (!card.isEmpty())
        nuv::lodge::etc::SdCardDirectory::setRoot(QFileInfo(card).absolutePath());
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
    if (!card.isEmpty()) {
        if (auto *audio = qobject_cast<nuv::lodge::gui::CardAudioWidget *>(
                    window.stackedWidget->findChild<QWidget *>(QStringLiteral("pageAudio")))) {
            audio->setKeyboardCommunicator(nuv::lodge::comm::KeyboardCommunicator::instance());
            for (QWidget *list : audio->commandWidgets())
                window.connectToProgressIndicator(list);
            auto *selector = audio->findChild<nuv::lodge::gui::SdDirSelectToolButton *>();
            selector->setSdDirToMenu();
            selector->selectSpecifiedPathItem(card);
        }
    }
    nuv::test::SimulatedAreas areas;
    areas.install(keyboard);
    const auto home = std::make_unique<nuv::rula::gui::ParameterEditorHomeWidget>();
    if (app.arguments().contains(QStringLiteral("--home"))) {
        home->initialize();
        home->show();
    }
    const auto selector = std::make_unique<nuv::rula::gui::EditDataSelector>();
    const int dialogOption = app.arguments().indexOf(QStringLiteral("--dialog"));
    if (dialogOption > 0 && app.arguments().value(dialogOption + 1) == "dataSelector") {
        namespace PS = nuv::lodge::sysex::PS;
        for (unsigned area : {0u, 1u, 3u, 4u})
            areas.setArea(PS::TONE, PS::User,
                          unsigned(nuv::lodge::data::drumDataCategory()->uiUserAreaToBaseArea(
                                  int(area))),
                          {QStringLiteral("Drum Kit %1").arg(area + 1), 100, {}});
        const nuv::rula::gui::EditDataSelector::Data data {1, PS::DRUM, 3, QString()};
        selector->setState(&data);
        selector->show();
    }
    return QApplication::exec();
}
