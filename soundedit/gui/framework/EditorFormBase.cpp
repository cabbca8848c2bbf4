/*
 * Runs the editor window for one PS category: a tree of PS names read from a list file, one
 * PsDataContainer for the current row, and the editor widget handed over through setWidget().
 * Selecting a row loads its file into the container, whose loaded signal passes the data to the
 * widget. Its changed signal writes the edit to a temporary file in unsavedBuffer, and later loads
 * of that name prefer this file until a save or reset drops it. Names and files are asked for
 * through callbacks, so the commands continue there. Other commands exchange data with the
 * keyboard and generate C source and CSV.
 */
#include "EditorFormBase.h"

#include "BitPlaceCsvHandler.h"
#include "CSourceGenerator.h"
#include "EditorWidgetBase.h"
#include "ErrorLogForm.h"
#include "ExtTblEditorWidget.h"
#include "FileReplacement.h"
#include "KeyboardCommunicatorVelk.h"
#include "MessageDialog.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsSelectionDialog.h"
#include "PsUtility.h"
#include "Settings.h"
#include "ui_EditorFormBase.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <functional>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::Settings;

namespace {

// Marks a list row that has no PS. loadPsFile() turns it away without a log entry, and
// isPsFileName() refuses it, so such a row is neither saved nor given an unsaved entry.
const QString kNa = QStringLiteral("//NA");

// With no current settings this gives an invalid QVariant, which callers read as an empty path, 0
// or false. A missing count therefore leads reloadPsList() to disable the editor instead of
// failing.
QVariant settingValue(PS::Category category, Settings::PsDataType::E kind)
{
    if (!Settings::s_current)
        return {};
    return Settings::s_current->m_values.value(Settings::generatePsDataKey(category, kind));
}

// Takes a ready-made key, for settings of a named category instead of the window's own; it falls
// back to an invalid value in the same way.
QVariant settingValue(const QString &key)
{
    return Settings::s_current ? Settings::s_current->m_values.value(key) : QVariant();
}

// Maps the memory combo box's index to the setting that holds the list path. Index 0 and anything
// unknown, including -1 for no selection, fall back to the preset list.
Settings::PsDataType::E listKind(int mtIdx)
{
    switch (mtIdx) {
    case 1:
        return Settings::PsDataType::WorkList;
    case 2:
        return Settings::PsDataType::Preset2List;
    default:
        return Settings::PsDataType::PresetList;
    }
}

// Has to stay in step with listKind(): the same index must pick the same memory in both, or a list
// would be checked against the count of another memory.
Settings::PsDataType::E countKind(int mtIdx)
{
    switch (mtIdx) {
    case 1:
        return Settings::PsDataType::WorkNumber;
    case 2:
        return Settings::PsDataType::Preset2Number;
    default:
        return Settings::PsDataType::PresetNumber;
    }
}

// Lower-case form of the memory name, used as a part of output file names.
QString memPart(PS::MemType memType)
{
    return PS::PsUtility::memTypeToString(memType).toLower();
}

// Generators open and close the device they get, so they write into memory and the file
// is replaced whole afterwards, never through a link planted at its name. Throws the path
// as a QString when the file cannot be written.
template<typename Fn>
void writeGenerated(const QString &path, Fn &&generate)
{
    // QBuffer writes into this external array, so the bytes remain here after the generator has
    // closed the device.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    generate(&buffer);
    // The output folder may not exist before the first output, so it is created ahead of the save.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!lodge::etc::FileReplacement::save(path, bytes))
        throw path;
}

} // namespace

// Inverse of memTypeToString(), ignoring case. The combo box texts must match those names, because
// any other text gives NoMemType, which is then passed on to loads and generators.
PS::MemType memTypeFromText(const QString &text)
{
    for (PS::MemType type : { PS::Preset, PS::User, PS::Preset2, PS::Work, PS::Dwl })
        if (text.compare(PS::PsUtility::memTypeToString(type), Qt::CaseInsensitive) == 0)
            return type;
    return PS::NoMemType;
}

// Only builds the window and its connections. The list stays empty until initialize(), and
// editorWidget is used only after setWidget(), which is why the slots test it for null.
EditorFormBase::EditorFormBase(Category category, QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::EditorFormBase)
    , psData(new PsDataContainer(category, this))
    , m_category(category)
{
    ui->setupUi(this);
    // Hidden until reloadPsList() finds a read-only list.
    ui->psListLockedLabel->hide();
    createMenu();
    // This connection is what loads data: code elsewhere merely moves the current row and relies
    // on the selection signal to read the file.
    connect(ui->psTreeWidget, &QTreeWidget::itemSelectionChanged, this,
            &EditorFormBase::loadSelectedPsFiles);
    connect(ui->searchLineEdit, &QLineEdit::textChanged, ui->psTreeWidget,
            &PsListTreeWidget::changeItemVisibleByName);
    // The index argument is dropped on purpose, as the slot without parameters reads the combo box
    // itself and looks up both path and count from it.
    connect(ui->memTypeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<>::of(&EditorFormBase::reloadPsList));
    connect(psData, &PsDataContainer::loaded, this, &EditorFormBase::setPsDataToWidget);
    // The main container uses the signal without a name, and the slot takes the name from the
    // current row. Linked containers use the QString overload instead, since their names differ
    // from the current row's.
    connect(psData, QOverload<>::of(&PsDataContainer::changed), this,
            QOverload<>::of(&EditorFormBase::setPsDataToUnsavedBuffer));
}

