/*
 * Shows the connected keyboard's user areas of one category, a row to an area, and runs the
 * transfers that change them. reload() fills the rows with placeholders, and a short timer asks
 * for those in or near view, whose replies replace the placeholders. Files to send are read on a
 * worker, checked and handed to the communicator; their rows are sealed, that is marked queued and
 * entered in ignoreRows, so that late replies leave them alone. When a transfer ends,
 * handleFinish() releases rows and has areas and memory read again. Replies come under tickets, so
 * ending an owner drops the answers still due.
 */
#include "KeyboardTreeView.h"

#include "../etc/Settings.h"
#include "BulkDumpCommand.h"
#include "DataCategory.h"
#include "DataPackage.h"
#include "DeveloperLog.h"
#include "GenericChecker.h"
#include "IconProvider.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "OwnedWork.h"
#include "SendDataChecker.h"
#include "ZarnFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QThreadPool>

#include <set>

namespace nuv::lodge::gui {

using comm::CommandErrorCode;
using comm::CommandQueue;
using data::DataCategory;
using data::KeyboardInfo;
namespace PS = sysex::PS;

// These texts are a row's state as well as its display: loading, dragging and releasing rows all
// compare the name column with them. A changed or translated text must stay the same at each place
// that compares it.
const QString KeyboardTreeView::ErrorText = QStringLiteral("<Error>");
const QString KeyboardTreeView::LoadingText = QStringLiteral("<Loading>");
const QString KeyboardTreeView::QueuedText = QStringLiteral("<Queued>");

namespace {


etc::AlwaysYesChecker *clearChecker()
{
    // Made at the first clear and given no parent, so it belongs to no view and is shared by all
    // clears.
    static etc::AlwaysYesChecker *checker = new etc::AlwaysYesChecker(nullptr);
    return checker;
}

} // namespace

KeyboardTreeView::KeyboardTreeView(QWidget *parent)
    : RemoteTreeView(parent)
    , m_items(new QStandardItemModel(this))
{
    setModel(m_items);
    // One at a time: the files of one drop are sent in the order they were dropped.
    m_fileReadPool = std::make_unique<QThreadPool>();
    m_fileReadPool->setMaxThreadCount(1);
    // Single shot, and started again by each viewport event: reading begins once the view has been
    // quiet for 100 ms, so scrolling fast past rows does not ask for them.
    areaDataLoadTimer.setSingleShot(true);
    areaDataLoadTimer.setInterval(100);
    connect(&areaDataLoadTimer, SIGNAL(timeout()), this, SLOT(areaDataLoadTimerSlot()));
}

KeyboardTreeView::~KeyboardTreeView()
{
    // A read stalled on a share is not waited for; its answer goes nowhere.
    m_fileRead.end();
    // Drops the reads not yet started. The pool itself is handed on because QThreadPool's
    // destructor waits for running work, which would block this thread.
    m_fileReadPool->clear();
    etc::LingeringWorkers::adopt(std::move(m_fileReadPool));
}

bool KeyboardTreeView::deviceOpen() const
{
    return communicator && communicator->isConnected();
}

// The number of the area in row 0, so row = area - lowest: with a lowest area of 1, area 5 is row
// 4. Without a model or a category it is 0, and area and row are the same number.
int KeyboardTreeView::lowestArea(const DataCategory *category) const
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    return model && category ? model->getAreaMinNum(category) : 0;
}

// Loading.

void KeyboardTreeView::reload()
{
    reload(displayedCategory);
}

