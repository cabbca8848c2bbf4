#include "ToneEditDelegate.h"

#include "AbstractCommand.h"
#include "DeviceHandler.h"
#include "DrumEditDelegate.h"
#include "HexLayerEditDelegate.h"
#include "HvkFile.h"
#include "KeyboardCommunicatorVelk.h"
#include "MelodyEditDelegate.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "SampleFile.h"
#include "PsUtility.h"
#include "TimbreEditDelegate.h"
#include "UserWaveToneGenerators.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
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

// Connected, and no search has its pair closed: what is queued now goes out.
bool keyboardReachable()
{
    return comm()->isConnected() && !comm()->isReopening() && comm()->deviceHandler()->isOpen();
}

void writeSystem(ushort id, uint value, ushort element = 0)
{
    comm()->sendParameter(PS::SYSTEM, id, value, element, 0, {}, PS::Work);
}

void writeSystem(ushort id, QVector<uint> values)
{
    comm()->sendParameters(PS::SYSTEM, id, values, 0, 0, {}, PS::Work);
}

// The editor's size of `kind`: its command, then the data the keyboard answers.
ToneEditDelegate::SizeResult readSize(PS::PsKeyboardLink &keyboard, uint kind)
{
    keyboard.sendParameter(PS::SYSTEM, SystemEditorCommand, kind, 0, 0, {}, PS::Work);
    bool ok = false;
    const uint value
            = keyboard.receiveParameter(PS::SYSTEM, SystemEditorData, 0, 0, {}, PS::Work, &ok);
    return {quint32(value), ok};
}

ToneEditDelegate::SizeResult readFreeSize(PS::PsKeyboardLink &keyboard)
{
    const ToneEditDelegate::SizeResult maximum
            = readSize(keyboard, ToneEditDelegate::CommandUserAreaMax);
    if (!maximum.second)
        return maximum;
    const ToneEditDelegate::SizeResult used
            = readSize(keyboard, ToneEditDelegate::CommandUserAreaUsed);
    if (!used.second)
        return used;
    if (used.first > maximum.first)
        return {0u, true};
    return {maximum.first - used.first, true};
}

bool readUserHexLayerEnable(PS::PsKeyboardLink &keyboard)
{
    keyboard.sendParameter(PS::SYSTEM, SystemPsCategory, uint(PS::LAYERTONE), 0, 0, {}, PS::Work);
    keyboard.sendParameter(PS::SYSTEM, SystemPsMemory, MemoryUser, 0, 0, {}, PS::Work);
    bool ok = false;
    const uint value
            = keyboard.receiveParameter(PS::SYSTEM, SystemMaxPsNumber, 0, 0, {}, PS::Work, &ok);
    return !ok || value > 1;
}

// The load check's way to the keyboard: a read left unanswered is asked again once; a
// second silence marks the check unanswered, and nothing more is asked for it. Once the
// device pair the check began on has closed, nothing more is asked either: the answers
// of another pair, a search's, say nothing of the load, and the check runs again.
class LoadCheckLink : public PS::PsKeyboardLink
{
public:
    LoadCheckLink(PS::PsKeyboardLink &keyboard, const lodge::midi::DeviceHandler *handler)
        : m_keyboard(keyboard)
        , m_handler(handler)
        , m_pair(handler ? handler->connectionNumber() : 0)
    { }

    bool unanswered() const { return m_unanswered; }
    bool pairLost()
    {
        m_pairLost = m_pairLost
                || (m_handler
                    && (m_handler->connectionNumber() != m_pair
                        || !lodge::comm::AbstractCommand::isConnectionOpen(m_handler)));
        return m_pairLost;
    }

    void sendParameter(PS::Category category, unsigned short parameterId, unsigned int value,
                       unsigned short dataIndex, unsigned short parameterSetNumber,
                       const lodge::sysex::BlockNumber &blockNumber, PS::MemType memType) override
    {
        if (!m_unanswered && !pairLost())
            m_keyboard.sendParameter(category, parameterId, value, dataIndex, parameterSetNumber,
                                     blockNumber, memType);
    }

