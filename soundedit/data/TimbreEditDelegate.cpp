/*
 * Holds one tone in memory as parameter sets grouped by category, plus a list of placements that
 * ties its waves to splits, and moves it between the keyboard, a tone file and temporary WAV
 * files. Loading turns file bodies into sets, ranks the numbers they refer to, derives the
 * placements and writes the waves into a fresh folder; a failure on the way puts the former tone
 * back. Saving works on copies of the sets, so the task can run apart from further edits.
 * Temporary folders in use are listed in one shared, locked place, which cleaning consults before
 * it removes anything.
 */
#include "TimbreEditDelegate.h"

#include "AvailableFileName.h"
#include "DirectoryManager.h"
#include "FileReplacement.h"
#include "HvkFile.h"
#include "KeyboardCommunicatorVelk.h"
#include "PrivateFolder.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "UserWaveToneGenerator.h"
#include "WavFileHeader.h"
#include "WaveFileInfo.h"
#include "WavePlacementLayout.h"

#include <QDebug>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <stdexcept>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::file::WaveFileHeader;
using nuv::velk::comm::KeyboardCommunicatorVelk;

namespace {

// Ids handed to the sets and the keyboard as `psId`. The element counts noted beside them bound
// the loops in init_dsp_parameters and the padding in setToneName, so they have to change
// together.
enum ToneParameter : ushort {
    ToneName = 0, // TONE_TONE_NAME, 16 elements
    ToneKeyOnTimbreType = 1,
    ToneKeyOnTimbreNum = 2,
    ToneBankMsb = 100,
    ToneBankLsb = 101,
    ToneProgChange = 102,
    ToneLineSelect = 40, // TONE_TONE_LINE_SELECT
    ToneLfoVibWave = 52,
    ToneLfoLfoWave = 59,
    ToneDspAlgorithm = 78,
    ToneDspParameter7 = 79, // 32 elements
    ToneDspParameter16 = 80, // 16 elements
};

// Ids within a wave parameter set. set_wave writes the start point for blocks 0 to 3, and the loop
// points and loop tuning for blocks 0 and 1; the remaining ids are used without a block.
enum WaveParameter : uint {
    WpSamplingRate = 0,
    WpPitchKeyCent = 1,
    WpLoopTuneLevel = 2,
    WpLoopTuneRate = 3,
    WpWaveFormat = 4,
    WpNormalization = 5,
    WpOriginalKey = 6,
    WpStartPoint = 7,
    WpLoopTop = 13,
    WpLoopEnd = 15,
};

enum SplitParameter : uint {
    SplitKeyLow = 29, // block {wave split}
    SplitKeyHigh = 30,
    SplitWaveNumber = 31,
    SplitAmpOffset = 34,
};

// Bound of the loop in place_split_waves: split blocks run from 0 to 15.
constexpr ushort WaveSplits = 16; // the wave splits of one split set
constexpr ushort PatchPartToneNum = 228; // PATCH_PART_TONE_NUM

// The waves of an opened tone outlive the session: the last edit points at them.
QDir tempWavRoot()
{
    return nuv::lodge::etc::DirectoryManager::getLocalDataDirectory();
}

// A tone's folder of waves (install_temp_wavs), and beside those folders the loose waves
// that earlier versions wrote.
const nuv::lodge::etc::FolderLayout ToneWaves {QStringLiteral(".*\\.wav"), QString(), nullptr};
// The six letters or digits stand for what QTemporaryDir puts in place of the X's in
// TempWavFolderTemplate. The two must change together, or a clean would no longer recognise the
// folders that install_temp_wavs makes.
const nuv::lodge::etc::FolderLayout TempWaves {QStringLiteral(".*\\.wav"),
                                               QStringLiteral("tone-[A-Za-z0-9]{6}"), &ToneWaves};

// The folders of temporary waves a tone holds, or an Open writes on its worker: a clean
// of the folder, on whatever thread, leaves them. A folder is made and listed here in
// one step under the lock a clean takes (`cleaning`), so a clean never finds one that is
// not. The list has a lock of its own, never held across a call on the disk: the GUI
// thread takes it while a clean on a slow home holds the other.
struct HeldFolders
{
    // Where both locks are needed, `cleaning` is taken first and `listing` inside it, as in
    // dropUnheld and install_temp_wavs. Taking them the other way round elsewhere could leave two
    // threads waiting for each other.
    std::mutex cleaning;
    std::mutex listing;
    QStringList folders;

    // Returns a copy, so the caller can go on to slow disk work without keeping `listing` locked.
    QStringList now()
    {
        const std::lock_guard<std::mutex> lock(listing);
        return folders;
    }
};

// Made on first use; the language guarantees that this happens once even when several threads
// arrive together.
HeldFolders &heldFolders()
{
    static HeldFolders held;
    return held;
}

// Takes the folder off the list without touching the disk: its files stay until some later clean
// finds them unlisted. An empty path means that nothing was held, as for a tone without temporary
// waves.
void releaseFolder(const QString &folder)
{
    if (folder.isEmpty())
        return;
    HeldFolders &held = heldFolders();
    const std::lock_guard<std::mutex> lock(held.listing);
    held.folders.removeOne(folder);
}

// The held list is read after `cleaning` is locked. A folder made before that moment is already
// listed and so is kept, and one made afterwards has to wait for the lock. `alsoKept` may repeat
// folders that are held anyway.
void dropUnheld(bool removeFolder, const QStringList &alsoKept)
{
    // Everything else: earlier tones' folders, one an Open killed half-way left, the
    // loose files of earlier versions. Folders a tone holds (one an Open is writing) stay.
    HeldFolders &held = heldFolders();
    const std::lock_guard<std::mutex> lock(held.cleaning);
    nuv::lodge::etc::PrivateFolder::clean(
            tempWavRoot().filePath(TimbreEditDelegate::TempWavDirName), TempWaves,
            held.now() + alsoKept, removeFolder);
}

} // namespace

const QString TimbreEditDelegate::TempWavDirName = QStringLiteral(".temp_wav");
const QString TimbreEditDelegate::TempWavFolderTemplate = QStringLiteral("tone-XXXXXX");

