#pragma once

#include "DeviceInfo.h"

#include <QObject>

#include <memory>

namespace nuv::lodge::midi {

class AbstractOutDevice : public QObject
{
    Q_OBJECT
public:
    AbstractOutDevice(const OutDeviceInfo &info, QObject *parent);

    // False when the message went nowhere (no connection, refused by the service).
    virtual bool send(const QByteArray &msg) const = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool mayKavroDevice() = 0;
    // Messages handed to the service since the device was opened.
    virtual quint64 sentCount() const { return 0; }
    // The keyboard has answered the `nth` of them (1 for the first).
    virtual void answered(quint64 nth) { Q_UNUSED(nth) }
    // Microseconds a send of `bytes` would wait now for the output's pace.
    virtual qint64 sendDelayUs(int bytes) const
    {
        Q_UNUSED(bytes)
        return 0;
    }

    const OutDeviceInfo &info() const { return m_info; }

protected:
    OutDeviceInfo m_info;
};

// The output to one MIDI destination, connected while open; each message leaves as
// one packet.
class OutDevice : public AbstractOutDevice
{
    Q_OBJECT
public:
    OutDevice(const OutDeviceInfo &info, QObject *parent = nullptr);
    ~OutDevice() override;

    bool open() override;
    void close() override;
    bool mayKavroDevice() override;
    quint64 sentCount() const override { return m_sent; }
    void answered(quint64 nth) override;
    qint64 sendDelayUs(int bytes) const override;

public Q_SLOTS:
    bool send(const QByteArray &msg) const override;

private:
    std::unique_ptr<platform::MidiOutputPort> m_port;
    bool m_opened = false;
    mutable quint64 m_sent = 0;
};

} // namespace nuv::lodge::midi
