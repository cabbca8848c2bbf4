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
    m_port = MidiClient::getRef().createOutputPort(QStringLiteral("outPort"));
    m_opened = m_port != nullptr;
    return m_opened;
}

void OutDevice::close()
{
    if (!m_opened)
        return;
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
