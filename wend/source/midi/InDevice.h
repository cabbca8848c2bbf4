#pragma once

#include "DeviceInfo.h"
#include "RecycledBuffers.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>

#include <functional>
#include <memory>

namespace nuv::lodge::midi {

// Told on the MIDI read thread each time a complete message has been queued.
class IMidiInHandler
{
public:
    virtual ~IMidiInHandler() = default;
    virtual void midiInCallback() = 0;
};

// One MIDI input and its queue of complete System Exclusive messages, oldest first.
class AbstractInDevice : public QObject
{
    Q_OBJECT
public:
    AbstractInDevice(const InDeviceInfo &info, QObject *parent);

    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool mayKavroDevice() = 0;

    const InDeviceInfo &info() const { return m_info; }

    // The oldest queued message, or an empty array.
    QByteArray get();
    void clear();
    // Null removes the handler.
    void setMidiInHandler(IMidiInHandler *handler);
    // Shown every complete message before it is queued, on the thread that queues it;
    // empty removes it.
    using ArrivalWatch = std::function<void(const QByteArray &msg)>;
    void setArrivalWatch(ArrivalWatch watch);
    // Queues a complete message (an empty one is ignored) and tells the handler.
    void pushQueue(const QByteArray &msg);
    void notifyReceived();

Q_SIGNALS:
    void received();
    void midiThru(QByteArray msg);

protected:
    InDeviceInfo m_info;

private:
    QList<QByteArray> m_queue;
    QRecursiveMutex m_queueMutex;
    IMidiInHandler *m_handler = nullptr;
    ArrivalWatch m_watch;
    QRecursiveMutex m_handlerMutex;
};

// The input on one MIDI source. Reassembles System Exclusive messages from the
// packets the MIDI service delivers on its read thread.
class InDevice : public AbstractInDevice
{
    Q_OBJECT
public:
    InDevice(const InDeviceInfo &info, QObject *parent = nullptr);
    ~InDevice() override;

    bool open() override;
    void close() override;
    bool mayKavroDevice() override;

    // The read procedure: one packet list, packets in arrival order.
    void midiInProc(const platform::MidiPacketList &packets);
    // The service lost input: the message being reassembled is incomplete.
    void dropUnfinished();

    // Position of the first 0xF0 of the packet; false and 0 when there is none.
    static bool searchSysExStart(const platform::MidiPacket &packet, int *position);
    // The packet continues a message: it starts with 0xF7 or a data byte.
    static bool isRestOfSysEx(const platform::MidiPacket &packet);

private:
    void handlePacket(const platform::MidiPacket &packet);

    QRecursiveMutex m_reassemblyMutex;
    std::unique_ptr<platform::MidiInputPort> m_port;
    QByteArray m_buffer;
    // Each complete message is copied into one of these for the taker, so that its
    // storage is not freed on the taker's thread.
    RecycledBuffers<8> m_messages;
    bool m_opened = false;
};

} // namespace nuv::lodge::midi
