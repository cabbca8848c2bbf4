/*
 * Keeps the parameter sets of a drum tone, which refer to each other by serial number: the tone
 * names a drum set, the drum set an instrument per key, and the instrument a wave parameter set.
 * When placements change, set_wave_info rebuilds the instruments and writes these numbers; after a
 * load, init_ps_numbers and set_wave_placements follow them back to recover the placements. A
 * separate base drum, taken from the template, a file or the keyboard, supplies the keys without a
 * wave of the tone when the sets are put together for saving.
 */
#include "DrumEditDelegate.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "UserWaveToneGenerator.h"
#include "WavePlacementLayout.h"

#include <algorithm>
#include <array>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::comm::KeyboardCommunicatorVelk;

namespace {

constexpr int VelocitySplits = 16;
constexpr int EnvelopePoints = 3;
constexpr uint DrumTimbreType = 2; // the keyboard's code of a drum tone

// An id means something only together with its category: 1 is the timbre type in a tone but the
// wave number in an instrument.
enum : ushort {
    ToneKeyOnTimbreType = 1,
    DrumVolume = 9, // DRUM_DRUM_INSTRUMENTS_VOLUME, block {key}
    DrumSplitsNumber = 29, // DRUM_DRUM_INSTRUMENTS_SPLITS_NUMBER, block {key, split}
    InstWaveNumber = 1,
    PatchPartToneNum = 228,
};

// Every key's list has the same parameters in the same order, so entry j of one key and entry j of
// another differ only in the key of their block. copyInstParameters relies on this.
std::vector<std::vector<DrumEditDelegate::InstParameter>> buildInstrumentLists()
{
    // Instrument parameters by key, velocity-split parameters by key and split,
    // pitch-envelope parameters by key and point.
    static const ushort instrument[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                        13, 14, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
    static const ushort split[] = {29, 15, 30, 31, 32, 33, 34};
    static const ushort envelope[] = {16, 17};
    std::vector<std::vector<DrumEditDelegate::InstParameter>> lists(DrumEditDelegate::Keys);
    for (ushort key = 0; key < DrumEditDelegate::Keys; ++key) {
        auto &list = lists[key];
        // 26 instrument parameters, 16 splits of 7 and 3 envelope points of 2 make 26 + 112 + 6 =
        // 144 entries.
        list.reserve(144);
        for (ushort id : instrument)
            list.push_back({id, {key}});
        for (ushort s = 0; s < VelocitySplits; ++s)
            for (ushort id : split)
                list.push_back({id, {key, s}});
        for (ushort p = 0; p < EnvelopePoints; ++p)
            for (ushort id : envelope)
                list.push_back({id, {key, p}});
    }
    return lists;
}

QString templatePath(PS::Category category)
{
    switch (category) {
    case PS::INST:
        return QStringLiteral(":/bintemp/Inst.bin");
    case PS::DRUM:
        return QStringLiteral(":/bintemp/Drum.bin");
    case PS::TONE:
        return QStringLiteral(":/bintemp/Tone.bin");
    default:
        return QString();
    }
}

} // namespace

// The lists are built on the first call and stay for the life of the program, so the returned
// reference remains valid. A key outside the lists makes at() throw std::out_of_range.
const std::vector<DrumEditDelegate::InstParameter> &DrumEditDelegate::instrumentParameters(uint key)
{
    static const std::vector<std::vector<InstParameter>> lists = buildInstrumentLists();
    return lists.at(key);
}

// The order matters: init_data_containers must have put a drum set into the containers before the
// base drum can be assigned from the last one. The base drum therefore also starts with volume 127
// on every key.
DrumEditDelegate::DrumEditDelegate(std::shared_ptr<UserWaveToneGenerator> &generator)
    : TimbreEditDelegate(TimbreDrum, generator)
{
    m_baseDrum = ContainerPtr::create(PS::DRUM);
    m_baseDrum->unlock();
    m_layout = std::make_shared<DrumWaveLayout>();
    DrumEditDelegate::init_data_containers();
    // The base drum starts as the drum set just built from the same template: it shares
    // those values instead of decoding the large image a second time.
    m_baseDrum->assign(m_containers[PS::DRUM].back().data());
}

// Qt lets an object be moved only from the thread it currently lives in, so this has to be called
// there. The sets and the base drum are separate objects and are moved one by one before the
// delegate itself.
void DrumEditDelegate::moveWithSets(QThread *home)
{
    for (const auto &entry : m_containers)
        for (const ContainerPtr &set : entry.second)
            set->moveToThread(home);
    m_baseDrum->moveToThread(home);
    moveToThread(home);
}

DrumEditDelegate::~DrumEditDelegate()
{
    m_baseDrum.reset();
}

// Sets.

void DrumEditDelegate::init_drum(ContainerPtr &set)
{
    // The template comes first, so that every key ends up with volume 127 whatever the template
    // holds.
    assign_template(set);
    for (ushort key = 0; key < Keys; ++key)
        set->setData(127u, DrumVolume, {key}, 0, false);
}

void DrumEditDelegate::init_tone()
{
    append_tone(firstUserSerial(PS::DRUM), DrumTimbreType);
}

void DrumEditDelegate::init_data_containers()
{
    init_tone();
    ContainerPtr drum = ContainerPtr::create(PS::DRUM);
    drum->setPsRelationship(drum->memType(), 0);
    // The list and the local pointer share one set, so filling it afterwards also fills the one in
    // the list.
    m_containers[PS::DRUM].push_back(drum);
    init_drum(drum);
}

// Makes one instrument per placement, not per wave, numbered by the placement's index. set_drum
// counts on that index when it writes the instrument numbers into the drum.
void DrumEditDelegate::init_inst()
{
    ContainerList &insts = m_containers[PS::INST];
    insts.clear();
    for (std::size_t i = 0; i < m_placements.size(); ++i) {
        ContainerPtr set = ContainerPtr::create(PS::INST);
        set->setPsRelationship(set->memType(), int(i));
        insts.push_back(set);
        assign_template(set);
    }
}

void DrumEditDelegate::init_waveparam()
{
    m_containers[PS::WAVEPARAM].clear();
}

QString DrumEditDelegate::get_temporary_filename(const Category &category)
{
    return templatePath(category);
}

void DrumEditDelegate::parseTemplates(const std::function<bool()> &goOn)
{
    for (const Category category : {PS::TONE, PS::DRUM, PS::INST}) {
        // Asked before each template, so a false stops between two of them and leaves the
        // remaining ones unparsed. An empty function means that nothing interrupts the run.
        if (goOn && !goOn())
            return;
        parsed_template(category, templatePath(category));
    }
}

// Rebuilds the chain from the placements. If keys 36 and 38 both play wave 0, they get the first
// and second user instrument, and both instruments get the first user wave number. The instrument
// list must be rebuilt before the loop, which indexes it by placement.
void DrumEditDelegate::set_wave_info()
{
    init_inst();
    init_waveparam();
    const uint w = firstUserSerial(PS::WAVEPARAM);
    ContainerList &insts = m_containers[PS::INST];
    for (std::size_t i = 0; i < m_placements.size(); ++i) {
        const WavePlacement &p = m_placements[i];
        set_drum(m_containers[PS::DRUM], p, uint(i));
        set_inst(insts[i], w + p.waveIndex);
        set_wave(p, w, p.waveIndex);
    }
}

void DrumEditDelegate::set_drum(ContainerList &drumSets, const WavePlacement &p, uint position)
{
    const uint number = firstUserSerial(PS::INST) + position;
    // Only split 0 of the key is written; it is also the split that the loading code and the
    // assignment checks read.
    for (ContainerPtr &set : drumSets)
        set->setData(number, DrumSplitsNumber, {ushort(p.instrumentIndex), 0}, 0, false);
}

void DrumEditDelegate::set_inst(ContainerPtr &instSet, uint waveNumber)
{
    instSet->setData(waveNumber, InstWaveNumber, {}, 0, false);
}

// Sizes the placements as the layout arranges them, not as they were passed in. Each one counts
// its own instrument, wave parameter and wave data structures, even if two share a wave. No
// placements give 0, not the size of a bare tone and drum.
quint64 DrumEditDelegate::getDataSize(const std::vector<WavePlacement> &placements)
{
    if (placements.empty())
        return 0;
    const std::vector<WavePlacement> laid = m_layout->set(placements);
    const auto size = [](Category c) { return PsStructSizeHandler::get(c); };
    // Widening the first term makes the whole sum run in 64 bits.
    const quint64 perPlacement
            = quint64(size(PS::INST)) + size(PS::WAVEPARAM) + size(PS::WAVEDATA);
    return quint64(size(PS::TONE)) + size(PS::DRUM) + get_wave_size(laid)
            + laid.size() * perPlacement;
}

// Keyboard numbers after a confirmed load.

std::vector<TimbreEditDelegate::NumberStep> DrumEditDelegate::numberSteps() const
{
    // The rows run down the reference chain, from tone to drum to instrument to wave parameter
    // set. Only the drum row has Keys, as a drum holds one instrument number for each key.
    return {{PS::TONE, PS::DRUM, ToneKeyOnTimbreNum, 0, -1, false},
            {PS::DRUM, PS::INST, DrumSplitsNumber, Keys, 0, false},
            {PS::INST, PS::WAVEPARAM, InstWaveNumber, 0, -1, true}};
}

void DrumEditDelegate::get_inst_numbers(std::vector<uint> &numbers, const ContainerList &drumSets)
{
    collectReferences(numbers, drumSets, PS::INST, DrumSplitsNumber, Keys, 0);
}

void DrumEditDelegate::get_waveparam_numbers(std::vector<uint> &numbers,
                                             const ContainerList &instSets)
{
    collectReferences(numbers, instSets, PS::WAVEPARAM, InstWaveNumber, 0);
}

// Loading.

void DrumEditDelegate::init_ps_numbers(RankMap &numbers)
{
    // Instruments are ranked from the numbers in the drum sets, waves from the numbers in the
    // instrument sets, so both kinds of set must be loaded by now.
    std::vector<uint> insts;
    get_inst_numbers(insts, m_containers[PS::DRUM]);
    set_ps_numbers(numbers, insts, PS::INST);
    std::vector<uint> waves;
    get_waveparam_numbers(waves, m_containers[PS::INST]);
    set_ps_numbers(numbers, waves, PS::WAVEPARAM);
}

// Needs the ranks from init_ps_numbers: a category missing from the map makes at() throw. A rank
// is the position of a set in its list. If the instrument ranks are 500 to 0 and 507 to 1, a key
// whose split 0 holds 507 uses instrument set 1; a key whose number is not ranked gets no
// placement.
void DrumEditDelegate::set_wave_placements(const RankMap &numbers, const QStringList &waveNames)
{
    m_placements.clear();
    const ContainerPtr drum = m_containers[PS::DRUM].at(0);
    const std::map<uint, uint> &instRanks = numbers.at(PS::INST);
    for (ushort key = 0; key < Keys; ++key) {
        const auto found = instRanks.find(drum->getDataAsPsValue(DrumSplitsNumber, {key, 0}, 0));
        if (found == instRanks.end())
            continue;
        WavePlacement p;
        p.instrumentIndex = quint8(key);
        set_wave_placement(p, found->second, numbers);
    }
    fill_wave_parameters();
    set_wave_names(waveNames);
}

void DrumEditDelegate::set_wave_placement(WavePlacement &p, const uint &position,
                                          const RankMap &numbers)
{
    const ContainerPtr inst = m_containers[PS::INST].at(position);
    const std::map<uint, uint> &waveRanks = numbers.at(PS::WAVEPARAM);
    const auto found = waveRanks.find(inst->getDataAsPsValue(InstWaveNumber, {}, 0));
    // The placement is appended only below, so a key whose instrument names an unranked wave is
    // left out altogether.
    if (found == waveRanks.end())
        return;
    // The rank is narrowed to eight bits, so wave ranks have to stay below 256.
    p.waveIndex = quint8(found->second);
    m_placements.push_back(p);
}

void DrumEditDelegate::set_extend_data(const Bodies &extendData)
{
    // Only the first body is used, and without one the base drum keeps its present values. It is
    // the counterpart of saved_sets, which hands out the base drum as the extend data.
    if (!extendData.isEmpty())
        assign_binary_to_psdata(m_baseDrum, extendData.first().data);
}

// Live edits of the drum set reach the keyboard's Work drum 0.

void DrumEditDelegate::sync_workdata(const Category &category, uint value, ushort psId,
                                     const Block &block, uchar element)
{
    // Only drum and tone edits are passed on; a change in any other category sends nothing from
    // here.
    if (category == PS::DRUM)
        sync_drum_workdata(value, psId, block, element);
    else if (category == PS::TONE)
        sync_tone_workdata(value, psId, block, element);
}

void DrumEditDelegate::sync_drum_workdata(uint value, ushort psId, const Block &block,
                                          uchar element)
{
    KeyboardCommunicatorVelk::instance()->sendParameter(PS::DRUM, psId, value, element, 0, block,
                                                        PS::Work);
}

// Base drum and instrument operations.

bool DrumEditDelegate::getBaseDrum()
{
    // Follows the chain on the keyboard: the tone of patch part 0, that tone's timbre type, then
    // its drum number. Each failed read, and a tone that is no drum tone, returns before the base
    // drum is touched.
    KeyboardCommunicatorVelk *comm = KeyboardCommunicatorVelk::instance();
    bool ok = false;
    const uint toneSerial
            = comm->receiveParameter(PS::PATCH, PatchPartToneNum, 0, 0, {0}, PS::Work, &ok);
    if (!ok)
        return false;
    // A serial number covers all memory areas, while a read needs the area and the number within
    // it, so each serial is split up before the next step.
    const PS::PsAreaInfo tone = PS::PsUtility::serialNumberToAreaInfo(PS::TONE, int(toneSerial));
    const uint type = comm->receiveParameter(PS::TONE, ToneKeyOnTimbreType, 0,
                                             ushort(tone.number), {0}, tone.memType, &ok);
    if (!ok || type != DrumTimbreType)
        return false;
    const uint drumSerial = comm->receiveParameter(PS::TONE, ToneKeyOnTimbreNum, 0,
                                                   ushort(tone.number), {0}, tone.memType, &ok);
    if (!ok)
        return false;
    const PS::PsAreaInfo drum = PS::PsUtility::serialNumberToAreaInfo(PS::DRUM, int(drumSerial));
    // Starting from the template gives the keys that are skipped below defined values instead of
    // those of the drum read before.
    assign_template(m_baseDrum);
    for (uint key = 0; key < uint(Keys); ++key) {
        if (is_inst_assigned(key, drum))
            get_instruments_parameters(key, drum);
        // Sent for skipped keys too, so a listener gets one signal for every key up to the last.
        emit instParametersGot(int(key));
    }
    return true;
}

bool DrumEditDelegate::is_inst_assigned(uint key, const PS::PsAreaInfo &area)
{
    bool ok = false;
    const uint number = KeyboardCommunicatorVelk::instance()->receiveParameter(
            PS::DRUM, DrumSplitsNumber, 0, ushort(area.number), {ushort(key), 0}, area.memType,
            &ok);
    // A failed read counts as not assigned, so the key keeps its template values and the loop goes
    // on.
    return ok && number != 0;
}

void DrumEditDelegate::get_instruments_parameters(uint key, const PS::PsAreaInfo &area)
{
    // A key takes 144 separate parameter requests, which is what skipping an unassigned key saves.
    for (const InstParameter &p : instrumentParameters(key))
        m_baseDrum->setDataFromKeyboard(p.id, area.memType, uint(area.number), p.block, 0);
}

bool DrumEditDelegate::isInstAssigned(uchar key)
{
    // Looks at the base drum held here, not at the keyboard; the range test comes first, so a key
    // beyond the drum is simply not assigned.
    return key < Keys && m_baseDrum->getDataAsPsValue(DrumSplitsNumber, {key, 0}, 0) != 0;
}

void DrumEditDelegate::copyInstParameters(uchar from, uchar to, unsigned long count)
{
    if (count > ulong(Keys))
        return;
    ContainerPtr drum = container(PS::DRUM, 0);
    if (!drum)
        return;
    // Limits the run at the end of the target, and the next step at the end of the source. With to
    // 120 and count 16 it becomes 8, and with from 125 it drops to 3. The signed arithmetic lets a
    // start beyond the last key give a negative n, for which the loop does not run.
    long n = to + count <= ulong(Keys) ? long(count) : long(Keys) - long(to);
    // A run past key 127 of the source would copy keys the drum does not have.
    n = std::min(n, long(Keys) - long(from));
    for (long i = 0; i < n; ++i) {
        const std::vector<InstParameter> &source = instrumentParameters(uint(from + i));
        const std::vector<InstParameter> &target = instrumentParameters(uint(to + i));
        // The lists include the splits number, so the target key also takes over the source key's
        // instrument number.
        for (std::size_t j = 0; j < source.size(); ++j)
            drum->setData(drum->getDataAsPsValue(source[j].id, source[j].block, 0), target[j].id,
                          target[j].block, 0, false);
    }
}

void DrumEditDelegate::resetInstParameters(uchar key)
{
    if (key >= Keys)
        return;
    ContainerPtr drum = container(PS::DRUM, 0);
    if (!drum)
        return;
    // A complete new drum is built, but only this key's parameters are copied from it; the other
    // keys keep their edits. The key's instrument number goes back to the template's as well.
    ContainerPtr fresh = ContainerPtr::create(PS::DRUM);
    init_drum(fresh);
    copy_inst(key, fresh, drum);
}

void DrumEditDelegate::copy_inst(uchar key, const ContainerPtr &from, ContainerPtr &to)
{
    for (const InstParameter &p : instrumentParameters(key))
        to->setData(from->getDataAsPsValue(p.id, p.block, 0), p.id, p.block, 0, false);
}

// Builds a new set and changes neither input. It carries the memory type and number of the edited
// drum, and parameters outside the per-key lists come from the template, not from either drum.
DrumEditDelegate::ContainerPtr DrumEditDelegate::merge_drum(const ContainerPtr &base,
                                                            const ContainerPtr &drum)
{
    ContainerPtr merged = ContainerPtr::create(PS::DRUM);
    merged->setPsRelationship(drum->memType(), drum->psNumber());
    assign_template(merged);
    // A key a wave has left keeps its instrument number in the drum set, so that a No to
    // moving or resetting its instrument loses nothing; the file plays the user's
    // instrument only where a wave of the tone is, or it would bring back a wave the
    // layout no longer shows.
    std::array<bool, Keys> placed {};
    for (const WavePlacement &p : m_placements)
        if (p.instrumentIndex < Keys)
            placed[p.instrumentIndex] = true;
    const uint top = firstUserSerial(PS::INST);
    for (ushort key = 0; key < Keys; ++key) {
        // Both conditions must hold. A key without a placement takes the base drum even if its
        // number is still a user one, and so does a placed key whose number lies below the first
        // user instrument.
        const bool own =
                placed[key] && drum->getDataAsPsValue(DrumSplitsNumber, {key, 0}, 0) >= top;
        copy_inst(uchar(key), own ? drum : base, merged);
    }
    return merged;
}

bool DrumEditDelegate::saved_sets(ContainerMap &sets, ContainerPtr &extend)
{
    ContainerPtr drum = container(PS::DRUM, 0);
    if (!drum)
        return false;
    // Copies the lists but not the sets behind their pointers, so tone, instruments and waves are
    // the live ones. Only the drum is swapped for the merged set, and m_containers keeps the
    // edited drum.
    sets = m_containers;
    sets.erase(PS::DRUM);
    sets[PS::DRUM] = {merge_drum(m_baseDrum, drum)};
    // This shares the base drum and does not copy it, so later changes to it show through the
    // returned pointer.
    extend = m_baseDrum;
    return true;
}

} // namespace nuv::velk::data
