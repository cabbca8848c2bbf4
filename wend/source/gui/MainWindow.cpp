#include "MainWindow.h"

#include "../../../soundedit/data/Settings.h"
#include "../etc/Settings.h"
#include "AreaSwitchLinkAdapter.h"
#include "CommandProgressIndicator.h"
#include "DataCategoryComboBox.h"
#include "DataPackageContentsTreeView.h"
#include "DataPackageTreeViews.h"
#include "DetachableTabWidget.h"
#include "DeviceHandler.h"
#include "KeyboardCommunicator.h"
#include "KeyboardEntiretyLabel.h"
#include "KeyboardInfo.h"
#include "KeyboardQueryCommands.h"
#include "KeyboardTreeView.h"
#include "LocalTreeView.h"
#include "MessageDialog.h"
#include "MidiClient.h"
#include "PackageDataSendButton.h"
#include "ParameterEditorRootWidget.h"
#include "PhraseConverterWidget.h"
#include "PreferenceWidget.h"
#include "PsItemStringTable.h"
#include "SendDataChecker.h"
#include "SharedWidgets.h"
#include "StartupMark.h"
#include "Styles.h"
#include "SystemParameterCommand.h"
#include "WaitingNotifierWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSessionManager>
#include <QSet>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace nuv {
namespace lodge {
namespace gui {

using comm::KeyboardCommunicator;
using data::KeyboardInfo;
using etc::Settings;
using etc::startupMark;

MainWindow *MainWindow::s_mainWindow = nullptr;

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , m_reconnectTimer(new QTimer())
{
    s_mainWindow = this;
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitSession,
            Qt::DirectConnection);
    connect(qGuiApp, &QGuiApplication::saveStateRequest, this,
            [this](QSessionManager &) { saveWindowPlaces(); }, Qt::DirectConnection);
    WaitingNotifierWindow::setMainWindowLock([](bool locked) {
        if (s_mainWindow)
            s_mainWindow->setLock(locked);
    });
    connect(midi::MidiClient::client(), SIGNAL(connected()), this, SLOT(devicePluggedEvent()));
    connect(midi::MidiClient::client(), SIGNAL(disconnected()), this, SLOT(deviceUnpluggedEvent()));
    // Boxes wait for the window as wait windows do: one the first connection's events
    // opened here would run its own loop inside the construction.
    WaitingNotifierWindow::setSuppression(true);
    MessageDialog::setEnabled(false);

    startupMark("midi client");
    setupUi(this);
    startupMark("pages built");
    toolButtonPackageEdit->hide();
    for (QToolButton *button : {static_cast<QToolButton *>(transferReloadButton),
                                static_cast<QToolButton *>(backupReloadButton), packageNewButton,
                                packageOpenButton, packageSaveButton, packageEditReloadButton,
                                static_cast<QToolButton *>(packageTransferReloadButton)})
        button->setStyleSheet(StyleSheets::modeToolButton());
    setWindowTitle(applicationTitle());

    m_splash = new SplashWindow(this);
    m_splash->installEventFilter(this);
    m_splash->show();
    m_splash->setProgress(0);
    // The first shown window: the toolkit loads its GL integration and renderer here,
    // as any program does on its first show.
    startupMark("splash shown");