void KeyboardTreeView::reload(const DataCategory *category)
{
    if (!category)
        return;
    if (category != displayedCategory)
        scrollToTop();
    // Taken while the old rows and the old category are still in place; both are replaced just
    // below, and recallPreviousVisualStatus() runs at the end, when there are rows again.
    storeCurrentVisualStatus();
    displayedCategory = category;
    areaDataList.clear();
    infoGettingRetryCount = 0;
    m_items->clear();
    // Replies still due belong to the rows just cleared. Ending the owner keeps them from being
    // written into the new ones, and clearing the Normal queue spares the keyboard reads that no
    // one would see.
    m_areaReads.end();
    if (communicator)
        communicator->commandQueue().clearPriority(CommandQueue::Normal);
    reloadMemoryBar(category);

    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (deviceOpen() && model) {
        const int count = model->getAreaCount(category);
        const int lowest = model->getAreaMinNum(category);
        for (int r = 0; r < count; ++r) {
            auto *area = new QStandardItem(
                    model->areaNumberToUiString(category->psCategory(), PS::User, lowest + r));
            area->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            auto *name = new QStandardItem(dummyCategoryIcon(), LoadingText);
            auto *size = new QStandardItem(QString());
            size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_items->appendRow({area, name, size});
            // A seal outlives a reload: an area still waiting for its transfer is shown as queued
            // again when the user comes back to its category, and is not read.
            if (containIgnoreRow(category, r))
                sealArea(r);
            else
                areaDataLoadTimer.start();
        }
        if (count > 0)
            m_items->item(0, 0)->setSizeHint(iconSize());
        setUnselectableToNotDragDropInterfaceColumn(m_items);
    } else {
        // With no keyboard there is still one blank row.
        m_items->appendRow({new QStandardItem, new QStandardItem, new QStandardItem});
    }
    // clear() took the columns and their titles along with the rows, so hiding, titles and widths
    // are set anew each time, and only here, after appendRow() has made the three columns again.
    setColumnHidden(0, !category->hasAreaNumber());
    setHeaderTitles({tr("Area"), tr("Data Name"), tr("Size")});
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::Fixed);
    header()->resizeSection(2, fontMetrics().horizontalAdvance(QLatin1Char('M')) * 13);
    // The replies to earlier requests were dropped above, so those areas would otherwise count as
    // asked for and stay on loading for good. The timer cannot fire before this, as it needs the
    // event loop.
    requestedAreas.clear();
    recallPreviousVisualStatus();
}

bool KeyboardTreeView::viewportEvent(QEvent *event)
{
    // Starting a running timer restarts it, so each event puts the reading off by another 100 ms.
    areaDataLoadTimer.start();
    return QTreeView::viewportEvent(event);
}

void KeyboardTreeView::areaDataLoadTimerSlot()
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!displayedCategory || !model)
        return;
    // Asks for the rows in view and five more on either side. With 128 areas and rows 20 to 40 in
    // view, rows 15 to 45 are looked at; near the ends the range is cut to 0 and count - 1.
    const int count = model->getAreaCount(displayedCategory);
    const int top = indexAt(QPoint(0, 0)).row();
    int bottom = indexAt(QPoint(0, viewport()->height())).row();
    // No row lies at the lower edge when the list ends above it, so the last row is taken as the
    // bottom.
    if (bottom == -1)
        bottom = count - 1;
    const int first = qMax(0, top - 5);
    const int last = bottom + 5 < count ? bottom + 5 : count - 1;
    const int lowest = model->getAreaMinNum(displayedCategory);
    for (int r = first; r <= last; ++r) {
        const int area = lowest + r;
        if (requestedAreas.contains(area))
            continue;
        // Only rows still on loading are asked for: loaded, empty, queued and failed rows carry
        // another text and are passed over.
        const QStandardItem *name = m_items->item(r, 1);
        if (name && name->text() == LoadingText)
            requestPsDataGet(displayedCategory->psCategory(), area);
    }
}