// Through's id is looked up once here, because setParameter compares each newly chosen algorithm
// with it to decide which line the tone takes.
TimbreEditDelegate::TimbreEditDelegate(const TimbreType &type,
                                       std::shared_ptr<UserWaveToneGenerator> &generator)
    : QObject(nullptr)
    , m_timbreType(type)
    , m_generator(generator)
{
    PsItemStringTable::s_instance.assignLfoWaveList(qMakePair(PS::TONE, uint(ToneLfoVibWave)));
    PsItemStringTable::s_instance.assignLfoWaveList(qMakePair(PS::TONE, uint(ToneLfoLfoWave)));
    m_dspAlgorithms.initialize();
    if (const DspAlgorithm *through = m_dspAlgorithms.searchByName(QStringLiteral("Through")))
        m_throughId = through->id;
}

// The sets are shared, not duplicated: the map holds shared pointers, so a parameter changed
// through one object shows in the other. The generator, the temporary waves and the held folder
// are not taken over, so the folder is released by the object that wrote it and not by its copy.
TimbreEditDelegate::TimbreEditDelegate(const TimbreEditDelegate &other)
    : QObject(nullptr)
    , m_timbreType(other.m_timbreType)
    , m_containers(other.m_containers)
    , m_placements(other.m_placements)
    , m_psNumbers(other.m_psNumbers)
    , m_throughId(other.m_throughId)
{ }

// Only lets go of the folder; the wave files stay on disk, since the last edit may still name
// them.
TimbreEditDelegate::~TimbreEditDelegate()
{
    releaseFolder(m_heldFolder);
}

// Gives a null pointer for an index past the end, which callers have to check. Looking up a
// category that has no entry yet adds an empty list to the map, so this is not a purely reading
// call.
TimbreEditDelegate::ContainerPtr TimbreEditDelegate::container(const Category &category,
                                                               ushort index)
{
    const ContainerList &list = m_containers[category];
    return index < list.size() ? list[index] : ContainerPtr();
}

// Writes the value to the set first and then, with sending enabled, to the keyboard's work area.
// Choosing a DSP algorithm has two further effects: the DSP parameters go back to that algorithm's
// defaults and the line select follows. A missing set is logged and nothing is changed.
void TimbreEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                      ushort psId, const Block &block, uchar element)
{
    ContainerPtr c = container(category, index);
    if (!c) {
        qDebug() << "tone: no container" << index << "of category" << int(category);
        return;
    }
    c->setData(value, psId, block, element, m_sysExEnabled);
    if (m_sysExEnabled)
        sync_workdata(category, value, psId, block, element);
    if (psId == ToneDspAlgorithm && category == PS::TONE) {
        // Must come after the algorithm itself has been stored and sent. The defaults are written
        // with the last argument false, unlike the other writes here, which pass m_sysExEnabled.
        init_dsp_parameters(c, value);
        // Any algorithm but Through routes the tone to the DSP line.
        const uint line = int(value) == m_throughId ? 0 : 1;
        c->setData(line, ToneLineSelect, block, element, m_sysExEnabled);
        if (m_sysExEnabled)
            sync_tone_workdata(line, ToneLineSelect, block, element);
    }
}

void TimbreEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                      ushort psId)
{
    setParameter(value, category, index, psId, Block(), 0);
}

void TimbreEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                      ushort psId, const Block &block)
{
    setParameter(value, category, index, psId, block, 0);
}

void TimbreEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                      ushort psId, uchar element)
{
    setParameter(value, category, index, psId, Block(), element);
}

// Reads from the set in memory or, with `fromKeyboard`, asks the keyboard; the set must exist in
// both cases. A tone is read from the work area under number 0, other categories from the place
// their stored number gives. `value` is meaningful only when true is returned: a failed request to
// the keyboard overwrites it too.
bool TimbreEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                      ushort psId, const Block &block, uchar element,
                                      bool fromKeyboard)
{
    ContainerPtr c = container(category, index);
    if (!c)
        return false;
    if (!fromKeyboard) {
        value = c->getDataAsPsValue(psId, block, element);
        return true;
    }
    bool ok = false;
    if (category == PS::TONE) {
        value = KeyboardCommunicatorVelk::instance()->receiveParameter(PS::TONE, psId, element, 0,
                                                                       block, PS::Work, &ok);
        return ok;
    }
    // Finds the keyboard number belonging to the set: with the plain mapping of indecies_to_num,
    // index 2 uses numbers[2]. If no numbers were stored for the category the list is empty, so
    // even position 0 ends in the failure below.
    const ushort position = indecies_to_num(category, index);
    const std::vector<unsigned short> &numbers = m_psNumbers[category];
    if (position >= numbers.size()) {
        qDebug() << "tone: no keyboard number at" << position << "of category" << int(category);
        return false;
    }
    const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(category, numbers[position]);
    value = KeyboardCommunicatorVelk::instance()->receiveParameter(
            category, psId, element, ushort(area.number), block, area.memType, &ok);
    return ok;
}

bool TimbreEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                      ushort psId, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, Block(), 0, fromKeyboard);
}

bool TimbreEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                      ushort psId, const Block &block, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, block, 0, fromKeyboard);
}

bool TimbreEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                      ushort psId, uchar element, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, Block(), element, fromKeyboard);
}

// Both parameter blocks are zeroed first, so that nothing of the previous algorithm stays in
// elements the new one does not use. With five parameters, elements 0 to 4 get their defaults and
// 5 to 31 stay 0. An unknown id leaves everything at 0.
void TimbreEditDelegate::init_dsp_parameters(ContainerPtr &toneContainer, uint algorithmId)
{
    for (uint e = 0; e < 32; ++e)
        toneContainer->setData(0u, ToneDspParameter7, {}, e, false);
    for (uint e = 0; e < 16; ++e)
        toneContainer->setData(0u, ToneDspParameter16, {}, e, false);
    const DspAlgorithm *algorithm = m_dspAlgorithms.searchById(int(algorithmId));
    if (!algorithm)
        return;
    for (int j = 0; j < algorithm->parameters.size() && j < 32; ++j)
        toneContainer->setData(uint(algorithm->parameters[j].defaultValue), ToneDspParameter7, {},
                               uint(j), false);
    for (int j = 0; j < algorithm->hiddenParameters.size() && j < 16; ++j)
        toneContainer->setData(uint(algorithm->hiddenParameters[j].defaultValue),
                               ToneDspParameter16, {}, uint(j), false);
}

