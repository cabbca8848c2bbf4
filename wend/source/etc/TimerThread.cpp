#include "TimerThread.h"

namespace nuv {
namespace lodge {
namespace etc {

TimerThread::TimerThread(QObject *parent)
    : QThread(parent)
{
    moveToThread(this);
    connect(this, SIGNAL(proceed()), this, SLOT(loop()), Qt::QueuedConnection);
}

void TimerThread::run()
{
    Q_EMIT proceed();
    exec();
}

void TimerThread::loop()
{
    // A never-started timer counts as expired, so the first turn fires at once.
    if (m_time.isValid() && m_time.elapsed() < interval) {
        msleep(1);
    } else {
        Q_EMIT timeout();
        m_time.start();
    }
    Q_EMIT proceed();
}

} // namespace etc
} // namespace lodge
} // namespace nuv