    // The first block.
    connect(pageParameterEditor, SIGNAL(signalInitializeProgress(double)), this,
            SLOT(slotParameterEditorInitializeProgress(double)));
    connect(comboBoxNormal, SIGNAL(currentCategoryChanged(const nuv::lodge::data::DataCategory *)),
            pcTreeView, SLOT(reload(const nuv::lodge::data::DataCategory *)));
    connect(comboBoxNormal, SIGNAL(currentCategoryChanged(const nuv::lodge::data::DataCategory *)),
            keyboardTreeView, SLOT(reload(const nuv::lodge::data::DataCategory *)));
    connect(comboBoxPackage, SIGNAL(currentCategoryChanged(const nuv::lodge::data::DataCategory *)),
            treeViewPackageContents, SLOT(reload(const nuv::lodge::data::DataCategory *)));
    connect(comboBoxPackage, SIGNAL(currentCategoryChanged(const nuv::lodge::data::DataCategory *)),
            treeViewPackageEditPcFile, SLOT(reload(const nuv::lodge::data::DataCategory *)));
    connect(this, SIGNAL(constructed()), comboBoxNormal, SLOT(emitCurrentCategoryChangedSignal()));
    connect(this, SIGNAL(constructed()), comboBoxPackage, SLOT(emitCurrentCategoryChangedSignal()));
    connect(keyboardTreeView, SIGNAL(notifyMemoryDisplayRequired(bool)), keyboardProgressBar,
            SLOT(setVisible(bool)));
    connect(keyboardTreeView, SIGNAL(notifyCategoryCurrentMemory(int)), keyboardProgressBar,
            SLOT(setValue(int)));
    connect(keyboardTreeView, SIGNAL(notifyCategoryTotalMemory(int)), keyboardProgressBar,
            SLOT(setMaximum(int)));
    connect(packageSaveButton, SIGNAL(clicked()), treeViewPackageContents, SLOT(save()));
    connect(transferReloadButton, SIGNAL(requested()), comboBoxNormal, SLOT(reload()));
    connect(packageEditReloadButton, SIGNAL(clicked()), comboBoxPackage, SLOT(reload()));
    connect(packageDataKeyboardLabel, SIGNAL(packageFileDropped(QString)), sendPackageButton,
            SLOT(beginSend(QString)));
    connect(packageNewButton, SIGNAL(clicked()), treeViewPackageContents,
            SLOT(initializeWithConfirm()));
    connect(packageOpenButton, SIGNAL(clicked()), treeViewPackageContents,
            SLOT(openFileWithConfirm()));
    treeViewPackageContents->setPageControls({comboBoxPackage, treeViewPackageEditPcFile,
                                              treeViewPackageAllContents, packageNewButton,
                                              packageOpenButton, packageSaveButton,
                                              packageEditReloadButton});
    connect(treeViewPackageContents, SIGNAL(reloaded(QVariant)), treeViewPackageAllContents,
            SLOT(reload(QVariant)));
    connect(packageTransferReloadButton, SIGNAL(requested()), dataPackageFileTreeView,
            SLOT(reload()));
    connect(dataPackageFileTreeView, SIGNAL(selected(QStringList)), sendPackageButton,
            SLOT(fileSelected(QStringList)));
    connect(treeViewPackageContents, SIGNAL(notifyCategoryCurrentMemory(int)), packageProgressBar,
            SLOT(setValue(int)));
    connect(treeViewPackageContents, SIGNAL(notifyCategoryTotalMemory(int)), packageProgressBar,
            SLOT(setMaximum(int)));
    connect(treeViewPackageContents, SIGNAL(notifyMemoryDisplayRequired(bool)), packageProgressBar,
            SLOT(setVisible(bool)));
    connect(keyboardTreeView, SIGNAL(areaDeleteFinished()), commandProgressIndicator,
            SLOT(incrementCommandCountCurrent()));
    connect(treeViewPackageContents, SIGNAL(notifyPackageFileName(QString)), label_5,
            SLOT(setText(QString)));
    connect(backupReloadButton, SIGNAL(requested()), pcBackupFileTreeView, SLOT(reload()));
    connect(pagePreference, SIGNAL(midiDeviceConnectionRequired()), this,
            SLOT(challengeReconnect()));
    connect(this, SIGNAL(midiDeviceConnectionSucceeded()), pagePreference,
            SLOT(onSuccessMidiDeviceConnection()));
    connect(this, SIGNAL(midiDeviceConnectionFailed()), pagePreference,
            SLOT(onFailMidiDeviceConnection()));
    connect(this, SIGNAL(appInitializeFinished()), pageParameterEditor,
            SLOT(onAppInitializeFinished()));
    // Once: a second route to the page's own signal would run the tone builder's slot
    // twice per connection.
    connect(this, SIGNAL(midiDeviceConnectionSucceeded()), pageParameterEditor,
            SLOT(onSuccessMidiDeviceConnection()));
    connect(this, SIGNAL(midiDeviceConnectionFailed()), pageParameterEditor,
            SLOT(onFailMidiDeviceConnection()));

    auto *preferences = new QAction(tr("Preferences"), this);
    preferences->setMenuRole(QAction::PreferencesRole);
    QMenu *menu = Ui_MainWindow::menuBar->addMenu(tr("Preferences"));
    menu->addAction(preferences);
    connect(preferences, SIGNAL(triggered()), this, SLOT(selectPrefTab()));

    m_replaceChecker = new DataReplaceUserConfirmChecker(this);
    m_communicator = KeyboardCommunicator::instance();
    m_areaSwitchLink = std::make_unique<velk::data::AreaSwitchLinkAdapter>(m_communicator);
    startupMark("communicator");
    comboBoxPackage->package = &treeViewPackageContents->package;
    tabWidgetPackage->setCurrentWidget(tabPackageCurrent);
    connect(commandProgressIndicator, SIGNAL(hided()), m_replaceChecker,
            SLOT(clearLastSelected()));
    keyboardTreeView->communicator = m_communicator;
    pcTreeView->communicator = m_communicator;
    pagePreference->m_communicator = m_communicator;
    keyboardTreeView->replaceChecker = m_replaceChecker;
    // The package send button gets no communicator: a command it queued would lock the
    // mode bar with no progress strip to unlock it.

