/*
 * Shows one category of a package file as a table of slots and carries out opening, saving,
 * dropping files into slots and measuring memory. Disk work goes to a one-thread pool through
 * runFileWork(), which locks the page, and its answer is applied to the package back in the view;
 * the session save alone runs directly. A save is written, read back and then shown through the
 * same applyRead() as an opened file. Changes to slots end in reload(), which rebuilds the rows,
 * the memory bar and the title, and starts a check for local files that have vanished. Slot sizes
 * are cached per category, so whatever replaces the package must clear that cache.
 */
#include "DataPackageContentsTreeView.h"

#include "../etc/Settings.h"
#include "DataCategory.h"
#include "DirectoryManager.h"
#include "FileChooser.h"
#include "IconProvider.h"
#include "KeyboardInfo.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "OwnedWork.h"
#include "SampleFile.h"
#include "SendDataChecker.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QThread>
#include <QThreadPool>

#include <set>
#include <utility>

namespace nuv::lodge::gui {

using data::DataCategory;
using data::KeyboardInfo;
using file::AbstractFile;
namespace PS = sysex::PS;

namespace {

// The package is read from a private copy, so the user's file may be saved over; the copy
// stays until the package read from it goes. On the worker.
DataPackageContentsTreeView::Read readPackage(const QString &filePath, QThread *gui)
{
    using Read = DataPackageContentsTreeView::Read;
    Read read;
    velk::data::SampleFile::aboutToTouch(filePath);
    QFile source(filePath);
    if (!source.open(QIODevice::ReadOnly))
        return read;
    const QByteArray bytes = source.readAll();
    source.close();
    auto copy = std::make_shared<QTemporaryFile>();
    // The flush matters because the package is loaded by file name below: bytes still in this
    // object's buffer would be missing from what the loader reads.
    if (!copy->open() || copy->write(bytes) != bytes.size() || !copy->flush()) {
        read.outcome = Read::CopyNotWritten;
        return read;
    }
    // Kept, and at last deleted, by the view.
    copy->moveToThread(gui);
    read.copy = copy;
    // A package whose members cannot be read within bounds is no package.
    const bool loaded = read.package.load(copy->fileName())
            && read.package.updateFileSizeInfoFromZip() != file::PackageFile::Sizes::Refused;
    read.outcome = loaded ? Read::Opened : Read::Refused;
    return read;
}

// What a Save proposes: the package's own path, or a name of the model and the day not yet
// taken in the data folder. Looks in the folder.
QString proposedPath(const QString &folderPath, const QString &packagePath,
                     const QString &modelName)
{
    const QDir folder(folderPath);
    // An absolute package path comes back unchanged; a relative one is resolved against the
    // folder.
    if (!packagePath.isEmpty())
        return folder.absoluteFilePath(packagePath);
    const QString base = modelName + QLatin1Char('_')
            + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    return etc::DirectoryManager(folder).getUniqueFilePath(base, QStringLiteral(".ZPK"), false);
}

// The files dropped, read as the Save reads members (a FIFO or a device behind the name is
// refused), in order, up to the first that cannot be read. On the worker.
QVector<DataPackageContentsTreeView::Dropped> readDropped(const QStringList &paths)
{
    QVector<DataPackageContentsTreeView::Dropped> read;
    for (const QString &path : paths) {
        DataPackageContentsTreeView::Dropped file;
        file.path = path;
        velk::data::SampleFile::aboutToTouch(path);
        file.error = file::PackageFile::readLocalFile(path, file.bytes);
        read << file;
        // The failing file is already in the list with its error, so placeDropped() can place the
        // files before it and then report this one.
        if (file.error != AbstractFile::Error::NoError)
            break;
    }
    return read;
}

using LocalFiles = QVector<QPair<int, QString>>;

// Those of `files` (a slot and its file's path each) gone from the disk. On the worker.
LocalFiles goneFiles(const LocalFiles &files)
{
    LocalFiles gone;
    for (const auto &file : files) {
        velk::data::SampleFile::aboutToTouch(file.second);
        if (!QFileInfo::exists(file.second))
            gone << file;
    }
    return gone;
}

// Writes `package` at `path` and reads back what was written. On the worker.
DataPackageContentsTreeView::Write writePackage(file::PackageFile package, const QString &path,
                                                QThread *gui)
{
    // The package is taken by value, so dropping its invalid local files here does not touch the
    // one the view shows. The result is read back so that the view can go on with a package backed
    // by a fresh private copy of the new file.
    DataPackageContentsTreeView::Write write;
    package.cleanInvalidLocalFile();
    velk::data::SampleFile::aboutToTouch(path);
    write.written = package.save(path, &write.why);
    if (write.written)
        write.read = readPackage(path, gui);
    return write;
}

} // namespace

DataPackageContentsTreeView::DataPackageContentsTreeView(QWidget *parent)
    : RemoteTreeView(parent)
    , m_items(new QStandardItemModel(this))
    , m_pool(std::make_unique<QThreadPool>())
{
    // With one thread the jobs run one after another in the order queued, so a check for vanished
    // files does not overlap a write.
    m_pool->setMaxThreadCount(1);
    setModel(m_items);
}

DataPackageContentsTreeView::~DataPackageContentsTreeView()
{
    // A read stalled on a share holds only its own thread.
    m_fileWork.end();
    m_presence.end();
    m_pool->clear();
    // A QThreadPool waits for its running jobs when destroyed, which could block the window on a
    // slow disk. The jobs not yet begun are cleared first and the pool is handed over with at most
    // the running one.
    etc::LingeringWorkers::adopt(std::move(m_pool));
}

QString DataPackageContentsTreeView::packageFilter()
{
    static const QString filter = tr("Package Files (*.ZPK)");
    return filter;
}

const KeyboardInfo *DataPackageContentsTreeView::packageModel()
{
    return KeyboardInfo::fromName(package.modelName.trimmed());
}

void DataPackageContentsTreeView::showPackageFormatError()
{
    MessageDialog::request(AbstractFile::Error::FormatError,
                           QVariant(QFileInfo(packageFilePath).fileName()));
}

// Rows.

void DataPackageContentsTreeView::reload(const DataCategory *category)
{
    // The old category is kept just long enough for reload() to see that it changed and scroll to
    // the top; a reload of the same category keeps the position.
    previousCategory = currentCategory;
    currentCategory = category;
    reload();
}

void DataPackageContentsTreeView::reload()
{
    if (currentCategory != previousCategory)
        scrollToTop();
    previousCategory = currentCategory;
    storeCurrentVisualStatus();
    // The early returns below leave this plain title standing; the file's own name is put back by
    // showPackageName() once the rows are built. While file work runs, the wait text must stay.
    if (!m_fileWorkRunning)
        Q_EMIT notifyPackageFileName(QStringLiteral("Package File"));
    m_items->clear();
    if (!currentCategory || !package.getCategoryData(currentCategory->keyName())) {
        setEnabled(false);
        Q_EMIT reloaded(QVariant());
        return;
    }
    setEnabled(true);
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    const QString key = currentCategory->keyName();
    const int slotCount = package.getCategoryData(key)->elements.size();
    for (int i = 0; i < slotCount; ++i) {
        const file::PackageFileElement shown = package.getCategoryData(key)->elements.at(i);
        // A negative size marks an empty slot. A file of zero bytes still counts as filled, and
        // createMimeData() uses the same test to decide what can be dragged.
        const bool filled = shown.fileSize >= 0;
        auto *area = new QStandardItem(
                model->areaNumberToUiString(currentCategory->psCategory(), PS::User, i));
        area->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto *name = new QStandardItem(filled ? currentCategory->icon() : dummyCategoryIcon(),
                                       shown.displayFileName);
        auto *size = new QStandardItem(
                filled ? dataSizeString(static_cast<unsigned long long>(shown.fileSize)) : QString());
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_items->appendRow({area, name, size});
    }
    if (m_items->rowCount() > 0)
        m_items->item(0, 0)->setSizeHint(iconSize());
    setUnselectableToNotDragDropInterfaceColumn(m_items);
    setModel(m_items);
    setHeaderTitles({tr("Area"), tr("File Name"), tr("Size")});
    reloadMemoryBar(currentCategory);
    Q_EMIT reloaded(QVariant::fromValue(package));
    showPackageName();
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    recallPreviousVisualStatus();
    // Comes last because its answer may empty slots and call reload() again.
    checkLocalFiles();
}

void DataPackageContentsTreeView::checkLocalFiles()
{
    // Only the last rows shown are checked.
    m_presence.end();
    const DataCategory *category = currentCategory;
    // Gives the path of a slot's file on the disk, or an empty string for a slot that is gone or
    // whose member lies in the archive. It is asked twice: now, to collect the files, and again
    // when the answer arrives, by which time the package may have been replaced or have fewer
    // slots.
    const auto localFile = [this, category](int slot) {
        const file::PackageFileDataCategory *held = package.getCategoryData(category->keyName());
        if (!held || slot >= held->elements.size() || held->elements.at(slot).inArchive)
            return QString();
        return held->elements.at(slot).localFilePath;
    };
    LocalFiles files;
    if (const file::PackageFileDataCategory *held = package.getCategoryData(category->keyName()))
        for (int i = 0; i < held->elements.size(); ++i)
            if (!localFile(i).isEmpty())
                files.append({i, localFile(i)});
    m_checkingLocalFiles = !files.isEmpty();
    updateWaitCursor();
    if (files.isEmpty())
        return;
    // The worker gets its own list of slots and paths and does not touch the package; the slots
    // are emptied in the answer, on the view's side.
    etc::runOwnedWork(m_presence.ticket(), *m_pool, [files] { return goneFiles(files); },
                      [this, category, localFile](const LocalFiles &gone) {
                          m_checkingLocalFiles = false;
                          updateWaitCursor();
                          bool emptied = false;
                          // A slot filled again since keeps what it holds now.
                          for (const auto &file : gone)
                              if (localFile(file.first) == file.second) {
                                  setLocalFileDataToPackage(category, file.first, QString());
                                  emptied = true;
                              }
                          // If another category is shown by now, the slots are emptied all the
                          // same, but the rows on screen need no rebuilding.
                          if (emptied && category == currentCategory)
                              reload();
                      });
}

void DataPackageContentsTreeView::updateWaitCursor()
{
    // This cursor is set on the viewport alone, apart from the one lockForFileWork() sets on the
    // whole view, so ending one wait does not clear the other's cursor.
    if (m_checkingLocalFiles)
        viewport()->setCursor(Qt::WaitCursor);
    else
        viewport()->unsetCursor();
}

// Files.

void DataPackageContentsTreeView::reload(QString filePath)
{
    openSpecifiedFile(filePath);
}

void DataPackageContentsTreeView::showPackageName()
{
    if (m_fileWorkRunning) {
        Q_EMIT notifyPackageFileName(QStringLiteral("Please Wait ..."));
        return;
    }
    // A name of up to 20 characters is shown whole; one of 21 becomes its first 20 and three dots.
    QString name = QFileInfo(packageFilePath).fileName();
    if (name.isEmpty())
        name = QStringLiteral("Package File");
    else if (name.size() > 20)
        name = name.left(20) + QStringLiteral("...");
    Q_EMIT notifyPackageFileName(name);
}

void DataPackageContentsTreeView::lockForFileWork(bool locked)
{
    // Set before anything else because showPackageName(), called at the end, picks the wait text
    // or the file name by it.
    m_fileWorkRunning = locked;
    if (locked) {
        // The page keeps painting and takes no gesture; its controls a torn-off window
        // holds too.
        QList<QWidget *> parts = m_pageControls;
        parts.prepend(this);
        // Only parts that are enabled now are disabled and remembered. A control that was already
        // disabled for another reason is therefore not switched on by the unlock, and the guarded
        // pointers skip one deleted in the meantime.
        for (QWidget *part : qAsConst(parts))
            if (part && part->isEnabled()) {
                part->setEnabled(false);
                m_lockedForFileWork << part;
            }
        setCursor(Qt::WaitCursor);
        for (QWidget *part : qAsConst(m_pageControls))
            if (part)
                part->setCursor(Qt::WaitCursor);
    } else {
        for (const QPointer<QWidget> &part : qAsConst(m_lockedForFileWork))
            if (part)
                part->setEnabled(true);
        m_lockedForFileWork.clear();
        unsetCursor();
        for (QWidget *part : qAsConst(m_pageControls))
            if (part)
                part->unsetCursor();
    }
    showPackageName();
    Q_EMIT fileWorkRunning(locked);
}

// Returns true when the caller must give up. The callback is answered with false first, so whoever
// waits for the outcome is not left hanging.
bool DataPackageContentsTreeView::refuseWhileBusy(const std::function<void(bool)> &told)
{
    if (!m_fileWorkRunning)
        return false;
    if (told)
        told(false);
    return true;
}

// Runs `work` on the pool and hands its result to `apply` in the view. `work` must capture copies
// of what it needs, not this view's members, since the view keeps painting from them and may be
// destroyed while the job runs. Callers check m_fileWorkRunning first, as the lock does not nest.
template<typename Work, typename Apply>
void DataPackageContentsTreeView::runFileWork(Work work, Apply apply)
{
    lockForFileWork(true);
    etc::runOwnedWork(m_fileWork.ticket(), *m_pool, std::move(work),
                      [this, apply = std::move(apply)](auto answer) mutable {
                          // Unlocking comes before the answer is applied. `apply` may start
                          // further file work, which would be refused while the flag is set, and
                          // it may call reload(), which disables the view for a category without
                          // data; a later unlock would enable it again.
                          lockForFileWork(false);
                          apply(std::move(answer));
                      });
}

void DataPackageContentsTreeView::openSpecifiedFile(QString filePath, std::function<void(bool)> opened)
{
    if (refuseWhileBusy(opened))
        return;
    // thread() is read here, in the view, and passed along; called inside the job it would need
    // the view to be still alive.
    runFileWork([filePath, gui = thread()] { return readPackage(filePath, gui); },
                [this, filePath, opened](Read read) {
                    const bool loaded = applyRead(filePath, std::move(read));
                    if (opened)
                        opened(loaded);
                });
}

// Applies the outcome of a read. If the file or its private copy could not be had, the package
// shown stays untouched; a refused package is replaced by a blank one; an opened one takes its
// place. Returns true for the last case alone. The unsaved-changes flag is left to the callers
// when a package opens.
bool DataPackageContentsTreeView::applyRead(const QString &filePath, Read read)
{
    const QVariant name(QFileInfo(filePath).fileName());
    if (read.outcome == Read::NotRead) {
        MessageDialog::request(AbstractFile::Error::ReadError, name);
        return false;
    }
    // A copy that cannot be written leaves the package shown as it was, and its own copy.
    if (read.outcome == Read::CopyNotWritten) {
        MessageDialog::request(AbstractFile::Error::WriteError, name);
        return false;
    }
    packageCopy = std::move(read.copy);
    packageFilePath = filePath;
    // A drop remembers this number when it starts and is discarded if it has changed by the time
    // its files are read. Just the difference counts, so the second increment through initialize()
    // does no harm.
    ++m_packageLife;
    const bool loaded = read.outcome == Read::Opened;
    // Nothing of a refused package stays, its name neither, so that no Save proposes to
    // write over it.
    if (loaded) {
        package = std::move(read.package);
    } else {
        initialize();
        MessageDialog::request(AbstractFile::Error::FormatError, name);
    }
    // The cached sizes are filed by category and slot number and would otherwise be taken for
    // those of the new package.
    dataSizeCache.clear();
    reload();
    Q_EMIT allReloadRequired();
    return loaded;
}

void DataPackageContentsTreeView::initialize()
{
    ++m_packageLife;
    packageFilePath.clear();
    // The blank package gets the categories and slot counts of the current keyboard model; with no
    // current model it has none.
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    package = model ? file::PackageFile::createInitialData(model->getCategoryNameAndAreaNumList(),
                                                            model->modelName().trimmed())
                    : file::PackageFile();
    modified = false;
    dataSizeCache.clear();
    Q_EMIT allReloadRequired();
}

void DataPackageContentsTreeView::initializeWithConfirm()
{
    if (m_fileWorkRunning)
        return;
    confirmModifiedPackageSave([this](bool go) {
        if (go)
            initialize();
    });
}

void DataPackageContentsTreeView::openFile()
{
    if (m_fileWorkRunning)
        return;
    // The chooser is made and connected once and then reused; connecting at each call would open
    // the chosen file several times.
    if (!m_openChooser) {
        m_openChooser = new FileChooser(this, FileChooser::OpenFile, tr("Open Package File"),
                                        {packageFilter()});
        connect(m_openChooser, &FileChooser::chosen, this, [this](const QString &path) {
            openSpecifiedFile(path, [this](bool opened) {
                // The flag is cleared only after a successful open: when the file cannot be read,
                // the old package and its unsaved changes are still there.
                if (opened)
                    modified = false;
            });
        });
    }
    // The chooser looks at the folder on its worker.
    m_openChooser->open(etc::Settings::get()->mainDataDirectoryName());
}

void DataPackageContentsTreeView::openFileWithConfirm()
{
    if (m_fileWorkRunning)
        return;
    confirmModifiedPackageSave([this](bool go) {
        if (go)
            openFile();
    });
}

void DataPackageContentsTreeView::save()
{
    saveThen({});
}

QString DataPackageContentsTreeView::proposedSavePath() const
{
    return proposedPath(etc::Settings::get()->mainDataDirectory(), packageFilePath,
                        package.modelName);
}

void DataPackageContentsTreeView::saveThen(std::function<void(bool)> saved)
{
    // One Save at a time: the one under way tells its own end.
    if (m_saveChooser && m_saveChooser->isOpen()) {
        if (saved)
            saved(false);
        return;
    }
    if (refuseWhileBusy(saved))
        return;
    // The proposal looks in the data folder, made first when it is the default one.
    auto *settings = etc::Settings::get();
    const QString folder = settings->mainDataDirectoryName();
    const bool isDefault = settings->isDefaultDataDirectory(folder);
    // First of three stages: the worker prepares the folder and finds a name, askWhereToSave()
    // shows the chooser, and saveTo() writes. `saved` travels along and is told the outcome, with
    // false for a refusal, a cancelled chooser or a failed write.
    runFileWork(
            [folder, isDefault, packagePath = packageFilePath, model = package.modelName] {
                velk::data::SampleFile::aboutToTouch(folder);
                etc::Settings::prepareDataDirectory(folder, isDefault);
                return proposedPath(folder, packagePath, model);
            },
            [this, saved](const QString &proposed) { askWhereToSave(proposed, saved); });
}

void DataPackageContentsTreeView::askWhereToSave(const QString &proposed,
                                                 std::function<void(bool)> saved)
{
    if (!m_saveChooser) {
        m_saveChooser = new FileChooser(this, FileChooser::SaveFile, tr("Save Package File"),
                                        {packageFilter()});
        connect(m_saveChooser, &FileChooser::chosen, this, [this](const QString &path) {
            // The stored callback is emptied before it is used, so it cannot be called twice and a
            // callback that starts another save can store its own.
            saveTo(path, std::exchange(m_saved, {}));
        });
        connect(m_saveChooser, &FileChooser::cancelled, this, [this] {
            if (auto saved = std::exchange(m_saved, {}))
                saved(false);
        });
    }
    m_saved = std::move(saved);
    const QFileInfo where(proposed);
    m_saveChooser->open(where.path(), where.fileName());
}

void DataPackageContentsTreeView::saveTo(const QString &path, std::function<void(bool)> saved)
{
    if (refuseWhileBusy(saved))
        return;
    // The members the package keeps are read from its copy, kept until the write ends.
    runFileWork(
            [copy = packageCopy, saving = package, path, gui = thread()] {
                return writePackage(saving, path, gui);
            },
            [this, path, saved](Write write) {
                const bool written = applyWrite(path, std::move(write));
                if (saved)
                    saved(written);
            });
}

bool DataPackageContentsTreeView::applyWrite(const QString &path, Write write)
{
    if (!write.written) {
        MessageDialog::request(write.why.error,
                               write.why.fileName.isEmpty() ? QVariant() : QVariant(write.why.fileName));
        return false;
    }
    // The return value tells whether the file was written. A failure to read it back is reported
    // by applyRead() and does not turn the save into a failed one, but the unsaved-changes flag
    // then is not cleared here.
    if (applyRead(path, std::move(write.read)))
        modified = false;
    return true;
}

// Calls `proceed` with true when the pending action may go on. Without unsaved changes that
// happens at once, before this returns. Yes saves first and passes on the result, so cancelling
// the file chooser also stops the action; No goes on without saving; any other answer stops it.
void DataPackageContentsTreeView::confirmModifiedPackageSave(std::function<void(bool)> proceed)
{
    if (!hasUnsavedChanges()) {
        proceed(true);
        return;
    }
    MessageDialog::confirmModifiedPackageSave(
            this, [this, proceed](QMessageBox::StandardButton answer) {
                if (answer == QMessageBox::Yes)
                    saveThen(proceed);
                else
                    proceed(answer == QMessageBox::No);
            });
}

bool DataPackageContentsTreeView::saveForSession()
{
    QString path;
    {
        // The inner block destroys the dialog before the write begins.
        QFileDialog dialog(this, tr("Save Package File"), proposedSavePath(), packageFilter());
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The session manager's turn: its protocol wants the answer before it goes on.
        if (dialog.exec() == QDialog::Accepted)
            path = dialog.selectedFiles().value(0);
    }
    if (path.isEmpty())
        return false;
    // On this thread: the manager waits for the answer.
    return applyWrite(path, writePackage(package, path, thread()));
}

// Slots.

void DataPackageContentsTreeView::extendSizeList(const DataCategory *category, int count)
{
    QList<int> &sizes = dataSizeCache[category];
    // -1 stands for a size not measured yet. A list of 2 entries asked for 5 gets three of them; a
    // list that is long enough is left alone, so known sizes survive.
    while (sizes.size() < count)
        sizes.append(-1);
}

void DataPackageContentsTreeView::setLocalFileDataToPackage(const DataCategory *category, int area,
                                                           QString localPath)
{
    if (!category)
        return;
    package.setLocalFileData(category->keyName(), area, localPath);
    extendSizeList(category, area + 1);
    // The slot's content has changed, so its size must be measured anew by the next
    // getCurrentMemory(). The list was extended to area + 1 just above, which makes the index
    // valid.
    dataSizeCache[category][area] = -1;
}

void DataPackageContentsTreeView::allocDataSizeList(const DataCategory *category, int count)
{
    extendSizeList(category, count);
}

void DataPackageContentsTreeView::setDataSize(const DataCategory *category, int area, int size)
{
    extendSizeList(category, area + 1);
    dataSizeCache[category][area] = size;
}

void DataPackageContentsTreeView::clearSelectedArea()
{
    if (m_fileWorkRunning)
        return;
    for (int row : getRowsFromIndices(selectedIndexes())) {
        setLocalFileDataToPackage(currentCategory, row, QString());
        modified = true;
    }
    reload();
}

void DataPackageContentsTreeView::dropEventProc(QModelIndex index, const QMimeData *mimeData)
{
    if (!index.isValid() || !currentCategory || m_fileWorkRunning)
        return;
    QStringList paths;
    // A drag from within the program brings its paths directly; one from outside is filtered by
    // the extensions of the category shown.
    if (const auto *mime = qobject_cast<const data::MimeData *>(mimeData))
        paths = mime->filePaths;
    else
        paths = getFilePathListFromExternalMimeData(mimeData, currentCategory->extensions());
    if (paths.isEmpty())
        return;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    // The files fill consecutive rows from the one dropped on. With 10 rows and a drop on row 8,
    // the first two files are kept and the rest are cut off below.
    const int first = index.row();
    const DataCategory *category = currentCategory;
    const quint64 life = m_packageLife;
    // A file with no row left for it is not read.
    paths = paths.mid(0, qMax(0, m_items->rowCount() - first));
    runFileWork([paths] { return readDropped(paths); },
                [this, first, category, life](const QVector<Dropped> &dropped) {
                    // The rows aimed at went with the package or the category shown.
                    if (category == currentCategory && life == m_packageLife)
                        placeDropped(first, dropped);
                });
}

void DataPackageContentsTreeView::placeDropped(int first, const QVector<Dropped> &dropped)
{
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    bool memoryFull = false;
    for (int i = 0; i < dropped.size(); ++i) {
        const int area = first + i;
        const Dropped &file = dropped.at(i);
        const QString droppedName = QFileInfo(file.path).fileName();
        AbstractFile::Error::E error = file.error;
        // A file that could not be read is not parsed, so its read error is the one reported. Any
        // failure in this loop ends it, and the files placed before it stay in the package.
        const file::AbstractFilePtr parsed = error != AbstractFile::Error::NoError
                ? file::AbstractFilePtr()
                : SendDataChecker::execute(currentCategory, package.modelName, file.bytes, &error);
        if (error != AbstractFile::Error::NoError || !parsed) {
            MessageDialog::request(error, QVariant(droppedName));
            break;
        }
        // A package past the bound of reading would be written and then refused.
        if (!package.fitsDataSize(currentCategory->keyName(), area, file.bytes.size())) {
            MessageDialog::request(AbstractFile::Error::FileTooLarge, QVariant(droppedName));
            break;
        }
        if (currentCategory->hasPackageSizeLimit()) {
            const quint32 limit = quint32(model->entireDataSizeForPackage(currentCategory));
            // The slot's present content is taken off because the new file replaces it. With 900
            // bytes in use, 100 of them in this slot, a new body of 250 makes 1050, which a limit
            // of 1000 refuses; a total equal to the limit is accepted.
            const quint32 total = quint32(getCurrentMemory(currentCategory)
                                          - getCurrentMemory(currentCategory, area)
                                          + parsed->body().size());
            if (limit < total) {
                memoryFull = true;
                break;
            }
        }
        // Of the bytes read: the memory bar reads the file no more.
        package.setLocalFileData(currentCategory->keyName(), area, file.path, file.bytes.size());
        // The cache takes the size of the parsed body, not of the whole file, to match what
        // getCurrentMemory() measures. It counts at once for the next file in this loop.
        setDataSize(currentCategory, area, parsed->body().size());
        modified = true;
    }
    reload();
    if (memoryFull)
        MessageDialog::request(int(MessageDialog::Type::MemoryFull), QVariant());
}

QMimeData *DataPackageContentsTreeView::createMimeData(QList<QModelIndex> indexes)
{
    if (!currentCategory)
        return nullptr;
    const file::PackageFileDataCategory *slotList = package.getCategoryData(currentCategory->keyName());
    // A selected row brings an index for each of its columns; the set leaves one entry per row, in
    // ascending order.
    std::set<int> rows;
    for (const QModelIndex &index : indexes) {
        const int row = index.row();
        if (slotList && row >= 0 && row < slotList->elements.size()
            && slotList->elements.at(row).fileSize >= 0)
            rows.insert(row);
    }
    if (rows.empty())
        return nullptr;
    auto *mime = new data::MimeData(this);
    mime->category = currentCategory;
    // Points at this view's own package rather than a copy, so the receiver sees its content at
    // the time it reads it.
    mime->packageFile = &package;
    for (int row : rows)
        mime->areas.append(row);
    return mime;
}

QPixmap DataPackageContentsTreeView::getDragPixmap(QList<QModelIndex>)
{
    if (!currentCategory)
        return QPixmap();
    return etc::AlphaPixmapCreator::execute(
            currentCategory->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

bool DataPackageContentsTreeView::isDroppableFileName(QString name)
{
    // The suffix is put in upper case with a dot in front, so "song.mid" is looked up as ".MID";
    // the category's list must hold its extensions in that form to match.
    return currentCategory
            && currentCategory->extensions().contains(QLatin1Char('.')
                                                      + QFileInfo(name).suffix().toUpper());
}

// Memory.

int DataPackageContentsTreeView::getCurrentMemory(const DataCategory *category, int area)
{
    // Measures a slot on first use and answers from the cache afterwards. When the data cannot be
    // got, or the category has no file type to parse it with, the category's memoryPsCategory()
    // stands in as the size. `entry` refers into the cached list, so nothing between here and the
    // return may resize that list.
    extendSizeList(category, area + 1);
    int &entry = dataSizeCache[category][area];
    if (entry < 0) {
        QByteArray data;
        if (package.getData(category->keyName(), area, data) != 0) {
            entry = category->memoryPsCategory();
        } else {
            const file::AbstractFilePtr file = category->createFile();
            if (file) {
                file->load(data);
                entry = file->body().size();
            } else {
                entry = category->memoryPsCategory();
            }
        }
    }
    return entry;
}

int DataPackageContentsTreeView::getCurrentMemory(const DataCategory *category)
{
    if (!category || !category->usesCategoryMemory())
        return 0;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return 0;
    }
    qint32 sum = 0;
    // Both ends are included, and the area number itself serves as the index of the slot.
    for (int a = model->getAreaMinNum(category); a <= model->getAreaMaxNum(category); ++a)
        sum += getCurrentMemory(category, a);
    return sum;
}

void DataPackageContentsTreeView::reloadMemoryBar(const DataCategory *category)
{
    // Hidden first and shown again at the end, so the early returns leave no bar for a category
    // without memory of its own.
    Q_EMIT notifyMemoryDisplayRequired(false);
    if (!category || !category->usesCategoryMemory())
        return;
    const KeyboardInfo *model = packageModel();
    if (!model) {
        showPackageFormatError();
        return;
    }
    const int n = model->getAreaCount(category);
    const int e = category->memoryPsCategory();
    // These values give 0 percent for a category that has no package size limit.
    qint32 total = 1;
    qint32 used = 0;
    if (category->hasPackageSizeLimit()) {
        // A slot without readable data counts e bytes, so that base is taken off both sides and a
        // package of such slots shows 0. With 10 slots, e = 4, a limit of 1040 and 290 in use, it
        // is 250 of 1000, or 25 percent.
        total = model->entireDataSizeForPackage(category) - e * n;
        used = getCurrentMemory(category) - e * n;
    }
    // Multiplied in 64 bits because used * 100 can pass the range of an int. A small remainder is
    // raised to 1 below: 3 of 1000 would give 0 and look empty.
    qint32 percent = total != 0 ? qint32(qint64(used) * 100 / total) : 0;
    if (percent == 0 && used != 0)
        percent = 1;
    Q_EMIT notifyCategoryTotalMemory(100);
    Q_EMIT notifyCategoryCurrentMemory(percent);
    Q_EMIT notifyMemoryDisplayRequired(true);
}

void DataPackageContentsTreeView::onFinishCommand(QVariant result)
{
    // Passed on whatever the result holds; the error code is looked at afterwards.
    Q_EMIT commandFinished(result);
    comm::BulkSendCommandResult record;
    if (result.canConvert<comm::BulkSendCommandResult>())
        record = result.value<comm::BulkSendCommandResult>();
    if (record.errorCode != comm::CommandErrorCode::NoError)
        Q_EMIT notifyError(record.errorCode, QString());
}

} // namespace nuv::lodge::gui