void TimbreEditDelegate::sync_tone_workdata(uint value, ushort psId, const Block &block,
                                            uchar element)
{
    KeyboardCommunicatorVelk::instance()->sendParameter(PS::TONE, psId, value, element, 0, block,
                                                        PS::Work);
}

// Tone parameters alone are passed on here; for the other categories the call does nothing.
void TimbreEditDelegate::sync_workdata(const Category &category, uint value, ushort psId,
                                       const Block &block, uchar element)
{
    if (category == PS::TONE)
        sync_tone_workdata(value, psId, block, element);
}

// The layout, if there is one, may rearrange the placements before they are stored;
// getWavePlacements applies its inverse, so callers keep seeing their own form. With no placements
// left, set_wave_info is not run and this method leaves the wave parameter sets as they are.
void TimbreEditDelegate::setWavePlacements(const std::vector<WavePlacement> &placements,
                                           const KnownHeaders &known)
{
    m_placements = m_layout ? m_layout->set(placements, known) : placements;
    // Lent to set_wave, which looks here before it opens a wave file. The headers belong to the
    // caller, so the pointer is reset once the sets are made and must not be used outside this
    // call.
    m_knownHeaders = &known;
    if (!m_placements.empty())
        set_wave_info();
    m_knownHeaders = nullptr;
}

std::vector<WavePlacement> TimbreEditDelegate::getWavePlacements() const
{
    return m_layout ? m_layout->unset(m_placements) : m_placements;
}

void TimbreEditDelegate::setToneName(const QString &name)
{
    ContainerPtr tone = container(PS::TONE, 0);
    if (!tone)
        return;
    // The keyboard shows printable ASCII only; a letter beyond it would be stored as a
    // code of 0 and end the name there.
    QString text = nuv::lodge::etc::AvailableFileName::toAvailableDataName(name);
    // Padding with zeros overwrites the rest of a longer earlier name: "Pad" is written as three
    // letters and thirteen zeros.
    if (text.size() < 16)
        text.append(QString(16 - text.size(), QChar(0)));
    for (int i = 0; i < text.size(); ++i)
        tone->setData(uint(text[i].unicode()), ToneName, {}, uint(i), m_sysExEnabled);
}

// Without a tone set the answer is 0, which a tone set can have as its number as well, so 0 does
// not tell the two apart.
uint TimbreEditDelegate::getToneNumber()
{
    ContainerPtr tone = container(PS::TONE, 0);
    return tone ? uint(tone->psNumber()) : 0u;
}

void TimbreEditDelegate::reset()
{
    m_containers.clear();
    init_data_containers();
}

// Runs the task at once on the calling thread; the empty function means that there is no way to
// cancel.
SaveResult TimbreEditDelegate::save(const QString &path)
{
    return saveTask()(path, {});
}

namespace {

// A set of the writer's own: it renumbers the sets it writes, which must not reach the
// tone's, nor the keyboard.
TimbreEditDelegate::ContainerPtr writersCopy(const TimbreEditDelegate::ContainerPtr &set)
{
    // A null set is passed through: saved_sets may leave the extend set unset, and saveTask still
    // hands it to this function.
    if (!set)
        return set;
    auto copy = TimbreEditDelegate::ContainerPtr::create(set->category());
    copy->assign(set.data());
    copy->setPsRelationship(set->memType(), set->psNumber());
    // Brings the copy's lock count level with the original's, whichever of the two starts higher;
    // at most one of these loops does anything.
    while (copy->lockCount() > set->lockCount())
        copy->unlock();
    while (copy->lockCount() < set->lockCount())
        copy->lock();
    copy->m_lockOverride = set->m_lockOverride;
    copy->m_sendCounter = -1;
    copy->m_signalCounter = 1;
    return copy;
}

} // namespace

// Gathers what the file needs now, so that the returned task can run later while the tone is
// edited. The generator is shared by the tasks of a tone and is filled step by step before it
// writes, so two such tasks must not run at the same time. Without a generator or sets, the task
// merely reports SaveNoData.
TimbreEditDelegate::SaveTask TimbreEditDelegate::saveTask()
{
    ContainerMap sets;
    ContainerPtr extend;
    if (!m_generator || !saved_sets(sets, extend))
        return [](const QString &, const std::function<bool()> &) { return SaveNoData; };
    // `sets` is a separate map but still holds the tone's own pointers. Exchanging them for copies
    // here leaves m_containers untouched and cuts the task off from later edits.
    for (auto &entry : sets)
        for (ContainerPtr &set : entry.second)
            set = writersCopy(set);
    return [generator = m_generator, sets, extend = writersCopy(extend),
            placements = m_placements](const QString &path,
                                       const std::function<bool()> &cancelled) {
        try {
            generator->setPsDataContainers(sets);
            generator->setWavePlacements(placements);
            generator->setExtendData(extend);
            generator->setCancelled(cancelled);
            generator->generate(path);
            return SaveSuccess;
        } catch (const UserWaveToneGenerator::generate_error &e) {
            // Codes 0 and 1 tell opening from writing; the remaining codes are reported as no
            // data. Exceptions of another type are not caught and reach whoever runs the task.
            switch (e.code()) {
            case 0:
                return SaveOpenFailed;
            case 1:
                return SaveWriteFailed;
            default:
                return SaveNoData;
            }
        }
    };
}

// Offers every set of the tone and leaves the extend set null. Copying the map copies pointers
// only; saveTask makes the real copies.
bool TimbreEditDelegate::saved_sets(ContainerMap &sets, ContainerPtr &)
{
    sets = m_containers;
    return true;
}

uint TimbreEditDelegate::getCRC32()
{
    return m_generator ? m_generator->getCRC32() : 0u;
}

TimbreEditDelegate::Category TimbreEditDelegate::type2category() const
{
    return categoryOf(m_timbreType);
}