    Settings *settings = Settings::get();
    KeyboardInfo *model = KeyboardInfo::fromNameAndRevision(settings->m_lastConnectedModel,
                                                            settings->m_lastConnectedRevision);
    const QList<KeyboardInfo *> models = KeyboardInfo::keyboardInfoList();
    if (!model && !models.isEmpty())
        model = models.first();
    KeyboardInfo::sm_nowKeyboard = model;
    if (m_communicator)
        m_communicator->deviceHandler()->setMinimumInterval(
                static_cast<int>(settings->m_midiOutWaitTime));
    setGeometry(settings->m_windowGeometry);
    moveToInsideOfScreen(this);
    comboBoxNormal->reload();

    if (!models.isEmpty()) {
        transferKeyboardIcon->setPixmap(QPixmap(models.first()->keyboardImagePath()));
        QApplication::setWindowIcon(QIcon(models.first()->windowIconPath()));
    }

    // What follows needs the first connection's result (the model the pages are built
    // for): it runs when that comes, the splash shown meanwhile; a close before it ends
    // the wait and nothing of it runs.
    m_firstResult = false;
    m_startupResult = m_startupWait.ticket();
    reconnect(false);
}

void MainWindow::firstResultCame()
{
    if (m_firstResult)
        return;
    m_firstResult = true;
    // Out of the handler of the result: the start goes on as from the main loop.
    m_startupResult.post([this] { finishStartup(); });
}

void MainWindow::finishStartup()
{
    startupMark("connection result");
    Settings *settings = Settings::get();

    commandProgressIndicator->hide();
    setFusionStyle(keyboardProgressBar);
    setFusionStyle(packageProgressBar);

    // The second block: the heavy-command locks and the keyboard memory bar.
    if (m_communicator) {
        connect(m_communicator, SIGNAL(newHeavyCommandRegistered()), this,
                SLOT(disableModeChange()));
        connect(m_communicator, SIGNAL(newHeavyCommandRegistered()), this,
                SLOT(disableBackupMode()));
        connect(m_communicator, SIGNAL(newHeavyCommandRegistered()), this,
                SLOT(disablePackageTransferMode()));
        connect(m_communicator, SIGNAL(newHeavyCommandRegistered()), pagePhraseConvert,
                SLOT(disableSettingPanel()));
    }
    connect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(enableModeChange()));
    connect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(enableBackupMode()));
    connect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(enablePackageTransferMode()));
    connect(commandProgressIndicator, SIGNAL(hided()), pagePhraseConvert,
            SLOT(enableSettingPanel()));
    connect(commandProgressIndicator, SIGNAL(hided()), keyboardTreeView, SLOT(clearIgnoreRow()));
    connect(keyboardTreeView,
            SIGNAL(notifyError(nuv::lodge::comm::CommandErrorCode::T, QString)), this,
            SLOT(showError(nuv::lodge::comm::CommandErrorCode::T, QString)));
    connect(keyboardTreeView, SIGNAL(notifyCategoryMemoryOk()), this,
            SLOT(setNormalTextToKeyboardProgressBar()));
    connect(keyboardTreeView, SIGNAL(notifyCategoryMemoryError()), this,
            SLOT(setErrorTextToKeyoardProgressBar()));
    connect(keyboardTreeView, SIGNAL(requireCategoryMemoryReset()), keyboardProgressBar,
            SLOT(reset()));
    connect(pcTreeView, SIGNAL(multipleBulkSendEndCommandStarted()), keyboardTreeView,
            SLOT(procForBulkSessionIsEndWithNoError()));
    connect(this, SIGNAL(preferenceModeTransitioned()), pagePreference, SLOT(reload()));
    connectToProgressIndicator(pcTreeView);
    connectToProgressIndicator(keyboardTreeView);
    connectToProgressIndicator(treeViewPackageContents);
    connectCancelerAndSuspender(pcTreeView);
    connectCancelerAndSuspender(keyboardTreeView);
    // Without these the indicator never hears of a conversion: the locks above would
    // stay on after a drop and failures would go unseen.
    connectToProgressIndicator(pagePhraseConvert->phraseTreeView());
    connectCancelerAndSuspender(pagePhraseConvert->phraseTreeView());
    connect(pagePhraseConvert,
            SIGNAL(notifyError(nuv::lodge::comm::CommandErrorCode::T, QString)), this,
            SLOT(showError(nuv::lodge::comm::CommandErrorCode::T, QString)));
    connect(this, SIGNAL(phraseConvertModeTransitioned()), pagePhraseConvert, SLOT(reload()));

    setProgressToSplash(Phase1, 0);
    velk::data::PsItemStringTable::s_instance.initialize();
    // One for the process, never destroyed; a later window keeps the first one's.
    if (!velk::data::Settings::s_current)
        velk::data::Settings::s_current = new velk::data::Settings(QString(), false);
    pageParameterEditor->initialize();

    for (DetachableTabWidget *tabs : qAsConst(DetachableTabWidget::s_allList)) {
        for (int i = 0; i < tabs->count(); ++i) {
            etc::DetachableTabSettings tab;
            // A record of an earlier version is under the title the tab had then.
            settings->loadDetachableTabSettings(tab, tabs->settingsKey(i),
                                                tabs->titleSettingsKey(i));
            if (!tab.detached)
                continue;
            tabs->detachTab(i, false);
            if (QWidget *page = tabs->getWidget(i))
                page->window()->setGeometry(tab.geometry);
        }
    }

    setProgressToSplash(Phase2, 1);
    for (QToolButton *button :
         frameModeChanger->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
        connect(button, SIGNAL(clicked()), this, SLOT(onClickModeButton()));
    startupMark("settings and tabs");
    Q_EMIT constructed();
    toolButtonParameterEdit->click();
    startupMark("tone builder page");
    m_placed = true;
    // Shown before the splash goes: the splash closed with no other window shown would
    // end the process.
    Q_EMIT started();
    m_splash->close();
    Q_EMIT appInitializeFinished();
    WaitingNotifierWindow::setSuppression(false);
    MessageDialog::setEnabled(true);
}

