#pragma once

#include "CommandResults.h"
#include "MainWindowForm.h"
#include "Settings.h"
#include "WaitingNotifierWindow.h"
#include "Owner.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <memory>

class QSessionManager;

namespace nuv::velk::data {
class AreaSwitchLinkAdapter;
}

namespace nuv {
namespace lodge {
namespace comm {
class KeyboardCommunicator;
}
namespace data {
class KeyboardInfo;
}
namespace gui {

class AbstractCommandButton;
class BaseTreeView;
class DataReplaceUserConfirmChecker;
class SplashWindow;

// The application's one window: builds and wires every page, keeps the connection to
// the keyboard, switches the mode pages and closes in order.
class MainWindow : public QMainWindow, public Ui::MainWindow
{
    Q_OBJECT

public:
    enum InitalizePhase { Phase0 = 0, Phase1 = 1, Phase2 = 2 };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    static MainWindow *s_mainWindow;

    void setProgressToSplash(InitalizePhase phase, double x);
    void moveToInsideOfScreen(QWidget *window) const;
    void setLock(bool locked);
    // The close of a quit nobody is there to answer (a quit signal): what the user's
    // close keeps is kept, no box asks, a command in progress is cancelled.
    void closeWithoutQuestions();
    bool isLocked() const { return m_closeLock; }
    bool isKeyboardConnected() const { return m_connected; }
    // Whether the start is over: the first connection's result came and the pages were
    // made for it (started()).
    bool isStarted() const { return m_placed; }
    int retryCount() const { return m_retryCount; }
    // The retry series' wait before each attempt. A test lengthens it to tell an attempt
    // of another road from the series'.
    void setRetryInterval(int milliseconds) { m_retryInterval = milliseconds; }
    SplashWindow *splash() const { return m_splash; }

    void reconnectFailedAction();
    void reconnectByTimer(int milliseconds);
    void changeCommunicationWidgetsEnabled(bool enabled);
    void connectToProgressIndicator(QObject *source);
    void connectToProgressIndicatorWithoutTotalProgress(QObject *source);
    void connectToProgressIndicatorInternal(QObject *source, const char *startSlot);
    void connectCancelerAndSuspender(BaseTreeView *view);
    void connectCancelerAndSuspender(AbstractCommandButton *button);
    DataReplaceUserConfirmChecker *replaceChecker() const { return m_replaceChecker; }

    static QString disconnectedMarker() { return QStringLiteral("<Disconnected>"); }
    static QString applicationTitle() { return QStringLiteral("KAVRO Brimlet for HV-K"); }

Q_SIGNALS:
    void constructed();
    void transferModeTransitioned();
    void backupModeTransitioned();
    void packageEditModeTransitioned();
    void packageTransferModeTransitioned();
    void phraseConvertModeTransitioned();
    void userWaveConvertModeTransitioned();
    void audioModeTransitioned();
    void parameterEditModeTransitioned();
    void preferenceModeTransitioned();
    void appInitializeFinished();
    // The start is over; the window may be shown.
    void started();
    void midiDeviceConnectionSucceeded();
    void midiDeviceConnectionFailed();

public Q_SLOTS:
    void showError(nuv::lodge::comm::CommandErrorCode::T newError, QString showMsg);
    void reconnect(bool = true);
    void reconnectResult(QString modelName);
    void on_aboutQtButton_clicked();
    void on_stackedWidget_currentChanged(int index);
    void emitModeTransitionedSignal(QWidget *page);
    void reconnectByReloadButton();
    void challengeReconnect();
    void devicePluggedEvent();
    void deviceUnpluggedEvent();
    void enableBackupMode();
    void disableBackupMode();
    void enablePackageTransferMode();
    void disablePackageTransferMode();
    void enableModeChange();
    void disableModeChange();
    void setNormalTextToKeyboardProgressBar();
    void setErrorTextToKeyoardProgressBar();
    void onClickModeButton();
    void slotParameterEditorInitializeProgress(double x);
    void selectPrefTab();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The session manager's save request, a checkpoint or a logout alike: closes nothing.
    void commitSession(QSessionManager &manager);
    // The window's place, and each tab's torn-off state and the place of its window, as
    // they are now.
    void saveWindowPlaces();
    QList<etc::DetachableTabSettings> tabPlaces() const;
    // The questions of a close the user can answer; false if one keeps the window open.
    // The session manager's questions, answered before its save request returns.
    bool closeAnsweredForSession();
    // Quit's questions, shown and not waited in; the window closes at the last Yes.
    void askToClose();
    void startReconnectTimer(int milliseconds);
    void deferToIndicatorHidden();
    void checkStillConnected();
    // The connection's reads, queued: the model name, then its revision, whose answer
    // decides the connection (connectionResult()). Each is the attempt's: an answer for
    // one that a later attempt or a disconnection has ended is dropped on its way.
    void beginModelNameGetting();
    // After an attempt that found no keyboard, or one that fell silent as it was asked:
    // the next one of the timer's series, or a series begun while ports named as the
    // keyboard's are listed.
    void retryFailedAttempt(bool timerAttempt);
    void beginRevisionGetting(const QString &name);
    // The end of a reconnection's search or open, made with the choice given, on this
    // thread: what follows it, unless the choice has changed meanwhile.
    void deviceReopened(bool search, const QString &in, const QString &out, bool timerAttempt,
                        bool opened);
    // False once four attempts in a row found the keyboard busy, or at a close.
    bool askRevisionAgainLater();
    // `model` is null for a keyboard not found or of an unknown model or revision.
    void connectionResult(const QString &name, data::KeyboardInfo *model, unsigned int revision);
    // The first connection's result, or its request dropped: the start goes on.
    void firstResultCame();
    // The part of the start made for the connection's result.
    void finishStartup();

    bool m_connected = false;
    QTimer *m_reconnectTimer;
    int m_retryCount = 0;
    int m_retryInterval = 3000;
    bool m_timerAttempt = false;
    // Whether the attempt whose model name is asked was the timer's.
    bool m_modelNameByTimer = false;
    // An attempt asked for while a search ran (a plug, the timer, the preferences): made
    // once that search has found no keyboard.
    bool m_attemptAfterSearch = false;
    QPointer<SplashWindow> m_splash;
    bool m_firstResult = false;
    // The start's wait for the first connection's result; a close ends it.
    etc::Owner m_startupWait;
    etc::Owner::Ticket m_startupResult;
    bool m_closeLock = false;
    bool m_closeUnasked = false;
    bool m_closeAsking = false;
    // Set once a close is under way that nothing stops any more.
    bool m_closing = false;
    // Set once the start has put the window and the torn-off tabs where they were.
    bool m_placed = false;
    // Connection attempts whose revision read found the keyboard busy, in a row.
    int m_revisionRetries = 0;
    // The connection attempt under way: the next one and a disconnection end it, and what
    // its search and reads still bring is dropped.
    etc::Owner m_connectionAttempt;
    comm::KeyboardCommunicator *m_communicator = nullptr;
    DataReplaceUserConfirmChecker *m_replaceChecker = nullptr;
    std::unique_ptr<velk::data::AreaSwitchLinkAdapter> m_areaSwitchLink;
};

} // namespace gui
} // namespace lodge
} // namespace nuv
