/*
 * Converts between wave placements and the parameter sets of a melody tone, with a stereo variant
 * that plays two waves as one. set_wave_info writes placements into the melody, split and wave
 * sets; after a load, init_ps_numbers collects the numbers the sets name and set_wave_placements
 * uses them to rebuild m_placements. The stereo class then pairs placements that agree in
 * everything but wave and split, and keeps the pair in pairedWaveIndex and channelCount. Its
 * parameter mirroring and WAV writing rely on that pairing, so it has to be settled before they
 * run.
 */
#include "MelodyEditDelegate.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "WavFileHeader.h"
#include "WaveFileInfo.h"
#include "WavePlacementLayout.h"

#include <QSet>

#include <algorithm>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::file::WaveFileHeader;

namespace {

// The number of split slots in a melody set. A placement rebuilt from a loaded melody has its
// slot, 0 to 7, as splitIndex.
constexpr int MelodySplits = 8;

// Parameter ids are local to their category: 1 is MelodyDcoNumber in a melody set but
// WpPitchKeyCent in a wave parameter set. An id therefore has to travel together with its
// category.
enum : uint {
    MelodyDcoNumber = 1,
    MelodySplitNumber = 4,
    MelodyVelocityLow = 5,
    MelodyVelocityHigh = 6,
    MelodyKeyLow = 7,
    MelodyKeyHigh = 8,
    SplitPan = 25,
    WpSamplingRate = 0,
    WpPitchKeyCent = 1,
    WpOriginalKey = 6,
};

} // namespace

MelodyEditDelegate::MelodyEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator)
    : TimbreEditDelegate(TimbreMelody, generator)
{
    init_tone();
    // Qualified because a constructor cannot reach a derived override; the stereo constructor adds
    // its own setting afterwards.
    MelodyEditDelegate::init_melody();
    m_layout = std::make_shared<MelodyWaveLayout>();
}

MelodyEditDelegate::~MelodyEditDelegate() = default;

void MelodyEditDelegate::init_tone()
{
    append_tone(firstUserSerial(PS::MELODY), 0);
}

void MelodyEditDelegate::init_melody()
{
    append_from_image(PS::MELODY, 0);
}

void MelodyEditDelegate::init_data_containers()
{
    init_tone();
    init_melody();
}

// Rebuilds the split list from m_placements, which must be set beforehand. Sets are numbered by
// position, and position equals splitIndex, which is what lets set_wave_info index the list
// directly.
void MelodyEditDelegate::init_split()
{
    ContainerList &splits = m_containers[PS::SPLIT];
    splits.clear();
    const uint count = get_number_of_splits(m_placements);
    for (uint i = 0; i < count; ++i) {
        ContainerPtr set = ContainerPtr::create(PS::SPLIT);
        set->setPsRelationship(set->memType(), int(i));
        splits.push_back(set);
        assign_template(set);
    }
}

// Only empties the list, so that wave sets of an earlier placement list do not remain when
// set_wave runs.
void MelodyEditDelegate::init_waveparam()
{
    m_containers[PS::WAVEPARAM].clear();
}

// Takes the highest slot plus one instead of counting distinct slots, so gaps get a set too:
// placements on slots 0 and 3 give 4. An empty list gives 1, not 0.
uint MelodyEditDelegate::get_number_of_splits(const std::vector<WavePlacement> &placements)
{
    uint highest = 0;
    for (const WavePlacement &p : placements)
        highest = std::max(highest, uint(p.splitIndex));
    return highest + 1;
}

// Splits are counted just as init_split creates them, gaps included. The empty list returns early
// because get_number_of_splits would still report one split for it.
quint64 MelodyEditDelegate::getDataSize(const std::vector<WavePlacement> &placements)
{
    if (placements.empty())
        return 0;
    const auto size = [](Category c) { return PsStructSizeHandler::get(c); };
    const quint32 splits = size(PS::SPLIT) * get_number_of_splits(placements);
    const quint32 waves
            = (size(PS::WAVEPARAM) + size(PS::WAVEDATA)) * get_number_of_waves(placements);
    // Widening the first term makes the whole sum 64-bit.
    return quint64(size(PS::TONE)) + size(PS::MELODY) + splits + waves + get_wave_size(placements);
}

