#pragma once

#include "CommandResults.h"
#include "FileChooser.h"
#include "Owner.h"
#include "PackageFile.h"
#include "RemoteTreeView.h"

#include <QHash>
#include <QPointer>
#include <QTemporaryFile>
#include <QVector>
#include <QVariant>

#include <functional>
#include <memory>

class QStandardItemModel;
class QThreadPool;

namespace nuv::lodge::data {
class KeyboardInfo;
}

namespace nuv::lodge::gui {

// The package being edited, one category at a time: files dropped on rows fill slots,
// rows dragged to the trash empty them, and the package is opened from and saved to
// ".ZPK" files. Phrase slots are counted against the package's memory limit.
// The package file is read and written on a worker, never in a loop of the view's own:
// meanwhile the page is locked and says "Please Wait ..." where it names the package.
class DataPackageContentsTreeView : public RemoteTreeView
{
    Q_OBJECT

public:
    explicit DataPackageContentsTreeView(QWidget *parent = nullptr);
    ~DataPackageContentsTreeView() override;

    // The page's other controls, locked with the view while the package file is read or
    // written.
    void setPageControls(const QList<QWidget *> &controls) { m_pageControls = controls; }
    bool isFileWorkRunning() const { return m_fileWorkRunning; }
    // The choosers of Open and Save, once first shown.
    FileChooser *openChooser() const { return m_openChooser; }
    FileChooser *saveChooser() const { return m_saveChooser; }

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
    // Writes the package at `path` and opens what was written, on the worker; `saved` gets
    // whether it was written.
    void saveTo(const QString &path, std::function<void(bool)> saved = {});
    // On the calling thread: the data folder made when it is the default one.
    QString proposedSavePath() const;
    bool hasUnsavedChanges() const { return modified && !package.isEmpty(); }
    // Read on the worker; `opened` gets false when the package did not load: the view is
    // then as it was (a file that cannot be read) or a new package without a path (a
    // refused one). Nothing while the view's file work runs already.
    void openSpecifiedFile(QString path, std::function<void(bool)> opened = {});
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
    // The package file's read or write has begun (true) or ended.
    void fileWorkRunning(bool running);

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

public:
    // What the worker read of a package file.
    struct Read
    {
        enum Outcome { Opened, NotRead, CopyNotWritten, Refused };
        Outcome outcome = NotRead;
        file::PackageFile package;
        std::shared_ptr<QTemporaryFile> copy;
    };
    // A file dropped, as the worker read it.
    struct Dropped
    {
        QString path;
        file::AbstractFile::Error::E error = file::AbstractFile::Error::NoError;
        QByteArray bytes;
    };
    // What the worker wrote, and read back.
    struct Write
    {
        file::PackageFile::SaveError why;
        bool written = false;
        Read read;
    };

private:
    const data::KeyboardInfo *packageModel();
    void showPackageFormatError();
    void showPackageName();
    void extendSizeList(const data::DataCategory *category, int count);
    bool applyRead(const QString &filePath, Read read);
    bool applyWrite(const QString &path, Write write);
    // True, `told` given false, while the file work runs already.
    bool refuseWhileBusy(const std::function<void(bool)> &told);
    // `work` on the worker with the page locked, `apply` with its answer once unlocked.
    template<typename Work, typename Apply>
    void runFileWork(Work work, Apply apply);
    void askWhereToSave(const QString &proposed, std::function<void(bool)> saved);
    void lockForFileWork(bool locked);
    // Fills the rows from `first` on with the files read, up to the first refused.
    void placeDropped(int first, const QVector<Dropped> &dropped);
    // Empties, once the worker has looked, the rows shown whose dropped file is gone.
    void checkLocalFiles();
    void updateWaitCursor();

    QStandardItemModel *m_items;
    // The copy the package shown was read from; none before the first Open. Shared with a
    // save's worker, which reads the members from it.
    std::shared_ptr<QTemporaryFile> packageCopy;
    QHash<const data::DataCategory *, QList<int>> dataSizeCache;
    QList<QWidget *> m_pageControls;
    QList<QPointer<QWidget>> m_lockedForFileWork;
    bool m_fileWorkRunning = false;
    QPointer<FileChooser> m_openChooser;
    QPointer<FileChooser> m_saveChooser;
    std::function<void(bool)> m_saved;
    // Ended with the view: what its worker brings then goes nowhere.
    etc::Owner m_fileWork;
    // Of the last look at the dropped files of the rows shown.
    etc::Owner m_presence;
    bool m_checkingLocalFiles = false;
    // Counts the packages shown: a drop read for an earlier one is not placed.
    quint64 m_packageLife = 0;
    std::unique_ptr<QThreadPool> m_pool;
};

} // namespace nuv::lodge::gui
