/*
 * Converts between the placements of the window and those a tone stores, leaving the input list
 * untouched. The stereo layout splits a placement into a left and a right half, putting the right
 * one above the highest split in use; its unset finds the left halves again from that split
 * numbering alone. Lists come out of set ordered by wave index.
 */
#include "WavePlacementLayout.h"

#include "WaveFileHeader.h"
#include "WaveFileInfo.h"

#include <algorithm>
#include <map>

namespace nuv::velk::data {

std::vector<WavePlacement> WavePlacementLayout::set(const std::vector<WavePlacement> &placements,
                                                    const KnownHeaders &)
{
    std::vector<WavePlacement> out = placements;
    sortByWaveIndex(out);
    return out;
}

std::vector<WavePlacement> WavePlacementLayout::unset(const std::vector<WavePlacement> &placements)
{
    return placements;
}

std::vector<WavePlacement> DrumWaveLayout::set(const std::vector<WavePlacement> &placements,
                                               const KnownHeaders &)
{
    std::vector<WavePlacement> out = placements;
    // Replaces whatever indices the placements had, so a shared wave is no longer shared; the
    // numbers are distinct for up to 256 placements.
    quint8 index = 0;
    for (WavePlacement &p : out)
        p.waveIndex = index++;
    return WavePlacementLayout::set(out);
}

quint8 StereoMelodyWaveLayout::get_rch_offset_top(const std::vector<WavePlacement> &placements)
{
    quint8 top = 0;
    for (const WavePlacement &p : placements)
        top = std::max(top, p.waveIndex);
    return quint8(top + 1);
}

quint8 StereoMelodyWaveLayout::get_rch_split_index_top(const std::vector<WavePlacement> &placements)
{
    quint8 top = 0;
    for (const WavePlacement &p : placements)
        top = std::max(top, p.splitIndex);
    return quint8(top + 1);
}

std::vector<WavePlacement> StereoMelodyWaveLayout::set(const std::vector<WavePlacement> &placements,
                                                       const KnownHeaders &known)
{
    std::vector<WavePlacement> out;
    if (placements.empty())
        return out;
    // Right waves are numbered from above the highest index in use: with waves 0 to 2, the first
    // is 3.
    quint8 nextWave = get_rch_offset_top(placements);
    const quint8 splitOffset = get_rch_split_index_top(placements);
    // Left wave index to the right wave made for it.
    std::map<quint8, quint8> rightOf;
    for (const WavePlacement &p : placements) {
        // What its wave keeps of the file, or the header a worker read: a file on a share
        // that sleeps is not read again, on the GUI thread least of all.
        const std::shared_ptr<const nuv::lodge::file::WaveFileHeader> header =
                p.facts.known ? nullptr : known.value(p.waveFilePath);
        // The file itself is opened only when neither the facts nor a known header gives the
        // channel count.
        const int channels = p.facts.known ? p.facts.channels
                : header                   ? int(header->channels())
                                           : WaveFileInfo(p.waveFilePath).getChannel();
        WavePlacement left = p;
        WavePlacement right = p;
        left.convertChannel = ConvertLeft;
        right.convertChannel = ConvertRight;
        // With splits 0 to 3 the offset is 4, so split 1 has its right half at 5.
        right.splitIndex = quint8(p.splitIndex + splitOffset);
        if (channels == 1) {
            // Both halves of a mono file play the same wave, which is its own pair; no new index
            // is used up.
            left.pairedWaveIndex = p.waveIndex;
            right.pairedWaveIndex = p.waveIndex;
        } else if (channels == 2) {
            // A second placement of the same wave finds the right index given to the first.
            auto found = rightOf.find(p.waveIndex);
            if (found == rightOf.end())
                found = rightOf.emplace(p.waveIndex, nextWave++).first;
            left.pairedWaveIndex = found->second;
            right.waveIndex = found->second;
            right.pairedWaveIndex = p.waveIndex;
        } else {
            // Any other channel count leaves the placement out of the result.
            continue;
        }
        out.push_back(left);
        out.push_back(right);
    }
    sortByWaveIndex(out);
    return out;
}

std::vector<WavePlacement>
StereoMelodyWaveLayout::unset(const std::vector<WavePlacement> &placements)
{
    std::vector<WavePlacement> out;
    if (placements.empty())
        return out;
    // Splits 0 to 7 give a top of 8 and a half of 4: 0 to 3 are the left halves kept.
    const quint8 half = quint8(get_rch_split_index_top(placements) >> 1);
    for (const WavePlacement &p : placements)
        if (p.splitIndex < half)
            out.push_back(p);
    sortByWaveIndex(out);
    return out;
}

} // namespace nuv::velk::data
