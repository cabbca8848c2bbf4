#include "DeviceSearcher.h"

#include "IndividualParameterMessage.h"
#include "ReplyTimer.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <memory>

namespace nuv::lodge::midi {

QByteArray DeviceSearcher::probeMessage()
{
    sysex::IPREncoder ipr(sysex::PS::SYSTEM, sysex::PS::Work);
    ipr.setParameterSetNumber(0);
    ipr.setBlockNumbers(0, 0, 0, 0);
    ipr.setParameterID(0);
    ipr.setDataIndexNumber(0);
    ipr.setDataLength(0);
    QByteArray msg;
    ipr.encode(msg);
    return msg;
}

bool DeviceSearcher::search(const InDeviceInfoList &inList, const OutDeviceInfoList &outList,
                            const InDeviceInfo **foundIn, const OutDeviceInfo **foundOut,
                            const std::function<bool()> &stopped)
{
    // Before the first pair's `stopped`: a cancel before this is seen there.
    m_cancelled = false;
    for (const OutDeviceInfo &outInfo : outList) {
        auto out = std::make_unique<OutDevice>(outInfo);
        if (!out->mayKavroDevice())
            continue;
        for (const InDeviceInfo &inInfo : inList) {
            auto in = std::make_unique<InDevice>(inInfo);
            if (!in->mayKavroDevice())
                continue;
            if (m_cancelled || (stopped && stopped()))
                return false;
            if (checkCommunicatable(in.get(), out.get())) {
                *foundIn = &inInfo;
                *foundOut = &outInfo;
                return true;
            }
        }
    }
    return false;
}

bool DeviceSearcher::checkCommunicatable(AbstractInDevice *in, AbstractOutDevice *out)
{
    m_replied = false;
    m_requestSent = false;
    // The handler is in place before the input opens, so that every message that
    // arrives is told and taken, the ones at connect included.
    {
        QMutexLocker lock(&m_mutex);
        m_deviceUnderTest = in;
    }
    in->setMidiInHandler(this);
    if (in->open() && out->open()) {
        in->clear();
        // On the reply clock, as the commands' replies; started before the request goes
        // out, so that a time the clock moves while it goes out counts too.
        ReplyTimer timer;
        timer.start();
        m_requestSent = true;
        out->send(probeMessage());
        QMutexLocker replyLock(&m_replyMutex);
        while (!m_replied && !m_cancelled && timer.elapsed() <= ReplyTimeoutMs) {
            // A test's reply clock moves on without a wake: the wait looks at it again
            // now and then.
            QDeadlineTimer deadline = timer.deadline(ReplyTimeoutMs);
            if (deadline.remainingTime() > ClockLookMs)
                deadline.setRemainingTime(ClockLookMs, Qt::PreciseTimer);
            m_replyArrived.wait(&m_replyMutex, deadline);
        }
    }
    {
        QMutexLocker lock(&m_mutex);
        in->setMidiInHandler(nullptr);
        m_deviceUnderTest = nullptr;
    }
    in->close();
    out->close();
    return m_replied && !m_cancelled;
}

void DeviceSearcher::cancel()
{
    QMutexLocker replyLock(&m_replyMutex);
    m_cancelled = true;
    m_replyArrived.wakeAll();
}

void DeviceSearcher::midiInCallback()
{
    if (!m_mutex.tryLock())
        return;
    if (m_deviceUnderTest)
        midiInCallbackInternal();
    m_mutex.unlock();
    if (m_replied) {
        QMutexLocker replyLock(&m_replyMutex);
        m_replyArrived.wakeAll();
    }
}

void DeviceSearcher::midiInCallbackInternal()
{
    for (QByteArray msg = m_deviceUnderTest->get(); !msg.isEmpty();
         msg = m_deviceUnderTest->get()) {
        if (!m_requestSent || m_replied)
            continue;
        sysex::IPSDecoder decoder;
        try {
            decoder.decode(msg);
        } catch (const sysex::msg_error &) {
            continue;
        }
        if (!decoder.getData().isEmpty())
            m_replied = true;
    }
}

} // namespace nuv::lodge::midi
