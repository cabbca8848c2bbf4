#pragma once

#include <functional>

#include "CommandResults.h"
#include "PsDataList.h"
#include "PsTypes.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;
class QTemporaryFile;

namespace Ui {
class EditorFormBase;
}

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class EditorWidgetBase;

// The memory type named by a combo text ("Preset", "Work", ...); NoMemType when none.
nuv::lodge::sysex::PS::MemType memTypeFromText(const QString &text);

// The developer editor window of one parameter-set category: the PS files of one name
// list on the left, the category's page on the right, unsaved edits in temporary files.
class EditorFormBase : public QWidget
{
    Q_OBJECT
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using MemType = nuv::lodge::sysex::PS::MemType;

    EditorFormBase(Category category, QWidget *parent = nullptr);
    ~EditorFormBase() override;

    void initialize();
    void setWidget(EditorWidgetBase *widget);
    void unlockPsData();

    QString getListPath() const;
    QString getListPath(int mtIdx) const;
    QString getCurrentPsName() const;
    QStringList getBaseNameList() const { return psDataList.names; }

    QString getPsFileDir() const;
    QString getPsFileFullPath(QString baseName) const;
    // The dialogs are shown, not waited in: the answer goes to the continuation, which is
    // not called when the user cancels.
    void askOpenFilePath(QString title, std::function<void(const QString &)> chosen);
    // Asks again, after saying why, until a name is fit for a new file or the user cancels.
    void askNewPsName(QString title, std::function<void(const QString &)> named);
    void registerPsList(QString baseName);
    void savePsFile(QString baseName);

    void removeFromUnsavedBuffer(QString baseName);
    QStringList unsavedFileList() const { return unsavedBuffer.keys(); }
    void saveUnsavedFile(QString baseName);

    // Empty when nothing came; `error` then tells a keyboard too busy to be asked.
    static QMap<QString, QString>
    receiveAllParametersByBulkDump(Category category, int psNumber, MemType memType,
                                   nuv::lodge::comm::CommandErrorCode::T *error = nullptr);
    void selectPsFile(QString baseName);
    void selectPsFile(int row);
    void testAllPsFileLoading();

    static void getAllParameterBitPlacement(Category category);
    static QString getCSourceFilePath(Category category, MemType memType);
    static QString getGroupHeaderFilePath(Category category, MemType memType);
    static QString getCSourceFilePath(QString pattern, Category category, MemType memType);

    // A name that can stand for a file in the data directory.
    static bool isPsFileName(const QString &baseName);

    Category category() const { return m_category; }
    nuv::velk::data::PsDataContainer *currentPsData() const { return psData; }
    QList<QSharedPointer<nuv::velk::data::PsDataContainer>> linkedContainers() const
    {
        return linkedPsData;
    }
    EditorWidgetBase *hostedWidget() const { return editorWidget; }
    bool isPartsViewMode() const { return partsViewMode; }

Q_SIGNALS:
    void otherEditorRequired(int category, QString name);

public Q_SLOTS:
    void reloadPsList();
    void reloadPsList(int mtIdx, uint psCount);
    void loadSelectedPsFiles();
    bool loadPsFile();
    bool loadPsFile(QString baseName, nuv::velk::data::PsDataContainer *container);

    void createPsFile();
    void importPsFile();
    void importPsFile(QString filePath);
    void copyFromPsFile();
    void copyFromPsFile(QString filePath);
    void saveOverwritePsFile();
    void saveToOtherPsFile();

    void setPsDataToUnsavedBuffer();
    void setPsDataToUnsavedBuffer(QString baseName);
    void setPsDataToUnsavedBuffer(QString baseName, nuv::velk::data::PsDataContainer *container);
    void setPsDataToWidget();

    void undoCurrentData();
    void redoCurrentData();
    void reloadListItems();
    void resetCurrentData();
    void sendAllParameters();
    void sendAllParametersByBulkDump();
    void receiveAllParameters();
    void receiveAllParametersByBulkDump();
    void changePartsViewMode();
    void setEditingPsFileUp();
    void setEditingPsFileDown();

    void outputCSource();
    void outputCSource(QString text, bool psList);
    void outputCsv();
    void getAllParameterBitPlacement();
    void getAllUserDataAndSaveToCSource();
    void saveAllUserDataToCSource(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void setCurrentRow(int row);
    void logFileError(const QString &path) const;
    static QString categoryName(Category category);

    Ui::EditorFormBase *ui;
    nuv::velk::data::PsDataList psDataList;
    nuv::velk::data::PsDataContainer *psData;
    QList<QSharedPointer<nuv::velk::data::PsDataContainer>> linkedPsData;
    EditorWidgetBase *editorWidget = nullptr;
    QHash<QString, QSharedPointer<QTemporaryFile>> unsavedBuffer;
    bool partsViewMode = false;
    QAction *createAction = nullptr;
    QAction *importAction = nullptr;
    const Category m_category;
};

} // namespace nuv::velk::gui
