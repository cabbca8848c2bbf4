/*
 * Binds the controls of an editor page to keys in a parameter container, turns user changes into
 * container writes with undo items, and turns container values back into what the controls show.
 * Pages form a tree: a unit added through initializeSubUnit takes over its page's container, root,
 * undo owner and synchronizer, so the tree shares one clipboard and one undo history. An edit
 * enters at setPsDataValueFromPartsBase, which offers it to the synchronizer first and otherwise
 * writes and records it there. A reload runs the other way with the container locked, and the edit
 * slot drops changes that arrive under that lock.
 */
#include "EditorWidgetBase.h"

#include "ErrorLogForm.h"
#include "KeyboardCommunicatorVelk.h"
#include "MessageDialog.h"
#include "ParameterAttrib.h"
#include "PartsSynchronizer.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "UndoBuffer.h"
#include "PsAllParameterHandler.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHash>
#include <QMenu>
#include <QRegExp>
#include <QSpacerItem>

namespace nuv::velk::gui {

using data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;

// A new page is its own root and its own undo owner, so it works standing alone; initializeSubUnit
// later overwrites both pointers when the page becomes a unit of another.
EditorWidgetBase::EditorWidgetBase(QWidget *parent)
    : QWidget(parent)
    , m_rootWidget(this)
    , m_undoOwner(this)
{ }

EditorWidgetBase::~EditorWidgetBase() = default;

// Virtual defaults.

QList<EditorPartsMixin *> EditorWidgetBase::partsList() const
{
    return m_partsList;
}

void EditorWidgetBase::convOutPsData() { }

int EditorWidgetBase::getEnvelopeData(int, unsigned int, bool)
{
    return 0;
}

QString EditorWidgetBase::panelDataSelectorStyleSheet(QString selector)
{
    // The selector fills both places marked %1, giving a normal rule and a hover rule:
    // "QPushButton" yields "QPushButton { ... }" and "QPushButton::hover { ... }".
    static const QString style = QStringLiteral(
            "%1 { background-color: qlineargradient( x1: 0, y1: 0, x2: 0.2, y2: 1, stop: 0 "
            "#F0F0F0, stop: 1 #D0D0D0); color: black; border: 1px solid #666666; border-radius: "
            "3px; }\n%1::hover { background-color: #F0F0F0; font: bold; }\n");
    return style.arg(selector);
}

void EditorWidgetBase::applyPanelStyleSheet(const QString &sheet)
{
    // Setting an equal sheet again would restyle the whole form for nothing.
    if (styleSheet() != sheet)
        setStyleSheet(sheet);
}

void EditorWidgetBase::initialize() { }

void EditorWidgetBase::setPsDataWithoutReload(PsDataContainer *container)
{
    // The pointer is stored for this page alone and is not owned. Sub units hold their own copy,
    // given to them in initializeSubUnit.
    m_container = container;
}

void EditorWidgetBase::setPsData(PsDataContainer *container)
{
    setPsDataWithoutReload(container);
    // The call is virtual, so a page that overrides reload() gets its own version here. While the
    // reload lock is held the container is still exchanged but the parts keep showing the old
    // values.
    reload();
}

void EditorWidgetBase::setPartsViewMode(bool viewMode)
{
    for (EditorPartsMixin *p : m_partsList)
        p->setViewMode(viewMode);
    for (EditorWidgetBase *unit : m_subUnits)
        unit->setPartsViewMode(viewMode);
}

void EditorWidgetBase::setupForPublish()
{
    for (EditorWidgetBase *unit : m_subUnits)
        unit->setupForPublish();
}

void EditorWidgetBase::sendAllDataToWorkForPublish()
{
    // The outcome is not examined: a failed transfer shows its own message.
    if (m_container)
        nuv::velk::data::PsAllParameterHandler::sendAllByBulkDump(
                m_container, nuv::lodge::sysex::PS::Work, unsigned(m_container->psNumber()));
}

QSet<QString> EditorWidgetBase::uselessKeys()
{
    return {};
}

bool EditorWidgetBase::usesOwnSendAllData()
{
    return false;
}

QList<EditorWidgetBase *> EditorWidgetBase::editorUnitList()
{
    return {};
}

void EditorWidgetBase::setPsDataValueFromParts(QWidget *parts, QString value)
{
    // Without a container the edit is dropped silently. The key is built from the part's id, block
    // and index, so the part must have been bound by setupParts.
    if (m_container)
        m_container->setData(getPsKeyFromParts(parts), value);
}

bool EditorWidgetBase::setPsDataValueFromPartsWithResult(QWidget *parts, QString value)
{
    setPsDataValueFromParts(parts, value);
    // The default accepts every value. An override returns false to refuse one, and the callers
    // then record no undo item and leave synchronized parts alone.
    return true;
}

QString EditorWidgetBase::getDefaultValueFromParts(EditorPartsMixin *parts)
{
    if (!m_container)
        return QString();
    return m_container->defaultPsString(getPsKeyFromParts(parts->asWidget()));
}

void EditorWidgetBase::reloadListItems_Substance() { }

QList<EditorPartsMixin *> EditorWidgetBase::getLinkagePartsListForUndo(EditorPartsMixin *parts)
{
    // By default an edit of a part changes that part alone. A page where one edit also alters
    // other parts overrides this, so that their old and new values go into the same undo item.
    return {parts};
}

void EditorWidgetBase::setPsDataByLink(PsDataContainer *, const QString &) { }

void EditorWidgetBase::setDetachedWindowVisibles(bool visible)
{
    for (EditorWidgetBase *unit : m_subUnits)
        unit->setDetachedWindowVisibles(visible);
}

void EditorWidgetBase::resetWidgetTabPosition() { }

void EditorWidgetBase::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Emitted after the base handler, so the flag carries the final decision: true when the close
    // went through, false when it was refused.
    Q_EMIT closed(event->isAccepted());
}

