/*
 * Reads the reply clock and turns a time-out into a deadline that a wait can use.
 */
#include "ReplyTimer.h"

#include <atomic>
#include <chrono>

namespace nuv::lodge::midi {

namespace {
std::atomic<ReplyTimer::Clock> s_clock {nullptr};
} // namespace

void ReplyTimer::setClock(Clock clock)
{
    s_clock.store(clock);
}

qint64 ReplyTimer::now()
{
    if (const Clock clock = s_clock.load(std::memory_order_relaxed))
        return clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
}

QDeadlineTimer ReplyTimer::deadline(int timeoutMs) const
{
    // elapsed() drops the fraction: for 1500 ms it first exceeds the time-out at 1501 ms, hence
    // the added one. Once that has passed, the deadline is already expired.
    const qint64 left = (qint64(timeoutMs) + 1) * 1000000 - (now() - m_start);
    QDeadlineTimer deadline(Qt::PreciseTimer);
    deadline.setPreciseRemainingTime(0, qMax<qint64>(0, left), Qt::PreciseTimer);
    return deadline;
}

} // namespace nuv::lodge::midi
