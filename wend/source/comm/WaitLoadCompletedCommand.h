#pragma once

#include "AbstractCommand.h"

#include <QMetaType>

#include <atomic>
#include <functional>

namespace nuv::lodge::sysex {
class IPSDecoder;
}

namespace nuv::lodge::comm {

// Waits for the keyboard's own report that it has loaded the data the tone builder
// sent (SYSTEM_EDITOR_COMMAND = 3). Ends on the report, on cancel, or when the device
// pair it started on closes, whether or not another is open by then.
class WaitLoadCompletedCommand : public AbstractCommand
{
    Q_OBJECT

public:
    enum LoadResult : int { Canceled = 0, Failed = 1, Completed = 2 };

    WaitLoadCompletedCommand(midi::DeviceHandler *handler, QObject *parent);

    void finish() override;
    void mainProcess() override;
    QVariant result() override;
    bool isRequiredClearMidiIn() override { return true; }

    static bool is_load_completed_msg(sysex::IPSDecoder &decoder);
    // The same for a raw message: false for anything else, well-formed or not.
    static bool isLoadCompletedMessage(const QByteArray &msg);
    // Asked as the wait starts: true when the report came while the wait was queued, and
    // was taken or dropped by the work ahead of it. The wait then ends at once, Completed.
    void setReportedMeanwhile(std::function<bool()> reported)
    {
        m_reportedMeanwhile = std::move(reported);
    }
    // The longest sleep between two looks at the flags when nothing wakes the wait;
    // -1 sleeps until woken. Tests take the safety net away to see a wake end the wait.
    void setSafetyWakeMs(qint64 milliseconds) { m_safetyWakeMs = milliseconds; }

public Q_SLOTS:
    void cancel() override;

private:
    LoadResult m_loadResult = Canceled;
    std::function<bool()> m_reportedMeanwhile;
    std::atomic<qint64> m_safetyWakeMs {100};
};

} // namespace nuv::lodge::comm

Q_DECLARE_METATYPE(nuv::lodge::comm::WaitLoadCompletedCommand::LoadResult)
