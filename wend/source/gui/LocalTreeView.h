#pragma once

#include "BaseTreeView.h"
#include "CommandResults.h"
#include "KeyboardCommunicator.h"
#include "Owner.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

class QThreadPool;

namespace nuv::lodge::data {
class MimeData;
}

namespace nuv::lodge::gui {

// Natural name order and 64-bit size order of the computer file lists.
class LocalTreeViewSortFilterProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    static constexpr int SizeRole = Qt::UserRole + 100;

    bool fileNameCompare(const QString &a, const QString &b) const;
    bool fileSizeCompare(const QModelIndex &a, const QModelIndex &b) const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

// Renames the file behind a row when its name is edited; the extension stays.
class LocalTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// The user-data files of one category in one folder of the computer: sorted, renamed
// in place, dragged to the keyboard, filled from keyboard areas, package slots and
// desktop files, and trashed.
class LocalTreeView : public BaseTreeView
{
    Q_OBJECT

public:
    explicit LocalTreeView(QWidget *parent = nullptr);
    ~LocalTreeView() override;

    // Set by the host; receiving from the keyboard does nothing while it is null.
    comm::KeyboardCommunicator *communicator = nullptr;

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    QMimeData *createMimeData(QList<QModelIndex> indexes) override;
    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    bool acceptsExternalDrop() override { return true; }

    virtual bool isAcceptableFileExtension(QString extension);
    // Names the folder, touching no disk.
    virtual QDir dataDirecotry() = 0;
    // Runs `then` once the folder, looked at on a worker, is there to be written into;
    // otherwise says it does not exist. A chosen folder that is gone is not made again, so
    // nothing is written anywhere.
    void whenDataFolderThere(std::function<void()> then);
    // What a work in the folder gives back, run on the GUI thread: told whether the list
    // still shows the folder the work was asked of.
    using FolderAnswer = std::function<void(bool sameFolder)>;
    using FolderWork = std::function<FolderAnswer(const QString &folder)>;
    // Runs `work` on the folder's worker, behind the writes asked before it, once the folder
    // is there (otherwise says it does not exist), and its answer on the GUI thread. With
    // `askAgain`, a folder changed meanwhile runs that instead of the answer. `settled` runs
    // on the GUI thread after whatever answer came, the folder's missing too.
    void inDataFolder(FolderWork work, std::function<void()> askAgain = {},
                      std::function<void()> settled = {});
    // Renames the file of `row` (a row of the list's model) on the worker; the row takes the
    // new name once it is on the disk.
    void renameRow(const QModelIndex &row, const QString &oldName, const QString &newName);

    void receiveFromKeyboard(const data::DataCategory *category, int area,
                             comm::UserDataCompareInfo &compareInfo);
    void packageInsideDataDropped(const data::MimeData *mime);
    void copyDroppedFiles(QStringList paths);
    // Copies those of `paths` the list takes into the folder on the worker, once it was
    // found there.
    void copyAcceptedFiles(const QStringList &paths);

    QStandardItemModel *itemModel() const { return m_items; }
    LocalTreeViewSortFilterProxyModel *sortProxy() const { return m_proxy; }
    // A listing asked for whose answer has not been shown.
    bool isListing() const { return m_listingAsked; }
    // A look at the folder, or a write into it, whose answer has not come.
    bool isCheckingFolder() const { return m_folderChecks > 0; }

Q_SIGNALS:
    // The list shows the folder's answer to the last listing asked.
    void listed();
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void newCommandRegistered();
    void selected(QStringList paths);
    void entiretyKeyboardDropped();
    void fileDeleted();
    void fileRenamed();
    void multipleBulkSendEndCommandStarted();

public Q_SLOTS:
    virtual void reload(const nuv::lodge::data::DataCategory *category);
    virtual void reload(QFileInfoList files, QIcon icon);
    virtual void reload(QFileInfoList files, QHash<QString, QIcon> icons);
    virtual void reload();
    virtual bool deleteSelectedFile();
    void sendToTrash() override;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;

    // Thins a listing out on the worker, with the folder's path.
    using ListingFilter = std::function<void(const QString &folder, QFileInfoList &files)>;
    // Lists the files `nameFilters` take in the folder on a worker, a share that sleeps
    // holding only it, and fills the list with the answer, `icons` by extension (or one
    // under an empty key) and `filled` after. Only the last listing asked is shown, and
    // only while the folder it was asked of is still the list's: one asked of a folder
    // since changed is asked again.
    void listFolder(const QStringList &nameFilters, const QHash<QString, QIcon> &icons,
                    ListingFilter filter = {}, std::function<void()> filled = {});
    // The files of `category`, with its icons.
    void listCategory(const data::DataCategory *category, std::function<void()> filled = {});
    // A long transfer asked by this list: its progress goes out as the list's, its start
    // and end to `started` and `finished` while the list lasts; steered by the host's
    // cancel and suspend.
    comm::TransferAsker transferAsker(std::function<void(QVariant)> started,
                                                            std::function<void(QVariant)> finished);

private Q_SLOTS:
    void emitSelectedFileName(QItemSelection, QItemSelection);

private:
    void onFinishBulkReceive(const QVariant &result);
    void beginReceive(const data::DataCategory *category, int area,
                      comm::UserDataCompareInfo &compareInfo, const QString &title);
    void showListingWait(bool waiting);
    void updateWaitCursor();

    QStandardItemModel *m_items;
    LocalTreeViewSortFilterProxyModel *m_proxy;
    LocalTreeViewDelegate *m_delegate;
    // Of the last listing asked: a new one ends it.
    etc::Owner m_listing;
    // Of the receives and conversions: a received area is the user's data, which a
    // reload does not drop; only the list's end does.
    etc::Owner m_transfers;
    std::unique_ptr<QThreadPool> m_listingPool;
    bool m_listingAsked = false;
    // Of the folder's looks and writes: none ends another.
    etc::Owner m_folderCheck;
    std::unique_ptr<QThreadPool> m_folderCheckPool;
    int m_folderChecks = 0;
    // The rows of the renames asked, by the number each was asked under.
    QHash<int, QPersistentModelIndex> m_renamedRows;
    int m_renamesAsked = 0;
};

// The computer file list over the main data folder.
class PcTreeView : public LocalTreeView
{
    Q_OBJECT

public:
    using LocalTreeView::LocalTreeView;

    QDir dataDirecotry() override;
};

} // namespace nuv::lodge::gui
