#include "CardAudioTreeView.h"

#include "CardFolder.h"
#include "Common.h"
#include "DiskInformation.h"
#include "IconProvider.h"
#include "KeyboardCommunicator.h"
#include "LingeringWorkers.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "OwnedWork.h"
#include "SampleFile.h"

#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QMutexLocker>
#include <QStandardItemModel>
#include <QThreadPool>

#include <climits>

namespace nuv::lodge::gui {

using file::AbstractFile;
using file::CardAudioControlFile;
using file::CardAudioInfo;
using file::CardFolder;

namespace {

QStandardItem *fixedItem(const QString &text)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    return item;
}

// A MUSICDAT that is a link names a folder anywhere: it is no card's folder.
AbstractFile::Error::E loadControlFile(const QDir &musicDat, CardAudioControlFile &file)
{
    const CardFolder folder(musicDat);
    if (folder.isForeign())
        return AbstractFile::Error::ReadError;
    return file.loadFromFolder(folder);
}

} // namespace

// Common base.

CardAudioTreeView::CardAudioTreeView(QWidget *parent)
    : BaseTreeView(parent)
    , m_sdDir(QString())
    , m_items(qobject_cast<QStandardItemModel *>(model()))
{
    m_controlFile.sentinel.setFormat(file::CardAudioInfoSentinel::Plain, 0);
    m_listingPool = std::make_unique<QThreadPool>();
    // A card that hangs holds its own listing only, not that of the next card chosen.
    m_listingPool->setMaxThreadCount(4);
    // One at a time, in the order asked: each reads the control file the last one wrote.
    m_cardWritePool = std::make_unique<QThreadPool>();
    m_cardWritePool->setMaxThreadCount(1);
}

CardAudioTreeView::~CardAudioTreeView()
{
    // A listing stalled on a card is not waited for; its answer goes nowhere.
    m_listing.end();
    m_cardWrite.end();
    m_listingPool->clear();
    etc::LingeringWorkers::adopt(std::move(m_listingPool));
    m_cardWritePool->clear();
    etc::LingeringWorkers::adopt(std::move(m_cardWritePool));
}

int CardAudioTreeView::toMegabytes(unsigned long long bytes)
{
    if (bytes == 0)
        return 0;
    const unsigned long long megabytes = std::max(1ULL, bytes >> 20);
    return int(std::min<unsigned long long>(megabytes, INT_MAX));
}

QDir CardAudioTreeView::getMusicDatDir(const QString &root) const
{
    return QDir(QDir(QDir(root).absoluteFilePath(data::Common::musicDatDirName)).absolutePath());
}

QDir CardAudioTreeView::musicDatDir() const
{
    return getMusicDatDir(m_sdDir.absolutePath());
}

AbstractFile::Error::E CardAudioTreeView::loadCardAudioControlFile(const QString &root)
{
    return loadControlFile(getMusicDatDir(root), m_controlFile);
}

CardAudioControlFile &CardAudioTreeView::loadCardAudioControlFile()
{
    loadCardAudioControlFile(m_sdDir.absolutePath());
    return m_controlFile;
}

AbstractFile::Error::E CardAudioTreeView::saveCardAudioControlFile(CardAudioControlFile &file) const
{
    return file.saveToFolderWithPermissionControl(CardFolder(musicDatDir()));
}

std::optional<CardAudioInfo> CardAudioTreeView::getCardAudioInfo(int row) const
{
    // The row's own record: the list last read may have been read again since.
    const QStandardItem *item = m_items->item(row, 0);
    const QVariant record = item ? item->data(recordRole) : QVariant();
    if (record.userType() != qMetaTypeId<CardAudioInfo>())
        return std::nullopt;
    return record.value<CardAudioInfo>();
}

QString CardAudioTreeView::dataSizeString(unsigned long long bytes) const
{
    return QLocale::system().toString(toMegabytes(bytes)) + QStringLiteral(" MB");
}

