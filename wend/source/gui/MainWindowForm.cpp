/*
 * Builds the widget tree of the main window in code and fills in its translatable text. setupUi
 * puts a column of mode buttons beside a stacked widget and adds the pages to that stack one by
 * one, using the small helpers before it to create, name and configure the controls that pages
 * have in common. Member pointers keep the results for other code, while Qt's parent tree owns the
 * widgets. Text is set separately in retranslateUi, which goes through those members and so can
 * run only after they are filled; setupUi calls it near its end, before slots are connected by
 * object name.
 */
#include "MainWindowForm.h"

#include "CardAudioWidget.h"
#include "CommandProgressIndicator.h"
#include "DataCategoryComboBox.h"
#include "DataPackageContentsTreeView.h"
#include "DataPackageTreeViews.h"
#include "KeyboardEntiretyLabel.h"
#include "KeyboardTreeView.h"
#include "LocalTreeView.h"
#include "ParameterEditorRootWidget.h"
#include "PackageDataSendButton.h"
#include "PhraseConverterWidget.h"
#include "PreferenceWidget.h"
#include "ScalableIcon.h"
#include "SharedWidgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Looks the text up under the context "MainWindow". The translation files must use that same
// context, since Qt hands back the source text unchanged when it finds no entry.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Appends an empty page to the stack. The widget starts without a parent because addWidget
// reparents it, and its index is simply the number of pages added before it, so the order of calls
// decides the numbering.
QWidget *page(QStackedWidget *stack, const char *name)
{
    auto *w = new QWidget();
    w->setObjectName(QString::fromLatin1(name));
    stack->addWidget(w);
    return w;
}

// Makes one entry of the mode column. The text is left empty here and comes from retranslateUi.
QToolButton *modeButton(QWidget *parent, QLayout *layout, const char *name, const char *icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    // Auto-exclusive buttons form a group with their siblings, so buttons that should switch each
    // other off must be given the same parent.
    button->setAutoExclusive(true);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(24, 24));
    nuv::lodge::gui::setScalableIcon(button, QString::fromLatin1(icon));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(button);
    return button;
}

// Creates a widget of any type that can be built from a parent pointer alone, and names it. The
// object name matters beyond debugging: connectSlotsByName finds children by it, so renaming one
// can silently drop a connection. The parent may be null if a layout helper or container adopts
// the widget afterwards.
template<typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Returns the button it was given so that calls can be chained. The result has the base type
// QToolButton, so a subclass pointer has to be stored in its member first and passed in
// afterwards.
QToolButton *pageToolButton(QToolButton *button, const char *icon)
{
    button->setMinimumSize(34, 34);
    button->setIconSize(QSize(24, 24));
    nuv::lodge::gui::setScalableIcon(button, QString::fromLatin1(icon));
    return button;
}

void setupReloadButton(QToolButton *button)
{
    pageToolButton(button, ":/images/reload");
}

// Turns a label into a drop target of the same 34 by 34 size as the page tool buttons beside it.
// Without setAcceptDrops, Qt would deliver no drag or drop events to it.
void setupTrashLabel(QLabel *label)
{
    label->setAcceptDrops(true);
    label->setScaledContents(true);
    label->setFixedSize(34, 34);
}

// Creates a bar whose value reads directly as a percentage, because the range is 0 to 100. The
// value passed in is only what it shows until something sets another one: 50 together with the
// format from retranslateUi reads "50% used".
QProgressBar *memoryBar(QWidget *parent, const char *name, int value)
{
    auto *bar = named<QProgressBar>(parent, name);
    bar->setMinimumHeight(20);
    bar->setRange(0, 100);
    bar->setValue(value);
    bar->setAlignment(Qt::AlignCenter);
    return bar;
}

// The row of page tools above a page: a spacer, then the given widgets.
QFrame *toolRow(QWidget *parent, const char *name, std::initializer_list<QWidget *> tools)
{
    auto *frame = named<QFrame>(parent, name);
    auto *layout = new QHBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer takes up the spare width, which pushes the tools to the right edge in
    // the order of the list.
    layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget *tool : tools) {
        // The tools are created without a parent, and this is where they get their owner. A tool
        // left out of the list would belong to nobody and never appear on the page.
        tool->setParent(frame);
        layout->addWidget(tool);
    }
    return frame;
}

