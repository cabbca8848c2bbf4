/*
 * Turns a list of wave placements into the parameter sets of a hex-layer tone, and turns loaded
 * sets back into placements. On the way out, set_wave_info builds one split per layer in use,
 * points that layer's oscillator at the split and the split at its waves. On the way in,
 * init_ps_numbers collects the split and wave numbers named by the sets, and set_wave_placements
 * then looks them up while walking the six oscillators, so the two must run in that order. The way
 * out depends on m_layerToSplit, which get_number_of_splits rebuilds from the placements.
 */
#include "HexLayerEditDelegate.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "WavePlacementLayout.h"

#include <algorithm>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::comm::KeyboardCommunicatorVelk;

namespace {

constexpr uint HexLayerTimbreType = 5; // the keyboard's code of a hex-layer tone

enum : ushort {
    OscSplitNumber = 1, // LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER, block {layer}
    OscKeyLow = 4,
    OscKeyHigh = 5,
    OscVelocityLow = 6,
    OscVelocityHigh = 7,
};

} // namespace

HexLayerEditDelegate::HexLayerEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator)
    : TimbreEditDelegate(TimbreHexLayer, generator)
{
    init_tone();
    init_layertone();
    m_layout = std::make_shared<HexLayerWaveLayout>();
}

HexLayerEditDelegate::~HexLayerEditDelegate()
{
    m_layerToSplit.clear();
}

// Sets.

void HexLayerEditDelegate::init_tone()
{
    // The tone is tied to the first user layer tone number, because this timbre has a single layer
    // tone.
    append_tone(firstUserSerial(PS::LAYERTONE), HexLayerTimbreType);
}

void HexLayerEditDelegate::init_layertone()
{
    append_from_image(PS::LAYERTONE, 0);
}

void HexLayerEditDelegate::init_data_containers()
{
    init_tone();
    init_layertone();
}

// Needs m_placements in place and must run before anything reads m_layerToSplit, since
// get_number_of_splits refills that map while it counts. Without placements the list ends up
// empty.
void HexLayerEditDelegate::init_split()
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

void HexLayerEditDelegate::init_waveparam()
{
    m_containers[PS::WAVEPARAM].clear();
}

// Puts the marker into all six oscillators before set_layertone fills in the layers that hold a
// wave. Without this reset, a layer that lost its wave would go on naming its former split.
void HexLayerEditDelegate::init_osc_split_numbers()
{
    for (ContainerPtr &set : m_containers[PS::LAYERTONE])
        for (ushort layer = 0; layer < Layers; ++layer)
            set->setData(UnusedSplit, OscSplitNumber, {layer}, 0, false);
}

// Counts distinct layers, not placements, and as a side effect rebuilds m_layerToSplit with dense
// positions in layer order. Placements on layers 4, 0 and 4 sort and reduce to 0 and 4, so the map
// holds 0 to 0 and 4 to 1, and the result is 2.
uint HexLayerEditDelegate::get_number_of_splits(const std::vector<WavePlacement> &placements)
{
    std::vector<quint8> layers;
    for (const WavePlacement &p : placements)
        layers.push_back(p.splitIndex);
    std::sort(layers.begin(), layers.end());
    layers.erase(std::unique(layers.begin(), layers.end()), layers.end());
    m_layerToSplit.clear();
    for (std::size_t i = 0; i < layers.size(); ++i)
        m_layerToSplit[layers[i]] = uint(i);
    return uint(layers.size());
}

// The three resets come first: init_split sizes the split list and fills the layer map, and the
// at() calls in the loop would throw for a layer missing from it. Both come from the same
// m_placements, so each layer is found as long as the list does not change in between.
void HexLayerEditDelegate::set_wave_info()
{
    init_split();
    init_waveparam();
    init_osc_split_numbers();
    const uint w = firstUserSerial(PS::WAVEPARAM);
    for (const WavePlacement &p : m_placements) {
        set_layertone(m_containers[PS::LAYERTONE], p);
        set_split(m_containers[PS::SPLIT].at(m_layerToSplit.at(p.splitIndex)), p,
                  w + p.waveIndex);
        set_wave(p, w, p.waveIndex);
    }
}

