/*
 * Keeps the one MIDI service of the process in a mutex-guarded static slot. The first instance()
 * fills it with the ALSA service unless install() came before, and fixes the choice from then on.
 * shutdown() stops the service but leaves it in its slot.
 */
#include "MidiService.h"

#include "AlsaMidiService.h"

#include <QMutex>
#include <QMutexLocker>

namespace nuv::platform {

namespace {

QMutex &serviceMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<MidiService> &serviceSlot()
{
    static std::unique_ptr<MidiService> service;
    return service;
}

bool &serviceChosen()
{
    static bool chosen = false;
    return chosen;
}

} // namespace

bool RateLimit::allow(qint64 nowMs)
{
    // With an interval of 100, calls at 0, 60 and 110 give true, false, true: a refused call
    // leaves m_last alone.
    if (m_used && nowMs - m_last < m_interval)
        return false;
    m_used = true;
    m_last = nowMs;
    return true;
}

MidiService &MidiService::instance()
{
    QMutexLocker lock(&serviceMutex());
    if (!serviceSlot())
        serviceSlot() = std::make_unique<AlsaMidiService>();
    serviceChosen() = true;
    return *serviceSlot();
}

void MidiService::shutdown()
{
    QMutexLocker lock(&serviceMutex());
    if (serviceSlot())
        serviceSlot()->stop();
}

bool MidiService::install(std::unique_ptr<MidiService> service)
{
    QMutexLocker lock(&serviceMutex());
    if (serviceChosen() || !service)
        return false;
    serviceSlot() = std::move(service);
    return true;
}

} // namespace nuv::platform
