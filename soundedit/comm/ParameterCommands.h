#pragma once

#include "IndividualParameterCommand.h"
#include "IndividualParameterMessage.h"
#include "IprExecuteCommandResult.h"
#include "PsUtility.h"

#include <QByteArray>

#include <functional>

namespace nuv::velk::comm {

// Reads one parameter: one IPR, then the IPS that echoes it.
class IprExecuteCommand : public lodge::comm::IndividualParameterCommand
{
    Q_OBJECT

public:
    IprExecuteCommand(lodge::midi::DeviceHandler *handler, lodge::sysex::IPREncoder &encoder,
                      QObject *parent);

    void finish() override;
    void mainProcess() override;
    QVariant result() override;

public Q_SLOTS:
    void cancel() override;

private:
    lodge::sysex::IPREncoder m_encoder;
    IprExecuteCommandResult m_values;
};

// A run of exchanges nobody waits for: `work` runs on the communication thread, asking
// through this command as its link, and finished(QVariant) brings what it returns. Once
// the command is canceled nothing more is sent and every read comes back unanswered.
class ParameterReadsCommand : public lodge::comm::IndividualParameterCommand,
                              public lodge::sysex::PS::PsKeyboardLink
{
    Q_OBJECT

public:
    using Work = std::function<QVariant(lodge::sysex::PS::PsKeyboardLink &keyboard)>;

    ParameterReadsCommand(lodge::midi::DeviceHandler *handler, Work work, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return m_result; }
    bool yieldsToAwaited() const override { return true; }

    void sendParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                       unsigned int value, unsigned short dataIndex,
                       unsigned short parameterSetNumber,
                       const lodge::sysex::BlockNumber &blockNumber,
                       lodge::sysex::PS::MemType memType) override;
    unsigned int receiveParameter(lodge::sysex::PS::Category category, unsigned short parameterId,
                                  unsigned short dataIndex, unsigned short parameterSetNumber,
                                  const lodge::sysex::BlockNumber &blockNumber,
                                  lodge::sysex::PS::MemType memType, bool *ok) override;

private:
    // A read the user asked for goes before the rest of the chain.
    static void yieldToAwaited();

    Work m_work;
    QVariant m_result;
};

// Writes one parameter; no reply is awaited.
class IpsExecuteCommand : public lodge::comm::IndividualParameterCommand
{
    Q_OBJECT

public:
    IpsExecuteCommand(lodge::midi::DeviceHandler *handler, lodge::sysex::IPSEncoder &encoder,
                      QObject *parent);

    // Asked on the communication thread as the command's turn comes: false drops it
    // unsent. For a live edit, whose tone may have ended while it waited in the queue.
    void setWanted(std::function<bool()> wanted) { m_wanted = std::move(wanted); }
    // Runs on the communication thread once the write has gone out to the keyboard.
    void setSent(std::function<void()> sent) { m_sent = std::move(sent); }
    void mainProcess() override;
    QVariant result() override { return {}; }

Q_SIGNALS:
    // Its turn came, but the write went nowhere: the pair closed before it could go (a
    // search, a replug), or none was open.
    void undelivered();

private:
    lodge::sysex::IPSEncoder m_encoder;
    std::function<bool()> m_wanted;
    std::function<void()> m_sent;
};

// Sends its bytes unchanged.
class MidiOutCommand : public lodge::comm::AbstractCommand
{
    Q_OBJECT

public:
    MidiOutCommand(lodge::midi::DeviceHandler *handler, QByteArray message, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }

private:
    QByteArray m_message;
};

// Holds the communication thread, to give the keyboard time between steps; the time is
// measured on the reply clock (ReplyTimer).
class WaitCommand : public lodge::comm::AbstractCommand
{
    Q_OBJECT

public:
    WaitCommand(unsigned int milliseconds, QObject *parent);

    void mainProcess() override;
    QVariant result() override { return {}; }
    bool isRequiredClearMidiIn() override { return false; }

private:
    unsigned int m_milliseconds;
};

} // namespace nuv::velk::comm
