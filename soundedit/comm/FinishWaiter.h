#pragma once

#include <QObject>
#include <QRecursiveMutex>
#include <QVariant>

namespace nuv::lodge::comm {
class AbstractCommand;
}

namespace nuv::velk::comm {

// Turns a command's finished(QVariant) into something the calling thread can wait
// for. The slot runs on the communication thread (direct connection).
class FinishWaiter : public QObject
{
    Q_OBJECT

public:
    explicit FinishWaiter(QObject *parent);

    // Polls every 10 ms until the result is stored (true), or until the command can
    // no longer run (false): dropped from the queue, canceled before it started, or
    // its device pair closed before it started.
    bool wait(const lodge::comm::AbstractCommand &command);
    QVariant result() const;

public Q_SLOTS:
    void finishSlot(QVariant result);

private:
    bool isDone() const;

    QVariant m_result;
    bool m_done = false;
    mutable QRecursiveMutex m_lock;
};

} // namespace nuv::velk::comm
