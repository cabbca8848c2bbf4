#pragma once

#include "BulkDumpCommand.h"
#include "RecycledBuffers.h"

namespace nuv::lodge::etc {
class GenericChecker;
}

namespace nuv::lodge::comm {

// Writes the main area (and the appendix areas) in one session: SBS, the display
// image, each area in acknowledged packets closed by ESS, EXI at the end.
class BulkSendCommand : public BulkDumpCommand
{
    Q_OBJECT

public:
    // `device` holds the main area's data, unopened.
    BulkSendCommand(midi::DeviceHandler *handler, sysex::PS::Category category, unsigned number,
                    QIODevice *device, QObject *parent);

    void mainProcess() override;
    QVariant result() override;
    bool canceled() override;
    bool checkAppendixValidCondition(const BulkDumpBlock &block) override;

    // Asked before an occupied main area is overwritten; not owned.
    etc::GenericChecker *m_checker = nullptr;

public Q_SLOTS:
    // Straight out, without the cancel check or the guard: keeps the session alive.
    void sendExi();

protected:
    virtual void processInitial();
    virtual void processWaitAck();
    virtual void processWaitAckToEss();
    virtual void processSendHbsOnWaitAck();
    virtual void processStartNextSubsession();
    virtual void processFailed();
    virtual void processEnd();
    virtual bool checkDataSize(sysex::PS::Category category, sysex::PS::MemType memType,
                               unsigned number, const QByteArray &data);
    // Throws CommunicationFailure when the keyboard does not answer.
    virtual bool checkDataExist();

    // Whether the compared area is as the caller saw it; false after failing.
    bool compareUserData();
    void getUserDataCompareInfo(UserDataCompareInfo &info);
    void rewriteZibZoneNumber();
    // The next block's sub-session, or EXI and the end when none is left.
    void continueWithNextBlock();
    // The main area and the appendix in session order; `mainData` for the main area.
    QList<BulkDumpData> areaList(const QByteArray &mainData) const;

    struct CommunicationFailure
    {
    };

private:
    bool m_wasSuspended = false;
    // The next packet's message, made while the keyboard checks the current one; empty
    // when there is none or the packets were cut anew.
    QByteArray m_nextMessage;
    // Where the next packets are made: a packet's storage is used again once the MIDI
    // service has let go of it, rather than freed on the service's thread.
    midi::RecycledBuffers<4> m_packetStore;
};

// Tells the keyboard that a batch of bulk sends is over.
class MultipleBulkSendEndCommand : public BulkDumpCommand
{
    Q_OBJECT

public:
    MultipleBulkSendEndCommand(midi::DeviceHandler *handler, sysex::PS::Category category,
                               unsigned number, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool checkAppendixValidCondition(const BulkDumpBlock &) override { return false; }
};

} // namespace nuv::lodge::comm
