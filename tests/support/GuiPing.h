#pragma once

// How well the GUI thread answers while it runs: a 10 ms timer served by its event loop,
// the longest gap between two of its calls and how often a gap went over a bound. The
// gap still open counts too, so a thread held to the end shows.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QVector>

#include <algorithm>

namespace nuv::test {

class GuiPing
{
public:
    GuiPing()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart();
            m_longest = qMax(m_longest, gap);
            m_gaps.append(gap);
        });
        m_clock.start();
        m_timer.start(10);
    }
    qint64 longest() const { return qMax(m_longest, m_clock.elapsed()); }
    int stallsOver(qint64 ms) const
    {
        return int(std::count_if(m_gaps.cbegin(), m_gaps.cend(),
                                 [ms](qint64 gap) { return gap > ms; }))
                + (m_clock.elapsed() > ms ? 1 : 0);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
    QVector<qint64> m_gaps;
};

} // namespace nuv::test
