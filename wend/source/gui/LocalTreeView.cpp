/*
 * Shows the files of a data folder as a sortable list and carries out the work on that folder:
 * listing, renaming, trashing, copying dropped files in and saving what the keyboard sends. Rows
 * live in a standard item model behind a sorting proxy. Listings run through listFolder on a pool
 * of their own; other disk work goes through inDataFolder, one piece at a time, where the worker's
 * function returns a second function that then runs in the view. The folder path is taken when
 * work is asked for and compared with dataDirecotry() when the answer comes, so a late answer does
 * not fill the list with another folder's files.
 */
#include "LocalTreeView.h"

#include "../etc/Settings.h"
#include "AvailableFileName.h"
#include "DataCategory.h"
#include "DirectoryManager.h"
#include "DiskInformation.h"
#include "IconProvider.h"
#include "KeyboardCommunicator.h"
#include "KeyboardEntiretyLabel.h"
#include "KeyboardInfo.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MountTable.h"
#include "MimeData.h"
#include "OwnedWork.h"
#include "PackageFile.h"
#include "SampleFile.h"
#include "ZarnFile.h"

#include <QDate>
#include <QDragEnterEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QThreadPool>

#include <atomic>

namespace nuv::lodge::gui {

using data::DataCategory;
using data::KeyboardInfo;
using data::MimeData;

// Sorting.

bool LocalTreeViewSortFilterProxyModel::lessThan(const QModelIndex &left,
                                                 const QModelIndex &right) const
{
    if (left.column() != right.column())
        return QSortFilterProxyModel::lessThan(left, right);
    if (left.column() == 0)
        return fileNameCompare(left.data().toString(), right.data().toString());
    if (left.column() == 1)
        return fileSizeCompare(left, right);
    return false;
}

// Names that both begin with digits are ordered by that number first, so "2b" comes before "10a"
// although plain text order would reverse them. Equal numbers, or a name without one, fall through
// to a comparison of the names as text.
bool LocalTreeViewSortFilterProxyModel::fileNameCompare(const QString &a, const QString &b) const
{
    static const QRegularExpression leading(QStringLiteral("^([0-9]+)"));
    // Strips leading zeros so that only significant digits are counted: "007" becomes "7" and
    // "000" becomes the empty string, which sorts before every other number.
    static const QRegularExpression zeros(QStringLiteral("^0*(.*)"));
    const QString runA = leading.match(a).captured(1);
    const QString runB = leading.match(b).captured(1);
    if (!runA.isEmpty() && !runB.isEmpty()) {
        const QString numberA = zeros.match(runA).captured(1);
        const QString numberB = zeros.match(runB).captured(1);
        // Without leading zeros the longer run of digits is the larger number, so "12" beats "7"
        // without converting either. Past this test both runs have equal length and their chunks
        // line up.
        if (numberA.size() != numberB.size())
            return numberA.size() < numberB.size();
        // Compares from the most significant digits down, 16 at a time, because 16 digits always
        // fit a qint64 while a whole run may not. A run of 20 digits is read as chunks of 16 and
        // 4; the first chunk that differs decides.
        for (int at = 0; at < numberA.size(); at += 16) {
            const qint64 chunkA = numberA.mid(at, 16).toLongLong();
            const qint64 chunkB = numberB.mid(at, 16).toLongLong();
            if (chunkA != chunkB)
                return chunkA < chunkB;
        }
    }
    // baseName() ends at the first dot and completeSuffix() begins after it, so "a.b.mid" compares
    // as "a" and then "b.mid". Names with equal numbers, such as "01x" and "1x", are also told
    // apart here.
    const int base = QString::localeAwareCompare(QFileInfo(a).baseName(), QFileInfo(b).baseName());
    if (base != 0)
        return base < 0;
    // Upper case on both sides makes "x.mid" and "x.MID" tie: neither is less than the other.
    return QString::localeAwareCompare(QFileInfo(a).completeSuffix().toUpper(),
                                       QFileInfo(b).completeSuffix().toUpper())
            < 0;
}

// Compares the byte counts that reload stores under SizeRole, not the formatted text of the
// column. A placeholder row has no such value and counts as 0.
bool LocalTreeViewSortFilterProxyModel::fileSizeCompare(const QModelIndex &a,
                                                        const QModelIndex &b) const
{
    return a.data(SizeRole).toLongLong() < b.data(SizeRole).toLongLong();
}

// Rename.

void LocalTreeViewDelegate::setModelData(QWidget *editor, QAbstractItemModel *,
                                         const QModelIndex &index) const
{
    // The delegate is created with the view as its parent, and that is how it gets back to
    // renameRow. With any other parent an edit is dropped.
    auto *line = qobject_cast<QLineEdit *>(editor);
    auto *view = qobject_cast<LocalTreeView *>(parent());
    if (!line || !view)
        return;
    const QString oldName = index.data(Qt::DisplayRole).toString();
    QString newName = line->text();
    // A rename may not change the file's type: if the suffix differs in more than case, the old
    // one is appended. "song.mid" edited to "tune" becomes "tune.mid", and edited to "tune.txt"
    // becomes "tune.txt.mid".
    const QString oldSuffix = QFileInfo(oldName).suffix();
    if (oldSuffix.toLower() != QFileInfo(newName).suffix().toLower())
        newName += QLatin1Char('.') + oldSuffix;
    if (newName == oldName)
        return;
    // Refuses a name that leads out of the folder, such as "../x.mid" or "sub/x.mid", by comparing
    // the parent paths of both names. The model is not written here; renameRow changes the row's
    // text once the file itself has been renamed.
    const QDir folder = view->dataDirecotry();
    if (QFileInfo(folder.absoluteFilePath(oldName)).absolutePath()
        != QFileInfo(folder.absoluteFilePath(newName)).absolutePath())
        return;
    view->renameRow(index, oldName, newName);
}

// The list.

LocalTreeView::LocalTreeView(QWidget *parent)
    : BaseTreeView(parent)
    , m_items(qobject_cast<QStandardItemModel *>(model()))
    , m_proxy(new LocalTreeViewSortFilterProxyModel(this))
    , m_delegate(new LocalTreeViewDelegate(this))
{
    // m_items was taken from model() in the initializer list, while the base class's model was
    // still set. After setModel(m_proxy) the same cast would give null, so this order must stay.
    m_proxy->setSourceModel(m_items);
    setModel(m_proxy);
    setItemDelegate(m_delegate);
    // setModel() gives the view a new selection model, so the connection has to be made after it.
    connect(selectionModel(), SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
            SLOT(emitSelectedFileName(QItemSelection, QItemSelection)));
    dropToInterfaceColumnOnly = false;
    m_listingPool = std::make_unique<QThreadPool>();
    // A listing held by a silent share does not hold the next one, of another folder.
    m_listingPool->setMaxThreadCount(4);
    // One at a time: what was dropped first is asked of the keyboard or written first.
    m_folderCheckPool = std::make_unique<QThreadPool>();
    m_folderCheckPool->setMaxThreadCount(1);
}

LocalTreeView::~LocalTreeView()
{
    // A listing stalled on a share is not waited for; its answer goes nowhere.
    m_listing.end();
    m_folderCheck.end();
    // clear() drops work that has not begun. Work already running continues in the pool handed
    // over here, possibly after the view is gone, which is why the worker functions use only
    // copied values and leave the view to their answers.
    m_listingPool->clear();
    etc::LingeringWorkers::adopt(std::move(m_listingPool));
    m_folderCheckPool->clear();
    etc::LingeringWorkers::adopt(std::move(m_folderCheckPool));
}

// Expects the extension with its dot, as in ".mid", and ignores case. Both the drag check and the
// copying of dropped files rely on it.
bool LocalTreeView::isAcceptableFileExtension(QString extension)
{
    // Built once, from the model current at the first drag.
    static std::atomic<bool> built {false};
    static QMutex mutex;
    static QStringList accepted;
    // The flag is set last, after the list is complete, so a thread that sees true may read the
    // list without the lock. The second test under the mutex keeps two first callers from both
    // filling it.
    if (!built.load()) {
        QMutexLocker lock(&mutex);
        if (!built.load()) {
            if (KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard) {
                for (const data::KeyboardDataCategoryInfo &info : model->dataCategoryInfoList()) {
                    if (!info.category)
                        continue;
                    for (const QString &e : info.category->extensions())
                        accepted.append(e.toUpper());
                }
            }
            accepted << QStringLiteral(".ZPK") << QStringLiteral(".MID");
            built.store(true);
        }
    }
    return accepted.contains(extension.toUpper());
}

void LocalTreeView::reload(const DataCategory *category)
{
    listCategory(category);
}

// A null category leaves the list as it is, and filled is then not called.
void LocalTreeView::listCategory(const DataCategory *category, std::function<void()> filled)
{
    if (!category)
        return;
    displayedCategory = category;
    QHash<QString, QIcon> icons;
    const QStringList extensions = category->extensions();
    // Pairs the extension at each position with the icon at the same position. The upper case
    // keys, such as ".MID", match the way reload builds its lookup from a file's suffix.
    for (int i = 0; i < extensions.size(); ++i)
        icons.insert(extensions.at(i).toUpper(), category->icon(i));
    listFolder(category->fileNameFilters(), icons, {}, std::move(filled));
}

void LocalTreeView::listFolder(const QStringList &nameFilters, const QHash<QString, QIcon> &icons,
                               ListingFilter filter, std::function<void()> filled)
{
    // Drops the answer of a listing still under way, which could otherwise arrive after the new
    // one and replace its rows.
    m_listing.end();
    // The path and the default flag are read before the work starts and copied into it, so the
    // worker does not ask the view or the settings object for them.
    const QString folder = dataDirecotry().absolutePath();
    const bool isDefault = etc::Settings::get()->isDefaultDataDirectory(folder);
    showListingWait(true);
    const auto list = [folder, isDefault, nameFilters, filter] {
        velk::data::SampleFile::aboutToTouch(folder);
        etc::Settings::prepareDataDirectory(folder, isDefault);
        QFileInfoList files = QDir(folder).entryInfoList(nameFilters, QDir::Files, QDir::Unsorted);
        // Read here: the list asks each file only for what it holds by then.
        for (const QFileInfo &file : qAsConst(files))
            file.size();
        // The filter runs on the worker too, so it must not touch widgets or the model.
        if (filter)
            filter(folder, files);
        return files;
    };
    etc::runOwnedWork(m_listing.ticket(), *m_listingPool, list,
                      [this, folder, icons, filled](const QFileInfoList &files) {
                          // The folder was changed while the worker was reading. The answer is
                          // thrown away and the present folder is listed instead; the wait state
                          // stays on, and neither filled nor listed() follows from this answer.
                          if (dataDirecotry().absolutePath() != folder) {
                              reload();
                              return;
                          }
                          showListingWait(false);
                          reload(files, icons);
                          if (filled)
                              filled();
                          // Sent only when the rows are in place and filled has run, because
                          // deleteSelectedFile waits for it to select a row by its position.
                          Q_EMIT listed();
                      });
}

// Sets the listing's half of the wait state; the other half is the count of folder checks. The
// placeholder row added below disappears when reload removes all rows.
void LocalTreeView::showListingWait(bool waiting)
{
    m_listingAsked = waiting;
    updateWaitCursor();
    if (!waiting)
        return;
    // An empty list says why; one that shows files keeps them until the answer.
    if (m_items->rowCount() > 0)
        return;
    auto *name = new QStandardItem(QStringLiteral("Please Wait ..."));
    // The placeholder is not a file, so it must not be selectable, editable or draggable: its text
    // would otherwise be taken for a file name.
    name->setSelectable(false);
    name->setEditable(false);
    name->setDragEnabled(false);
    name->setSizeHint(iconSize());
    auto *size = new QStandardItem();
    size->setSelectable(false);
    size->setEditable(false);
    size->setDragEnabled(false);
    m_items->appendRow({name, size});
}

void LocalTreeView::reload(QFileInfoList files, QIcon icon)
{
    // An icon under the empty key stands for every file, whatever its suffix.
    QHash<QString, QIcon> icons;
    icons.insert(QString(), icon);
    reload(files, icons);
}

void LocalTreeView::reload(QFileInfoList files, QHash<QString, QIcon> icons)
{
    // The visual status has to be stored before the rows are removed and recalled after the new
    // ones and the headers are set, or there would be nothing to store or restore.
    storeCurrentVisualStatus();
    m_items->removeRows(0, m_items->rowCount());
    if (files.isEmpty()) {
        auto *name = new QStandardItem(tr("No File"));
        name->setSelectable(false);
        name->setEditable(false);
        name->setDragEnabled(false);
        name->setSizeHint(iconSize());
        auto *size = new QStandardItem(QStringLiteral("-"));
        size->setSelectable(false);
        size->setEditable(false);
        size->setDragEnabled(false);
        m_items->appendRow({name, size});
    } else {
        for (const QFileInfo &file : files) {
            // The empty key wins when present. Otherwise the part after the last dot decides, so
            // "a.b.mid" looks up ".MID"; an extension without an entry gets an empty icon.
            const QIcon icon = icons.contains(QString())
                    ? icons.value(QString())
                    : icons.value(QLatin1Char('.') + file.suffix().toUpper());
            auto *name = new QStandardItem(icon, file.fileName());
            name->setSizeHint(iconSize());
            auto *size = new QStandardItem(dataSizeString(quint64(file.size())));
            size->setEditable(false);
            m_items->appendRow({name, size});
            // Addresses the row just appended in the source model. Row numbers of the proxy may
            // differ from it once the list is sorted.
            const QModelIndex sizeIndex = m_items->index(m_items->rowCount() - 1, 1);
            m_items->setData(sizeIndex, qint64(file.size()),
                             LocalTreeViewSortFilterProxyModel::SizeRole);
            m_items->setData(sizeIndex, int(Qt::AlignRight | Qt::AlignVCenter),
                             Qt::TextAlignmentRole);
        }
    }
    // Listeners are told explicitly that nothing is selected, so they do not hold on to paths from
    // the rows just removed.
    clearSelection();
    Q_EMIT selected(QStringList());
    setUnselectableToNotDragDropInterfaceColumn(m_items);
    setHeaderTitles({tr("File Name"), tr("Size")});
    recallPreviousVisualStatus();
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
}

void LocalTreeView::reload()
{
    reload(displayedCategory);
}

void LocalTreeView::emitSelectedFileName(QItemSelection, QItemSelection)
{
    // Reports the whole selection as absolute paths. The two arguments carry only what changed, so
    // they are not used.
    const QDir folder = dataDirecotry();
    QStringList paths;
    for (const QModelIndex &row : selectionModel()->selectedRows(0))
        paths.append(folder.absoluteFilePath(row.data().toString()));
    Q_EMIT selected(paths);
}

QPixmap LocalTreeView::getDragPixmap(QList<QModelIndex>)
{
    if (!displayedCategory)
        return QPixmap();
    return etc::AlphaPixmapCreator::execute(
            displayedCategory->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

void LocalTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    BaseTreeView::dragEnterEvent(event);
    // A drag from within the program keeps the verdict of the base class. Any other drag is
    // refused first and accepted again at the first file with a suitable extension; one is enough,
    // as copyAcceptedFiles filters the files again at the drop.
    if (qobject_cast<const MimeData *>(event->mimeData()))
        return;
    event->ignore();
    for (const QUrl &url : event->mimeData()->urls()) {
        if (isAcceptableFileExtension(QLatin1Char('.') + QFileInfo(url.toLocalFile()).suffix())) {
            event->accept();
            return;
        }
    }
}

// Runs then only if the folder is there. If the user has switched folders in the meantime the new
// one is asked instead, and a missing folder brings up the message without running then.
void LocalTreeView::whenDataFolderThere(std::function<void()> then)
{
    inDataFolder([then](const QString &) -> FolderAnswer { return [then](bool) { then(); }; },
                 [this, then] { whenDataFolderThere(then); });
}

// The work runs on the worker with the folder's path and returns the function to run afterwards in
// the view, which is told whether the folder is still the current one. Work must use only what it
// captured by value; whatever touches widgets, signals or the model belongs in the returned
// function.
void LocalTreeView::inDataFolder(FolderWork work, std::function<void()> askAgain,
                                 std::function<void()> settled)
{
    const QString folder = dataDirecotry().absolutePath();
    const bool isDefault = etc::Settings::get()->isDefaultDataDirectory(folder);
    // A count and not a flag, since several checks can be queued at once and the wait cursor must
    // stay until the last has answered.
    ++m_folderChecks;
    updateWaitCursor();
    struct Answer
    {
        bool there = false;
        FolderAnswer then;
    };
    const auto look = [folder, isDefault, work = std::move(work)] {
        velk::data::SampleFile::aboutToTouch(folder);
        etc::Settings::prepareDataDirectory(folder, isDefault);
        Answer answer;
        answer.there = etc::MountTable::folderThere(folder);
        // For a missing folder the work is not called at all, so it may rely on the folder having
        // been there a moment before.
        if (answer.there && work)
            answer.then = work(folder);
        return answer;
    };
    etc::runOwnedWork(m_folderCheck.ticket(), *m_folderCheckPool, look,
                      [this, folder, askAgain = std::move(askAgain),
                       settled = std::move(settled)](const Answer &answer) {
                          --m_folderChecks;
                          updateWaitCursor();
                          // With askAgain given, a changed folder discards the answer even though
                          // the work has run, so it suits only work that leaves nothing behind,
                          // such as a probe. Work that changes files passes none: it is not
                          // repeated, and its answer runs with false.
                          const bool sameFolder = dataDirecotry().absolutePath() == folder;
                          // Asked of a folder the user has changed since: the new one is asked.
                          if (!sameFolder && askAgain)
                              askAgain();
                          else if (!answer.there)
                              MessageDialog::request(int(MessageDialog::Type::DataFolderMissing));
                          else if (answer.then)
                              answer.then(sameFolder);
                          // Comes after each outcome, a missing folder included, which makes it
                          // the place for cleanup that must not be skipped.
                          if (settled)
                              settled();
                      });
}

void LocalTreeView::updateWaitCursor()
{
    if (m_listingAsked || m_folderChecks > 0)
        viewport()->setCursor(Qt::WaitCursor);
    else
        viewport()->unsetCursor();
}

void LocalTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    BaseTreeView::dragMoveEvent(event);
}

// Receiving, drops and the Trash.

void LocalTreeView::receiveFromKeyboard(const DataCategory *category, int area,
                                        comm::UserDataCompareInfo &compareInfo)
{
    if (!communicator || !category)
        return;
    KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const int lowest = model ? model->getAreaMinNum(category) : 0;
    QString title;
    // The area is handed over relative to the model's lowest number: with a lowest area of 1, area
    // 5 is passed as 4. Without a model the plain number is shown.
    if (category->hasAreaNumber()) {
        title = tr("Receiving from ") + category->displayName() + tr(" Area ")
                + (model ? model->areaNumberToUiString(category->psCategory(), sysex::PS::User,
                                                      area - lowest)
                         : QString::number(area));
    } else {
        title = tr("Receiving ") + category->displayName() + tr(" Data");
    }

    // The folder is tried for a write on the worker before the keyboard is asked.
    const auto probe = [this, category, area, compareInfo, title](const QString &folder) -> FolderAnswer {
        // Creates a file under an unused name and removes it again, so that a folder that cannot
        // be written is reported before the transfer and not after it.
        QFile file(etc::DirectoryManager(QDir(folder))
                           .getRandomUniqueFilePath(QStringLiteral("dummy"), false, QString()));
        const bool writable = file.open(QIODevice::WriteOnly);
        if (writable)
            file.remove();
        // Mutable because beginReceive takes the compare info by non-const reference. The lambda
        // passes its own copy, as the caller's object may be gone by the time the folder answers.
        return [this, category, area, compareInfo, title, writable](bool) mutable {
            if (!writable) {
                MessageDialog::request(comm::CommandErrorCode::FileWriteError);
                return;
            }
            beginReceive(category, area, compareInfo, title);
        };
    };
    // If the folder changes during the probe the whole request starts over for the new one.
    // Nothing has been asked of the keyboard yet, so repeating it is harmless.
    inDataFolder(probe, [this, category, area, compareInfo]() mutable {
        receiveFromKeyboard(category, area, compareInfo);
    });
}

void LocalTreeView::beginReceive(const DataCategory *category, int area,
                                 comm::UserDataCompareInfo &compareInfo, const QString &title)
{
    // Tested again because time has passed since receiveFromKeyboard looked at it.
    if (!communicator)
        return;
    const QList<int> psCategories = category->psCategoryList();
    const QList<int> areas = category->getUserAreaCorresponding(category->uiAreaIndex(), area);
    // One area can consist of several blocks, all received in one transfer. Category and area at
    // the same position belong together, and the shorter list sets the number of blocks.
    QList<comm::BulkDumpData> blocks;
    for (int i = 0; i < psCategories.size() && i < areas.size(); ++i) {
        comm::BulkDumpData block;
        block.category = sysex::PS::Category(psCategories.at(i));
        block.memType = category->memType();
        block.number = quint32(areas.at(i));
        blocks.append(block);
    }
    communicator->beginBulkReceive(
            blocks, title, compareInfo,
            transferAsker([this](const QVariant &value) { Q_EMIT commandStarted(value); },
                          [this](const QVariant &result) { onFinishBulkReceive(result); }));
    Q_EMIT newCommandRegistered();
}

comm::TransferAsker LocalTreeView::transferAsker(std::function<void(QVariant)> started,
                                                 std::function<void(QVariant)> finished)
{
    // Progress is forwarded in the same way for every transfer, while the start and finish
    // handlers are the caller's own.
    return steeredAsker(
            m_transfers.ticket(), std::move(started),
            [this](int done, int total) { Q_EMIT commandProgress(done, total); },
            std::move(finished));
}

void LocalTreeView::onFinishBulkReceive(const QVariant &result)
{
    Q_EMIT commandFinished(result);
    const auto r = result.value<comm::BulkReceiveCommandResult>();
    if (!r.succeeded) {
        // A failed transfer is answered with a reject command, and the method ends before any file
        // is built.
        if (communicator)
            communicator->registerRejectCommand(r.category, r.number);
        MessageDialog::request(r.errorCode);
        return;
    }
    if (communicator) {
        // The end command names the first appendix block if there is one, otherwise the main
        // block. The signal follows only when a command was really registered.
        const sysex::PS::Category endCategory
                = r.appendixList.isEmpty() ? r.category : r.appendixList.first().category;
        const unsigned endNumber = r.appendixList.isEmpty() ? r.number : r.appendixList.first().number;
        if (communicator->registerMultipleBulkSendEndCommand(endCategory, endNumber))
            Q_EMIT multipleBulkSendEndCommandStarted();
    }
    // The category comes from the result and not from displayedCategory, since the list may have
    // been switched to another one during the transfer.
    const DataCategory *category = DataCategory::fromPsId(r.category, int(r.number));
    if (!category) {
        MessageDialog::request(file::AbstractFile::Error::FormatError);
        return;
    }
    QString baseName;
    // Data without a name of its own is called after the model and the date, joined by an
    // underscore. Other data uses the received name without surrounding spaces.
    if (category->isNamelessData()) {
        const QString modelName = KeyboardInfo::sm_nowKeyboard
                ? KeyboardInfo::sm_nowKeyboard->modelName().trimmed()
                : QString();
        baseName = modelName + QLatin1Char('_') + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    } else {
        baseName = r.name.trimmed();
    }
    QList<file::ZarnFileBody> bodies;
    // The main block goes first and the appendix blocks follow in the order received.
    bodies.append({r.category, r.data});
    for (const comm::BulkDumpData &block : r.appendixList)
        bodies.append({block.category, block.data});
    const file::AbstractFilePtr created = category->createFile();
    auto *zarn = dynamic_cast<file::ZarnFile *>(created.data());
    QByteArray image;
    // Starts as an error, so a category whose file is not a ZarnFile ends in the message below and
    // writes nothing. Only a successful save replaces it.
    file::AbstractFile::Error::E error = file::AbstractFile::Error::WriteError;
    if (zarn) {
        zarn->setDataList(bodies);
        error = created->save(image);
    }
    const QString name = etc::AvailableFileName::get(baseName);
    const QString suffix = category->extension();
    // The folder may have gone while the keyboard sent.
    inDataFolder([this, error, image, name, suffix](const QString &folder) -> FolderAnswer {
        // Begins with the result of the encoding: after a failed save the write is skipped, and
        // both kinds of failure reach the same message.
        file::AbstractFile::Error::E written = error;
        // Created exclusively under its free name: a link planted there meanwhile only
        // takes that name.
        if (written == file::AbstractFile::Error::NoError
            && etc::DirectoryManager(QDir(folder)).writeUniqueFile(name, suffix, image).isEmpty())
            written = file::AbstractFile::Error::WriteError;
        return [this, written](bool sameFolder) {
            if (written != file::AbstractFile::Error::NoError)
                MessageDialog::request(written);
            if (sameFolder)
                reload();
        };
    });
}

void LocalTreeView::dropEventProc(QModelIndex, const QMimeData *mimeData)
{
    // The source decides what a drag from within the program means: the whole keyboard, the
    // contents of a package, or otherwise single areas. A drag of any other kind is treated as
    // files from outside.
    if (const auto *mime = qobject_cast<const MimeData *>(mimeData)) {
        if (qobject_cast<KeyboardEntiretyLabel *>(mime->source)) {
            Q_EMIT entiretyKeyboardDropped();
        } else if (mime->source
                   && mime->source->inherits("nuv::lodge::gui::DataPackageContentsTreeView")) {
            packageInsideDataDropped(mime);
        } else if (displayedCategory) {
            for (int area : mime->areas) {
                // An area that comes without compare info is skipped, not received.
                auto it = mime->compareInfos.constFind(area);
                if (it == mime->compareInfos.cend())
                    continue;
                // A copy, because the map is const here and receiveFromKeyboard takes a non-const
                // reference.
                comm::UserDataCompareInfo info = it.value();
                receiveFromKeyboard(displayedCategory, area, info);
            }
        }
    } else {
        copyDroppedFiles(getFilePathListFromExternalMimeData(mimeData, QStringList()));
    }
    // Shows the folder as it is now. Work started above may still be queued; it reloads the list
    // again after its files are written.
    reload();
}

void LocalTreeView::packageInsideDataDropped(const MimeData *mime)
{
    if (!mime->packageFile || !mime->category)
        return;
    // Taken at the drop: the package may change while the folder is looked at. The copy
    // opens its archive afresh on the worker, sharing no handle with the package page.
    file::PackageFile package;
    package.categories = mime->packageFile->categories;
    package.filePath = mime->packageFile->filePath;
    package.modelName = mime->packageFile->modelName;
    const QString key = mime->category->keyName();
    const QList<int> areas = mime->areas;
    inDataFolder([this, package, key, areas](const QString &path) -> FolderAnswer {
        const etc::DirectoryManager folder {QDir(path)};
        QStringList unread;
        int unwritten = 0;
        for (int area : areas) {
            const QString display = QFileInfo(package.getDisplayFileName(key, area)).fileName();
            QByteArray data;
            // An error code and empty data both count as unread. The loop goes on, so one bad
            // entry does not keep the others from being copied.
            if (package.getData(key, area, data) != 0 || data.isEmpty()) {
                unread.append(display);
                continue;
            }
            // The whole name passes the rule, suffix included: a package's display name is
            // the package writer's text, controls and format characters and all.
            const QString name = etc::AvailableFileName::getFileName(display);
            // Splits at the first dot and leaves the dot with the suffix: "a.b.mid" gives "a" and
            // ".b.mid". A name without a dot gets an empty suffix.
            const int dot = name.indexOf(QLatin1Char('.'));
            const QString base = dot < 0 ? name : name.left(dot);
            const QString suffix = dot < 0 ? QString() : name.mid(dot);
            if (folder.writeUniqueFile(base, suffix, data).isEmpty())
                ++unwritten;
        }
        return [this, unread, unwritten](bool sameFolder) {
            // Messages wait until the worker is done: one with its name for each entry that could
            // not be read, and one without a name for each failed write.
            for (const QString &name : unread)
                MessageDialog::request(MessageDialog::Type::FileReadError, name);
            for (int i = 0; i < unwritten; ++i)
                MessageDialog::request(MessageDialog::Type::FileWriteError);
            if (sameFolder)
                reload();
        };
    });
}

void LocalTreeView::copyDroppedFiles(QStringList paths)
{
    copyAcceptedFiles(paths);
}

void LocalTreeView::copyAcceptedFiles(const QStringList &paths)
{
    QList<QFileInfo> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (isAcceptableFileExtension(QLatin1Char('.') + info.suffix()))
            files.append(info);
    }
    // When no path has an accepted extension, the folder is not even looked at and no message
    // appears.
    if (files.isEmpty())
        return;
    inDataFolder([this, files](const QString &folder) -> FolderAnswer {
        etc::ShellFileCopy::execute(files, QDir(folder));
        return [this](bool sameFolder) {
            if (sameFolder)
                reload();
        };
    });
}

