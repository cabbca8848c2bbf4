#include "OutDevice.h"

#include "MidiClient.h"

namespace nuv::lodge::midi {

AbstractOutDevice::AbstractOutDevice(const OutDeviceInfo &info, QObject *parent)
    : QObject(parent)
    , m_info(info)
{ }

OutDevice::OutDevice(const OutDeviceInfo &info, QObject *parent)
    : AbstractOutDevice(info, parent)
{ }

OutDevice::~OutDevice()
{
    close();
}

bool OutDevice::open()
{
    close();
    std::unique_ptr<platform::MidiOutputPort> port
            = MidiClient::getRef().createOutputPort(QStringLiteral("outPort"));
    // A destination that refuses the connection would drop every message.
    if (!port || port->connectDestination(m_info.endpoint()) != 0)
        return false;
    m_port = std::move(port);
    m_opened = true;
    return true;
}

void OutDevice::close()
{
    if (!m_opened)
        return;
    m_port->disconnectDestination(m_info.endpoint());
    m_port.reset();
    m_opened = false;
}

bool OutDevice::mayKavroDevice()
{
    return isKavroDeviceName(m_info.name());
}

void OutDevice::send(const QByteArray &msg) const
{
    if (m_opened && !msg.isEmpty())
        m_port->send(m_info.endpoint(), msg);
}

} // namespace nuv::lodge::midi