    unsigned int receiveParameter(PS::Category category, unsigned short parameterId,
                                  unsigned short dataIndex, unsigned short parameterSetNumber,
                                  const lodge::sysex::BlockNumber &blockNumber, PS::MemType memType,
                                  bool *ok) override
    {
        bool answered = false;
        unsigned int value = 0;
        for (int asked = 0; asked < 2 && !answered && !m_unanswered && !pairLost(); ++asked)
            value = m_keyboard.receiveParameter(category, parameterId, dataIndex,
                                                parameterSetNumber, blockNumber, memType,
                                                &answered);
        m_unanswered = !answered && !pairLost();
        if (ok)
            *ok = answered;
        return answered ? value : 0;
    }

private:
    PS::PsKeyboardLink &m_keyboard;
    const lodge::midi::DeviceHandler *m_handler;
    const quint64 m_pair;
    bool m_unanswered = false;
    bool m_pairLost = false;
};

// What the reported load's check found.
struct LoadCheckAnswers
{
    // A read got no answer, asked twice: nothing else found counts.
    bool unanswered = false;
    // The device pair closed or changed during the reads: their silence says nothing of
    // the keyboard.
    bool pairLost = false;
    bool crcMatches = false;
    TimbreEditDelegate::NumberMap numbers;
};

void readLoadCheck(LoadCheckAnswers &answers, PS::PsKeyboardLink &keyboard,
                   const lodge::midi::DeviceHandler *handler, quint32 expected,
                   const std::vector<TimbreEditDelegate::NumberStep> &steps)
{
    LoadCheckLink link(keyboard, handler);
    bool ok = false;
    const uint crc = link.receiveParameter(PS::SYSTEM, SystemEditorData, LoadedFileCrcElement, 0,
                                           {}, PS::Work, &ok);
    answers.crcMatches = ok && quint32(crc) == expected;
    if (answers.crcMatches) {
        PS::PsUtility::updateCategoryInfo(PS::TONE, link);
        answers.numbers = TimbreEditDelegate::readNumbers(steps, link);
    }
    answers.unanswered = link.unanswered();
    answers.pairLost = link.pairLost();
    if (answers.unanswered || answers.pairLost) {
        answers.crcMatches = false;
        answers.numbers.clear();
    }
}

} // namespace

ToneEditDelegate::ToneEditDelegate()
    : QObject(nullptr)
{
}

ToneEditDelegate::~ToneEditDelegate()
{
    // What the owners' ends cancel says nothing to a page going.
    blockSignals(true);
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
    edit({int(category), index, psId, block, element},
         [this, value, category, index, psId, block, element] {
             m_strategy->setParameter(value, category, index, psId, block, element);
         });
}

void ToneEditDelegate::takeWritten(const std::vector<Written> &writes)
{
    if (writes.empty())
        return;
    Q_EMIT edited();
    if (m_editMode == EditNone || !m_strategy)
        return;
    for (const Written &w : writes)
        edit(
                {int(w.category), w.index, w.psId, w.block, w.element},
                [this, w] {
                    m_strategy->setParameter(w.value, w.category, w.index, w.psId, w.block,
                                             w.element);
                },
                true);
}

void ToneEditDelegate::edit(const EditKey &key, std::function<void()> write, bool written)
{
    Edit &made = m_valueEdits[key];
    made.number = ++m_editCount;
    made.write = std::move(write);
    made.writes.reset();
    if (is_enable_sysex()) {
        writeLive(made);
        return;
    }
    if (written)
        return;
    // Local edits (a restore's hundreds of values) queue none.
    m_strategy->setSysExEnabled(false);
    made.write();
}

void ToneEditDelegate::writeLive(Edit &made)
{
    // A write still queued when the page stops being live, or its tone ends, is not sent:
    // the keyboard holds another tone by then, or none of the page's. One the queue drops
    // while the page stays live is written again.
    const auto writes = std::make_shared<LiveWrites>();
    const Ticket live = m_liveEdits.ticket();
    // Counted as out only once it went: one whose pair a search closed under it goes again
    // with the rest once the search has found the keyboard (sendUnheld()).
    KeyboardCommunicatorVelk::SendsWanted wanted(
            [live] { return live.alive(); }, live,
            [this, writes] {
                ++writes->dropped;
                liveWriteDropped();
            },
            [writes] { ++writes->out; });
    m_strategy->setSysExEnabled(true);
    made.write();
    writes->queued = wanted.queued();
    made.writes = writes;
}

