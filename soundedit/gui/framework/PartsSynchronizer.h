#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class EditorPartsMixin;
class PartsSyncController;

// The synchronisation groups of one editor page tree: parts that show the same parameter
// in different blocks follow one another while their group is active, taking the same
// value (absolute) or moving by the same amount (relative).
class PartsSynchronizer : public QObject
{
    Q_OBJECT
public:
    enum Mode { Absolute = 0, Relative = 1 };

    PartsSynchronizer(nuv::velk::data::PsDataContainer *container, QObject *parent = nullptr);

    // True when target must not follow source.
    virtual bool isSkip(EditorPartsMixin *source, EditorPartsMixin *target) = 0;
    virtual QString removeBlockSpecifierFromPsKey(QString key);

    void registerPartsList(const QList<EditorPartsMixin *> &parts, const QString &group,
                           bool append);
    void setActive(const QString &group, bool on);
    bool isActive(const QString &group) const { return m_active.value(group); }
    // The part and the parts that follow it; empty when nothing follows.
    QList<EditorPartsMixin *> getSyncPartsList(EditorPartsMixin *part);
    void syncParts(EditorPartsMixin *part, const QString &oldValue, const QString &newValue);
    bool isSyncing() const { return m_syncing; }

    bool isSyncEnabled() const;
    void disableSync();
    void enableSync();
    static bool isAllSyncEnabled();
    static void disableAllSync();
    static void enableAllSync();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }

    QList<PartsSyncController *> syncControllers;

private:
    using KeyTable = QHash<QString, QList<EditorPartsMixin *>>;

    QString groupKey(EditorPartsMixin *part) const;

    nuv::velk::data::PsDataContainer *m_container;
    QMap<QString, KeyTable> m_groups;
    QHash<EditorPartsMixin *, QString> m_partGroup;
    QHash<QString, bool> m_active;
    bool m_syncing = false;
    int m_disableCount = 0;
    Mode m_mode = Absolute;

    static int ms_disabledAll;
    static QRecursiveMutex ms_disabledAllMutex;
};

// Ties one user-interface control to one synchronisation group.
class PartsSyncController
{
public:
    PartsSyncController(PartsSynchronizer *synchronizer, const QString &group);
    virtual ~PartsSyncController();

    virtual void updateUiState(bool on);
    virtual void updateUiColor();

    void setSyncState(bool on);
    void updateUiStateBase(bool on);
    void setAllSyncState(bool on);
    void setMode(PartsSynchronizer::Mode mode);
    void updateUiColorBase();

    PartsSynchronizer *synchronizer() const { return m_synchronizer; }
    QString groupName() const { return m_group; }

private:
    PartsSynchronizer *m_synchronizer;
    QString m_group;
    bool m_updatingState = false;
    bool m_updatingColor = false;
};

} // namespace nuv::velk::gui
