/*
 * Fetches keyboard areas in one session: the display image goes out through the inherited send
 * steps, then areas come in through sub-sessions that run SBS, ACK, HBR and then HBS packets until
 * an ESS. mainProcess handles one status per call and picks the send or receive steps by the
 * direction of the current block. Packets are appended to the sink device, and processEnd cuts the
 * sink back into areas by m_blockSizes, so that list, the block list and the order from areaList
 * have to agree.
 */
#include "BulkReceiveCommand.h"

#include "BulkDumpMessage.h"
#include "DeviceHandler.h"
#include "KeyboardInfo.h"

#include <QIODevice>
#include <QThread>

namespace nuv::lodge::comm {

using namespace sysex;
using namespace sysex::PS;

namespace {
enum : unsigned short { UimRenewArpeggioId = 202 };

// The keyboard's sizes and addresses are 24-bit: no area holds more.
constexpr quint32 keyboardLargestSize = 0xFFFFFF;

// The most an area of the category can hold on the current model: its limit where the
// model sets one, else what the keyboard can address at all.
quint32 largestAreaSize(Category category)
{
    const data::KeyboardInfo *model = data::KeyboardInfo::sm_nowKeyboard;
    const data::KeyboardDataCategoryInfo row = SystemParameterCommand::modelRow(category);
    const int limit = model && row.category ? model->areaSizeLimit(row.category) : -1;
    // A limit of 0, or the -1 used without a model or row, falls back to 0xFFFFFF. Cast straight
    // to quint32, -1 would become 4294967295 and the size check in processInitial could reject
    // nothing.
    return limit > 0 ? quint32(limit) : keyboardLargestSize;
}
} // namespace

BulkReceiveCommand::BulkReceiveCommand(midi::DeviceHandler *handler, Category category,
                                       unsigned number, QIODevice *device, QObject *parent)
    : BulkSendCommand(handler, category, number, device, parent)
{ }

BulkDumpType BulkReceiveCommand::DirectionToType(BulkDumpBlock::Direction::T direction)
{
    return direction == BulkDumpBlock::Direction::ToKeyboard ? sysex::ToKeyboard
                                                             : sysex::FromKeyboard;
}

bool BulkReceiveCommand::checkAppendixValidCondition(const BulkDumpBlock &block)
{
    switch (block.direction) {
    case BulkDumpBlock::Direction::FromKeyboard:
        return block.expectedSize != 0;
    case BulkDumpBlock::Direction::ToKeyboard:
        return !block.data.isEmpty();
    }
    return false;
}

void BulkReceiveCommand::mainProcess()
{
    // End, Failed and Initial are handled before the block index is looked at: a session that
    // fails early has an empty block list and would otherwise return below without finishing.
    switch (m_status) {
    case Status::End:
        processEnd();
        return;
    case Status::Failed:
        processFailed();
        return;
    case Status::Initial:
        processInitial();
        return;
    default:
        break;
    }
    if (m_currentBlock < 0 || m_currentBlock >= m_blocks.size())
        return;
    switch (m_blocks.at(m_currentBlock).direction) {
    case BulkDumpBlock::Direction::ToKeyboard:
        BulkSendCommand::mainProcess();
        break;
    case BulkDumpBlock::Direction::FromKeyboard:
        if (m_status == Status::WaitHbs)
            processWaitHbs();
        else if (m_status == Status::WaitAckToSbs)
            processWaitAckToSbs();
        break;
    }
}

void BulkReceiveCommand::processInitial()
{
    deviceHandler()->clear();
    if (!checkBulkSessionEnabledAndChangeStatus())
        return;
    // The sink is already open if the comparison below fails; processFailed then closes it through
    // processEndProc.
    if (m_device) {
        m_device->open(QIODevice::ReadWrite);
        m_device->seek(0);
    }
    if (!compareUserData())
        return;

    const QList<BulkDumpData> areas = areaList(QByteArray());

    sendCategory(m_category);
    sendMemType(m_memType);
    sendNumber(m_number);
    const QVector<unsigned int> exists = checkDataExistence(m_memType, m_category, int(m_number));
    if (exists.size() != 1 || exists.first() == 0) {
        fail(CommandErrorCode::CommunicationError);
        return;
    }

    qint64 total = 0;
    for (const BulkDumpData &entry : areas) {
        const QList<unsigned int> size = getBlockSize(entry.category, entry.number, entry.memType);
        // A size beyond what the area can hold is no size: nothing would bound the data.
        if (size.isEmpty() || size.first() > largestAreaSize(entry.category)) {
            fail(CommandErrorCode::CommunicationError);
            return;
        }
        // Entry i belongs to block i + 1, as block 0 is the display image. processEnd relies on
        // this list having the order of areaList.
        m_blockSizes.append(size.first());
        total += size.first();
    }
    m_totalBytes = total;

    m_blocks.append(lcdBlock());
    for (int i = 0; i < areas.size(); ++i) {
        const BulkDumpData &entry = areas.at(i);
        m_blocks.append(BulkDumpBlock(BulkDumpBlock::Direction::FromKeyboard, entry.category,
                                      entry.number, entry.memType, QByteArray(), m_blockSizes.at(i),
                                      quint32(m_packetLength)));
    }

    m_currentBlock = int(getNextValidBlock(m_blocks, 0));
    if (m_currentBlock >= m_blocks.size()) {
        m_currentBlock = 0;
        fail(CommandErrorCode::FileFormatError);
        return;
    }
    m_packets = divideData(m_blocks.at(m_currentBlock).data);

    if (m_category == PATCH && m_memType == Work)
        sendSystemParameter(UimRenewArpeggioId, 0);

    SBSEncoder sbs(DirectionToType(m_blocks.at(m_currentBlock).direction));
    sendSysEx(sbs);
    setStatus(Status::WaitAckToSbs);
}

void BulkReceiveCommand::processWaitAckToSbs()
{
    const QByteArray reply = waitSysEx(ACK);
    if (handleError(reply))
        return;
    HBREncoder hbr = blockEncoder<HBREncoder>();
    sendSysEx(hbr);
    setStatus(Status::WaitHbs);
}

void BulkReceiveCommand::processWaitHbs()
{
    Action received = HBS;
    QByteArray reply = waitSysEx({HBS, ESS}, &received);
    // Tested before received, which may still hold its start value HBS when the wait failed. Going
    // on to the packet check could replace the wait's error code with the decoder's.
    if (m_waitFailed) {
        handleError(reply);
        return;
    }
    if (received == ESS)
        processResponseEssOnWaitHbs(reply);
    else
        processResponseHbsOnWaitHbs(reply);
}

void BulkReceiveCommand::processResponseHbsOnWaitHbs(QByteArray &message)
{
    HBSDecoder decoder;
    try {
        decoder.checkMsg(message);
    } catch (const msg_error &e) {
        // A damaged packet is entered as a failed wait, so handleError treats it like a missing
        // reply; when it returns true, no ACK goes out and nothing is stored.
        m_waitFailed = true;
        m_waitErrorCode = e.getErrorCode();
    }
    if (handleError(message))
        return;
    // The ACK goes out once the packet has passed its checks, before it is unpacked and
    // stored: the keyboard sends its next packet meanwhile.
    ACKEncoder ack = blockEncoder<ACKEncoder>();
    // The ACK names the block's category, memory type and number, so a new index needs a new
    // message. The start value -1 matches no block and forces the first encoding.
    if (m_ackBlock != m_currentBlock) {
        m_ackMessage.clear();
        ack.encode(m_ackMessage);
        m_ackBlock = m_currentBlock;
    }
    sendSysEx(ack, m_ackMessage);
    decoder.decodeMsg(message);
    const QByteArray &data = decoder.getData();
    // Data past the announced size is not the area's (a late packet and its repeat both
    // arrived, or the keyboard streams on): the session ends here, not after the stream.
    qint64 &received = m_receivedBytes[m_currentBlock];
    // With an announced size of 300, packets of 152 and 148 bytes are taken, as 300 is not above
    // 300; one more byte of data leads to RJC and CommunicationError. The test precedes the write,
    // so surplus bytes cannot reach the sink and shift the areas stored after them.
    if (received + data.size() > qint64(m_blocks.at(m_currentBlock).expectedSize)) {
        sendRejectForCurrentBlock();
        fail(CommandErrorCode::CommunicationError);
        return;
    }
    if (m_device)
        m_device->write(data);
    received += data.size();
    m_doneBytes += data.size();
    Q_EMIT progress(int(m_doneBytes), int(m_totalBytes));
    setStatus(m_status);
}

void BulkReceiveCommand::processResponseEssOnWaitHbs(QByteArray &)
{
    ACKEncoder ack = blockEncoder<ACKEncoder>();
    sendSysEx(ack);
    continueWithNextBlock();
}

void BulkReceiveCommand::processStartNextSubsession()
{
    const BulkDumpBlock &block = m_blocks.at(m_currentBlock);
    // A plain send has one SBS in front of all its blocks. Here each new sub-session sends its
    // own, because SBS carries the direction and that changes between the image and the areas.
    SBSEncoder sbs(DirectionToType(block.direction));
    sendSysEx(sbs);
    if (block.direction == BulkDumpBlock::Direction::ToKeyboard)
        m_packets = divideData(block.data);
    setStatus(Status::WaitAckToSbs);
}

QString BulkReceiveCommand::getDataName()
{
    // requestName is given no area, so the area is selected first. An unanswered request sets only
    // the error code and leaves the status alone, as the transfer itself is over.
    sendMemType(m_memType);
    sendCategory(m_category);
    sendNumber(m_number);
    bool answered = false;
    const QString name = requestName(&answered);
    if (!answered)
        setErrorCode(CommandErrorCode::CommunicationError);
    return name;
}

BulkReceiveCommandResult BulkReceiveCommand::failureRecord() const
{
    BulkReceiveCommandResult record;
    record.succeeded = false;
    record.category = NO_CATEGORY;
    record.memType = NoMemType;
    record.number = 0;
    record.errorCode = CommandErrorCode::T(errorCode());
    return record;
}

void BulkReceiveCommand::processEnd()
{
    BulkReceiveCommandResult record;
    record.succeeded = true;
    record.category = m_category;
    record.memType = m_memType;
    record.number = m_number;
    // The name is requested before the error code is copied, so that an unanswered request shows
    // in the record.
    record.name = getDataName();
    record.errorCode = CommandErrorCode::T(errorCode());

    if (m_device)
        m_device->seek(0);
    // Every area is read by its announced size: a short transfer must not pass for a
    // complete one, with or without appendix areas.
    const int mainIndex = m_mainFirst ? 0 : m_blockSizes.size() - 1;
    int appendixIndex = 0;
    for (int i = 0; i < m_blockSizes.size(); ++i) {
        const qint64 wanted = m_blockSizes.at(i);
        const QByteArray chunk = m_device ? m_device->read(wanted) : QByteArray();
        // Blocks are capped at their announced size on arrival, so no surplus can make up for a
        // missing part: in a sink that began empty, one short block leaves some read short. A size
        // of 0 passes with an empty chunk.
        if (chunk.size() < wanted) {
            setErrorCode(CommandErrorCode::CommunicationError);
            processFailed();
            return;
        }
        if (i == mainIndex) {
            record.data = chunk;
        } else {
            const BulkDumpData &entry = m_appendix.at(appendixIndex++);
            record.appendixList.append({entry.category, entry.memType, entry.number, chunk});
        }
    }
    processEndProc(record);
}

void BulkReceiveCommand::processFailed()
{
    processEndProc(failureRecord());
}

void BulkReceiveCommand::processEndProc(const BulkReceiveCommandResult &record)
{
    // Stored before finish(), because preFinish replaces a result that is still invalid with a
    // failure record.
    m_resultValue = QVariant::fromValue(record);
    if (m_device)
        m_device->close();
    finish();
}

void BulkReceiveCommand::preFinish()
{
    if (!m_resultValue.isValid()) {
        m_resultValue = QVariant::fromValue(failureRecord());
        if (m_device)
            m_device->close();
    }
    BulkSendCommand::preFinish();
}

RejectCommand::RejectCommand(midi::DeviceHandler *handler, Category category, unsigned number,
                             QObject *parent)
    : BulkDumpCommand(handler, category, number, nullptr, parent)
{ }

// Sends EXI, waits 100 ms and sends RJC for User memory, whatever m_memType holds, then finishes
// without waiting for a reply.
void RejectCommand::mainProcess()
{
    EXIEncoder exi;
    sendSysEx(exi);
    QThread::msleep(100);
    RJCEncoder rjc(m_category, User, static_cast<unsigned short>(m_number));
    sendSysEx(rjc);
    finish();
}

} // namespace nuv::lodge::comm
