// Qt's locks, as ThreadSanitizer is to see them. Debian's Qt is not built for the
// checker: a mutex taken inside it orders nothing the checker knows of, so the data it
// guards in our code reads as raced. Linked ahead of Qt into each test of the checker's
// build, these functions stand in for Qt's own wherever our code calls them, call the
// originals, and tell the checker what each one orders (release before handing on,
// acquire after taking). Calls that Qt makes inside itself are not seen: what our code
// shares through Qt alone (its events) stays ordered by the checker's own view of the
// system calls underneath.

#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QReadWriteLock>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <sanitizer/tsan_interface.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The original of a function this library stands in for.
template<typename Function>
Function original(const char *mangled)
{
    void *address = dlvsym(RTLD_NEXT, mangled, "Qt_5");
    if (!address)
        address = dlsym(RTLD_NEXT, mangled);
    if (!address) {
        std::fprintf(stderr, "QtSyncAnnotations: %s not found\n", mangled);
        std::abort();
    }
    return reinterpret_cast<Function>(address);
}

// Takes `sync` after the original has taken it: always, or when it says it did.
template<typename... Args>
void acquiring(void (*real)(Args...), const void *sync, Args... args)
{
    real(args...);
    __tsan_acquire(const_cast<void *>(sync));
}

template<typename... Args>
bool acquiring(bool (*real)(Args...), const void *sync, Args... args)
{
    const bool taken = real(args...);
    if (taken)
        __tsan_acquire(const_cast<void *>(sync));
    return taken;
}

// Hands `sync` on before the original gives it up.
template<typename... Args>
void releasing(void (*real)(Args...), const void *sync, Args... args)
{
    __tsan_release(const_cast<void *>(sync));
    real(args...);
}

// A wait gives the lock up and takes it again inside Qt.
template<typename Lock, typename Until>
bool waiting(bool (*real)(QWaitCondition *, Lock *, Until), QWaitCondition *condition, Lock *lock,
             Until until)
{
    __tsan_release(lock);
    const bool woken = real(condition, lock, until);
    __tsan_acquire(lock);
    return woken;
}

} // namespace

#define ORIGINAL(type, mangled) static const auto real = original<type>(mangled)

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    ORIGINAL(void (*)(QMutex *), "_ZN6QMutex4lockEv");
    acquiring(real, this, this);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    ORIGINAL(bool (*)(QMutex *, int), "_ZN6QMutex7tryLockEi");
    return acquiring(real, this, this, timeout);
}

void QMutex::unlock() noexcept
{
    ORIGINAL(void (*)(QMutex *), "_ZN6QMutex6unlockEv");
    releasing(real, this, this);
}

// The contended halves of QBasicMutex's inline lock and unlock; their uncontended
// halves are atomics compiled into our code, which the checker sees.
void QBasicMutex::lockInternal() QT_MUTEX_LOCK_NOEXCEPT
{
    ORIGINAL(void (*)(QBasicMutex *), "_ZN11QBasicMutex12lockInternalEv");
    acquiring(real, this, this);
}

bool QBasicMutex::lockInternal(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    ORIGINAL(bool (*)(QBasicMutex *, int), "_ZN11QBasicMutex12lockInternalEi");
    return acquiring(real, this, this, timeout);
}

void QBasicMutex::unlockInternal() noexcept
{
    ORIGINAL(void (*)(QBasicMutex *), "_ZN11QBasicMutex14unlockInternalEv");
    releasing(real, this, this);
}

