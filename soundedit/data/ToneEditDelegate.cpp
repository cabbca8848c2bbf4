#include "ToneEditDelegate.h"

#include "DrumEditDelegate.h"
#include "HexLayerEditDelegate.h"
#include "HvkFile.h"
#include "KeyboardCommunicatorVelk.h"
#include "MelodyEditDelegate.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "TimbreEditDelegate.h"
#include "UserWaveToneGenerators.h"

#include <stdexcept>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::comm::KeyboardCommunicatorVelk;

namespace {

enum SystemParameter : ushort {
    SystemPsCategory = 167, // SYSTEM_PS_CATEGORY
    SystemPsMemory = 168, // SYSTEM_PS_MEMORY
    SystemMaxPsNumber = 182, // SYSTEM_MAX_PS_NUMBER
    SystemEditorCommand = 206, // SYSTEM_EDITOR_COMMAND
    SystemEditorData = 207, // SYSTEM_EDITOR_DATA
};

constexpr ushort MelodyDcoNumber = 1; // MELODY_DCO_NUMBER
constexpr ushort LoadedFileCrcElement = 9;
constexpr uint MemoryUser = 1;

KeyboardCommunicatorVelk *comm()
{
    return KeyboardCommunicatorVelk::instance();
}

void writeSystem(ushort id, uint value, ushort element = 0)
{
    comm()->sendParameter(PS::SYSTEM, id, value, element, 0, {}, PS::Work);
}

void writeSystem(ushort id, QVector<uint> values)
{
    comm()->sendParameters(PS::SYSTEM, id, values, 0, 0, {}, PS::Work);
}

uint readSystem(ushort id, ushort element, bool *ok)
{
    return comm()->receiveParameter(PS::SYSTEM, id, element, 0, {}, PS::Work, ok);
}

} // namespace

ToneEditDelegate::ToneEditDelegate()
    : QObject(nullptr)
{
}

ToneEditDelegate::~ToneEditDelegate()
{
    disconnectLoadReport();
    m_strategy.reset();
}

// Parameter access.

void ToneEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                    ushort psId, const Block &block, uchar element)
{
    // Every control's change passes here, the ones set in silence behind a knob too.
    Q_EMIT edited();
    if (m_editMode == EditNone || !m_strategy)
        return;
    m_strategy->setSysExEnabled(is_enable_sysex());
    m_strategy->setParameter(value, category, index, psId, block, element);
}

void ToneEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                    ushort psId)
{
    setParameter(value, category, index, psId, Block(), 0);
}

void ToneEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                    ushort psId, const Block &block)
{
    setParameter(value, category, index, psId, block, 0);
}

void ToneEditDelegate::setParameter(uint value, const Category &category, ushort index,
                                    ushort psId, uchar element)
{
    setParameter(value, category, index, psId, Block(), element);
}

bool ToneEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                    ushort psId, const Block &block, uchar element,
                                    bool fromKeyboard)
{
    if (!m_strategy)
        return false;
    return m_strategy->getParameter(value, category, index, psId, block, element,
                                    fromKeyboard && is_enable_sysex());
}

bool ToneEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                    ushort psId, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, Block(), 0, fromKeyboard);
}

bool ToneEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                    ushort psId, const Block &block, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, block, 0, fromKeyboard);
}

bool ToneEditDelegate::getParameter(uint &value, const Category &category, ushort index,
                                    ushort psId, uchar element, bool fromKeyboard)
{
    return getParameter(value, category, index, psId, Block(), element, fromKeyboard);
}

bool ToneEditDelegate::is_enable_sysex()
{
    return m_editMode == EditWithKeyboard && m_waitLoadStatus == 0;
}

// Modes and tone type.

void ToneEditDelegate::setEditMode(const EditMode &mode)
{
    m_editMode = mode;
}

ToneEditDelegate::EditMode ToneEditDelegate::getEditMode()
{
    return m_editMode;
}

int ToneEditDelegate::getWaitLoadStatus()
{
    return m_waitLoadStatus;
}

void ToneEditDelegate::setTimbreType(const TimbreType &type)
{
    m_timbreType = type;
    std::shared_ptr<UserWaveToneGenerator> writer;
    std::shared_ptr<TimbreEditDelegate> strategy;
    switch (type) {
    case TimbreMelody:
        if (m_channelMode == ChannelMono) {
            writer = std::make_shared<UserWaveZtnGenerator>();
            strategy = std::make_shared<MelodyEditDelegate>(writer);
        } else if (m_channelMode == ChannelStereo) {
            writer = std::make_shared<UserWaveStereoZtnGenerator>();
            strategy = std::make_shared<StereoMelodyEditDelegate>(writer);
        }
        break;
    case TimbreDrum:
        writer = std::make_shared<UserWaveZdrGenerator>();
        strategy = std::make_shared<DrumEditDelegate>(writer);
        break;
    case TimbreHexLayer:
        writer = std::make_shared<UserWaveZltGenerator>();
        strategy = std::make_shared<HexLayerEditDelegate>(writer);
        break;
    }
    if (!strategy)
        return;
    if (type != TimbreMelody)
        connect(strategy.get(), SIGNAL(instParametersGot(int)), this,
                SLOT(get_inst_parameters(int)));
    m_strategy = strategy;
}

