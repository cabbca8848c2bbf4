// The real main window on the virtual MIDI backend, with the simulated keyboard
// plugged in before the window is built, so the connected state can be looked at.
// --page transfer|backup|packageedit|packagetransfer shows a page no mode button opens;
// any other name is taken as a page's object name (pagePhraseConvert).
// --data DIR uses DIR as the main data folder.
// --tone-builder shows the parameter-edit page's tone builder in a large window; F5 makes
// the simulated keyboard load the tone file written last. --walkthrough DIR (with it)
// drives the user's road and saves a full-screen shot per step into DIR;
// --walkthrough-drum DIR and --walkthrough-hex DIR do the same for a drum and a hex-layer
// tone. --wave FILE (with a walkthrough) drops FILE as the second wave.
// --download-area BYTES gives the simulated keyboard that download area.
// --card DIR lists DIR's folder as the mounted volumes and chooses DIR as the memory
// card; the audio page then gets the communicator and the command strip.
// --category NAME picks the category of that display name on the transfer page and,
// with --package, on the package-edit page.
// --package FILE opens FILE in the package-edit view, with its first category shown.
// The keyboard holds a few named phrases, and the package send button is wired as the
// application leaves it unwired, so that a send can be watched.
// --dialog dataSelector opens the data selector on the drum user areas, whose names
// come from the simulated keyboard; --home shows the panel editor's home page.

#include "../../wend/source/etc/Settings.h"
#include "CardAudioWidget.h"
#include "DataCategory.h"
#include "DataCategoryComboBox.h"
#include "DataPackageContentsTreeView.h"
#include "DeveloperLog.h"
#include "EditDataSelector.h"
#include "ParameterEditorHomeWidget.h"
#include "KeyboardCommunicator.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "SdCardDirectory.h"
#include "SdDirSelectToolButton.h"
#include "MainWindow.h"
#include "StartedWindow.h"
#include "PackageDataSendButton.h"
#include "MessageDialog.h"
#include "ScalableIcon.h"
#include "Styles.h"
#include "ToneBuilderWalkthrough.h"

#include <QApplication>
#include <QStackedWidget>

#include <memory>

int main(int argc, char *argv[])
{
    // As the application starts.
    nuv::platform::dropHandWiredSlotWarnings();
    QApplication app(argc, argv);
    nuv::lodge::gui::applyScalableIcons();
    nuv::lodge::gui::applyApplicationFont();
    nuv::lodge::gui::MessageDialog::setUntitledBoxTitle(
            nuv::lodge::gui::MainWindow::applicationTitle());
    QApplication::setWheelScrollLines(1);
    nuv::test::virtualMidiService();
    nuv::lodge::gui::MessageDialog::initialize();
    nuv::test::KeyboardSimulator keyboard;
    keyboard.setModelName(QStringLiteral("QJ-7T"));
    keyboard.setRevision(QStringLiteral("35520"));
    nuv::test::SimulatedAreas areas;
    areas.install(keyboard);
    nuv::test::SimulatedBulkKeyboard bulk(keyboard, areas);
    namespace PS = nuv::lodge::sysex::PS;
    for (unsigned n : {0u, 1u, 3u})
        areas.setArea(PS::PHRASEDIR, PS::User, n,
                      {QStringLiteral("Phrase %1").arg(n + 1), 1200 + 100 * n, QByteArray()});
    areas.setCategoryMemory(PS::PHRASEDIR, 1044572, 1044572 - 44000 - 2600);
    // A keyboard that takes hex-layer tones has more than one user hex-layer area.
    if (app.arguments().contains(QStringLiteral("--walkthrough-hex")))
        areas.setAreaCount(PS::LAYERTONE, PS::User, 4);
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
    prepareKeyboardForToneBuilder(keyboard);
    nuv::lodge::gui::MainWindow window;
    if (!nuv::test::waitStarted(window))
        return 1;
    if (dataOption > 0 && dataOption + 1 < app.arguments().size())
        nuv::lodge::etc::Settings::get()->m_mainDataDirectory = app.arguments().at(dataOption + 1);
    if (app.arguments().contains(QStringLiteral("--tone-builder")))
        hostToneBuilderForLooking(window, keyboard);
    window.sendPackageButton->communicator = nuv::lodge::comm::KeyboardCommunicator::instance();
    window.connectCancelerAndSuspender(window.sendPackageButton);
    window.connectToProgressIndicator(window.sendPackageButton);
    const int packageOption = app.arguments().indexOf(QStringLiteral("--package"));
    if (packageOption > 0 && packageOption + 1 < app.arguments().size()) {
        window.treeViewPackageContents->openSpecifiedFile(
                app.arguments().at(packageOption + 1),
                [&window](bool) { window.comboBoxPackage->reload(); });
    }
    const int categoryOption = app.arguments().indexOf(QStringLiteral("--category"));
    if (categoryOption > 0 && categoryOption + 1 < app.arguments().size()) {
        const QString name = app.arguments().at(categoryOption + 1);
        for (nuv::lodge::gui::DataCategoryComboBox *box :
             {static_cast<nuv::lodge::gui::DataCategoryComboBox *>(window.comboBoxNormal),
              static_cast<nuv::lodge::gui::DataCategoryComboBox *>(window.comboBoxPackage)}) {
            const int index = box->findText(name);
            if (index >= 0)
                box->setCurrentIndex(index);
        }
    }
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
            selector->selectSpecifiedPathItem(card);
        }
    }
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
