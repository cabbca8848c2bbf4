/*
 * Writes areas to the keyboard in one session, one status step per call of mainProcess.
 * processInitial checks the target, collects the display image and the areas as blocks and sends
 * SBS. ACKs then move m_packets on packet by packet until the block is used up and ESS closes it;
 * continueWithNextBlock starts the next block or sends EXI and ends. The steps share the block
 * index, the packet list and a message encoded ahead, which have to match each other between
 * calls.
 */
#include "BulkSendCommand.h"

#include "BulkDumpMessage.h"
#include "DeviceHandler.h"
#include "GenericChecker.h"
#include "KeyboardInfo.h"
#include "PsUtility.h"

#include <QIODevice>
#include <QThread>

#include <utility>

namespace nuv::lodge::comm {

using namespace sysex;
using namespace sysex::PS;

namespace {
enum : unsigned short {
    AvailableSizeId = 180,
    MemAddressId = 48,
    MemWordDataId = 51,
    UimCurrentZoneId = 201
};
} // namespace

BulkSendCommand::BulkSendCommand(midi::DeviceHandler *handler, Category category, unsigned number,
                                 QIODevice *device, QObject *parent)
    : BulkDumpCommand(handler, category, number, device, parent)
{ }

void BulkSendCommand::mainProcess()
{
    switch (m_status) {
    case Status::Initial:
        processInitial();
        break;
    case Status::WaitAck:
    case Status::WaitAckToSbs:
        processWaitAck();
        break;
    case Status::WaitAckToEss:
        processWaitAckToEss();
        break;
    case Status::Failed:
        processFailed();
        break;
    case Status::End:
        processEnd();
        break;
    default:
        break;
    }
}

QVariant BulkSendCommand::result()
{
    BulkSendCommandResult record;
    record.errorCode = CommandErrorCode::T(errorCode());
    record.category = m_category;
    record.memType = m_memType;
    record.number = m_number;
    return QVariant::fromValue(record);
}

bool BulkSendCommand::canceled()
{
    // While suspended, EXI goes out about every 256 ms. Once the suspension is over, a further 64
    // ms pass before the base class is asked about a cancel and the session goes on.
    while (isSuspended()) {
        m_wasSuspended = true;
        sendExi();
        QThread::msleep(256);
    }
    if (m_wasSuspended) {
        m_wasSuspended = false;
        QThread::msleep(64);
    }
    return BulkDumpCommand::canceled();
}

bool BulkSendCommand::checkAppendixValidCondition(const BulkDumpBlock &block)
{
    return !block.data.isEmpty();
}

void BulkSendCommand::sendExi()
{
    QByteArray msg;
    EXIEncoder().encode(msg);
    deviceHandler()->send(msg);
}

QList<BulkDumpData> BulkSendCommand::areaList(const QByteArray &mainData) const
{
    const BulkDumpData main {m_category, m_memType, quint32(m_number), mainData};
    QList<BulkDumpData> list;
    // The receive session builds its size and block lists from this order and reads its sink back
    // by it, so a change here has to be matched in its processEnd.
    if (m_mainFirst)
        list << main << m_appendix;
    else
        list << m_appendix << main;
    return list;
}

void BulkSendCommand::getUserDataCompareInfo(UserDataCompareInfo &info)
{
    try {
        info.exists = checkDataExist();
    } catch (const CommunicationFailure &) {
        fail(CommandErrorCode::CommunicationError);
        return;
    }
    if (!info.exists) {
        info.name = QString();
        info.size = 0;
        return;
    }
    bool answered = false;
    // The name and size requests name no area: they rely on the selection checkDataExist has just
    // sent.
    info.name = requestName(&answered);
    if (!answered) {
        fail(CommandErrorCode::CommunicationError);
        return;
    }
    const QVector<unsigned int> size = request(0, CurrentPsSizeId, 0);
    if (size.size() != 1) {
        fail(CommandErrorCode::CommunicationError);
        return;
    }
    info.size = int(size.first());
}

bool BulkSendCommand::compareUserData()
{
    if (!m_compareInfo.enabled)
        return true;
    UserDataCompareInfo keyboard;
    // Cleared first, because the error code is what tells a failed read from a completed one
    // below.
    setErrorCode(CommandErrorCode::NoError);
    getUserDataCompareInfo(keyboard);
    if (errorCode() != CommandErrorCode::NoError) {
        setStatus(Status::Failed);
        return false;
    }
    if (keyboard.exists != m_compareInfo.exists || keyboard.name != m_compareInfo.name
        || keyboard.size != m_compareInfo.size) {
        fail(CommandErrorCode::PianoDataDifferent);
        return false;
    }
    return true;
}

bool BulkSendCommand::checkDataExist()
{
    sendCategory(m_category);
    sendMemType(m_memType);
    sendNumber(m_number);
    const QVector<unsigned int> values = request(0, CurrentPsExistenceId, 0);
    if (values.size() == 1)
        return values.first() != 0;
    // The error is recorded before the exception leaves, so processInitial can simply return. The
    // exception keeps a missing answer apart from an empty area.
    fail(CommandErrorCode::CommunicationError);
    throw CommunicationFailure();
}

bool BulkSendCommand::checkDataSize(Category category, MemType memType, unsigned number,
                                    const QByteArray &data)
{
    sendCategory(category);
    sendMemType(memType);
    sendNumber(number);
    const QVector<unsigned int> values = request(0, AvailableSizeId, 0);
    if (values.isEmpty()) {
        fail(CommandErrorCode::CommunicationError);
        return false;
    }
    // The answer is taken as signed: 0xFFFFFFFF becomes -1, smaller than any data size, and counts
    // as MemoryFull instead of as some 4 GB of room.
    if (qint64(int(values.first())) < qint64(data.size())) {
        fail(CommandErrorCode::MemoryFull);
        return false;
    }
    return true;
}

void BulkSendCommand::processInitial()
{
    deviceHandler()->clear();
    if (!checkBulkSessionEnabledAndChangeStatus())
        return;
    if (!compareUserData())
        return;

    bool occupied = false;
    try {
        occupied = checkDataExist();
    } catch (const CommunicationFailure &) {
        return;
    }
    if (occupied) {
        if (!m_checker) {
            setStatus(Status::Failed);
            return;
        }
        BulkSendCommandResult info;
        info.category = m_category;
        info.memType = m_memType;
        info.number = m_number;
        // Connected only around execute, so that waitRequired can send EXI while the decision is
        // pending. The disconnect comes before the answer is looked at and so covers a refusal
        // too.
        connect(m_checker, SIGNAL(waitRequired()), this, SLOT(sendExi()));
        const bool overwrite = m_checker->execute(QVariant::fromValue(info));
        disconnect(m_checker, SIGNAL(waitRequired()), this, SLOT(sendExi()));
        if (!overwrite) {
            setStatus(Status::Failed);
            return;
        }
    }

    m_blocks.append(lcdBlock());

    QByteArray mainData;
    // A device that is missing or does not open leaves mainData empty. The main area is then
    // skipped and, without appendix data, hasAreaBlock stays false and the session ends in
    // FileFormatError.
    if (m_device && m_device->open(QIODevice::ReadOnly)) {
        mainData = m_device->readAll();
        m_device->close();
    }

    bool toneToUser = false;
    qint64 total = 0;
    bool hasAreaBlock = false;
    for (const BulkDumpData &entry : areaList(mainData)) {
        if (entry.category == NO_CATEGORY || entry.data.isEmpty())
            continue;
        if (!checkDataSize(entry.category, entry.memType, entry.number, entry.data))
            return;
        m_blocks.append(BulkDumpBlock(BulkDumpBlock::Direction::ToKeyboard, entry.category,
                                      entry.number, entry.memType, entry.data, 0,
                                      quint32(m_packetLength)));
        total += entry.data.size();
        hasAreaBlock = true;
        if (entry.category == TONE && entry.memType == User)
            toneToUser = true;
    }
    m_totalBytes = total;

    m_currentBlock = int(getNextValidBlock(m_blocks, 0));
    // The display image alone would end with success although no area was written.
    if (m_currentBlock >= m_blocks.size() || !hasAreaBlock) {
        m_currentBlock = 0;
        fail(CommandErrorCode::FileFormatError);
        return;
    }
    m_packets = divideData(m_blocks.at(m_currentBlock).data);

    if (toneToUser) {
        const QString name = getModelName();
        const unsigned revision = getModelRevision();
        // User tones go out only if the name and revision the keyboard reports lead to the same
        // KeyboardInfo object as sm_nowKeyboard; the pointers are compared, not the contents.
        if (data::KeyboardInfo::fromNameAndRevision(name, revision)
            != data::KeyboardInfo::sm_nowKeyboard) {
            fail(CommandErrorCode::CommunicationError);
            return;
        }
    }

    SBSEncoder sbs(sysex::ToKeyboard);
    sendSysEx(sbs);
    setStatus(Status::WaitAckToSbs);
}

void BulkSendCommand::processWaitAck()
{
    Action received = ACK;
    const QByteArray reply = waitSysEx({ACK, ERR}, &received);
    if (handleError(reply))
        return;
    if (received == ERR) {
        // From a length of 152 and a count of 0, three ERRs in a row give 76, 38 and 32 (half of
        // 38 is 19, raised to 32). The fourth finds the count at 3 and ends the session with RJC.
        if (m_retryCount > 2) {
            sendRejectForCurrentBlock();
            fail(CommandErrorCode::RetryExhausted);
            return;
        }
        const int retries = m_retryCount + 1;
        m_packetLength = qMax(32, m_packetLength / 2);
        QByteArray rest;
        // Only an ACK removes a packet, so the refused one is still at the front and is part of
        // the data cut anew.
        for (const QByteArray &packet : qAsConst(m_packets))
            rest.append(packet);
        m_packets = divideData(rest);
        // The new packets view the buffer of rest, and sharing it with the member keeps it alive
        // after this call. The old source may go only now, after its bytes were copied.
        m_packetSource = rest;
        // The message made ahead holds a packet of the old length and no longer fits the new cut.
        m_nextMessage.clear();
        processSendHbsOnWaitAck();
        // Written back after the resend, so that a change made to the count on the way cannot
        // start it over.
        m_retryCount = retries;
        return;
    }
    // In WaitAckToSbs the ACK answers the SBS and no packet has gone out, so none is dropped. A
    // block of 300 bytes cut at 152 takes three ACKs: the first sends 152 bytes, the second 148,
    // the third finds the list empty and sends ESS.
    if (m_status == Status::WaitAck && !m_packets.isEmpty())
        m_packets.removeFirst();
    if (m_packets.isEmpty()) {
        rewriteZibZoneNumber();
        ESSEncoder ess = blockEncoder<ESSEncoder>();
        sendSysEx(ess);
        setStatus(Status::WaitAckToEss);
        return;
    }
    processSendHbsOnWaitAck();
}

void BulkSendCommand::processSendHbsOnWaitAck()
{
    HBSEncoder hbs = blockEncoder<HBSEncoder>();
    const QByteArray packet = m_packets.value(0);
    hbs.setData(packet);
    sendSysEx(hbs, std::exchange(m_nextMessage, QByteArray()));
    m_doneBytes += packet.size();
    Q_EMIT progress(int(m_doneBytes), int(m_totalBytes));
    setStatus(Status::WaitAck);
    // Made while the keyboard checks this packet rather than after its ACK came.
    if (m_status == Status::WaitAck && m_packets.size() > 1) {
        // Packet 1 moves to the front when the ACK removes packet 0, so the message made here is
        // the one the next call has to send.
        HBSEncoder next = blockEncoder<HBSEncoder>();
        next.setData(m_packets.at(1));
        QByteArray &store = m_packetStore.take(next.encodedSizeHint());
        next.encode(store);
        m_nextMessage = store;
    }
}

void BulkSendCommand::rewriteZibZoneNumber()
{
    if (!m_etcParameters.value(BulkDumpEtcParameterId::ZoneRewrite).toBool())
        return;
    const unsigned zone = m_etcParameters.value(BulkDumpEtcParameterId::ZoneNumber).toUInt();
    if (m_etcParameters.value(BulkDumpEtcParameterId::ZoneRewriteByMemory).toBool()) {
        // The address goes first, as the word message carries only the zone.
        sendSystemParameter(
                MemAddressId,
                m_etcParameters.value(BulkDumpEtcParameterId::ZoneMemoryAddress).toUInt());
        sendSystemParameter(MemWordDataId, zone);
    } else {
        sendSystemParameter(UimCurrentZoneId, zone);
    }
}

void BulkSendCommand::processWaitAckToEss()
{
    const QByteArray reply = waitSysEx(ACK);
    if (handleError(reply))
        return;
    continueWithNextBlock();
}

void BulkSendCommand::continueWithNextBlock()
{
    m_currentBlock = int(getNextValidBlock(m_blocks, m_currentBlock + 1));
    if (m_currentBlock < m_blocks.size()) {
        processStartNextSubsession();
        return;
    }
    // Back onto the last block: with an index past the end, blockEncoder would address the main
    // area instead.
    m_currentBlock = m_blocks.size() - 1;
    EXIEncoder exi;
    sendSysEx(exi);
    setStatus(Status::End);
}

void BulkSendCommand::processStartNextSubsession()
{
    // No SBS here: the one sent in processInitial covers all blocks of a send, so the first packet
    // follows the ACK to ESS directly.
    m_packets = divideData(m_blocks.at(m_currentBlock).data);
    processSendHbsOnWaitAck();
}

void BulkSendCommand::processFailed()
{
    processEnd();
}

void BulkSendCommand::processEnd()
{
    finish();
}

MultipleBulkSendEndCommand::MultipleBulkSendEndCommand(midi::DeviceHandler *handler,
                                                       Category category, unsigned number,
                                                       QObject *parent)
    : BulkDumpCommand(handler, category, number, nullptr, parent)
{
    // Replaces the inherited default User, so that mainProcess can tell whether a memory type was
    // set from outside.
    m_memType = NoMemType;
}

void MultipleBulkSendEndCommand::mainProcess()
{
    MemType memType = m_memType;
    // Without a set type, User is taken if the category has any User areas, else Work.
    if (memType == NoMemType)
        memType = PsUtility::categoryInfo(m_category, false).areaCount[User] != 0 ? User : Work;
    EBSEncoder ebs(m_category, memType, static_cast<unsigned short>(m_number));
    sendSysEx(ebs);
    finish();
}

} // namespace nuv::lodge::comm
