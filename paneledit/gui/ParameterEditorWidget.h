#pragma once

#include "CommandResults.h"
#include "PsTypes.h"
#include "ZarnFile.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class Ui_ParameterEditorWidget;
class QStackedWidget;

namespace nuv::lodge::data {
class AreaSwitchInfo;
}

namespace nuv::velk::gui {
class EditorWidgetBase;
}

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::rula::gui {

class ParameterEditorPage;
class ParameterEditorRootWidget;

// One tab of the parameter-edit page: a page per category in a stacked widget, the
// area the computer shows, the edited state and the saved data of edited areas. It
// moves a page's data between the keyboard's Work memory and its editor widgets.
class ParameterEditorWidget : public QWidget
{
    Q_OBJECT

public:
    using Category = nuv::lodge::sysex::PS::Category;
    using MemType = nuv::lodge::sysex::PS::MemType;
    using ErrorCode = nuv::lodge::comm::CommandErrorCode::T;
    using EditorWidgetBase = nuv::velk::gui::EditorWidgetBase;
    using PsDataContainer = nuv::velk::data::PsDataContainer;
    using AreaSwitchInfo = nuv::lodge::data::AreaSwitchInfo;
    using ZarnFileBody = nuv::lodge::file::ZarnFileBody;

    explicit ParameterEditorWidget(QWidget *parent = nullptr);
    ~ParameterEditorWidget() override;

    // Pages and editor widgets.
    QStackedWidget *pages() const;
    void initialize(const QList<ParameterEditorPage *> &pages, const QList<Category> &categories);
    void initialize(ParameterEditorPage *page);
    void setupEditorWidget(EditorWidgetBase *widget, uint area);
    void setupEditorWidget(EditorWidgetBase *widget) { setupEditorWidget(widget, 0); }
    // The style sheet setupEditorWidget gives an editor widget; empty without a keyboard.
    static QString editorStyleSheet();
    ParameterEditorPage *currentPage() const;
    EditorWidgetBase *getEditorWidget(Category category) const;
    void deliveryPsDataChangedToEditorWidgets(PsDataContainer *container, QString key);

    // Areas.
    static int getPsNumber(Category category, MemType memType, int area,
                           const AreaSwitchInfo *info);
    bool getKeyboardCurrentState(Category *category, MemType *memType, int *area);
    QString currentAreaString() const;
    void saveToTemp(ParameterEditorPage *page, const QString &areaText);
    void removeTemp(const QString &areaText);
    void changePcCurrentArea(Category category, MemType memType, int area);
    void changePcCurrentAreaIfCategoryAltered(Category category, MemType memType, int area);
    ErrorCode changeKeyboardCurrentArea(Category category, MemType memType, int area);
    void updateWidgetPsNumber(ParameterEditorPage *page);

    // Edited state.
    void setParameterEditedFlag(bool send);
    void unsetParameterEditedFlag(bool send);
    void sendEditFlagSysex(int toneArea, bool flag);
    ErrorCode receiveEditFlagSysex(int toneArea, bool *flag);
    static bool isEditFlagSendableGlobal();
    static void setBlockingEditFlagSendGlobal(bool block);

    // Checks; each shows what it finds.
    bool checkBulkSessionEnabledAndShowError();
    bool checkDataChangedAndShowError();

    // Transfers.
    QList<QByteArray> receiveWorkBulkData(ErrorCode *error, ParameterEditorPage *page);
    ErrorCode receiveAndAssignWorkBulkData(ParameterEditorPage *page);
    void assignBulkData(const QByteArray &data, EditorWidgetBase *widget);
    bool reloadPcToKeyboardInternal_Normal(ParameterEditorPage *page);
    void clearUndoBuffer();
    int getDspNumberIfPatch() const { return -1; }
    void setDspNumberIfPatch(int) { }

    // Data files.
    QList<ZarnFileBody> getZarnfFileBodies(ParameterEditorPage *page);
    QList<ZarnFileBody> getZarnfFileBodies();
    void loadFromFile(nuv::lodge::file::ZarnFile *file);
    void loadFromFile(const QList<ZarnFileBody> &bodies);
    void convertByDataVersion(ParameterEditorPage *page);

    // Stage settings and the tones of their parts.
    void loadFromFile_patchAssignAndSend(EditorWidgetBase *patchWidget, const QByteArray &patch);
    void adjustPatchParameterFromToneForSave();
    static QByteArray broachToneDataFromPatch(const QByteArray &patch, Category category,
                                              unsigned int number);
    static int getToneTopBytePosOfPatch(Category category, unsigned int number);

    // State shared by the tab's pages, read and set by the parameter-edit page and the
    // data-file operations.
    QHash<Category, ParameterEditorPage *> m_pageOfCategory;
    QHash<QString, QList<ZarnFileBody>> m_tempData;
    bool m_parameterEdited = false;
    Category m_pcCategory = nuv::lodge::sysex::PS::NO_CATEGORY;
    MemType m_pcMemType = nuv::lodge::sysex::PS::Preset;
    int m_pcArea = -1;
    ParameterEditorRootWidget *m_rootWidget = nullptr;
    uint m_toneArea = 0;
    bool m_changingKeyboardArea = false;
    bool m_undoRedoRunning = false;

    // While above 0 no edited flag leaves for the keyboard.
    static int s_blockEditFlagCount_global;

Q_SIGNALS:
    void keyboardCurrentAreaChanged(nuv::lodge::sysex::PS::Category,
                                    nuv::lodge::sysex::PS::MemType, int uiArea);
    void pcCurrentAreaChanged(nuv::lodge::sysex::PS::Category, nuv::lodge::sysex::PS::MemType,
                              int area);
    void resetWidgetTabPosition();

public Q_SLOTS:
    bool reloadPcToKeyboard();
    bool reloadPcToKeyboard(int reloadMode);
    bool reloadKeyboardToPc();
    void setDetachedWindowVisibles(bool b);
    void selectDataByKeyboardCurrent();
    nuv::lodge::comm::CommandErrorCode::T changeKeyboardCurrentArea();

private Q_SLOTS:
    bool onSelectData(nuv::lodge::sysex::PS::Category category,
                      nuv::lodge::sysex::PS::MemType memType, int area);
    void on_reset_clicked();
    void resetCurrentData();
    void on_receiveAll_clicked();
    // Reads each widget's set from the keyboard and asks for its file, one after the other.
    void receiveAndSaveEach(QList<QPointer<EditorWidgetBase>> widgets);
    void on_undo_clicked();
    void on_redo_clicked();
    void onChangePage(int index);
    void onUndoBufferItemAppended();
    void setUndoRedoButtonEnabled();
    void setParameterEditedFlag();
    void unsetParameterEditedFlag();
    void showCommunicationError();
    void showBulkDumpDisabledError();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The page of a category, or null.
    ParameterEditorPage *pageOf(Category category) const;

    Ui_ParameterEditorWidget *ui;
};

} // namespace nuv::rula::gui