QLabel *picture(QWidget *parent, const char *name, const char *path)
{
    auto *label = named<QLabel>(parent, name);
    label->setPixmap(QPixmap(QString::fromLatin1(path)));
    return label;
}

// Installs the new layout on the holder straight away. A widget can have just one layout, so the
// holder must not have one already.
QGridLayout *grid(QWidget *holder, const char *name)
{
    auto *layout = new QGridLayout(holder);
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// The settings every data list shares; the computer-side lists also sort.
void listSettings(QTreeView *view, bool sorted)
{
    // Lists act both as a source and as a target of drags, so data can be dragged out of them and
    // dropped onto them.
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setAlternatingRowColors(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Hiding the root decoration and switching off expansion makes the tree view behave as a flat
    // list.
    view->setRootIsDecorated(false);
    // Lets the view measure one row and reuse that height for the rest, which is quicker for long
    // lists but only right while the rows are equally high.
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    // Turning sorting on also makes the header clickable and sorts at once by the header's current
    // column. With false, the rows stay in the order of the model.
    view->setSortingEnabled(sorted);
    view->header()->setStretchLastSection(false);
}

void categoryBoxSettings(QComboBox *box)
{
    box->setFixedHeight(24);
    box->setIconSize(QSize(20, 20));
}

// A titled file list: the pc picture and the title above the list.
template<typename View>
View *fileList(QWidget *holder, const char *layoutName, QLabel *&icon, const char *iconName,
               QLabel *&title, const char *titleName, const char *viewName)
{
    // Builds the list inside the holder and returns the view. The picture and the title go back
    // through the reference parameters, so the caller's members are set by this call and must not
    // be used before it.
    QGridLayout *layout = grid(holder, layoutName);
    icon = picture(holder, iconName, ":/images/pc.png");
    title = named<QLabel>(holder, titleName);
    auto *view = named<View>(holder, viewName);
    // The view has to be a kind of QTreeView for this call, which limits the types that can be
    // used for View.
    listSettings(view, true);
    layout->addWidget(icon, 0, 0);
    layout->addWidget(title, 0, 1);
    // The list spans three columns although only two hold something above it. The third is empty
    // and, by the stretch set next, takes the spare width, so the picture and title stay together
    // at the left.
    layout->addWidget(view, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    return view;
}

// The boxed whole-keyboard picture with the keyboard name above it.
nuv::lodge::gui::KeyboardEntiretyLabel *keyboardBox(QFrame *frame, const char *layoutName,
                                                  QWidget *&nameHolder, const char *holderName,
                                                  QLabel *&nameLabel, const char *nameLabelName,
                                                  const char *labelName)
{
    // Fills a frame that the caller has already created. The name holder and the name label are
    // handed back through references, and the picture label is the return value, so one call sets
    // three members.
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    QGridLayout *layout = grid(frame, layoutName);
    nameHolder = named<QWidget>(frame, holderName);
    auto *nameLayout = new QVBoxLayout(nameHolder);
    // A fixed gap of 10 pixels above the keyboard name.
    nameLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));
    nameLabel = named<QLabel>(nameHolder, nameLabelName);
    nameLabel->setAlignment(Qt::AlignCenter);
    nameLayout->addWidget(nameLabel);
    auto *label = named<nuv::lodge::gui::KeyboardEntiretyLabel>(frame, labelName);
    // Makes the picture a drop target, so files can be dropped on the keyboard itself.
    label->setAcceptDrops(true);
    label->setPixmap(QPixmap(QStringLiteral(":/images/kbdbig_635.png")));
    label->setMinimumSize(250, 96);
    layout->addWidget(nameHolder, 0, 0, 1, 3);
    // Equal expanding spacers in columns 0 and 2 keep the picture centred however wide the frame
    // gets.
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    layout->addWidget(label, 1, 1);
    layout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    // Takes the spare height below the picture, so the name and picture stay at the top of the
    // frame.
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
    return label;
}

} // namespace