// Binding.

void EditorWidgetBase::setupParts(EditorPartsMixin *parts, unsigned int psId, Block block,
                                  int index)
{
    // There is no check for duplicates: binding the same part twice would list it twice and
    // connect its signals twice.
    m_partsList.append(parts);
    parts->setOwner(this);
    QWidget *w = parts->asWidget();
    // Id, index and block go onto the part before anything below runs, because the item list is
    // looked up by the id read back from the part.
    w->setProperty("PSID", psId);
    w->setProperty("PSINDEX", index);
    parts->setPsBlock(block);
    assignItemListToParts(parts);
    // The connection is made by name at run time, so the widget must declare
    // psDataChangeRequired(QString); a wrong name would give a warning from Qt and no edits, not a
    // build error.
    connect(w, SIGNAL(psDataChangeRequired(QString)), this,
            SLOT(setPsDataValueFromPartsBase(QString)));

    const QString key = PsDataContainer::getKey(category(), psId, block, unsigned(index));
    // An attribute registered for this exact key wins over the general one of the id, so one block
    // or index can differ from its siblings.
    if (const PS::ParameterAttrib *special = PsDataContainer::specialAttribute(key))
        parts->setupByPsAttribute(*special);
    else
        parts->setupByPsAttribute(PsGetParameterAttrib(category(), psId));

    if (parts->defaultActionEnabled()) {
        // The part's widget is the parent of the action, so the entry is deleted together with it.
        auto *action = new ActionWithEditorParts(parts, w);
        action->setText("Default");
        connect(action, SIGNAL(triggered()), this, SLOT(partsToDefaultByAction()));
        parts->contextMenu()->addAction(action);
    }
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, SIGNAL(customContextMenuRequested(QPoint)), this,
            SLOT(showPartsContextMenu(QPoint)));
    parts->setAppendixContextMenu();
    w->installEventFilter(this);
    // Without tracking, Qt sends mouse moves only while a button is held, and eventFilter needs
    // the plain moves to know that the pointer is really being used over the part.
    w->setAttribute(Qt::WA_MouseTracking);
    // Taken last, once list and attribute have shaped the widget. The synchronizer path later
    // passes this value on as the old one, so it must match what the widget shows.
    parts->setLastValue(parts->getWidgetValueAsString());
}

void EditorWidgetBase::setupParts(EditorPartsMixin *parts, QString key)
{
    unsigned int id = 0, index = 0;
    Block block;
    // The container is needed here, as it is what splits the key into id, block and index; set it
    // before binding by key.
    if (m_container)
        m_container->extractPsInfoFromKey(key, id, block, index);
    setupParts(parts, id, block, int(index));
}