MainWindow::~MainWindow()
{
    if (m_communicator)
        m_communicator->endReopen();
    delete m_reconnectTimer;
    if (s_mainWindow == this) {
        s_mainWindow = nullptr;
        WaitingNotifierWindow::setMainWindowLock(nullptr);
    }
}

void MainWindow::setProgressToSplash(InitalizePhase phase, double x)
{
    if (!m_splash)
        return;
    switch (phase) {
    case Phase0:
        m_splash->setProgress(0.1 * x);
        break;
    case Phase1:
        m_splash->setProgress(0.1 + 0.9 * x);
        break;
    case Phase2:
        m_splash->setProgress(1.0);
        break;
    }
}

void MainWindow::slotParameterEditorInitializeProgress(double x)
{
    setProgressToSplash(Phase1, x);
}

void MainWindow::moveToInsideOfScreen(QWidget *window) const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    if (frame.right() > available.right())
        frame.moveRight(available.right());
    if (frame.bottom() > available.bottom())
        frame.moveBottom(available.bottom());
    if (frame.left() < available.left())
        frame.moveLeft(available.left());
    if (frame.top() < available.top())
        frame.moveTop(available.top());
    window->move(frame.topLeft());
}

// Connection handling.

void MainWindow::startReconnectTimer(int milliseconds)
{
    m_reconnectTimer->stop();
    connect(m_reconnectTimer, SIGNAL(timeout()), this, SLOT(challengeReconnect()),
            Qt::UniqueConnection);
    m_reconnectTimer->setSingleShot(true);
    m_reconnectTimer->start(milliseconds);
}

void MainWindow::deferToIndicatorHidden()
{
    connect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(challengeReconnect()));
}

void MainWindow::devicePluggedEvent()
{
    m_retryCount = 0;
    // Connected and no search under way: another device came. A search under way may be
    // losing the keyboard this plug brings back; the plug's attempt follows it.
    if (m_connected && !(m_communicator && m_communicator->isReopening()))
        return;
    startReconnectTimer(1000);
}

void MainWindow::reconnectByTimer(int milliseconds)
{
    if (m_connected)
        return;
    startReconnectTimer(milliseconds);
}

void MainWindow::challengeReconnect()
{
    disconnect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(challengeReconnect()));
    m_timerAttempt = sender() == m_reconnectTimer;
    // A plug's attempt that a search made meanwhile has answered: the keyboard is there.
    if (m_timerAttempt && m_connected && m_communicator && !m_communicator->isReopening()
        && m_communicator->deviceHandler()->isPresent()) {
        m_timerAttempt = false;
        return;
    }
    reconnect(false);
    m_timerAttempt = false;
}

