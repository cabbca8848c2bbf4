#pragma once

#include "CommandResults.h"
#include "ReplyTimer.h"
#include "SysExMessage.h"
#include "SystemParameterCommand.h"

#include <QList>
#include <QRecursiveMutex>

class QIODevice;

namespace nuv::lodge::comm {

// One block of a running session: the display image or the data of one area.
struct BulkDumpBlock
{
    struct Direction
    {
        enum T : int { ToKeyboard = 0, FromKeyboard = 1 };
    };

    BulkDumpBlock(Direction::T direction, sysex::PS::Category category, quint32 number,
                  sysex::PS::MemType memType, QByteArray data, quint32 expectedSize,
                  quint32 packetLength)
        : direction(direction)
        , category(category)
        , number(number)
        , memType(memType)
        , data(std::move(data))
        , expectedSize(expectedSize)
        , packetLength(packetLength)
    { }

    Direction::T direction;
    sysex::PS::Category category;
    quint32 number;
    sysex::PS::MemType memType;
    QByteArray data;
    quint32 expectedSize;
    quint32 packetLength;
};

// Base of every bulk command: the block list of one session, the status machine, the
// reply time-out and retries, packet cutting, the bulk-enable check, the APO-mode guard
// around SBS and the cancel that replaces the next message by RJC.
class BulkDumpCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    struct Status
    {
        // Stored and dispatched on; 3 is unused.
        enum T : int {
            Initial = 0,
            WaitAck = 1,
            WaitAckToSbs = 2,
            WaitAckToEss = 4,
            WaitHbs = 5,
            Failed = 6,
            End = 7
        };
    };

    static constexpr int s_commonBulkDataLengthPerPacket = 152;
    // How long a session waits for each reply of the keyboard.
    static constexpr int ReplyTimeoutMs = 2500;

    BulkDumpCommand(midi::DeviceHandler *handler, sysex::PS::Category category, unsigned number,
                    QIODevice *device, QObject *parent);
    ~BulkDumpCommand() override;

    static bool existRunningBulkDumpCommand();

    void postStart() override;
    void preFinish() override;
    QVariant result() override { return m_resultValue; }

    // Unused by the sessions; kept for callers that hand over extra raw data.
    virtual void setExtraBinaries(const QList<QByteArray> &binaries) { m_extraBinaries = binaries; }
    virtual bool checkAppendixValidCondition(const BulkDumpBlock &block) = 0;

    // Set by the creator before the command is queued.
    sysex::PS::MemType m_memType = sysex::PS::User;
    UserDataCompareInfo m_compareInfo;
    QString m_lcdResourcePath;
    QList<BulkDumpData> m_appendix;
    bool m_mainFirst = true;
    BulkDumpEtcParameters m_etcParameters;

    Status::T status() const { return m_status; }
    int packetLength() const { return m_packetLength; }

protected:
    void setStatus(Status::T status);
    void resetTimerAndRetry();
    QByteArray waitSysEx(const QList<sysex::Action> &accepted, sysex::Action *received);
    QByteArray waitSysEx(sysex::Action action);
    QByteArray waitSysEx();
    // `encoded`, when given, is the encoder's message made beforehand, sent as it is.
    void sendSysEx(sysex::Encoder &encoder, const QByteArray &encoded = QByteArray());
    bool handleError(const QByteArray &reply);
    // Views into `data`, which must outlive them: copying each packet out cost a
    // large transfer more than a millisecond before its first packet.
    QList<QByteArray> divideData(const QByteArray &data) const;
    unsigned getNextValidBlock(const QList<BulkDumpBlock> &blocks, int start);
    static unsigned getNextValidBlock(const QList<unsigned> &sizes, int index);
    QByteArray lcdResource() const;
    CommandErrorCode::T bulkSessionEnabled();
    bool checkBulkSessionEnabledAndChangeStatus();
    // Once a cancel has sent its RJC, the cancel stays the outcome.
    void fail(CommandErrorCode::T code);
    // Before the session's start as well, the keyboard is told by an RJC.
    void stopAtCancel() override;
    // RJC naming the block in progress, or the main area before blocks exist.
    void sendRejectForCurrentBlock();
    // An encoder of the category, memory type and number of the block in progress,
    // or of the main area before blocks exist.
    template<typename E>
    E blockEncoder() const
    {
        if (m_currentBlock >= 0 && m_currentBlock < m_blocks.size()) {
            const BulkDumpBlock &block = m_blocks.at(m_currentBlock);
            return E(block.category, block.memType, static_cast<unsigned short>(block.number));
        }
        return E(m_category, m_memType, static_cast<unsigned short>(m_number));
    }
    BulkDumpBlock lcdBlock() const;

    sysex::PS::Category m_category;
    unsigned m_number;
    QIODevice *m_device;
    Status::T m_status = Status::Initial;
    bool m_statusLocked = false;
    midi::ReplyTimer m_replyTimer;
    int m_timeout = ReplyTimeoutMs;
    int m_retryCount = 0;
    bool m_waitFailed = false;
    sysex::ErrorCode m_waitErrorCode = sysex::NoReply;
    QVariant m_resultValue;
    QList<BulkDumpBlock> m_blocks;
    int m_currentBlock = 0;
    QList<QByteArray> m_packets;
    // Holds the bytes m_packets views when they were cut anew after an ERR.
    QByteArray m_packetSource;
    qint64 m_doneBytes = 0;
    qint64 m_totalBytes = 0;
    int m_packetLength = s_commonBulkDataLengthPerPacket;
    // The number of the last message sent that a reply of the keyboard answers.
    quint64 m_awaited = 0;

private:
    void sendRaw(sysex::Encoder &encoder);
    bool readSpec(unsigned short id, unsigned int *value);
    void writeSpec(unsigned short id, unsigned int value);

    QList<QByteArray> m_extraBinaries;
    bool m_counted = false;

    static QRecursiveMutex s_runningMutex;
    static qint64 s_runningCount;
};

} // namespace nuv::lodge::comm
