#pragma once

#include "WavePlacement.h"

#include <QHash>

#include <memory>
#include <vector>

namespace nuv::lodge::file {
class WaveFileHeader;
}

namespace nuv::velk::data {

// Maps the tone builder's placements to the ones a tone strategy stores (set) and
// back (unset). The base sorts by wave index and passes the list back unchanged.
class WavePlacementLayout
{
public:
    // The headers of wave files read already (off the GUI thread), by path.
    using KnownHeaders = QHash<QString, std::shared_ptr<const nuv::lodge::file::WaveFileHeader>>;

    virtual ~WavePlacementLayout() = default;
    // A wave whose header `known` holds is not read again.
    virtual std::vector<WavePlacement> set(const std::vector<WavePlacement> &placements,
                                           const KnownHeaders &known = {});
    virtual std::vector<WavePlacement> unset(const std::vector<WavePlacement> &placements);
};

class MelodyWaveLayout : public WavePlacementLayout
{
};

class HexLayerWaveLayout : public WavePlacementLayout
{
};

// Every drum placement becomes its own wave, numbered by position.
class DrumWaveLayout : public WavePlacementLayout
{
public:
    std::vector<WavePlacement> set(const std::vector<WavePlacement> &placements,
                                   const KnownHeaders &known = {}) override;
};

// The stereo tone plays each wave's left channel in the window's splits and its right
// channel in a second set of splits above them; a stereo file's right channel is a
// wave of its own, shared by every placement of that file.
class StereoMelodyWaveLayout : public WavePlacementLayout
{
public:
    std::vector<WavePlacement> set(const std::vector<WavePlacement> &placements,
                                   const KnownHeaders &known = {}) override;
    std::vector<WavePlacement> unset(const std::vector<WavePlacement> &placements) override;

    // Highest wave index + 1 and highest split index + 1, in 8 bits; the list must not
    // be empty.
    static quint8 get_rch_offset_top(const std::vector<WavePlacement> &placements);
    static quint8 get_rch_split_index_top(const std::vector<WavePlacement> &placements);
};

} // namespace nuv::velk::data
