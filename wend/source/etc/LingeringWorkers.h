#pragma once

#include <QDeadlineTimer>

#include <memory>

class QThread;
class QThreadPool;

namespace nuv::lodge::etc {

// Workers whose owner goes while they may still run: a conversion whose read is stalled on
// a share, the media back end's first start waiting on a plugin scanner. No destructor
// waits for them: the owner cancels what it can and hands them over here, where they are
// kept, never destroyed while they run, and destroyed once they have ended. The quit waits
// for them only until its own deadline; what still runs then dies with the process.
// GUI thread only.
class LingeringWorkers
{
public:
    // A pool whose queue the owner has cleared.
    static void adopt(std::unique_ptr<QThreadPool> pool);
    static void adopt(std::unique_ptr<QThread> thread);
    // Waits for each until it has ended or the deadline has passed; true when none runs.
    static bool awaitAll(QDeadlineTimer deadline);
    // Handed over and not yet seen to have ended.
    static int count();
};

} // namespace nuv::lodge::etc
