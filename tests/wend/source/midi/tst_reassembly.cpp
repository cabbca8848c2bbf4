/*
 * Checks how InDevice joins MIDI packets into whole system exclusive messages, and when it
 * reports, keeps or drops them. Most tests hand packet lists straight to midiInProc and take the
 * finished messages with get, which returns an empty array once the queue is empty. Bytes of an
 * unfinished message stay in the device between calls until an F7 ends it, a new F0 replaces it or
 * it is dropped. The tests of notifications and of closing use endpoints of the virtual MIDI
 * service instead, and there a flush has to come between sending and looking.
 */
#include "InDevice.h"
#include "MidiClient.h"
#include "VirtualMidiService.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include "TestBytes.h"
#include "TestMain.h"

using nuv::test::bytes;

using namespace nuv::lodge::midi;
using nuv::platform::MidiPacketList;

// Declaring the element type is enough: Qt registers a QVector of a declared type by itself, and
// the lists column relies on that.
Q_DECLARE_METATYPE(MidiPacketList)

namespace {

// The two messages share their first five bytes and differ in length, 11 against 7 bytes, so a mix
// of both would not compare equal to either.
const QByteArray ack = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x0A, 0x03, 0x01, 0x02, 0x01, 0xF7});
const QByteArray exi = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x09, 0xF7});

// Takes messages until get returns an empty array, so the queue is empty afterwards.
QList<QByteArray> drain(AbstractInDevice &device)
{
    QList<QByteArray> out;
    for (QByteArray msg = device.get(); !msg.isEmpty(); msg = device.get())
        out.append(msg);
    return out;
}

nuv::platform::VirtualMidiService *service()
{
    // Installed once, on the first call; later calls return the same pointer. A null result is
    // caught in initTestCase.
    static nuv::platform::VirtualMidiService *s = nuv::platform::VirtualMidiService::install();
    return s;
}

} // namespace

