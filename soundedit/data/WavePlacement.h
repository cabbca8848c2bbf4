#pragma once

#include "ConvertChannel.h"
#include "WaveFileInfo.h"

#include <QString>

#include <vector>

namespace nuv::velk::data {

// One wave placed in a user tone: which wave, where it sits on the key-by-velocity
// plane, how it is tuned, which channel of which file. Placements with equal
// waveIndex name the same wave, stored once.
class WavePlacement
{
public:
    // 0 takes the display name from the file; anything else keeps it.
    using NameMode = int;

    quint8 waveIndex = 0;
    quint8 pairedWaveIndex = 0;
    qint32 samplingRate = 44100;
    quint8 splitIndex = 0;
    quint8 keyRangeLow = 0;
    quint8 keyRangeHigh = 127;
    quint8 velocityRangeLow = 0;
    quint8 velocityRangeHigh = 127;
    quint8 waveSplitIndex = 0;
    quint8 waveSplitKeyLow = 0;
    quint8 waveSplitKeyHigh = 127;
    quint8 originalKey = 60;
    quint8 ampOffset = 128;
    // Unsigned; carries the window's signed steps bit for bit.
    quint16 pitchKeyCent = 0;
    quint8 instrumentIndex = 0;
    ConvertChannel convertChannel = ConvertMix;
    qint32 channelCount = 1;
    QString waveFilePath;
    QString name;
    // What its file holds, as read or as written; not known until then.
    SampleFacts facts;

    void setWaveFilePath(const QString &path, const NameMode &mode);
    // With the file's facts as its wave keeps them: nothing is read. Facts not yet known
    // count as a file the tone cannot take.
    void setWaveFilePath(const QString &path, const NameMode &mode, const SampleFacts &facts);
    QString getWaveFilePath() const { return waveFilePath; }
    QString getName() const { return name; }
    // A trailing "_" and three digits (a numbered take) are dropped.
    void setName(const QString &text);

    // Compares where and how the wave plays, not which file it comes from.
    bool operator==(const WavePlacement &other) const;
    bool operator!=(const WavePlacement &other) const { return !(*this == other); }
};

// Ascending wave index; placements sharing an index keep their order.
void sortByWaveIndex(std::vector<WavePlacement> &placements);

} // namespace nuv::velk::data
