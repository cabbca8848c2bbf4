#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>

class QButtonGroup;

namespace nuv::velk::gui {

class EditorPartsMixin;
class EditorWidgetBase;
class PartsSyncButton;
class UndoBuffer;

// One recorded change that can be put back (undo) or forward again (redo). The buffer
// keeps its own copies; a producer's item stays the producer's.
class UndoBufferItem
{
public:
    virtual ~UndoBufferItem();
    virtual UndoBufferItem *clone() const = 0;
    virtual void assignToCurrent(bool redo) const = 0;
    virtual bool bufferAppendable() const;

    QDateTime timeStamp() const { return m_timeStamp; }
    UndoBuffer *buffer() const { return m_buffer; }

protected:
    UndoBufferItem() = default;
    UndoBufferItem(const UndoBufferItem &) { }
    // Locks the owning buffer while the item applies itself.
    class BufferLock
    {
    public:
        explicit BufferLock(UndoBuffer *buffer);
        ~BufferLock();

    private:
        UndoBuffer *m_buffer;
    };

private:
    friend class UndoBuffer;
    QDateTime m_timeStamp;
    UndoBuffer *m_buffer = nullptr;
};

// No change at all: what undo meets at the beginning and redo at the end.
class NullUndoBufferItem : public UndoBufferItem
{
public:
    UndoBufferItem *clone() const override { return new NullUndoBufferItem; }
    void assignToCurrent(bool) const override { }
};

// An ordered history with a current position: the item the next undo reverts. Position 0
// holds the null item, so nothing can be undone there.
class UndoBuffer : public QObject
{
    Q_OBJECT
public:
    explicit UndoBuffer(QObject *parent = nullptr);

    void clear();
    void append(const UndoBufferItem *item);
    UndoBufferItem *current();
    UndoBufferItem *next();
    UndoBufferItem *back();
    UndoBufferItem *peek(int index);
    UndoBufferItem *peekNext();
    UndoBufferItem *peekPrevious();
    UndoBufferItem *select(int index);
    void remove(int index);
    void removeAfterCurrent();
    void removeAfterCurrentInternal();
    void replace(int index, UndoBufferItem *item);
    bool isBeginIndex() const;
    bool isEndIndex() const;
    int currentIndex() const { return m_index; }
    int count() const { return m_items.size(); }

    void lock();
    void unlock();
    bool isLocked() const;
    static void lockGlobal();
    static void unlockGlobal();
    static bool isLockedGlobal();

    static QSharedPointer<UndoBufferItem> nullItem();

Q_SIGNALS:
    void appended();
    void changed();

private:
    QList<QSharedPointer<UndoBufferItem>> m_items;
    int m_index = 0;
    int m_lockCount = 0;
    static int s_globalLockCount;
};

// Values of parts before and after one edit.
class EditorPartsUndoBufferItem : public UndoBufferItem
{
public:
    struct Entry
    {
        EditorPartsMixin *parts;
        QString before;
        QString after;
    };

    void append(EditorPartsMixin *parts, const QString &before, const QString &after)
    {
        m_entries.append({parts, before, after});
    }
    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    UndoBufferItem *clone() const override { return new EditorPartsUndoBufferItem(*this); }
    void assignToCurrent(bool redo) const override;
    bool bufferAppendable() const override;

    static bool isAssigning() { return s_assigning; }

private:
    QList<Entry> m_entries;
    static bool s_assigning;
};

// A paste of copied values, by PS key.
class CopyAndPasteUndoBufferItem : public UndoBufferItem
{
public:
    struct Entry
    {
        QString key;
        QString before;
        QString after;
    };

    explicit CopyAndPasteUndoBufferItem(EditorWidgetBase *widget)
        : m_widget(widget)
    { }
    void append(const QString &key, const QString &before, const QString &after)
    {
        m_entries.append({key, before, after});
    }
    const QList<Entry> &entries() const { return m_entries; }

    UndoBufferItem *clone() const override { return new CopyAndPasteUndoBufferItem(*this); }
    void assignToCurrent(bool redo) const override;

private:
    EditorWidgetBase *m_widget;
    QList<Entry> m_entries;
};

// On/off states of synchronisation buttons before and after a change.
class SynchronizerUndoBufferItem : public UndoBufferItem
{
public:
    SynchronizerUndoBufferItem(const QMap<PartsSyncButton *, bool> &before,
                               const QMap<PartsSyncButton *, bool> &after)
        : m_before(before)
        , m_after(after)
    { }
    UndoBufferItem *clone() const override { return new SynchronizerUndoBufferItem(*this); }
    void assignToCurrent(bool redo) const override;
    bool bufferAppendable() const override { return true; }

private:
    QMap<PartsSyncButton *, bool> m_before;
    QMap<PartsSyncButton *, bool> m_after;
};

// The instrument selected on a drum page before and after the user picked another.
class DrumAssignKeyUndoBufferItem : public UndoBufferItem
{
public:
    DrumAssignKeyUndoBufferItem(QButtonGroup *group, int before, int after)
        : m_group(group)
        , m_before(before)
        , m_after(after)
    { }
    UndoBufferItem *clone() const override { return new DrumAssignKeyUndoBufferItem(*this); }
    void assignToCurrent(bool redo) const override;
    bool bufferAppendable() const override { return true; }

private:
    QButtonGroup *m_group;
    int m_before;
    int m_after;
};

} // namespace nuv::velk::gui