void HexLayerEditDelegate::set_layertone(ContainerList &layerToneSets, const WavePlacement &p)
{
    // The oscillator is addressed by layer, but the number it gets follows the split's dense
    // position. With waves on layers 1 and 4 only, oscillator 4 names the first user split number
    // plus 1.
    const uint number = firstUserSerial(PS::SPLIT) + m_layerToSplit.at(p.splitIndex);
    for (ContainerPtr &set : layerToneSets)
        set->setData(number, OscSplitNumber, {ushort(p.splitIndex)}, 0, false);
}

void HexLayerEditDelegate::set_split(ContainerPtr &splitSet, const WavePlacement &p,
                                     uint waveNumber)
{
    const Block block {ushort(p.waveSplitIndex)};
    splitSet->setData(p.waveSplitKeyLow, SplitKeyLow, block, 0, false);
    splitSet->setData(p.waveSplitKeyHigh, SplitKeyHigh, block, 0, false);
    splitSet->setData(p.ampOffset, SplitAmpOffset, block, 0, false);
    splitSet->setData(waveNumber, SplitWaveNumber, block, 0, false);
}

// The highest wave index plus one stands for the number of waves, so placements that share a wave
// count it once: indices 0, 2 and 2 give n = 3. The empty list is answered early, as it would
// otherwise count as one wave.
quint64 HexLayerEditDelegate::getDataSize(const std::vector<WavePlacement> &placements)
{
    if (placements.empty())
        return 0;
    uint highest = 0;
    for (const WavePlacement &p : placements)
        highest = std::max(highest, uint(p.waveIndex));
    const quint32 n = highest + 1;
    const auto size = [](Category c) { return PsStructSizeHandler::get(c); };
    const quint32 splits = n * size(PS::SPLIT);
    const quint32 waves = n * (size(PS::WAVEPARAM) + size(PS::WAVEDATA));
    return quint64(size(PS::TONE)) + size(PS::LAYERTONE) + splits + get_wave_size(placements)
            + waves;
}

namespace {

// A free function, so that the static parseTemplates can use it without an object. A category
// without a template, such as WAVEPARAM, gives a null string.
QString templatePath(PS::Category category)
{
    switch (category) {
    case PS::SPLIT:
        return QStringLiteral(":/bintemp/Split.bin");
    case PS::LAYERTONE:
        return QStringLiteral(":/bintemp/HexLayer.bin");
    case PS::TONE:
        return QStringLiteral(":/bintemp/Tone.bin");
    default:
        return QString();
    }
}

} // namespace

QString HexLayerEditDelegate::get_temporary_filename(const Category &category)
{
    return templatePath(category);
}

void HexLayerEditDelegate::parseTemplates()
{
    for (const Category category : {PS::TONE, PS::LAYERTONE, PS::SPLIT})
        parsed_template(category, templatePath(category));
}

// For WAVEPARAM the index is a position in m_placements and the result numbers the wave slots
// layer by layer: layer 2 with wave split 1 gives 2 * WaveSplits + 1. Indices of other categories
// pass unchanged.
ushort HexLayerEditDelegate::indecies_to_num(const Category &category, ushort index)
{
    if (category != PS::WAVEPARAM)
        return index;
    if (index >= m_placements.size())
        return 0xFFFF; // names no keyboard number
    const WavePlacement &p = m_placements[index];
    return ushort(p.splitIndex * WaveSplits + p.waveSplitIndex);
}

// Keyboard numbers after a confirmed load.

