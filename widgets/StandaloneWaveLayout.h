#pragma once

#include "Owner.h"
#include "WaveJobs.h"
#include "WaveLayout.h"

namespace nuv::velk::detail {

// Made before the layout and gone after it.
struct StandaloneWaveWorkers
{
    nuv::velk::data::WaveJobs waveJobs;
    nuv::lodge::etc::Owner tone;
};

} // namespace nuv::velk::detail

// A wave layout with no page around it (a harness, the gallery, a bench, a test): it
// holds the workers and the tone's edit that a page keeps beside its tone and hands its
// layout.
class StandaloneWaveLayout : private nuv::velk::detail::StandaloneWaveWorkers, public WaveLayout
{
public:
    explicit StandaloneWaveLayout(QWidget *parent = nullptr)
        : WaveLayout(parent)
    {
        setWorkers(waveJobs, [this] { return tone.ticket(); });
    }

    // The tone's edit ends, as at a New: its conversions end, and what they still bring
    // is dropped.
    void endTone() { tone.end(); }
};
