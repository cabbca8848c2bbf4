#pragma once

#include <QMutex>
#include <QMutexLocker>

#include <atomic>

namespace nuv::lodge::sysex {

// A process-wide lookup table filled exactly once, on first use, under a mutex of its own;
// afterwards it is read without locking. The ready flag is published with release and read
// with acquire, so a reader that sees it set sees the whole table.
template<typename T>
class OnceTable
{
public:
    template<typename Fill>
    const T &get(Fill &&fill)
    {
        if (!m_ready.load(std::memory_order_acquire)) {
            QMutexLocker lock(&m_mutex);
            if (!m_ready.load(std::memory_order_relaxed)) {
                fill(m_value);
                m_ready.store(true, std::memory_order_release);
            }
        }
        return m_value;
    }

    // Only once `get` has returned.
    const T &value() const { return m_value; }

    bool isReady() const { return m_ready.load(std::memory_order_acquire); }

    // The mutex that guards the fill, for callers that must serialise with it.
    QMutex &mutex() { return m_mutex; }

private:
    std::atomic<bool> m_ready {false};
    QMutex m_mutex;
    T m_value {};
};

} // namespace nuv::lodge::sysex
