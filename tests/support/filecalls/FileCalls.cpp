// The C library's file-system calls, passed on to the next definition (the C library's)
// after they are counted, slowed or held (FileCalls.h). Nothing of Qt runs here: the
// preloaded copy runs before anything is set up. Its own calls go to the kernel directly.

#include "../FileCalls.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

// Puts a wrapper in front of the C library's file functions: each looks up the real function with
// next(), asks passAt() or passFd(), and then makes the call. Those two turn the path or
// descriptor into a full path for pass(), which finds the watched folders it lies in and counts,
// fails, holds or slows the call. Folders and settings live in one State behind one mutex, filled
// by the functions from watch() to failReads(), or by fromEnvironment() at load. A folder is
// watched first and set up after. Code that runs inside a wrapper must not call a wrapped
// function, or it would come back here.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace nuv::test::fileCalls {

namespace {

// What is recorded and set for one watched folder. pass() keeps plain pointers to these across its
// wait, which works because a std::map does not move its nodes and forget() does not erase one
// whose held is above zero.
struct Root
{
    std::vector<std::string> log;
    // One counter for each kind bit, at the index kindIndex() gives; the 9 has to match the table
    // in kindName() and the loops over the bits.
    unsigned counted[9] {};
    int slowMin = 0;
    int slowMax = 0;
    // Masks of kinds: a call is slowed, or held, when its own bit is set in them.
    unsigned slowKinds = 0;
    unsigned silentKinds = 0;
    bool failReads = false;
    // Calls waiting in pass() below this folder, including those that another folder's silence
    // holds.
    int held = 0;
};

struct State
{
    std::mutex mutex;
    std::condition_variable answered;
    std::map<std::string, Root> roots;
    // The seed is fixed, so the numbers drawn follow the same sequence in each run.
    std::minstd_rand random {7};
    // Set from the environment: each call on the GUI thread is told on standard error.
    bool tell = false;
};

// Raised by watch() and lowered by forget(). It is read without the mutex, so with nothing watched
// a call costs one atomic load and no path lookup.
std::atomic_int g_watched {0};
std::atomic_bool g_testsOwn {false};

State &state()
{
    // Made at first use, since fromEnvironment() or a wrapper can run before ordinary globals are
    // constructed, and not deleted, since file calls can still come while the process exits.
    static State *const s = new State;
    return *s;
}

// Takes a single bit, not a mask: 8 is 1u << 3 and gives "read", while 24 matches no entry and
// gives "?".
const char *kindName(unsigned kind)
{
    static const char *const names[] = {"look", "open", "list", "read", "write",
                                        "sync", "remove", "rename", "make"};
    for (int i = 0; i < 9; ++i)
        if (kind == 1u << i)
            return names[i];
    return "?";
}

int kindIndex(unsigned kind)
{
    for (int i = 0; i < 9; ++i)
        if (kind == 1u << i)
            return i;
    // Reached when the argument is not one of the nine single bits; 0 keeps the index inside
    // Root::counted.
    return 0;
}

bool onGuiThread()
{
    // On Linux the first thread's id equals the process id, so the main thread is the one taken
    // for the GUI thread.
    return ::syscall(SYS_gettid) == ::getpid();
}

// Empty when the kernel gives no path, and pass() then lets the call through unjudged. Raw system
// calls are used because readlinkat() is itself wrapped below and would lead back here.
std::string descriptorPath(int fd)
{
    if (fd == AT_FDCWD) {
        char cwd[4096];
        return ::syscall(SYS_getcwd, cwd, sizeof cwd) > 0 ? std::string(cwd) : std::string();
    }
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // The kernel writes no terminating zero, so the returned length bounds the string. A file
    // removed while open reads as its old path with " (deleted)" added, which still lies below its
    // folder.
    const long length = ::syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

std::string pathAt(int dirFd, const char *path)
{
    // A null path stands for the descriptor itself, as utimensat() allows.
    if (!path)
        return descriptorPath(dirFd);
    if (path[0] == '/')
        return path;
    // Joined as text, with dots and symbolic links left as they are. With the descriptor on
    // /tmp/a, "b/x" becomes /tmp/a/b/x and an empty path becomes /tmp/a/, both below /tmp/a.
    std::string base = descriptorPath(dirFd);
    return base.empty() ? std::string() : base + '/' + path;
}

bool below(const std::string &path, const std::string &root)
{
    // The character after the root must be a slash, so /tmp/ab is not below /tmp/a. A root is
    // therefore given without a trailing slash: with /tmp/a/ the character tested in /tmp/a/x
    // would be the x. The index stays in range because the prefix has matched and equal lengths
    // are taken first.
    return path.compare(0, root.size(), root) == 0
            && (path.size() == root.size() || path[root.size()] == '/');
}

void tell(unsigned kind, const std::string &path)
{
    // Written straight to the kernel in one piece. pass() can call this with the mutex held, and
    // the wrapped write() could enter pass() again and wait for that same mutex.
    std::string line = std::string("gui thread file call: ") + kindName(kind) + ' ' + path + '\n';
    ::syscall(SYS_write, STDERR_FILENO, line.data(), line.size());
}

// Before a call of `kind` on `path`: false where it is to fail with EIO. A path below
// several watched folders (a data folder in a home) is each one's.
bool pass(unsigned kind, const std::string &path)
{
    if (path.empty())
        return true;
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    std::vector<Root *> roots;
    for (auto &entry : s.roots)
        if (below(path, entry.first))
            roots.push_back(&entry.second);
    if (roots.empty())
        return true;
    const bool gui = onGuiThread();
    // Only the counts, the log and the messages depend on this; slowing and failing go by the kind
    // of call on whichever thread it comes.
    const bool counted = gui && !g_testsOwn.load();
    int delay = 0;
    for (Root *root : roots) {
        if (counted) {
            ++root->counted[kindIndex(kind)];
            root->log.push_back(std::string(kindName(kind)) + ' ' + path);
        }
        // The one case in which pass() returns false. It comes before the hold and the delay, so a
        // failing read returns at once, though on the GUI thread it has already been counted for
        // this folder.
        if (kind == Read && root->failReads) {
            errno = EIO;
            return false;
        }
        // Among several folders the longest delay drawn wins. For 5 to 8 ms the remainder is taken
        // by 4, which adds 0 to 3 to the 5. slow() keeps slowMax at or above slowMin, so the
        // divisor is at least 1.
        if (root->slowKinds & kind)
            delay = std::max(delay, root->slowMin
                                     + int(s.random() % unsigned(root->slowMax - root->slowMin + 1)));
    }
    if (counted && s.tell)
        tell(kind, path);
    const auto silent = [&] {
        for (Root *root : roots)
            if (root->silentKinds & kind)
                return true;
        return false;
    };
    // The GUI thread is not held, so a test running on it can go on to call answer() or forget().
    if (!gui && silent()) {
        // Each folder the path lies in counts the call, silent or not, because this thread uses
        // its pointer to that folder again after the wait.
        for (Root *root : roots)
            ++root->held;
        // Waiting gives up the mutex, so other calls and the settings functions can run meanwhile.
        // A call below two silent folders stays held until both have let its kind go.
        s.answered.wait(lock, [&] { return !silent(); });
        for (Root *root : roots)
            --root->held;
    }
    // Unlocked before the sleep, so that one slowed call does not hold up the others.
    lock.unlock();
    // Where a counted call came from, when BRIMLET_FILECALL_STACKS is set and the
    // sanitizer's runtime is there to say it.
    static const bool stacks = std::getenv("BRIMLET_FILECALL_STACKS") != nullptr;
    // The function is declared weak, so its address is null when no sanitizer runtime is present;
    // calling it untested would then crash. The message is written here only if it was not written
    // above.
    if (counted && stacks && &__sanitizer_print_stack_trace) {
        if (!s.tell)
            tell(kind, path);
        __sanitizer_print_stack_trace();
    }
    // The delay was drawn before any hold, so a call released by forget() still sleeps for it.
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return true;
}

bool passAt(unsigned kind, int dirFd, const char *path)
{
    return g_watched.load(std::memory_order_relaxed) == 0 || pass(kind, pathAt(dirFd, path));
}

bool passFd(unsigned kind, int fd)
{
    return g_watched.load(std::memory_order_relaxed) == 0 || pass(kind, descriptorPath(fd));
}

// Unknown and empty names add nothing. "read,write" is cut at 4 and at its end, 10, giving 8 | 16
// = 24; the next start is 11, past the size, and the loop ends.
unsigned kindsNamed(const std::string &names)
{
    unsigned kinds = 0;
    std::size_t at = 0;
    while (at <= names.size()) {
        const std::size_t end = std::min(names.find(',', at), names.size());
        const std::string name = names.substr(at, end - at);
        for (int i = 0; i < 9; ++i)
            if (name == kindName(1u << i) || name == "all")
                kinds |= name == "all" ? unsigned(All) : 1u << i;
        at = end + 1;
    }
    return kinds;
}

// The preloaded copy's settings.
__attribute__((constructor)) void fromEnvironment()
{
    // Runs as the object is loaded, ahead of main(). Without this variable nothing is watched and
    // BRIMLET_SLOW is not looked at.
    const char *watched = std::getenv("BRIMLET_WATCHED");
    if (!watched || !*watched)
        return;
    const char *slowSpec = std::getenv("BRIMLET_SLOW");
    std::string spec = slowSpec ? slowSpec : "";
    const std::size_t equals = spec.find('=');
    // The form is kinds=milliseconds: "open,read=50" gives the mask 2 | 8 = 10 and a steady 50 ms,
    // since minimum and maximum are the same. Without an equals sign the mask is 0 and nothing is
    // slowed.
    const unsigned kinds = equals == std::string::npos ? 0 : kindsNamed(spec.substr(0, equals));
    const int ms = equals == std::string::npos ? 0 : std::atoi(spec.c_str() + equals + 1);
    state().tell = true;
    const std::string roots = watched;
    std::size_t at = 0;
    while (at < roots.size()) {
        const std::size_t end = std::min(roots.find(':', at), roots.size());
        const std::string root = roots.substr(at, end - at);
        if (!root.empty()) {
            // Has to come before slow(), which by itself does not raise g_watched.
            watch(root);
            if (kinds)
                slow(root, ms, ms, kinds);
        }
        at = end + 1;
    }
}

template<typename F>
F next(const char *name)
{
    // RTLD_NEXT searches the objects after this one, so it finds the definition a wrapper hides
    // and not the wrapper itself, which would call itself without end.
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace

void watch(const std::string &root)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // An entry already there is kept: its log and counts start anew below, while its slow, silent
    // and failing settings stay. The count of watched folders rises only for a new one.
    const auto made = s.roots.emplace(root, Root());
    if (made.second) {
        ++g_watched;
    } else {
        // One forgotten while a call it held was still leaving: counted anew.
        made.first->second.log.clear();
        std::fill(std::begin(made.first->second.counted), std::end(made.first->second.counted), 0u);
    }
}

void forget(const std::string &root)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.roots.find(root);
    if (found == s.roots.end())
        return;
    // A worker still held lets go first.
    found->second.silentKinds = 0;
    // The woken threads cannot go on until this function releases the mutex, so held does not
    // change before it is tested.
    s.answered.notify_all();
    // With a call still held the entry has to stay, since pass() will lower held through its
    // pointer. It keeps its place in g_watched, and a later watch() takes it up again.
    if (found->second.held == 0) {
        s.roots.erase(found);
        --g_watched;
    } else {
        found->second.slowKinds = 0;
        found->second.failReads = false;
    }
}

void slow(const std::string &root, int minMs, int maxMs, unsigned kinds)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    // The folder is to be watched already: an entry made here would not be counted in g_watched,
    // and at zero passAt() and passFd() do not look at the folders at all.
    Root &r = s.roots[root];
    r.slowMin = minMs;
    r.slowMax = std::max(minMs, maxMs);
    r.slowKinds = kinds;
}