unsigned int EditorWidgetBase::getPsIdFromParts(QWidget *parts)
{
    return EditorPartsMixin::psIdOf(parts);
}

unsigned int EditorWidgetBase::getPsIndexFromParts(QWidget *parts)
{
    return EditorPartsMixin::psIndexOf(parts);
}

EditorWidgetBase::Block EditorWidgetBase::getPsBlockFromParts(QWidget *parts)
{
    return EditorPartsMixin::psBlockOf(parts);
}

QString EditorWidgetBase::getPsKeyFromParts(QWidget *parts) const
{
    if (m_container)
        return EditorPartsMixin::psKeyOf(parts, m_container);
    // A page with no container yet can still name its keys, because the category, id, block and
    // index are enough to build one.
    return PsDataContainer::getKey(category(), getPsIdFromParts(parts), getPsBlockFromParts(parts),
                                   getPsIndexFromParts(parts));
}

QString EditorWidgetBase::getPsData(EditorPartsMixin *parts)
{
    const QString value = parts->getPsData(m_container);
    // Only a null string counts as absent and brings in the default; an empty but non-null value
    // is shown as it is.
    return value.isNull() ? getDefaultValueFromParts(parts) : value;
}

bool EditorWidgetBase::eventFilter(QObject *watched, QEvent *event)
{
    EditorPartsMixin *parts = EditorPartsMixin::fromObject(watched);
    if (!parts)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        parts->setMouseOver(true);
        break;
    case QEvent::Leave:
        parts->setMouseOver(false);
        break;
    case QEvent::Wheel:
        if (!parts->isMouseOver()) {
            // The part scrolled under a resting pointer: the surrounding area keeps
            // scrolling instead of the value changing.
            QWidget *w = parts->asWidget();
            bool inScrollArea = false;
            // The search starts at the part itself and climbs through its parents, so a scroll
            // area at a higher level counts as well.
            for (QWidget *a = w; a; a = a->parentWidget())
                if (qobject_cast<QAbstractScrollArea *>(a)) {
                    inScrollArea = true;
                    break;
                }
            if (inScrollArea && w->parentWidget()) {
                QCoreApplication::sendEvent(w->parentWidget(), event);
                // Returning true keeps the event from the part, which would otherwise take the
                // same wheel step as a change of value.
                return true;
            }
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Edit road.

void EditorWidgetBase::setPsDataValueFromPartsBase(QString value)
{
    // The lock test breaks the loop between showing and editing: setting a part during a reload
    // may emit its change signal, and without the test that would come back as an edit.
    if (!m_container || m_container->isLocked())
        return;
    EditorPartsMixin *parts = EditorPartsMixin::fromObject(sender());
    if (!parts)
        return;
    // True means the synchronizer path has dealt with the edit, even if the value was refused, so
    // nothing may be written or recorded again here.
    if (setPsDataValueWithSynchronizer(parts, value, false))
        return;

    const QList<EditorPartsMixin *> linked = getLinkagePartsListForUndo(parts);
    // The old values must be collected before the write, since afterwards the container holds the
    // new ones. Parts not marked as user edited are left out here and below.
    QHash<EditorPartsMixin *, QString> before;
    for (EditorPartsMixin *p : linked)
        if (p->isUserEdited())
            before.insert(p, p->getPreviousPsValue());

    if (!setPsDataValueFromPartsWithResult(parts->asWidget(), value))
        return;

    EditorPartsUndoBufferItem item;
    // New values are read back from the container instead of taken from the argument. If an edit
    // changes one part from 10 to 12 and a linked one from 3 to 4, both pairs land in one item and
    // one undo step restores them.
    for (EditorPartsMixin *p : linked)
        if (p->isUserEdited())
            item.append(p, before.value(p), p->getPsData(m_container));
    if (!item.isEmpty())
        appendToUndoBuffer(&item);
}

bool EditorWidgetBase::setPsDataValueWithSynchronizer(EditorPartsMixin *parts, QString value,
                                                      bool forDefault)
{
    // Returns false when the caller has to do the write itself: no synchronizer, no partners for
    // this part, or a synchronization already running. The last case stops a follower's own edit
    // from starting another round.
    if (!m_synchronizer || m_synchronizer->isSyncing())
        return false;
    const QList<EditorPartsMixin *> synced = m_synchronizer->getSyncPartsList(parts);
    if (synced.isEmpty())
        return false;

    auto linkedOf = [](EditorPartsMixin *s) {
        return s->owner() ? s->owner()->getLinkagePartsListForUndo(s)
                          : QList<EditorPartsMixin *> {s};
    };
    QHash<EditorPartsMixin *, QString> before;
    // Each synchronized part may live on another page, so its links are asked of its own owner.
    // The contains() test keeps the first old value when a part is reached by two routes.
    for (EditorPartsMixin *s : synced)
        for (EditorPartsMixin *p : linkedOf(s))
            if (!before.contains(p) && p->isUserEdited())
                before.insert(p, p->getPreviousPsValue());

    const QString old = parts->lastValue();
    // The buffer is locked so that writes made along the way are not recorded one by one, and is
    // released before the combined item is appended. It is looked up by set name each time, so the
    // name must not change between lock and unlock.
    lockUndoBuffer();
    if (forDefault) {
        // This branch uses the container unchecked, so a caller passing forDefault must have one;
        // partsToDefault makes sure of that. The send counter is lowered for this one write and
        // must be raised again right after it.
        --m_container->m_sendCounter;
        m_container->setData(getPsKeyFromParts(parts->asWidget()), value);
        ++m_container->m_sendCounter;
        // The default goes into the widget with synchronization off, then is read back in the
        // widget's own text form. The ordinary write and the followers below use that form.
        m_synchronizer->disableSync();
        reloadWidget(parts);
        m_synchronizer->enableSync();
        value = parts->getWidgetValueAsString();
    }
    const bool ok = setPsDataValueFromPartsWithResult(parts->asWidget(), value);
    // A refused value is no change: the followers keep theirs too, as nothing is recorded
    // that could bring them back.
    if (ok)
        m_synchronizer->syncParts(parts, old, value);
    unlockUndoBuffer();

    if (ok) {
        EditorPartsUndoBufferItem item;
        for (EditorPartsMixin *s : synced)
            for (EditorPartsMixin *p : linkedOf(s))
                if (p->isUserEdited()) {
                    // The new value is read from the container of the page that owns the part, as
                    // a synchronized part need not belong to this page.
                    EditorWidgetBase *page = p->owner() ? p->owner() : this;
                    item.append(p, before.value(p), p->getPsData(page->psData()));
                }
        if (!item.isEmpty())
            appendToUndoBuffer(&item);
    }
    return true;
}

QSet<EditorPartsMixin *> EditorWidgetBase::getSyncedAndLinkedPartsSet(EditorPartsMixin *parts)
{
    QSet<EditorPartsMixin *> result {parts};
    EditorWidgetBase *page = parts->owner();
    if (!page)
        return result;
    // The part itself is put in first, so its own links are found even when there is no
    // synchronizer or it has no partners.
    QList<EditorPartsMixin *> members {parts};
    if (page->synchronizer())
        members += page->synchronizer()->getSyncPartsList(parts);
    for (EditorPartsMixin *m : members) {
        result.insert(m);
        if (EditorWidgetBase *owner = m->owner())
            for (EditorPartsMixin *p : owner->getLinkagePartsListForUndo(m))
                result.insert(p);
    }
    return result;
}

// Undo.

EditorWidgetBase *EditorWidgetBase::topWidget() const
{
    const EditorWidgetBase *top = this;
    // Climbs from owner to owner until a page owns itself. With a unit inside a unit inside a
    // page, every starting point ends at the page.
    while (top->m_undoOwner && top->m_undoOwner != top)
        top = top->m_undoOwner;
    return const_cast<EditorWidgetBase *>(top);
}

UndoBuffer *EditorWidgetBase::getCurrentUndoBuffer()
{
    EditorWidgetBase *top = topWidget();
    // Histories are kept per set name, so going back to a set opened earlier finds its own undo
    // steps again. With no container the empty name serves as the key.
    const QString name = top->m_container ? top->m_container->psName() : QString();
    QSharedPointer<UndoBuffer> buffer = top->m_undoBuffers.value(name);
    if (!buffer) {
        buffer.reset(new UndoBuffer(nullptr));
        top->m_undoBuffers.insert(name, buffer);
        // Done only for a newly made buffer; connecting on every call would multiply the signals.
        // They are emitted by the top page, so that is where a listener must connect.
        connect(buffer.data(), SIGNAL(appended()), top, SIGNAL(undoBufferAppended()));
        connect(buffer.data(), SIGNAL(changed()), top, SIGNAL(undoBufferChanged()));
    }
    return buffer.data();
}

void EditorWidgetBase::appendToUndoBuffer(const UndoBufferItem *item)
{
    getCurrentUndoBuffer()->append(item);
}

void EditorWidgetBase::lockUndoBuffer()
{
    getCurrentUndoBuffer()->lock();
}

void EditorWidgetBase::unlockUndoBuffer()
{
    getCurrentUndoBuffer()->unlock();
}

void EditorWidgetBase::undoCurrentData()
{
    // Synchronization is off while old values return, because the item already holds those of the
    // synchronized parts; spreading them again would overwrite what it restores.
    PartsSynchronizer::disableAllSync();
    UndoBufferItem *item = m_undoOwner->getCurrentUndoBuffer()->back();
    // A null item stands for nothing to undo and is passed over. The argument false assigns the
    // values from before the edit; redoCurrentData passes true for those after it.
    if (!dynamic_cast<NullUndoBufferItem *>(item))
        item->assignToCurrent(false);
    PartsSynchronizer::enableAllSync();
}

void EditorWidgetBase::redoCurrentData()
{
    PartsSynchronizer::disableAllSync();
    UndoBufferItem *item = m_undoOwner->getCurrentUndoBuffer()->next();
    if (!dynamic_cast<NullUndoBufferItem *>(item))
        item->assignToCurrent(true);
    PartsSynchronizer::enableAllSync();
}

QDateTime EditorWidgetBase::getUndoDateTime() const
{
    return m_undoOwner->getCurrentUndoBuffer()->current()->timeStamp();
}

QDateTime EditorWidgetBase::getRedoDateTime() const
{
    // Peeks at the step a redo would apply without moving the position, unlike redoCurrentData,
    // which calls next().
    return m_undoOwner->getCurrentUndoBuffer()->peekNext()->timeStamp();
}

bool EditorWidgetBase::undoEnabled() const
{
    return !m_undoOwner->getCurrentUndoBuffer()->isBeginIndex();
}

bool EditorWidgetBase::redoEnabled() const
{
    return !m_undoOwner->getCurrentUndoBuffer()->isEndIndex();
}

void EditorWidgetBase::clearUndoBuffer()
{
    m_undoOwner->getCurrentUndoBuffer()->clear();
}

void EditorWidgetBase::removeUndoBufferItemsAfterCurrent()
{
    m_undoOwner->getCurrentUndoBuffer()->removeAfterCurrent();
}

void EditorWidgetBase::appendSynchronizerUndoBufferItem(QWidget *, bool) { }

// Reload.

template<typename Fn>
void EditorWidgetBase::reloadLocked(Fn &&fn)
{
    // A reload asked for while locked is dropped, not queued: whoever holds the lock must call
    // reload() after releasing it if the page has to be refreshed.
    if (isReloadLocked() || !m_container)
        return;
    m_container->lock();
    fn();
    m_container->unlock();
}

void EditorWidgetBase::reload()
{
    reloadLocked([this] {
        for (EditorPartsMixin *p : m_partsList)
            reloadWidget(p);
        // Units reload under the lock taken here and then take their own, each from the container
        // it holds itself.
        for (EditorWidgetBase *unit : m_subUnits)
            unit->reload();
    });
}

void EditorWidgetBase::reloadSpecificWidget(QString key)
{
    reloadLocked([this, &key] {
        // The loop goes on after a match, since several parts may show the same key. Units are
        // searched too, whereas the overload taking a part looks at this page alone.
        for (EditorPartsMixin *p : m_partsList)
            if (getPsKeyFromParts(p->asWidget()) == key)
                reloadWidget(p);
        for (EditorWidgetBase *unit : m_subUnits)
            unit->reloadSpecificWidget(key);
    });
}

void EditorWidgetBase::reloadSpecificWidget(EditorPartsMixin *parts)
{
    reloadLocked([this, parts] {
        // A part that is not on this page's list is ignored, so a stray pointer from another page
        // does no harm to the display.
        if (partsList().contains(parts))
            reloadWidget(parts);
    });
}

void EditorWidgetBase::reloadWidget(EditorPartsMixin *parts)
{
    const QString value = getPsData(parts);
    try {
        // The part throws a QString when it cannot show the value, and the text is the reason.
        // Catching it here lets a reload carry on with the remaining parts.
        parts->setValueFromString(value);
        m_unshownValues.remove(parts);
    } catch (const QString &e) {
        // A value a list lacks stays lacking over the page's many reloads: reported once,
        // until the part shows a value again or its list is rebuilt.
        const auto reported = m_unshownValues.constFind(parts);
        // The comparison is on the error text, so a part failing in a new way is reported again,
        // while the same failure on the next reload stays silent.
        if (reported != m_unshownValues.constEnd() && *reported == e)
            return;
        m_unshownValues.insert(parts, e);
        ErrorLogForm::append(m_container->about() + " " + getPsKeyFromParts(parts->asWidget()),
                             "Failed to Set Value: " + e);
        ErrorLogForm::showForm();
    }
}

void EditorWidgetBase::lockReload()
{
    if (m_reloadLockCount < 0)
        m_reloadLockCount = 0;
    // Locks are counted: after two lockReload() calls a single unlockReload() still leaves
    // reloading blocked. Surplus unlocks are ignored and do not build up credit against a later
    // lock.
    ++m_reloadLockCount;
}

void EditorWidgetBase::unlockReload()
{
    if (m_reloadLockCount > 0)
        --m_reloadLockCount;
}

bool EditorWidgetBase::isReloadLocked() const
{
    return m_reloadLockCount > 0;
}

void EditorWidgetBase::reloadListItems()
{
    // New lists may contain values that were lacking before, so earlier failures are forgotten and
    // a value still missing is reported afresh.
    m_unshownValues.clear();
    if (m_container)
        m_container->lock();
    reloadListItems_Substance();
    for (EditorPartsMixin *p : m_partsList)
        assignItemListToParts(p);
    if (m_container)
        m_container->unlock();
    for (EditorWidgetBase *unit : m_subUnits)
        unit->reloadListItems();
}

void EditorWidgetBase::assignItemListToParts(EditorPartsMixin *parts)
{
    parts->assignItemList(data::PsItemStringTable::s_instance.getList(
            {category(), getPsIdFromParts(parts->asWidget())}));
}

// Sub units and layout.

void EditorWidgetBase::initializeSubUnit(EditorWidgetBase *unit)
{
    m_subUnits.append(unit);
    unit->m_parentUnit = this;
    // The unit takes the container pointer as it is now, null included, and is reloaded with it at
    // once.
    unit->setPsData(m_container);
    unit->m_rootWidget = m_rootWidget;
    unit->m_undoOwner = m_undoOwner;
    // A copy of the current pointer: setSynchronizer called on this page afterwards does not reach
    // units already added.
    unit->m_synchronizer = m_synchronizer;
    unit->reloadListItems();
    // Runs once root, undo owner and synchronizer are in place, so that units the unit adds in its
    // own initialize() inherit the right ones.
    unit->initialize();
    const QSize hint = unit->minimumSizeHint();
    if (hint.isValid()) {
        unit->setMinimumSize(hint);
        unit->resize(hint);
    }
    // These signals are passed up one level at a time, so a listener on the outermost page hears
    // the units at every depth.
    connect(unit, SIGNAL(otherEditorRequired(int, QString)), this,
            SIGNAL(otherEditorRequired(int, QString)));
    connect(unit, SIGNAL(communicationErrorOccured()), this, SIGNAL(communicationErrorOccured()));
    connect(unit, SIGNAL(bulkDumpDisalbedErrorOccured()), this,
            SIGNAL(bulkDumpDisalbedErrorOccured()));
}

void EditorWidgetBase::initializeSubUnitWindow(EditorWidgetBase *unit)
{
    initializeSubUnit(unit);
    // The unit becomes a separate window but keeps its parent, so it is still deleted with it. It
    // stays hidden until something shows it.
    unit->setWindowFlags(Qt::Window);
    unit->hide();
}

QList<EditorPartsMixin *> EditorWidgetBase::allPartsList() const
{
    QList<EditorPartsMixin *> all = partsList();
    for (EditorWidgetBase *unit : m_subUnits)
        all += unit->allPartsList();
    return all;
}

void EditorWidgetBase::assignWidgetToTopLeft(QWidget *host, QWidget *widget, bool noMargins)
{
    auto *layout = new QGridLayout(host);
    if (noMargins)
        layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget, 0, 0);
    // The stretching spacer in the next row and column takes up the spare room, which leaves the
    // widget at its own size in the corner.
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Expanding), 1, 1);
    widget->resize(widget->minimumSizeHint());
    widget->setWindowFlags(Qt::Widget);
    // Needed because Qt hides a widget when its window flags are set.
    widget->show();
}