void KeyboardTreeView::requestPsDataGet(PS::Category category, int area)
{
    const DataCategory *dc = DataCategory::fromPsId(category, 0);
    if (!dc || !communicator)
        return;
    // The list and the keyboard may number the same area differently. The map holds the area under
    // each index of the category, and the entry for the base index is the keyboard's number;
    // without one the list's own number is used. onFinishAreaDataLoad() turns it back the other
    // way.
    const int keyboardArea
            = dc->getUserAreaCorresponding(dc->uiAreaIndex(), area).value(dc->baseAreaIndex(), area);
    communicator->beginPsDataGetting(dc->areaPsCategory(), unsigned(keyboardArea), dc->memType(),
                                     CommandQueue::Normal, m_areaReads.ticket(),
                                     [this](const QVariant &reply) { onFinishAreaDataLoad(reply); });
    // Until its reply comes the row still reads as loading, so this entry is what keeps the next
    // timer run from asking a second time.
    requestedAreas.insert(area);
}

void KeyboardTreeView::onFinishAreaDataLoad(QVariant value)
{
    if (!value.canConvert<comm::AreaData>())
        return;
    const auto reply = value.value<comm::AreaData>();
    const DataCategory *dc = DataCategory::fromPsId(reply.category, int(reply.number));
    if (!dc)
        return;
    const int area = dc->getUserAreaCorresponding(dc->baseAreaIndex(), int(reply.number))
                             .value(dc->uiAreaIndex(), int(reply.number));
    const auto ownCategory
            = PS::Category(dc->psCategoryList().value(dc->uiAreaIndex(), dc->psCategory()));
    // Taken out before the error check, so that a failed area can be asked for again.
    requestedAreas.remove(area);
    const int row = area - lowestArea(dc);
    if (reply.errorCode != CommandErrorCode::NoError) {
        // A failed read is repeated at once, without the timer, unless the row has been sealed
        // meanwhile. When the retries are used up the Normal queue has been cleared, so the other
        // rows still loading would get no answer and are turned to errors together with this one.
        if (increaseInfoGettingRetryCount()) {
            if (deviceOpen() && !containIgnoreRow(dc, row))
                requestPsDataGet(ownCategory, area);
        } else {
            setErrorItem(row);
            reloadItemToErrorItem();
        }
        return;
    }
    // The area was sealed after it was asked for: this reply tells of the old data and would
    // overwrite the queued mark.
    if (containIgnoreRow(dc, row))
        return;
    if (reply.exists) {
        const QString name = dc->isNamelessData() ? dc->displayName() : reply.name;
        // A tone shows its category's fixed total, while SizeRole keeps the size the keyboard
        // reported, which is the one used for comparing.
        const auto *tone = qobject_cast<const data::ToneDataCategory *>(dc);
        const int shown = tone ? tone->userDataTotalSize() : reply.size;
        const DataCategory *iconCategory = DataCategory::fromPsId(ownCategory, area);
        setRowData(row, name, iconCategory ? iconCategory->icon() : dc->icon(),
                   dataSizeString(static_cast<unsigned long long>(qMax(0, shown))), reply.size);
    } else {
        // The blank size text is what marks the area as empty to isEmptyArea() and
        // setupUserDataCompareInfo().
        setRowData(row, QString(), dummyCategoryIcon(), QString(), 0);
    }
}

bool KeyboardTreeView::increaseInfoGettingRetryCount()
{
    // Area reads and memory reads share this count, which reload() sets back to 0. The first four
    // failures allow a retry; the fifth clears the queue, shows the message once and moves the
    // count to 5, so later failures return false without another message.
    if (infoGettingRetryCount < 4) {
        ++infoGettingRetryCount;
        return true;
    }
    if (infoGettingRetryCount == 4) {
        if (communicator)
            communicator->commandQueue().clearPriority(CommandQueue::Normal);
        MessageDialog::request(int(MessageDialog::Type::CommunicationError), QVariant());
        infoGettingRetryCount = 5;
    }
    return false;
}

void KeyboardTreeView::setRowData(int row, QString name, QIcon icon, QString sizeText, int size)
{
    QStandardItem *nameItem = m_items->item(row, 1);
    QStandardItem *sizeItem = m_items->item(row, 2);
    if (!nameItem || !sizeItem)
        return;
    nameItem->setText(name);
    nameItem->setIcon(icon);
    sizeItem->setText(sizeText);
    sizeItem->setData(size, SizeRole);
}

