#pragma once

#include "Owner.h"

#include <QThreadPool>

#include <utility>

namespace nuv::lodge::etc {

// Runs `work` on `pool` for the request `ticket` was taken for, and `apply` with what it
// gives back on the GUI thread while the life that asked lasts. Once the life has ended the
// worker posts nothing: it never reaches an asker that may be gone, and a work stalled on a
// silent disk holds only its own thread.
template<typename Work, typename Apply>
void runOwnedWork(const Owner::Ticket &ticket, QThreadPool &pool, Work work, Apply apply)
{
    if (!ticket.alive())
        return;
    pool.start([ticket, work = std::move(work), apply = std::move(apply)]() mutable {
        ticket.post([apply = std::move(apply), answer = work()]() mutable {
            apply(std::move(answer));
        });
    });
}

} // namespace nuv::lodge::etc