// Types not named in the switch are converted by value, so their numbers have to equal those of
// the matching categories. A new type whose number differs needs a case of its own.
TimbreEditDelegate::Category TimbreEditDelegate::categoryOf(TimbreType type)
{
    switch (type) {
    case TimbreMelody:
        return PS::MELODY;
    case TimbreDrum:
        return PS::DRUM;
    case TimbreHexLayer:
        return PS::LAYERTONE;
    }
    return Category(type);
}

void TimbreEditDelegate::assign_binary_to_psdata(ContainerPtr &container, const QByteArray &bytes)
{
    container->unlock();
    PsAllParameterHandler::assignBinaryToPsData(container.data(), bytes);
}

// Parses a template once per path and keeps the result for the rest of the run, so a file changed
// later is not noticed. Threads asking for the same path wait for the first one, while different
// paths can be parsed side by side because the lock is not held during reading.
std::shared_ptr<const PsAllParameterHandler::ParsedImage>
TimbreEditDelegate::parsed_template(const Category &category, const QString &path)
{
    static std::mutex mutex;
    static std::condition_variable ended;
    static QHash<QString, std::shared_ptr<const PsAllParameterHandler::ParsedImage>> parsed;
    static QSet<QString> underWay;
    {
        // A template being taken apart is waited for, not taken apart a second time beside
        // it: the start's read-ahead and a drum tone's restore share the same two cores.
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait(lock, [&path] { return !underWay.contains(path); });
        const auto found = parsed.constFind(path);
        if (found != parsed.constEnd())
            return *found;
        underWay.insert(path);
    }
    // Runs on leaving the function, also when parsing throws; without it the threads waiting for
    // this path would wait forever. After a failure they wake, find no result, and one of them
    // tries the parsing itself.
    const auto done = qScopeGuard([&path] {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            underWay.remove(path);
        }
        ended.notify_all();
    });
    QFile file(path);
    auto image = PsAllParameterHandler::parseImage(
            category, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    // Declared after the guard above and therefore destroyed before it: the mutex is free again
    // when the guard locks it. The result is also in the map before the path stops being under
    // way, so a woken thread finds it.
    const std::lock_guard<std::mutex> lock(mutex);
    return *parsed.insert(path, std::move(image));
}

void TimbreEditDelegate::assign_template(ContainerPtr &container)
{
    container->unlock();
    const Category category = container->category();
    PsAllParameterHandler::assignParsed(container.data(),
                                        *parsed_template(category, get_temporary_filename(category)));
}

// Looks the category up with find, so one without sets does not gain an empty entry; a known one
// keeps its entry with an empty list.
void TimbreEditDelegate::clear_container(const Category &category)
{
    const auto found = m_containers.find(category);
    if (found != m_containers.end())
        found->second.clear();
}

// Adds a set filled from its category's template. The returned pointer refers to the same set as
// the list, so what a caller such as append_tone changes afterwards is changed in the tone.
TimbreEditDelegate::ContainerPtr TimbreEditDelegate::append_from_image(const Category &category,
                                                                       int psNumber)
{
    ContainerPtr set = ContainerPtr::create(category);
    set->setPsRelationship(set->memType(), psNumber);
    m_containers[category].push_back(set);
    assign_template(set);
    return set;
}

// Here the position among the keyboard numbers is the index itself; getParameter relies on this to
// find the number of a set.
ushort TimbreEditDelegate::indecies_to_num(const Category &, ushort index)
{
    return index;
}

// Starts from the tone template and then points the tone at its timbre by number and type. The
// bank, program and LFO wave values are set to 0 explicitly, so whatever the template holds there
// does not remain.
TimbreEditDelegate::ContainerPtr TimbreEditDelegate::append_tone(uint timbreNumber,
                                                                 uint timbreType)
{
    ContainerPtr tone = append_from_image(PS::TONE, 0);
    tone->setData(timbreNumber, ToneKeyOnTimbreNum, {}, 0, false);
    tone->setData(timbreType, ToneKeyOnTimbreType, {}, 0, false);
    for (uint id : {ToneBankMsb, ToneBankLsb, ToneProgChange, ToneLfoVibWave, ToneLfoLfoWave})
        tone->setData(0u, id, {}, 0, false);
    return tone;
}

// Numbers, wave parameter sets and sizes.

namespace {

// Builds the block address of one reference. With 0 blocks it is empty; otherwise b = 3 gives {3},
// and together with second = 1 it gives {3, 1}.
TimbreEditDelegate::Block referenceBlock(ushort blocks, ushort b, int second)
{
    if (!blocks)
        return {};
    if (second < 0)
        return {b};
    return {b, ushort(second)};
}

} // namespace

// Follows the references down from the tone of the first patch part: each step asks all parents
// found so far for the numbers of their children. Steps must be ordered parent before child,
// because a parent category not read yet has an empty list and would yield no children.
TimbreEditDelegate::NumberMap TimbreEditDelegate::readNumbers(const std::vector<NumberStep> &steps,
                                                              PS::PsKeyboardLink &keyboard)
{
    NumberMap numbers;
    bool ok = false;
    uint tone = keyboard.receiveParameter(PS::PATCH, PatchPartToneNum, 0, 0, {0}, PS::Work, &ok);
    if (!ok)
        tone = firstUserSerial(PS::TONE);
    numbers[PS::TONE] = {ushort(tone)};
    for (const NumberStep &step : steps) {
        const uint top = firstUserSerial(step.child);
        std::vector<unsigned short> found;
        for (unsigned short serial : numbers[step.parent]) {
            const PS::PsAreaInfo area = PS::PsUtility::serialNumberToAreaInfo(step.parent, serial);
            // A step with 0 blocks still makes one pass, for a parameter that is addressed without
            // a block.
            for (ushort b = 0; b < qMax<ushort>(step.blocks, 1); ++b) {
                uint v = keyboard.receiveParameter(step.parent, step.psId, 0, ushort(area.number),
                                                   referenceBlock(step.blocks, b, step.second),
                                                   area.memType, &ok);
                // A reference that could not be read counts as the first user number, so it passes
                // the test below and keeps a place in the list. Numbers below `top` are not user
                // data and are dropped.
                if (!ok)
                    v = top;
                if (v >= top)
                    found.push_back(ushort(v));
            }
        }
        // With `unique`, {905, 901, 905} becomes {901, 905}; otherwise the list keeps the order of
        // reading, repeats included.
        numbers[step.child] = step.unique ? unique(found) : found;
    }
    return numbers;
}

