#include "DeviceInfo.h"

namespace nuv::lodge::midi {

bool isKavroDeviceName(const QString &name)
{
    return name == QLatin1String("KAVRO USB-MIDI");
}

void InDeviceInfoList::construct()
{
    clear();
    const QVector<platform::MidiEndpoint> sources = platform::MidiService::instance().sources();
    for (int i = 0; i < sources.size(); ++i)
        append(InDeviceInfo(quint32(i), sources[i].name, sources[i].ref));
}

void OutDeviceInfoList::construct()
{
    clear();
    const QVector<platform::MidiEndpoint> destinations
            = platform::MidiService::instance().destinations();
    for (int i = 0; i < destinations.size(); ++i)
        append(OutDeviceInfo(quint32(i), destinations[i].name, destinations[i].ref));
}

} // namespace nuv::lodge::midi
