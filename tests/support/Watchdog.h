#pragma once

// Lets a held side go after a generous time, so that a test whose code waits for that
// side ends instead of hanging. A result that came while the watchdog had not fired came
// while the side was still held: the code did not wait for it. Stopped or destroyed
// before its time, it does nothing.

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
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                if (m_stop.wait_for(lock, std::chrono::milliseconds(afterMs),
                                    [this] { return m_stopped; }))
                    return;
                m_fired = true;
            }
            release();
        })
    { }
    ~Watchdog() { stop(); }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

    // Whether the held side had to be let go: read it as the result comes.
    bool fired() const { return m_fired.load(); }
    // Ends the watch, waiting for a release under way.
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_stop.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;
    std::atomic<bool> m_fired {false};
    std::thread m_thread;
};

} // namespace nuv::test