// The split and wave lists are rebuilt before the loop, which writes into the split sets by index.
// Wave numbers are consecutive from the first user number w, so the placement with waveIndex 2
// makes its split refer to w + 2.
void MelodyEditDelegate::set_wave_info()
{
    init_split();
    init_waveparam();
    const uint w = firstUserSerial(PS::WAVEPARAM);
    for (const WavePlacement &p : m_placements) {
        set_melody(m_containers[PS::MELODY], p);
        ContainerList &splits = m_containers[PS::SPLIT];
        if (p.splitIndex < splits.size())
            set_split(splits[p.splitIndex], p, w + p.waveIndex);
        set_wave(p, w, p.waveIndex);
    }
}

// The block is the melody's split slot. Several placements may share a slot, one per wave split;
// each then writes the slot's ranges again, and the last one stands.
void MelodyEditDelegate::set_melody(ContainerList &melodySets, const WavePlacement &p)
{
    const Block block {ushort(p.splitIndex)};
    for (ContainerPtr &set : melodySets) {
        set->setData(p.keyRangeLow, MelodyKeyLow, block, 0, false);
        set->setData(p.keyRangeHigh, MelodyKeyHigh, block, 0, false);
        set->setData(p.velocityRangeLow, MelodyVelocityLow, block, 0, false);
        set->setData(p.velocityRangeHigh, MelodyVelocityHigh, block, 0, false);
        set->setData(firstUserSerial(PS::SPLIT) + p.splitIndex, MelodySplitNumber, block, 0, false);
    }
}

void MelodyEditDelegate::set_split(ContainerPtr &splitSet, const WavePlacement &p, uint waveNumber)
{
    // Here the block is the wave split inside the set, not the melody slot used in set_melody.
    const Block block {ushort(p.waveSplitIndex)};
    splitSet->setData(p.waveSplitKeyLow, SplitKeyLow, block, 0, false);
    splitSet->setData(p.waveSplitKeyHigh, SplitKeyHigh, block, 0, false);
    splitSet->setData(p.ampOffset, SplitAmpOffset, block, 0, false);
    splitSet->setData(waveNumber, SplitWaveNumber, block, 0, false);
}

std::vector<TimbreEditDelegate::NumberStep> MelodyEditDelegate::numberSteps() const
{
    // The references run downwards: tone to melody, melody slots to splits, wave splits to waves.
    // The melody has MelodySplits slots to follow and each split has WaveSplits.
    return {{PS::TONE, PS::MELODY, ToneKeyOnTimbreNum, 0, -1, false},
            {PS::MELODY, PS::SPLIT, MelodySplitNumber, MelodySplits, -1, false},
            {PS::SPLIT, PS::WAVEPARAM, SplitWaveNumber, WaveSplits, -1, true}};
}

void MelodyEditDelegate::get_split_numbers(std::vector<uint> &numbers,
                                           const ContainerList &melodySets)
{
    collectReferences(numbers, melodySets, PS::SPLIT, MelodySplitNumber, MelodySplits);
}

void MelodyEditDelegate::get_waveparam_numbers(std::vector<uint> &numbers,
                                               const ContainerList &splitSets)
{
    collectReferences(numbers, splitSets, PS::WAVEPARAM, SplitWaveNumber, WaveSplits);
}

// The split numbers come from the melody set and the wave numbers from the split sets, so both
// must be loaded before this call. set_wave_placements needs the resulting map.
void MelodyEditDelegate::init_ps_numbers(RankMap &numbers)
{
    std::vector<uint> splits;
    get_split_numbers(splits, m_containers[PS::MELODY]);
    set_ps_numbers(numbers, splits, PS::SPLIT);
    std::vector<uint> waves;
    get_waveparam_numbers(waves, m_containers[PS::SPLIT]);
    set_ps_numbers(numbers, waves, PS::WAVEPARAM);
}