void MainWindow::reconnect(bool)
{
    // The strip hides as the window closes, and a timer may still be due: an attempt now
    // would open the keyboard again and search on this thread as the MIDI service goes.
    if (m_closing)
        return;
    if (commandProgressIndicator->isVisible()) {
        deferToIndicatorHidden();
        return;
    }
    if (!m_communicator) {
        reconnectResult(QString());
        return;
    }
    // One search at a time: the one under way answers this request too, and one made on
    // a choice changed meanwhile follows it (deviceReopened()). Should it find no keyboard,
    // this request is made after it (connectionResult()): the keyboard may have come back
    // while it searched.
    if (m_communicator->isReopening()) {
        m_attemptAfterSearch = true;
        return;
    }
    m_connectionAttempt.end();
    const Settings *settings = Settings::get();
    const bool search = settings->m_midiAutoSearch;
    const QString in = settings->m_midiInDeviceName;
    const QString out = settings->m_midiOutDeviceName;
    const bool timerAttempt = m_timerAttempt;
    const etc::Owner::Ticket attempt = m_connectionAttempt.ticket();
    // Off this thread: a search waits for each candidate's reply to its model-name request.
    m_communicator->beginReopenDevice(
            search, in, out, attempt.context(),
            attempt.deliver([this, search, in, out, timerAttempt](bool opened) {
                deviceReopened(search, in, out, timerAttempt, opened);
            }));
}

void MainWindow::deviceReopened(bool search, const QString &in, const QString &out,
                                bool timerAttempt, bool opened)
{
    if (m_closing)
        return;
    Settings *settings = Settings::get();
    if (settings->m_midiAutoSearch != search
        || (!search
            && (settings->m_midiInDeviceName != in || settings->m_midiOutDeviceName != out))) {
        reconnect(false);
        return;
    }
    if (search) {
        if (opened) {
            midi::DeviceHandler *handler = m_communicator->deviceHandler();
            if (handler->inDevice())
                settings->m_midiInDeviceName = handler->inDevice()->info().name();
            if (handler->outDevice())
                settings->m_midiOutDeviceName = handler->outDevice()->info().name();
            // Nobody asked for this write: it must not hold the window on the disk.
            settings->storeConnection();
        } else {
            // Before the disconnected state: the flag is still that of the connection the
            // search replaced.
            retryFailedAttempt(timerAttempt);
            // One failed search is one entry into the disconnected state: no model-name
            // request follows it, whose empty reply would enter it again.
            reconnectResult(QString());
            return;
        }
    }
    m_modelNameByTimer = timerAttempt;
    beginModelNameGetting();
}

void MainWindow::retryFailedAttempt(bool timerAttempt)
{
    // A timer's attempt goes on with its series. Any other starts one while ports named as
    // the keyboard's are listed: a keyboard there that answered nothing may answer again.
    // A plug's attempt already due stays due.
    const bool retry = timerAttempt ? m_retryCount <= 3 : midi::DeviceHandler::keyboardListed();
    if (!timerAttempt && retry)
        m_retryCount = 0;
    if (retry) {
        ++m_retryCount;
        if (!m_reconnectTimer->isActive())
            startReconnectTimer(m_retryInterval);
    }
}

void MainWindow::reconnectResult(QString modelName)
{
    const QString name = modelName.trimmed();
    if (name.isEmpty() || !KeyboardInfo::fromName(name) || !m_communicator) {
        connectionResult(name, nullptr, 0);
        return;
    }
    // A load wait (the page locked the keyboard as it came back) holds the worker until the
    // keyboard reports: the revision read, and any read of this attempt, would wait behind
    // it, the window "<Disconnected>" for as long. It ends here, as at an unplug's check;
    // the page locks the keyboard again once it is connected and asks which file it holds.
    if (m_communicator->isWaitingLoadCompleted())
        m_communicator->cancelToWaitLoadCompleted();
    beginRevisionGetting(name);
}

void MainWindow::beginRevisionGetting(const QString &name)
{
    m_communicator->beginRevisionGetting(
            m_connectionAttempt.ticket(), [this, name](std::optional<unsigned> revision) {
                if (!revision) {
                    if (askRevisionAgainLater())
                        return;
                    if (!m_closing)
                        retryFailedAttempt(m_modelNameByTimer);
                    connectionResult(name, KeyboardInfo::fromNameAndRevision(name, 0), 0);
                    return;
                }
                // Its name answered, its revision not: silent since, it may answer again.
                if (*revision == 0 && !m_closing)
                    retryFailedAttempt(m_modelNameByTimer);
                connectionResult(name, KeyboardInfo::fromNameAndRevision(name, *revision),
                                 *revision);
            });
}

bool MainWindow::askRevisionAgainLater()
{
    // The keyboard has answered its name and is only busy with work queued since: ask
    // again once that is done rather than take it for gone.
    if (m_revisionRetries >= 4 || m_closing)
        return false;
    ++m_revisionRetries;
    firstResultCame();
    const etc::Owner::Ticket attempt = m_connectionAttempt.ticket();
    QTimer::singleShot(500, attempt.context(), attempt.deliver([this] {
        if (!m_closing && m_communicator && m_communicator->deviceHandler()->isOpen())
            beginModelNameGetting();
    }));
    return true;
}

