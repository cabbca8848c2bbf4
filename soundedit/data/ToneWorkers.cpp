#include "ToneWorkers.h"

#include "LingeringWorkers.h"

namespace nuv::velk::data {

ToneWorkers::ToneWorkers()
    : toneFilePool(std::make_unique<QThreadPool>())
    , listenPool(std::make_unique<QThreadPool>())
{
    toneFilePool->setMaxThreadCount(1);
    listenPool->setMaxThreadCount(1);
}

ToneWorkers::~ToneWorkers()
{
    using nuv::lodge::etc::LingeringWorkers;
    // A read stalled on a share is not waited for; what it brings goes nowhere.
    listenOwner.end();
    listenPool->clear();
    LingeringWorkers::adopt(std::move(listenPool));
    // GStreamer's first start may wait on a plugin scanner that never answers.
    LingeringWorkers::adopt(std::move(mediaWarmUp));
    // A tone file's read may wait on a share that sleeps: the quit does not.
    toneFileOwner.end();
    toneFilePool->clear();
    LingeringWorkers::adopt(std::move(toneFilePool));
    // The wave jobs hand their own pools over as they go.
}

} // namespace nuv::velk::data
