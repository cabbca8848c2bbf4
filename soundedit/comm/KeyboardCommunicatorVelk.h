#pragma once

#include "BaseKeyboardCommunicator.h"
#include "CommandResults.h"
#include "IprExecuteCommandResult.h"
#include "Owner.h"
#include "PsTypes.h"
#include "PsUtility.h"
#include "WaitLoadCompletedCommand.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QVector>
#include <QWeakPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace nuv::lodge::sysex {
class IPREncoder;
class IPSEncoder;
} // namespace nuv::lodge::sysex

namespace nuv::velk::comm {

namespace PS = lodge::sysex::PS;
using lodge::comm::CommandErrorCode;
using lodge::comm::CommandQueue;

class KeyboardLinkAdapter;

// Single-parameter access to the keyboard for the editors and the tone builder. Writes
// and channel messages are queued and return at once; reads block the calling thread
// (never the communication thread) until their command has run or can no longer run.
class KeyboardCommunicatorVelk : public lodge::comm::BaseKeyboardCommunicator
{
    Q_OBJECT

public:
    static KeyboardCommunicatorVelk *instance();

    explicit KeyboardCommunicatorVelk(QObject *parent);
    ~KeyboardCommunicatorVelk() override;

    // Raw and channel messages.
    void sendMidiMessage(QByteArray message);
    static QByteArray cc(int part, int number, int value);
    static int checkPart(int part);
    static int checkCcNumber(int number);
    static int check7bitValue(int value, int defaultValue);
    void sendCc(int part, int number, int value, int defaultValue);
    void sendAllSoundOff(int part);
    void sendResetAllController(int part);
    void sendHold1(int part, int value);
    void sendSoft(int part, int value);
    void sendSostenuto(int part, int value);
    void sendModulation(int part, int value);
    void sendExpression(int part, int value);
    void sendBender(int part, int msb, int lsb);
    void resetCc(int part, int controller);

    // Parameter writes.
    void sendParameter(PS::Category category, unsigned short id, unsigned int value,
                       unsigned short dataIndex, unsigned short parameterSetNumber,
                       QVector<unsigned short> blockNumbers, PS::MemType memType);
    void sendParameters(PS::Category category, unsigned short id, QVector<unsigned int> &values,
                        unsigned short dataIndex, unsigned short parameterSetNumber,
                        QVector<unsigned short> blockNumbers, PS::MemType memType);
    void sendParameterInternal(lodge::sysex::IPSEncoder &encoder);
    // While one lives on a thread, each parameter write queued there goes out only if
    // `wanted` still holds when its turn comes (asked on the communication thread), and
    // `sent` runs there once it has gone out. One the queue drops unsent (a search, a mode
    // change) brings `dropped` back through `owner`'s ticket, which drops it once that
    // life has ended; one whose turn came but went nowhere (its pair closed as it was
    // going, or the keyboard gone) brings `lost` back the same way. A write `wanted`
    // refused brings neither.
    class SendsWanted
    {
    public:
        explicit SendsWanted(std::function<bool()> wanted,
                             lodge::etc::Owner::Ticket owner = {},
                             std::function<void()> dropped = {},
                             std::function<void()> sent = {},
                             std::function<void()> lost = {});
        ~SendsWanted();
        SendsWanted(const SendsWanted &) = delete;
        SendsWanted &operator=(const SendsWanted &) = delete;

        // The writes queued while this one lives.
        int queued() const;

        struct Scope
        {
            std::function<bool()> wanted;
            lodge::etc::Owner::Ticket owner;
            std::function<void()> dropped;
            std::function<void()> sent;
            std::function<void()> lost;
            int queued = 0;
        };

    private:
        Scope m_previous;
    };

    // Parameter reads: 0 (or empty) with `ok` false when nothing was received.
    // lastReadNotExecuted() then tells a busy keyboard from a failed read.
    unsigned int receiveParameter(PS::Category category, unsigned short id,
                                  unsigned short dataIndex, unsigned short parameterSetNumber,
                                  QVector<unsigned short> blockNumbers, PS::MemType memType,
                                  bool *ok);
    unsigned int receiveParameter(bool *ok, PS::Category category, unsigned short id);
    QVector<unsigned int> receiveParameters(PS::Category category, unsigned short id,
                                            unsigned short dataIndex, unsigned short dataLength,
                                            unsigned short parameterSetNumber,
                                            QVector<unsigned short> blockNumbers,
                                            PS::MemType memType);
    QVector<unsigned int> receiveParameterInternal(lodge::sysex::IPREncoder &encoder,
                                                   QVector<unsigned short> &blockNumbers);

    void lock_receiveParameter();
    void unlock_receiveParameter();
    bool isLocked_receiveParameter() const;

    // NotExecuted when the read was not executed (see lastReadNotExecuted()).
    CommandErrorCode::T checkBulkSessionEnabled();

    // Whether the calling thread's last blocking call (a parameter read, a model name,
    // an area query, the area sizes, a bulk transfer) came back without its command
    // having started: given up behind other keyboard work, or dropped from the queue.
    // Nothing was asked of the keyboard, so nothing is known of it; false after a call
    // that ran, or failed for a closed connection or an unanswered request.
    static bool lastReadNotExecuted();
    // The error of a failed last blocking call: NotExecuted or CommunicationError.
    static CommandErrorCode::T lastReadError();
    // For a step of an action already under way on the keyboard (its area switched, its
    // load reported), which must finish once the keyboard is free: a step that found the
    // keyboard busy never ran, and is asked again, up to four times (2 s of waiting) in
    // all. `step` returns its outcome.
    template<typename Step>
    static CommandErrorCode::T askAgainWhileBusy(Step step)
    {
        CommandErrorCode::T code = step();
        for (int tries = 1; code == CommandErrorCode::NotExecuted && tries < 4; ++tries)
            code = step();
        return code;
    }

