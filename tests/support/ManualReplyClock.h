#pragma once

#include "ReplyTimer.h"

#include <atomic>
#include <chrono>

namespace nuv::test {

// While it lives, the commands' reply time-outs run on a time that only the test
// moves. It counts its reads, so that a test can wait until a command has looked at
// the time it was moved to.
class ManualReplyClock
{
public:
    ManualReplyClock()
    {
        s_nowNs.store(0);
        s_reads.store(0);
        lodge::midi::ReplyTimer::setClock(&read);
    }
    ~ManualReplyClock() { lodge::midi::ReplyTimer::setClock(nullptr); }
    ManualReplyClock(const ManualReplyClock &) = delete;
    ManualReplyClock &operator=(const ManualReplyClock &) = delete;

    void advance(int milliseconds) { s_nowNs.fetch_add(qint64(milliseconds) * 1000000); }
    int reads() const { return s_reads.load(); }

private:
    static qint64 read()
    {
        s_reads.fetch_add(1);
        return s_nowNs.load();
    }

    static inline std::atomic<qint64> s_nowNs {0};
    static inline std::atomic<int> s_reads {0};
};

// While it lives, the reply time-outs run on the steady clock plus the time a test has
// skipped: a reply the test knows will never come (a refusal) costs no real time, and
// every other reply keeps its full time-out. Skipping before a command has started its
// timer only shifts that timer's start.
class SkippingReplyClock
{
public:
    SkippingReplyClock()
    {
        s_skippedNs.store(0);
        lodge::midi::ReplyTimer::setClock(&read);
    }
    ~SkippingReplyClock() { lodge::midi::ReplyTimer::setClock(nullptr); }
    SkippingReplyClock(const SkippingReplyClock &) = delete;
    SkippingReplyClock &operator=(const SkippingReplyClock &) = delete;

    static void skip(int milliseconds) { s_skippedNs.fetch_add(qint64(milliseconds) * 1000000); }

private:
    static qint64 read()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count()
                + s_skippedNs.load();
    }

    static inline std::atomic<qint64> s_skippedNs {0};
};

} // namespace nuv::test