// Replaces the lists of the categories given and leaves the others alone. The sets must already
// exist in matching counts, or applying the numbers throws.
void TimbreEditDelegate::setDataNumbers(const NumberMap &numbers)
{
    for (const auto &entry : numbers)
        m_psNumbers[entry.first] = entry.second;
    set_ps_number_to_container();
}

void TimbreEditDelegate::getDataNumbers()
{
    PS::PsKeyboardLink &keyboard = KeyboardCommunicatorVelk::instance()->blockingLink();
    PS::PsUtility::updateCategoryInfo(PS::TONE, keyboard);
    setDataNumbers(readNumbers(numberSteps(), keyboard));
}

// Keeps the low eight bits only: 60 stays 60, while 300 would come out as 44.
quint8 TimbreEditDelegate::byteOf(const ContainerPtr &set, uint id, ushort block)
{
    return quint8(set->getDataAsPsValue(id, {block}, 0));
}

// Adds to `numbers` without clearing it, so several categories of parents can be gathered in one
// list. Repeats are left in; set_ps_numbers removes them. References below the first user number
// are skipped.
void TimbreEditDelegate::collectReferences(std::vector<uint> &numbers, const ContainerList &sets,
                                           const Category &child, ushort psId, ushort blocks,
                                           int second)
{
    const uint top = firstUserSerial(child);
    for (const ContainerPtr &set : sets)
        for (ushort b = 0; b < qMax<ushort>(blocks, 1); ++b) {
            const uint v = set->getDataAsPsValue(psId, referenceBlock(blocks, b, second), 0);
            if (v >= top)
                numbers.push_back(v);
        }
}

uint TimbreEditDelegate::firstUserSerial(const Category &category)
{
    return UserWaveToneGenerator::firstUserSerial(category);
}

// Gives the sets their keyboard places, the i-th number going to the i-th set of the category. The
// counts are compared before a category is touched, but categories handled earlier have their new
// numbers by the time a later one throws.
void TimbreEditDelegate::set_ps_number_to_container()
{
    for (const auto &entry : m_psNumbers) {
        ContainerList &list = m_containers[entry.first];
        if (list.size() != entry.second.size())
            throw std::out_of_range("ps number not match");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const PS::PsAreaInfo area
                    = PS::PsUtility::serialNumberToAreaInfo(entry.first, entry.second[i]);
            list[i]->setPsRelationship(area.memType, area.number);
        }
    }
}

// Maps each distinct number to its rank in ascending order: {907, 901, 907} gives 901 -> 0 and 907
// -> 1. The rank serves as the position of the set or wave in the tone. The caller's list is left
// sorted and without repeats.
void TimbreEditDelegate::set_ps_numbers(RankMap &numbers, std::vector<uint> &list,
                                        const Category &category)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    std::map<uint, uint> &ranks = numbers[category];
    ranks.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
        ranks[list[i]] = uint(i);
}

// A value that is not in the list gives the list's size, so the result must be compared with it
// before use as an index.
std::size_t TimbreEditDelegate::find_number(const std::vector<uint> &list, uint value)
{
    return std::size_t(std::find(list.begin(), list.end(), value) - list.begin());
}

// Turns the positions given by set_ps_data_containers back into the numbers that the splits refer
// to: with 901 -> 0 and 907 -> 1, the set numbered 1 becomes 907. It expects sets still numbered
// by position, so it is meant to run once per load.
void TimbreEditDelegate::set_wave_psnumber(const std::map<uint, uint> &numbers)
{
    for (const ContainerPtr &set : m_containers[PS::WAVEPARAM])
        for (const auto &entry : numbers)
            if (int(entry.second) == set->psNumber()) {
                set->setPsRelationship(set->memType(), int(entry.first));
                // Leaving at the first match matters: the new number could equal a rank later in
                // the map, and the set would then be renumbered a second time.
                break;
            }
}

// Does nothing if the list already reaches past `waveIndex`. The new set is appended, so wave
// indexes have to come in ascending order from 0 for position and index to agree: with two sets
// present, index 1 is skipped and index 2 adds the third, numbered baseNumber + 2.
void TimbreEditDelegate::set_wave(const WavePlacement &placement, uint baseNumber, uint waveIndex)
{
    ContainerList &list = m_containers[PS::WAVEPARAM];
    if (list.size() > waveIndex)
        return;
    std::shared_ptr<const WaveFileHeader> header;
    // A header the caller already has saves reading the file again; if its path is not among them,
    // the pointer is null and the file is read.
    if (m_knownHeaders)
        header = m_knownHeaders->value(placement.getWaveFilePath());
    if (!header)
        header = WaveFileInfo(placement.getWaveFilePath()).readHeader();
    if (!header)
        return;

    ContainerPtr set = ContainerPtr::create(PS::WAVEPARAM);
    list.push_back(set);
    set->setPsRelationship(set->memType(), int(baseNumber + waveIndex));
    set->unlock();
    // Keys stop at 127: 60 is kept, while 128 and above are stored as 127.
    set->setData(placement.originalKey >= 128 ? 127u : uint(placement.originalKey), WpOriginalKey,
                 {}, 0, false);
    set->setData(uint(placement.pitchKeyCent), WpPitchKeyCent, {}, 0, false);
    set->setData(32u, WpNormalization, {}, 0, false);
    set->setData(3u, WpWaveFormat, {}, 0, false);
    set->setData(uint(header->samplingRate()), WpSamplingRate, {}, 0, false);
    for (ushort b = 0; b < 4; ++b)
        set->setData(1u, WpStartPoint, {b}, 0, false);
    for (ushort b = 0; b < 2; ++b) {
        set->setData(8192u, WpLoopTuneLevel, {b}, 0, false);
        set->setData(0u, WpLoopTuneRate, {b}, 0, false);
    }
    const QList<WaveFileHeader::Loop> &loops = header->loops();
    if (loops.isEmpty()) {
        // Samples have 16 bits, so a frame takes 4 bytes in stereo and 2 in mono: 88200 bytes of
        // stereo are 22050 frames, and both loop points become 22049. Equal points are what
        // wave_loops reads as no loop.
        const uint frames = header->waveDataSize() / (header->channels() == 2 ? 4u : 2u);
        for (ushort b = 0; b < 2; ++b) {
            set->setData(frames - 1, WpLoopTop, {b}, 0, false);
            set->setData(frames - 1, WpLoopEnd, {b}, 0, false);
        }
        return;
    }
    // The set holds two loops; further ones of the file are left out.
    for (int k = 0; k < loops.size() && k < 2; ++k) {
        set->setData(loops[k].start, WpLoopTop, {ushort(k)}, 0, false);
        set->setData(loops[k].end, WpLoopEnd, {ushort(k)}, 0, false);
    }
}

