#pragma once

#include <QDeadlineTimer>
#include <QMutex>
#include <QSignalSpy>
#include <QTest>

namespace nuv::test {

// A signal spy that the emitting thread fills while the test's thread reads it.
// QSignalSpy appends on the emitting thread with no lock, so a count read on another
// thread races with the append. Reads here return copies taken under the spy's lock.
class LockedSignalSpy : public QSignalSpy
{
public:
    using QSignalSpy::QSignalSpy;

    int qt_metacall(QMetaObject::Call call, int methodId, void **a) override
    {
        QMutexLocker lock(&m_mutex);
        return QSignalSpy::qt_metacall(call, methodId, a);
    }

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return QSignalSpy::count();
    }
    int size() const { return count(); }
    bool isEmpty() const { return count() == 0; }
    QList<QVariant> at(int i) const
    {
        QMutexLocker lock(&m_mutex);
        return QSignalSpy::at(i);
    }
    QList<QVariant> first() const { return at(0); }
    QList<QVariant> takeFirst()
    {
        QMutexLocker lock(&m_mutex);
        return QSignalSpy::takeFirst();
    }

    // One more emission within timeoutMs, this thread's events handled meanwhile.
    // QSignalSpy::wait() would be woken from the emitting thread.
    bool wait(int timeoutMs = 5000)
    {
        const int before = count();
        return QTest::qWaitFor([&] { return count() > before; }, timeoutMs);
    }

private:
    mutable QMutex m_mutex;
};

// QSignalSpy::wait() only counts emissions after it is entered: a signal that another
// thread emits between starting the work and the wait is missed, and the wait runs
// out its whole time. This looks at the count first and waits in short slices.
template <typename Spy>
bool waitForSignal(Spy &spy, int timeoutMs = 5000, int count = 1)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (spy.count() < count) {
        if (deadline.hasExpired())
            return false;
        spy.wait(int(qBound<qint64>(1, deadline.remainingTime(), 20)));
    }
    return true;
}

} // namespace nuv::test
