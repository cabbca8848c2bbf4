#pragma once

#include "Owner.h"

#include <QVariant>

#include <functional>

class QObject;

namespace nuv::lodge::comm {

class AbstractCommand;

// Who asked for a long transfer. Its start, progress and end reach the asker only
// through the ticket, on the asker's thread, and never once that life has ended; the
// caller's signals steer the transfer (a null object or text leaves one out). A
// transfer the queue drops unstarted gets no end.
struct TransferAsker
{
    etc::Owner::Ticket ticket;
    std::function<void(QVariant)> started;
    std::function<void(int, int)> progress;
    std::function<void(QVariant)> finished;
    const QObject *canceller = nullptr;
    const char *cancelSignal = nullptr;
    const QObject *suspender = nullptr;
    const char *suspendSignal = nullptr;

    void connect(AbstractCommand *command) const;
};

} // namespace nuv::lodge::comm