// psData is a child object and is destroyed by the QWidget base, after the members have gone. The
// links are cut first, so that it holds no pointers to containers that linkedPsData has already
// freed.
EditorFormBase::~EditorFormBase()
{
    psData->clearLinkedContainers();
    delete ui;
}

QString EditorFormBase::categoryName(Category category)
{
    return PS::PsUtility::categoryInfo(category).name;
}

// Needs the layout that setupUi() creates, because the menu bar is attached to it at the end.
void EditorFormBase::createMenu()
{
    auto *bar = new QMenuBar(this);
    // The slot parameter is auto so that one helper accepts pointers to different member
    // functions; overloaded ones have to be picked with QOverload at the call. An empty key text
    // leaves the action without a shortcut.
    auto add = [this](QMenu *menu, const QString &text, auto slot, const QString &keys) {
        QAction *action = menu->addAction(text, this, slot);
        action->setShortcut(QKeySequence(keys));
        return action;
    };
    QMenu *file = bar->addMenu(QStringLiteral("File"));
    // Create and import are kept in members because both write to the list, so reloadPsList()
    // disables them when the list is read-only.
    createAction = add(file, "Create New File", &EditorFormBase::createPsFile, "Ctrl+N");
    importAction = add(file, "Import Existing File", QOverload<>::of(&EditorFormBase::importPsFile),
                       "Ctrl+I");
    add(file, "Copy From Existing File", QOverload<>::of(&EditorFormBase::copyFromPsFile), "Ctrl+E");
    file->addSeparator();
    add(file, "Save Overwrite", &EditorFormBase::saveOverwritePsFile, "Ctrl+S");
    add(file, "Save As...", &EditorFormBase::saveToOtherPsFile, "Shift+Ctrl+S");

    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    add(edit, "Undo", &EditorFormBase::undoCurrentData, "Ctrl+Z");
    add(edit, "Redo", &EditorFormBase::redoCurrentData, "Ctrl+Y");
    edit->addSeparator();
    add(edit, "Reload List Items", &EditorFormBase::reloadListItems, "Ctrl+L");
    edit->addSeparator();
    add(edit, "Reset Current Data", &EditorFormBase::resetCurrentData, "Ctrl+Shift+Alt+R");
    edit->addSeparator();
    add(edit, "Send All Parameters", &EditorFormBase::sendAllParameters, "Ctrl+Shift+Alt+F1");
    add(edit, "Send All Parameters (by Bulk Dump)", &EditorFormBase::sendAllParametersByBulkDump,
        QString());
    edit->addSeparator();
    add(edit, "Receive All Parameters", &EditorFormBase::receiveAllParameters, "Ctrl+Shift+Alt+F2");
    add(edit, "Receive All Parameters (by Bulk Dump)",
        QOverload<>::of(&EditorFormBase::receiveAllParametersByBulkDump), QString());
    edit->addSeparator();
    add(edit, "Output C Source", QOverload<>::of(&EditorFormBase::outputCSource), "Ctrl+Shift+Alt+O");
    add(edit, "Output ParameterList CSV File", &EditorFormBase::outputCsv, "Ctrl+Shift+Alt+L");
    add(edit, "Set Editing Ps File Down", &EditorFormBase::setEditingPsFileDown, "Ctrl+Shift+Down");
    add(edit, "Set Editing Ps File Up", &EditorFormBase::setEditingPsFileUp, "Ctrl+Shift+Up");

    QMenu *view = bar->addMenu(QStringLiteral("&View"));
    add(view, "Change Parts View Mode", &EditorFormBase::changePartsViewMode, "Ctrl+Shift+V");

    QMenu *etc = bar->addMenu(QStringLiteral("&Etc"));
    add(etc, "Get All Parameter Bit Placement",
        QOverload<>::of(&EditorFormBase::getAllParameterBitPlacement), QString());
    // The doubled ampersand shows as a single one; a lone ampersand would mark a mnemonic.
    add(etc, "Get All User Data && Save To C Source", &EditorFormBase::getAllUserDataAndSaveToCSource,
        QString());
    layout()->setMenuBar(bar);
}

void EditorFormBase::initialize()
{
    setWindowTitle(categoryName(m_category) + " Editor");
    // Changing the index would emit currentIndexChanged and load the list, and the explicit call
    // below would load it again. Without a change of index no signal comes at all, so the explicit
    // call is the one to keep.
    const QSignalBlocker blocker(ui->memTypeComboBox);
    ui->memTypeComboBox->setCurrentIndex(0);
    reloadPsList();
}