void EditorWidgetBase::setWidgetSizeMinimumHeight(QWidget *widget)
{
    widget->setMinimumHeight(widget->minimumSizeHint().height());
}

// Defaults and context menus.

void EditorWidgetBase::partsToDefault(EditorPartsMixin *parts)
{
    if (!m_container)
        return;
    const QString key = getPsKeyFromParts(parts->asWidget());
    const QString def = m_container->defaultPsString(key);
    // For a synchronized part that call writes the default, updates the followers and records the
    // undo item, so nothing is left to do.
    if (setPsDataValueWithSynchronizer(parts, def, true))
        return;
    const QString before = m_container->getData(key);
    m_container->setData(key, def);
    reloadWidget(parts);
    EditorPartsUndoBufferItem item;
    // The second value is read back from the container instead of using the default text, so redo
    // restores exactly what was stored.
    item.append(parts, before, m_container->getData(key));
    appendToUndoBuffer(&item);
}

void EditorWidgetBase::partsToDefaultByAction()
{
    if (auto *action = qobject_cast<ActionWithEditorParts *>(sender()))
        partsToDefault(action->parts());
}

void EditorWidgetBase::showPartsContextMenu(QPoint pos)
{
    EditorPartsMixin *parts = EditorPartsMixin::fromObject(sender());
    if (!parts || parts->contextMenu()->actions().isEmpty())
        return;
    // Its entries act through their own connections: no loop of its own, in which a
    // keyboard's answer would land under this handler.
    parts->contextMenu()->popup(parts->asWidget()->mapToGlobal(pos));
}

