#pragma once

#include "MidiService.h"

#include <QList>
#include <QString>

// A MIDI endpoint as the device lists show it.
class IDeviceInfo
{
public:
    virtual QString name() const = 0;
    virtual ~IDeviceInfo() = default;
};

namespace nuv::lodge::midi {

// The keyboard's endpoints carry exactly this name (case-sensitive, whole string).
bool isKavroDeviceName(const QString &name);

class EndpointInfo;
// A candidate of the keyboard search: an endpoint of that name, or any endpoint of a
// device of that name (a keyboard with several ports in a direction names each port).
bool isKavroEndpoint(const EndpointInfo &info);

// One MIDI endpoint as enumerated when its list was built: position, name, reference.
class EndpointInfo : public IDeviceInfo
{
public:
    EndpointInfo() = default;
    EndpointInfo(quint32 index, const QString &name, platform::MidiEndpointRef endpoint,
                 const QString &device = {})
        : m_index(index)
        , m_name(name)
        , m_endpoint(endpoint)
        , m_device(device)
    { }
    QString name() const override { return m_name; }
    // The name of the device the endpoint belongs to.
    QString device() const { return m_device; }
    quint32 index() const { return m_index; }
    platform::MidiEndpointRef endpoint() const { return m_endpoint; }

private:
    quint32 m_index = 0;
    QString m_name;
    platform::MidiEndpointRef m_endpoint = 0;
    QString m_device;
};

// A MIDI source.
class InDeviceInfo : public EndpointInfo
{
public:
    using EndpointInfo::EndpointInfo;
};

// A MIDI destination.
class OutDeviceInfo : public EndpointInfo
{
public:
    using EndpointInfo::EndpointInfo;
};

// Says in the log why opening an endpoint failed: the service's error (a negative
// errno; another program holding the keyboard gives "Device or resource busy").
void logRefusedConnection(const EndpointInfo &info, int error);

class IDeviceInfoList
{
public:
    virtual ~IDeviceInfoList() = default;
    // Rebuilds the list from the MIDI service, in its enumeration order.
    virtual void construct() = 0;
};

class InDeviceInfoList : public QList<InDeviceInfo>, public IDeviceInfoList
{
public:
    void construct() override;
};

class OutDeviceInfoList : public QList<OutDeviceInfo>, public IDeviceInfoList
{
public:
    void construct() override;
};

} // namespace nuv::lodge::midi