void MainWindow::connectionResult(const QString &name, KeyboardInfo *model, unsigned int revision)
{
    if (model) {
        KeyboardInfo::sm_nowKeyboard = model;
        for (QLabel *label : {labelKeyboardName, labelBackupKeyboardName, labelPackageKeyboardName})
            label->setText(name);
        changeCommunicationWidgetsEnabled(true);
        Settings *settings = Settings::get();
        settings->m_lastConnectedModel = name;
        settings->m_lastConnectedRevision = revision;
        settings->storeConnection();
        setWindowTitle(applicationTitle());
        comboBoxNormal->reload();
        m_connected = true;
        m_attemptAfterSearch = false;
        Q_EMIT midiDeviceConnectionSucceeded();
    } else {
        reconnectFailedAction();
        // Asked for during the search that failed: at once, as the timer's, so that a
        // failure goes on with the series.
        if (m_attemptAfterSearch && !m_closing) {
            m_attemptAfterSearch = false;
            startReconnectTimer(0);
        }
    }
    m_revisionRetries = 0;
    firstResultCame();
}

void MainWindow::reconnectFailedAction()
{
    m_connectionAttempt.end();
    m_connected = false;
    if (m_communicator)
        m_communicator->close();
    setWindowTitle(applicationTitle() + QLatin1Char(' ') + disconnectedMarker());
    for (QLabel *label : {labelKeyboardName, labelBackupKeyboardName, labelPackageKeyboardName})
        label->setText(disconnectedMarker());
    changeCommunicationWidgetsEnabled(false);
    keyboardTreeView->reload();
    Q_EMIT midiDeviceConnectionFailed();
}

void MainWindow::checkStillConnected()
{
    // Other programs' ports come and go all day: the keyboard is gone only when its own
    // are, which the MIDI service's lists tell without asking a keyboard that may be busy.
    // A search under way has closed the connection: its own result tells.
    if (m_communicator
        && (m_communicator->isReopening() || m_communicator->deviceHandler()->isPresent()))
        return;
    if (commandProgressIndicator->isVisible()) {
        // A full attempt once the commands are over: the keyboard may be back by then.
        deferToIndicatorHidden();
        return;
    }
    if (m_communicator)
        m_communicator->cancelToWaitLoadCompleted();
    reconnectFailedAction();
}

void MainWindow::deviceUnpluggedEvent()
{
    if (!m_connected || m_closing)
        return;
    checkStillConnected();
}

void MainWindow::reconnectByReloadButton()
{
    if (m_connected) {
        checkStillConnected();
        return;
    }
    disconnect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(challengeReconnect()));
    reconnect(false);
}

void MainWindow::changeCommunicationWidgetsEnabled(bool enabled)
{
    for (QWidget *widget : {widgetTransferKeyboard, widgetBackupKeyboard, widgetBackupSendReceive,
                            widgetPackageTransferKeyboard, widgetPackageTransferSend})
        widget->setEnabled(enabled);
}

void MainWindow::setNormalTextToKeyboardProgressBar()
{
    keyboardProgressBar->setFormat(tr("%p% used"));
}

void MainWindow::setErrorTextToKeyoardProgressBar()
{
    keyboardProgressBar->reset();
    keyboardProgressBar->setFormat(tr("<Error>"));
    keyboardProgressBar->setMaximum(1);
    keyboardProgressBar->setMinimum(0);
    keyboardProgressBar->setValue(0);
}

void MainWindow::beginModelNameGetting()
{
    // A read of an attempt a search has replaced would end that search's connection.
    m_communicator->beginModelNameGetting(
            m_connectionAttempt.ticket(), [this](std::optional<QString> name) {
                // A dropped request never answers: the start must not wait on it. An
                // attempt ended before its drop is followed by another, which tells it.
                if (!name) {
                    firstResultCame();
                    return;
                }
                // Found by the search and silent since: it may answer again.
                if (name->trimmed().isEmpty() && !m_closing)
                    retryFailedAttempt(m_modelNameByTimer);
                reconnectResult(*name);
            });
}

// Modes, locks and closing.

void MainWindow::onClickModeButton()
{
    QWidget *page = nullptr;
    QObject *button = sender();
    if (button == toolButtonPackageEdit)
        page = pagePackageEdit;
    else if (button == toolButtonParameterEdit)
        page = pageParameterEditor;
    else if (button == toolButtonPreference)
        page = pagePreference;
    if (page)
        stackedWidget->setCurrentWidget(page);
}

void MainWindow::on_stackedWidget_currentChanged(int index)
{
    emitModeTransitionedSignal(stackedWidget->widget(index));
    // Tabs restored torn off wait for the window: shown before it, they would be under it.
    if (isVisible())
        pageParameterEditor->setDetachedWindowVisibles(stackedWidget->widget(index)
                                                       == pageParameterEditor);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    // After the window's own show has run to its end, so that they are mapped above it.
    QTimer::singleShot(0, this, [this] {
        pageParameterEditor->setDetachedWindowVisibles(stackedWidget->currentWidget()
                                                       == pageParameterEditor);
    });
}

