#pragma once

#include <QDeadlineTimer>
#include <QSignalSpy>

namespace nuv::test {

// QSignalSpy::wait() only counts emissions after it is entered: a signal that another
// thread emits between starting the work and the wait is missed, and the wait runs
// out its whole time. This looks at the count first and waits in short slices.
inline bool waitForSignal(QSignalSpy &spy, int timeoutMs = 5000, int count = 1)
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
