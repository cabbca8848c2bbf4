#pragma once

// Lets a held peer go after a generous time unless dismissed first. A call that returned
// while the watchdog had not fired did not wait for that peer: had it waited, it could
// only have returned after the release. The time only ends a test whose code waits; it
// bounds nothing the code does.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace nuv::test {

class Watchdog
{
public:
    explicit Watchdog(std::function<void()> release, int afterMs = 20000)
        : m_thread([this, release = std::move(release), afterMs] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_stop.wait_for(lock, std::chrono::milliseconds(afterMs),
                                [this] { return m_dismissed; }))
                return;
            m_fired = true;
            lock.unlock();
            release();
        })
    { }
    ~Watchdog() { dismiss(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    bool fired() const { return m_fired.load(); }
    // Returns once the watchdog can no longer fire (or its release has run).
    void dismiss()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_dismissed = true;
        }
        m_stop.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_dismissed = false;
    std::atomic<bool> m_fired {false};
    std::thread m_thread;
};

} // namespace nuv::test
