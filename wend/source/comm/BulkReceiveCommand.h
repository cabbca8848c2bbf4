#pragma once

#include "BulkDumpMessage.h"
#include "BulkSendCommand.h"

#include <QHash>

namespace nuv::lodge::comm {

// Reads the main area (and the appendix areas) in one session: the display image goes
// out as in a send, then every area comes in a sub-session of its own.
class BulkReceiveCommand : public BulkSendCommand
{
    Q_OBJECT

public:
    // `device` is the sink, opened read-write by the command.
    BulkReceiveCommand(midi::DeviceHandler *handler, sysex::PS::Category category, unsigned number,
                       QIODevice *device, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return m_resultValue; }
    // A command ended by an unanswered read still reports its failure and closes the
    // sink, as every other failure does.
    void preFinish() override;
    bool checkAppendixValidCondition(const BulkDumpBlock &block) override;

    static sysex::BulkDumpType DirectionToType(BulkDumpBlock::Direction::T direction);

protected:
    void processInitial() override;
    void processStartNextSubsession() override;
    void processFailed() override;
    void processEnd() override;
    virtual void processWaitAckToSbs();
    virtual void processWaitHbs();
    virtual void processResponseHbsOnWaitHbs(QByteArray &message);
    virtual void processResponseEssOnWaitHbs(QByteArray &message);

    QString getDataName();
    void processEndProc(const BulkReceiveCommandResult &record);
    BulkReceiveCommandResult failureRecord() const;

    QList<unsigned> m_blockSizes;
    // Data bytes taken per block index; never more than the block's announced size.
    QHash<int, qint64> m_receivedBytes;
    // The ACK of every packet of a block is the same message: made once per block.
    QByteArray m_ackMessage;
    int m_ackBlock = -1;
};

// Tells the keyboard to drop the bulk session of one user area.
class RejectCommand : public BulkDumpCommand
{
    Q_OBJECT

public:
    RejectCommand(midi::DeviceHandler *handler, sysex::PS::Category category, unsigned number,
                  QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool checkAppendixValidCondition(const BulkDumpBlock &) override { return false; }
};

} // namespace nuv::lodge::comm
