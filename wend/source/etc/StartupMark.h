#pragma once

// Marks of the start-up steps on the debug stream, off unless the logging rules turn
// on "brimlet.startup.info". Each line carries the wall clock in microseconds, so a
// script that started the process can tell where the time to the first window goes.

#include <QEvent>
#include <QLoggingCategory>
#include <QWindow>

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

// Marks "shown" on the first expose of the window, then leaves it.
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
            deleteLater();
        }
        return false;
    }

private:
    explicit StartupShownMark(QObject *parent)
        : QObject(parent)
    { }
};

} // namespace nuv::lodge::etc
