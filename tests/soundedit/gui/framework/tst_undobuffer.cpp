/*
 * Checks how an undo buffer stores items, steps through them and refuses them. A buffer begins
 * with one null item at index 0, so appended items start at index 1 and the count is one higher
 * than the number of items held. The tests append items built on the stack, move with back(),
 * next() or select(), and identify what they get through idOf(). The global lock is static state
 * that outlives a single buffer, so a test that takes it has to release it again.
 */
#include "UndoBuffer.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::gui;

namespace {

// Records every application in a shared log.
class LogItem : public UndoBufferItem
{
public:
    LogItem(int id, QStringList *log, bool appendable = true)
        : m_id(id)
        , m_log(log)
        , m_appendable(appendable)
    { }
    // The log pointer is copied with the id, so a clone writes to the same list as its source, and
    // that list must outlive both.
    UndoBufferItem *clone() const override { return new LogItem(*this); }
    void assignToCurrent(bool redo) const override
    {
        m_log->append(QString("%1%2").arg(redo ? "redo" : "undo").arg(m_id));
        m_lockedWhileApplying = buffer() && buffer()->isLocked();
    }
    bool bufferAppendable() const override { return m_appendable; }
    int id() const { return m_id; }
    mutable bool m_lockedWhileApplying = false;

private:
    int m_id;
    QStringList *m_log;
    bool m_appendable;
};

int idOf(UndoBufferItem *item)
{
    // The null item and a null pointer both give 0, which is why the tests number their items from
    // 1.
    auto *log = dynamic_cast<LogItem *>(item);
    return log ? log->id() : 0;
}

} // namespace

class TstUndoBuffer : public QObject
{
    Q_OBJECT
private:
    QStringList m_log;

private Q_SLOTS:
    void init() { m_log.clear(); }

    void newBufferOffersNothing()
    {
        UndoBuffer buffer;
        QCOMPARE(buffer.count(), 1);
        QVERIFY(buffer.isBeginIndex());
        QVERIFY(buffer.isEndIndex());
        QVERIFY(dynamic_cast<NullUndoBufferItem *>(buffer.current()));
        // Compares addresses: the buffer hands out the shared null item itself, not a copy of it.
        QCOMPARE(buffer.current(), UndoBuffer::nullItem().data());
    }

    void appendAfterUndoCutsRedoTail()
    {
        UndoBuffer buffer;
        QSignalSpy appended(&buffer, SIGNAL(appended()));
        QSignalSpy changed(&buffer, SIGNAL(changed()));
        for (int i = 1; i <= 3; ++i) {
            LogItem item(i, &m_log);
            buffer.append(&item);
        }
        // back() returns the item being undone and then steps down: index 3 gives item 3, index 2
        // gives item 2, and the index ends at 1.
        QCOMPARE(idOf(buffer.back()), 3);
        QCOMPARE(idOf(buffer.back()), 2);
        LogItem fresh(9, &m_log);
        // Items 2 and 3 lie above index 1 and are dropped. Item 9 takes index 2, so the count of 3
        // is the null item, 1 and 9.
        buffer.append(&fresh);
        QCOMPARE(buffer.count(), 3);
        QCOMPARE(buffer.currentIndex(), 2);
        QCOMPARE(idOf(buffer.peek(1)), 1);
        QCOMPARE(idOf(buffer.peek(2)), 9);
        // Three appends in the loop plus the one after the undo. Cutting the tail is part of an
        // append and emits no changed().
        QCOMPARE(appended.count(), 4);
        QCOMPARE(changed.count(), 0);
        // The buffer holds copies; the producer's item is its own.
        QVERIFY(buffer.current() != &fresh);
    }

