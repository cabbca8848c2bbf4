#pragma once

// Holds the calls on chosen sample files (a stat, an open, a read, a sync) made off the
// GUI thread until the test lets them go, as a share that has gone silent, and tells
// when a call waits. Calls on the GUI thread are never held: they are counted
// (WaveFileInfo::guiThreadReads) for the test to find. A worker it holds is not
// waited for by the page or layout that asked (it lingers, LingeringWorkers): its end
// lets such a worker go.
// Header only: its users link the data area.

#include "WaveFileInfo.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace nuv::test {

class HeldReads
{
public:
    HeldReads()
    {
        // A worker may still be inside the hook as this ends: the state outlives it.
        nuv::velk::data::WaveFileInfo::setReadHook(
                [state = m_state](const QString &path) { state->wait(path); });
    }
    ~HeldReads()
    {
        nuv::velk::data::WaveFileInfo::setReadHook({});
        releaseAll();
    }
    HeldReads(const HeldReads &) = delete;
    HeldReads &operator=(const HeldReads &) = delete;

    void hold(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->held.insert(path);
    }
    void release(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->held.remove(path);
        m_state->changed.notify_all();
    }
    // Lets the read waiting now go on; the next read of the file is held again.
    void releaseOnce(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->passes[path];
        m_state->changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->held.clear();
        m_state->changed.notify_all();
    }
    // A worker is held at this file now.
    bool waiting(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->waiting.contains(path);
    }
    // Calls on this file made off the GUI thread so far, held or not.
    int arrivals(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        return m_state->arrivals.value(path);
    }

private:
    struct State
    {
        void wait(const QString &path)
        {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                return;
            std::unique_lock<std::mutex> lock(mutex);
            ++arrivals[path];
            if (!held.contains(path))
                return;
            waiting.insert(path);
            changed.wait(lock, [&] { return !held.contains(path) || passes.value(path) > 0; });
            if (held.contains(path))
                --passes[path];
            waiting.remove(path);
        }

        std::mutex mutex;
        std::condition_variable changed;
        QSet<QString> held;
        QSet<QString> waiting;
        QHash<QString, int> passes;
        QHash<QString, int> arrivals;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace nuv::test