// Readers hand on to each other too: more order than there is, never less.
void QReadWriteLock::lockForRead()
{
    ORIGINAL(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock11lockForReadEv");
    acquiring(real, this, this);
}

bool QReadWriteLock::tryLockForRead()
{
    ORIGINAL(bool (*)(QReadWriteLock *), "_ZN14QReadWriteLock14tryLockForReadEv");
    return acquiring(real, this, this);
}

bool QReadWriteLock::tryLockForRead(int timeout)
{
    ORIGINAL(bool (*)(QReadWriteLock *, int), "_ZN14QReadWriteLock14tryLockForReadEi");
    return acquiring(real, this, this, timeout);
}

void QReadWriteLock::lockForWrite()
{
    ORIGINAL(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock12lockForWriteEv");
    acquiring(real, this, this);
}

bool QReadWriteLock::tryLockForWrite()
{
    ORIGINAL(bool (*)(QReadWriteLock *), "_ZN14QReadWriteLock15tryLockForWriteEv");
    return acquiring(real, this, this);
}

bool QReadWriteLock::tryLockForWrite(int timeout)
{
    ORIGINAL(bool (*)(QReadWriteLock *, int), "_ZN14QReadWriteLock15tryLockForWriteEi");
    return acquiring(real, this, this, timeout);
}

void QReadWriteLock::unlock()
{
    ORIGINAL(void (*)(QReadWriteLock *), "_ZN14QReadWriteLock6unlockEv");
    releasing(real, this, this);
}

bool QWaitCondition::wait(QMutex *lock, QDeadlineTimer deadline)
{
    ORIGINAL(bool (*)(QWaitCondition *, QMutex *, QDeadlineTimer),
             "_ZN14QWaitCondition4waitEP6QMutex14QDeadlineTimer");
    return waiting(real, this, lock, deadline);
}

bool QWaitCondition::wait(QMutex *lock, unsigned long time)
{
    ORIGINAL(bool (*)(QWaitCondition *, QMutex *, unsigned long),
             "_ZN14QWaitCondition4waitEP6QMutexm");
    return waiting(real, this, lock, time);
}

bool QWaitCondition::wait(QReadWriteLock *lock, QDeadlineTimer deadline)
{
    ORIGINAL(bool (*)(QWaitCondition *, QReadWriteLock *, QDeadlineTimer),
             "_ZN14QWaitCondition4waitEP14QReadWriteLock14QDeadlineTimer");
    return waiting(real, this, lock, deadline);
}

bool QWaitCondition::wait(QReadWriteLock *lock, unsigned long time)
{
    ORIGINAL(bool (*)(QWaitCondition *, QReadWriteLock *, unsigned long),
             "_ZN14QWaitCondition4waitEP14QReadWriteLockm");
    return waiting(real, this, lock, time);
}

void QSemaphore::acquire(int n)
{
    ORIGINAL(void (*)(QSemaphore *, int), "_ZN10QSemaphore7acquireEi");
    acquiring(real, this, this, n);
}

bool QSemaphore::tryAcquire(int n)
{
    ORIGINAL(bool (*)(QSemaphore *, int), "_ZN10QSemaphore10tryAcquireEi");
    return acquiring(real, this, this, n);
}

bool QSemaphore::tryAcquire(int n, int timeout)
{
    ORIGINAL(bool (*)(QSemaphore *, int, int), "_ZN10QSemaphore10tryAcquireEii");
    return acquiring(real, this, this, n, timeout);
}

void QSemaphore::release(int n)
{
    ORIGINAL(void (*)(QSemaphore *, int), "_ZN10QSemaphore7releaseEi");
    releasing(real, this, this, n);
}

// Qt's threads are detached and joined by a wait inside Qt: the end of run() is handed
// on where the thread announces its end, and taken where a wait sees it.
void QThread::start(Priority priority)
{
    ORIGINAL(void (*)(QThread *, Priority), "_ZN7QThread5startENS_8PriorityE");
    QObject::connect(
            this, &QThread::finished, this, [this] { __tsan_release(this); },
            Qt::DirectConnection);
    real(this, priority);
}

bool QThread::wait(QDeadlineTimer deadline)
{
    ORIGINAL(bool (*)(QThread *, QDeadlineTimer), "_ZN7QThread4waitE14QDeadlineTimer");
    return acquiring(real, this, this, deadline);
}

bool QThread::wait(unsigned long time)
{
    ORIGINAL(bool (*)(QThread *, unsigned long), "_ZN7QThread4waitEm");
    return acquiring(real, this, this, time);
}

// Posted events (queued signals among them) are handed from thread to thread in a list
// that Qt guards inside itself, and glib's wake-up that follows each post is left out
// of the check. The post is handed on where Qt wakes the receiving thread's event loop
// (a call from Qt into glib, which this library stands in for), and taken before each
// event that thread delivers.
namespace {

using GMainContext = void;

GMainContext *currentContext()
{
    static const auto threadDefault = reinterpret_cast<GMainContext *(*)()>(
            dlsym(RTLD_DEFAULT, "g_main_context_get_thread_default"));
    static const auto mainDefault = reinterpret_cast<GMainContext *(*)()>(
            dlsym(RTLD_DEFAULT, "g_main_context_default"));
    GMainContext *context = threadDefault ? threadDefault() : nullptr;
    return context || !mainDefault ? context : mainDefault();
}

bool beforeDelivery(void **)
{
    if (GMainContext *context = currentContext())
        __tsan_acquire(context);
    return false; // the event is delivered as always
}

[[maybe_unused]] const bool deliveryHooked = QInternal::registerCallback(QInternal::EventNotifyCallback,
                                                        beforeDelivery);

} // namespace

extern "C" __attribute__((visibility("default"))) void g_main_context_wakeup(GMainContext *context)
{
    static const auto real = reinterpret_cast<void (*)(GMainContext *)>(
            dlsym(RTLD_NEXT, "g_main_context_wakeup"));
    __tsan_release(context);
    real(context);
}