void KeyboardTreeView::setSpecialItem(int row, QString text)
{
    setRowData(row, text, dummyCategoryIcon(), QString(), 0);
}

// Marks the row of the displayed category as waiting for a transfer. This blanks its size too, so
// from here on the area counts as empty: anything that needs the old name or size must read it
// first.
void KeyboardTreeView::sealArea(int row)
{
    setSpecialItem(row, QueuedText);
    registerIgnoreRow(displayedCategory, row);
}

void KeyboardTreeView::reloadItemToErrorItem()
{
    // A size that is still blank tells a row waiting for its reply from a loaded one.
    for (int r = 0; r < m_items->rowCount(); ++r) {
        const QStandardItem *name = m_items->item(r, 1);
        const QStandardItem *size = m_items->item(r, 2);
        if (name && size && name->text() == LoadingText && size->text().isEmpty())
            setErrorItem(r);
    }
}

void KeyboardTreeView::queuedItemToLoadingItem()
{
    for (int r = 0; r < m_items->rowCount(); ++r) {
        const QStandardItem *name = m_items->item(r, 1);
        if (name && name->text() == QueuedText)
            setLoadingItem(r);
    }
}

void KeyboardTreeView::registerIgnoreRow(const DataCategory *category, int row)
{
    ignoreRows[category].insert(row);
}

bool KeyboardTreeView::containIgnoreRow(const DataCategory *category, int row) const
{
    return ignoreRows.value(category).contains(row);
}

void KeyboardTreeView::removeIgnoreRow(const DataCategory *category, int row)
{
    auto it = ignoreRows.find(category);
    if (it != ignoreRows.end())
        it->remove(row);
}

void KeyboardTreeView::clearIgnoreRow(const DataCategory *category)
{
    ignoreRows.remove(category);
}

void KeyboardTreeView::clearIgnoreRow()
{
    ignoreRows.clear();
}

void KeyboardTreeView::procForBulkSessionIsEndWithNoError()
{
    // The order matters. With the seals still in place the replies would be ignored, and with the
    // text still on queued the timer slot would pass the rows over.
    clearIgnoreRow();
    queuedItemToLoadingItem();
    areaDataLoadTimerSlot();
}

bool KeyboardTreeView::existData(int row)
{
    return row >= 0 && row < areaDataList.size() && areaDataList.at(row).exists;
}

// Memory bar.

void KeyboardTreeView::reloadMemoryBar(const DataCategory *category)
{
    // The bar is of this category from here on: a read asked before is not its own.
    m_memoryRead.end();
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!deviceOpen() || !category || !category->usesCategoryMemory() || !model) {
        // Without a keyboard, or for a category that has no memory of its own, the bar is not
        // wanted and nothing is read.
        Q_EMIT notifyMemoryDisplayRequired(false);
        return;
    }
    Q_EMIT notifyCategoryTotalMemory(0);
    Q_EMIT notifyMemoryDisplayRequired(true);
    // While heavy commands wait or a bulk dump runs, no read is added and the bar stays at zero;
    // handleFinish() calls this again when a transfer ends.
    if (!communicator->commandQueue().isEmpty(CommandQueue::Heavy)
        || comm::BulkDumpCommand::existRunningBulkDumpCommand())
        return;
    comm::CategoryMemoryCommandInfo info;
    info.category = category->psCategory();
    info.areaCount = model->getAreaCount(category);
    communicator->beginCategoryMemoryGetting(
            category->psCategory(), QVariant::fromValue(info), m_memoryRead.ticket(),
            [this](const QVariant &reply) { onFinishCategoryMemoryLoad(reply); });
}

void KeyboardTreeView::onFinishCategoryMemoryLoad(QVariant value)
{
    comm::CategoryMemoryCommandResult result;
    if (value.canConvert<comm::CategoryMemoryCommandResult>())
        result = value.value<comm::CategoryMemoryCommandResult>();
    handleMemoryResult(result.errorCode, result.usedSize, result.totalSize, result.category);
}