// Hosts the editor widget, which becomes a child of ui->widget through the layout and is destroyed
// with the window. The list and the data are handed over before reloadListItems() and
// initialize(), so both are available to those calls.
void EditorFormBase::setWidget(EditorWidgetBase *widget)
{
    connect(widget, &EditorWidgetBase::otherEditorRequired, this,
            &EditorFormBase::otherEditorRequired);
    editorWidget = widget;
    auto *box = new QVBoxLayout(ui->widget);
    box->addWidget(widget);
    // Passes the address of the window's own list, which reloadPsList() refills in place instead
    // of replacing.
    widget->setPsDataList(&psDataList);
    widget->setPsData(psData);
    widget->reloadListItems();
    widget->initialize();
    widget->resize(widget->minimumSizeHint());
}

void EditorFormBase::unlockPsData()
{
    psData->unlock();
}

QString EditorFormBase::getListPath() const
{
    return getListPath(ui->memTypeComboBox->currentIndex());
}

QString EditorFormBase::getListPath(int mtIdx) const
{
    return settingValue(m_category, listKind(mtIdx)).toString();
}

// Column 1 of a row holds the PS name. With no current row the result is empty, which
// isPsFileName() refuses.
QString EditorFormBase::getCurrentPsName() const
{
    QTreeWidgetItem *row = ui->psTreeWidget->currentItem();
    return row ? row->text(1) : QString();
}

void EditorFormBase::logFileError(const QString &path) const
{
    ErrorLogForm::appendFileWriteError(m_category, path);
}

void EditorFormBase::reloadPsList()
{
    const int idx = ui->memTypeComboBox->currentIndex();
    // The -1 stands for the memory selected in the combo box; the count comes from the same index,
    // so path and count belong together.
    reloadPsList(-1, settingValue(m_category, countKind(idx)).toUInt());
}

// Rebuilds the name list and the tree, then selects the first row, which loads its PS. A caller
// that wants to keep its place must remember the row and set it again afterwards, as
// registerPsList() does.
void EditorFormBase::reloadPsList(int mtIdx, uint psCount)
{
    psDataList.names.clear();
    ui->psTreeWidget->clear();
    const QString path = mtIdx == -1 ? getListPath() : getListPath(mtIdx);
    try {
        psDataList.load(path);
    } catch (QFileDevice::FileError) {
        // A list that cannot be read counts as empty, including names that may have been read
        // before the failure.
        psDataList.names.clear();
    }
    // The surplus names are reported but not cut off here. With 130 names and a count of 128 the
    // message speaks of 2; the comparison also keeps the unsigned subtraction from wrapping.
    if (uint(psDataList.names.size()) > psCount) {
        nuv::lodge::gui::MessageDialog::openBox(
                this, QMessageBox::Warning, "Warning",
                QString("%1 PsList is more %2 datas than the number from iniFile.")
                        .arg(categoryName(m_category))
                        .arg(uint(psDataList.names.size()) - psCount));
    }
    ui->psListLockedLabel->setVisible(psDataList.readOnly);
    createAction->setEnabled(!psDataList.readOnly);
    importAction->setEnabled(!psDataList.readOnly);
    // A count of zero means there is nothing to edit: the widget is disabled, and the return comes
    // before the step that would create a list file.
    if (psCount == 0) {
        ui->psTreeWidget->clear();
        ui->widget->setEnabled(false);
        return;
    }
    psDataList.appendNa(int(psCount));
    // The tree is rebuilt from nothing, so the unsaved marks have to be derived again from
    // unsavedBuffer, whose entries survive a reload.
    QHash<QString, PsFileState> states;
    for (auto it = unsavedBuffer.constBegin(); it != unsavedBuffer.constEnd(); ++it)
        states.insert(it.key(), PsFileState { true });
    ui->psTreeWidget->reload(psDataList.names, states);
    setCurrentRow(0);
    ui->widget->setEnabled(true);
    // Writes a list only where no file exists yet. A file that exists but could not be read is
    // thus left as it is instead of being replaced by an empty list.
    if (!QFileInfo::exists(path)) {
        try {
            psDataList.save(path);
        } catch (QFileDevice::FileError) {
            logFileError(path);
        }
    }
}

// A row outside the tree yields a null item and leaves the selection alone, so an empty tree needs
// no check by callers.
void EditorFormBase::setCurrentRow(int row)
{
    QTreeWidgetItem *item = ui->psTreeWidget->topLevelItem(row);
    if (item)
        ui->psTreeWidget->setCurrentItem(item);
}

// Loads the current row into psData and every other selected row that can be loaded into a
// container of its own, linked to psData. With A current and B and C also selected, psData holds A
// and two linked containers hold B and C.
void EditorFormBase::loadSelectedPsFiles()
{
    linkedPsData.clear();
    psData->clearLinkedContainers();
    loadPsFile();
    const QString current = getCurrentPsName();
    for (QTreeWidgetItem *row : ui->psTreeWidget->selectedItems()) {
        const QString name = row->text(1);
        // The current row is already in psData; a second container for it would write to the same
        // unsaved entry.
        if (name == current)
            continue;
        QSharedPointer<PsDataContainer> container(new PsDataContainer(m_category));
        // A container that fails to load is freed here with its shared pointer, before anything is
        // linked to it.
        if (!loadPsFile(name, container.data()))
            continue;
        // linkedPsData owns the container, since psData is given only a raw pointer.
        linkedPsData.append(container);
        // Connected after the load, so that nothing emitted while loading can create an unsaved
        // entry.
        connect(container.data(), QOverload<QString>::of(&PsDataContainer::changed), this,
                QOverload<QString>::of(&EditorFormBase::setPsDataToUnsavedBuffer));
        psData->appendLinkedContainer(container.data());
    }
}