QAction *EditorWidgetBase::addContextMenuItem(QString, const char *, QWidget *)
{
    // Entries made here are shown nowhere: pages copy and paste through the block
    // operations. Every call hands out the one placeholder.
    static QAction *const placeholder = new QAction(QCoreApplication::instance());
    return placeholder;
}

void EditorWidgetBase::addCopyPasteMenuItem(QWidget *widget, QString name, QString pattern)
{
    QAction *copy = addContextMenuItem("Copy " + name, SLOT(copyData()), widget);
    copy->setProperty("CopyDataKey", name);
    copy->setProperty("RegExpText", pattern);
    QAction *paste = addContextMenuItem("Paste " + name, SLOT(pasteData()), widget);
    paste->setProperty("CopyDataKey", name);
}

// Copy and paste.

void EditorWidgetBase::copyFromSelectedBlock(Block block, QString pattern, QString copyKey)
{
    if (!m_container)
        return;
    const QString expression
            = QString("^%1\\|%2").arg(PsDataContainer::blockToString(block), pattern);
    // The text "^block\|pattern" picks lines whose key starts with exactly this block. The result
    // goes to the root page, so another unit of the same tree can paste it; a new copy under the
    // same name replaces the old one.
    m_rootWidget->m_clipboard.insert(copyKey, m_container->searchLine(expression));
}