// Replaces m_placements with what the loaded sets describe. at() throws when no melody is loaded
// or when numbers has no SPLIT entry.
void MelodyEditDelegate::set_wave_placements(const RankMap &numbers, const QStringList &waveNames)
{
    m_placements.clear();
    const ContainerPtr melody = m_containers[PS::MELODY].at(0);
    const std::map<uint, uint> &splitRanks = numbers.at(PS::SPLIT);
    for (ushort i = 0; i < MelodySplits; ++i) {
        const auto found = splitRanks.find(melody->getDataAsPsValue(MelodySplitNumber, {i}, 0));
        // A slot whose split number is not in the map is passed over, so the splitIndex values of
        // the result can have gaps.
        if (found == splitRanks.end())
            continue;
        // The ranges belong to the slot as a whole; the details of the single waves are left to
        // set_wave_placement, which receives the position of the split.
        WavePlacement p;
        p.splitIndex = quint8(i);
        p.keyRangeLow = byteOf(melody, MelodyKeyLow, i);
        p.keyRangeHigh = byteOf(melody, MelodyKeyHigh, i);
        p.velocityRangeLow = byteOf(melody, MelodyVelocityLow, i);
        p.velocityRangeHigh = byteOf(melody, MelodyVelocityHigh, i);
        set_wave_placement(p, found->second, numbers);
    }
    // Waits until all slots have been handed on; the stereo class compares the finished placements
    // afterwards.
    fill_wave_parameters();
    set_wave_names(waveNames);
}

void MelodyEditDelegate::set_wave_placement(WavePlacement &p, const uint &position,
                                            const RankMap &numbers)
{
    place_split_waves(p, position, numbers);
}

QString MelodyEditDelegate::get_temporary_filename(const Category &category)
{
    switch (category) {
    case PS::SPLIT:
        return QStringLiteral(":/bintemp/Split.bin");
    case PS::MELODY:
        return QStringLiteral(":/bintemp/Melody.bin");
    case PS::TONE:
        return QStringLiteral(":/bintemp/Tone.bin");
    default:
        return QString();
    }
}

// For WAVEPARAM the index is a position in m_placements, and the result counts WaveSplits wave
// slots per melody slot: slot 1 with wave split 2 gives WaveSplits + 2. Other categories keep
// their index.
ushort MelodyEditDelegate::indecies_to_num(const Category &category, ushort index)
{
    if (category != PS::WAVEPARAM)
        return index;
    if (index >= m_placements.size())
        return 0xFFFF; // names no keyboard number
    const WavePlacement &p = m_placements[index];
    return ushort(p.splitIndex * WaveSplits + p.waveSplitIndex);
}

// Stereo.

StereoMelodyEditDelegate::StereoMelodyEditDelegate(
        std::shared_ptr<UserWaveToneGenerator> &generator)
    : MelodyEditDelegate(generator)
{
    // The base constructor could not run the stereo init_melody, so the setting is made here on
    // the melody it has just appended.
    m_containers[PS::MELODY].back()->setData(1u, MelodyDcoNumber, {}, 0, false);
    // Takes the place of the MelodyWaveLayout that the base constructor installed.
    m_layout = std::make_shared<StereoMelodyWaveLayout>();
}

// Values that both channels of a stereo wave must share. They are also among the values
// set_wave_placement_sync compares, so changing one on a single side would keep the two waves from
// being paired after the next load. The category is part of the key because id 6 is WpOriginalKey
// in a wave set but MelodyVelocityHigh in a melody set.
const QSet<QPair<int, uint>> &StereoMelodyEditDelegate::mirroredParameters()
{
    static const QSet<QPair<int, uint>> pairs = {
            qMakePair(int(PS::SPLIT), uint(SplitAmpOffset)),
            qMakePair(int(PS::WAVEPARAM), uint(WpOriginalKey)),
            qMakePair(int(PS::WAVEPARAM), uint(WpPitchKeyCent)),
    };
    return pairs;
}

void StereoMelodyEditDelegate::init_melody()
{
    MelodyEditDelegate::init_melody();
    m_containers[PS::MELODY].back()->setData(1u, MelodyDcoNumber, {}, 0, false);
}