QMimeData *LocalTreeView::createMimeData(QList<QModelIndex> indexes)
{
    const QDir folder = dataDirecotry();
    QStringList paths;
    for (const QModelIndex &index : indexes) {
        // A selected row supplies an index for each column. Only column 0 holds the file name; the
        // size text must not become a path.
        if (index.column() == 0)
            paths.append(folder.absoluteFilePath(index.data().toString()));
    }
    auto *mime = new MimeData(this);
    // The paths travel twice: as a plain list for the program's own drop targets, and as URLs so
    // that other programs can take the files.
    mime->filePaths = paths;
    mime->setUrls(makeUrlList(paths));
    mime->category = displayedCategory;
    return mime;
}

// Returns false when nothing is selected. True means only that the deletion was asked for; success
// or failure is known when the worker answers.
bool LocalTreeView::deleteSelectedFile()
{
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty())
        return false;
    QStringList names;
    for (const QModelIndex &index : indexes) {
        if (index.column() == 0)
            names.append(index.data().toString());
    }
    // Plain numbers are kept because the indexes do not outlive the reload that follows the
    // deletion.
    const int row = indexes.first().row();
    const int column = indexes.first().column();
    const DataCategory *category = displayedCategory;
    inDataFolder([this, names, row, column, category](const QString &path) -> FolderAnswer {
        const QDir folder(path);
        bool failed = false;
        for (const QString &name : names) {
            // A failure is noted and the remaining files are still sent. However many fail, one
            // message is shown, and fileDeleted() is emitted in either case.
            if (!etc::TrashBoxSender::send(folder.absoluteFilePath(name)))
                failed = true;
        }
        return [this, failed, row, column, category](bool sameFolder) {
            if (failed)
                MessageDialog::request(MessageDialog::Type::FileWriteError);
            Q_EMIT fileDeleted();
            // The list shows another folder or category by now: its own listing stands.
            if (!sameFolder || displayedCategory != category)
                return;
            // The row that took the place of the first one trashed, once the folder has
            // answered.
            auto connection = std::make_shared<QMetaObject::Connection>();
            *connection = connect(this, &LocalTreeView::listed, this,
                                  [this, row, column, connection] {
                                      // The handler serves one listing only. Its connection is
                                      // held in a shared pointer because the handle exists only
                                      // after connect() has returned, when the lambda is already
                                      // made.
                                      disconnect(*connection);
                                      // With rows 3 and 4 trashed and 3 the first in the
                                      // selection, the file now in row 3 is selected. If the list
                                      // has become too short the index is invalid and nothing is
                                      // selected.
                                      const QModelIndex next = model()->index(row, column);
                                      if (next.isValid())
                                          selectionModel()->select(next,
                                                                   QItemSelectionModel::Select);
                                  });
            reload();
        };
    });
    return true;
}