void KeyboardTreeView::handleMemoryResult(CommandErrorCode::T error, int used, int total,
                                          PS::Category category)
{
    if (error != CommandErrorCode::NoError) {
        // Draws on the same retries as the area reads, so failures of either kind shorten what is
        // left for the other.
        if (increaseInfoGettingRetryCount()) {
            reloadMemoryBar(displayedCategory);
        } else {
            Q_EMIT notifyCategoryMemoryError();
            reloadItemToErrorItem();
        }
        return;
    }
    const DataCategory *dc = DataCategory::fromPsId(category, 0);
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    const int per = dc ? dc->memoryPsCategory() : -1;
    if (per > 0 && model) {
        // The fixed share every area takes is not the user's data.
        const int fixed = per * model->getAreaCount(dc);
        used -= fixed;
        total -= fixed;
    }
    if (total > 0) {
        used = qMax(0, used);
        // Widened to 64 bits because used * 100 overflows an int once used is above 21,474,836.
        int percent = int(qint64(used) * 100 / total);
        // Any use at all shows as at least 1 and a full memory as 99: 3 of 1000 rounds down to 0
        // and is shown as 1, 1000 of 1000 gives 100 and is shown as 99.
        if (percent == 0 && used > 0)
            percent = 1;
        percent = qBound(0, percent, 99);
        Q_EMIT requireCategoryMemoryReset();
        Q_EMIT notifyCategoryTotalMemory(100);
        Q_EMIT notifyCategoryCurrentMemory(percent);
        Q_EMIT notifyCategoryMemoryOk();
        return;
    }
    qDebug() << "Category Memory Total is Zero!";
    // A total of zero or less cannot be divided by and is handled as a failed read, with the same
    // retries. The error branch returns before reaching this point, so the call goes only one
    // level deep.
    handleMemoryResult(CommandErrorCode::CommunicationError, used, total, category);
}

// Sending, clearing and dragging.

void KeyboardTreeView::sendToKeyboard(QString path, const DataCategory *category, int area)
{
    sendFilesToKeyboard({{path, category, area}});
}

void KeyboardTreeView::sendFilesToKeyboard(const QList<FileSend> &sends)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!communicator || !replaceChecker || !model)
        return;
    QList<FileSend> taken;
    // Each send is a copy, since a missing category is filled in with the displayed one. Sends
    // outside the category's areas are left out and the rest go on: with areas 1 to 10, four files
    // dropped on row 8 aim at 9, 10, 11 and 12, and the last two are dropped.
    for (FileSend send : sends) {
        if (!send.category)
            send.category = displayedCategory;
        if (!send.category || send.area < model->getAreaMinNum(send.category)
            || send.area > model->getAreaMaxNum(send.category))
            continue;
        taken.append(send);
    }
    if (taken.isEmpty())
        return;
    // The worker is given copies of the paths alone and touches neither the view nor the
    // categories.
    QStringList paths;
    for (const FileSend &send : qAsConst(taken))
        paths.append(send.path);
    // Read together, on the worker, and sent together in the order dropped: the sends
    // of one drop end in one batch.
    const auto read = [paths] {
        // One entry for each path, in the same order, with an unreadable file as nullopt: the
        // answer is matched to the sends by index, so a failed file must keep its place.
        QList<std::optional<QByteArray>> contents;
        for (const QString &path : paths) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                contents.append(file.readAll());
            else
                contents.append(std::nullopt);
        }
        return contents;
    };
    // Counts the drops still being read, so that with two under way the wait cursor stays until
    // the second is done.
    ++m_fileReads;
    viewport()->setCursor(Qt::WaitCursor);
    etc::runOwnedWork(m_fileRead.ticket(), *m_fileReadPool, read,
                      [this, taken, model](const QList<std::optional<QByteArray>> &contents) {
                          if (--m_fileReads == 0)
                              viewport()->unsetCursor();
                          // Read for a keyboard that has gone since: nothing is sent.
                          if (KeyboardInfo::sm_nowKeyboard != model)
                              return;
                          for (int i = 0; i < taken.size() && i < contents.size(); ++i)
                              sendFileContents(taken.at(i), contents.at(i));
                      });
}

