/*
 * Turns the MIDI service's current endpoints into records for opening and searching, and picks the
 * keyboard's candidates by exact name.
 */
#include "DeviceInfo.h"

#include <QDebug>

namespace nuv::lodge::midi {

bool isKavroDeviceName(const QString &name)
{
    return name == QLatin1String("KAVRO USB-MIDI");
}

bool isKavroEndpoint(const EndpointInfo &info)
{
    return isKavroDeviceName(info.name()) || isKavroDeviceName(info.device());
}

void logRefusedConnection(const EndpointInfo &info, int error)
{
    // The sign is flipped because qt_error_string expects a positive errno: -16 is looked up as
    // 16.
    qWarning().noquote() << QStringLiteral("MIDI: connecting to \"%1\" failed (%2)")
                                    .arg(info.name(), qt_error_string(-error));
}

void InDeviceInfoList::construct()
{
    // Without this, a second call would list each endpoint twice.
    clear();
    const QVector<platform::MidiEndpoint> sources = platform::MidiService::instance().sources();
    for (int i = 0; i < sources.size(); ++i)
        append(InDeviceInfo(quint32(i), sources[i].name, sources[i].ref, sources[i].device));
}

void OutDeviceInfoList::construct()
{
    clear();
    // A local copy keeps size and entries consistent through the loop; indexes restart at 0 with
    // each rebuild.
    const QVector<platform::MidiEndpoint> destinations
            = platform::MidiService::instance().destinations();
    for (int i = 0; i < destinations.size(); ++i)
        append(OutDeviceInfo(quint32(i), destinations[i].name, destinations[i].ref,
                             destinations[i].device));
}

} // namespace nuv::lodge::midi