void ToneEditDelegate::writeAgain(Resend which)
{
    if (!is_enable_sysex() || !m_strategy)
        return;
    const auto due = [which](const Edit &made) {
        if (!made.writes)
            return which == Resend::Unheld;
        const int out = made.writes->out.load();
        if (which == Resend::Unheld)
            return out < made.writes->queued;
        return made.writes->dropped > 0 && out + made.writes->dropped >= made.writes->queued;
    };
    std::vector<Edit *> order;
    for (auto &entry : m_valueEdits)
        order.push_back(&entry.second);
    std::sort(order.begin(), order.end(),
              [](const Edit *a, const Edit *b) { return a->number < b->number; });
    const auto first = std::find_if(order.begin(), order.end(),
                                    [&due](const Edit *made) { return due(*made); });
    for (auto it = first; it != order.end(); ++it)
        writeLive(**it);
}

void ToneEditDelegate::liveWriteDropped()
{
    // Dropped by a search: written once it has found the keyboard (sendUnheld()).
    if (!keyboardReachable())
        return;
    writeAgain(Resend::Lost);
}

void ToneEditDelegate::sendUnheld()
{
    writeAgain(Resend::Unheld);
}

void ToneEditDelegate::toneWritten(quint64 edits)
{
    m_fileEdits = std::max(m_fileEdits, edits);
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
    const EditMode was = m_editMode;
    if (was == EditWithKeyboard && mode != EditWithKeyboard)
        m_liveEdits.end();
    m_editMode = mode;
    if (was == EditWithKeyboard || mode != EditWithKeyboard)
        return;
    // Live from a load of the tone's file: the keyboard holds what the file does, and
    // gets every edit made since it was written.
    for (auto it = m_valueEdits.begin(); it != m_valueEdits.end();) {
        if (it->second.number <= m_fileEdits) {
            it = m_valueEdits.erase(it);
        } else {
            it->second.writes.reset();
            ++it;
        }
    }
    writeAgain(Resend::Unheld);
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
    adoptTone(type, m_channelMode, makeStrategy(type, m_channelMode));
}

std::shared_ptr<TimbreEditDelegate> ToneEditDelegate::makeStrategy(TimbreType type,
                                                                   ChannelMode mode)
{
    std::shared_ptr<UserWaveToneGenerator> writer;
    TimbreEditDelegate *strategy = nullptr;
    switch (type) {
    case TimbreMelody:
        if (mode == ChannelMono) {
            writer = std::make_shared<UserWaveZtnGenerator>();
            strategy = new MelodyEditDelegate(writer);
        } else if (mode == ChannelStereo) {
            writer = std::make_shared<UserWaveStereoZtnGenerator>();
            strategy = new StereoMelodyEditDelegate(writer);
        }
        break;
    case TimbreDrum:
        writer = std::make_shared<UserWaveZdrGenerator>();
        strategy = new DrumEditDelegate(writer);
        break;
    case TimbreHexLayer:
        writer = std::make_shared<UserWaveZltGenerator>();
        strategy = new HexLayerEditDelegate(writer);
        break;
    }
    if (!strategy)
        return {};
    // An Open's strategy whose tone ended meanwhile is let go by the worker that loaded it.
    return std::shared_ptr<TimbreEditDelegate>(strategy, [](TimbreEditDelegate *s) {
        if (s->thread() == QThread::currentThread())
            delete s;
        else
            s->deleteLater();
    });
}

void ToneEditDelegate::adoptTone(TimbreType type, ChannelMode mode,
                                 std::shared_ptr<TimbreEditDelegate> strategy)
{
    // Another tone: the last one's load wait and check end, and whatever still comes for
    // it is dropped.
    if (m_waitLoadStatus != 0 || m_checking || m_reportUnchecked)
        cancelToWaitLoadCompleted();
    m_edit.end();
    m_liveEdits.end();
    m_valueEdits.clear();
    m_fileEdits = m_editCount;
    m_timbreType = type;
    if (type == TimbreMelody)
        m_channelMode = mode;
    if (!strategy)
        return;
    if (type != TimbreMelody)
        connect(strategy.get(), SIGNAL(instParametersGot(int)), this,
                SLOT(get_inst_parameters(int)));
    m_strategy = std::move(strategy);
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
    return checkChannelMode(*reader);
}

