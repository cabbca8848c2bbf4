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

    virtual void send(const QByteArray &msg) const = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool mayKavroDevice() = 0;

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

public Q_SLOTS:
    void send(const QByteArray &msg) const override;

private:
    std::unique_ptr<platform::MidiOutputPort> m_port;
    bool m_opened = false;
};

} // namespace nuv::lodge::midi
