#pragma once

#include "PacingClock.h"

#include <atomic>

namespace nuv::test {

// While it lives, the device handler paces its sends on a time that only the test
// moves. It counts its reads, so that a test can wait until a send has looked at the
// time it was moved to (or at the time that stands still).
class ManualPacingClock
{
public:
    // Far from 0, as the steady clock is: the first send never waits.
    ManualPacingClock()
    {
        s_nowMs.store(1000000);
        s_reads.store(0);
        lodge::midi::setPacingClock(&read);
    }
    ~ManualPacingClock() { lodge::midi::setPacingClock(nullptr); }
    ManualPacingClock(const ManualPacingClock &) = delete;
    ManualPacingClock &operator=(const ManualPacingClock &) = delete;

    void advance(int milliseconds) { s_nowMs.fetch_add(milliseconds); }
    int reads() const { return s_reads.load(); }
    // The time, read as the handler reads it: counted.
    static qint64 read()
    {
        s_reads.fetch_add(1);
        return s_nowMs.load();
    }

private:
    static inline std::atomic<qint64> s_nowMs {0};
    static inline std::atomic<int> s_reads {0};
};

} // namespace nuv::test