void MainWindow::emitModeTransitionedSignal(QWidget *page)
{
    if (m_communicator)
        m_communicator->commandQueue().clear();
    stackedWidget->setFocus(Qt::OtherFocusReason);
    if (page == pageTransfer)
        Q_EMIT transferModeTransitioned();
    else if (page == pageBackup)
        Q_EMIT backupModeTransitioned();
    else if (page == pagePackageEdit)
        Q_EMIT packageEditModeTransitioned();
    else if (page == pagePackageTransfer)
        Q_EMIT packageTransferModeTransitioned();
    else if (page == pageUserWave)
        Q_EMIT userWaveConvertModeTransitioned();
    else if (page == pageAudio)
        Q_EMIT audioModeTransitioned();
    else if (page == pagePhraseConvert)
        Q_EMIT phraseConvertModeTransitioned();
    else if (page == pageParameterEditor)
        Q_EMIT parameterEditModeTransitioned();
    else if (page == pagePreference)
        Q_EMIT preferenceModeTransitioned();
}

void MainWindow::selectPrefTab()
{
    toolButtonPreference->click();
}

void MainWindow::on_aboutQtButton_clicked()
{
    MessageDialog::openAboutQt(this);
}

void MainWindow::enableModeChange()
{
    frameModeChanger->setEnabled(true);
}

void MainWindow::disableModeChange()
{
    frameModeChanger->setEnabled(false);
}

void MainWindow::enableBackupMode()
{
    pageBackup->setEnabled(true);
}

void MainWindow::disableBackupMode()
{
    pageBackup->setEnabled(false);
}

void MainWindow::enablePackageTransferMode()
{
    pagePackageTransfer->setEnabled(true);
}

void MainWindow::disablePackageTransferMode()
{
    pagePackageTransfer->setEnabled(false);
}

void MainWindow::connectToProgressIndicatorInternal(QObject *source, const char *startSlot)
{
    connect(source, SIGNAL(commandStarted(QVariant)), commandProgressIndicator, startSlot);
    connect(source, SIGNAL(commandProgress(int, int)), commandProgressIndicator,
            SLOT(setProgressValue(int, int)));
    connect(source, SIGNAL(commandFinished(QVariant)), commandProgressIndicator,
            SLOT(incrementCommandCountCurrent()));
    connect(source, SIGNAL(newCommandRegistered()), commandProgressIndicator,
            SLOT(incrementCommandCountMax()));
}

void MainWindow::connectToProgressIndicator(QObject *source)
{
    connectToProgressIndicatorInternal(source, SLOT(start(QVariant)));
}

void MainWindow::connectToProgressIndicatorWithoutTotalProgress(QObject *source)
{
    connectToProgressIndicatorInternal(source, SLOT(startWithoutTotalProgress(QVariant)));
}

void MainWindow::connectCancelerAndSuspender(BaseTreeView *view)
{
    view->canceler = {commandProgressIndicator, QByteArrayLiteral("2cancelRequested()")};
    view->suspender = {commandProgressIndicator, QByteArrayLiteral("2suspendChangeRequested(bool)")};
}

void MainWindow::connectCancelerAndSuspender(AbstractCommandButton *button)
{
    button->canceller = commandProgressIndicator;
    button->cancelSignal = SIGNAL(cancelRequested());
    button->suspender = commandProgressIndicator;
    button->suspendSignal = SIGNAL(suspendChangeRequested(bool));
}

void MainWindow::showError(comm::CommandErrorCode::T newError, QString showMsg)
{
    MessageDialog::request(newError, QVariant(showMsg));
}

void MainWindow::setLock(bool locked)
{
    m_closeLock = locked;
}

void MainWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi(this);
}

void MainWindow::closeWithoutQuestions()
{
    const QScopedValueRollback<bool> unasked(m_closeUnasked, true);
    close();
}

void MainWindow::commitSession(QSessionManager &manager)
{
    // Nothing tells a checkpoint from a logout here: the save keeps what a quit keeps and
    // ends nothing. A logout's end, when it comes, is the manager's Die.
    saveWindowPlaces();
    // Asked as Quit asks; an answer that would keep the window open stops the logout. A
    // command in progress goes on: the Die cancels it, as every quit does.
    if (manager.allowsInteraction() && !closeAnsweredForSession())
        manager.cancel();
}