// Calls of these kinds on other threads then stop in pass() until answer() or forget(). The mask
// replaces the earlier one, and no waiting thread is woken here.
void silence(const std::string &root, unsigned kinds)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.roots[root].silentKinds = kinds;
}

void answer(const std::string &root)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.roots[root].silentKinds = 0;
    // Threads held for different folders share this condition, so all are woken and each tests its
    // own folders again.
    s.answered.notify_all();
}

// Holds for every thread, the GUI thread included, until called again with false.
void failReads(const std::string &root, bool fail)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.roots[root].failReads = fail;
}

// Adds up the counters whose bits are in the mask; 0 for a folder not watched. A call below two
// nested watched folders is in the counts of both.
int guiThreadCalls(const std::string &root, unsigned kinds)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.roots.find(root);
    int calls = 0;
    if (found != s.roots.end())
        for (int i = 0; i < 9; ++i)
            if (kinds & (1u << i))
                calls += int(found->second.counted[i]);
    return calls;
}

// A copy, in the order of the calls, with entries such as "read /tmp/a/x".
std::vector<std::string> guiThreadLog(const std::string &root)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.roots.find(root);
    return found == s.roots.end() ? std::vector<std::string>() : found->second.log;
}

// One switch for all folders. While it is on, calls on the GUI thread leave no count, log entry or
// message, but they are still slowed or failed.
void setTestsOwn(bool own)
{
    g_testsOwn = own;
}