void StereoMelodyEditDelegate::set_split(ContainerPtr &splitSet, const WavePlacement &placement,
                                         uint waveNumber)
{
    // The pan applies to the whole split set, hence the empty block: 0 for the left channel, 127
    // for the right. With any other convertChannel the pan keeps the value it has.
    if (placement.convertChannel == ConvertLeft)
        splitSet->setData(0u, SplitPan, {}, 0, false);
    else if (placement.convertChannel == ConvertRight)
        splitSet->setData(127u, SplitPan, {}, 0, false);
    MelodyEditDelegate::set_split(splitSet, placement, waveNumber);
}

// Applies the edit to the addressed set first, then repeats it on the other channel's set if the
// parameter is one of the mirrored ones.
void StereoMelodyEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                            ushort parameterId, const Block &block, uchar element)
{
    TimbreEditDelegate::setParameter(value, category, index, parameterId, block, element);
    if (!mirroredParameters().contains(qMakePair(int(category), uint(parameterId))))
        return;
    ContainerPtr partner;
    if (category == PS::SPLIT) {
        const ContainerList &splits = m_containers[PS::SPLIT];
        // The other channel's splits lie half the list further on: with 4 splits, an edit of split
        // 1 is repeated on split 3.
        partner = container(PS::SPLIT, ushort(index + splits.size() / 2));
    } else {
        // A wave set is found through its placement instead, as pairedWaveIndex records the
        // partner. A wave without a partner is paired with itself by set_wave_placement_sync, and
        // the second write then only repeats the first.
        const auto found
                = std::find_if(m_placements.begin(), m_placements.end(),
                               [index](const WavePlacement &p) { return p.waveIndex == index; });
        if (found != m_placements.end())
            partner = container(PS::WAVEPARAM, found->pairedWaveIndex);
    }
    if (partner)
        partner->setData(value, parameterId, block, element, m_sysExEnabled);
}

void StereoMelodyEditDelegate::set_wave_placements(const RankMap &numbers,
                                                   const QStringList &waveNames)
{
    MelodyEditDelegate::set_wave_placements(numbers, waveNames);
    // Has to follow the base call, since the pairing compares ranges, keys and pitch that must
    // already be filled in.
    set_wave_placement_sync();
}

// Finds the stereo pairs again from the loaded values. Two placements belong together when they
// differ in wave and split but agree in ranges, wave split, original key, amp offset and pitch.
// The test is symmetric, so two placements that match only each other end up naming each other;
// with more candidates the first in the list is taken.
void StereoMelodyEditDelegate::set_wave_placement_sync()
{
    for (WavePlacement &q : m_placements) {
        const auto partner = std::find_if(
                m_placements.begin(), m_placements.end(), [&q](const WavePlacement &p) {
                    return p.waveIndex != q.waveIndex && p.splitIndex != q.splitIndex
                            && p.keyRangeLow == q.keyRangeLow && p.keyRangeHigh == q.keyRangeHigh
                            && p.velocityRangeLow == q.velocityRangeLow
                            && p.velocityRangeHigh == q.velocityRangeHigh
                            && p.waveSplitIndex == q.waveSplitIndex
                            && p.waveSplitKeyLow == q.waveSplitKeyLow
                            && p.waveSplitKeyHigh == q.waveSplitKeyHigh
                            && p.originalKey == q.originalKey && p.ampOffset == q.ampOffset
                            && p.pitchKeyCent == q.pitchKeyCent;
                });
        if (partner != m_placements.end()) {
            q.pairedWaveIndex = partner->waveIndex;
            q.channelCount = 2;
        } else {
            // A wave without a partner names itself, so that taking the lower of the two indices
            // in create_wavs still gives a valid result.
            q.pairedWaveIndex = q.waveIndex;
            q.channelCount = 1;
        }
    }
}

// Appends without clearing, so two calls collect the loop data of both channels in channel order.
void StereoMelodyEditDelegate::set_wave_loop_info(const ContainerPtr &waveParameters,
                                                  QList<WaveFileHeader::Loop> &loops)
{
    loops.append(wave_loops(waveParameters));
}

