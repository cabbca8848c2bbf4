// Preloaded into the application under test: a read of a file whose path holds
// BRIMLET_HELD_READS, on any thread but the main one, never returns, as a read from a
// share that has stopped answering. The first one held says "read held" on standard error.
// With BRIMLET_HELD_QUIT naming a file, the quit's wait for its workers says "quit awaits
// workers" and waits, as for a worker held there, until that file is there (30 s at most).

#include "LingeringWorkers.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Read = ssize_t (*)(int, void *, size_t);
using PositionedRead = ssize_t (*)(int, void *, size_t, off_t);

bool heldFile(int fd)
{
    static const char *const fragment = std::getenv("BRIMLET_HELD_READS");
    if (!fragment || !*fragment || ::syscall(SYS_gettid) == ::getpid())
        return false;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return std::strstr(path, fragment) != nullptr;
}

void holdForever()
{
    static std::atomic_bool told {false};
    if (!told.exchange(true)) {
        static const char line[] = "read held\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
    }
    for (;;)
        ::pause();
}

} // namespace

extern "C" ssize_t read(int fd, void *data, size_t size)
{
    static const auto next = reinterpret_cast<Read>(::dlsym(RTLD_NEXT, "read"));
    if (heldFile(fd))
        holdForever();
    return next(fd, data, size);
}

// Readers that keep their own position read with pread; 64-bit glibc has two names for it.
extern "C" ssize_t pread(int fd, void *data, size_t size, off_t at)
{
    static const auto next = reinterpret_cast<PositionedRead>(::dlsym(RTLD_NEXT, "pread"));
    if (heldFile(fd))
        holdForever();
    return next(fd, data, size, at);
}

extern "C" ssize_t pread64(int fd, void *data, size_t size, off_t at)
{
    static const auto next = reinterpret_cast<PositionedRead>(::dlsym(RTLD_NEXT, "pread64"));
    if (heldFile(fd))
        holdForever();
    return next(fd, data, size, at);
}

bool nuv::lodge::etc::LingeringWorkers::awaitAll(QDeadlineTimer deadline)
{
    using AwaitAll = bool (*)(QDeadlineTimer);
    static const auto next = reinterpret_cast<AwaitAll>(
            ::dlsym(RTLD_NEXT, "_ZN3nuv5lodge3etc16LingeringWorkers8awaitAllE14QDeadlineTimer"));
    if (const char *until = std::getenv("BRIMLET_HELD_QUIT"); until && *until) {
        static const char line[] = "quit awaits workers\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
        // Bounded as the tests' hang guards are: a test that died leaves no copy behind.
        struct stat status {};
        for (int polls = 0; polls < 1500 && ::stat(until, &status) != 0; ++polls)
            ::usleep(20000);
        return next(deadline);
    }
    return next(deadline);
}