// Creates everything once for the given window. The order is the outer frame, the pages, the tab
// order, the text and finally the slot connections, and each of the later steps relies on widgets
// made in the earlier ones.
void Ui_MainWindow::setupUi(QMainWindow *window)
{
    using namespace nuv::lodge::gui;
    // A name that the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(702, 504);
    window->setMinimumSize(640, 480);
    window->setIconSize(QSize(32, 32));
    window->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    centralWidget = named<QWidget>(window, "centralWidget");
    horizontalLayout = new QHBoxLayout(centralWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(4);
    horizontalLayout->setContentsMargins(6, 6, 6, 6);

    widget_4 = named<QWidget>(centralWidget, "widget_4");
    verticalLayout_3 = new QVBoxLayout(widget_4);
    verticalLayout_3->setSpacing(6);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    // The three mode buttons share this frame as their parent, which is what makes them exclude
    // one another.
    frameModeChanger = named<QFrame>(widget_4, "frameModeChanger");
    frameModeChanger->setFrameShape(QFrame::NoFrame);
    frameModeChanger->setFrameShadow(QFrame::Sunken);
    verticalLayout = new QVBoxLayout(frameModeChanger);
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    toolButtonParameterEdit
            = modeButton(frameModeChanger, verticalLayout, "toolButtonParameterEdit",
                         ":/images/mode_parameteredit");
    toolButtonPackageEdit = modeButton(frameModeChanger, verticalLayout, "toolButtonPackageEdit",
                                       ":/images/tab_packageedit");
    toolButtonPreference = modeButton(frameModeChanger, verticalLayout, "toolButtonPreference",
                                      ":/images/tab_preference");
    verticalLayout_3->addWidget(frameModeChanger);
    // Absorbs the height left under the buttons, so they stay together at the top of the column.
    verticalLayout_3->addItem(
            new QSpacerItem(20, 424, QSizePolicy::Minimum, QSizePolicy::Expanding));
    horizontalLayout->addWidget(widget_4);

    widget_2 = named<QWidget>(centralWidget, "widget_2");
    verticalLayout_2 = new QVBoxLayout(widget_2);
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    stackedWidget = named<QStackedWidget>(widget_2, "stackedWidget");
    stackedWidget->setMinimumHeight(32);
    stackedWidget->setFrameShadow(QFrame::Sunken);
    stackedWidget->setProperty("documentMode", true);
    stackedWidget->setProperty("movable", true);
    verticalLayout_2->addWidget(stackedWidget);
    // Sits below the stack rather than inside a page, so switching pages does not hide it.
    commandProgressIndicator
            = named<CommandProgressIndicator>(widget_2, "commandProgressIndicator");
    verticalLayout_2->addWidget(commandProgressIndicator);
    // Only this side has a stretch factor, so widening the window enlarges the pages and not the
    // mode column.
    horizontalLayout->addWidget(widget_2, 1);
    window->setCentralWidget(centralWidget);

    menuBar = named<QMenuBar>(window, "menuBar");
    window->setMenuBar(menuBar);

    // First page added, so it has index 0, the one selected at the end of this function. The pages
    // that follow are numbered in the order they are added, up to pageForMultiple at 10; inserting
    // one in between shifts those after it.
    pageTransfer = page(stackedWidget, "pageTransfer");
    {
        // This local variable hides the helper function of the same name for the rest of the
        // block, which is why the helper is called as ::grid inside the page blocks.
        auto *grid = new QGridLayout(pageTransfer);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        widget_9 = named<QWidget>(pageTransfer, "widget_9");
        comboBoxNormal = named<DataCategoryComboBox>(widget_9, "comboBoxNormal");
        categoryBoxSettings(comboBoxNormal);
        ::grid(widget_9, "gridLayout_19")->addWidget(comboBoxNormal, 0, 0);
        grid->addWidget(widget_9, 0, 0);
        // Created without a parent because toolRow moves it into its frame. The same holds for the
        // tools of the other pages.
        transferReloadButton = named<ReloadButton>(nullptr, "transferReloadButton");
        setupReloadButton(transferReloadButton);
        transferTrashLabel = named<TrashLabel>(nullptr, "transferTrashLabel");
        setupTrashLabel(transferTrashLabel);
        transferTrashLabel->setLineWidth(1);
        grid->addWidget(
                toolRow(pageTransfer, "frame_2", {transferReloadButton, transferTrashLabel}), 0, 1);
        widget = named<QWidget>(pageTransfer, "widget");
        // This call also fills label_14 and label, which retranslateUi needs later.
        pcTreeView = fileList<PcTreeView>(widget, "gridLayout_3", label_14, "label_14", label,
                                          "label", "pcTreeView");
        // Row 1 of this page is left empty. With a spacing of 0 it takes no height, so the lists
        // follow directly below the tools.
        grid->addWidget(widget, 2, 0);
        widgetTransferKeyboard = named<QWidget>(pageTransfer, "widgetTransferKeyboard");
        auto *keyboard = new QGridLayout(widgetTransferKeyboard);
        keyboard->setContentsMargins(9, 0, 0, 0);
        transferKeyboardIcon = named<QLabel>(widgetTransferKeyboard, "transferKeyboardIcon");
        transferKeyboardIcon->setPixmap(QPixmap(QStringLiteral(":/images/keyboard_635.png")));
        labelKeyboardName = named<QLabel>(widgetTransferKeyboard, "labelKeyboardName");
        keyboardProgressBar = memoryBar(widgetTransferKeyboard, "keyboardProgressBar", 50);
        keyboard->addWidget(transferKeyboardIcon, 0, 0);
        keyboard->addWidget(labelKeyboardName, 0, 1);
        keyboard->addWidget(keyboardProgressBar, 0, 2);
        keyboardTreeView = named<KeyboardTreeView>(widgetTransferKeyboard, "keyboardTreeView");
        keyboardTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // The keyboard's list is not sorted, unlike the computer's list next to it, so its rows
        // keep the model's order.
        listSettings(keyboardTreeView, false);
        keyboard->addWidget(keyboardTreeView, 1, 0, 1, 3);
        // Gives the spare height to the list, leaving the icon, name and memory bar at their
        // natural height.
        keyboard->setRowStretch(1, 1);
        grid->addWidget(widgetTransferKeyboard, 2, 1);
    }

    pageBackup = page(stackedWidget, "pageBackup");
    {
        auto *grid = new QGridLayout(pageBackup);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        backupReloadButton = named<ReloadButton>(nullptr, "backupReloadButton");
        setupReloadButton(backupReloadButton);
        backupTrashLabel = named<TrashLabel>(nullptr, "backupTrashLabel");
        setupTrashLabel(backupTrashLabel);
        // Spans the three columns below it: the file list, the transfer buttons and the keyboard.
        grid->addWidget(toolRow(pageBackup, "frame_5", {backupReloadButton, backupTrashLabel}), 0,
                        0, 1, 3);
        widget_13 = named<QWidget>(pageBackup, "widget_13");
        pcBackupFileTreeView
                = fileList<PcTreeView>(widget_13, "gridLayout_23", label_16, "label_16", label_2,
                                       "label_2", "pcBackupFileTreeView");
        pcBackupFileTreeView->header()->setProperty("showSortIndicator", true);
        pcBackupFileTreeView->header()->setSortIndicatorShown(true);
        grid->addWidget(widget_13, 1, 0);
        widgetBackupSendReceive = named<QWidget>(pageBackup, "widgetBackupSendReceive");
        auto *buttons = new QVBoxLayout(widgetBackupSendReceive);
        label_6 = named<QLabel>(widgetBackupSendReceive, "label_6");
        // The arrows follow the page layout, with the computer's files at the left and the
        // keyboard at the right. The save button points left and its tool tip says "Receive",
        // while the load button points right and says "Send".
        saveBackupPushButton = named<QToolButton>(widgetBackupSendReceive, "saveBackupPushButton");
        pageToolButton(saveBackupPushButton, ":/images/left")->setFixedSize(34, 34);
        loadBackupPushButton = named<QToolButton>(widgetBackupSendReceive, "loadBackupPushButton");
        pageToolButton(loadBackupPushButton, ":/images/right")->setFixedSize(34, 34);
        buttons->addWidget(label_6);
        // Equal stretches before and after the pair keep the two buttons centred vertically, with
        // a gap of 40 pixels between them.
        buttons->addStretch();
        buttons->addWidget(saveBackupPushButton);
        buttons->addSpacing(40);
        buttons->addWidget(loadBackupPushButton);
        buttons->addStretch();
        grid->addWidget(widgetBackupSendReceive, 1, 1);
        widgetBackupKeyboard = named<QWidget>(pageBackup, "widgetBackupKeyboard");
        QGridLayout *keyboard = ::grid(widgetBackupKeyboard, "gridLayout_46");
        label_45 = picture(widgetBackupKeyboard, "label_45", ":/images/spacer_v24.png");
        frameBackupKeyboard = named<QFrame>(widgetBackupKeyboard, "frameBackupKeyboard");
        // Sets widget_15 and labelBackupKeyboardName as well as the returned picture label.
        backupDataKeyboardLabel
                = keyboardBox(frameBackupKeyboard, "gridLayout_26", widget_15, "widget_15",
                              labelBackupKeyboardName, "labelBackupKeyboardName",
                              "backupDataKeyboardLabel");
        keyboard->addWidget(label_45, 0, 0);
        keyboard->addWidget(frameBackupKeyboard, 1, 0);
        grid->addWidget(widgetBackupKeyboard, 1, 2);
    }

    pagePackageEdit = page(stackedWidget, "pagePackageEdit");
    {
        auto *grid = new QGridLayout(pagePackageEdit);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        widget_10 = named<QWidget>(pagePackageEdit, "widget_10");
        comboBoxPackage = named<DataCategoryComboBoxForPackage>(widget_10, "comboBoxPackage");
        categoryBoxSettings(comboBoxPackage);
        ::grid(widget_10, "gridLayout_22")->addWidget(comboBoxPackage, 0, 0);
        grid->addWidget(widget_10, 0, 0);
        packageNewButton = pageToolButton(named<QToolButton>(nullptr, "packageNewButton"),
                                          ":/images/package_new");
        packageOpenButton = pageToolButton(named<QToolButton>(nullptr, "packageOpenButton"),
                                           ":/images/package_open");
        packageSaveButton = pageToolButton(named<QToolButton>(nullptr, "packageSaveButton"),
                                           ":/images/savepackage");
        // A plain QToolButton here, while the other three pages use ReloadButton, so code that
        // handles all four has to go through the base class.
        packageEditReloadButton = named<QToolButton>(nullptr, "packageEditReloadButton");
        setupReloadButton(packageEditReloadButton);
        packageEditTrashLabel = named<TrashLabel>(nullptr, "packageEditTrashLabel");
        setupTrashLabel(packageEditTrashLabel);
        grid->addWidget(toolRow(pagePackageEdit, "frame_3",
                                {packageNewButton, packageOpenButton, packageSaveButton,
                                 packageEditReloadButton, packageEditTrashLabel}),
                        0, 1);
        splitter_2 = named<QSplitter>(pagePackageEdit, "splitter_2");
        splitter_2->setOrientation(Qt::Vertical);
        splitter_2->setHandleWidth(10);
        // Stops the user from dragging a pane down to nothing.
        splitter_2->setChildrenCollapsible(false);
        widget_3 = named<QWidget>(splitter_2, "widget_3");
        treeViewPackageEditPcFile
                = fileList<PcTreeView>(widget_3, "gridLayout_4", label_17, "label_17", label_3,
                                       "label_3", "treeViewPackageEditPcFile");
        splitter_2->addWidget(widget_3);
        grid->addWidget(splitter_2, 2, 0);
        widget_5 = named<QWidget>(pagePackageEdit, "widget_5");
        QGridLayout *inner = ::grid(widget_5, "gridLayout_13");
        label_19 = picture(widget_5, "label_19", ":/images/package.png");
        label_19->setMaximumSize(24, 24);
        label_5 = named<QLabel>(widget_5, "label_5");
        // The starting value of 24 is replaced by whatever sets the bar next; the height is then
        // fixed at 20.
        packageProgressBar = memoryBar(widget_5, "packageProgressBar", 24);
        packageProgressBar->setFixedHeight(20);
        tabWidgetPackage = named<QTabWidget>(widget_5, "tabWidgetPackage");
        // The tab pages need no parent, as addTab takes them over. Their titles are added empty
        // and filled in by retranslateUi.
        tabPackageCurrent = named<QWidget>(nullptr, "tabPackageCurrent");
        tabPackageAll = named<QWidget>(nullptr, "tabPackageAll");
        tabWidgetPackage->addTab(tabPackageCurrent, QString());
        tabWidgetPackage->addTab(tabPackageAll, QString());
        treeViewPackageContents = named<DataPackageContentsTreeView>(tabPackageCurrent,
                                                                     "treeViewPackageContents");
        treeViewPackageContents->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Unsorted, so the package contents appear in the order the model gives them.
        listSettings(treeViewPackageContents, false);
        treeViewPackageContents->header()->setSortIndicatorShown(false);
        auto *currentLayout = new QVBoxLayout(tabPackageCurrent);
        currentLayout->setContentsMargins(0, 0, 0, 0);
        currentLayout->addWidget(treeViewPackageContents);
        // Set up by hand instead of through listSettings because it differs: it can be dragged
        // from but takes no drops, allows no selection, and is not forced into a flat list.
        treeViewPackageAllContents
                = named<DataPackageAllContentsTreeView>(tabPackageAll, "treeViewPackageAllContents");
        treeViewPackageAllContents->setEditTriggers(QAbstractItemView::NoEditTriggers);
        treeViewPackageAllContents->setDragDropMode(QAbstractItemView::DragOnly);
        treeViewPackageAllContents->setAlternatingRowColors(true);
        treeViewPackageAllContents->setSelectionMode(QAbstractItemView::NoSelection);
        treeViewPackageAllContents->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        treeViewPackageAllContents->setUniformRowHeights(true);
        treeViewPackageAllContents->header()->setSortIndicatorShown(false);
        treeViewPackageAllContents->header()->setStretchLastSection(false);
        auto *allLayout = new QVBoxLayout(tabPackageAll);
        allLayout->setContentsMargins(0, 0, 0, 0);
        allLayout->addWidget(treeViewPackageAllContents);
        inner->addWidget(label_19, 0, 0);
        inner->addWidget(label_5, 0, 1);
        inner->addWidget(packageProgressBar, 0, 2);
        inner->addWidget(tabWidgetPackage, 1, 0, 1, 3);
        grid->addWidget(widget_5, 2, 1);
    }

    pagePackageTransfer = page(stackedWidget, "pagePackageTransfer");
    {
        auto *grid = new QGridLayout(pagePackageTransfer);
        grid->setSpacing(0);
        grid->setContentsMargins(0, 0, 0, 0);
        packageTransferReloadButton = named<ReloadButton>(nullptr, "packageTransferReloadButton");
        setupReloadButton(packageTransferReloadButton);
        packageTransferTrashLabel = named<TrashLabel>(nullptr, "packageTransferTrashLabel");
        setupTrashLabel(packageTransferTrashLabel);
        grid->addWidget(toolRow(pagePackageTransfer, "frame_15",
                                {packageTransferReloadButton, packageTransferTrashLabel}),
                        0, 0, 1, 3);
        widget_39 = named<QWidget>(pagePackageTransfer, "widget_39");
        // The same titled list as on the other pages, built with a different view class; label_70
        // and label_69 are set by the call.
        dataPackageFileTreeView = fileList<DataPackageFileTreeView>(
                widget_39, "gridLayout_78", label_70, "label_70", label_69, "label_69",
                "dataPackageFileTreeView");
        dataPackageFileTreeView->header()->setSortIndicatorShown(true);
        grid->addWidget(widget_39, 1, 0);
        widgetPackageTransferSend
                = named<QWidget>(pagePackageTransfer, "widgetPackageTransferSend");
        auto *send = new QVBoxLayout(widgetPackageTransferSend);
        label_9 = named<QLabel>(widgetPackageTransferSend, "label_9");
        sendPackageButton
                = named<PackageDataSendButton>(widgetPackageTransferSend, "sendPackageButton");
        pageToolButton(sendPackageButton, ":/images/right")->setFixedSize(34, 34);
        // Starts disabled, and nothing in this function or in retranslateUi enables it.
        sendPackageButton->setEnabled(false);
        send->addWidget(label_9);
        send->addStretch();
        send->addWidget(sendPackageButton);
        send->addStretch();
        grid->addWidget(widgetPackageTransferSend, 1, 1);
        widgetPackageTransferKeyboard
                = named<QWidget>(pagePackageTransfer, "widgetPackageTransferKeyboard");
        QGridLayout *keyboard = ::grid(widgetPackageTransferKeyboard, "gridLayout_80");
        label_73 = picture(widgetPackageTransferKeyboard, "label_73", ":/images/spacer_v24.png");
        frame_16 = named<QFrame>(widgetPackageTransferKeyboard, "frame_16");
        packageDataKeyboardLabel
                = keyboardBox(frame_16, "gridLayout_81", widget_14, "widget_14",
                              labelPackageKeyboardName, "labelPackageKeyboardName",
                              "packageDataKeyboardLabel");
        // The one file the picture takes: a package, which is then sent whole.
        packageDataKeyboardLabel->acceptedExtension = QStringLiteral(".ZPK");
        keyboard->addWidget(label_73, 0, 0);
        keyboard->addWidget(frame_16, 1, 0);
        grid->addWidget(widgetPackageTransferKeyboard, 1, 2);
    }

    // Added with no content of its own here, but it still takes up index 4.
    pageUserWave = page(stackedWidget, "pageUserWave");
    // Reached by no mode button: its card is read when it first shows.
    pageAudio = new CardAudioWidget(nullptr, CardAudioWidget::FirstLoad::WhenShown);
    pageAudio->setObjectName(QStringLiteral("pageAudio"));
    stackedWidget->addWidget(pageAudio);
    // This page and the ones like it build their own contents in their constructors, so they
    // bypass page() and are named and added by hand. The null parent is replaced when addWidget
    // takes ownership.
    pagePhraseConvert = new PhraseConverterWidget(nullptr);
    pagePhraseConvert->setObjectName(QStringLiteral("pagePhraseConvert"));
    stackedWidget->addWidget(pagePhraseConvert);
    pageParameterEditor = new nuv::rula::gui::ParameterEditorRootWidget(nullptr);
    pageParameterEditor->setObjectName(QStringLiteral("pageParameterEditor"));
    stackedWidget->addWidget(pageParameterEditor);
    pagePreference = new PreferenceWidget(nullptr);
    pagePreference->setObjectName(QStringLiteral("pagePreference"));
    stackedWidget->addWidget(pagePreference);
    pageForCheck = page(stackedWidget, "pageForCheck");
    pageForMultiple = page(stackedWidget, "pageForMultiple");

    // The focus order runs page by page, and within a page it visits the lists before the tool
    // buttons. Qt can only link widgets that are in the same window, so this has to come after the
    // tools have been adopted by their rows.
    const QList<QWidget *> tabOrder {comboBoxNormal,
                                     pcTreeView,
                                     keyboardTreeView,
                                     transferReloadButton,
                                     pcBackupFileTreeView,
                                     saveBackupPushButton,
                                     loadBackupPushButton,
                                     backupReloadButton,
                                     comboBoxPackage,
                                     treeViewPackageEditPcFile,
                                     tabWidgetPackage,
                                     treeViewPackageContents,
                                     treeViewPackageAllContents,
                                     packageNewButton,
                                     packageOpenButton,
                                     packageSaveButton,
                                     packageEditReloadButton,
                                     dataPackageFileTreeView,
                                     sendPackageButton,
                                     packageTransferReloadButton};
    // setTabOrder links two neighbours at a time, so 20 widgets need 19 calls. The condition i + 1
    // < size stops at i = 18, whose partner is the last entry, 19.
    for (int i = 0; i + 1 < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder.at(i), tabOrder.at(i + 1));

    retranslateUi(window);
    stackedWidget->setCurrentIndex(0);
    tabWidgetPackage->setCurrentIndex(0);
    // Looks through the window's children for names that match slots of the form on_name_signal.
    // It comes last so that every named child exists, and so that the setup above does not trigger
    // those slots.
    QMetaObject::connectSlotsByName(window);
}

// Sets the text of widgets that already exist. Running it again also puts back the starting texts,
// such as "not connected" for the keyboard names, so a caller would have to restore the live
// values afterwards.
void Ui_MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(tr("MainWindow"));
    // The line break splits the caption over two lines, which keeps the mode column narrow.
    toolButtonParameterEdit->setText(tr("Wave\nConvert"));
    toolButtonPackageEdit->setText(tr("Package\nEdit"));
    toolButtonPreference->setText(tr("Preference"));

    const QString reloadTip = tr("Reload (Ctrl + E)");
    // The casts bring the ReloadButton pointers to the type of the plain button, since a braced
    // list in a range-based for needs elements of one type.
    for (QToolButton *reload :
         {static_cast<QToolButton *>(transferReloadButton),
          static_cast<QToolButton *>(backupReloadButton), packageEditReloadButton,
          static_cast<QToolButton *>(packageTransferReloadButton)}) {
        reload->setToolTip(reloadTip);
        // All four buttons share one shortcut. That works because Qt does not trigger shortcuts of
        // hidden widgets, and the stack shows just one page at a time. The key itself is
        // translatable, so a translation can change it.
        reload->setShortcut(QKeySequence(tr("Ctrl+E")));
    }
    for (QLabel *trash :
         {static_cast<QLabel *>(transferTrashLabel), static_cast<QLabel *>(backupTrashLabel),
          static_cast<QLabel *>(packageEditTrashLabel),
          static_cast<QLabel *>(packageTransferTrashLabel)})
        trash->setToolTip(tr("Trash Box"));

    for (QComboBox *box : {static_cast<QComboBox *>(comboBoxNormal),
                           static_cast<QComboBox *>(comboBoxPackage)}) {
        box->setToolTip(tr("User Data Category"));
        // Stores a string list with a single entry, not a plain string, so code reading the
        // property must expect a list.
        box->setProperty("categoryMask", QStringList {QStringLiteral("ALL")});
    }
    label->setText(tr("PC User Data Files"));
    labelKeyboardName->setText(tr("Keyboard Data"));
    keyboardProgressBar->setToolTip(tr("Memory Capacity"));
    // Qt replaces %p with the percentage, and the second percent sign is printed as it is. A
    // translation has to keep the %p.
    keyboardProgressBar->setFormat(tr("%p% used"));

    label_2->setText(tr("PC Backup Files"));
    label_6->setText(tr("Send Backup Data"));
    saveBackupPushButton->setToolTip(tr("Receive Backup Data"));
    loadBackupPushButton->setToolTip(tr("Send Backup Data"));
    labelBackupKeyboardName->setText(tr("not connected"));

    packageNewButton->setToolTip(tr("New Package"));
    packageOpenButton->setToolTip(tr("Open Package (Ctrl + O)"));
    packageOpenButton->setShortcut(QKeySequence(tr("Ctrl+O")));
    packageSaveButton->setToolTip(tr("Save Package (Ctrl + S)"));
    packageSaveButton->setShortcut(QKeySequence(tr("Ctrl+S")));
    label_3->setText(tr("PC User Data Files"));
    label_5->setText(tr("Package"));
    packageProgressBar->setToolTip(tr("Memory Capacity"));
    packageProgressBar->setFormat(tr("%p% used"));
    // Finds the tab by its page instead of by a fixed number, so the titles stay right if the tabs
    // are reordered.
    tabWidgetPackage->setTabText(tabWidgetPackage->indexOf(tabPackageCurrent),
                                 tr("Current Category"));
    tabWidgetPackage->setTabText(tabWidgetPackage->indexOf(tabPackageAll), tr("All Category"));

    label_69->setText(tr("PC Package Files"));
    label_9->setText(tr("Send Package Data"));
    sendPackageButton->setToolTip(tr("Send Package Data"));
    labelPackageKeyboardName->setText(tr("not connected"));
}
