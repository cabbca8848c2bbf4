/*
 * Carries the message exchange of a bulk transfer: send, wait for the reply, and ask again when it
 * is missing or damaged. sendSysEx() sends, a waitSysEx() form collects the reply or notes why
 * there is none, and handleError() turns that note into an ERR message or, after too many, a
 * failure. The reply timer and retry count belong to the current step, as setStatus() restarts
 * both. Once a cancel has locked the status, setStatus() and fail() leave the outcome as it is.
 */
#include "BulkDumpCommand.h"

#include "BulkDumpMessage.h"
#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"
#include "KeyboardInfo.h"

#include <QFile>
#include <QMutexLocker>

namespace nuv::lodge::comm {

using namespace sysex;
using namespace sysex::PS;

QRecursiveMutex BulkDumpCommand::s_runningMutex;
qint64 BulkDumpCommand::s_runningCount = 0;

namespace {
enum SpecId : unsigned short { SpecApoMode = 18, SpecAutoResume = 19 };
} // namespace

BulkDumpCommand::BulkDumpCommand(midi::DeviceHandler *handler, Category category, unsigned number,
                                 QIODevice *device, QObject *parent)
    : SystemParameterCommand(handler, parent)
    , m_category(category)
    , m_number(number)
    , m_device(device)
{ }

BulkDumpCommand::~BulkDumpCommand()
{
    // A command finished by the engine has already left the count.
    if (m_counted)
        preFinish();
}

bool BulkDumpCommand::existRunningBulkDumpCommand()
{
    QMutexLocker lock(&s_runningMutex);
    return s_runningCount != 0;
}

// The count is shared by all bulk commands, hence the lock; m_counted lets the destructor take out
// one that never reached preFinish().
void BulkDumpCommand::postStart()
{
    QMutexLocker lock(&s_runningMutex);
    ++s_runningCount;
    m_counted = true;
}

void BulkDumpCommand::preFinish()
{
    QMutexLocker lock(&s_runningMutex);
    if (s_runningCount > 0)
        --s_runningCount;
    m_counted = false;
}

// Each call gives the next step a full time-out and fresh retries, even when the lock keeps the
// status unchanged.
void BulkDumpCommand::setStatus(Status::T status)
{
    if (!m_statusLocked)
        m_status = status;
    resetTimerAndRetry();
}

void BulkDumpCommand::resetTimerAndRetry()
{
    m_replyTimer.start();
    m_retryCount = 0;
}

void BulkDumpCommand::fail(CommandErrorCode::T code)
{
    if (!m_statusLocked)
        setErrorCode(code);
    setStatus(Status::Failed);
}

// When sendSysEx() has already sent the reject and locked the status, only finish() is left to do.
void BulkDumpCommand::stopAtCancel()
{
    if (!m_statusLocked) {
        sendRejectForCurrentBlock();
        setErrorCode(CommandErrorCode::Canceled);
        setStatus(Status::Failed);
        // Locked last, as setStatus() ignores a new status once the lock is on.
        m_statusLocked = true;
    }
    finish();
}

// Returns an accepted reply, a message that fails to decode, or nothing after the time-out; the
// last two set m_waitFailed for handleError(). Foreign messages and other actions are skipped
// without restarting the timer: with a time-out of 1000 ms, one skipped at 300 ms leaves 700 ms.
QByteArray BulkDumpCommand::waitSysEx(const QList<Action> &accepted, Action *received)
{
    if (!m_replyTimer.isValid())
        m_replyTimer.start();
    midi::DeviceHandler *handler = deviceHandler();
    while (m_replyTimer.elapsed() <= m_timeout) {
        // Sleeps until a message is queued: the reply is taken as soon as it arrives.
        const QByteArray msg = handler->get(m_replyTimer.deadline(m_timeout));
        if (msg.isEmpty())
            continue;
        // Another device's message (a universal one, say) is no reply, whatever its
        // byte 5 happens to be.
        if (Decoder::isForeign(msg))
            continue;
        unsigned int action = 0;
        try {
            action = Decoder::getAction(msg);
        } catch (const msg_error &e) {
            m_waitFailed = true;
            m_waitErrorCode = e.getErrorCode();
            return msg;
        }
        if (accepted.contains(Action(action))) {
            if (received)
                *received = Action(action);
            // The keyboard speaks only after taking what it answers.
            handler->answered(m_awaited);
            return msg;
        }
    }
    m_waitFailed = true;
    m_waitErrorCode = NoReply;
    return {};
}

QByteArray BulkDumpCommand::waitSysEx(Action action)
{
    return waitSysEx(QList<Action> {action}, nullptr);
}

// Takes the first message of whatever kind, even one that doesn't decode; handleError() finds that
// out later.
QByteArray BulkDumpCommand::waitSysEx()
{
    if (!m_replyTimer.isValid())
        m_replyTimer.start();
    while (m_replyTimer.elapsed() <= m_timeout) {
        const QByteArray msg = deviceHandler()->get(m_replyTimer.deadline(m_timeout));
        if (!msg.isEmpty())
            return msg;
    }
    m_waitFailed = true;
    m_waitErrorCode = NoReply;
    return {};
}

void BulkDumpCommand::sendRejectForCurrentBlock()
{
    RJCEncoder rjc = blockEncoder<RJCEncoder>();
    sendRaw(rjc);
}

void BulkDumpCommand::sendRaw(Encoder &encoder)
{
    QByteArray msg;
    encoder.encode(msg);
    m_awaited = deviceHandler()->send(msg);
}

bool BulkDumpCommand::readSpec(unsigned short id, unsigned int *value)
{
    IPREncoder ipr(SPEC, Work);
    ipr.setParameterSetNumber(0);
    ipr.setBlockNumbers(0, 0, 0, 0);
    ipr.setParameterID(id);
    ipr.setDataIndexNumber(0);
    ipr.setDataLength(0);
    const QVector<unsigned int> values = IndividualParameterCommand::request(ipr);
    if (values.isEmpty())
        return false;
    *value = values.first();
    return true;
}

void BulkDumpCommand::writeSpec(unsigned short id, unsigned int value)
{
    IPSEncoder ips(SPEC, Work);
    ips.setParameterSetNumber(0);
    ips.setBlockNumber(BlockNumber());
    ips.setDataIndex(0);
    ips.setParameterID(id);
    ips.setData(value);
    sendSysEx(ips);
}

// A cancel takes effect here, at the next message: the reject goes out in its place, and the lock
// keeps a later fail() from replacing Canceled. The ready-made bytes in `encoded` are then left
// unsent.
void BulkDumpCommand::sendSysEx(Encoder &encoder, const QByteArray &encoded)
{
    Encoder *toSend = &encoder;
    RJCEncoder rjc = blockEncoder<RJCEncoder>();
    // Without a block (end-of-batch, reject) the command's own message goes out.
    if (canceled() && !m_blocks.isEmpty()) {
        toSend = &rjc;
        setErrorCode(CommandErrorCode::Canceled);
        setStatus(Status::Failed);
        m_statusLocked = true;
    }
    const data::KeyboardInfo *model = data::KeyboardInfo::sm_nowKeyboard;
    if (encoder.action() == SBS && model && model->guardsApoModeOnBulkStart()) {
        unsigned int apoMode = 0;
        unsigned int autoResume = 0;
        // An unanswered read has finished the command already.
        if (!readSpec(SpecApoMode, &apoMode) || !readSpec(SpecAutoResume, &autoResume))
            return;
        // With apoMode 1 and autoResume 0, for example, this writes 0, the session start goes out,
        // and the write after it puts back 1.
        writeSpec(SpecApoMode, autoResume != 0 ? 1 : 0);
        sendRaw(*toSend);
        const quint64 awaited = m_awaited;
        writeSpec(SpecApoMode, apoMode != 0 ? 1 : 0);
        m_awaited = awaited; // the reply answers the session start, not the write after it
        return;
    }
    if (toSend == &encoder && !encoded.isEmpty())
        m_awaited = deviceHandler()->send(encoded);
    else
        sendRaw(*toSend);
}

// Returns false for a reply the caller can use, true when it was bad or missing and has been dealt
// with. Retry counts 0, 1 and 2 each send an ERR and the fourth failure in a row rejects the
// block, so a silent keyboard is given four time-outs.
bool BulkDumpCommand::handleError(const QByteArray &reply)
{
    if (!m_waitFailed) {
        try {
            Decoder::getAction(reply);
            return false;
        } catch (const msg_error &e) {
            m_waitFailed = true;
            m_waitErrorCode = e.getErrorCode();
        }
    }
    if (m_retryCount <= 2) {
        ++m_retryCount;
        ERREncoder err(m_waitErrorCode);
        m_waitFailed = false;
        // Only the timer restarts; resetTimerAndRetry() would also zero the count, and the retries
        // would never run out.
        m_replyTimer.start();
        sendSysEx(err);
        return true;
    }
    m_waitFailed = false;
    sendRejectForCurrentBlock();
    setErrorCode(CommandErrorCode::RetryExhausted);
    setStatus(Status::Failed);
    return true;
}

// The packets point into `data` without copying, so it must outlive them unchanged. With a packet
// length of 512, 1000 bytes give (1000 + 511) / 512 = 2 packets, of 512 and 488 bytes; empty data
// gives none.
QList<QByteArray> BulkDumpCommand::divideData(const QByteArray &data) const
{
    QList<QByteArray> packets;
    packets.reserve((data.size() + m_packetLength - 1) / qMax(1, m_packetLength));
    for (int at = 0; at < data.size(); at += m_packetLength)
        packets.append(QByteArray::fromRawData(data.constData() + at,
                                               qMin(m_packetLength, data.size() - at)));
    return packets;
}

unsigned BulkDumpCommand::getNextValidBlock(const QList<BulkDumpBlock> &blocks, int start)
{
    for (int i = qMax(0, start); i < blocks.size(); ++i)
        if (checkAppendixValidCondition(blocks.at(i)))
            return unsigned(i);
    return unsigned(blocks.size());
}

// Starts after `index`, where the overload above starts at `start` itself. Sizes 0, 5, 0, 7 give 3
// for index 1, and for index 3 they give 4, the list's size, meaning none is left.
unsigned BulkDumpCommand::getNextValidBlock(const QList<unsigned> &sizes, int index)
{
    for (int i = index + 1; i < sizes.size(); ++i)
        if (sizes.at(i) != 0)
            return unsigned(i);
    return unsigned(sizes.size());
}

QByteArray BulkDumpCommand::lcdResource() const
{
    if (m_lcdResourcePath.isEmpty())
        return {};
    QFile file(m_lcdResourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

BulkDumpBlock BulkDumpCommand::lcdBlock() const
{
    return BulkDumpBlock(BulkDumpBlock::Direction::ToKeyboard, LCDCONTROLLER, 0, Work,
                         lcdResource(), 0, quint32(m_packetLength));
}

// Anything but exactly one value counts as a failed exchange, not as a disabled session.
CommandErrorCode::T BulkDumpCommand::bulkSessionEnabled()
{
    const QVector<unsigned int> values = request(0, BulkSessionEnableId, 0);
    if (values.size() != 1)
        return CommandErrorCode::CommunicationError;
    return values.first() != 0 ? CommandErrorCode::NoError : CommandErrorCode::BulkDumpDisabled;
}

bool BulkDumpCommand::checkBulkSessionEnabledAndChangeStatus()
{
    const CommandErrorCode::T code = bulkSessionEnabled();
    if (code == CommandErrorCode::NoError)
        return true;
    fail(code);
    return false;
}

} // namespace nuv::lodge::comm
