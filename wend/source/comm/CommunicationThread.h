#pragma once

#include "CommandQueue.h"

#include <QThread>

namespace nuv::lodge::comm {

// The one worker: runs the head of the most urgent non-empty list to its end, then
// looks again. Each cycle is its own event, so a quit request is seen between cycles.
class CommunicationThread : public QThread
{
    Q_OBJECT

public:
    explicit CommunicationThread(QObject *parent);

    CommandQueue &queue() { return m_queue; }

Q_SIGNALS:
    void proceed();

public Q_SLOTS:
    void executeCommand();

protected:
    void run() override;

private:
    CommandQueue m_queue;
};

} // namespace nuv::lodge::comm