// Disables the editor widget when the current row has no data to edit, such as a row without a PS
// or one whose file is missing.
bool EditorFormBase::loadPsFile()
{
    const bool ok = loadPsFile(getCurrentPsName(), psData);
    if (editorWidget)
        editorWidget->setEnabled(ok);
    return ok;
}

// Loads a PS by name, preferring its unsaved temporary file to the saved one, so that moving to
// another row and back keeps the edits. A row without a PS returns before the container is
// touched; any other failure clears the container and is logged.
bool EditorFormBase::loadPsFile(QString baseName, PsDataContainer *container)
{
    if (baseName == kNa)
        return false;
    QString path;
    if (const auto temp = unsavedBuffer.value(baseName))
        path = temp->fileName();
    else if (isPsFileName(baseName))
        path = getPsFileFullPath(baseName);
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    try {
        // No usable path is treated like a failed open, so that both cases share the cleanup and
        // the log entry below.
        if (path.isEmpty())
            throw QFileDevice::OpenError;
        container->load(path, baseName, memTypeFromText(ui->memTypeComboBox->currentText()), row);
        return true;
    } catch (QFileDevice::FileError) {
        // Keeps the values of the previously loaded PS from staying behind under the new row.
        container->clear(false);
        ErrorLogForm::append(categoryName(m_category),
                             "File Not Found: " + (path.isEmpty() ? baseName : path));
        return false;
    }
}

QString EditorFormBase::getPsFileDir() const
{
    return settingValue(m_category, Settings::PsDataType::Directory).toString();
}

// A PS name becomes a file name inside the PS folder. Separators and the two dot names are refused
// because they would lead to another place: "Lead1" passes, "a/b" and ".." do not.
bool EditorFormBase::isPsFileName(const QString &baseName)
{
    return !baseName.isEmpty() && baseName != "." && baseName != ".." && baseName != kNa
            && !baseName.contains('/') && !baseName.contains('\\');
}

// Only joins folder and name and checks nothing. loadPsFile(), savePsFile() and saveUnsavedFile()
// therefore test the name with isPsFileName() first.
QString EditorFormBase::getPsFileFullPath(QString baseName) const
{
    return QDir(getPsFileDir())
            .absoluteFilePath(PsDataContainer::baseNameToFileName(m_category, baseName));
}

// The callback runs only for a chosen file, so callers need no test for an empty path.
void EditorFormBase::askOpenFilePath(QString title, std::function<void(const QString &)> chosen)
{
    nuv::lodge::gui::MessageDialog::openFileDialog(
            this, title, getPsFileDir(),
            QString("ps files (*.%1);;all files (*.*)").arg(categoryName(m_category).toLower()),
            nuv::lodge::gui::FileChooser::OpenFile,
            [chosen = std::move(chosen)](const QString &path) {
                if (!path.isEmpty())
                    chosen(path);
            });
}

// Asks for a new PS name without blocking. The callback gets only a valid name whose file does not
// exist yet; an unfit name brings a warning and then the question again, while an empty one ends
// it silently.
void EditorFormBase::askNewPsName(QString title, std::function<void(const QString &)> named)
{
    auto *dialog = new QInputDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setLabelText("File Name");
    dialog->setTextEchoMode(QLineEdit::Normal);
    // With the window as context object, the connection ends when the window is destroyed, so the
    // captured this is not used after that.
    connect(dialog, &QInputDialog::textValueSelected, this,
            [this, title, named = std::move(named)](const QString &name) {
                if (name.isEmpty())
                    return;
                QString refused;
                if (!isPsFileName(name))
                    refused = name + " is no file name.";
                else if (QFileInfo::exists(getPsFileFullPath(name)))
                    refused = name + " is already exists.";
                if (refused.isEmpty()) {
                    named(name);
                    return;
                }
                // The callback is copied into this handler, as the next round of the question
                // needs it again.
                nuv::lodge::gui::MessageDialog::openBox(
                        this, QMessageBox::Warning, "warning", refused, QMessageBox::Ok,
                        [this, title, named](QMessageBox::StandardButton) {
                            askNewPsName(title, named);
                        });
            });
    dialog->open();
}

// Puts a name into the current row and saves the list. Tree rows and list entries share their
// index, so the tree row is used directly to address the names.
void EditorFormBase::registerPsList(QString baseName)
{
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    // With no current item the row is -1, and there is no entry to replace.
    if (row < 0 || row >= psDataList.names.size())
        return;
    psDataList.names[row] = baseName;
    const QString path = getListPath();
    try {
        psDataList.save(path);
    } catch (QFileDevice::FileError) {
        logFileError(path);
    }
    // The reload jumps to row 0, so the remembered row is selected again. That selection loads the
    // PS under its new name.
    reloadPsList();
    setCurrentRow(row);
}