// Goes by the highest index, not by the number of placements: indexes 0, 0 and 2 give 3. An empty
// list gives 1, so a caller for whom no waves is a separate case has to test for it first.
uint TimbreEditDelegate::get_number_of_waves(const std::vector<WavePlacement> &placements)
{
    uint highest = 0;
    for (const WavePlacement &p : placements)
        highest = std::max(highest, uint(p.waveIndex));
    return highest + 1;
}

// Repeats are removed first, so what UserWaveToneGenerator::unique treats as one wave is counted
// once. Sizes already known are used as they are; otherwise the file is examined, and one that is
// unreadable or too long adds nothing.
quint32 TimbreEditDelegate::get_wave_size(const std::vector<WavePlacement> &placements)
{
    quint32 total = 0;
    for (const WavePlacement &p : unique(placements)) {
        if (const qint64 known = p.facts.takenBytes(); known >= 0) {
            total += quint32(known);
            continue;
        }
        const WaveFileInfo info(p.getWaveFilePath());
        if ((info.checkLoadable() & (WaveFileInfo::Unreadable | WaveFileInfo::TooLong)) == 0)
            total += quint32(info.getDataSize());
    }
    return total;
}

std::vector<WavePlacement> TimbreEditDelegate::unique(const std::vector<WavePlacement> &placements)
{
    return UserWaveToneGenerator::unique(placements);
}

