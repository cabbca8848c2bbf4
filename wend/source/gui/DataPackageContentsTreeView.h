#pragma once

#include "CommandResults.h"
#include "PackageFile.h"
#include "RemoteTreeView.h"

#include <QHash>
#include <QTemporaryFile>
#include <QVariant>

#include <functional>
#include <memory>

class QStandardItemModel;

namespace nuv::lodge::data {
class KeyboardInfo;
}

namespace nuv::lodge::gui {

// The package being edited, one category at a time: files dropped on rows fill slots,
// rows dragged to the trash empty them, and the package is opened from and saved to
// ".ZPK" files. Phrase slots are counted against the package's memory limit.
class DataPackageContentsTreeView : public RemoteTreeView
{
    Q_OBJECT

public:
    explicit DataPackageContentsTreeView(QWidget *parent = nullptr);

    void dropEventProc(QModelIndex index, const QMimeData *mimeData) override;
    QMimeData *createMimeData(QList<QModelIndex> indexes) override;
    QPixmap getDragPixmap(QList<QModelIndex> indexes) override;
    bool isDroppableFileName(QString name) override;
    void dropToSelfAreaEventProc(QModelIndex, const QMimeData *) override { }

    virtual void assignNewElement(QString, int, const data::DataCategory *) { }
    virtual void overwriteElement(const data::DataCategory *, int, QString) { }

    // `proceed` gets true once the package's changes are saved or let go (at once when it
    // has none), false for Cancel or a save that did not happen; the question and the
    // save's dialog are shown, not waited in.
    void confirmModifiedPackageSave(std::function<void(bool)> proceed);
    // Asks where, then saves; `saved` gets whether the package was written.
    void saveThen(std::function<void(bool)> saved);
    // The same, in the session manager's interaction, which waits for the answer.
    bool saveForSession();
    bool saveTo(const QString &path);
    QString proposedSavePath() const;
    bool hasUnsavedChanges() const { return modified && !package.isEmpty(); }
    // False when the package did not load: the view is then as it was (a file that cannot
    // be read) or a new package without a path (a refused one).
    bool openSpecifiedFile(QString path);
    void setLocalFileDataToPackage(const data::DataCategory *category, int area,
                                   QString localPath);
    int getCurrentMemory(const data::DataCategory *category);
    int getCurrentMemory(const data::DataCategory *category, int area);
    void allocDataSizeList(const data::DataCategory *category, int count);
    void setDataSize(const data::DataCategory *category, int area, int size);

    file::PackageFile package;
    const data::DataCategory *currentCategory = nullptr;
    const data::DataCategory *previousCategory = nullptr;
    QString packageFilePath;
    bool modified = false;

    QStandardItemModel *itemModel() const { return m_items; }
    // The package filter of the open and save dialogs.
    static QString packageFilter();

Q_SIGNALS:
    void failedReload();
    void successReload();
    void successReload(bool);
    void successReload(QString);
    void reloaded(QVariant);
    void notifyPackageFileName(QString);
    void newCommandRegistered();
    void commandStarted(QVariant);
    void commandProgress(int, int);
    void commandFinished(QVariant);
    void notifyMemoryDisplayRequired(bool);
    void notifyCategoryCurrentMemory(int);
    void notifyCategoryTotalMemory(int);
    void notifyError(nuv::lodge::comm::CommandErrorCode::T, QString);

public Q_SLOTS:
    virtual void initialize();
    virtual void initializeWithConfirm();
    virtual void reload(const nuv::lodge::data::DataCategory *category);
    virtual void reload(QString filePath);
    virtual void reload();
    virtual void save();
    void openFile();
    void openFileWithConfirm();
    virtual void clearSelectedArea();
    void sendToTrash() override { clearSelectedArea(); }
    virtual void reloadMemoryBar(const nuv::lodge::data::DataCategory *category);
    void onFinishCommand(QVariant result);

private:
    const data::KeyboardInfo *packageModel();
    void showPackageFormatError();
    void extendSizeList(const data::DataCategory *category, int count);

    QStandardItemModel *m_items;
    // The copy the package shown was read from; none before the first Open.
    std::unique_ptr<QTemporaryFile> packageCopy;
    QHash<const data::DataCategory *, QList<int>> dataSizeCache;
};

} // namespace nuv::lodge::gui