void EditorFormBase::createPsFile()
{
    // The file is saved before the name is registered, because registering reloads the row and
    // reads the file back from disk.
    askNewPsName("Input New Ps Name", [this](const QString &name) {
        psData->clear(false);
        savePsFile(name);
        registerPsList(name);
    });
}

// Writes psData under the given name. An unfit name or a failed write leads to the question for
// another name, which calls this method again, so the exchange ends with a successful save or when
// the user gives up.
void EditorFormBase::savePsFile(QString baseName)
{
    if (!isPsFileName(baseName)) {
        saveToOtherPsFile();
        return;
    }
    try {
        psData->save(getPsFileFullPath(baseName));
    } catch (QFileDevice::FileError) {
        saveToOtherPsFile();
        return;
    }
    // Reached only after a successful write; until then the temporary file still holds the edit.
    removeFromUnsavedBuffer(baseName);
}

void EditorFormBase::saveOverwritePsFile()
{
    savePsFile(getCurrentPsName());
}

// Writes the data under a new name only. The list is not changed, and the unsaved entry of the
// current row stays, since savePsFile() drops the entry of the name it has saved.
void EditorFormBase::saveToOtherPsFile()
{
    askNewPsName("Save As ...", [this](const QString &name) { savePsFile(name); });
}

void EditorFormBase::importPsFile()
{
    askOpenFilePath("Select Import File", [this](const QString &path) { importPsFile(path); });
}

void EditorFormBase::importPsFile(QString filePath)
{
    // Cuts only the last suffix, so "lead.v2.tone" is registered as "lead.v2".
    const QString baseName = QFileInfo(filePath).completeBaseName();
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    try {
        psData->load(filePath, baseName, memTypeFromText(ui->memTypeComboBox->currentText()), row);
    } catch (QFileDevice::FileError) {
        return;
    }
    registerPsList(baseName);
}

void EditorFormBase::copyFromPsFile()
{
    askOpenFilePath("Select Copy-Source File",
                    [this](const QString &path) { copyFromPsFile(path); });
}

// Loads the chosen file under the name of the current row, so the copy becomes an unsaved edit of
// that row. The PS file itself changes only with the next save.
void EditorFormBase::copyFromPsFile(QString filePath)
{
    const QString name = getCurrentPsName();
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    try {
        psData->load(filePath, name, memTypeFromText(ui->memTypeComboBox->currentText()), row);
    } catch (QFileDevice::FileError) {
        return;
    }
    // Stored explicitly, so that a later load of this row finds the copy and not the old file.
    setPsDataToUnsavedBuffer(name, psData);
}

void EditorFormBase::setPsDataToUnsavedBuffer()
{
    setPsDataToUnsavedBuffer(getCurrentPsName());
}

void EditorFormBase::setPsDataToUnsavedBuffer(QString baseName)
{
    // When a linked container emitted the signal, its own data must be stored and not that of
    // psData. A direct call has no such sender and falls back to psData.
    auto *container = qobject_cast<PsDataContainer *>(sender());
    setPsDataToUnsavedBuffer(baseName, container ? container : psData);
}

// Keeps one temporary file per name: the first edit creates it and marks the row, and later edits
// overwrite the same file with the container's current state.
void EditorFormBase::setPsDataToUnsavedBuffer(QString baseName, PsDataContainer *container)
{
    // Only a PS has unsaved edits. A page that stores while it is built, before any row is
    // current, would otherwise leave an entry under the empty name that no file matches.
    if (!isPsFileName(baseName))
        return;
    QSharedPointer<QTemporaryFile> temp = unsavedBuffer.value(baseName);
    if (!temp) {
        temp.reset(new QTemporaryFile);
        // Opening creates the file and fixes its name. It is then closed but stays on disk as long
        // as the object lives, so the container can write to it by name.
        if (!temp->open()) {
            logFileError(temp->fileTemplate());
            return;
        }
        temp->close();
        unsavedBuffer.insert(baseName, temp);
        ui->psTreeWidget->changeState(baseName, PsFileState { true });
    }
    try {
        container->save(temp->fileName());
    } catch (QFileDevice::FileError) {
        logFileError(temp->fileName());
    }
}

// Dropping the last reference to the QTemporaryFile also deletes the file on disk, so the edit
// must have been saved or be meant to be discarded.
void EditorFormBase::removeFromUnsavedBuffer(QString baseName)
{
    unsavedBuffer.remove(baseName);
    ui->psTreeWidget->changeState(baseName, PsFileState { false });
}