bool MainWindow::closeAnsweredForSession()
{
    if (m_closeLock)
        return false;
    if (treeViewPackageContents->hasUnsavedChanges()) {
        const QMessageBox::StandardButton answer
                = MessageDialog::askForSession(MessageDialog::packageSaveQuestion(),
                                               QMessageBox::Yes | QMessageBox::No
                                                       | QMessageBox::Cancel,
                                               QMessageBox::Cancel);
        if (answer == QMessageBox::Yes) {
            if (!treeViewPackageContents->saveForSession())
                return false;
        } else if (answer != QMessageBox::No) {
            return false;
        }
    }
    return !commandProgressIndicator->isVisible()
            || MessageDialog::askForSession(MessageDialog::exitQuestion(),
                                            QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
}

void MainWindow::askToClose()
{
    // One series of questions at a time: a second close meanwhile has its answer coming.
    if (m_closeAsking)
        return;
    m_closeAsking = true;
    // Each answer is taken from the main loop; the close comes once the last is Yes.
    const auto close = [this](bool yes) {
        m_closeAsking = false;
        if (yes && !m_closeLock)
            closeWithoutQuestions();
    };
    treeViewPackageContents->confirmModifiedPackageSave([this, close](bool go) {
        if (go && commandProgressIndicator->isVisible())
            MessageDialog::confirmExitAppOnProcessing(this, close);
        else
            close(go);
    });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    // Nobody answers at a quit signal or the session manager's Die.
    if (m_closeLock) {
        event->ignore();
        return;
    }
    if (!m_closeUnasked
        && (treeViewPackageContents->hasUnsavedChanges() || commandProgressIndicator->isVisible())) {
        // Asked, not waited in: the window closes once the answers say so.
        event->ignore();
        askToClose();
        return;
    }
    const bool processing = commandProgressIndicator->isVisible();
    // Closing from here: nothing put off runs any more, neither the attempt the strip's
    // hide at the close would start nor one the timer has due.
    m_closing = true;
    m_startupWait.end();
    m_reconnectTimer->stop();
    disconnect(commandProgressIndicator, SIGNAL(hided()), this, SLOT(challengeReconnect()));
    if (processing)
        commandProgressIndicator->requestCancelWithoutConfirm();
    // Also what the strip does not show yet: a command taken or queued just before.
    if (m_communicator) {
        // Before the MIDI service goes: a search under way stops at its next pair.
        m_communicator->endReopen();
        m_communicator->cancelAll();
    }
    event->accept();
    // Before any other window closes: a torn-off tab's window closed docks its page.
    saveWindowPlaces();
    QApplication::closeAllWindows();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // A close of the splash while the start waits (the user's Alt+F4) is a quit: the
    // window's own, which ends the start's wait and its search, keeps the last edit and
    // closes the splash. Alone, the splash's close would end the loop with the start
    // half-done. The start's end and the window's close close it as they do.
    if (watched == m_splash && event->type() == QEvent::Close && !m_placed && !m_closing) {
        event->ignore();
        // Outside the splash's own close.
        QMetaObject::invokeMethod(this, &MainWindow::closeWithoutQuestions, Qt::QueuedConnection);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::saveWindowPlaces()
{
    // A session manager's first save comes while the window is built.
    if (!m_placed)
        return;
    Settings *settings = Settings::get();
    if (!isMaximized())
        settings->m_windowGeometry = geometry();
    // One write, on the settings' worker after the connection's records: a close on a
    // home slow to flush never waits for it.
    settings->savePlaces(tabPlaces());
}

QList<etc::DetachableTabSettings> MainWindow::tabPlaces() const
{
    QList<etc::DetachableTabSettings> places;
    for (DetachableTabWidget *tabs : qAsConst(DetachableTabWidget::s_allList)) {
        for (int i = 0; i < tabs->count(); ++i) {
            etc::DetachableTabSettings tab;
            tab.id = tabs->settingsKey(i);
            tab.detached = tabs->isDetached(i);
            QWidget *page = tabs->getWidget(i);
            QWidget *shown = page && tab.detached ? page->window() : page;
            if (shown) {
                tab.geometry = shown->geometry();
                tab.maximized = shown->isMaximized();
            }
            places << tab;
        }
    }
    // A tab its owner took out (a tone type without it) closed its window: it comes back
    // at the next start in the page, where its geometry stays as last stored. Another
    // widget under the same key that still shows the tab says where it is.
    QSet<QString> keys;
    for (const etc::DetachableTabSettings &tab : qAsConst(places))
        keys.insert(tab.id);
    for (DetachableTabWidget *tabs : qAsConst(DetachableTabWidget::s_allList)) {
        for (const QString &key : tabs->removedPageKeys()) {
            if (keys.contains(key))
                continue;
            keys.insert(key);
            etc::DetachableTabSettings tab;
            tab.id = key;
            places << tab;
        }
    }
    return places;
}

} // namespace gui
} // namespace lodge
} // namespace nuv
