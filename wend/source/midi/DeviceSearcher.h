#pragma once

#include "DeviceInfo.h"
#include "InDevice.h"
#include "OutDevice.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QWaitCondition>

#include <atomic>
#include <functional>

namespace nuv::lodge::midi {

// Finds the keyboard: among the endpoints named as the keyboard's, the first output
// and input (outputs outside, inputs inside, in list order) on which a request for
// the model name is answered within the reply time-out, measured on the reply clock
// (ReplyTimer).
class DeviceSearcher : public IMidiInHandler
{
public:
    // How long the keyboard has to answer any request, the search's as every command's:
    // a keyboard slow to answer is no keyboard gone.
    static constexpr int ReplyTimeoutMs = 1500;

    // `stopped`, when given, is asked before each pair: true ends the search, unfound.
    // A cancel() from now on ends it too, in the middle of a pair's wait.
    bool search(const InDeviceInfoList &inList, const OutDeviceInfoList &outList,
                const InDeviceInfo **foundIn, const OutDeviceInfo **foundOut,
                const std::function<bool()> &stopped = {});
    bool checkCommunicatable(AbstractInDevice *in, AbstractOutDevice *out);
    // From any thread: the reply awaited is given up at once, and the search under way
    // ends unfound. A quit does not wait out the keyboard's time to answer.
    void cancel();

    // On the MIDI read thread. Only tries the searcher lock: the cleanup of a check
    // takes it before the input device's handler lock, the opposite order.
    void midiInCallback() override;
    // Takes every queued message: one queued without a callback of its own must not
    // leave the reply behind it unread.
    virtual void midiInCallbackInternal();

    // The model-name request every check sends.
    static QByteArray probeMessage();

private:
    // How often a reply's wait looks at the reply clock.
    static constexpr int ClockLookMs = 50;

    AbstractInDevice *m_deviceUnderTest = nullptr;
    std::atomic<bool> m_replied {false};
    // Input taken before the request went out cannot answer it.
    std::atomic<bool> m_requestSent {false};
    // Written under m_replyMutex, so that a wait cannot miss it.
    std::atomic<bool> m_cancelled {false};
    QRecursiveMutex m_mutex;
    QMutex m_replyMutex;
    QWaitCondition m_replyArrived;
};

} // namespace nuv::lodge::midi
