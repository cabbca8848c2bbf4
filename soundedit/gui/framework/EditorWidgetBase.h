/*
 * Declares the base from which concrete editor pages derive: virtual hooks a page can override,
 * around a shared core for binding, undo, reload locking, units and copying. A derived page
 * supplies category() and binds its parts with setupParts, by id at any time after construction or
 * by key once a container is set. Containers, name lists, synchronizers, parts and other pages are
 * held as plain pointers that the page does not delete itself. Undo buffers are shared pointers,
 * kept by the page at the end of the undo owner chain.
 */
#pragma once

#include "EditorPartsMixin.h"
#include "PsTypes.h"

#include <QAction>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QVector>
#include <QWidget>

namespace nuv::velk::data {
class PsDataContainer;
class PsDataList;
}

namespace nuv::velk::gui {

class PartsSynchronizer;
class PartsSyncButton;
class UndoBuffer;
class UndoBufferItem;

// The "Default" entry of a part's context menu.
class ActionWithEditorParts : public QAction
{
    Q_OBJECT
public:
    ActionWithEditorParts(EditorPartsMixin *parts, QObject *parent)
        : QAction(parent)
        , m_parts(parts)
    { }
    EditorPartsMixin *parts() const { return m_parts; }

private:
    // Not owned. The action is created as a child of the part's widget, so it does not outlive
    // that widget.
    EditorPartsMixin *m_parts;
};

// An editor page or a unit inside one: shows one parameter set through bound parts and
// carries every edit to the container, the keyboard and the undo buffer.
class EditorWidgetBase : public QWidget
{
    Q_OBJECT
public:
    using Block = QVector<unsigned short>;
    using Clipboard = QHash<QString, QList<QPair<QString, QString>>>;

    explicit EditorWidgetBase(QWidget *parent = nullptr);
    ~EditorWidgetBase() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual QList<EditorPartsMixin *> partsList() const;
    virtual void convOutPsData();
    virtual int getEnvelopeData(int, unsigned int, bool);
    virtual QString panelDataSelectorStyleSheet(QString selector);
    virtual void applyPanelStyleSheet(const QString &sheet);
    virtual void partsToDefault(EditorPartsMixin *parts);
    virtual void initialize();
    virtual void reload();
    // Exchanges the container and leaves the display as it was, for a caller that will reload
    // later; setPsData does both.
    virtual void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container);
    virtual void setPsData(nuv::velk::data::PsDataContainer *container);
    virtual void setPartsViewMode(bool viewMode);
    virtual void setupForPublish();
    virtual void sendAllDataToWorkForPublish();
    virtual QSet<QString> uselessKeys();
    virtual bool usesOwnSendAllData();
    virtual void executePsDataSettingByLink(nuv::velk::data::PsDataContainer *source, QString key);
    virtual QList<EditorWidgetBase *> editorUnitList();
    virtual void setPsDataValueFromParts(QWidget *parts, QString value);
    // False means the value was refused, and then neither undo nor synchronization takes notice of
    // the edit.
    virtual bool setPsDataValueFromPartsWithResult(QWidget *parts, QString value);
    virtual QString getDefaultValueFromParts(EditorPartsMixin *parts);
    virtual void reloadListItems_Substance();
    // The answer should hold the edited part itself as well as those changed with it; a part left
    // out is not restored by undo.
    virtual QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts);
    virtual void setPsDataByLink(nuv::velk::data::PsDataContainer *source, const QString &key);
    virtual void reloadWidget(EditorPartsMixin *parts);
    // Pure virtual, so binding parts and reloading lists, which ask for it, must wait until the
    // derived object is being constructed and cannot be done in this base's constructor.
    virtual nuv::lodge::sysex::PS::Category category() const = 0;

    nuv::velk::data::PsDataContainer *psData() const { return m_container; }
    // The name list of the window that hosts the page; null outside one.
    nuv::velk::data::PsDataList *psDataList() const { return m_psDataList; }
    void setPsDataList(nuv::velk::data::PsDataList *list) { m_psDataList = list; }

    // Binding.
    void setupParts(EditorPartsMixin *parts, unsigned int psId, Block block, int index);
    // Needs a container already set, because the key is taken apart by it.
    void setupParts(EditorPartsMixin *parts, QString key);
    static unsigned int getPsIdFromParts(QWidget *parts);
    static unsigned int getPsIndexFromParts(QWidget *parts);
    static Block getPsBlockFromParts(QWidget *parts);
    QString getPsKeyFromParts(QWidget *parts) const;
    QString getPsData(EditorPartsMixin *parts);
    PartsSynchronizer *synchronizer() const { return m_synchronizer; }
    // Affects this page alone. Set it before adding units, since they copy the pointer when they
    // are initialized.
    void setSynchronizer(PartsSynchronizer *synchronizer) { m_synchronizer = synchronizer; }

    // Edit road.
    bool setPsDataValueWithSynchronizer(EditorPartsMixin *parts, QString value, bool forDefault);
    static QSet<EditorPartsMixin *> getSyncedAndLinkedPartsSet(EditorPartsMixin *parts);

    // Undo.
    UndoBuffer *getCurrentUndoBuffer();
    // The callers here pass an item on their own stack, so the pointer is good only for the length
    // of the call.
    void appendToUndoBuffer(const UndoBufferItem *item);
    void lockUndoBuffer();
    void unlockUndoBuffer();
    QDateTime getUndoDateTime() const;
    QDateTime getRedoDateTime() const;
    bool undoEnabled() const;
    bool redoEnabled() const;

    // Reload.
    void reloadSpecificWidget(QString key);
    void reloadSpecificWidget(EditorPartsMixin *parts);
    // Calls are counted, so each lockReload() needs its own unlockReload().
    void lockReload();
    void unlockReload();
    bool isReloadLocked() const;
    void reloadListItems();
    void assignItemListToParts(EditorPartsMixin *parts);

    // Sub units and layout.
    void initializeSubUnit(EditorWidgetBase *unit);
    void initializeSubUnitWindow(EditorWidgetBase *unit);
    // The page's own parts come first, followed by those of its units in the order they were
    // added, at every depth.
    QList<EditorPartsMixin *> allPartsList() const;
    QList<EditorWidgetBase *> subUnits() const { return m_subUnits; }
    EditorWidgetBase *parentUnit() const { return m_parentUnit; }
    EditorWidgetBase *rootWidget() const { return m_rootWidget; }
    EditorWidgetBase *undoOwner() const { return m_undoOwner; }
    static void assignWidgetToTopLeft(QWidget *host, QWidget *widget, bool noMargins);
    static void setWidgetSizeMinimumHeight(QWidget *widget);

    // Context menus.
    QAction *addContextMenuItem(QString text, const char *slot, QWidget *widget);
    void addCopyPasteMenuItem(QWidget *widget, QString name, QString pattern);

    // Copy and paste of blocks, through the root widget's clipboard.
    void copyFromSelectedBlock(Block block, QString pattern, QString copyKey);
    void pasteToSelectedBlock(Block block, QString copyKey);
    void pasteCopiedData(QString copyKey);

    void setFocusFromPartsNum(int n);
    // False while executePsDataSettingByLink is setting this key on this page; ask it before
    // passing a change on to a linked page.
    bool isLinkRequired(QString key) const;
    QList<PartsSyncButton *> syncButtons() const;
    // False after the error signal when the keyboard refuses sessions or does not answer,
    // and after a box saying so when the keyboard was busy with other work (the read not
    // executed).
    bool checkBulkSessionEnabled();

