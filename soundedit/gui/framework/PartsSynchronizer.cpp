/*
 * Spreads a value change from one part to the others that share its parameter. Registration files
 * parts by group and by PS key without the block, and syncParts() looks up that key in the active
 * groups and sets each follower. Controllers turn groups on and off, set the mode and refresh
 * their own display. Following stops while the synchronizer's own disable count or the class-wide
 * one is above zero, or while the container is locked.
 */
#include "PartsSynchronizer.h"

#include "EditorPartsMixin.h"
#include "PsDataContainer.h"

#include <QMutexLocker>

namespace nuv::velk::gui {

// A count shared by all synchronizers, so nested disables need as many enables; the mutex guards
// each access.
int PartsSynchronizer::ms_disabledAll = 0;
QRecursiveMutex PartsSynchronizer::ms_disabledAllMutex;

PartsSynchronizer::PartsSynchronizer(data::PsDataContainer *container, QObject *parent)
    : QObject(parent)
    , m_container(container)
{ }

QString PartsSynchronizer::removeBlockSpecifierFromPsKey(QString key)
{
    // Only the text up to the first bar goes: "0|1|2" gives "1|2", and a key without a bar is
    // returned whole.
    const int bar = key.indexOf('|');
    return bar < 0 ? key : key.mid(bar + 1);
}

QString PartsSynchronizer::groupKey(EditorPartsMixin *part) const
{
    // The key function is virtual and not const, hence the cast in this const method.
    return const_cast<PartsSynchronizer *>(this)->removeBlockSpecifierFromPsKey(
            EditorPartsMixin::psKeyOf(part->asWidget(), m_container));
}

void PartsSynchronizer::registerPartsList(const QList<EditorPartsMixin *> &parts,
                                          const QString &group, bool append)
{
    // Without append, an earlier table of the group is replaced. In both cases the group ends up
    // inactive, so setActive() has to come after registration.
    KeyTable table;
    if (append && m_groups.contains(group))
        table = m_groups.value(group);
    for (EditorPartsMixin *part : parts) {
        // A part registered again under another group counts as a member of the latest one.
        m_partGroup.insert(part, group);
        table[groupKey(part)].append(part);
    }
    m_groups.insert(group, table);
    m_active.insert(group, false);
}

void PartsSynchronizer::setActive(const QString &group, bool on)
{
    // An unknown group is ignored, not created.
    if (m_active.contains(group))
        m_active.insert(group, on);
}

QList<EditorPartsMixin *> PartsSynchronizer::getSyncPartsList(EditorPartsMixin *part)
{
    QList<EditorPartsMixin *> result;
    if (!isAllSyncEnabled() || m_disableCount != 0 || !m_partGroup.contains(part))
        return result;
    if (!m_active.value(m_partGroup.value(part)))
        return result;
    const QString key = groupKey(part);
    // The part's own group must be active, but followers come from every active group that holds
    // the key, and the part itself is in the result.
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        if (m_active.value(it.key()))
            result += it.value().value(key);
    return result;
}

void PartsSynchronizer::syncParts(EditorPartsMixin *part, const QString &oldValue,
                                  const QString &newValue)
{
    // Setting a follower may lead back here; the flag ends that chain at the first level.
    if (m_syncing || (m_container && m_container->isLocked()))
        return;
    struct Syncing
    {
        bool &flag;
        explicit Syncing(bool &f)
            : flag(f)
        {
            flag = true;
        }
        // The destructor clears the flag on every way out, including an exception from
        // getValueDiff().
        ~Syncing() { flag = false; }
    } syncing(m_syncing);

    // Taken once from the source and added to each follower's own value: if 60 to 65 gives 5, a
    // follower at 40 is asked to add 5 to 40, while absolute mode would hand it 65.
    const int diff = m_mode == Relative ? part->getValueDiff(oldValue, newValue) : 0;
    for (EditorPartsMixin *p : getSyncPartsList(part)) {
        if (p == part || isSkip(part, p))
            continue;
        try {
            if (m_mode == Absolute)
                p->setValueFromString(newValue);
            else if (m_mode == Relative)
                p->setValueFromString(p->addDiffValue(p->getWidgetValueAsString(), diff));
        } catch (...) {
            // A follower that cannot show the value keeps its own; the others still follow.
        }
    }
}

bool PartsSynchronizer::isSyncEnabled() const
{
    return m_disableCount == 0;
}

void PartsSynchronizer::disableSync()
{
    ++m_disableCount;
}

void PartsSynchronizer::enableSync()
{
    // A surplus enable is ignored, so the count cannot go negative and cancel a later disable.
    if (m_disableCount > 0)
        --m_disableCount;
}

bool PartsSynchronizer::isAllSyncEnabled()
{
    QMutexLocker locker(&ms_disabledAllMutex);
    return ms_disabledAll == 0;
}

void PartsSynchronizer::disableAllSync()
{
    QMutexLocker locker(&ms_disabledAllMutex);
    ++ms_disabledAll;
}

void PartsSynchronizer::enableAllSync()
{
    QMutexLocker locker(&ms_disabledAllMutex);
    if (ms_disabledAll > 0)
        --ms_disabledAll;
}

PartsSyncController::PartsSyncController(PartsSynchronizer *synchronizer, const QString &group)
    : m_synchronizer(synchronizer)
    , m_group(group)
{ }

PartsSyncController::~PartsSyncController() = default;

void PartsSyncController::updateUiState(bool) { }

void PartsSyncController::updateUiColor() { }

void PartsSyncController::setSyncState(bool on)
{
    // The group is switched before the display, so updateUiState() already finds the new state in
    // the synchronizer.
    if (m_synchronizer)
        m_synchronizer->setActive(m_group, on);
    updateUiStateBase(on);
}

void PartsSyncController::updateUiStateBase(bool on)
{
    // Stops a control that reports its own change from updating itself again.
    if (m_updatingState)
        return;
    m_updatingState = true;
    updateUiState(on);
    m_updatingState = false;
}

void PartsSyncController::setAllSyncState(bool on)
{
    if (!m_synchronizer)
        return;
    // A copy, so the loop stays valid if a controller's update alters the list.
    const QList<PartsSyncController *> controllers = m_synchronizer->syncControllers;
    for (PartsSyncController *c : controllers)
        c->setSyncState(on);
}

void PartsSyncController::setMode(PartsSynchronizer::Mode mode)
{
    if (!m_synchronizer)
        return;
    // Stored first, because updateUiColor() reads the mode back; it applies to all groups of the
    // synchronizer.
    m_synchronizer->setMode(mode);
    for (PartsSyncController *c : m_synchronizer->syncControllers)
        c->updateUiColorBase();
}

void PartsSyncController::updateUiColorBase()
{
    if (m_updatingColor)
        return;
    m_updatingColor = true;
    updateUiColor();
    m_updatingColor = false;
}

} // namespace nuv::velk::gui