void ToneEditDelegate::setChannelMode(const ChannelMode &mode)
{
    if (m_timbreType != TimbreMelody || mode == m_channelMode)
        return;
    m_channelMode = mode;
    setTimbreType(TimbreMelody);
}

ToneEditDelegate::ChannelMode ToneEditDelegate::getChannelMode()
{
    if (m_timbreType != TimbreMelody || !m_strategy)
        return ChannelMono;
    uint value = 0;
    if (!m_strategy->getParameter(value, PS::MELODY, 0, MelodyDcoNumber, false))
        return m_channelMode;
    return ChannelMode(value + 1);
}

ToneEditDelegate::ChannelMode ToneEditDelegate::checkChannelMode(const QString &path)
{
    const QSharedPointer<nuv::lodge::file::HvkFile> reader
            = nuv::lodge::file::HvkFile::create(PS::MELODY);
    if (!reader || reader->loadFromFile(path) != 0)
        return ChannelMono;
    for (const nuv::lodge::file::ZarnFileBody &body : reader->dataList()) {
        if (body.category != PS::MELODY)
            continue;
        PsDataContainer melody(PS::MELODY);
        melody.unlock();
        PsAllParameterHandler::assignBinaryToPsData(&melody, body.data);
        return ChannelMode(melody.getDataAsPsValue(MelodyDcoNumber, {}, 0) + 1);
    }
    return ChannelMono;
}

// Keyboard editor exchanges.

void ToneEditDelegate::send_command_for_temporary_data(uint command)
{
    const uint serial
            = TimbreEditDelegate::firstUserSerial(PS::TONE) + (m_strategy ? m_strategy->getToneNumber() : 0u);
    writeSystem(SystemEditorData, {0u, serial});
    writeSystem(SystemEditorCommand, command);
}

void ToneEditDelegate::lockHVK()
{
    if (m_waitLoadStatus == 1)
        return;
    writeSystem(SystemEditorData, {0u, uint(m_timbreType)});
    writeSystem(SystemEditorCommand, CommandLock);
    m_waitLoadStatus = 1;
    connect(comm(), SIGNAL(loadCompleted(nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult)),
            this,
            SLOT(receive_load_completed(nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult)),
            Qt::UniqueConnection);
    comm()->waitLoadCompleted();
}

void ToneEditDelegate::disconnectLoadReport()
{
    if (KeyboardCommunicatorVelk *c = comm())
        disconnect(c, SIGNAL(loadCompleted(nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult)),
                   this,
                   SLOT(receive_load_completed(
                           nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult)));
}

void ToneEditDelegate::cancelToWaitLoadCompleted()
{
    disconnectLoadReport();
    comm()->cancelToWaitLoadCompleted();
    m_waitLoadStatus = 0;
}

void ToneEditDelegate::unlockHVK()
{
    cancelToWaitLoadCompleted();
    writeSystem(SystemEditorData, 1u);
    writeSystem(SystemEditorCommand, CommandLock);
}

void ToneEditDelegate::writeTemporary()
{
    send_command_for_temporary_data(CommandStore);
}

ToneEditDelegate::SizeResult ToneEditDelegate::get_data_size_from_hvk(uint kind)
{
    m_sizeNotExecuted = false;
    if (m_editMode == EditNone || m_waitLoadStatus == 1)
        return {0u, false};
    writeSystem(SystemEditorCommand, kind);
    bool ok = false;
    const uint value = readSystem(SystemEditorData, 0, &ok);
    m_sizeNotExecuted = !ok && comm()->lastReadNotExecuted();
    if (ok)
        m_silentAt.reset();
    else if (!m_sizeNotExecuted)
        m_silentAt = comm()->keyboardMessages();
    return {quint32(value), ok};
}

bool ToneEditDelegate::keyboardSilent() const
{
    return m_silentAt && *m_silentAt == comm()->keyboardMessages();
}

ToneEditDelegate::SizeResult ToneEditDelegate::getUserDataAreaMaxSize()
{
    return get_data_size_from_hvk(CommandUserAreaMax);
}

ToneEditDelegate::SizeResult ToneEditDelegate::getDwlAreaMaxSize()
{
    return get_data_size_from_hvk(CommandDownloadAreaMax);
}

