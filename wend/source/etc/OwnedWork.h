#pragma once

#include "Owner.h"

#include <QMetaObject>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <utility>

namespace nuv::lodge::etc {

// Runs `work` on `pool` for the request `ticket` was taken for, and `apply` with what it
// gives back on the GUI thread while the life that asked lasts. Once the life has ended the
// worker posts nothing: it never reaches an asker that may be gone, and a work stalled on a
// silent disk holds only its own thread.
template<typename Work, typename Apply>
void runOwnedWork(const Owner::Ticket &ticket, QThreadPool &pool, Work work, Apply apply)
{
    struct Link
    {
        std::mutex mutex;
        QObject *context = nullptr;
    };
    auto link = std::make_shared<Link>();
    link->context = ticket.context();
    if (!link->context)
        return;
    ticket.cancelOnEnd([link] {
        const std::lock_guard<std::mutex> lock(link->mutex);
        link->context = nullptr;
    });
    pool.start([link, work = std::move(work),
                deliver = ticket.deliver(std::move(apply))]() mutable {
        auto answer = work();
        const std::lock_guard<std::mutex> lock(link->mutex);
        if (link->context)
            QMetaObject::invokeMethod(
                    link->context,
                    [deliver, answer = std::move(answer)]() mutable { deliver(std::move(answer)); },
                    Qt::QueuedConnection);
    });
}

} // namespace nuv::lodge::etc