std::vector<TimbreEditDelegate::NumberStep> HexLayerEditDelegate::numberSteps() const
{
    // Each row names a referring category, the category it refers to and the parameter that holds
    // the reference. The rows run from the tone down to the waves.
    return {{PS::TONE, PS::LAYERTONE, ToneKeyOnTimbreNum, 0, -1, false},
            {PS::LAYERTONE, PS::SPLIT, OscSplitNumber, Layers, -1, true},
            {PS::SPLIT, PS::WAVEPARAM, SplitWaveNumber, WaveSplits, -1, true}};
}

void HexLayerEditDelegate::get_split_numbers(std::vector<uint> &numbers,
                                             const ContainerList &layerToneSets)
{
    collectReferences(numbers, layerToneSets, PS::SPLIT, OscSplitNumber, Layers);
}

void HexLayerEditDelegate::get_waveparam_numbers(std::vector<uint> &numbers,
                                                 const ContainerList &splitSets)
{
    collectReferences(numbers, splitSets, PS::WAVEPARAM, SplitWaveNumber, WaveSplits);
}

// Loading.

void HexLayerEditDelegate::init_ps_numbers(RankMap &numbers)
{
    // Splits are collected from the layer tone first, then waves from the split sets, so the sets
    // of both categories must already be loaded.
    std::vector<uint> splits;
    get_split_numbers(splits, m_containers[PS::LAYERTONE]);
    set_ps_numbers(numbers, splits, PS::SPLIT);
    std::vector<uint> waves;
    get_waveparam_numbers(waves, m_containers[PS::SPLIT]);
    set_ps_numbers(numbers, waves, PS::WAVEPARAM);
}

// Expects numbers from init_ps_numbers: at() throws if the map has no SPLIT entry, or if no layer
// tone is loaded.
void HexLayerEditDelegate::set_wave_placements(const RankMap &numbers,
                                               const QStringList &waveNames)
{
    m_placements.clear();
    const ContainerPtr layerTone = m_containers[PS::LAYERTONE].at(0);
    const std::map<uint, uint> &splitRanks = numbers.at(PS::SPLIT);
    for (ushort layer = 0; layer < Layers; ++layer) {
        const uint t = layerTone->getDataAsPsValue(OscSplitNumber, {layer}, 0);
        if (t == UnusedSplit)
            continue;
        const auto found = splitRanks.find(t);
        // A user split the file does not carry plays nothing.
        if (found == splitRanks.end() || found->second >= m_containers[PS::SPLIT].size())
            continue;
        WavePlacement p;
        p.splitIndex = quint8(layer);
        p.keyRangeLow = byteOf(layerTone, OscKeyLow, layer);
        p.keyRangeHigh = byteOf(layerTone, OscKeyHigh, layer);
        p.velocityRangeLow = byteOf(layerTone, OscVelocityLow, layer);
        p.velocityRangeHigh = byteOf(layerTone, OscVelocityHigh, layer);
        set_wave_placement(p, found->second, numbers);
    }
    // Runs after the loop, once every usable layer has been handed to set_wave_placement.
    fill_wave_parameters();
    set_wave_names(waveNames);
}

void HexLayerEditDelegate::set_wave_placement(WavePlacement &p, const uint &position,
                                              const RankMap &numbers)
{
    place_split_waves(p, position, numbers);
}

// Live edits of the layer tone reach the keyboard's Work layer tone 0.

void HexLayerEditDelegate::sync_workdata(const Category &category, uint value, ushort psId,
                                         const Block &block, uchar element)
{
    // Edits of other categories, such as SPLIT, send nothing from here.
    if (category == PS::LAYERTONE)
        sync_layertone_workdata(value, psId, block, element);
    else if (category == PS::TONE)
        sync_tone_workdata(value, psId, block, element);
}

void HexLayerEditDelegate::sync_layertone_workdata(uint value, ushort psId, const Block &block,
                                                   uchar element)
{
    KeyboardCommunicatorVelk::instance()->sendParameter(PS::LAYERTONE, psId, value, element, 0,
                                                        block, PS::Work);
}

} // namespace nuv::velk::data
