/*
 * Turns requests for parameters, channel messages and bulk data into commands on a queue that the
 * communication thread works through. Writes append their command and return. Blocking reads and
 * bulk transfers go through executeBlocking(), which waits for the result and notes, per thread,
 * whether the command started; a caller has to ask for that note before its next blocking call.
 * Load waits are remembered as weak references, so that blocking calls can be refused while one is
 * pending and an unplug or the destructor can cancel them. The count of load reports is shared
 * with the device handler's watch and with each wait.
 */
#include "KeyboardCommunicatorVelk.h"

#include "AbstractCommand.h"
#include "BulkReceiveCommand.h"
#include "BulkSendCommand.h"
#include "CommunicationThread.h"
#include "DeviceHandler.h"
#include "FinishWaiter.h"
#include "GenericChecker.h"
#include "IndividualParameterMessage.h"
#include "KeyboardLinkAdapter.h"
#include "MidiClient.h"
#include "ParameterCommands.h"
#include "PsUtility.h"
#include "SystemParameterCommand.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <utility>

namespace nuv::velk::comm {

using lodge::comm::AbstractCommand;
using lodge::comm::SystemParameterCommand;
using lodge::comm::WaitLoadCompletedCommand;

namespace {
// Blocking calls come from the GUI thread, and may come from any thread but the worker.
thread_local bool t_lastReadNotExecuted = false;
} // namespace

KeyboardCommunicatorVelk *KeyboardCommunicatorVelk::instance()
{
    // The cast gives null when the instance it is handed is of another class.
    return qobject_cast<KeyboardCommunicatorVelk *>(
            instanceOr([] { return new KeyboardCommunicatorVelk(QCoreApplication::instance()); }));
}

KeyboardCommunicatorVelk::KeyboardCommunicatorVelk(QObject *parent)
    : BaseKeyboardCommunicator(parent)
    , m_loadReports(std::make_shared<std::atomic<quint64>>(0))
    , m_link(new KeyboardLinkAdapter(this))
{
    deviceHandler()->setArrivalWatch([this, reports = m_loadReports](const QByteArray &msg) {
        if (WaitLoadCompletedCommand::isLoadCompletedMessage(msg)) {
            // The count goes up before the signal, so a receiver that asks loadReportsHeard()
            // finds this report already in it.
            reports->fetch_add(1);
            Q_EMIT loadReported();
        }
    });
    qRegisterMetaType<WaitLoadCompletedCommand::LoadResult>(
            "nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult");
    // Queued from the MIDI service's thread: the load waits are this thread's, and the
    // communication thread may be deleting one of them meanwhile.
    connect(lodge::midi::MidiClient::client(), SIGNAL(disconnected()), this,
            SLOT(cancelLoadWaitsOnUnplug()));
    // Handed out as a raw pointer while m_link keeps the ownership, so the destructor has to take
    // it back.
    PS::PsUtility::setKeyboardLink(m_link.get());
}

KeyboardCommunicatorVelk::~KeyboardCommunicatorVelk()
{
    // Taken away under the input's lock: no report is told to this object as it goes.
    deviceHandler()->setArrivalWatch({});
    // The base waits for the running command; a load wait would otherwise hold it for
    // as long as the keyboard stays silent.
    cancelToWaitLoadCompleted();
    // Compared first, because another link may have been set since; that one is left in place.
    if (PS::PsUtility::keyboardLink() == m_link.get())
        PS::PsUtility::setKeyboardLink(nullptr);
}

// Raw and channel messages.

void KeyboardCommunicatorVelk::sendMidiMessage(QByteArray message)
{
    commandQueue().append(
            QSharedPointer<AbstractCommand>(new MidiOutCommand(deviceHandler(), message, nullptr)),
            CommandQueue::Normal);
}

QByteArray KeyboardCommunicatorVelk::cc(int part, int number, int value)
{
    QByteArray bytes;
    // The channel is added to the status byte without a check: part 2, number 64, value 127 gives
    // B2 40 7F, but part 16 would give C0, a different kind of message. Callers clamp first, as
    // sendCc() does.
    bytes.append(static_cast<char>(0xB0 + part));
    bytes.append(static_cast<char>(number));
    bytes.append(static_cast<char>(value));
    return bytes;
}

int KeyboardCommunicatorVelk::checkPart(int part)
{
    // An outside part is moved to the nearest channel, not refused: 16 becomes 15 and -1 becomes
    // 0, and the message still goes out.
    return std::clamp(part, 0, 15);
}

int KeyboardCommunicatorVelk::checkCcNumber(int number)
{
    return std::clamp(number, 0, 127);
}

int KeyboardCommunicatorVelk::check7bitValue(int value, int defaultValue)
{
    // A negative value asks for the default: with a default of 127, -1 gives 127, 0 stays 0 and
    // 200 is cut to 127. The default itself is not raised to 0, so it must not be negative.
    if (value < 0)
        value = defaultValue;
    return std::min(value, 127);
}

void KeyboardCommunicatorVelk::sendCc(int part, int number, int value, int defaultValue)
{
    sendMidiMessage(
            cc(checkPart(part), checkCcNumber(number), check7bitValue(value, defaultValue)));
}

void KeyboardCommunicatorVelk::sendAllSoundOff(int part)
{
    sendCc(part, 120, 0, 0);
}

void KeyboardCommunicatorVelk::sendResetAllController(int part)
{
    sendCc(part, 121, 0, 0);
}

void KeyboardCommunicatorVelk::sendHold1(int part, int value)
{
    sendCc(part, 64, value, 0);
}

void KeyboardCommunicatorVelk::sendSoft(int part, int value)
{
    sendCc(part, 67, value, 0);
}

void KeyboardCommunicatorVelk::sendSostenuto(int part, int value)
{
    sendCc(part, 66, value, 0);
}

void KeyboardCommunicatorVelk::sendModulation(int part, int value)
{
    sendCc(part, 1, value, 0);
}

void KeyboardCommunicatorVelk::sendExpression(int part, int value)
{
    // The default is 127, unlike the 0 of the pedals and modulation: a negative value means full
    // expression, not silence.
    sendCc(part, 11, value, 127);
}

void KeyboardCommunicatorVelk::sendBender(int part, int msb, int lsb)
{
    // One negative byte replaces both, so that a centre half is not mixed with a given one. The
    // pair stands for 64 * 128 + 0 = 8192, the middle of the 14-bit range, where the pitch is not
    // bent.
    if (msb < 0 || lsb < 0) {
        lsb = 0;
        msb = 64;
    }
    QByteArray bytes;
    bytes.append(static_cast<char>(0xE0 + checkPart(part)));
    // The low byte goes before the high one, as pitch bend messages require: the centre on part 0
    // is E0 00 40.
    bytes.append(static_cast<char>(std::min(lsb, 127)));
    bytes.append(static_cast<char>(std::min(msb, 127)));
    sendMidiMessage(bytes);
}

void KeyboardCommunicatorVelk::resetCc(int part, int controller)
{
    // The pedals and modulation go back to 0 and expression to 127, the same values their send
    // methods use as defaults. For other controllers nothing is sent.
    switch (controller) {
    case 1:
    case 64:
    case 66:
    case 67:
        sendCc(part, controller, 0, 0);
        break;
    case 11:
        sendCc(part, controller, 127, 127);
        break;
    default:
        break;
    }
}

// Parameter writes.

void KeyboardCommunicatorVelk::sendParameter(PS::Category category, unsigned short id,
                                             unsigned int value, unsigned short dataIndex,
                                             unsigned short parameterSetNumber,
                                             QVector<unsigned short> blockNumbers,
                                             PS::MemType memType)
{
    QVector<unsigned int> values {value};
    sendParameters(category, id, values, dataIndex, parameterSetNumber, blockNumbers, memType);
}

void KeyboardCommunicatorVelk::sendParameters(PS::Category category, unsigned short id,
                                              QVector<unsigned int> &values,
                                              unsigned short dataIndex,
                                              unsigned short parameterSetNumber,
                                              QVector<unsigned short> blockNumbers,
                                              PS::MemType memType)
{
    lodge::sysex::IPSEncoder encoder(category, memType);
    encoder.setBlockNumber(blockNumbers);
    encoder.setData(values);
    encoder.setDataIndex(dataIndex);
    encoder.setParameterID(id);
    encoder.setParameterSetNumber(parameterSetNumber);
    sendParameterInternal(encoder);
}

namespace {
// One scope per thread: a SendsWanted affects the writes queued from its own thread and no others.
// With none alive the functions are empty.
thread_local KeyboardCommunicatorVelk::SendsWanted::Scope t_sendsWanted;
}

// Puts the new scope in place and keeps the former one in m_previous. When two are nested, a write
// is governed by the inner one alone, and its count starts from 0.
KeyboardCommunicatorVelk::SendsWanted::SendsWanted(std::function<bool()> wanted,
                                                   lodge::etc::Owner::Ticket owner,
                                                   std::function<void()> dropped,
                                                   std::function<void()> sent,
                                                   std::function<void()> lost)
    : m_previous(std::exchange(t_sendsWanted,
                               Scope {std::move(wanted), std::move(owner), std::move(dropped),
                                      std::move(sent), std::move(lost), 0}))
{ }

KeyboardCommunicatorVelk::SendsWanted::~SendsWanted()
{
    // Brings back the outer scope with the count it had, so writes made under the inner one are
    // not added to it. Objects must therefore end in the reverse order of their making, on the
    // thread that made them; plain local variables do.
    t_sendsWanted = std::move(m_previous);
}

int KeyboardCommunicatorVelk::SendsWanted::queued() const
{
    // Reads the thread's current scope, not this object's own data. Ask on the thread that made
    // the object and while no inner one is alive, or the count is another's.
    return t_sendsWanted.queued;
}

void KeyboardCommunicatorVelk::sendParameterInternal(lodge::sysex::IPSEncoder &encoder)
{
    // The command may end after the SendsWanted is gone, and on another thread, where
    // t_sendsWanted is a different variable. The lambdas below therefore capture copies of the
    // ticket and the functions instead of reading the scope when they are called.
    auto *command = new IpsExecuteCommand(deviceHandler(), encoder, nullptr);
    command->setWanted(t_sendsWanted.wanted);
    command->setSent(t_sendsWanted.sent);
    // Dropped or lost where the queue finds it so, on whichever thread.
    if (t_sendsWanted.owner.alive() && t_sendsWanted.dropped)
        connect(command, &AbstractCommand::discarded,
                [owner = t_sendsWanted.owner, dropped = t_sendsWanted.dropped] {
                    owner.post(dropped);
                });
    if (t_sendsWanted.owner.alive() && t_sendsWanted.lost)
        connect(command, &IpsExecuteCommand::undelivered,
                [owner = t_sendsWanted.owner, lost = t_sendsWanted.lost] { owner.post(lost); });
    // Counts writes handed to the queue, whatever becomes of them: one later refused, dropped or
    // lost stays in the count.
    ++t_sendsWanted.queued;
    commandQueue().append(QSharedPointer<AbstractCommand>(command), CommandQueue::Normal);
}

// Parameter reads.

bool KeyboardCommunicatorVelk::lastReadNotExecuted()
{
    return t_lastReadNotExecuted;
}

CommandErrorCode::T KeyboardCommunicatorVelk::lastReadError()
{
    // Meaningful only after a failed call. A successful one leaves the flag false, so this would
    // answer CommunicationError although nothing went wrong.
    return t_lastReadNotExecuted ? CommandErrorCode::NotExecuted
                                 : CommandErrorCode::CommunicationError;
}

void KeyboardCommunicatorVelk::setLastReadNotExecuted(bool notExecuted)
{
    t_lastReadNotExecuted = notExecuted;
}

bool KeyboardCommunicatorVelk::neverStarted(const AbstractCommand &command)
{
    // Read once for both tests: a command discarded between two readings could fail each of them.
    // One still queued without the cancel flag, as when its pair closed, gives false and so counts
    // as a communication error.
    const AbstractCommand::RunState state = command.runState();
    return state == AbstractCommand::RunState::Discarded
            || (state == AbstractCommand::RunState::Queued && command.isCanceledFlagSet());
}

bool KeyboardCommunicatorVelk::executeBlocking(const QSharedPointer<AbstractCommand> &command,
                                               CommandQueue::Priority priority, QVariant *result)
{
    // Cleared before the checks, so that the early returns below count as communication errors
    // unless they set it again, and an older call's answer does not linger.
    setLastReadNotExecuted(false);
    // On the worker the call would wait for a command that can only run after it.
    if (QThread::currentThread() == communicationThread())
        return false;
    if (!AbstractCommand::isConnectionOpen(deviceHandler()))
        return false;
    // A load wait holds the worker until the keyboard reports; a read behind it would
    // block its caller for as long. Nothing is asked of the keyboard: not executed.
    if (isWaitingLoadCompleted()) {
        setLastReadNotExecuted(true);
        return false;
    }
    // From the call's start: behind other work the caller would wait for all of it.
    lodge::comm::QueuedWaitBound bound(commandQueue());
    countWait();
    // The waiter lives as long as the command can still report into it, even when
    // this call has given up.
    QSharedPointer<FinishWaiter> waiter(new FinishWaiter(nullptr));
    // The direct connection is needed: the calling thread is about to block, so a delivery queued
    // to it would not arrive while wait() runs. With the command as context, the connection and
    // its hold on the waiter end with the command.
    connect(
            command.data(), qOverload<QVariant>(&AbstractCommand::finished), command.data(),
            [waiter](QVariant value) { waiter->finishSlot(value); }, Qt::DirectConnection);
    command->setAwaited();
    // Appended only after the connection is made, since the communication thread may take and
    // finish the command at once and its result would then miss the waiter.
    commandQueue().append(command, priority);
    communicationThread()->releaseGuiBatch();
    if (!waiter->wait(*command, &bound)) {
        // A wait that gave up does not tell why, so the command's state is asked: dropped or
        // canceled while queued means not executed, a pair that closed first does not.
        setLastReadNotExecuted(neverStarted(*command));
        return false;
    }
    if (result)
        *result = waiter->result();
    return true;
}

QVector<unsigned int>
KeyboardCommunicatorVelk::receiveParameterInternal(lodge::sysex::IPREncoder &encoder,
                                                   QVector<unsigned short> &blockNumbers)
{
    // A locked read comes back empty at once, without a command. The flag is cleared, so
    // lastReadError() calls this a communication error, not a busy keyboard.
    if (!m_receiveLockBypass && m_receiveLockCount > 0) {
        setLastReadNotExecuted(false);
        return {};
    }
    // Works on a copy, so the caller's list keeps its length. The encoder takes exactly four
    // numbers: {5} becomes 5, 0, 0, 0, an empty list becomes four zeros, and entries after the
    // fourth are cut off.
    QVector<unsigned short> blocks = blockNumbers;
    blocks.resize(4);
    encoder.setBlockNumbers(blocks[0], blocks[1], blocks[2], blocks[3]);
    QSharedPointer<AbstractCommand> command(
            new IprExecuteCommand(deviceHandler(), encoder, nullptr));
    QVariant result;
    if (!executeBlocking(command, CommandQueue::Normal, &result))
        return {};
    registerIprExecuteCommandResult();
    // A result that holds no such vector converts to an empty one, which callers take as nothing
    // received.
    return result.value<IprExecuteCommandResult>();
}

QVector<unsigned int> KeyboardCommunicatorVelk::receiveParameters(
        PS::Category category, unsigned short id, unsigned short dataIndex,
        unsigned short dataLength, unsigned short parameterSetNumber,
        QVector<unsigned short> blockNumbers, PS::MemType memType)
{
    lodge::sysex::IPREncoder encoder(category, memType);
    encoder.setParameterSetNumber(parameterSetNumber);
    encoder.setParameterID(id);
    encoder.setDataIndexNumber(dataIndex);
    encoder.setDataLength(dataLength);
    return receiveParameterInternal(encoder, blockNumbers);
}

unsigned int KeyboardCommunicatorVelk::receiveParameter(PS::Category category, unsigned short id,
                                                        unsigned short dataIndex,
                                                        unsigned short parameterSetNumber,
                                                        QVector<unsigned short> blockNumbers,
                                                        PS::MemType memType, bool *ok)
{
    const QVector<unsigned int> values = receiveParameters(
            category, id, dataIndex, 0, parameterSetNumber, blockNumbers, memType);
    // The returned 0 may be a real value or a failure; only `ok` tells them apart.
    if (ok)
        *ok = !values.isEmpty();
    return values.isEmpty() ? 0 : values.first();
}

unsigned int KeyboardCommunicatorVelk::receiveParameter(bool *ok, PS::Category category,
                                                        unsigned short id)
{
    return receiveParameter(category, id, 0, 0, {}, PS::Work, ok);
}

void KeyboardCommunicatorVelk::lock_receiveParameter()
{
    // A count, not a mutex: nobody waits here, and reads are refused until each lock has had its
    // own unlock.
    ++m_receiveLockCount;
}

void KeyboardCommunicatorVelk::unlock_receiveParameter()
{
    // An unlock too many is ignored. If the count went to -1, the next lock would bring it to 0
    // and leave reads open.
    if (m_receiveLockCount > 0)
        --m_receiveLockCount;
}

bool KeyboardCommunicatorVelk::isLocked_receiveParameter() const
{
    return m_receiveLockCount > 0;
}

CommandErrorCode::T KeyboardCommunicatorVelk::checkBulkSessionEnabled()
{
    bool ok = false;
    const unsigned int value
            = receiveParameter(&ok, PS::SYSTEM, SystemParameterCommand::BulkSessionEnableId);
    // Tested before the value, because a failed read also gives 0 and would pass for a disabled
    // bulk dump.
    if (!ok)
        return lastReadError();
    return value == 0 ? CommandErrorCode::BulkDumpDisabled : CommandErrorCode::NoError;
}

void KeyboardCommunicatorVelk::registerWaitCommand(unsigned int milliseconds,
                                                   CommandQueue::Priority priority)
{
    // The delay is a command of its own, so this returns at once and the waiting is done when its
    // turn comes.
    commandQueue().append(QSharedPointer<AbstractCommand>(new WaitCommand(milliseconds, nullptr)),
                          priority);
}

QWeakPointer<AbstractCommand>
KeyboardCommunicatorVelk::beginReads(ReadsWork work, const lodge::etc::Owner::Ticket &asker,
                                     AbstractCommand::Answer done)
{
    QSharedPointer<AbstractCommand> command(
            new ParameterReadsCommand(deviceHandler(), std::move(work), nullptr));
    // Set before the command is queued, so that even one that ends at once has its answer in
    // place.
    command->answerTo(asker, std::move(done));
    commandQueue().append(command, CommandQueue::Normal);
    // A weak handle: a caller who keeps it does not keep the finished command alive, and
    // endReads() can tell that it has gone.
    return command.toWeakRef();
}

void KeyboardCommunicatorVelk::endReads(const QWeakPointer<AbstractCommand> &reads)
{
    // The strong reference keeps the command from being destroyed between the removal and the
    // cancel. A successful removal means it was still in the queue, so there is nothing left to
    // cancel.
    const QSharedPointer<AbstractCommand> command = reads.toStrongRef();
    if (!command || commandQueue().remove(command.data()))
        return;
    // Taken meanwhile: its next request sees the flag.
    command->cancel();
}

PS::PsKeyboardLink &KeyboardCommunicatorVelk::blockingLink()
{
    return *m_link;
}

// Bulk transfers.

CommandErrorCode::T
KeyboardCommunicatorVelk::sendBulkData(QList<lodge::comm::BulkDumpData> blocks,
                                       lodge::comm::BulkDumpEtcParameters extraSettings)
{
    // Nothing is queued for an empty list, and the thread's lastReadNotExecuted() keeps the answer
    // of an earlier call.
    if (blocks.isEmpty())
        return CommandErrorCode::NotExecuted;
    // Taken out of the list, so that what remains is the appendix: from A, B, C the main block is
    // A, followed by B and C.
    const lodge::comm::BulkDumpData main = blocks.takeFirst();
    auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
    buffer->setData(main.data);
    auto *send = new lodge::comm::BulkSendCommand(deviceHandler(), main.category, main.number,
                                                  buffer, nullptr);
    QSharedPointer<AbstractCommand> command(send);
    send->m_memType = main.memType;
    // The buffer had to exist before the command, whose constructor takes it, so it gets its
    // parent only now. From here it is deleted with the command, even when this call gives up
    // first.
    buffer->setParent(send);
    send->m_checker = new lodge::etc::AlwaysYesChecker(send);
    send->m_lcdResourcePath = QStringLiteral(":/lcd/loading.lcd");
    send->m_appendix = blocks;
    send->m_etcParameters = extraSettings;
    QVariant result;
    // A session that never began has no end to tell the keyboard.
    if (!executeBlocking(command, CommandQueue::Normal, &result) && lastReadNotExecuted())
        return CommandErrorCode::NotExecuted;
    // Also reached after a failure, as long as the command is not known to have stayed unstarted:
    // a session may then be open on the keyboard.
    registerMultipleBulkSendEndCommandInternal(main.category, main.number, main.memType);
    // When the wait ended without a result, the variant is invalid and converts to a default-made
    // BulkSendCommandResult, whose error code is then what the caller gets.
    return result.value<lodge::comm::BulkSendCommandResult>().errorCode;
}

CommandErrorCode::T
KeyboardCommunicatorVelk::sendBulkData(PS::Category category, QByteArray data, unsigned int number,
                                       PS::MemType memType,
                                       lodge::comm::BulkDumpEtcParameters extraSettings)
{
    return sendBulkData({{category, memType, number, data}}, extraSettings);
}

QList<lodge::comm::BulkDumpData>
KeyboardCommunicatorVelk::receiveBulkData(CommandErrorCode::T *error,
                                          QList<lodge::comm::BulkDumpData> blocks)
{
    if (blocks.isEmpty()) {
        if (error)
            *error = CommandErrorCode::NotExecuted;
        return {};
    }
    // The main block is the last one here, the reverse of a send: from A, B, M the appendix is A,
    // B. m_mainFirst is set to false below to match.
    const lodge::comm::BulkDumpData main = blocks.takeLast();
    auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
    auto *receive = new lodge::comm::BulkReceiveCommand(deviceHandler(), main.category, main.number,
                                                        buffer, nullptr);
    QSharedPointer<AbstractCommand> command(receive);
    receive->m_memType = main.memType;
    receive->m_appendix = blocks;
    receive->m_mainFirst = false;
    receive->m_lcdResourcePath = QStringLiteral(":/lcd/saving.lcd");
    buffer->setParent(receive);
    QVariant value;
    // A session that never began has no end to tell the keyboard.
    if (!executeBlocking(command, CommandQueue::Normal, &value) && lastReadNotExecuted()) {
        if (error)
            *error = CommandErrorCode::NotExecuted;
        return {};
    }
    registerMultipleBulkSendEndCommandInternal(main.category, main.number, PS::NoMemType);
    const auto result = value.value<lodge::comm::BulkReceiveCommandResult>();
    if (error)
        *error = result.errorCode;
    // One error empties the whole answer, even if some blocks had arrived; the reason is in
    // `error` when the caller gave one.
    if (result.errorCode != CommandErrorCode::NoError)
        return {};
    // Put back in the order of the request, main block last. sendBulkData() expects the main block
    // first, so a received list has to be reordered before it is sent back.
    QList<lodge::comm::BulkDumpData> received = result.appendixList;
    received.append({result.category, result.memType, result.number, result.data});
    return received;
}

QByteArray KeyboardCommunicatorVelk::receiveBulkData(CommandErrorCode::T *error,
                                                     PS::Category category, unsigned int number,
                                                     PS::MemType memType)
{
    const QList<lodge::comm::BulkDumpData> received
            = receiveBulkData(error, {{category, memType, number, QByteArray()}});
    // An empty array can mean a failure or a block without data; `error` tells which.
    return received.isEmpty() ? QByteArray() : received.first().data;
}

void KeyboardCommunicatorVelk::registerMultipleBulkSendEndCommandInternal(PS::Category category,
                                                                          unsigned int number,
                                                                          PS::MemType memType)
{
    auto *end = new lodge::comm::MultipleBulkSendEndCommand(deviceHandler(), category, number,
                                                            nullptr);
    end->m_memType = memType;
    // Queued without waiting for it, so a bulk transfer may return to its caller before the end
    // message has gone out.
    commandQueue().append(QSharedPointer<AbstractCommand>(end), CommandQueue::Urgent);
}

bool KeyboardCommunicatorVelk::registerRejectCommand(PS::Category category, unsigned int number)
{
    commandQueue().append(QSharedPointer<AbstractCommand>(new lodge::comm::RejectCommand(
                                  deviceHandler(), category, number, nullptr)),
                          CommandQueue::Urgent);
    // Says that the command was queued, not that the keyboard was told.
    return true;
}

// Load-completion handshake.

void KeyboardCommunicatorVelk::waitLoadCompleted(const lodge::etc::Owner::Ticket &asker,
                                                 LoadAnswer done,
                                                 std::optional<quint64> heardBefore)
{
    auto *wait = new WaitLoadCompletedCommand(deviceHandler(), nullptr);
    QSharedPointer<AbstractCommand> command(wait);
    // Without `heardBefore` the count is taken now, before queuing. If it is 3, a report that
    // arrives while the wait is queued makes it 4, and 4 > 3 ends the wait when it starts. A
    // caller who noted 2 earlier, with the count now at 3, has its report already.
    wait->setReportedMeanwhile(
            [reports = m_loadReports, heard = heardBefore.value_or(m_loadReports->load())] {
                return reports->load() > heard;
            });
    // A dropped wait will never report: its asker hears a cancel.
    wait->answerTo(asker, [done = std::move(done)](std::optional<QVariant> result) {
        // Canceled is the starting value, so a missing result and one of another type are both
        // told as a cancel.
        WaitLoadCompletedCommand::LoadResult load = WaitLoadCompletedCommand::Canceled;
        if (result && result->canConvert<WaitLoadCompletedCommand::LoadResult>())
            load = result->value<WaitLoadCompletedCommand::LoadResult>();
        done(load);
    });
    // Held weakly, so that the asker's ticket does not keep a finished wait alive until the asker
    // ends.
    asker.cancelOnEnd([weak = command.toWeakRef()] {
        if (const QSharedPointer<AbstractCommand> ended = weak.toStrongRef();
            ended && !ended->isFinished())
            ended->cancel();
    });
    // Entries of destroyed waits are cleared out here, at each new wait, which keeps the list from
    // growing.
    m_loadWaits.erase(
            std::remove_if(m_loadWaits.begin(), m_loadWaits.end(),
                           [](const QWeakPointer<AbstractCommand> &w) { return w.isNull(); }),
            m_loadWaits.end());
    // Listed before it is queued, so that a cancel or isWaitingLoadCompleted() can find it from
    // the moment the communication thread may take it.
    m_loadWaits.append(command.toWeakRef());
    commandQueue().append(command, CommandQueue::Normal);
}

bool KeyboardCommunicatorVelk::isWaitingLoadCompleted() const
{
    for (const QWeakPointer<AbstractCommand> &weak : m_loadWaits) {
        const QSharedPointer<AbstractCommand> command = weak.toStrongRef();
        // A canceled wait ends within a poll step, so a read may queue behind it (the
        // unplug handling cancels the wait, then reads the model name). A finished wait
        // may still be emitting its result, and the receiver of that result reads at once.
        if (!command || command->isCanceledFlagSet() || command->isFinished())
            continue;
        // A wait that is still queued counts too: a read placed behind it would be held up just as
        // long once it starts.
        const AbstractCommand::RunState state = command->runState();
        if (state == AbstractCommand::RunState::Queued
            || state == AbstractCommand::RunState::Running)
            return true;
    }
    return false;
}

void KeyboardCommunicatorVelk::cancelLoadWaits()
{
    // Each wait held while it is told: the communication thread may be destroying one
    // that has just ended, which a signal connected to it could reach half destroyed.
    // cancel() only sets flags and wakes the wait, on the thread that asks.
    for (const QWeakPointer<AbstractCommand> &weak : qAsConst(m_loadWaits))
        if (const QSharedPointer<AbstractCommand> wait = weak.toStrongRef();
            wait && !wait->isFinished())
            wait->cancel();
    // Emitted even when no wait was found, so hearing it does not prove that one was canceled.
    Q_EMIT waitLoadCompletedCanceled();
}

void KeyboardCommunicatorVelk::cancelToWaitLoadCompleted()
{
    cancelLoadWaits();
}

void KeyboardCommunicatorVelk::cancelLoadWaitsOnUnplug()
{
    // Another program's port that goes is no reason to stop waiting for the keyboard.
    if (deviceHandler()->isPresent())
        return;
    cancelLoadWaits();
}

} // namespace nuv::velk::comm
