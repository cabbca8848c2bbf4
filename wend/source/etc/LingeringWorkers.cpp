#include "LingeringWorkers.h"

#include <QThread>
#include <QThreadPool>

#include <vector>

namespace nuv::lodge::etc {

namespace {

struct Kept
{
    // Never destroyed: a pool or a thread still running at the process's end must not be.
    std::vector<QThreadPool *> pools;
    std::vector<QThread *> threads;
};

Kept &kept()
{
    static auto *workers = new Kept;
    return *workers;
}

// The ended ones destroyed; waits for each only until `deadline`.
void reap(QDeadlineTimer deadline)
{
    Kept &workers = kept();
    for (auto it = workers.pools.begin(); it != workers.pools.end();) {
        const qint64 left = deadline.remainingTime();
        if ((*it)->waitForDone(left < 0 ? -1 : int(left))) {
            delete *it;
            it = workers.pools.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = workers.threads.begin(); it != workers.threads.end();) {
        if ((*it)->wait(deadline)) {
            delete *it;
            it = workers.threads.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

void LingeringWorkers::adopt(std::unique_ptr<QThreadPool> pool)
{
    if (pool)
        kept().pools.push_back(pool.release());
    reap(QDeadlineTimer(0));
}

void LingeringWorkers::adopt(std::unique_ptr<QThread> thread)
{
    if (thread)
        kept().threads.push_back(thread.release());
    reap(QDeadlineTimer(0));
}

bool LingeringWorkers::awaitAll(QDeadlineTimer deadline)
{
    reap(deadline);
    return count() == 0;
}

int LingeringWorkers::count()
{
    return int(kept().pools.size() + kept().threads.size());
}

} // namespace nuv::lodge::etc