// Lets a test wait until a worker has really reached the hold. After answer() the number falls as
// each thread leaves its wait, not at once.
int held(const std::string &root)
{
    State &s = state();
    const std::lock_guard<std::mutex> lock(s.mutex);
    const auto found = s.roots.find(root);
    return found == s.roots.end() ? 0 : found->second.held;
}

} // namespace nuv::test::fileCalls

using namespace nuv::test::fileCalls;

// The calls. Those that name a path are judged by it (relative to the folder's descriptor
// where given), those on a descriptor by what it is open on.
#define BRIMLET_PATH_CALL(ret, name, kind, params, args, dirFd, path)                       \
    extern "C" ret name params                                                               \
    {                                                                                        \
        static const auto real = next<ret(*) params>(#name);                                 \
        if (!passAt(kind, dirFd, path))                                                      \
            return ret(-1);                                                                  \
        return real args;                                                                    \
    }
// params and args come with their own parentheses, which keep their commas inside one macro
// argument. The real function is looked up once, at the first call, and ret(-1) is the failure
// value of these functions, with errno set by pass().
#define BRIMLET_FD_CALL(ret, name, kind, params, args, fd)                                   \
    extern "C" ret name params                                                               \
    {                                                                                        \
        static const auto real = next<ret(*) params>(#name);                                 \
        if (!passFd(kind, fd))                                                               \
            return ret(-1);                                                                  \
        return real args;                                                                    \
    }

using StatBuffer = struct stat;
using Stat64Buffer = struct stat64;

// The __xstat family holds the names that older glibc headers turn stat() and its kin into. The 64
// forms are symbols of their own, so each needs its own wrapper.
BRIMLET_PATH_CALL(int, stat, Look, (const char *p, StatBuffer *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, stat64, Look, (const char *p, Stat64Buffer *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, lstat, Look, (const char *p, StatBuffer *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, lstat64, Look, (const char *p, Stat64Buffer *b), (p, b), AT_FDCWD, p)
BRIMLET_FD_CALL(int, fstat, Look, (int fd, StatBuffer *b), (fd, b), fd)
BRIMLET_FD_CALL(int, fstat64, Look, (int fd, Stat64Buffer *b), (fd, b), fd)
BRIMLET_PATH_CALL(int, fstatat, Look, (int d, const char *p, StatBuffer *b, int f), (d, p, b, f), d, p)
BRIMLET_PATH_CALL(int, fstatat64, Look, (int d, const char *p, Stat64Buffer *b, int f), (d, p, b, f), d, p)
BRIMLET_PATH_CALL(int, statx, Look, (int d, const char *p, int f, unsigned m, struct statx *b),
                  (d, p, f, m, b), d, p)
BRIMLET_PATH_CALL(int, __xstat, Look, (int v, const char *p, StatBuffer *b), (v, p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, __xstat64, Look, (int v, const char *p, Stat64Buffer *b), (v, p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, __lxstat, Look, (int v, const char *p, StatBuffer *b), (v, p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, __lxstat64, Look, (int v, const char *p, Stat64Buffer *b), (v, p, b), AT_FDCWD, p)
BRIMLET_FD_CALL(int, __fxstat, Look, (int v, int fd, StatBuffer *b), (v, fd, b), fd)
BRIMLET_FD_CALL(int, __fxstat64, Look, (int v, int fd, Stat64Buffer *b), (v, fd, b), fd)
BRIMLET_PATH_CALL(int, access, Look, (const char *p, int m), (p, m), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, euidaccess, Look, (const char *p, int m), (p, m), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, faccessat, Look, (int d, const char *p, int m, int f), (d, p, m, f), d, p)
BRIMLET_PATH_CALL(ssize_t, readlink, Look, (const char *p, char *b, size_t s), (p, b, s), AT_FDCWD, p)
BRIMLET_PATH_CALL(ssize_t, readlinkat, Look, (int d, const char *p, char *b, size_t s), (d, p, b, s), d, p)
BRIMLET_PATH_CALL(int, statfs, Look, (const char *p, struct statfs *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, statfs64, Look, (const char *p, struct statfs64 *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, statvfs, Look, (const char *p, struct statvfs *b), (p, b), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, statvfs64, Look, (const char *p, struct statvfs64 *b), (p, b), AT_FDCWD, p)

extern "C" char *realpath(const char *p, char *resolved)
{
    // Counts as one look however deep the path is, because the C library's own lookups inside
    // realpath() do not come through these wrappers.
    static const auto real = next<char *(*)(const char *, char *)>("realpath");
    return passAt(Look, AT_FDCWD, p) ? real(p, resolved) : nullptr;
}

// open's mode comes only with the flags that make a file.
static mode_t modeOf(int flags, va_list list)
{
    return flags & (O_CREAT | O_TMPFILE) ? mode_t(va_arg(list, int)) : 0;
}

// Variable arguments cannot be handed on as they came, so the mode is read out and passed as a
// plain third argument, which open() ignores when no file is made.
#define BRIMLET_OPEN(name)                                                                   \
    extern "C" int name(const char *p, int flags, ...)                                       \
    {                                                                                        \
        static const auto real = next<int (*)(const char *, int, ...)>(#name);               \
        va_list list;                                                                        \
        va_start(list, flags);                                                               \
        const mode_t mode = modeOf(flags, list);                                             \
        va_end(list);                                                                        \
        return passAt(Open, AT_FDCWD, p) ? real(p, flags, mode) : -1;                        \
    }
// d is the base for a relative p; for an absolute one pathAt() ignores it.
#define BRIMLET_OPENAT(name)                                                                 \
    extern "C" int name(int d, const char *p, int flags, ...)                                \
    {                                                                                        \
        static const auto real = next<int (*)(int, const char *, int, ...)>(#name);          \
        va_list list;                                                                        \
        va_start(list, flags);                                                               \
        const mode_t mode = modeOf(flags, list);                                             \
        va_end(list);                                                                        \
        return passAt(Open, d, p) ? real(d, p, flags, mode) : -1;                            \
    }
BRIMLET_OPEN(open)
BRIMLET_OPEN(open64)
BRIMLET_OPENAT(openat)
BRIMLET_OPENAT(openat64)
// What the fortified headers call.
BRIMLET_PATH_CALL(int, __open_2, Open, (const char *p, int f), (p, f), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, __open64_2, Open, (const char *p, int f), (p, f), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, __openat_2, Open, (int d, const char *p, int f), (d, p, f), d, p)
BRIMLET_PATH_CALL(int, __openat64_2, Open, (int d, const char *p, int f), (d, p, f), d, p)
BRIMLET_PATH_CALL(int, creat, Open, (const char *p, mode_t m), (p, m), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, creat64, Open, (const char *p, mode_t m), (p, m), AT_FDCWD, p)

extern "C" DIR *opendir(const char *p)
{
    static const auto real = next<DIR *(*)(const char *)>("opendir");
    return passAt(Open, AT_FDCWD, p) ? real(p) : nullptr;
}

// A folder opened with openat() and then handed over here counts as two opens.
extern "C" DIR *fdopendir(int fd)
{
    static const auto real = next<DIR *(*)(int)>("fdopendir");
    return passFd(Open, fd) ? real(fd) : nullptr;
}

// The C library opens the file without going through the wrapped open(), so this is counted here,
// and once.
extern "C" FILE *fopen(const char *p, const char *mode)
{
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    return passAt(Open, AT_FDCWD, p) ? real(p, mode) : nullptr;
}

extern "C" FILE *fopen64(const char *p, const char *mode)
{
    static const auto real = next<FILE *(*)(const char *, const char *)>("fopen64");
    return passAt(Open, AT_FDCWD, p) ? real(p, mode) : nullptr;
}

// Each entry asked for is one call: a folder of three files read to its end makes six, with the
// two dot entries and the final null. The path judged is the folder's, not the entry's.
extern "C" struct dirent *readdir(DIR *dir)
{
    static const auto real = next<struct dirent *(*)(DIR *)>("readdir");
    return passFd(List, ::dirfd(dir)) ? real(dir) : nullptr;
}

extern "C" struct dirent64 *readdir64(DIR *dir)
{
    static const auto real = next<struct dirent64 *(*)(DIR *)>("readdir64");
    return passFd(List, ::dirfd(dir)) ? real(dir) : nullptr;
}

// Calls on a descriptor are judged by where it points at that moment, so a file renamed while open
// counts under its new path. Further down, renames are judged by the old name alone, so a file
// moved in from outside is not seen, while links are judged by the new name. Changes of mode and
// times count as Make.
BRIMLET_FD_CALL(ssize_t, read, Read, (int fd, void *b, size_t s), (fd, b, s), fd)
BRIMLET_FD_CALL(ssize_t, pread, Read, (int fd, void *b, size_t s, off_t o), (fd, b, s, o), fd)
BRIMLET_FD_CALL(ssize_t, pread64, Read, (int fd, void *b, size_t s, off64_t o), (fd, b, s, o), fd)
BRIMLET_FD_CALL(ssize_t, readv, Read, (int fd, const struct iovec *v, int n), (fd, v, n), fd)
BRIMLET_FD_CALL(ssize_t, preadv, Read, (int fd, const struct iovec *v, int n, off_t o), (fd, v, n, o), fd)
BRIMLET_FD_CALL(ssize_t, preadv64, Read, (int fd, const struct iovec *v, int n, off64_t o), (fd, v, n, o), fd)
BRIMLET_FD_CALL(ssize_t, write, Write, (int fd, const void *b, size_t s), (fd, b, s), fd)
BRIMLET_FD_CALL(ssize_t, pwrite, Write, (int fd, const void *b, size_t s, off_t o), (fd, b, s, o), fd)
BRIMLET_FD_CALL(ssize_t, pwrite64, Write, (int fd, const void *b, size_t s, off64_t o), (fd, b, s, o), fd)
BRIMLET_FD_CALL(ssize_t, writev, Write, (int fd, const struct iovec *v, int n), (fd, v, n), fd)
BRIMLET_FD_CALL(ssize_t, pwritev, Write, (int fd, const struct iovec *v, int n, off_t o), (fd, v, n, o), fd)
BRIMLET_FD_CALL(int, ftruncate, Write, (int fd, off_t l), (fd, l), fd)
BRIMLET_FD_CALL(int, ftruncate64, Write, (int fd, off64_t l), (fd, l), fd)
BRIMLET_PATH_CALL(int, truncate, Write, (const char *p, off_t l), (p, l), AT_FDCWD, p)
BRIMLET_FD_CALL(int, fsync, Sync, (int fd), (fd), fd)
BRIMLET_FD_CALL(int, fdatasync, Sync, (int fd), (fd), fd)
BRIMLET_FD_CALL(int, syncfs, Sync, (int fd), (fd), fd)
BRIMLET_PATH_CALL(int, unlink, Remove, (const char *p), (p), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, unlinkat, Remove, (int d, const char *p, int f), (d, p, f), d, p)
BRIMLET_PATH_CALL(int, rmdir, Remove, (const char *p), (p), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, remove, Remove, (const char *p), (p), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, rename, Rename, (const char *f, const char *t), (f, t), AT_FDCWD, f)
BRIMLET_PATH_CALL(int, renameat, Rename, (int fd, const char *f, int td, const char *t),
                  (fd, f, td, t), fd, f)
BRIMLET_PATH_CALL(int, renameat2, Rename, (int fd, const char *f, int td, const char *t, unsigned x),
                  (fd, f, td, t, x), fd, f)
BRIMLET_PATH_CALL(int, link, Rename, (const char *f, const char *t), (f, t), AT_FDCWD, t)
BRIMLET_PATH_CALL(int, linkat, Rename, (int fd, const char *f, int td, const char *t, int x),
                  (fd, f, td, t, x), td, t)
BRIMLET_PATH_CALL(int, symlink, Rename, (const char *f, const char *t), (f, t), AT_FDCWD, t)
BRIMLET_PATH_CALL(int, symlinkat, Rename, (const char *f, int td, const char *t), (f, td, t), td, t)
BRIMLET_PATH_CALL(int, mkdir, Make, (const char *p, mode_t m), (p, m), AT_FDCWD, p)
BRIMLET_PATH_CALL(int, mkdirat, Make, (int d, const char *p, mode_t m), (d, p, m), d, p)
BRIMLET_PATH_CALL(int, chmod, Make, (const char *p, mode_t m), (p, m), AT_FDCWD, p)
BRIMLET_FD_CALL(int, fchmod, Make, (int fd, mode_t m), (fd, m), fd)
BRIMLET_PATH_CALL(int, fchmodat, Make, (int d, const char *p, mode_t m, int f), (d, p, m, f), d, p)
BRIMLET_PATH_CALL(int, utimensat, Make, (int d, const char *p, const struct timespec *t, int f),
                  (d, p, t, f), d, p)
BRIMLET_FD_CALL(int, futimens, Make, (int fd, const struct timespec *t), (fd, t), fd)