ToneEditDelegate::ChannelMode ToneEditDelegate::checkChannelMode(const nuv::lodge::file::HvkFile &reader)
{
    for (const nuv::lodge::file::ZarnFileBody &body : reader.dataList()) {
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
    // A wait the keyboard's going ended is locked anew.
    if (m_waitLoadStatus == 1
        && (m_checking || m_askingLoaded || comm()->isWaitingLoadCompleted()))
        return;
    // The keyboard reported its load before it went: its check runs again, with no new
    // report to wait for.
    if (m_reportUnchecked && m_strategy) {
        m_waitLoadStatus = 1;
        checkLoadedFile(true);
        return;
    }
    m_reportUnchecked = false;
    // A load awaited since before the keyboard went or was searched anew: its report may
    // have come while no pair was open to hear it. The keyboard tells which file it holds.
    if (m_reportsAtLock && m_strategy) {
        m_waitLoadStatus = 1;
        checkLoadedFile(false);
        return;
    }
    lockAndWait();
}

void ToneEditDelegate::lockAndWait()
{
    if (!m_reportsAtLock)
        m_reportsAtLock = comm()->loadReportsHeard();
    writeSystem(SystemEditorData, {0u, uint(m_timbreType)});
    writeSystem(SystemEditorCommand, CommandLock);
    m_waitLoadStatus = 1;
    // This lock's wait only: the end of one asked before, or of another asker's, is none
    // of its own.
    m_loadWait.end();
    comm()->waitLoadCompleted(
            m_loadWait.ticket(), [this](LoadResult result) { receive_load_completed(result); },
            m_reportsAtLock);
}

void ToneEditDelegate::endLoadCheck()
{
    m_check.end();
    m_askingLoaded = false;
    setChecking(false);
}

void ToneEditDelegate::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit loadCheckRunning(checking);
}

void ToneEditDelegate::cancelToWaitLoadCompleted()
{
    // Cancels this object's wait, and drops its answer.
    m_loadWait.end();
    m_waitLoadStatus = 0;
    m_reportUnchecked = false;
    m_reportsAtLock.reset();
    endLoadCheck();
}

