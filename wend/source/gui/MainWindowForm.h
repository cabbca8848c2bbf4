#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace nuv {
namespace lodge {
namespace gui {
class CommandProgressIndicator;
class PreferenceWidget;
class ReloadButton;
class TrashLabel;
} // namespace gui
} // namespace lodge
} // namespace nuv

// The main window's widget tree: the mode bar, the stack of mode pages with the command
// strip under it, and the menu bar. The data-transfer, package, card, phrase and
// parameter-edit pages are placeholders of the right names until their views exist;
// the keyboard-side widgets, labels and tool buttons the window drives are in place.
class Ui_MainWindow
{
public:
    QWidget *centralWidget;
    QHBoxLayout *horizontalLayout;
    QWidget *widget_4;
    QVBoxLayout *verticalLayout_3;
    QFrame *frameModeChanger;
    QVBoxLayout *verticalLayout;
    QToolButton *toolButtonParameterEdit;
    QToolButton *toolButtonPackageEdit;
    QToolButton *toolButtonPreference;
    QWidget *widget_2;
    QVBoxLayout *verticalLayout_2;
    QStackedWidget *stackedWidget;
    nuv::lodge::gui::CommandProgressIndicator *commandProgressIndicator;
    QMenuBar *menuBar;

    // Transfer page.
    QWidget *pageTransfer;
    nuv::lodge::gui::ReloadButton *transferReloadButton;
    nuv::lodge::gui::TrashLabel *transferTrashLabel;
    QLabel *label;
    QWidget *widgetTransferKeyboard;
    QLabel *transferKeyboardIcon;
    QLabel *labelKeyboardName;
    QProgressBar *keyboardProgressBar;

    // Backup page.
    QWidget *pageBackup;
    nuv::lodge::gui::ReloadButton *backupReloadButton;
    nuv::lodge::gui::TrashLabel *backupTrashLabel;
    QLabel *label_2;
    QWidget *widgetBackupSendReceive;
    QLabel *label_6;
    QToolButton *saveBackupPushButton;
    QToolButton *loadBackupPushButton;
    QWidget *widgetBackupKeyboard;
    QLabel *labelBackupKeyboardName;

    // Package edit page.
    QWidget *pagePackageEdit;
    QToolButton *packageNewButton;
    QToolButton *packageOpenButton;
    QToolButton *packageSaveButton;
    QToolButton *packageEditReloadButton;
    nuv::lodge::gui::TrashLabel *packageEditTrashLabel;
    QLabel *label_5;
    QProgressBar *packageProgressBar;
    QTabWidget *tabWidgetPackage;
    QWidget *tabPackageCurrent;
    QWidget *tabPackageAll;

    // Package transfer page.
    QWidget *pagePackageTransfer;
    nuv::lodge::gui::ReloadButton *packageTransferReloadButton;
    nuv::lodge::gui::TrashLabel *packageTransferTrashLabel;
    QLabel *label_69;
    QWidget *widgetPackageTransferSend;
    QLabel *label_9;
    QToolButton *sendPackageButton;
    QWidget *widgetPackageTransferKeyboard;
    QLabel *labelPackageKeyboardName;

    QWidget *pageUserWave;
    QWidget *pageAudio;
    QWidget *pagePhraseConvert;
    QWidget *pageParameterEditor;
    nuv::lodge::gui::PreferenceWidget *pagePreference;
    QWidget *pageForCheck;
    QWidget *pageForMultiple;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};

namespace Ui {
class MainWindow : public Ui_MainWindow
{
};
} // namespace Ui