void CardAudioTreeView::reload(QDir sdDir)
{
    m_listing.end();
    m_listingAsked = true;
    m_askedDir = sdDir;
    viewport()->setCursor(Qt::WaitCursor);
    // A list that shows the card keeps it until the answer; one that shows none says why.
    if (!isEnabled() || m_items->rowCount() == 0) {
        m_items->clear();
        QStandardItem *wait = fixedItem(QStringLiteral("Please Wait ..."));
        wait->setSelectable(false);
        m_items->appendRow({fixedItem(QString()), wait, fixedItem(QString())});
    }
    // An empty path means that no card is chosen; read as the current directory it
    // would list whatever card-like folder the process happens to run in.
    const bool noCard = isNoCard(sdDir);
    const QString root = sdDir.absolutePath();
    const QDir musicDat = getMusicDatDir(root);
    CardAudioControlFile file = m_controlFile;
    const auto read = [noCard, root, musicDat, file]() mutable {
        CardListing answer;
        if (noCard)
            return answer;
        velk::data::SampleFile::aboutToTouch(root);
        answer.there = QDir(root).exists();
        if (!answer.there)
            return answer;
        const etc::DiskInformation disk {QDir(root)};
        answer.available = disk.freeSize;
        answer.loaded = disk.totalSize > 0 && disk.freeSize >= 0 && disk.freeSize <= disk.totalSize
                && loadControlFile(musicDat, file) == AbstractFile::Error::NoError;
        answer.controlFile = file;
        // Looked at here for the drags: a record's file that is a link is never copied off.
        for (int i = 0; answer.loaded && i < file.cardAudioInfos.size(); ++i) {
            const QString path = CardAudioControlFile::recordFilePath(musicDat, file.cardAudioInfos.at(i));
            if (!path.isEmpty() && QFileInfo(path).isSymLink())
                answer.links.insert(i);
        }
        return answer;
    };
    etc::runOwnedWork(m_listing.ticket(), *m_listingPool, read,
                      [this, sdDir](const CardListing &answer) { showListing(sdDir, answer); });
}

void CardAudioTreeView::runOnCard(std::function<std::function<void()>()> work)
{
    ++m_cardWrites;
    viewport()->setCursor(Qt::WaitCursor);
    etc::runOwnedWork(m_cardWrite.ticket(), *m_cardWritePool, std::move(work),
                      [this](const std::function<void()> &tell) {
                          if (--m_cardWrites == 0 && !m_listingAsked)
                              viewport()->unsetCursor();
                          if (tell)
                              tell();
                          Q_EMIT allReloadRequired();
                      });
}

void CardAudioTreeView::showListing(const QDir &sdDir, const CardListing &answer)
{
    m_listingAsked = false;
    if (m_cardWrites == 0)
        viewport()->unsetCursor();
    storeCurrentVisualStatus();
    m_items->clear();
    Q_EMIT requireAudioSizeReset();
    const bool loaded = answer.loaded;
    const qint64 available = answer.available;
    if (answer.there) {
        m_sdDir = sdDir;
        m_controlFile = answer.controlFile;
    }

    if (loaded) {
        setEnabled(true);
        Q_EMIT cardLoadSucceeded();
        unsigned long long sum = 0;
        const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
        for (int i = 0; i < m_controlFile.cardAudioInfos.size(); ++i) {
            const CardAudioInfo &info = m_controlFile.cardAudioInfos.at(i);
            if (!isDisplayingItem(info))
                continue;
            const quint32 size = quint32(info.dataSize);
            QStandardItem *number = fixedItem(QString::number(i + 1));
            number->setTextAlignment(right);
            number->setData(QVariant::fromValue(info), recordRole);
            number->setData(answer.links.contains(i), linkRole);
            auto *name = new QStandardItem(icon(info), info.displayName);
            name->setEditable(false);
            QStandardItem *sizeItem = fixedItem(dataSizeString(size));
            sizeItem->setTextAlignment(right);
            m_items->appendRow({number, name, sizeItem});
            sum += size;
        }
        Q_EMIT notifyAudioSizeTotal(toMegabytes(sum + quint64(available)));
        Q_EMIT notifyAudioSizeCurrent(toMegabytes(sum));
        if (m_items->rowCount() == 0) {
            QList<QStandardItem *> row {fixedItem(QStringLiteral("-")), fixedItem(tr("No Data")),
                                        fixedItem(QStringLiteral("-"))};
            for (QStandardItem *item : row)
                item->setSelectable(false);
            m_items->appendRow(row);
        }
        setUnselectableToNotDragDropInterfaceColumn(m_items);
    } else {
        Q_EMIT cardLoadFailed();
        setEnabled(false);
        m_items->appendRow({fixedItem(QString()), fixedItem(QString()), fixedItem(QString())});
    }

    if (QStandardItem *first = m_items->item(0, 0))
        first->setSizeHint(iconSize());
    setHeaderTitles({tr("File"), tr("Data Name"), tr("Size")});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    recallPreviousVisualStatus();
    Q_EMIT listed();
}

