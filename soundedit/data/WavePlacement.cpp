/*
 * Keeps a placement's path, display name, channel count and facts in step, and defines how
 * placements compare and sort. Both path setters store the path and, in mode 0, rename through the
 * suffix rule; one then reads the file's header on the calling thread, the other relies on the
 * facts handed in.
 */
#include "WavePlacement.h"

#include "WaveFileInfo.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace nuv::velk::data {

void WavePlacement::setWaveFilePath(const QString &path, const NameMode &mode)
{
    waveFilePath = path;
    if (mode == 0)
        setName(QFileInfo(path).baseName());
    const WaveFileInfo info(path);
    channelCount = info.getChannel();
    facts = info.facts();
}

void WavePlacement::setWaveFilePath(const QString &path, const NameMode &mode,
                                    const SampleFacts &facts)
{
    waveFilePath = path;
    if (mode == 0)
        setName(QFileInfo(path).baseName());
    // Taken whole, but awaited is then derived from known, whatever the caller had set.
    this->facts = facts;
    // Not known yet (a file still being inspected or converted): nothing the tone can
    // take so far.
    this->facts.awaited = !facts.known;
    channelCount = facts.known ? facts.channels : 1;
}

void WavePlacement::setName(const QString &text)
{
    // Only one suffix goes: Kick_001_002 becomes Kick_001, and Kick_01 stays as it is.
    static const QRegularExpression numbered(QStringLiteral("\\A(.*)_\\d\\d\\d\\z"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = numbered.match(text);
    name = m.hasMatch() ? m.captured(1) : text;
}

bool WavePlacement::operator==(const WavePlacement &o) const
{
    // Pairing, channel count, name, path and facts are left out, so placements differing only in
    // these are equal.
    return waveIndex == o.waveIndex && samplingRate == o.samplingRate && splitIndex == o.splitIndex
            && keyRangeLow == o.keyRangeLow && keyRangeHigh == o.keyRangeHigh
            && velocityRangeLow == o.velocityRangeLow && velocityRangeHigh == o.velocityRangeHigh
            && waveSplitIndex == o.waveSplitIndex && waveSplitKeyLow == o.waveSplitKeyLow
            && waveSplitKeyHigh == o.waveSplitKeyHigh && originalKey == o.originalKey
            && ampOffset == o.ampOffset && pitchKeyCent == o.pitchKeyCent
            && instrumentIndex == o.instrumentIndex && convertChannel == o.convertChannel;
}

void sortByWaveIndex(std::vector<WavePlacement> &placements)
{
    // Stability matters where a mono wave's left and right share an index: left stays first.
    std::stable_sort(placements.begin(), placements.end(),
                     [](const WavePlacement &a, const WavePlacement &b) {
                         return a.waveIndex < b.waveIndex;
                     });
}

} // namespace nuv::velk::data