void LocalTreeView::sendToTrash()
{
    deleteSelectedFile();
}

void LocalTreeView::renameRow(const QModelIndex &row, const QString &oldName,
                              const QString &newName)
{
    // Kept on the GUI thread: a persistent index is the model's, not the worker's.
    const int asked = ++m_renamesAsked;
    m_renamedRows.insert(asked, QPersistentModelIndex(row));
    const DataCategory *category = displayedCategory;
    // Passed as settled, so it runs after the answer has read the index and also when the folder
    // is missing; otherwise entries would pile up in the map.
    const auto forget = [this, asked] { m_renamedRows.remove(asked); };
    // No askAgain is given: the names belong to the folder in which the edit was made, and the
    // rename must not be repeated in another.
    inDataFolder([this, asked, oldName, newName, category](const QString &path) -> FolderAnswer {
        const QDir folder(path);
        const bool renamed = etc::FileRenamer::execute(folder.absoluteFilePath(oldName),
                                                       folder.absoluteFilePath(newName));
        return [this, asked, oldName, newName, category, renamed](bool sameFolder) {
            // A persistent index follows its row when sorting moves it and becomes invalid when a
            // reload removes the row. In that case only the signal is sent.
            const QPersistentModelIndex shown = m_renamedRows.value(asked);
            // A failed rename leaves the row with its old name, since the text is changed only
            // after the file.
            if (!renamed)
                return;
            // The row still shows the file it was asked of.
            if (sameFolder && displayedCategory == category && shown.isValid()
                && shown.data().toString() == oldName)
                model()->setData(shown, newName);
            Q_EMIT fileRenamed();
        };
    }, {}, forget);
}

QDir PcTreeView::dataDirecotry()
{
    // Read from the settings on each call, which is how answers that come back later notice that
    // the folder has changed.
    return QDir(etc::Settings::get()->mainDataDirectoryName());
}

} // namespace nuv::lodge::gui