void EditorWidgetBase::pasteToSelectedBlock(Block block, QString copyKey)
{
    if (!m_container)
        return;
    static const QRegExp blockPart("^[0-9:]+\\|");
    const QString target = PsDataContainer::blockToString(block);
    for (const auto &pair : m_rootWidget->m_clipboard.value(copyKey)) {
        QString key = pair.first;
        // Swaps the source block for the target: with "2:1" as target, a copied key "0:1|K" first
        // becomes "|K" and then "2:1|K". The rest of the key is kept.
        key.replace(blockPart, "|");
        m_container->setData(target + key, pair.second);
    }
}

void EditorWidgetBase::pasteCopiedData(QString copyKey)
{
    if (!m_container)
        return;
    CopyAndPasteUndoBufferItem item(this);
    for (const auto &pair : m_rootWidget->m_clipboard.value(copyKey)) {
        // Unlike pasteToSelectedBlock, the values return to the very keys they were copied from.
        // The old value is read before each write so the paste can be undone as one step.
        const QString before = m_container->getData(pair.first);
        m_container->setData(pair.first, pair.second);
        item.append(pair.first, before, pair.second);
    }
    appendToUndoBuffer(&item);
    reload();
}

void EditorWidgetBase::copyData()
{
    auto *action = qobject_cast<QAction *>(sender());
    // Both properties are needed, one for the clipboard name and one for the search text. A call
    // that does not come from an action prepared that way does nothing.
    if (!action || !m_container || !action->property("CopyDataKey").isValid()
        || !action->property("RegExpText").isValid())
        return;
    m_rootWidget->m_clipboard.insert(
            action->property("CopyDataKey").toString(),
            m_container->searchLine(action->property("RegExpText").toString()));
}