    void registerWaitCommand(unsigned int milliseconds, CommandQueue::Priority priority);

    // Reads nobody asked for, which must not hold their caller: `work` runs on the
    // communication thread once the commands ahead of it are done, however long that
    // takes, reading through the link it is given. `done` then comes back through
    // `asker`'s ticket with what `work` returned (invalid when the device pair was
    // closed), or with none when the queue dropped the command unstarted (a reconnection,
    // a quit); never once that life has ended. The handle lets the caller end the reads.
    using ReadsWork = std::function<QVariant(PS::PsKeyboardLink &keyboard)>;
    QWeakPointer<lodge::comm::AbstractCommand>
    beginReads(ReadsWork work, const lodge::etc::Owner::Ticket &asker,
               lodge::comm::AbstractCommand::Answer done);
    // Ends reads begun above, from their caller's thread: unstarted, they leave the queue
    // (`done` gets none); under way, they send nothing after the request they are on,
    // and every read left comes back unanswered. Nothing for reads already over.
    void endReads(const QWeakPointer<lodge::comm::AbstractCommand> &reads);
    // The link whose reads block their caller as receiveParameter() does.
    PS::PsKeyboardLink &blockingLink();

    // Bulk transfers: one session each, blocking the caller. The first block of a send
    // is the main block; the last block of a receive is.
    CommandErrorCode::T sendBulkData(QList<lodge::comm::BulkDumpData> blocks,
                                     lodge::comm::BulkDumpEtcParameters extraSettings);
    CommandErrorCode::T sendBulkData(PS::Category category, QByteArray data, unsigned int number,
                                     PS::MemType memType,
                                     lodge::comm::BulkDumpEtcParameters extraSettings);
    // On success the appendix blocks in order, then the main block, with their data;
    // empty on failure.
    QList<lodge::comm::BulkDumpData> receiveBulkData(CommandErrorCode::T *error,
                                                     QList<lodge::comm::BulkDumpData> blocks);
    QByteArray receiveBulkData(CommandErrorCode::T *error, PS::Category category,
                               unsigned int number, PS::MemType memType);
    void registerMultipleBulkSendEndCommandInternal(PS::Category category, unsigned int number,
                                                    PS::MemType memType);
    bool registerRejectCommand(PS::Category category, unsigned int number);

    // Load-completion handshake. A report that comes while the wait is queued behind
    // other work ends the wait as it starts; so does one heard since `heardBefore` (a
    // count of loadReportsHeard()) when given. `done` comes back through `asker`'s ticket
    // with the wait's end (Canceled for a wait canceled, or dropped from the queue
    // unstarted), never once that life has ended; its end cancels the wait.
    using LoadAnswer = std::function<void(lodge::comm::WaitLoadCompletedCommand::LoadResult)>;
    void waitLoadCompleted(const lodge::etc::Owner::Ticket &asker, LoadAnswer done,
                           std::optional<quint64> heardBefore = std::nullopt);
    // The keyboard's load reports heard so far, whoever took them.
    quint64 loadReportsHeard() const { return m_loadReports->load(); }
    // Cancels every load wait, whoever asked it.
    void cancelToWaitLoadCompleted();
    // Whether a load-completion wait is queued or running.
    bool isWaitingLoadCompleted() const;

Q_SIGNALS:
    void waitLoadCompletedCanceled();
    // The keyboard has reported a load, waited for or not; emitted on the MIDI service's
    // thread, so heard queued.
    void loadReported();

protected:
    // Queues `command` at `priority` and waits, polling every 10 ms, until it has run.
    // Gives up at once, returning false and leaving `result` invalid, when the command
    // cannot run: no device pair open, a load-completion wait ahead of it, or the
    // command dropped from the queue or canceled before it started; and once it has
    // stayed queued for the QueuedWaitBound, dropping it (not executed).
    bool executeBlocking(const QSharedPointer<lodge::comm::AbstractCommand> &command,
                         CommandQueue::Priority priority, QVariant *result);
    // What lastReadNotExecuted() answers; every blocking call sets it before it returns.
    static void setLastReadNotExecuted(bool notExecuted);
    // Whether a command that a blocking call stopped waiting for never started.
    static bool neverStarted(const lodge::comm::AbstractCommand &command);

    void setReceiveLockBypass(bool bypass) { m_receiveLockBypass = bypass; }

private Q_SLOTS:
    // On this object's thread, queued there from the thread that reports the unplug.
    void cancelLoadWaitsOnUnplug();

private:
    int m_receiveLockCount = 0;
    bool m_receiveLockBypass = false;
    void cancelLoadWaits();
    QList<QWeakPointer<lodge::comm::AbstractCommand>> m_loadWaits;
    // The keyboard's load reports heard, whoever took them: shared with the device
    // handler's watch, which may outlive this object's part.
    std::shared_ptr<std::atomic<quint64>> m_loadReports;
    std::unique_ptr<KeyboardLinkAdapter> m_link;
};

} // namespace nuv::velk::comm
