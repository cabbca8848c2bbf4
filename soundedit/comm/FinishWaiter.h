#pragma once

#include <QMutex>
#include <QObject>
#include <QVariant>
#include <QWaitCondition>

namespace nuv::lodge::comm {
class AbstractCommand;
class QueuedWaitBound;
}

namespace nuv::velk::comm {

// Turns a command's finished(QVariant) into something the calling thread can wait
// for. The slot runs on the communication thread (direct connection).
class FinishWaiter : public QObject
{
    Q_OBJECT

public:
    explicit FinishWaiter(QObject *parent);

    // Returns as soon as the result is stored (true), or when the command can no longer
    // run (false): dropped from the queue, canceled before it started, or its device
    // pair closed before it started; with a `bound`, also when the command has stayed
    // queued as long as it allows (it is then dropped). Those states are looked at every
    // 10 ms.
    bool wait(const lodge::comm::AbstractCommand &command,
              lodge::comm::QueuedWaitBound *bound = nullptr);
    QVariant result() const;

public Q_SLOTS:
    void finishSlot(QVariant result);

private:
    QVariant m_result;
    bool m_done = false;
    mutable QMutex m_lock;
    QWaitCondition m_doneChanged;
};

} // namespace nuv::velk::comm
