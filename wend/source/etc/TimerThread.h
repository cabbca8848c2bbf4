#pragma once

#include <QElapsedTimer>
#include <QThread>

namespace nuv {
namespace lodge {
namespace etc {

// A thread that emits timeout() every `interval` milliseconds from its own event loop.
class TimerThread : public QThread
{
    Q_OBJECT

public:
    explicit TimerThread(QObject *parent = nullptr);

    int interval = 1000;

Q_SIGNALS:
    void proceed();
    void timeout();

public Q_SLOTS:
    void loop();

protected:
    void run() override;

private:
    QElapsedTimer m_time;
};

} // namespace etc
} // namespace lodge
} // namespace nuv
