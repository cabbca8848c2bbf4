#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>

#include <atomic>

namespace nuv::velk::gui {

// A class-wide set of PS keys, built by the first caller; later callers get a copy. The
// flag is tested before and after taking the mutex, so concurrent first calls build once.
class KeySetOnce
{
public:
    template<typename Build>
    QSet<QString> get(Build &&build)
    {
        if (m_built.load(std::memory_order_acquire))
            return m_keys;
        QMutexLocker lock(&m_mutex);
        if (!m_built.load(std::memory_order_relaxed)) {
            m_keys = build();
            m_built.store(true, std::memory_order_release);
        }
        return m_keys;
    }

private:
    std::atomic<bool> m_built {false};
    QMutex m_mutex;
    QSet<QString> m_keys;
};

} // namespace nuv::velk::gui
