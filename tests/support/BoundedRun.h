#pragma once

// Runs work on the calling thread while a watcher samples the process's resident size, and
// tells how far the resident size rose above where it started. Work that grows past its
// ceiling ends the process with a message: the test fails instead of filling the machine.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace nuv::test {

struct BoundedRun
{
    qint64 growthKiB = 0;
};

// Read with no allocation, so that the sampling itself does not grow what it measures.
inline qint64 residentKiB()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    char *end = nullptr;
    std::strtoll(text, &end, 10);
    return std::strtoll(end, nullptr, 10) * (::sysconf(_SC_PAGESIZE) / 1024);
}

inline BoundedRun runBounded(const char *what, qint64 ceilingKiB, const std::function<void()> &work)
{
    const qint64 start = residentKiB();
    std::atomic<qint64> peak {start};
    std::mutex mutex;
    std::condition_variable stop;
    bool done = false;
    std::thread watcher([&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; })) {
            const qint64 now = residentKiB();
            if (now > peak)
                peak = now;
            if (now - start > ceilingKiB) {
                std::fprintf(stderr, "%s: %lld KiB more resident\n", what,
                             static_cast<long long>(now - start));
                std::fflush(stderr);
                ::_exit(1);
            }
        }
    });
    work();
    BoundedRun run;
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    stop.notify_one();
    watcher.join();
    run.growthKiB = peak - start;
    return run;
}

} // namespace nuv::test