// Returns bare samples without a header. A mono placement gives its wave as it is, a pair gives
// interleaved 16-bit frames with this wave first, and any other channel count gives an empty
// array.
QByteArray StereoMelodyEditDelegate::create_wav(const std::vector<const QByteArray *> &waves,
                                                const WavePlacement &placement)
{
    const QByteArray &own = *waves.at(placement.waveIndex);
    if (placement.channelCount == 1)
        return own;
    if (placement.channelCount != 2)
        return QByteArray();
    const QByteArray &partner = *waves.at(placement.pairedWaveIndex);
    QByteArray out;
    out.reserve(own.size() * 2);
    // Copies one two-byte sample per channel and step, and leaves out a trailing odd byte. This
    // wave sets the length: a longer partner is cut and a shorter one is filled up with silence.
    // With 6 bytes here and 4 in the partner, the result has 12 bytes and the last frame's second
    // sample is zero.
    for (int i = 0; i + 1 < own.size(); i += 2) {
        out.append(own.constData() + i, 2);
        if (i + 1 < partner.size())
            out.append(partner.constData() + i, 2);
        else
            out.append(2, '\0');
    }
    return out;
}

// Joins header and samples in memory. Loops are collected in the same order as the channels are
// interleaved, this wave before its partner.
QByteArray StereoMelodyEditDelegate::stereo_wav_file(const std::vector<const QByteArray *> &waves,
                                                     const WavePlacement &placement,
                                                     SampleFacts *written)
{
    const ContainerList &waveParams = m_containers[PS::WAVEPARAM];
    QList<WaveFileHeader::Loop> loops;
    set_wave_loop_info(waveParams.at(placement.waveIndex), loops);
    if (placement.channelCount == 2)
        set_wave_loop_info(waveParams.at(placement.pairedWaveIndex), loops);
    const QByteArray samples = create_wav(waves, placement);
    // The facts are worked out from the values used for writing; a caller that does not need them
    // passes a null pointer.
    if (written)
        *written = WaveFileInfo::writtenWavFacts(placement.samplingRate, placement.channelCount,
                                                 quint64(samples.size()));
    // The header announces the frames written, which end with this wave's own data.
    return nuv::lodge::file::WavFileHeader::createHeader(uint(samples.size()),
                                                         uint(placement.samplingRate), 16,
                                                         ushort(placement.channelCount), loops)
            + samples;
}

void StereoMelodyEditDelegate::create_wav(const std::vector<const QByteArray *> &waves,
                                          const WavePlacement &placement,
                                          std::shared_ptr<QFile> &file)
{
    const QByteArray bytes = stereo_wav_file(waves, placement);
    // A missing file object or a failed open ends the call without writing and without telling the
    // caller.
    if (!file || !file->open(QIODevice::WriteOnly))
        return;
    file->write(bytes);
    file->close();
}

void StereoMelodyEditDelegate::create_wavs(const Bodies &bodies)
{
    const std::vector<const QByteArray *> waves = wave_bodies(bodies);
    QList<QPair<QString, QByteArray>> files;
    QList<SampleFacts> written;
    int number = 1;
    for (const WavePlacement &p : unique(m_placements)) {
        // The new entry's address is used within this pass only, before the next append could move
        // it.
        written.append(SampleFacts());
        files.append(qMakePair(temp_wav_name(p.getName(), number++),
                               stereo_wav_file(waves, p, &written.last())));
    }
    install_temp_wavs(files);
    // What was written is known: the files are not read back.
    for (WavePlacement &p : m_placements) {
        // Both waves of a pair share one file, found by the lower wave index: with pairs 0 and 2,
        // 1 and 3, waves 1 and 3 both get file 1. This needs the lower waves of the pairs to be
        // numbered from 0 in the order the files were written.
        const int file = std::min(p.pairedWaveIndex, p.waveIndex);
        p.setWaveFilePath(m_tempWavs.at(file)->fileName(), 1, written.at(file));
    }
}

} // namespace nuv::velk::data