// The result is in ascending order, not in the order of first appearance.
std::vector<ushort> TimbreEditDelegate::unique(const std::vector<ushort> &numbers)
{
    std::vector<ushort> out = numbers;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Loading.

int TimbreEditDelegate::load(const QString &path, const std::function<bool()> &accepts)
{
    // Returns 0 on success, 1 for the reader's error 6, 2 for other files that cannot be used and
    // 3 when the temporary waves could not be written. Nothing of the present tone is changed
    // until the file has been read completely.
    const QSharedPointer<nuv::lodge::file::HvkFile> reader
            = nuv::lodge::file::HvkFile::create(type2category());
    if (!reader)
        return 2;
    const auto error = reader->loadFromFile(path);
    if (error != 0)
        return error == 6 ? 1 : 2;
    return load(*reader, accepts);
}

int TimbreEditDelegate::load(const nuv::lodge::file::HvkFile &reader,
                             const std::function<bool()> &accepts)
{
    const Bodies bodies = reader.dataList();
    const QStringList names = reader.waveNames();
    // Copying the pointers is enough to restore the tone later, because set_ps_data_containers
    // creates new sets and does not write into the old ones.
    const ContainerMap previousContainers = m_containers;
    const std::vector<WavePlacement> previousPlacements = m_placements;
    const QList<std::shared_ptr<QFile>> previousTempWavs = m_tempWavs;
    const QString previousFolder = m_heldFolder;
    try {
        // The order counts: the sets must exist before their references can be ranked, and the
        // ranks are needed to find the placements. Checking and asking `accepts` follow while
        // nothing has been written to disk, so a refusal up to there leaves no files to remove.
        set_ps_data_containers(bodies);
        RankMap numbers;
        init_ps_numbers(numbers);
        set_wave_placements(numbers, names);
        if (!loaded_tone_resolves(bodies, names))
            throw std::runtime_error("references do not resolve");
        if (accepts && !accepts())
            throw std::runtime_error("refused by its reader");
        // Done only after the placements are settled, since until here the sets carry their
        // positions as numbers.
        set_wave_psnumber(numbers[PS::WAVEPARAM]);
        create_wavs(bodies);
        set_extend_data(reader.extendData());
        // The tone holds its own waves from now on; the previous ones stay until a clean.
        m_heldFolder = tempWavFolder();
        // The former folder is released only if it really was replaced; otherwise the folder in
        // use would lose its protection from a clean.
        if (m_heldFolder != previousFolder)
            releaseFolder(previousFolder);
    } catch (const std::exception &e) {
        // A file that passes its CRC but was not written by this system, or waves that
        // could not be written: the previous tone stays, with its sets, placements and
        // files.
        qDebug() << "tone: cannot load:" << e.what();
        m_containers = previousContainers;
        m_placements = previousPlacements;
        // True only if this load finished writing its waves and failed afterwards, as in
        // set_extend_data. When writing itself fails, install_temp_wavs has already removed its
        // folder and m_tempWavs is unchanged. The folder must be determined before m_tempWavs is
        // put back below, because its path comes from that list.
        if (m_tempWavs != previousTempWavs && !m_tempWavs.isEmpty()) {
            const QString written = tempWavFolder();
            nuv::lodge::etc::PrivateFolder::clean(written, ToneWaves, {}, true);
            if (written != previousFolder)
                releaseFolder(written);
        }
        m_tempWavs = previousTempWavs;
        m_heldFolder = previousFolder;
        // The exception's type tells a disk problem (3) from a file that does not fit (2).
        return dynamic_cast<const TempWavsNotWritten *>(&e) ? 3 : 2;
    }
    return 0;
}

// Demands that each wave body is used by some placement and that each placement's index has a
// body, a parameter set and a name. Two bodies with placements 0 and 0 fail because wave 1 is
// unused; 0 and 2 fail too. create_wavs relies on this when it indexes its lists by waveIndex.
bool TimbreEditDelegate::loaded_tone_resolves(const Bodies &bodies,
                                              const QStringList &waveNames) const
{
    const std::size_t waves = wave_bodies(bodies).size();
    const auto found = m_containers.find(PS::WAVEPARAM);
    const std::size_t waveParams = found == m_containers.end() ? 0 : found->second.size();
    for (std::size_t n = 0; n < waves; ++n)
        if (std::none_of(m_placements.begin(), m_placements.end(),
                         [n](const WavePlacement &p) { return p.waveIndex == n; }))
            return false;
    for (const WavePlacement &p : m_placements)
        if (p.waveIndex >= waves || p.waveIndex >= waveParams
            || p.waveIndex >= std::size_t(waveNames.size()))
            return false;
    return true;
}

// Builds new sets and numbers them from 0 within each category, in file order, which is what the
// ranks are later matched against. Wave bodies are left out here; wave_bodies collects them.
void TimbreEditDelegate::set_ps_data_containers(const Bodies &bodies)
{
    m_containers.clear();
    for (const auto &body : bodies) {
        if (body.category == PS::WAVEDATA)
            continue;
        ContainerPtr set = ContainerPtr::create(body.category);
        m_containers[body.category].push_back(set);
        assign_binary_to_psdata(set, body.data);
    }
    for (auto &entry : m_containers)
        for (std::size_t i = 0; i < entry.second.size(); ++i)
            entry.second[i]->setPsRelationship(entry.second[i]->memType(), int(i));
}

// The pointers lead into `bodies`, which has to stay alive and unchanged while they are used. A
// body's position in the result is its wave index.
std::vector<const QByteArray *> TimbreEditDelegate::wave_bodies(const Bodies &bodies)
{
    std::vector<const QByteArray *> waves;
    for (const auto &body : bodies)
        if (body.category == PS::WAVEDATA)
            waves.push_back(&body.data);
    return waves;
}

// Counterpart of the loop points written by set_wave: 22049 and 22049 mean no loop, 1000 and 22049
// give one. As unused blocks are skipped, the result holds zero to two loops.
QList<WaveFileHeader::Loop> TimbreEditDelegate::wave_loops(const ContainerPtr &waveParameters)
{
    QList<WaveFileHeader::Loop> loops;
    for (ushort h = 0; h < 2; ++h) {
        const uint top = waveParameters->getDataAsPsValue(WpLoopTop, {h}, 0);
        const uint end = waveParameters->getDataAsPsValue(WpLoopEnd, {h}, 0);
        if (end != top) {
            WaveFileHeader::Loop loop;
            loop.start = top;
            loop.end = end;
            loops.append(loop);
        }
    }
    return loops;
}

namespace {

// The header is written for 16-bit mono at the placement's sampling rate, so that field has to be
// filled in before this is called.
QByteArray monoWav(const QByteArray &samples, const WavePlacement &placement,
                   const QList<WaveFileHeader::Loop> &loops)
{
    return nuv::lodge::file::WavFileHeader::createHeader(uint(samples.size()),
                                                         uint(placement.samplingRate), 16, 1, loops)
            + samples;
}

} // namespace

void TimbreEditDelegate::create_wav(const QByteArray &samples, const WavePlacement &placement,
                                    std::shared_ptr<QFile> &file)
{
    const ContainerPtr waveParameters = m_containers[PS::WAVEPARAM].at(placement.waveIndex);
    if (!file || !file->open(QIODevice::WriteOnly))
        return;
    file->write(monoWav(samples, placement, wave_loops(waveParameters)));
    file->close();
}

// Prepares the contents of all files in memory first and installs them together, so a wave that
// cannot be resolved throws before the disk is touched. File n belongs to wave n, which is why the
// last loop can find a placement's file by its waveIndex.
void TimbreEditDelegate::create_wavs(const Bodies &bodies)
{
    const std::vector<const QByteArray *> waves = wave_bodies(bodies);
    const ContainerList &waveParams = m_containers[PS::WAVEPARAM];
    QList<QPair<QString, QByteArray>> files;
    QList<SampleFacts> written;
    for (std::size_t n = 0; n < waves.size(); ++n) {
        // Several placements may share a wave; the first one found supplies the file's name and
        // sampling rate.
        const auto placement
                = std::find_if(m_placements.begin(), m_placements.end(),
                               [n](const WavePlacement &p) { return p.waveIndex == n; });
        if (placement == m_placements.end())
            throw std::out_of_range("wave without placement");
        files.append(qMakePair(
                temp_wav_name(placement->getName(), int(n + 1)),
                monoWav(*waves[n], *placement, wave_loops(waveParams.at(placement->waveIndex)))));
        written << WaveFileInfo::writtenWavFacts(placement->samplingRate, 1,
                                                 quint64(waves[n]->size()));
    }
    install_temp_wavs(files);
    // What was written is known: the files are not read back.
    for (WavePlacement &p : m_placements)
        p.setWaveFilePath(m_tempWavs.at(p.waveIndex)->fileName(), 1, written.at(p.waveIndex));
}

// Wave number 7 gets the ending _007.wav, so waves of the same name still end up in different
// files.
QString TimbreEditDelegate::temp_wav_name(const QString &name, int number)
{
    using nuv::lodge::etc::AvailableFileName;
    // The number is what tells the copies apart: a long name gives way to it.
    return AvailableFileName::fitToNameLimit(
            AvailableFileName::get(name),
            QStringLiteral("_%1.wav").arg(number, 3, 10, QLatin1Char('0')));
}

QDir TimbreEditDelegate::get_temp_wav_dir()
{
    using nuv::lodge::etc::DirectoryManager;
    const QDir dir(tempWavRoot().filePath(TempWavDirName));
    // The data directory is ensured before the private folder inside it. If either fails the
    // system's temporary folder is returned, which install_temp_wavs recognises by comparing paths
    // and refuses.
    if (DirectoryManager::ensureLocalDataDirectory()
        && DirectoryManager::ensurePrivateDirectory(dir.path()))
        return dir;
    return QDir::temp();
}

void TimbreEditDelegate::install_temp_wavs(const QList<QPair<QString, QByteArray>> &files)
{
    // A folder of their own, beside the previous tone's: the last edit names those until
    // it is written again, so they stay until then (dropReplacedTempWavs). Never into a
    // link's target, which is the user's; nor into the system's temporary folder, which
    // a reboot empties under the last edit.
    const QDir base = get_temp_wav_dir();
    if (base != QDir(tempWavRoot().filePath(TempWavDirName)))
        throw TempWavsNotWritten("no temporary folder");
    HeldFolders &held = heldFolders();
    // Held from making the folder until it is listed; a clean starting in between would otherwise
    // see an unlisted folder and remove it.
    std::unique_lock<std::mutex> lock(held.cleaning);
    QTemporaryDir folder(base.filePath(TempWavFolderTemplate));
    if (!folder.isValid())
        throw TempWavsNotWritten("temporary folder not made");
    {
        const std::lock_guard<std::mutex> listed(held.listing);
        held.folders << folder.path();
    }
    // Once listed, the folder is left alone by a clean, so the lock need not be held while the
    // waves are being written.
    lock.unlock();
    // QTemporaryDir would otherwise delete the folder on leaving this function, even after
    // success. From here on the guard below does the removing, and only on failure.
    folder.setAutoRemove(false);
    auto dropWritten = qScopeGuard([&] {
        nuv::lodge::etc::PrivateFolder::clean(folder.path(), ToneWaves, {}, true);
        releaseFolder(folder.path());
    });
    QList<std::shared_ptr<QFile>> installed;
    for (const auto &entry : files) {
        const QString path = QDir(folder.path()).filePath(entry.first);
        // Whole and on disk before the last edit may name it.
        if (!nuv::lodge::etc::FileReplacement::save(path, entry.second))
            throw TempWavsNotWritten("temporary wave not written");
        installed.append(std::make_shared<QFile>(path));
    }
    // Reached only when every file has been saved. m_tempWavs is replaced after that, so it names
    // either the complete new collection or still the previous one.
    dropWritten.dismiss();
    m_tempWavs = installed;
}

// The waves of a load share one folder, so the first file is enough to name it; without waves the
// path is empty.
QString TimbreEditDelegate::tempWavFolder() const
{
    return m_tempWavs.isEmpty() ? QString()
                                : QFileInfo(m_tempWavs.first()->fileName()).absolutePath();
}

void TimbreEditDelegate::dropReplacedTempWavs(CleanUp when)
{
    dropUnheldTempWavs(false, when);
}

void TimbreEditDelegate::dropUnheldTempWavs(bool removeFolder, CleanUp when)
{
    // Those held when it was asked stay too: a tone that has let its folder go since (its
    // page ended at a quit) leaves it to the last edit that names it.
    if (when == CleanUp::Later) {
        // The list is copied now, but dropUnheld also reads the current one when it runs, so
        // folders of tones opened in the meantime are kept as well.
        nuv::lodge::etc::PrivateFolder::later(
                [removeFolder, heldThen = heldFolders().now()] { dropUnheld(removeFolder, heldThen); });
        return;
    }
    dropUnheld(removeFolder, {});
}


void TimbreEditDelegate::deleteTempWavs(CleanUp when)
{
    // The tone's own folder has to be released before the clean is asked for, or it would count as
    // held and stay. Emptying m_heldFolder at the same time keeps the destructor from releasing it
    // again.
    releaseFolder(std::exchange(m_heldFolder, QString()));
    m_tempWavs.clear();
    dropUnheldTempWavs(true, when);
}

void TimbreEditDelegate::set_wave_names(const QStringList &waveNames)
{
    static const QHash<QString, ConvertChannel> channels = {{QStringLiteral("L"), ConvertLeft},
                                                            {QStringLiteral("R"), ConvertRight},
                                                            {QStringLiteral("M"), ConvertMix},
                                                            {QString(), ConvertMix}};
    for (WavePlacement &p : m_placements) {
        // A name carries its channel after a slash: "Kick/R" gives the name Kick and the right
        // channel, while "Kick" and "Kick/X" both give the mix. An index without a name results in
        // an empty name and the mix.
        const QStringList parts = waveNames.value(p.waveIndex).split(QLatin1Char('/'));
        p.convertChannel = parts.size() < 2 ? ConvertMix : channels.value(parts[1], ConvertMix);
        p.setName(parts.value(0));
    }
}

// Adds one placement for each split whose wave number is ranked and skips the others. With 907
// ranked 1, split 2 referring to 907 gives waveSplitIndex 2 and waveIndex 1. `p` serves as a
// template: what the caller has filled in goes into every placement, and the split's fields are
// overwritten each time round.
void TimbreEditDelegate::place_split_waves(WavePlacement &p, uint position,
                                           const RankMap &numbers)
{
    const ContainerPtr split = m_containers[PS::SPLIT].at(position);
    const std::map<uint, uint> &waveRanks = numbers.at(PS::WAVEPARAM);
    auto byteOf = [&split](uint id, ushort block) {
        return quint8(split->getDataAsPsValue(id, {block}, 0));
    };
    for (ushort j = 0; j < WaveSplits; ++j) {
        const auto found = waveRanks.find(split->getDataAsPsValue(SplitWaveNumber, {j}, 0));
        if (found == waveRanks.end())
            continue;
        p.waveSplitIndex = quint8(j);
        p.waveSplitKeyLow = byteOf(SplitKeyLow, j);
        p.waveSplitKeyHigh = byteOf(SplitKeyHigh, j);
        p.ampOffset = byteOf(SplitAmpOffset, j);
        p.waveIndex = quint8(found->second);
        m_placements.push_back(p);
    }
}

// Needs waveIndex to be set already. An index without a parameter set makes `at` throw, which
// load, when it happens within it, turns into a refusal of the file.
void TimbreEditDelegate::fill_wave_parameters()
{
    const ContainerList &waveParams = m_containers[PS::WAVEPARAM];
    for (WavePlacement &p : m_placements) {
        const ContainerPtr &set = waveParams.at(p.waveIndex);
        p.originalKey = quint8(set->getDataAsPsValue(WpOriginalKey, {}, 0));
        p.pitchKeyCent = quint16(set->getDataAsPsValue(WpPitchKeyCent, {}, 0));
        p.samplingRate = qint32(set->getDataAsPsValue(WpSamplingRate, {}, 0));
    }
}

} // namespace nuv::velk::data
