/*
 * Holds the pointers through which window code reaches its widgets, grouped by the page they
 * belong to. The members have no initializers and the class has no constructor or destructor, so a
 * pointer means nothing until it has been assigned, and destroying the form object deletes no
 * widget. By Qt's form convention setupUi fills the pointers, so it has to run before a member is
 * used, and retranslateUi works on widgets that already exist.
 */
#pragma once

#include <QWidget>

// Forward declarations are enough because the form stores pointers; code that calls into one of
// these classes includes that class's own header.
class QFrame;
class QHBoxLayout;
class QLabel;
class QMainWindow;
class QMenuBar;
class QProgressBar;
class QStackedWidget;
class QTabWidget;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace nuv::rula::gui {
// Declared apart from the other custom widgets because it lives in a different namespace.
class ParameterEditorRootWidget;
}

namespace nuv {
namespace lodge {
namespace gui {
class CommandProgressIndicator;
class DataCategoryComboBox;
class DataCategoryComboBoxForPackage;
class DataPackageAllContentsTreeView;
class DataPackageContentsTreeView;
class DataPackageFileTreeView;
class KeyboardEntiretyLabel;
class KeyboardTreeView;
class PackageDataSendButton;
class PcTreeView;
class PhraseConverterWidget;
class PreferenceWidget;
class ReloadButton;
class TrashLabel;
} // namespace gui
} // namespace lodge
} // namespace nuv

// The main window's widget tree: the mode bar, the stack of mode pages with the command
// strip under it, and the menu bar. The card, phrase and parameter-edit pages and the
// keyboard and package-contents lists are placeholders of the right names until their
// views exist.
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
    QWidget *widget_9;
    nuv::lodge::gui::DataCategoryComboBox *comboBoxNormal;
    QWidget *widget;
    QLabel *label_14;
    // The transfer, backup and package edit pages share this view type; the package transfer page
    // has a DataPackageFileTreeView instead.
    nuv::lodge::gui::PcTreeView *pcTreeView;
    nuv::lodge::gui::ReloadButton *transferReloadButton;
    nuv::lodge::gui::TrashLabel *transferTrashLabel;
    QLabel *label;
    QWidget *widgetTransferKeyboard;
    QLabel *transferKeyboardIcon;
    QLabel *labelKeyboardName;
    QProgressBar *keyboardProgressBar;
    nuv::lodge::gui::KeyboardTreeView *keyboardTreeView;

    // Backup page.
    QWidget *pageBackup;
    nuv::lodge::gui::ReloadButton *backupReloadButton;
    nuv::lodge::gui::TrashLabel *backupTrashLabel;
    QWidget *widget_13;
    QLabel *label_16;
    QLabel *label_2;
    nuv::lodge::gui::PcTreeView *pcBackupFileTreeView;
    QWidget *widgetBackupSendReceive;
    QLabel *label_6;
    QToolButton *saveBackupPushButton;
    QToolButton *loadBackupPushButton;
    QWidget *widgetBackupKeyboard;
    QLabel *label_45;
    QFrame *frameBackupKeyboard;
    QWidget *widget_15;
    QLabel *labelBackupKeyboardName;
    // Backup and package transfer show the keyboard as one label of this type, where the transfer
    // page has a KeyboardTreeView.
    nuv::lodge::gui::KeyboardEntiretyLabel *backupDataKeyboardLabel;

    // Package edit page.
    QWidget *pagePackageEdit;
    QWidget *widget_10;
    nuv::lodge::gui::DataCategoryComboBoxForPackage *comboBoxPackage;
    QSplitter *splitter_2;
    QWidget *widget_3;
    QLabel *label_17;
    QLabel *label_3;
    nuv::lodge::gui::PcTreeView *treeViewPackageEditPcFile;
    QWidget *widget_5;
    QLabel *label_19;
    QToolButton *packageNewButton;
    QToolButton *packageOpenButton;
    QToolButton *packageSaveButton;
    // A plain tool button, unlike the ReloadButton of the other three pages that reload, so code
    // written against ReloadButton does not accept it.
    QToolButton *packageEditReloadButton;
    nuv::lodge::gui::TrashLabel *packageEditTrashLabel;
    QLabel *label_5;
    QProgressBar *packageProgressBar;
    // The two tabs hold views of different classes, so code acting on the current tab must first
    // find out which one is in front.
    QTabWidget *tabWidgetPackage;
    QWidget *tabPackageCurrent;
    nuv::lodge::gui::DataPackageContentsTreeView *treeViewPackageContents;
    QWidget *tabPackageAll;
    nuv::lodge::gui::DataPackageAllContentsTreeView *treeViewPackageAllContents;

    // Package transfer page.
    QWidget *pagePackageTransfer;
    nuv::lodge::gui::ReloadButton *packageTransferReloadButton;
    nuv::lodge::gui::TrashLabel *packageTransferTrashLabel;
    QWidget *widget_39;
    QLabel *label_70;
    QLabel *label_69;
    nuv::lodge::gui::DataPackageFileTreeView *dataPackageFileTreeView;
    QWidget *widgetPackageTransferSend;
    QLabel *label_9;
    nuv::lodge::gui::PackageDataSendButton *sendPackageButton;
    QWidget *widgetPackageTransferKeyboard;
    QLabel *label_73;
    QFrame *frame_16;
    QWidget *widget_14;
    QLabel *labelPackageKeyboardName;
    nuv::lodge::gui::KeyboardEntiretyLabel *packageDataKeyboardLabel;

    QWidget *pageUserWave;
    QWidget *pageAudio;
    // This page and the two after it keep their own class in the pointer type, so callers reach
    // the page's interface without a cast.
    nuv::lodge::gui::PhraseConverterWidget *pagePhraseConvert;
    nuv::rula::gui::ParameterEditorRootWidget *pageParameterEditor;
    nuv::lodge::gui::PreferenceWidget *pagePreference;
    QWidget *pageForCheck;
    QWidget *pageForMultiple;

    void setupUi(QMainWindow *window);
    void retranslateUi(QMainWindow *window);
};

namespace Ui {
// A real derived class and not an alias, so that a header can forward declare Ui::MainWindow and
// hold a pointer to it without including this form.
class MainWindow : public Ui_MainWindow
{
};
} // namespace Ui
