#pragma once

// Runs work on the calling thread while a watcher samples the process's resident size, and
// tells how long it took and how far the resident size rose above where it started. Work
// that outruns its time or grows past its ceiling ends the process with a message: the
// test fails instead of hanging or filling the machine.

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace nuv::test {

struct BoundedRun
{
    qint64 elapsedMs = 0;
    qint64 growthKiB = 0;
};

inline qint64 residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * (::sysconf(_SC_PAGESIZE) / 1024);
}

inline BoundedRun runBounded(const char *what, int limitMs, qint64 ceilingKiB,
                             const std::function<void()> &work)
{
    const qint64 start = residentKiB();
    std::atomic<qint64> peak {start};
    std::mutex mutex;
    std::condition_variable stop;
    bool done = false;
    std::thread watcher([&] {
        QElapsedTimer clock;
        clock.start();
        std::unique_lock<std::mutex> lock(mutex);
        while (!stop.wait_for(lock, std::chrono::milliseconds(5), [&] { return done; })) {
            const qint64 now = residentKiB();
            if (now > peak)
                peak = now;
            if (clock.elapsed() > limitMs || now - start > ceilingKiB) {
                std::fprintf(stderr, "%s: still running after %lld ms, %lld KiB more resident\n",
                             what, static_cast<long long>(clock.elapsed()),
                             static_cast<long long>(now - start));
                std::fflush(stderr);
                ::_exit(1);
            }
        }
    });
    QElapsedTimer clock;
    clock.start();
    work();
    BoundedRun run;
    run.elapsedMs = clock.elapsed();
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