void KeyboardTreeView::sendFileContents(const FileSend &send, const std::optional<QByteArray> &bytes)
{
    const DataCategory *category = send.category;
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    // Asked again because the read took time, and the keyboard or the checker may have gone since.
    if (!communicator || !replaceChecker || !model)
        return;
    // Only a file that could not be opened is missing here; an empty one has bytes of length zero
    // and goes on to the checker. An error ends this file alone, and the others of the drop are
    // still sent.
    if (!bytes) {
        emitError(CommandErrorCode::FileReadError, QString());
        return;
    }
    const QString fileName = QFileInfo(send.path).fileName();
    file::AbstractFile::Error::E error = file::AbstractFile::Error::NoError;
    const file::AbstractFilePtr parsed
            = SendDataChecker::execute(category, model->modelName().trimmed(), *bytes, &error);
    if (error != file::AbstractFile::Error::NoError || !parsed) {
        MessageDialog::request(error, QVariant(fileName));
        return;
    }
    const int row = send.area - model->getAreaMinNum(category);
    QString title = QStringLiteral("Sending \"%1\"").arg(fileName);
    if (category->hasAreaNumber())
        title += QStringLiteral(" to ") + category->displayName() + QLatin1Char(' ')
                + model->areaNumberToUiString(category->psCategory(), PS::User, row);
    comm::UserDataCompareInfo compare;
    // Must come before sealArea(), which replaces the name and size that are noted here for the
    // comparison.
    setupUserDataCompareInfo(row, compare);
    sealArea(row);
    const auto *zarn = dynamic_cast<const file::ZarnFile *>(parsed.data());
    if (!zarn)
        return;
    communicator->beginBulkSend(category->zarnFileToBulkDumpDataList(*zarn, send.area), title,
                                replaceChecker, compare, QStringLiteral(":/lcd/loading.lcd"),
                                transferAsker());
    Q_EMIT newCommandRegistered();
}

void KeyboardTreeView::setupUserDataCompareInfo(int row, comm::UserDataCompareInfo &info) const
{
    info.enabled = displayedCategory && displayedCategory->usesUserDataCompare();
    const QStandardItem *name = m_items->item(row, 1);
    const QStandardItem *size = m_items->item(row, 2);
    // The size text tells whether the area holds data, and the number comes from SizeRole, as the
    // text is formatted and may show another figure.
    if (name && size && !size->text().isEmpty()) {
        info.exists = true;
        info.name = name->text();
        info.size = size->data(SizeRole).toInt();
    } else {
        info.exists = false;
        info.name = QString();
        info.size = 0;
    }
}

void KeyboardTreeView::dropEventProc(QModelIndex index, const QMimeData *mimeData)
{
    if (!displayedCategory || !index.isValid())
        return;
    QStringList paths;
    // A drag from within the program brings its paths ready; one from outside is searched for
    // files with the category's extensions.
    if (const auto *mime = qobject_cast<const data::MimeData *>(mimeData))
        paths = mime->filePaths;
    else
        paths = getFilePathListFromExternalMimeData(mimeData, displayedCategory->extensions());
    const int lowest = lowestArea(displayedCategory);
    QList<FileSend> sends;
    for (int i = 0; i < paths.size(); ++i)
        sends.append({paths.at(i), displayedCategory, lowest + index.row() + i});
    sendFilesToKeyboard(sends);
}

