#include "Trash.h"

#include <QFile>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

// GIO names a struct member after a Qt keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace nuv::lodge::etc {

struct TrashMove::Shared
{
    Shared()
        : cancellable(g_cancellable_new())
    { }
    ~Shared() { g_object_unref(cancellable); }

    std::mutex mutex;
    std::condition_variable ended;
    State state = State::Pending;
    GCancellable *cancellable;
};

TrashMove::TrashMove(const QString &path)
    : m_shared(std::make_shared<Shared>())
{
    const QByteArray local = QFile::encodeName(path);
    try {
        std::thread([shared = m_shared, local] {
            // The local file system's own GFile: no modules are loaded, no bus is asked.
            GFile *file = g_vfs_get_file_for_path(g_vfs_get_local(), local.constData());
            GError *error = nullptr;
            const bool moved = g_file_trash(file, shared->cancellable, &error);
            g_clear_error(&error);
            g_object_unref(file);
            const std::lock_guard<std::mutex> lock(shared->mutex);
            shared->state = moved ? State::Moved : State::Refused;
            shared->ended.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        // Without a thread of its own the move would have no bound: none is made.
        m_shared->state = State::Refused;
    }
}

TrashMove::~TrashMove()
{
    g_cancellable_cancel(m_shared->cancellable);
}

TrashMove::State TrashMove::wait(int msecs)
{
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->ended.wait_for(lock, std::chrono::milliseconds(msecs),
                             [this] { return m_shared->state != State::Pending; });
    return m_shared->state;
}

} // namespace nuv::lodge::etc
