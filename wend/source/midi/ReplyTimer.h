#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

namespace nuv::lodge::midi {

// Measures a reply time-out, as QElapsedTimer does, on the reply clock: the steady
// clock, or one that a test sets to run the time-outs on a time of its own.
class ReplyTimer
{
public:
    // Monotonic nanoseconds.
    using Clock = qint64 (*)();
    // Null restores the steady clock.
    static void setClock(Clock clock);

    void start()
    {
        m_start = now();
        m_valid = true;
    }
    // Whether start() was called.
    bool isValid() const { return m_valid; }
    qint64 elapsed() const { return (now() - m_start) / 1000000; }
    // The first moment at which elapsed() exceeds `timeoutMs`: a reply loop that runs
    // while elapsed() <= timeoutMs waits for messages up to it.
    QDeadlineTimer deadline(int timeoutMs) const;

private:
    static qint64 now();

    qint64 m_start = 0;
    bool m_valid = false;
};

} // namespace nuv::lodge::midi