void EditorWidgetBase::pasteData()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action && action->property("CopyDataKey").isValid())
        pasteCopiedData(action->property("CopyDataKey").toString());
}

// Focus between units.

void EditorWidgetBase::setEditorUnitNext()
{
    moveFocusToUnit(+1);
}

void EditorWidgetBase::setEditorUnitPrev()
{
    moveFocusToUnit(-1);
}

// The focused part's first block number is its unit; the same part of the unit `step`
// away takes the focus.
void EditorWidgetBase::moveFocusToUnit(int step)
{
    EditorPartsMixin *parts = EditorPartsMixin::fromObject(QApplication::focusWidget());
    if (!parts)
        return;
    const Block block = parts->getPsBlock();
    if (block.isEmpty())
        return;
    const int i = block.first();
    const QList<EditorWidgetBase *> units = editorUnitList();
    // There is no wrapping round: with 8 units, stepping +1 from unit 7 gives 8 and stepping -1
    // from unit 0 gives -1, and both leave the focus where it is.
    if (i >= units.size() || i + step < 0 || i + step >= units.size())
        return;
    // The part is matched by its position in the list, so units should bind their parts in the
    // same order. A part not found gives -1, which setFocusFromPartsNum ignores.
    units.at(i + step)->setFocusFromPartsNum(units.at(i)->partsList().indexOf(parts));
}

