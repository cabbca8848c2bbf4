#pragma once

#include "Owner.h"
#include "TransferAsker.h"

namespace nuv::test {

// A long transfer's answers to `receiver`'s startedSlot, progressSlot and finishedSlot,
// through a ticket of `owner`; the end alone when `all` is false.
template<typename Receiver>
lodge::comm::TransferAsker askerOf(Receiver &receiver, lodge::etc::Owner &owner, bool all = true)
{
    lodge::comm::TransferAsker asker;
    asker.ticket = owner.ticket();
    if (all) {
        asker.started = [&receiver](const QVariant &v) { receiver.startedSlot(v); };
        asker.progress = [&receiver](int done, int total) { receiver.progressSlot(done, total); };
    }
    asker.finished = [&receiver](const QVariant &v) { receiver.finishedSlot(v); };
    return asker;
}

} // namespace nuv::test