void KeyboardTreeView::applyDataPackage(const data::DataPackage *package)
{
    if (!package)
        return;
    // Element paths are taken relative to the main data directory; one that is already absolute is
    // kept as it is.
    const QDir folder(etc::Settings::get()->mainDataDirectoryName());
    QList<FileSend> sends;
    for (const data::DataPackageElement &element : package->elementList)
        sends.append({folder.absoluteFilePath(element.filePath), element.category, element.areaNum});
    sendFilesToKeyboard(sends);
}

bool KeyboardTreeView::isEmptyArea(int area) const
{
    const int row = area - lowestArea(displayedCategory);
    if (row < 0)
        return true;
    const QStandardItem *size = m_items->item(row, 2);
    // Rows that are loading, queued or failed have no size text either and count as empty, so they
    // are neither cleared nor dragged.
    return !size || size->text().isEmpty();
}

void KeyboardTreeView::clearDataArea(int area)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    // isEmptyArea() also stops a second clear of the same area, because sealing the row below
    // blanks its size.
    if (!communicator || !displayedCategory || !model || isEmptyArea(area)
        || !displayedCategory->isDeletable())
        return;
    const DataCategory *category = displayedCategory;
    const int row = area - model->getAreaMinNum(category);
    sealArea(row);
    const QString title = QStringLiteral("Deleting ") + category->displayName()
            + QStringLiteral(" Area ")
            + model->areaNumberToUiString(category->psCategory(), PS::User, row);
    const file::AbstractFilePtr created = category->createFile();
    auto *zarn = dynamic_cast<file::ZarnFile *>(created.data());
    if (!zarn)
        return;
    // An area is cleared by sending the category's empty data to it, so this has to be loaded
    // before the file is turned into bulk dump data.
    created->load(category->emptyData(area));
    qCDebug(nuv::platform::developerLog) << category->keyName();
    // Left at its defaults and sent with clearChecker() in place of replaceChecker: a clear has no
    // new data to compare with the old.
    comm::UserDataCompareInfo compare;
    communicator->beginBulkSend(category->zarnFileToBulkDumpDataList(*zarn, area), title,
                                clearChecker(), compare, QStringLiteral(":/lcd/deleting.lcd"),
                                transferAsker());
    Q_EMIT newCommandRegistered();
}

void KeyboardTreeView::clearSelectedArea()
{
    const int lowest = lowestArea(displayedCategory);
    for (int row : getRowsFromIndices(selectedIndexes()))
        clearDataArea(lowest + row);
}

QMimeData *KeyboardTreeView::createMimeData(QList<QModelIndex> indexes)
{
    const int lowest = lowestArea(displayedCategory);
    // A selected row brings an index for each column; the set keeps its area once and puts the
    // areas in ascending order.
    std::set<int> areas;
    for (const QModelIndex &index : indexes) {
        const int area = lowest + index.row();
        if (!isEmptyArea(area))
            areas.insert(area);
    }
    if (areas.empty())
        return nullptr;
    auto *mime = new data::MimeData(this);
    for (int area : areas) {
        comm::UserDataCompareInfo info;
        // Noted when the drag starts, so the receiver has the name and size as the list showed
        // them then.
        setupUserDataCompareInfo(area - lowest, info);
        mime->areas.append(area);
        mime->compareInfos.insert(area, info);
    }
    mime->category = displayedCategory;
    mime->deletable = displayedCategory && displayedCategory->isDeletable();
    return mime;
}

