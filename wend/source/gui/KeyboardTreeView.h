#pragma once

#include "CommandQueue.h"
#include "CommandResults.h"
#include "KeyboardAreaDataList.h"
#include "Owner.h"
#include "RemoteTreeView.h"

#include <QMap>
#include <QSet>
#include <QTimer>

#include <memory>
#include <optional>

class QStandardItemModel;
class QThreadPool;

namespace nuv::lodge::comm {
class KeyboardCommunicator;
}
namespace nuv::lodge::data {
class DataPackage;
}
namespace nuv::lodge::etc {
class GenericChecker;
}

namespace nuv::lodge::gui {

// The user areas of one category on the connected keyboard. Rows start as placeholders;
// names and sizes are read one area per command, only around the visible rows and
// 100 ms after the list comes to rest. Files dropped on rows are checked and sent,
// selected rows are emptied, and dragged rows carry their areas to the computer list.
class KeyboardTreeView : public RemoteTreeView
{
    Q_OBJECT

public:
    explicit KeyboardTreeView(QWidget *parent = nullptr);
    ~KeyboardTreeView() override;

    static const QString ErrorText;
    static const QString LoadingText;
    static const QString QueuedText;
    static constexpr int SizeRole = Qt::UserRole + 100;

    // Set by the host before the first reload.
    comm::KeyboardCommunicator *communicator = nullptr;
    etc::GenericChecker *replaceChecker = nullptr;

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    QMimeData *createMimeData(QList<QModelIndex> indexes) override;
    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    bool isDragIgnoreIndex(QModelIndex index) override;
    bool isDroppableFileName(QString name) override;
    void dropToSelfAreaEventProc(QModelIndex, const QMimeData *) override { }

    virtual void sendToKeyboard(QString path, const data::DataCategory *category, int area);
    // A file for an area; a null category is the one shown.
    struct FileSend
    {
        QString path;
        const data::DataCategory *category = nullptr;
        int area = 0;
    };
    // Reads the files on a worker, the list showing that it waits, and checks and sends
    // each once read, in their order.
    void sendFilesToKeyboard(const QList<FileSend> &sends);
    // Files read for a send whose answer has not come.
    bool isReadingFiles() const { return m_fileReads > 0; }
    virtual void clearDataArea(int area);
    virtual bool existData(int row);

    void requestPsDataGet(sysex::PS::Category category, int area);
    bool increaseInfoGettingRetryCount();
    void clearInfoGettingRetryCount() { infoGettingRetryCount = 0; }
    void setRowData(int row, QString name, QIcon icon, QString sizeText, int size);
    void setSpecialItem(int row, QString text);
    void setErrorItem(int row) { setSpecialItem(row, ErrorText); }
    void setLoadingItem(int row) { setSpecialItem(row, LoadingText); }
    void sealArea(int row);
    void reloadItemToErrorItem();
    void queuedItemToLoadingItem();
    void registerIgnoreRow(const data::DataCategory *category, int row);
    bool containIgnoreRow(const data::DataCategory *category, int row) const;
    void removeIgnoreRow(const data::DataCategory *category, int row);
    void clearIgnoreRow(const data::DataCategory *category);
    bool isEmptyArea(int area) const;
    void setupUserDataCompareInfo(int row, comm::UserDataCompareInfo &info) const;
    void emitError(comm::CommandErrorCode::T code, QString text);
    void emitError(comm::CommandErrorCode::T code, const data::DataCategory *category, int area);
    void emitError(comm::CommandErrorCode::T code, sysex::PS::Category category, int area);

    QStandardItemModel *itemModel() const { return m_items; }
    const QSet<int> &pendingAreas() const { return requestedAreas; }
    int retryCount() const { return infoGettingRetryCount; }

Q_SIGNALS:
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void newCommandRegistered();
    void areaDeleteFinished();
    void notifyMemoryDisplayRequired(bool);
    void notifyCategoryCurrentMemory(int);
    void notifyCategoryTotalMemory(int);
    void notifyCategoryMemoryOk();
    void notifyCategoryMemoryError();
    void requireCategoryMemoryReset();
    void notifyError(nuv::lodge::comm::CommandErrorCode::T, QString);

public Q_SLOTS:
    virtual void reload(const nuv::lodge::data::DataCategory *category);
    virtual void reload();
    virtual void applyDataPackage(const nuv::lodge::data::DataPackage *package);
    virtual void clearSelectedArea();
    void sendToTrash() override { clearSelectedArea(); }
    virtual void reloadMemoryBar(const nuv::lodge::data::DataCategory *category);
    void clearIgnoreRow();
    void procForBulkSessionIsEndWithNoError();

protected:
    bool viewportEvent(QEvent *event) override;

private Q_SLOTS:
    void onStartAreaClear(QVariant value) { onStartBulkSend(value); }
    void onFinishAreaClear(QVariant value);
    void onFinishAreaDataLoad(QVariant value);
    void onFinishCategoryMemoryLoad(QVariant value);
    void areaDataLoadTimerSlot();

private:
    // Every send and clear of the list answers the same way.
    comm::TransferAsker transferAsker();
    void onStartBulkSend(const QVariant &value);
    void onFinishBulkSend(const QVariant &value);
    void handleFinish(const QVariant &value);
    void handleMemoryResult(comm::CommandErrorCode::T error, int used, int total,
                            sysex::PS::Category category);
    int lowestArea(const data::DataCategory *category) const;
    bool deviceOpen() const;
    void sendFileContents(const FileSend &send, const std::optional<QByteArray> &bytes);

    QStandardItemModel *m_items;
    data::KeyboardAreaDataList areaDataList;
    QMap<const data::DataCategory *, QSet<int>> ignoreRows;
    int infoGettingRetryCount = 0;
    QTimer areaDataLoadTimer;
    QSet<int> requestedAreas;
    // Of the reads of the list shown: a reload ends them.
    etc::Owner m_areaReads;
    // Of the memory bar's read: the next one ends it.
    etc::Owner m_memoryRead;
    // Of the files read for sends: none ends another.
    etc::Owner m_fileRead;
    std::unique_ptr<QThreadPool> m_fileReadPool;
    int m_fileReads = 0;
    // Of the sends and clears: they outlive a reload, as their batch's end must be told
    // to the keyboard; only the list's end drops what they still have to say.
    etc::Owner m_transfers;
};

} // namespace nuv::lodge::gui