void CardAudioTreeView::reload()
{
    // The card asked for last, while its answer is still to come.
    reload(m_listingAsked ? m_askedDir : m_sdDir);
}

QMimeData *CardAudioTreeView::createMimeData(QList<QModelIndex> indexes)
{
    QList<CardAudioInfo> infos;
    QStringList paths;
    bool deletable = true;
    const QDir folder = musicDatDir();
    for (const QModelIndex &index : indexes) {
        if (index.column() != 0)
            continue;
        const std::optional<CardAudioInfo> info = getCardAudioInfo(index.row());
        if (!info)
            continue;
        // The drag's files are copied off the card: only a plain file of the card's folder,
        // as the listing found it.
        const QString path = CardAudioControlFile::recordFilePath(folder, *info);
        if (path.isEmpty() || m_items->item(index.row(), 0)->data(linkRole).toBool())
            continue;
        if (info->type == CardAudioInfo::Type::Recordable) {
            if (info->dataSize == 0)
                continue;
            // Recordings are never deleted from here.
            deletable = false;
        }
        infos.append(*info);
        paths.append(path);
    }
    if (infos.isEmpty())
        return nullptr;
    auto *mime = new data::MimeData(this);
    mime->cardAudioInfos = infos;
    mime->filePaths = paths;
    mime->deletable = deletable;
    return mime;
}

QPixmap CardAudioTreeView::getDragPixmap(QList<QModelIndex>)
{
    return etc::AlphaPixmapCreator::execute(
            icon(CardAudioInfo()).pixmap(QSize(24, 24), QIcon::Normal, QIcon::Off), 1.0, 0.5);
}

void CardAudioTreeView::resizeEvent(QResizeEvent *event)
{
    BaseTreeView::resizeEvent(event);
    Q_EMIT resized();
}

// Play-only list.

CardAudioPlayOnlyTreeView::CardAudioPlayOnlyTreeView(QWidget *parent)
    : CardAudioTreeView(parent)
{
    dropToInterfaceColumnOnly = false;
}

QIcon CardAudioPlayOnlyTreeView::icon(const CardAudioInfo &) const
{
    return QIcon(QStringLiteral(":/images/wv7.png"));
}

void CardAudioPlayOnlyTreeView::dropEventProc(QModelIndex, const QMimeData *mimeData)
{
    const auto *mime = qobject_cast<const data::MimeData *>(mimeData);
    if (!mime || !communicator)
        return;
    for (const QString &path : mime->filePaths) {
        const QString title = tr("Importing") + QStringLiteral(" \"") + QFileInfo(path).fileName()
                + QLatin1Char('"');
        communicator->beginWaveFileCopyToSd(
                path, musicDatDir(), -1, ~0ULL, title,
                steeredAsker(
                        m_imports.ticket(),
                        [this](const QVariant &info) { Q_EMIT commandStarted(info); },
                        [this](int done, int total) { Q_EMIT commandProgress(done, total); },
                        [this](const QVariant &result) { onFinishCommand(result); }));
        Q_EMIT newCommandRegistered();
    }
}

void CardAudioPlayOnlyTreeView::onFinishCommand(const QVariant &result)
{
    if (result.userType() != qMetaTypeId<comm::FileCopyCommandResult>())
        return;
    const auto r = result.value<comm::FileCopyCommandResult>();
    MessageDialog::request(r.errorCode, QFileInfo(r.sourcePath).fileName());
    Q_EMIT allReloadRequired();
    Q_EMIT commandFinished(result);
}

