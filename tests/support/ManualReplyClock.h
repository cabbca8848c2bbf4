#pragma once

#include "ReplyTimer.h"

#include <atomic>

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
        lodge::comm::ReplyTimer::setClock(&read);
    }
    ~ManualReplyClock() { lodge::comm::ReplyTimer::setClock(nullptr); }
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

} // namespace nuv::test
