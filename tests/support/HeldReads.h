#pragma once

// Holds the reads of chosen sample files made off the GUI thread until the test lets
// them go, and tells when a read waits. Reads on the GUI thread are never held: they are
// counted (WaveFileInfo::guiThreadReads) for the test to find. Destroy it before the
// layout whose worker it may hold: the layout waits for that worker as it ends.
// Header only: its users link the data area.

#include "WaveFileInfo.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace nuv::test {

class HeldReads
{
public:
    HeldReads()
    {
        nuv::velk::data::WaveFileInfo::setReadHook([this](const QString &path) { wait(path); });
    }
    ~HeldReads()
    {
        releaseAll();
        nuv::velk::data::WaveFileInfo::setReadHook({});
    }
    HeldReads(const HeldReads &) = delete;
    HeldReads &operator=(const HeldReads &) = delete;

    void hold(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.insert(path);
    }
    void release(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.remove(path);
        m_changed.notify_all();
    }
    void releaseAll()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held.clear();
        m_changed.notify_all();
    }
    // A worker is held at this file now.
    bool waiting(const QString &path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_waiting.contains(path);
    }

private:
    void wait(const QString &path)
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_held.contains(path))
            return;
        m_waiting.insert(path);
        m_changed.wait(lock, [&] { return !m_held.contains(path); });
        m_waiting.remove(path);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<QString> m_held;
    QSet<QString> m_waiting;
};

} // namespace nuv::test