ToneEditDelegate::SizeResult ToneEditDelegate::getUserDataAreaFreeSize()
{
    const SizeResult maximum = get_data_size_from_hvk(CommandUserAreaMax);
    if (!maximum.second)
        return maximum;
    const SizeResult used = get_data_size_from_hvk(CommandUserAreaUsed);
    if (!used.second)
        return used;
    if (used.first > maximum.first)
        return {0u, true};
    return {maximum.first - used.first, true};
}

bool ToneEditDelegate::isUserHexLayerEnable()
{
    writeSystem(SystemPsCategory, uint(PS::LAYERTONE));
    writeSystem(SystemPsMemory, MemoryUser);
    bool ok = false;
    const uint value = readSystem(SystemMaxPsNumber, 0, &ok);
    return !ok || value > 1;
}

bool ToneEditDelegate::is_loaded_file_valid()
{
    if (!m_strategy)
        return false;
    const uint expected = m_strategy->getCRC32();
    bool ok = false;
    uint reported = 0;
    const auto outcome = KeyboardCommunicatorVelk::askAgainWhileBusy([&] {
        reported = readSystem(SystemEditorData, LoadedFileCrcElement, &ok);
        return ok ? nuv::lodge::comm::CommandErrorCode::NoError : comm()->lastReadError();
    });
    if (outcome == nuv::lodge::comm::CommandErrorCode::NotExecuted)
        throw TimbreEditDelegate::KeyboardBusy();
    return ok && quint32(reported) == quint32(expected);
}

void ToneEditDelegate::receive_load_completed(
        nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult result)
{
    // The late report of a wait that was canceled before this lock began.
    if (comm()->isWaitingLoadCompleted())
        return;
    disconnectLoadReport();
    m_waitLoadStatus = 0;
    if (result != nuv::lodge::comm::WaitLoadCompletedCommand::Completed)
        return;
    try {
        if (is_loaded_file_valid()) {
            m_strategy->getDataNumbers();
            emit loadCompleted();
        } else {
            lockHVK();
            emit loadedFileUnmatched();
        }
    } catch (const std::out_of_range &) {
        lockHVK();
        emit loadInvalid();
    } catch (const TimbreEditDelegate::KeyboardBusy &) {
        // Nothing is known of what the keyboard loaded: it waits for the load again.
        lockHVK();
        emit loadCheckBusy();
    }
}

void ToneEditDelegate::get_inst_parameters(int key)
{
    emit instParametersGot(key);
}

// Forwarders.

quint64 ToneEditDelegate::getDataSize(const std::vector<WavePlacement> &placements)
{
    return m_strategy ? m_strategy->getDataSize(placements) : 0;
}

void ToneEditDelegate::setWavePlacements(const std::vector<WavePlacement> &placements)
{
    if (m_strategy)
        m_strategy->setWavePlacements(placements);
}

std::vector<WavePlacement> ToneEditDelegate::getWavePlacements() const
{
    return m_strategy ? m_strategy->getWavePlacements() : std::vector<WavePlacement>();
}

void ToneEditDelegate::setToneName(const QString &name)
{
    if (!m_strategy)
        return;
    m_strategy->setSysExEnabled(is_enable_sysex());
    m_strategy->setToneName(name);
}

void ToneEditDelegate::reset()
{
    if (m_strategy)
        m_strategy->reset();
}

SaveResult ToneEditDelegate::save(const QString &path)
{
    return m_strategy ? m_strategy->save(path) : SaveNoData;
}

int ToneEditDelegate::load(const QString &path, const std::function<bool()> &accepts)
{
    return m_strategy ? m_strategy->load(path, accepts) : 2;
}

void ToneEditDelegate::deleteTempWavs()
{
    if (m_strategy)
        m_strategy->deleteTempWavs();
}

void ToneEditDelegate::dropReplacedTempWavs()
{
    if (m_strategy)
        m_strategy->dropReplacedTempWavs();
}

bool ToneEditDelegate::getBaseDrum()
{
    return m_strategy && m_strategy->getBaseDrum();
}

void ToneEditDelegate::resetInstParameters(uchar key)
{
    if (m_strategy)
        m_strategy->resetInstParameters(key);
}

void ToneEditDelegate::copyInstParameters(uchar from, uchar to, unsigned long value)
{
    if (m_strategy)
        m_strategy->copyInstParameters(from, to, value);
}

bool ToneEditDelegate::isInstAssigned(uchar key)
{
    return m_strategy && m_strategy->isInstAssigned(key);
}

void ToneEditDelegate::get_data_numbers()
{
    if (m_strategy)
        m_strategy->getDataNumbers();
}

} // namespace nuv::velk::data