Q_SIGNALS:
    void closed(bool);
    void valueSettingRequired(QWidget *, QString);
    void otherEditorRequired(int category, QString name);
    void listItemsReloaded();
    void undoBufferAppended();
    void undoBufferChanged();
    void bulkDumpDisalbedErrorOccured();
    void communicationErrorOccured();

private Q_SLOTS:
    // Finds the edited part through sender(), so it works as the target of a signal and does
    // nothing when called directly.
    void setPsDataValueFromPartsBase(QString value);

public Q_SLOTS:
    void undoCurrentData();
    void redoCurrentData();
    void clearUndoBuffer();
    void removeUndoBufferItemsAfterCurrent();
    virtual void setDetachedWindowVisibles(bool visible);
    virtual void setAllSyncButtonState(bool on);
    void partsToDefaultByAction();
    virtual void setEditorUnitNext();
    virtual void setEditorUnitPrev();
    virtual void resetWidgetTabPosition();

protected Q_SLOTS:
    void copyData();
    void pasteData();
    void showPartsContextMenu(QPoint pos);
    void appendSynchronizerUndoBufferItem(QWidget *, bool prev);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void moveFocusToUnit(int step);
    // Follows the undo owners up to the page that owns itself, where the undo buffers are kept.
    EditorWidgetBase *topWidget() const;
    template<typename Fn>
    void reloadLocked(Fn &&fn);

    nuv::velk::data::PsDataContainer *m_container = nullptr;
    nuv::velk::data::PsDataList *m_psDataList = nullptr;
    QList<EditorPartsMixin *> m_partsList;
    // In the order added. Reloads, list rebuilding, view mode and link settings are passed down
    // through this list.
    QList<EditorWidgetBase *> m_subUnits;
    // Filled and read on the root page's copy; the member of a unit further down stays unused.
    // Each name maps to pairs of key and value.
    Clipboard m_clipboard;
    EditorWidgetBase *m_rootWidget;
    // Points to this page until it becomes a unit, and is never null after construction, so the
    // undo methods use it unchecked.
    EditorWidgetBase *m_undoOwner;
    EditorWidgetBase *m_parentUnit = nullptr;
    PartsSynchronizer *m_synchronizer = nullptr;
    // Reloading is blocked while this is above zero.
    int m_reloadLockCount = 0;
    // The page and key pairs being set through a link at this moment; each is removed as soon as
    // its setting ends.
    QSet<QPair<const EditorWidgetBase *, QString>> m_linkKeysInProgress;
    // One buffer for each set name, made on first use. Entries are not removed here, so a returned
    // raw pointer stays valid as long as the top page lives.
    QHash<QString, QSharedPointer<UndoBuffer>> m_undoBuffers;
    // The value each part last failed to show, already in the error log.
    QHash<const EditorPartsMixin *, QString> m_unshownValues;
};

} // namespace nuv::velk::gui
