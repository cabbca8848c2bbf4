#pragma once

#include "Owner.h"
#include "WaveJobs.h"

#include <QThread>
#include <QThreadPool>

#include <memory>

namespace nuv::velk::data {

// The tone builder's workers, kept beside its tone's edit and not in any view: the tone
// files' reads and writes, the waves' inspections and conversions (which the wave layout
// is handed), Listen's reads, the media back end's first start. Each answer comes back
// through a ticket of the owners here or of the tone's edit; at the end none is waited
// for (a read may be stalled on a share): what is queued goes, and each worker is handed
// to LingeringWorkers.
// GUI thread.
struct ToneWorkers
{
    ToneWorkers();
    ~ToneWorkers();
    ToneWorkers(const ToneWorkers &) = delete;
    ToneWorkers &operator=(const ToneWorkers &) = delete;

    // One tone file's work at a time.
    std::unique_ptr<QThreadPool> toneFilePool;
    // The work under way: its end (another tone, or another work) drops what it brings.
    nuv::lodge::etc::Owner toneFileOwner;
    // The tone's waves, each conversion asked for the tone's edit: its end cancels them.
    WaveJobs waveJobs;
    // One Listen's read at a time; no thread runs before the first Listen.
    std::unique_ptr<QThreadPool> listenPool;
    // Each Listen ends the one before: only the last one asked plays.
    nuv::lodge::etc::Owner listenOwner;
    std::unique_ptr<QThread> mediaWarmUp;
};

} // namespace nuv::velk::data
