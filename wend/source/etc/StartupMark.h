#pragma once

// Marks of the start-up steps on the debug stream, off unless the logging rules turn
// on "brimlet.startup.info". Each line carries the wall clock in microseconds, so a
// script that started the process can tell where the time to the first window goes.

#include <QElapsedTimer>
#include <QEvent>
#include <QLoggingCategory>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace nuv::lodge::etc {

inline const QLoggingCategory &startupCategory()
{
    static const QLoggingCategory category("brimlet.startup", QtWarningMsg);
    return category;
}

inline void startupMark(const char *step)
{
    if (!startupCategory().isInfoEnabled())
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    qCInfo(startupCategory).noquote()
            << "startup-mark" << step
            << std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

// The GUI thread's time in one step of the start-up, as "startup-step NAME MS" when the
// scope ends: a script tells which step holds the event loop after the window.
class StartupStep
{
public:
    explicit StartupStep(const char *name)
        : m_name(name)
    {
        if (startupCategory().isInfoEnabled())
            m_timer.start();
    }
    ~StartupStep()
    {
        if (m_timer.isValid())
            qCInfo(startupCategory).noquote()
                    << "startup-step" << m_name << double(m_timer.nsecsElapsed()) / 1e6;
    }
    StartupStep(const StartupStep &) = delete;
    StartupStep &operator=(const StartupStep &) = delete;

private:
    const char *m_name;
    QElapsedTimer m_timer;
};

// Marks "shown" on the first expose of the window, then watches the event loop for a
// while: "startup-gap" gives the longest time the GUI thread held it after the window
// (the restore that follows included), in milliseconds.
class StartupShownMark : public QObject
{
public:
    static void watch(QWindow *window)
    {
        if (window && startupCategory().isInfoEnabled())
            window->installEventFilter(new StartupShownMark(window));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            startupMark("shown");
            watched->removeEventFilter(this);
            m_watched.start();
            m_last.start();
            m_tick.setTimerType(Qt::PreciseTimer);
            m_tick.callOnTimeout(this, [this] { tick(); });
            m_tick.start(1);
        }
        return false;
    }

private:
    static constexpr qint64 WatchMs = 700;

    explicit StartupShownMark(QObject *parent)
        : QObject(parent)
    { }

    void tick()
    {
        m_longest = std::max(m_longest, m_last.restart());
        if (m_watched.elapsed() < WatchMs)
            return;
        m_tick.stop();
        qCInfo(startupCategory).noquote() << "startup-gap" << m_longest;
        deleteLater();
    }

    QTimer m_tick;
    QElapsedTimer m_watched;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

} // namespace nuv::lodge::etc
