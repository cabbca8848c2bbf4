/*
 * Sends messages to one MIDI destination through a port that exists only while the device is open.
 * open() starts from a closed state and keeps the port only once it is connected; close() drops it
 * and restarts the message count.
 */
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
    if (!port)
        return false;
    // A destination that refuses the connection would drop every message.
    const int err = port->connectDestination(m_info.endpoint());
    if (err != 0) {
        logRefusedConnection(m_info, err);
        return false;
    }
    m_port = std::move(port);
    m_opened = true;
    return true;
}

void OutDevice::close()
{
    // The destructor and open() call this whatever the state, so a device that is not open is left
    // alone.
    if (!m_opened)
        return;
    m_port->disconnectDestination(m_info.endpoint());
    m_port.reset();
    m_opened = false;
    m_sent = 0;
}

bool OutDevice::mayKavroDevice()
{
    return isKavroEndpoint(m_info);
}

bool OutDevice::send(const QByteArray &msg) const
{
    if (!m_opened || msg.isEmpty())
        return false;
    // Counted before the service answers, so a refused message takes a number too.
    ++m_sent;
    return m_port->send(m_info.endpoint(), msg) == 0;
}

qint64 OutDevice::sendDelayUs(int bytes) const
{
    return m_opened ? m_port->sendDelayUs(bytes) : 0;
}

void OutDevice::answered(quint64 nth)
{
    if (m_opened)
        m_port->answered(nth);
}

} // namespace nuv::lodge::midi
