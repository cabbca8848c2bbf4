#pragma once

// How well the GUI thread answers while it runs: a 10 ms timer served by its event loop,
// and the longest gap between two of its calls. The gap still open counts too, so a
// thread held to the end shows. A measure for the benches: a test counts what holds the
// thread instead.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace nuv::test {

class GuiPing
{
public:
    GuiPing()
    {
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = qMax(m_longest, m_clock.restart()); });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 longest() const { return qMax(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

} // namespace nuv::test