class TestReassembly : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(service()); }

    void packetsBecomeMessages_data()
    {
        QTest::addColumn<QVector<MidiPacketList>>("lists");
        QTest::addColumn<QList<QByteArray>>("expected");

        QTest::newRow("one packet") << QVector<MidiPacketList> {{ack}} << QList<QByteArray> {ack};
        // The cuts give packets of 3, 4 and 4 bytes; the middle one has neither F0 nor F7 and must
        // be joined by position alone.
        QTest::newRow("split over three packets")
                << QVector<MidiPacketList> {{ack.left(3), ack.mid(3, 4), ack.mid(7)}}
                << QList<QByteArray> {ack};
        // The outer braces hold two lists, so midiInProc is called twice and the first three bytes
        // have to survive between the calls.
        QTest::newRow("split over lists")
                << QVector<MidiPacketList> {{ack.left(3)}, {ack.mid(3)}} << QList<QByteArray> {ack};
        QTest::newRow("junk before start")
                << QVector<MidiPacketList> {{bytes({0x90, 0x3C, 0x40}) + ack}}
                << QList<QByteArray> {ack};
        QTest::newRow("data bytes before start")
                << QVector<MidiPacketList> {{bytes({0x12, 0x34}) + ack}} << QList<QByteArray> {ack};
        QTest::newRow("two messages in one packet")
                << QVector<MidiPacketList> {{ack + exi}} << QList<QByteArray> {ack, exi};
        // The end of the first message and the start of the next share a packet, so what follows
        // the F7 must be kept as pending.
        QTest::newRow("complete then started")
                << QVector<MidiPacketList> {{ack + exi.left(4)}, {exi.mid(4)}}
                << QList<QByteArray> {ack, exi};
        QTest::newRow("status bytes without start are ignored")
                << QVector<MidiPacketList> {{bytes({0xF8}), bytes({0x90, 0x3C, 0x40})}}
                << QList<QByteArray> {};
        // The packets in the middle must be left out whole. If the data bytes 3C 40 of the note
        // were taken in, the message would grow from 11 to 13 bytes and not compare equal.
        QTest::newRow("real-time inside a pending message leaves it intact")
                << QVector<MidiPacketList> {{ack.left(5), bytes({0xF8}), bytes({0x90, 0x3C, 0x40}),
                                             ack.mid(5)}}
                << QList<QByteArray> {ack};
        QTest::newRow("lone F7 completes the pending message")
                << QVector<MidiPacketList> {{ack.left(ack.size() - 1), bytes({0xF7})}}
                << QList<QByteArray> {ack};
        QTest::newRow("new start drops the unfinished message")
                << QVector<MidiPacketList> {{ack.left(6), exi}} << QList<QByteArray> {exi};
        // The packet begins by continuing the pending message and then starts a new one, so all
        // eight bytes collected for the first are dropped.
        QTest::newRow("new start inside a continuation")
                << QVector<MidiPacketList> {{ack.left(6), ack.mid(6, 2) + exi}}
                << QList<QByteArray> {exi};
        // An F7 with no F0 before it must not produce a message, nor spoil the one after it.
        QTest::newRow("data without a pending message belongs to nothing")
                << QVector<MidiPacketList> {{bytes({0x01, 0x02, 0xF7}), exi}}
                << QList<QByteArray> {exi};
        QTest::newRow("empty packet")
                << QVector<MidiPacketList> {{QByteArray(), ack}} << QList<QByteArray> {ack};
    }

    void packetsBecomeMessages()
    {
        QFETCH(QVector<MidiPacketList>, lists);
        QFETCH(QList<QByteArray>, expected);
        InDevice device(InDeviceInfo(0, "KAVRO USB-MIDI", 1));
        QSignalSpy received(&device, SIGNAL(received()));
        for (const MidiPacketList &list : lists)
            device.midiInProc(list);
        QCOMPARE(drain(device), expected);
        // The signal comes once per finished message, not per packet or list: three packets for
        // one message count 1, one packet with two messages counts 2.
        QCOMPARE(received.count(), expected.size());
        QVERIFY(device.get().isEmpty());
    }

    void messageStorageIsUsedAgainOnlyOnceLetGo()
    {
        const auto message = [](int i, int size) {
            // The modulo keeps the filler below 0x7F, so it is a data byte and can't be taken for
            // F0 or F7. The result is two bytes longer than the given size.
            return bytes({0xF0}) + QByteArray(size, char(i % 0x7F)) + bytes({0xF7});
        };
        InDevice device(InDeviceInfo(0, "x", 1));
        // Messages taken and let go one at a time are made in storage used again, not
        // in a fresh allocation each.
        QSet<const char *> storage;
        // The message is let go at the end of each round, so sixteen rounds of equal length may
        // show at most two storage addresses.
        for (int i = 0; i < 16; ++i) {
            device.midiInProc({message(i, 300)});
            const QByteArray got = device.get();
            QCOMPARE(got, message(i, 300));
            storage.insert(got.constData());
        }
        QVERIFY2(storage.size() <= 2, qPrintable(QString::number(storage.size())));
        // Storage still held is never used for a later message, short or long, so a
        // kept message keeps its bytes.
        const auto size = [](int i) { return 5 + (i * 97) % 700; };
        QList<QByteArray> held;
        for (int i = 0; i < 60; ++i) {
            // Sizes jump between 5 and 704 data bytes, for example 5, 102 and 199 in the first
            // rounds and 684 then 81 in rounds 7 and 8, so short messages follow long ones.
            device.midiInProc({message(i, size(i))});
            const QByteArray got = device.get();
            QCOMPARE(got, message(i, size(i)));
            for (const QByteArray &kept : held)
                QVERIFY(got.constData() != kept.constData());
            // Every third round keeps its message, 20 in all. Rounds 7, 28 and 49 let the oldest
            // go, so storage comes free while other messages are still held; 17 are left at the
            // end.
            if (i % 3 == 0)
                held.append(got);
            else if (i % 3 == 1 && !held.isEmpty() && i % 7 == 0)
                held.removeFirst();
        }
        for (const QByteArray &kept : held) {
            // The round is read back from the first data byte, which works because 60 rounds stay
            // below 0x7F. The whole message is then rebuilt from it and compared.
            const int i = kept.size() > 2 ? static_cast<unsigned char>(kept.at(1)) : -1;
            QCOMPARE(kept, message(i, size(i)));
        }
    }

    void handlerIsToldOfEveryQueuedMessage()
    {
        // Takes one message per callback. If the second message of a packet brought no call of its
        // own, it would stay in the queue and turn up in the drain at the end.
        struct Counter : IMidiInHandler
        {
            AbstractInDevice *device = nullptr;
            QList<QByteArray> taken;
            void midiInCallback() override { taken.append(device->get()); }
        } counter;
        InDevice device(InDeviceInfo(0, "x", 1));
        counter.device = &device;
        device.setMidiInHandler(&counter);
        device.midiInProc({ack + exi});
        // Without a handler a message is still queued, but nobody is told.
        device.setMidiInHandler(nullptr);
        device.midiInProc({ack});
        QCOMPARE(counter.taken, (QList<QByteArray> {ack, exi}));
        QCOMPARE(drain(device), QList<QByteArray> {ack});
    }

    void lostInputDropsTheUnfinishedMessage()
    {
        // Without the reset, the tail of a later message would complete the first one.
        InDevice device(InDeviceInfo(0, "x", 1));
        device.midiInProc({ack.left(4)});
        device.dropUnfinished();
        // Joined to the four bytes before, these would make a message of eight bytes from F0 to F7
        // that was never sent.
        device.midiInProc({exi.mid(3)});
        QVERIFY(device.get().isEmpty());
        device.midiInProc({ack});
        QCOMPARE(drain(device), QList<QByteArray> {ack});
    }

    void clearDropsQueue()
    {
        InDevice device(InDeviceInfo(0, "x", 1));
        device.midiInProc({ack, exi});
        device.clear();
        QVERIFY(device.get().isEmpty());
    }

    void keyboardNameIsExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("keyboard");
        QTest::newRow("exact") << "KAVRO USB-MIDI" << true;
        // The name has to match as a whole and in its case; a matching beginning is not enough.
        QTest::newRow("appended") << "KAVRO USB-MIDI 2" << false;
        QTest::newRow("other case") << "Kavro USB-MIDI" << false;
        QTest::newRow("empty") << "" << false;
    }

    void keyboardNameIsExact()
    {
        QFETCH(QString, name);
        QFETCH(bool, keyboard);
        InDevice in(InDeviceInfo(0, name, 1));
        QCOMPARE(in.mayKavroDevice(), keyboard);
    }

    void plugAndUnplugNotifications()
    {
        QSignalSpy connected(MidiClient::client(), SIGNAL(connected()));
        QSignalSpy disconnected(MidiClient::client(), SIGNAL(disconnected()));
        const auto src1 = service()->createSource("KAVRO USB-MIDI");
        const auto dst1 = service()->createDestination("KAVRO USB-MIDI", nullptr);
        // A second source makes the numbers differ: one destination against two sources shows
        // which kind of endpoint each signal counts.
        const auto src2 = service()->createSource("KAVRO USB-MIDI");
        QCOMPARE(connected.count(), 1); // destinations only
        QCOMPARE(disconnected.count(), 0);
        service()->removeEndpoint(dst1);
        service()->removeEndpoint(src1);
        service()->removeEndpoint(src2);
        QCOMPARE(connected.count(), 1);
        QCOMPARE(disconnected.count(), 2); // sources only
    }

    void closeStopsDeliveryFromTheReadThread()
    {
        const auto src = service()->createSource("KAVRO USB-MIDI");
        InDevice device(InDeviceInfo(0, "KAVRO USB-MIDI", src));
        QVERIFY(device.open());
        service()->emitFromSource(src, {ack});
        service()->flush();
        QCOMPARE(drain(device), QList<QByteArray> {ack});
        // Leaves four bytes pending at the close, for the check after the reopening.
        service()->emitFromSource(src, {ack.left(4)});
        service()->flush();
        device.close();
        // A second close in a row must do no harm.
        device.close();
        service()->emitFromSource(src, {ack});
        service()->flush();
        QVERIFY(device.get().isEmpty());
        // A reopened device starts with an empty reassembly buffer.
        QVERIFY(device.open());
        // These are the bytes that would complete the message begun before the close, if its first
        // four were still there.
        service()->emitFromSource(src, {ack.mid(4)});
        service()->flush();
        QVERIFY(device.get().isEmpty());
        service()->removeEndpoint(src);
    }
};

BRIMLET_TEST_MAIN(TestReassembly)
#include "tst_reassembly.moc"