void CardAudioPlayOnlyTreeView::sendToTrash()
{
    QList<CardAudioInfo> chosen;
    for (const QModelIndex &index : selectionModel()->selectedIndexes()) {
        if (index.column() != 0)
            continue;
        if (const std::optional<CardAudioInfo> info = getCardAudioInfo(index.row()))
            chosen.append(*info);
    }
    if (chosen.isEmpty())
        return;
    const QDir musicDat = musicDatDir();
    runOnCard([chosen, musicDat]() -> std::function<void()> {
        return deleteFromCard(musicDat, chosen);
    });
}

std::function<void()> CardAudioPlayOnlyTreeView::deleteFromCard(const QDir &musicDat,
                                                              const QList<CardAudioInfo> &chosen)
{
    // Opened once: the list is read, its files deleted and the list written through this
    // folder, so one swapped for a link meanwhile is never reached.
    const CardFolder folder(musicDat);
    if (folder.isForeign()) {
        // The card's folder was swapped for a link or another volume: nothing is deleted
        // through it.
        const QString shown = QDir::toNativeSeparators(musicDat.absolutePath());
        return [shown] { MessageDialog::request(MessageDialog::Type::FileWriteError, shown); };
    }
    // A copy to the card rewrites the same file from the communication thread.
    QMutexLocker lock(&CardAudioControlFile::updateMutex());
    CardAudioControlFile controlFile;
    const AbstractFile::Error::E loaded = controlFile.loadFromFolder(folder);
    // The rows no longer name what the card holds: delete and write nothing.
    if (loaded != AbstractFile::Error::NoError)
        return [loaded] { MessageDialog::request(loaded); };
    // Rows are matched to the list just read by the 32 bytes they were read from, never by
    // position or file name alone: another program may have reordered the list since it
    // was shown, and another card may hold other audio under the same file name.
    QList<int> indexes;
    for (const CardAudioInfo &info : chosen) {
        const int index = controlFile.searchIndexByReadBytes(info);
        if (index < 0 || !controlFile.cardAudioInfos.at(index).isPlayOnly()) {
            // What the user chose is gone: delete and write nothing.
            const QString name = info.displayName.trimmed();
            return [name] { MessageDialog::request(MessageDialog::Type::FileWriteError, name); };
        }
        if (!indexes.contains(index))
            indexes.append(index);
    }
    bool deleteFailed = false;
    for (int index : indexes) {
        if (!controlFile.deleteDataFile(folder, index)) {
            deleteFailed = true;
            break;
        }
    }
    controlFile.clearNoExistPlayOnlyFileInfos(folder);
    const AbstractFile::Error::E saved = controlFile.saveToFolderWithPermissionControl(folder);
    if (deleteFailed)
        return [] { MessageDialog::request(MessageDialog::Type::FileWriteError); };
    if (saved != AbstractFile::Error::NoError)
        return [saved] { MessageDialog::request(saved); };
    return {};
}

// Recordable list.

CardAudioRecordableTreeView::CardAudioRecordableTreeView(QWidget *parent)
    : CardAudioTreeView(parent)
{
    fixHeight();
    connect(this, &CardAudioTreeView::listed, this, &CardAudioRecordableTreeView::fixHeight);
}

QIcon CardAudioRecordableTreeView::icon(const CardAudioInfo &) const
{
    return QIcon(QStringLiteral(":/images/wv7.png"));
}

void CardAudioRecordableTreeView::fixHeight()
{
    const QModelIndex first = model()->index(0, 0);
    const int row = first.isValid() ? rowHeight(first) : 0;
    const int height = header()->height() + 5 * row + 10;
    setMinimumHeight(height);
    setMaximumHeight(height);
}

void CardAudioRecordableTreeView::reload(QDir sdDir)
{
    CardAudioTreeView::reload(sdDir);
    fixHeight();
}

void CardAudioRecordableTreeView::reload()
{
    CardAudioTreeView::reload();
    fixHeight();
}

void CardAudioRecordableTreeView::changeEvent(QEvent *event)
{
    CardAudioTreeView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
        fixHeight();
}

} // namespace nuv::lodge::gui