void EditorWidgetBase::setFocusFromPartsNum(int n)
{
    const QList<EditorPartsMixin *> parts = partsList();
    if (n >= 0 && n < parts.size())
        parts.at(n)->asWidget()->setFocus(Qt::OtherFocusReason);
}

// Links between pages.

bool EditorWidgetBase::isLinkRequired(QString key) const
{
    return !m_linkKeysInProgress.contains(
            qMakePair(static_cast<const EditorWidgetBase *>(this), key));
}

void EditorWidgetBase::executePsDataSettingByLink(PsDataContainer *source, QString key)
{
    const auto pair = qMakePair(static_cast<const EditorWidgetBase *>(this), key);
    // While the mark is set, isLinkRequired() answers false for this key, so pages linked in both
    // directions can avoid sending the same value back and forth.
    m_linkKeysInProgress.insert(pair);
    if (m_container)
        --m_container->m_sendCounter;
    setPsDataByLink(source, key);
    if (m_container)
        ++m_container->m_sendCounter;
    m_linkKeysInProgress.remove(pair);
    // Units are served after this page's own mark and counter are restored; each sets and clears
    // its own.
    for (EditorWidgetBase *unit : m_subUnits)
        unit->executePsDataSettingByLink(source, key);
}

// Keyboard check.

bool EditorWidgetBase::checkBulkSessionEnabled()
{
    using lodge::comm::CommandErrorCode;
    auto *comm = comm::KeyboardCommunicatorVelk::instance();
    // With no communicator instance the answer is treated as a communication error, so the caller
    // still gets a signal and false.
    switch (comm ? comm->checkBulkSessionEnabled() : CommandErrorCode::CommunicationError) {
    case CommandErrorCode::NoError:
        return true;
    case CommandErrorCode::BulkDumpDisabled:
        Q_EMIT bulkDumpDisalbedErrorOccured();
        return false;
    case CommandErrorCode::NotExecuted:
        // The keyboard busy with other work: the action is not done, and the box says why.
        lodge::gui::MessageDialog::requestForAction(CommandErrorCode::NotExecuted);
        return false;
    default:
        Q_EMIT communicationErrorOccured();
        return false;
    }
}

} // namespace nuv::velk::gui