void ToneEditDelegate::keyboardGone()
{
    const bool reported = m_checking || m_reportUnchecked;
    const std::optional<quint64> atLock = m_reportsAtLock;
    cancelToWaitLoadCompleted();
    m_reportUnchecked = reported;
    // Still awaited: a report the keyboard sends once it is back, before it is locked again.
    if (!reported)
        m_reportsAtLock = atLock;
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

bool ToneEditDelegate::storeLiveTone(const Ticket &live, const Ticket &asked,
                                     std::function<void(bool)> stored)
{
    // A store queued while a search has the pair closed never goes, and is not sent again.
    if (!live.alive() || !is_enable_sysex() || !keyboardReachable())
        return false;
    // Its writes: stored once all went out; not, at the first one that did not.
    struct Fate
    {
        std::atomic_int out {0};
        std::atomic_int queued {std::numeric_limits<int>::max()};
        std::atomic_bool told {false};
    };
    const auto fate = std::make_shared<Fate>();
    const auto tell = [fate, asked, stored](bool done) {
        if (!fate->told.exchange(true))
            asked.post([stored, done] { stored(done); });
    };
    const KeyboardCommunicatorVelk::SendsWanted wanted(
            [live, tell] {
                if (live.alive())
                    return true;
                tell(false);
                return false;
            },
            asked, [tell] { tell(false); },
            [fate, tell] {
                if (++fate->out >= fate->queued.load())
                    tell(true);
            },
            [tell] { tell(false); });
    writeTemporary();
    fate->queued = wanted.queued();
    if (fate->out.load() >= fate->queued.load())
        tell(true);
    return true;
}

bool ToneEditDelegate::sizesAskable() const
{
    return m_editMode != EditNone && m_waitLoadStatus != 1;
}

ToneEditDelegate::SizeResult ToneEditDelegate::get_data_size_from_hvk(uint kind)
{
    if (!sizesAskable())
        return {0u, false};
    return readSize(comm()->blockingLink(), kind);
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
    if (!sizesAskable())
        return {0u, false};
    return readFreeSize(comm()->blockingLink());
}

bool ToneEditDelegate::askSize(const Ticket &asked,
                               std::function<SizeResult(PS::PsKeyboardLink &)> read,
                               SizeAnswer answer)
{
    if (!sizesAskable() || !asked.alive())
        return false;
    beginReads(
            asked,
            [read](PS::PsKeyboardLink &keyboard) {
                const SizeResult size = read(keyboard);
                return size.second ? QVariant(size.first) : QVariant();
            },
            [answer](std::optional<QVariant> size) {
                if (!size)
                    answer(std::nullopt);
                else
                    answer(SizeResult {size->toUInt(), size->isValid()});
            });
    return true;
}

bool ToneEditDelegate::askUserDataAreaFreeSize(const Ticket &asked, SizeAnswer answer)
{
    return askSize(asked, readFreeSize, std::move(answer));
}

bool ToneEditDelegate::askDwlAreaMaxSize(const Ticket &asked, SizeAnswer answer)
{
    return askSize(
            asked,
            [](PS::PsKeyboardLink &keyboard) { return readSize(keyboard, CommandDownloadAreaMax); },
            std::move(answer));
}

bool ToneEditDelegate::isUserHexLayerEnable()
{
    return readUserHexLayerEnable(comm()->blockingLink());
}

void ToneEditDelegate::askUserHexLayerEnable(const Ticket &asked, std::function<void(bool)> answer)
{
    if (!asked.alive())
        return;
    beginReads(
            asked,
            [](PS::PsKeyboardLink &keyboard) { return QVariant(readUserHexLayerEnable(keyboard)); },
            [answer](std::optional<QVariant> enabled) {
                answer(!enabled || !enabled->isValid() || enabled->toBool());
            });
}

void ToneEditDelegate::receive_load_completed(
        nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult result)
{
    if (result != nuv::lodge::comm::WaitLoadCompletedCommand::Completed) {
        m_waitLoadStatus = 0;
        return;
    }
    m_reportsAtLock.reset();
    if (!m_strategy) {
        m_waitLoadStatus = 0;
        lockHVK();
        emit loadedFileUnmatched();
        return;
    }
    checkLoadedFile(true);
}

void ToneEditDelegate::checkLoadedFile(bool reported)
{
    // A check cut short asks nothing more: this one's answers are its own.
    m_check.end();
    m_reportUnchecked = false;
    m_askingLoaded = !reported;
    if (reported)
        setChecking(true);
    const quint32 expected = m_strategy->getCRC32();
    const std::vector<TimbreEditDelegate::NumberStep> steps = m_strategy->numberSteps();
    // Written on the communication thread before its finished signal is queued here.
    const auto answers = std::make_shared<LoadCheckAnswers>();
    nuv::lodge::midi::DeviceHandler *handler = comm()->deviceHandler();
    const Ticket check = m_check.ticket();
    // Another tone since: the load reported was not its own.
    const Ticket tone = m_edit.ticket();
    // A load heard after this ask may have come after the keyboard answered it.
    const quint64 heard = comm()->loadReportsHeard();
    beginReads(
            check,
            [answers, expected, steps, handler](PS::PsKeyboardLink &keyboard) {
                readLoadCheck(*answers, keyboard, handler, expected, steps);
                return QVariant(true);
            },
            tone.deliver([this, answers, reported, heard](std::optional<QVariant> ran) {
                m_askingLoaded = false;
                setChecking(false);
                m_waitLoadStatus = 0;
                // Never asked (the queue dropped it, the pair closed or changed): nothing
                // is known of the load, and the keyboard's silence is not among the
                // causes, however often that happens. It is asked again at once, or when
                // the keyboard is back (a search's connection reads first). Each time
                // takes an event of its own (a drop, a close): this never spins.
                const bool unknown = !ran || !ran->isValid() || answers->pairLost;
                if (unknown) {
                    m_reportUnchecked = reported;
                    m_waitLoadStatus = 1;
                    if (keyboardReachable())
                        checkLoadedFile(reported);
                    return;
                }
                // The keyboard loaded again while it was asked: the answers may tell the
                // file before, and the one it holds now is asked of. That report was taken
                // by no one else, this check being its listener.
                if (comm()->loadReportsHeard() != heard) {
                    m_waitLoadStatus = 1;
                    checkLoadedFile(true);
                    return;
                }
                // Asked as the keyboard came back, with no report heard: a file it does
                // not hold, or no answer, is a load still to come.
                if (!reported && !answers->crcMatches) {
                    lockAndWait();
                    return;
                }
                if (!reported)
                    m_reportsAtLock.reset();
                if (answers->unanswered) {
                    lockHVK();
                    emit keyboardNotResponding();
                    return;
                }
                if (!answers->crcMatches) {
                    lockHVK();
                    emit loadedFileUnmatched();
                    return;
                }
                try {
                    m_strategy->setDataNumbers(answers->numbers);
                    // Live from here: a load the keyboard makes over the tone ends it.
                    connect(comm(), &KeyboardCommunicatorVelk::loadReported, this,
                            &ToneEditDelegate::loadReportedWhileLive, Qt::UniqueConnection);
                    emit loadCompleted();
                } catch (const std::out_of_range &) {
                    lockHVK();
                    emit loadInvalid();
                }
            }));
}

void ToneEditDelegate::loadReportedWhileLive()
{
    if (m_editMode != EditWithKeyboard || m_waitLoadStatus != 0 || !m_strategy)
        return;
    // The keyboard holds another file now, or this tone at other numbers: nothing reaches
    // it until the check has told which.
    setEditMode(EditLocal);
    emit liveLoadReplaced();
    m_reportsAtLock.reset();
    m_waitLoadStatus = 1;
    checkLoadedFile(true);
}

void ToneEditDelegate::beginReads(const Ticket &asked, KeyboardCommunicatorVelk::ReadsWork work,
                                  std::function<void(std::optional<QVariant>)> done)
{
    // Every answer of the keyboard reaches this object here: only while the owner it was
    // asked for lasts. That owner's end ends the reads, and drops what they still bring.
    const QWeakPointer<nuv::lodge::comm::AbstractCommand> reads
            = comm()->beginReads(std::move(work), asked, std::move(done));
    asked.cancelOnEnd([reads] {
        if (KeyboardCommunicatorVelk *c = comm())
            c->endReads(reads);
    });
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

void ToneEditDelegate::setWavePlacements(const std::vector<WavePlacement> &placements,
                                         const TimbreEditDelegate::KnownHeaders &known)
{
    if (m_strategy)
        m_strategy->setWavePlacements(placements, known);
}

std::vector<WavePlacement> ToneEditDelegate::getWavePlacements() const
{
    return m_strategy ? m_strategy->getWavePlacements() : std::vector<WavePlacement>();
}

void ToneEditDelegate::setToneName(const QString &name)
{
    if (!m_strategy)
        return;
    edit({-1, 0, 0, {}, 0}, [this, name] { m_strategy->setToneName(name); });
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

TimbreEditDelegate::SaveTask ToneEditDelegate::saveTask()
{
    if (!m_strategy)
        return [](const QString &, const std::function<bool()> &) { return SaveNoData; };
    return m_strategy->saveTask();
}

int ToneEditDelegate::load(const QString &path, const std::function<bool()> &accepts)
{
    return m_strategy ? m_strategy->load(path, accepts) : 2;
}

int ToneEditDelegate::load(const nuv::lodge::file::HvkFile &reader,
                           const std::function<bool()> &accepts)
{
    return m_strategy ? m_strategy->load(reader, accepts) : 2;
}

QSharedPointer<nuv::lodge::file::HvkFile>
ToneEditDelegate::readToneFile(TimbreType type, const QString &path, int &result)
{
    QSharedPointer<nuv::lodge::file::HvkFile> reader
            = nuv::lodge::file::HvkFile::create(TimbreEditDelegate::categoryOf(type));
    result = 2;
    if (!reader)
        return {};
    SampleFile::aboutToTouch(path);
    const auto error = reader->loadFromFile(path);
    if (error != 0) {
        // A read the file system failed (a share gone away), not a FIFO or a device at
        // the name, which the open refuses as no regular file (EINVAL).
        const bool readFailed = error == nuv::lodge::file::AbstractFile::Error::ReadError && errno != EINVAL;
        result = error == 6 ? 1 : readFailed ? 4 : 2;
        return {};
    }
    result = 0;
    return reader;
}

void ToneEditDelegate::deleteTempWavs()
{
    if (m_strategy)
        m_strategy->deleteTempWavs();
}

void ToneEditDelegate::dropReplacedTempWavs(TimbreEditDelegate::CleanUp when)
{
    if (m_strategy)
        m_strategy->dropReplacedTempWavs(when);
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

} // namespace nuv::velk::data