    void refusedAppendsLeaveNoTrace_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("buffer lock") << 0;
        QTest::newRow("global lock") << 1;
        QTest::newRow("not appendable") << 2;
        QTest::newRow("no entry") << 3;
    }
    void refusedAppendsLeaveNoTrace()
    {
        QFETCH(int, how);
        UndoBuffer buffer;
        QSignalSpy appended(&buffer, SIGNAL(appended()));
        if (how == 0)
            buffer.lock();
        if (how == 1)
            UndoBuffer::lockGlobal();
        LogItem plain(1, &m_log, how != 2);
        EditorPartsUndoBufferItem empty; // no entry, so no value changed
        // The two branches point to unrelated item classes, so the cast to the base gives the
        // conditional a common type.
        buffer.append(how == 3 ? static_cast<const UndoBufferItem *>(&empty) : &plain);
        // Released before the first check, because a failing QCOMPARE returns at once and would
        // leave the global lock held for the tests that follow.
        UndoBuffer::unlockGlobal();
        QCOMPARE(buffer.count(), 1);
        QCOMPARE(appended.count(), 0);
        buffer.unlock();
        UndoBuffer::unlockGlobal();
        QVERIFY(!UndoBuffer::isLockedGlobal());
    }

    void undoAndRedoStayInRange()
    {
        UndoBuffer buffer;
        LogItem item(1, &m_log);
        buffer.append(&item);
        QVERIFY(!buffer.isBeginIndex());
        QCOMPARE(idOf(buffer.back()), 1);
        QVERIFY(buffer.isBeginIndex());
        // Nothing left to undo: the null item, and the index stays at the beginning.
        QVERIFY(dynamic_cast<NullUndoBufferItem *>(buffer.back()));
        QCOMPARE(buffer.currentIndex(), 0);
        QVERIFY(buffer.isBeginIndex());
        // So the next redo brings the item back at once.
        QCOMPARE(idOf(buffer.next()), 1);
        QVERIFY(buffer.isEndIndex());
        // The end mirrors the beginning: next() gives the null item and the index stays on the
        // last item.
        QVERIFY(dynamic_cast<NullUndoBufferItem *>(buffer.next()));
        QCOMPARE(buffer.currentIndex(), 1);
        QCOMPARE(idOf(buffer.current()), 1);
    }

    void timeStamps()
    {
        UndoBuffer buffer;
        LogItem item(1, &m_log);
        QVERIFY(!item.timeStamp().isValid());
        const QDateTime before = QDateTime::currentDateTime();
        buffer.append(&item);
        // The stamp is set on the buffer's copy, so the caller's item still has none.
        QVERIFY(!item.timeStamp().isValid());
        const QDateTime stamp = buffer.current()->timeStamp();
        // Equality is allowed because both times can fall within the same millisecond.
        QVERIFY(stamp >= before);
        QCOMPARE(buffer.current()->buffer(), &buffer);
        LogItem other(2, &m_log);
        QSignalSpy changed(&buffer, SIGNAL(changed()));
        // The new item takes over the stamp of the one it replaces, and changed() is emitted
        // instead of appended().
        buffer.replace(1, &other);
        QCOMPARE(idOf(buffer.current()), 2);
        QCOMPARE(buffer.current()->timeStamp(), stamp);
        QCOMPARE(changed.count(), 1);
        // With two entries, index 5 is out of range: nothing is replaced and no signal follows.
        buffer.replace(5, &other);
        QCOMPARE(changed.count(), 1);
    }

    void removeAndClear()
    {
        UndoBuffer buffer;
        for (int i = 1; i <= 3; ++i) {
            LogItem item(i, &m_log);
            buffer.append(&item);
        }
        // Removing below the current item shifts the index from 3 to 2, so item 3 stays current.
        buffer.remove(1);
        QCOMPARE(buffer.count(), 3);
        QCOMPARE(buffer.currentIndex(), 2);
        QCOMPARE(idOf(buffer.current()), 3);
        buffer.remove(7);
        QCOMPARE(buffer.count(), 3);
        buffer.select(1);
        buffer.removeAfterCurrent();
        QCOMPARE(buffer.count(), 2);
        buffer.lock();
        // A lock does not stop clear(). Only the null item is left, and the lock survives.
        buffer.clear();
        QCOMPARE(buffer.count(), 1);
        QVERIFY(buffer.isLocked());
    }

    void locksNeverGoNegative()
    {
        UndoBuffer buffer;
        // An unlock without a lock must not count as -1, or the single lock() below would only
        // bring the count back to zero.
        buffer.unlock();
        buffer.lock();
        QVERIFY(buffer.isLocked());
        buffer.unlock();
        QVERIFY(!buffer.isLocked());
        UndoBuffer::unlockGlobal();
        // Locks nest: after two locks and one unlock the buffer class is still locked.
        UndoBuffer::lockGlobal();
        UndoBuffer::lockGlobal();
        UndoBuffer::unlockGlobal();
        QVERIFY(UndoBuffer::isLockedGlobal());
        UndoBuffer::unlockGlobal();
        QVERIFY(!UndoBuffer::isLockedGlobal());
    }

    void drumItemClicksTheSavedButton()
    {
        QButtonGroup group;
        QPushButton a, b;
        // A QButtonGroup reports a checked id only for checkable buttons.
        a.setCheckable(true);
        b.setCheckable(true);
        group.addButton(&a, 3);
        group.addButton(&b, 8);
        UndoBuffer buffer;
        DrumAssignKeyUndoBufferItem item(&group, 3, 8);
        buffer.append(&item);
        // The item holds the old id 3 and the new id 8; redo picks the new one and undo the old
        // one.
        buffer.current()->assignToCurrent(true);
        QCOMPARE(group.checkedId(), 8);
        buffer.current()->assignToCurrent(false);
        QCOMPARE(group.checkedId(), 3);
        // The group has no button with id 42, so the redo leaves button 3 checked.
        DrumAssignKeyUndoBufferItem missing(&group, 3, 42);
        missing.assignToCurrent(true);
        QCOMPARE(group.checkedId(), 3);
    }
};

BRIMLET_TEST_MAIN(TstUndoBuffer)
#include "tst_undobuffer.moc"