// Copies the temporary file's bytes straight to the PS file, without loading a container. This
// lets it save a name that is not the current row and leaves the selection alone.
void EditorFormBase::saveUnsavedFile(QString baseName)
{
    const auto temp = unsavedBuffer.value(baseName);
    if (!temp || !isPsFileName(baseName))
        return;
    QFile source(temp->fileName());
    if (!source.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = source.readAll();
    // Still unsaved unless the file took the edit whole.
    const QString path = getPsFileFullPath(baseName);
    if (!lodge::etc::FileReplacement::save(path, bytes)) {
        logFileError(path);
        return;
    }
    removeFromUnsavedBuffer(baseName);
}

void EditorFormBase::setPsDataToWidget()
{
    if (editorWidget)
        editorWidget->setPsData(psData);
}

void EditorFormBase::closeEvent(QCloseEvent *event)
{
    // The base class runs first, so that the test below sees whether the event was accepted.
    QWidget::closeEvent(event);
    if (Settings::s_current) {
        // The geometry of a maximized window is not stored, which keeps the last normal size for
        // restoring. The settings are saved in either case.
        if (event->isAccepted() && !isMaximized())
            Settings::s_current->m_values.insert(
                    Settings::generatePsDataKey(m_category, Settings::PsDataType::WindowGeometry),
                    geometry());
        Settings::s_current->save();
    }
}

// ---- edit and transfer commands ---------------------------------------------

void EditorFormBase::undoCurrentData()
{
    // The menu exists before setWidget() has been called, so the command may arrive without a
    // widget.
    if (editorWidget)
        editorWidget->undoCurrentData();
}

void EditorFormBase::redoCurrentData()
{
    if (editorWidget)
        editorWidget->redoCurrentData();
}

void EditorFormBase::reloadListItems()
{
    reloadPsList();
    if (editorWidget)
        editorWidget->reloadListItems();
}

void EditorFormBase::resetCurrentData()
{
    const QString name = getCurrentPsName();
    // The entry has to go before the load: loadPsFile() prefers the temporary file and would bring
    // back the very edits being discarded.
    removeFromUnsavedBuffer(name);
    loadPsFile(name, psData);
    if (editorWidget)
        editorWidget->reload();
}

void EditorFormBase::sendAllParameters()
{
    nuv::velk::data::PsAllParameterHandler::sendAll(psData);
}

namespace {

// Shows the selection dialog, not waited in: `chosen` gets the place at OK, while the
// window lives; Cancel gives nothing.
void askKeyboardPlace(EditorFormBase *window, std::function<void(PS::MemType, int)> chosen)
{
    auto *dialog = new PsSelectionDialog(window->category(), window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The dialog emits accepted itself, so it still exists when its selection is read here;
    // deletion on close follows later.
    QObject::connect(dialog, &QDialog::accepted, window, [dialog, chosen = std::move(chosen)] {
        chosen(dialog->selectedMemType, dialog->selectedNumber);
    });
    dialog->open();
}

} // namespace

void EditorFormBase::sendAllParametersByBulkDump()
{
    askKeyboardPlace(this, [this](PS::MemType memType, int number) {
        nuv::lodge::gui::MessageDialog::requestForAction(
                nuv::velk::data::PsAllParameterHandler::sendAllByBulkDump(psData, memType,
                                                                          uint(number), {}));
    });
}

void EditorFormBase::receiveAllParameters()
{
    askKeyboardPlace(this, [this](PS::MemType memType, int number) {
        nuv::velk::data::PsAllParameterHandler::receiveAll(psData, memType, uint(number));
        if (editorWidget)
            editorWidget->setPsData(psData);
    });
}

void EditorFormBase::receiveAllParametersByBulkDump()
{
    askKeyboardPlace(this, [this](PS::MemType memType, int number) {
        nuv::lodge::comm::CommandErrorCode::T error = nuv::lodge::comm::CommandErrorCode::NoError;
        const QMap<QString, QString> table
                = receiveAllParametersByBulkDump(m_category, number, memType, &error);
        // Only NotExecuted needs a message here. An empty reply with another code has already been
        // logged by the receiving method.
        if (table.isEmpty()) {
            if (error == nuv::lodge::comm::CommandErrorCode::NotExecuted)
                nuv::lodge::gui::MessageDialog::requestForAction(error);
            return;
        }
        psData->replaceValues(table);
        if (editorWidget)
            editorWidget->setPsData(psData);
    });
}

// Fetches one PS from the keyboard and returns it as a table of values, empty on failure. It
// decodes into a container of its own, owned by the local parent, so psData stays untouched until
// the caller applies the table.
QMap<QString, QString>
EditorFormBase::receiveAllParametersByBulkDump(Category category, int psNumber, MemType memType,
                                               nuv::lodge::comm::CommandErrorCode::T *error)
{
    QObject parent;
    auto *container = new PsDataContainer(category, &parent);
    container->unlock();
    nuv::lodge::comm::CommandErrorCode::T code = nuv::lodge::comm::CommandErrorCode::NoError;
    const QByteArray data
            = PsDataContainer::keyComm()->receiveBulkData(&code, category, uint(psNumber), memType);
    // An empty reply without an error code is reported as CommunicationError, so a caller that
    // asks for the code does not take it for a success.
    if (error)
        *error = data.isEmpty() && code == nuv::lodge::comm::CommandErrorCode::NoError
                ? nuv::lodge::comm::CommandErrorCode::CommunicationError
                : code;
    if (data.isEmpty()) {
        // A keyboard too busy to be asked gave no error; the caller says it was busy.
        if (code != nuv::lodge::comm::CommandErrorCode::NotExecuted)
            ErrorLogForm::append(QString(), "Bulk Receive Error");
        return {};
    }
    for (const auto &pair : nuv::velk::data::BitPlaceCsvHandler::binaryToPsTable(category, data)) {
        unsigned int id;
        PsDataContainer::Block block;
        unsigned int index;
        // Entries whose key cannot be split into id, block and index are skipped, and the rest are
        // still applied.
        if (container->extractPsInfoFromKey(pair.first, id, block, index))
            container->setData(pair.second, id, block, index, false);
    }
    return container->values();
}

void EditorFormBase::changePartsViewMode()
{
    partsViewMode = !partsViewMode;
    if (editorWidget)
        editorWidget->setPartsViewMode(partsViewMode);
}

void EditorFormBase::setEditingPsFileUp()
{
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    // Stops at the first row without wrapping round; with no current item the row is -1 and
    // nothing happens.
    if (row > 0)
        setCurrentRow(row - 1);
}

void EditorFormBase::setEditingPsFileDown()
{
    const int row = ui->psTreeWidget->indexOfTopLevelItem(ui->psTreeWidget->currentItem());
    // The lower bound matters: without a current item the row is -1, and -1 + 1 would select row
    // 0.
    if (row >= 0 && row + 1 < ui->psTreeWidget->topLevelItemCount())
        setCurrentRow(row + 1);
}

void EditorFormBase::selectPsFile(QString baseName)
{
    // Finds the first row with this name if it occurs more than once, and does nothing if the
    // current list lacks it.
    const int row = psDataList.names.indexOf(baseName);
    if (row < 0)
        return;
    // The search text may be hiding the target row, so the filter is cleared before the row is
    // selected.
    ui->searchLineEdit->clear();
    setCurrentRow(row);
}

void EditorFormBase::selectPsFile(int row)
{
    if (row < 0 || row >= ui->psTreeWidget->topLevelItemCount())
        return;
    ui->searchLineEdit->clear();
    setCurrentRow(row);
}

// Steps through the rows and lets the selection signal load each newly selected one, so that files
// that cannot be loaded show up in the error log.
void EditorFormBase::testAllPsFileLoading()
{
    for (int row = 0; row < ui->psTreeWidget->topLevelItemCount(); ++row) {
        ui->searchLineEdit->clear();
        setCurrentRow(row);
    }
}

// ---- outputs ----------------------------------------------------------------

QString EditorFormBase::getCSourceFilePath(QString pattern, Category category, MemType memType)
{
    const QString categoryPart = categoryName(category).toLower();
    // Each arg() fills the lowest marker left. For Preset, %1 is the category; for other memories
    // %1 is the memory and %2 the category, so "ps_%1_%2.c" with user and tone gives
    // ps_user_tone.c.
    QString name = memType == PS::Preset ? pattern.arg(categoryPart)
                                         : pattern.arg(memPart(memType)).arg(categoryPart);
    return QDir(Settings::outputFolder()).absoluteFilePath(name);
}

QString EditorFormBase::getCSourceFilePath(Category category, MemType memType)
{
    if (category == PS::EXTTBL) {
        const QString code = ExtTblEditorWidget::getOutputCSourceNum();
        // The text "---" means that no table is chosen and adds nothing. A code of 05 adds "_05",
        // so the Preset name for category part exttbl becomes ps_exttbl_05.c.
        const QString codePart = code == "---" ? QString() : "_" + code;
        if (memType == PS::Preset)
            return getCSourceFilePath("ps_%1" + codePart + ".c", category, memType);
        // Another memory keeps the category in the name: ps_<memory>_exttbl_<code>.c.
        return getCSourceFilePath("ps_%1_%2" + codePart + ".c", category, memType);
    }
    return getCSourceFilePath(memType == PS::Preset ? "ps_%1.c" : "ps_%1_%2.c", category, memType);
}

QString EditorFormBase::getGroupHeaderFilePath(Category category, MemType memType)
{
    // The Preset memory has no memory part: ps_<category>_group.h.
    if (memType == PS::Preset)
        return getCSourceFilePath("ps_%1_group.h", category, memType);
    // Here the category comes first, unlike in the source file name: %1 is still the memory, so
    // user and tone give ps_tone_user_group.h.
    return getCSourceFilePath("ps_%2_%1_group.h", category, memType);
}

void EditorFormBase::outputCSource()
{
    // Passing true keeps the list that is shown, which already belongs to the memory in the combo
    // box.
    outputCSource(ui->memTypeComboBox->currentText(), true);
}

// Generates the C source and its group header from the PS files on disk; edits still in
// unsavedBuffer are not included. A failed write is logged and ends the output.
void EditorFormBase::outputCSource(QString text, bool psList)
{
    // For these two categories the Preset2 list replaces the one shown, while other categories go
    // on with the current list. This happens before the GenerateSource test, so the tree changes
    // even when no output follows.
    if (!psList) {
        if (m_category == PS::LAYERTONE)
            reloadPsList(2, settingValue("LayerTone_Preset2Number").toUInt());
        else if (m_category == PS::TONE)
            reloadPsList(2, settingValue("Tone_Preset2Number").toUInt());
    }
    // Taken after the possible reload, so that the names come from the list being written.
    const QStringList names = psDataList.names;
    if (!settingValue(m_category, Settings::PsDataType::GenerateSource).toBool())
        return;
    const MemType memType = memTypeFromText(text);
    QStringList files;
    for (const QString &name : names)
        files.append(getPsFileFullPath(name));
    unsigned int mode;
    // Work is tested first, so it gets 0 for every category, EXTTBL included. A Preset EXTTBL gets
    // 2 whatever the settings say, and the remaining cases follow ConstPresetData: true gives 1,
    // false gives 0.
    if (memType == PS::Work)
        mode = 0;
    else if (memType == PS::Preset && m_category == PS::EXTTBL)
        mode = 2;
    else
        mode = settingValue(m_category, Settings::PsDataType::ConstPresetData).toBool() ? 1 : 0;
    const QString path = getCSourceFilePath(m_category, memType);
    const QString headerPath = getGroupHeaderFilePath(m_category, memType);
    // The header is written second and is skipped when the source fails, because the exception
    // leaves the block.
    try {
        writeGenerated(path, [&](QIODevice *device) {
            nuv::velk::data::CSourceGenerator::generate(m_category, memType, files, device, mode);
        });
        writeGenerated(headerPath, [&](QIODevice *device) {
            nuv::velk::data::CSourceGenerator::generateGroupHeader(m_category, memType, psDataList,
                                                                   device);
        });
    } catch (const QString &failed) {
        // The thrown value is the path that failed, which tells the two outputs apart.
        logFileError(failed == headerPath ? headerPath : path);
    }
}

// Lists the PS files of the shown list in order. Unlike the C source, this output does not depend
// on the GenerateSource setting.
void EditorFormBase::outputCsv()
{
    const MemType memType = memTypeFromText(ui->memTypeComboBox->currentText());
    const QString path = QDir(Settings::outputFolder()).absoluteFilePath(
            QString("ParameterList_%1_%2.csv")
                    .arg(categoryName(m_category).toLower(), memPart(memType)));
    QStringList files;
    for (const QString &name : psDataList.names)
        files.append(getPsFileFullPath(name));
    try {
        writeGenerated(path, [&](QIODevice *device) {
            nuv::velk::data::ParameterListGenerator::generate(m_category, memType, files, device);
        });
    } catch (const QString &) {
        logFileError(path);
    }
}

void EditorFormBase::getAllParameterBitPlacement()
{
    getAllParameterBitPlacement(m_category);
}

void EditorFormBase::getAllParameterBitPlacement(Category category)
{
    const QStringList lines = nuv::velk::data::PsAllParameterHandler::getParameterPlacement(category);
    const QString path
            = QDir(Settings::outputFolder()).absoluteFilePath(categoryName(category).toLower() + ".csv");
    try {
        writeGenerated(path, [&](QIODevice *device) {
            // writeGenerated() passes a closed buffer, so this generator has to open it like the
            // others; closing is left to the buffer's destructor.
            if (!device->open(QIODevice::WriteOnly))
                return;
            for (const QString &line : lines)
                device->write((line + "\n").toUtf8());
        });
    } catch (const QString &) {
        // Logged under the category that was asked for, which need not be the window's own.
        ErrorLogForm::appendFileWriteError(category, path);
    }
}

void EditorFormBase::getAllUserDataAndSaveToCSource()
{
    nuv::lodge::gui::MessageDialog::openFileDialog(
            this, "Output File Name", QString(), "C (*.c)",
            nuv::lodge::gui::FileChooser::SaveFile, [this](const QString &path) {
                if (!path.isEmpty())
                    saveAllUserDataToCSource(path);
            });
}

// Reads one User PS from the keyboard for each entry of the current list, numbered from 0, and
// generates a single C source from them. Any failure returns before the output is written, so no
// partial source appears.
void EditorFormBase::saveAllUserDataToCSource(const QString &path)
{
    // Owns the container and the temporary files, which must exist until the generator has read
    // them; all are removed on each way out.
    QObject parent;
    auto *container = new PsDataContainer(m_category, &parent);
    container->unlock();
    QStringList files;
    for (int i = 0; i < psDataList.names.size(); ++i) {
        QMap<QString, QString> table;
        // Up to three tries per PS: a reply on the third is still used, while three empty tables
        // end the whole run with a message.
        for (int attempt = 0; attempt < 3 && table.isEmpty(); ++attempt)
            table = receiveAllParametersByBulkDump(m_category, i, PS::User);
        if (table.isEmpty()) {
            nuv::lodge::gui::MessageDialog::openBox(this, QMessageBox::Warning, QString(),
                                                    "Error.");
            return;
        }
        container->replaceValues(table);
        auto *temp = new QTemporaryFile(&parent);
        if (!temp->open()) {
            logFileError(temp->fileTemplate());
            return;
        }
        // Closed so that the container can write to the file by its name; the file itself remains
        // until the parent is destroyed.
        temp->close();
        files.append(temp->fileName());
        try {
            container->save(temp->fileName());
        } catch (QFileDevice::FileError) {
            logFileError(temp->fileName());
            return;
        }
    }
    try {
        writeGenerated(path, [&](QIODevice *device) {
            // The data comes from User memory but is generated as Preset with mode 1, independent
            // of the ConstPresetData setting. No group header is written here.
            nuv::velk::data::CSourceGenerator::generate(m_category, PS::Preset, files, device, 1);
        });
    } catch (const QString &) {
        logFileError(path);
    }
}

} // namespace nuv::velk::gui