QPixmap KeyboardTreeView::getDragPixmap(QList<QModelIndex>)
{
    if (!displayedCategory)
        return QPixmap();
    return etc::AlphaPixmapCreator::execute(
            displayedCategory->icon().pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

bool KeyboardTreeView::isDragIgnoreIndex(QModelIndex index)
{
    const QStandardItem *name = m_items->item(index.row(), 1);
    // A row without a settled answer has nothing to drag, nor has a sealed one, whose content is
    // about to change.
    if (name && (name->text() == LoadingText || name->text() == ErrorText))
        return true;
    return containIgnoreRow(displayedCategory, index.row());
}

bool KeyboardTreeView::isDroppableFileName(QString name)
{
    // The suffix is compared in upper case with its dot, so "kit.ztn" is looked up as ".ZTN".
    return displayedCategory
            && displayedCategory->extensions().contains(QLatin1Char('.')
                                                        + QFileInfo(name).suffix().toUpper());
}

// Command ends.

comm::TransferAsker KeyboardTreeView::transferAsker()
{
    // reload() does not end m_transfers, so a transfer goes on reporting after the user has moved
    // to another category.
    return steeredAsker(
            m_transfers.ticket(), [this](const QVariant &value) { onStartBulkSend(value); },
            [this](int done, int total) { Q_EMIT commandProgress(done, total); },
            [this](const QVariant &value) { onFinishBulkSend(value); });
}

void KeyboardTreeView::onStartBulkSend(const QVariant &value)
{
    // A value of another type converts to a default info, and the title is then whatever that
    // holds.
    Q_EMIT commandStarted(QVariant(value.value<comm::BulkSendCommandInfo>().title));
}

void KeyboardTreeView::onFinishBulkSend(const QVariant &value)
{
    Q_EMIT commandFinished(value);
    handleFinish(value);
}

void KeyboardTreeView::onFinishAreaClear(QVariant value)
{
    Q_EMIT areaDeleteFinished();
    handleFinish(value);
}

void KeyboardTreeView::handleFinish(const QVariant &value)
{
    const DataCategory *dc = nullptr;
    int area = 0;
    if (value.canConvert<comm::BulkSendCommandResult>()) {
        const auto result = value.value<comm::BulkSendCommandResult>();
        dc = DataCategory::fromPsId(result.category, int(result.number));
        // Results name the keyboard's area; the rows count in the list's numbering.
        area = dc ? dc->baseUserAreaToUiArea(int(result.number)) : int(result.number);
        if (result.errorCode == CommandErrorCode::NoError) {
            // The end of one send does not by itself release its row: the seals are lifted when
            // this registration returns true, and until then the rows stay queued. The three steps
            // keep the order used in procForBulkSessionIsEndWithNoError().
            if (communicator
                && communicator->registerMultipleBulkSendEndCommand(result.category,
                                                                    result.number)) {
                clearIgnoreRow();
                queuedItemToLoadingItem();
                areaDataLoadTimerSlot();
            }
            // The transfer may have changed the memory in use, so the bar is read again even while
            // rows remain sealed.
            reloadMemoryBar(displayedCategory);
            return;
        }
        if (communicator)
            communicator->registerRejectCommand(result.category, result.number);
        // A cancel goes through the same tidying as a failure but is not reported as an error.
        if (result.errorCode != CommandErrorCode::Canceled)
            emitError(result.errorCode, dc, area);
    } else {
        // A value that is no bulk send result names no area, so the rejection is registered under
        // NO_CATEGORY.
        dc = DataCategory::fromPsId(PS::NO_CATEGORY, 0);
        if (communicator)
            communicator->registerRejectCommand(PS::NO_CATEGORY, 0);
    }
    removeIgnoreRow(dc, area - lowestArea(dc));
    queuedItemToLoadingItem();
    areaDataLoadTimerSlot();
    reloadMemoryBar(displayedCategory);
}

void KeyboardTreeView::emitError(CommandErrorCode::T code, QString text)
{
    Q_EMIT notifyError(code, text);
}

void KeyboardTreeView::emitError(CommandErrorCode::T code, const DataCategory *category, int area)
{
    const QString name = category ? category->displayName() : QString();
    // Told as a position counted from 1, whatever the numbering: area 4 with a lowest area of 0
    // and area 5 with a lowest of 1 are both "area 5".
    emitError(code, QStringLiteral("Send to %1 area %2").arg(name).arg(area - lowestArea(category) + 1));
}

void KeyboardTreeView::emitError(CommandErrorCode::T code, PS::Category category, int area)
{
    emitError(code, DataCategory::fromPsId(category, area), area);
}

} // namespace nuv::lodge::gui
