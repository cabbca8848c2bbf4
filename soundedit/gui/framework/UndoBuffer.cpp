/*
 * Keeps edits as a linear history and moves through it in both directions. append cuts off what
 * lies after the current position, stores a clone and makes it current. back returns the item to
 * revert and then steps down, while next steps up first and returns the item to reapply. Applying
 * a stored item locks its buffer, so that changes it causes in the widgets are not recorded as new
 * edits. A count per buffer and one shared by all buffers both block append.
 */
#include "UndoBuffer.h"

#include "EditorPartsMixin.h"
#include "EditorWidgetBase.h"
#include "PsDataContainer.h"
#include "WaitingNotifierWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace nuv::velk::gui {

int UndoBuffer::s_globalLockCount = 0;
bool EditorPartsUndoBufferItem::s_assigning = false;

UndoBufferItem::~UndoBufferItem() = default;

bool UndoBufferItem::bufferAppendable() const
{
    return true;
}

UndoBufferItem::BufferLock::BufferLock(UndoBuffer *buffer)
    : m_buffer(buffer)
{
    // An item that was never stored has no buffer; applying it locks nothing.
    if (m_buffer)
        m_buffer->lock();
}

UndoBufferItem::BufferLock::~BufferLock()
{
    if (m_buffer)
        m_buffer->unlock();
}

UndoBuffer::UndoBuffer(QObject *parent)
    : QObject(parent)
{
    clear();
}

QSharedPointer<UndoBufferItem> UndoBuffer::nullItem()
{
    static const QSharedPointer<UndoBufferItem> item(new NullUndoBufferItem);
    return item;
}

void UndoBuffer::clear()
{
    m_items.clear();
    m_index = 0;
    m_items.append(nullItem());
    Q_EMIT changed();
}

void UndoBuffer::append(const UndoBufferItem *item)
{
    // A blocked buffer drops the item for good: nothing is queued, and the redo part stays.
    if (m_lockCount > 0 || s_globalLockCount > 0 || !item || !item->bufferAppendable())
        return;
    removeAfterCurrentInternal();
    // The base copy constructor copies neither time stamp nor buffer, so both have to be set on
    // the clone.
    UndoBufferItem *copy = item->clone();
    copy->m_timeStamp = QDateTime::currentDateTime();
    copy->m_buffer = this;
    m_items.append(QSharedPointer<UndoBufferItem>(copy));
    m_index = m_items.size() - 1;
    Q_EMIT appended();
}

UndoBufferItem *UndoBuffer::current()
{
    // An index outside the list is repaired here and answered with the null item. With three items
    // at position 2, next makes the index 3; this sets it back to 2 and returns no change.
    if (m_index < 0) {
        m_index = 0;
        return nullItem().data();
    }
    if (m_index >= m_items.size()) {
        m_index = m_items.size() - 1;
        return nullItem().data();
    }
    return m_items.at(m_index).data();
}

UndoBufferItem *UndoBuffer::next()
{
    ++m_index;
    return current();
}

UndoBufferItem *UndoBuffer::back()
{
    UndoBufferItem *item = current();
    // Never below the beginning: at 0 there is nothing to undo, and an index of -1 would
    // keep undo offered and make the next redo land on the null item.
    if (m_index > 0)
        --m_index;
    return item;
}

UndoBufferItem *UndoBuffer::peek(int index)
{
    // current may correct m_index, so the old position has to be put back after a look past either
    // end.
    const int saved = m_index;
    m_index = index;
    UndoBufferItem *item = current();
    m_index = saved;
    return item;
}

UndoBufferItem *UndoBuffer::peekNext()
{
    return peek(m_index + 1);
}

UndoBufferItem *UndoBuffer::peekPrevious()
{
    return peek(m_index - 1);
}

UndoBufferItem *UndoBuffer::select(int index)
{
    m_index = index;
    return current();
}

void UndoBuffer::remove(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items.removeAt(index);
    if (m_index >= index)
        --m_index;
    Q_EMIT changed();
}

void UndoBuffer::removeAfterCurrent()
{
    removeAfterCurrentInternal();
    Q_EMIT changed();
}

void UndoBuffer::removeAfterCurrentInternal()
{
    // Emits nothing itself, which lets append report trim and new item with one signal.
    while (!m_items.isEmpty() && m_index + 1 < m_items.size())
        m_items.removeLast();
}

void UndoBuffer::replace(int index, UndoBufferItem *item)
{
    if (index < 0 || index >= m_items.size() || !item)
        return;
    UndoBufferItem *copy = item->clone();
    // The new content takes over the time of the entry it replaces.
    copy->m_timeStamp = m_items.at(index)->m_timeStamp;
    copy->m_buffer = this;
    m_items[index] = QSharedPointer<UndoBufferItem>(copy);
    Q_EMIT changed();
}

bool UndoBuffer::isBeginIndex() const
{
    return m_index <= 0;
}

bool UndoBuffer::isEndIndex() const
{
    return m_index >= m_items.size() - 1;
}

void UndoBuffer::lock()
{
    ++m_lockCount;
}

void UndoBuffer::unlock()
{
    // Calls nest: two locks need two unlocks.
    if (m_lockCount > 0)
        --m_lockCount;
}

bool UndoBuffer::isLocked() const
{
    return m_lockCount > 0;
}

void UndoBuffer::lockGlobal()
{
    ++s_globalLockCount;
}

void UndoBuffer::unlockGlobal()
{
    if (s_globalLockCount > 0)
        --s_globalLockCount;
}

bool UndoBuffer::isLockedGlobal()
{
    return s_globalLockCount > 0;
}

bool EditorPartsUndoBufferItem::bufferAppendable() const
{
    bool changed = false;
    for (const Entry &e : m_entries) {
        // One refusing part rejects the whole edit; an edit without entries or without a changed
        // value is rejected too.
        if (!e.parts->undoBufferAppendable())
            return false;
        if (e.before != e.after)
            changed = true;
    }
    return changed;
}

void EditorPartsUndoBufferItem::assignToCurrent(bool redo) const
{
    lodge::gui::WaitingNotifierWindow wait(nullptr);
    for (const Entry &e : m_entries) {
        if (e.parts->waitOnUndo) {
            wait.display();
            break;
        }
    }
    s_assigning = true;
    {
        BufferLock lock(buffer());
        for (const Entry &e : m_entries) {
            EditorWidgetBase *page = e.parts->owner();
            e.parts->setValueToPsData(page ? page->psData() : nullptr, redo ? e.after : e.before);
            if (page)
                page->reloadSpecificWidget(e.parts);
        }
    }
    s_assigning = false;
}

void CopyAndPasteUndoBufferItem::assignToCurrent(bool redo) const
{
    if (!m_widget || !m_widget->psData())
        return;
    BufferLock lock(buffer());
    for (const Entry &e : m_entries)
        m_widget->psData()->setData(e.key, redo ? e.after : e.before);
    // Runs once after the last value, still under the lock.
    m_widget->reload();
}

void DrumAssignKeyUndoBufferItem::assignToCurrent(bool redo) const
{
    BufferLock lock(buffer());
    // click runs the button's handlers as a user's choice would; an id the group does not know
    // gives no button and no action.
    if (QAbstractButton *button = m_group ? m_group->button(redo ? m_after : m_before) : nullptr)
        button->click();
}

} // namespace nuv::velk::gui
