/*
 * Checks the ALSA side of the MIDI platform layer without needing a real sequencer: how ports are
 * named, listed and announced, how bytes become sequencer events and back, how output is paced,
 * and how input is routed or dropped when it fails. Time is a number the tests pass in and advance
 * themselves, so waits and retries are computed rather than slept through. Events are built in
 * local variables and handed straight to the functions. System Exclusive events hold a pointer to
 * their bytes instead of a copy, so the byte arrays here have to outlive the events made from
 * them.
 */
#include "AlsaMidiService.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "DeviceInfo.h"
#include "TestBytes.h"

#include <future>
#include <mutex>
#include "TestMain.h"

using nuv::test::bytes;

using namespace nuv::platform;
using namespace nuv::platform::alsa;
namespace midi = nuv::lodge::midi;

// Test columns travel through QVariant, which needs the element type known to Qt's meta-type
// system; without this the QVector<ClientPorts> column does not compile. The macro has to stand at
// global scope. WakeUps needs no such line, because Qt handles lists of pairs of built-in types by
// itself.
Q_DECLARE_METATYPE(QVector<ClientPorts>)

// Reads of the sequencer, one pair per wake-up: events read, result of the last read.
using WakeUps = QList<QPair<int, int>>;

namespace {

// Owns one ALSA event coder for the length of a test and frees it on leaving the scope, also when
// a failed check returns early. It must not be copied, since both copies would free the same
// coder.
struct Decoder
{
    snd_midi_event_t *dev = nullptr;
    Decoder()
    {
        snd_midi_event_new(256, &dev);
        // Turns running status off, so every decoded message carries its own status byte. With it
        // on, a second note on for the same channel would come out as two bytes instead of three,
        // and packets could not be compared or read on their own.
        snd_midi_event_no_status(dev, 1);
    }
    ~Decoder() { snd_midi_event_free(dev); }
};

// Reading or writing alone is not enough for either direction: the SUBS bit is what lets another
// client subscribe to the port, and the tests treat a port without it as no endpoint.
constexpr unsigned int sourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int destinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

} // namespace

// Qt Test runs the private slots as test functions. One with a partner ending in _data runs once
// per row of that partner, and QFETCH reads the row's columns by name and type, so a column has to
// be changed in both places. A failed QVERIFY or QCOMPARE returns from the slot at once, which is
// why cleanup must not depend on reaching the end.
class TestAlsaMidi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The port count decides between the two names: 1 gives the client's name, 2 gives the port's
    // own. An empty client name falls back to the port's name even for a single port, so the user
    // does not see a blank entry.
    void endpointNameRule_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("name");
        QTest::newRow("single port takes the client's name")
                << "KAVRO USB-MIDI"
                << "KAVRO USB-MIDI MIDI 1" << 1 << "KAVRO USB-MIDI";
        QTest::newRow("several ports keep their own names")
                << "KAVRO USB-MIDI"
                << "KAVRO USB-MIDI MIDI 2" << 2 << "KAVRO USB-MIDI MIDI 2";
        QTest::newRow("nameless client") << ""
                                         << "Port 0" << 1 << "Port 0";
    }

    void endpointNameRule()
    {
        QFETCH(QString, client);
        QFETCH(QString, port);
        QFETCH(int, ports);
        QFETCH(QString, name);
        QCOMPARE(endpointName(client, port, ports), name);
    }

    void endpointRefsAreNeverZeroAndRoundTrip()
    {
        // Even client 0, port 0 has to give a nonzero ref, so zero stays free to mean no endpoint.
        QVERIFY(endpointRef(0, 0) != 0);
        QCOMPARE(endpointClient(endpointRef(20, 1)), 20);
        QCOMPARE(endpointPort(endpointRef(20, 1)), 1);
        // Client and port must keep separate places in the ref. A plain sum, for example, would
        // give 21 for both 20:1 and 1:20.
        QVERIFY(endpointRef(20, 1) != endpointRef(1, 20));
    }

    void portDirections()
    {
        QVERIFY(isSourceCaps(sourceCaps));
        QVERIFY(!isDestinationCaps(sourceCaps));
        QVERIFY(isDestinationCaps(destinationCaps | sourceCaps));
        QVERIFY(!isSourceCaps(SND_SEQ_PORT_CAP_READ)); // not subscribable
        // A port can be readable and subscribable and still ask not to be connected by others;
        // that flag overrules the two capability bits.
        QVERIFY(!isSourceCaps(sourceCaps | SND_SEQ_PORT_CAP_NO_EXPORT));
    }

    void sysExChunkBecomesOnePacket()
    {
        // The chunk starts with F0 but has no closing F7. It must come out unchanged, all 7 bytes,
        // because the conversion passes on what one event holds and neither waits for the end nor
        // adds it. The array is not const because the ALSA macro takes a writable pointer, and the
        // event goes on pointing into it.
        QByteArray chunk = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x05, 0x03});
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, unsigned(chunk.size()), chunk.data());
        Decoder decoder;
        QCOMPARE(eventToPacket(ev, decoder.dev), chunk);
    }

    // The rows cover messages of three, two and one bytes. The control change on 0xB3 also shows
    // that the channel in the low four bits survives the way through the event and back.
    void channelAndRealTimeEventsBecomeTheirBytes_data()
    {
        QTest::addColumn<QByteArray>("midi");
        QTest::newRow("note on") << bytes({0x90, 0x3C, 0x40});
        QTest::newRow("control change") << bytes({0xB3, 0x07, 0x64});
        QTest::newRow("program change") << bytes({0xC0, 0x05});
        QTest::newRow("clock") << bytes({0xF8});
    }

    void channelAndRealTimeEventsBecomeTheirBytes()
    {
        QFETCH(QByteArray, midi);
        const QVector<snd_seq_event_t> events = packetToEvents(midi);
        QCOMPARE(events.size(), 1);
        Decoder decoder;
        QCOMPARE(eventToPacket(events[0], decoder.dev), midi);
    }

    void eventWithoutMidiGivesNoPacket()
    {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        // A port announcement is a valid sequencer event with no MIDI form. The answer is an empty
        // packet, so callers can tell by isEmpty that there is nothing to deliver.
        ev.type = SND_SEQ_EVENT_PORT_START;
        Decoder decoder;
        QVERIFY(eventToPacket(ev, decoder.dev).isEmpty());
    }

    void outgoingSysExTravelsWholeInOneEvent()
    {
        // The filler 0x11 is below 0x80 and so counts as data; a filler with the high bit set
        // would be read as status bytes and break the message up.
        QByteArray msg(192, '\x11');
        msg[0] = char(0xF0);
        msg[191] = char(0xF7);
        const QVector<snd_seq_event_t> events = packetToEvents(msg);
        QCOMPARE(events.size(), 1);
        QCOMPARE(int(events[0].type), int(SND_SEQ_EVENT_SYSEX));
        QCOMPARE(int(events[0].data.ext.len), 192);
        // The event points at the caller's own buffer, with no copy made. The message must
        // therefore stay alive and unmodified until the event has been sent.
        QCOMPARE(events[0].data.ext.ptr, static_cast<const void *>(msg.constData()));
    }

    // Covers System Exclusive mixed with other messages. In the second row the message is 7 + 3 +
    // 8 bytes, so the two System Exclusive events should cover offsets 0 to 6 and 10 to 17, with
    // the note between them. A missing F7 lets the event run to the end of the message, and an F7
    // with no F0 before it is skipped without losing the note that follows.
    void sysExInsideAMessagePointsIntoIt_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<QByteArray>>("sysex");
        const QByteArray a = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x09, 0xF7});
        const QByteArray b = bytes({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7});
        const QByteArray note = bytes({0x90, 0x3C, 0x40});
        QTest::newRow("note, then System Exclusive")
                << note + a << QList<int> {SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_SYSEX}
                << QList<QByteArray> {a};
        QTest::newRow("two messages around a note")
                << a + note + b
                << QList<int> {SND_SEQ_EVENT_SYSEX, SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_SYSEX}
                << QList<QByteArray> {a, b};
        QTest::newRow("unterminated runs to the end")
                << note + a.left(4) << QList<int> {SND_SEQ_EVENT_NOTEON, SND_SEQ_EVENT_SYSEX}
                << QList<QByteArray> {a.left(4)};
        QTest::newRow("stray end byte carries nothing")
                << bytes({0xF7}) + note << QList<int> {SND_SEQ_EVENT_NOTEON}
                << QList<QByteArray> {};
    }

    void sysExInsideAMessagePointsIntoIt()
    {
        QFETCH(QByteArray, message);
        QFETCH(QList<int>, types);
        QFETCH(QList<QByteArray>, sysex);
        const QVector<snd_seq_event_t> events = packetToEvents(message);
        QList<int> gotTypes;
        QList<QByteArray> gotSysex;
        const char *begin = message.constData();
        for (const snd_seq_event_t &ev : events) {
            gotTypes << ev.type;
            if (ev.type != SND_SEQ_EVENT_SYSEX)
                continue;
            // Inside the caller's message, which outlives the send; nothing freed.
            const char *ptr = static_cast<const char *>(ev.data.ext.ptr);
            // The range is checked before the bytes are copied out, so a wrong pointer or length
            // fails the test instead of reading outside the message.
            QVERIFY(ptr >= begin && ptr + ev.data.ext.len <= begin + message.size());
            gotSysex << QByteArray(ptr, int(ev.data.ext.len));
        }
        QCOMPARE(gotTypes, types);
        QCOMPARE(gotSysex, sysex);
    }

    void runningBytesBecomeOneEventPerMessage()
    {
        // Six bytes hold two complete messages, each with its own status byte, and give two events
        // in the same order. An empty array gives no events rather than an empty one.
        const QVector<snd_seq_event_t> events
                = packetToEvents(bytes({0x90, 0x3C, 0x40, 0x80, 0x3C, 0x00}));
        QCOMPARE(events.size(), 2);
        QCOMPARE(int(events[0].type), int(SND_SEQ_EVENT_NOTEON));
        QCOMPARE(int(events[1].type), int(SND_SEQ_EVENT_NOTEOFF));
        QVERIFY(packetToEvents(QByteArray()).isEmpty());
    }

    void announcementsUseRememberedCapabilities()
    {
        AnnounceTracker tracker;
        // Stands for a port that was there before the tracker saw any announcement. Its
        // capabilities must be stored now, because its exit is translated from this memory alone.
        tracker.remember(20, 0, sourceCaps | destinationCaps);
        QVector<MidiNotification> n = tracker.portStarted(24, 0, destinationCaps);
        QCOMPARE(n.size(), 1);
        QCOMPARE(n[0].message, MidiNotification::ObjectAdded);
        QCOMPARE(n[0].childType, MidiNotification::Destination);
        QCOMPARE(n[0].child, endpointRef(24, 0));

        // The exiting port's capabilities are no longer known to the sequencer.
        n = tracker.portExited(20, 0);
        // One port that works both ways counts as two endpoints, so its exit gives two removals,
        // the source before the destination.
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[0].message, MidiNotification::ObjectRemoved);
        QCOMPARE(n[0].childType, MidiNotification::Source);
        QCOMPARE(n[1].childType, MidiNotification::Destination);
        // An exit also forgets the port, so a repeated exit gives nothing, and neither does a port
        // that was never known. Otherwise a client could be told twice that the same endpoint went
        // away.
        QVERIFY(tracker.portExited(20, 0).isEmpty());
        QVERIFY(tracker.portExited(99, 3).isEmpty());

        tracker.portStarted(24, 1, sourceCaps);
        n = tracker.clientExited(24);
        // portStarted remembers ports as well: 24:0 as a destination and 24:1 as a source give one
        // removal each when the whole client goes.
        QCOMPARE(n.size(), 2);
        QVERIFY(tracker.clientExited(24).isEmpty());
    }

    void changedPortCountsAsStarted()
    {
        AnnounceTracker tracker;
        unsigned int caps = destinationCaps;
        // Captures by reference, so assigning caps below changes what the next announcement finds,
        // as a port that changes its capabilities would.
        const auto capsOf = [&caps](int, int) { return caps; };
        const auto event = [](int type, int client, int port) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            ev.type = snd_seq_event_type_t(type);
            // An announcement comes from the system client; the port it is about stands in
            // data.addr, not in source.
            ev.source.client = SND_SEQ_CLIENT_SYSTEM;
            ev.data.addr.client = (unsigned char)client;
            ev.data.addr.port = (unsigned char)port;
            return ev;
        };
        QVector<MidiNotification> n
                = tracker.announcement(event(SND_SEQ_EVENT_PORT_START, 24, 0), capsOf);
        QCOMPARE(n.size(), 1);
        caps = destinationCaps | sourceCaps;
        n = tracker.announcement(event(SND_SEQ_EVENT_PORT_CHANGE, 24, 0), capsOf);
        // The destination was already announced at the start, yet the change announces both
        // directions again. Listeners therefore have to accept an added notice for an endpoint
        // they already know.
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[1].message, MidiNotification::ObjectAdded);
        QCOMPARE(n[1].childType, MidiNotification::Destination);
        // The changed capabilities are the ones remembered for the exit.
        n = tracker.announcement(event(SND_SEQ_EVENT_PORT_EXIT, 24, 0), capsOf);
        QCOMPARE(n.size(), 2);
        // An ordinary MIDI event is no announcement and changes nothing, even with a port's
        // address in its data.
        QVERIFY(tracker.announcement(event(SND_SEQ_EVENT_NOTEON, 24, 0), capsOf).isEmpty());
    }

    // The number 129 is passed as our own client. The neighbour 128 and the lower number 24 stay
    // listed, so the rule picks out particular clients and not a range of numbers.
    void kernelClientsAreNoDevices_data()
    {
        QTest::addColumn<int>("client");
        QTest::addColumn<bool>("listed");
        QTest::newRow("system") << 0 << false;
        QTest::newRow("Midi Through") << 14 << false;
        QTest::newRow("ourselves") << 129 << false;
        QTest::newRow("USB device") << 24 << true;
        QTest::newRow("other program") << 128 << true;
    }

    void kernelClientsAreNoDevices()
    {
        QFETCH(int, client);
        QFETCH(bool, listed);
        QCOMPARE(isListedClient(client, 129), listed);
    }

    void pacerSpreadsBurstsToTheLinkRate_data()
    {
        // Sizes sent at one instant, then the wait for the next message at that instant.
        QTest::addColumn<QList<int>>("sent");
        QTest::addColumn<int>("next");
        QTest::addColumn<qint64>("waitUs");
        const int rate = int(OutputPacer::BytesPerSecond);
        const int burst = int(OutputPacer::BurstBytes);
        QTest::newRow("idle link") << QList<int> {} << 192 << qint64(0);
        // The limit is inclusive: burst - 100 bytes sent and 100 more make exactly the burst,
        // which still goes without a wait.
        QTest::newRow("a burst fits at once") << QList<int> {burst - 100} << 100 << qint64(0);
        // With the burst used up, 16 more bytes are 16 too many, so the wait is the time the link
        // needs to carry 16 bytes.
        QTest::newRow("over the burst waits for the excess")
                << QList<int> {burst} << 16 << qint64(16) * 1000000 / rate;
        QTest::newRow("many small messages")
                << QVector<int>(burst / 8, 8).toList() << 32 << qint64(32) * 1000000 / rate;
        // A message larger than the burst would never fit beside anything else. It waits until the
        // 100 bytes before it have left, and then goes alone; waiting for room inside the burst
        // would hold it for ever.
        QTest::newRow("larger than the burst waits for an empty buffer")
                << QList<int> {100} << burst + 1 << qint64(100) * 1000000 / rate;
    }

    void pacerSpreadsBurstsToTheLinkRate()
    {
        QFETCH(QList<int>, sent);
        QFETCH(int, next);
        QFETCH(qint64, waitUs);
        OutputPacer pacer;
        const qint64 t0 = 5000000;
        for (int bytes : sent) {
            // waitFor only asks and books nothing; the bytes count once sent is called. The two
            // have to be paired for every message, or the pacer loses track of what is on the
            // link.
            QCOMPARE(pacer.waitFor(bytes, t0), qint64(0));
            pacer.sent(bytes, t0);
        }
        QCOMPARE(pacer.waitFor(next, t0), waitUs);
        // Once waited, it goes.
        QCOMPARE(pacer.waitFor(next, t0 + waitUs), qint64(0));
    }

    void pacerNeverDelaysASlowerStream()
    {
        // 25-byte messages 10 ms apart need 2.5 kB/s: below the link rate, never held.
        OutputPacer pacer;
        for (qint64 t = 0; t < 2000000; t += 10000) {
            QCOMPARE(pacer.waitFor(25, t), qint64(0));
            pacer.sent(25, t);
        }
        // Full rate, sustained: each message waits exactly its own time on the link.
        OutputPacer full;
        qint64 now = 0;
        qint64 waited = 0;
        for (int i = 0; i < 1000; ++i) {
            // The clock moves by exactly the wait asked for, so the sender runs as fast as the
            // pacer allows.
            const qint64 wait = full.waitFor(192, now);
            waited += wait;
            now += wait;
            full.sent(192, now);
        }
        // The time the link needs for all 192000 bytes. The loop may end earlier by at most the
        // time of one burst, since the first burst goes out without waiting, and it must not end
        // later than the link itself would.
        const qint64 linkTime = qint64(1000) * 192 * 1000000 / OutputPacer::BytesPerSecond;
        QVERIFY(now
                >= linkTime - (OutputPacer::BurstBytes * 1000000 / OutputPacer::BytesPerSecond));
        QVERIFY(now <= linkTime);
        QVERIFY(waited > 0);
    }

    // A whole set sent as single-parameter writes, into the kernel's 4 KiB output buffer
    // that the keyboard drains at `drainRate`: the kernel drops what does not fit.
    void pacerNeverOverrunsTheDeviceBuffer_data()
    {
        QTest::addColumn<qint64>("drainRate");
        QTest::addColumn<int>("answeredAt"); // the message a reply answers, 0 for none
        // The kernel buffer is modelled at several drain speeds, because the pacer is not told how
        // fast the keyboard takes its input. The 600 messages of 27 bytes make 16200 bytes, nearly
        // four times the 4096 byte buffer, so sending them unpaced would overflow it.
        for (const qint64 rate : {3125, 10000, 16000}) {
            QTest::addRow("%lld bytes/s", rate) << rate << 0;
            QTest::addRow("%lld bytes/s, a read in the middle", rate) << rate << 150;
        }
    }

    void pacerNeverOverrunsTheDeviceBuffer()
    {
        QFETCH(qint64, drainRate);
        QFETCH(int, answeredAt);
        constexpr int BufferBytes = 4096;
        constexpr int Messages = 600;
        constexpr int Size = 27;
        OutputPacer pacer;
        qint64 now = 1000000;
        double level = 0; // bytes in the device buffer
        qint64 levelAt = now;
        // Lets the buffer drain up to time t, stopping at empty. It has to run before level is
        // read or added to, or the bytes that left since the last call would still be counted.
        const auto drainTo = [&](qint64 t) {
            level = qMax(0.0, level - double(t - levelAt) * drainRate / 1e6);
            levelAt = t;
        };
        for (int n = 1; n <= Messages; ++n) {
            const qint64 wait = pacer.waitFor(Size, now);
            if (n == answeredAt + 1 && answeredAt > 0)
                QCOMPARE(wait, qint64(0)); // the answer freed the bucket
            now += wait;
            drainTo(now);
            QVERIFY2(level + Size <= BufferBytes, qPrintable(QString("message %1 lost").arg(n)));
            level += Size;
            pacer.sent(Size, now);
            if (n == answeredAt) {
                // The keyboard answers once it has taken the message, the newest one.
                now += qint64(level * 1e6 / drainRate) + 1;
                drainTo(now);
                pacer.answered(quint64(n), now);
            }
        }
        // Unanswered, the burst is spread to the slowest rate and no slower.
        if (answeredAt == 0) {
            // Everything beyond the first burst, at the link rate. The extra 1000 microseconds
            // leave room for more than one microsecond of rounding in each of the 600 messages.
            const qint64 spread = qint64(Messages * Size - OutputPacer::BurstBytes) * 1000000
                    / OutputPacer::BytesPerSecond;
            QVERIFY(now - 1000000 <= spread + 1000);
        }
    }

    void answerToAnEarlierMessageFreesOnlyWhatItProves()
    {
        const qint64 t0 = 1000000;
        // Books 40 messages of 27 bytes at one instant, 1080 bytes, which is enough to make the
        // next one wait. Messages are numbered from 1 in the order they were sent, and answered
        // takes such a number.
        const auto sentFortyAt = [t0](OutputPacer &pacer) {
            for (int i = 0; i < 40; ++i)
                pacer.sent(27, t0);
        };
        OutputPacer pacer;
        sentFortyAt(pacer);
        QVERIFY(pacer.waitFor(27, t0) > 0);
        // The answer proves one message gone, leaving 39 * 27 = 1053 bytes that may still be
        // waiting, so the next is held. After the answer to number 30 at most 270 are left, and it
        // can go at once.
        pacer.answered(1, t0); // 39 messages may still be in the buffer
        QVERIFY(pacer.waitFor(27, t0) > 0);
        pacer.answered(30, t0); // ten may, well under the burst
        QCOMPARE(pacer.waitFor(27, t0), qint64(0));
        pacer.sent(27, t0);

        OutputPacer ignored;
        sentFortyAt(ignored);
        const qint64 wait = ignored.waitFor(27, t0);
        // Neither number names a sent message: counting starts at 1 and 40 were sent. Both must
        // leave the wait as it was, since believing a number from the future would free room that
        // may not exist.
        ignored.answered(0, t0);
        ignored.answered(41, t0); // not sent yet
        QCOMPARE(ignored.waitFor(27, t0), wait);
    }

    void endpointsAndSearchCandidates_data()
    {
        QTest::addColumn<QVector<ClientPorts>>("clients");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<QStringList>("destinations");
        // Endpoints the keyboard search tries, in its order, as client:port.
        QTest::addColumn<QStringList>("inCandidates");
        QTest::addColumn<QStringList>("outCandidates");
        const unsigned int both = sourceCaps | destinationCaps;
        const ClientPorts other {20, "Other Synth", {{0, "Other Synth MIDI 1", both}}};
        QTest::newRow("one port")
                << QVector<ClientPorts> {other, {24, "KAVRO USB-MIDI", {{0, "KAVRO USB-MIDI MIDI 1", both}}}}
                << QStringList {"Other Synth", "KAVRO USB-MIDI"}
                << QStringList {"Other Synth", "KAVRO USB-MIDI"} << QStringList {"24:0"}
                << QStringList {"24:0"};
        // Ports are counted per direction. This client has two sources, which keep their port
        // names, but a single destination, which takes the client's name.
        QTest::newRow("one out and two in")
                << QVector<ClientPorts> {{24,
                                          "KAVRO USB-MIDI",
                                          {{0, "KAVRO USB-MIDI MIDI 1", both},
                                           {1, "KAVRO USB-MIDI MIDI 2", sourceCaps}}}}
                << QStringList {"KAVRO USB-MIDI MIDI 1", "KAVRO USB-MIDI MIDI 2"}
                << QStringList {"KAVRO USB-MIDI"} << QStringList {"24:0", "24:1"}
                << QStringList {"24:0"};
        QTest::newRow("two clients of the same name")
                << QVector<ClientPorts> {{24, "KAVRO USB-MIDI", {{0, "KAVRO USB-MIDI MIDI 1", both}}},
                                         other,
                                         {28, "KAVRO USB-MIDI", {{0, "KAVRO USB-MIDI MIDI 1", both}}}}
                << QStringList {"KAVRO USB-MIDI", "Other Synth", "KAVRO USB-MIDI"}
                << QStringList {"KAVRO USB-MIDI", "Other Synth", "KAVRO USB-MIDI"}
                << QStringList {"24:0", "28:0"} << QStringList {"24:0", "28:0"};
        // Port names that do not contain the client's name get it put in front, so the search
        // still recognises them. Client 30 is the opposite case: its only port is named like the
        // keyboard, but a single port takes the client's name, Synth, and so is no candidate.
        QTest::newRow("ports named otherwise")
                << QVector<ClientPorts> {{24,
                                          "KAVRO USB-MIDI",
                                          {{0, "Port A", sourceCaps},
                                           {2, "Port B", sourceCaps},
                                           {3, "Port C", destinationCaps}}},
                                         {30, "Synth", {{0, "KAVRO USB-MIDI 2", both}}}}
                << QStringList {"KAVRO USB-MIDI Port A", "KAVRO USB-MIDI Port B", "Synth"}
                << QStringList {"KAVRO USB-MIDI", "Synth"} << QStringList {"24:0", "24:2"}
                << QStringList {"24:3"};
        // Our own client has the keyboard's name here, so it is the number 129 that must keep it
        // out; going by name, the search would connect the program to itself.
        QTest::newRow("kernel clients and ourselves")
                << QVector<ClientPorts> {{0, "System", {{1, "Announce", sourceCaps}}},
                                         {14, "Midi Through", {{0, "Midi Through Port-0", both}}},
                                         {129, "KAVRO USB-MIDI", {{0, "outPort", both}}}}
                << QStringList {} << QStringList {} << QStringList {} << QStringList {};
    }

    void endpointsAndSearchCandidates()
    {
        QFETCH(QVector<ClientPorts>, clients);
        QFETCH(QStringList, sources);
        QFETCH(QStringList, destinations);
        QFETCH(QStringList, inCandidates);
        QFETCH(QStringList, outCandidates);
        const auto names = [](const QVector<MidiEndpoint> &endpoints) {
            QStringList out;
            for (const MidiEndpoint &e : endpoints)
                out << e.name;
            return out;
        };
        const auto candidates = [](const QVector<MidiEndpoint> &endpoints) {
            QStringList out;
            for (const MidiEndpoint &e : endpoints)
                if (midi::isKavroEndpoint(midi::EndpointInfo(0, e.name, e.ref, e.device)))
                    out << QString("%1:%2").arg(endpointClient(e.ref)).arg(endpointPort(e.ref));
            return out;
        };
        // The flag picks the direction, true for sources and false for destinations, and 129 is
        // our own client number.
        const QVector<MidiEndpoint> in = listEndpoints(clients, true, 129);
        const QVector<MidiEndpoint> out = listEndpoints(clients, false, 129);
        QCOMPARE(names(in), sources);
        QCOMPARE(names(out), destinations);
        QCOMPARE(candidates(in), inCandidates);
        QCOMPARE(candidates(out), outCandidates);
    }

    void stuckInputIsDroppedNotSpunOn_data()
    {
        QTest::addColumn<WakeUps>("wakeUps");
        QTest::addColumn<QList<int>>("drops"); // the wake-ups after which input is dropped
        using W = QPair<int, int>;
        QTest::newRow("events read") << QList<W> {{3, 0}, {1, 0}, {2, 0}} << QList<int> {};
        QTest::newRow("now and then nothing to read")
                << QList<W> {{0, -EAGAIN}, {2, 0}, {0, -EAGAIN}, {0, -EAGAIN}, {1, 0}, {0, -EAGAIN}}
                << QList<int> {};
        // The third wake-up in a row that reads nothing reports stuck, and the count then starts
        // again: indexes 0 to 2 give a drop at 2, and 3 to 5 one at 5.
        QTest::newRow("the same event refused on every wake-up")
                << QList<W> {{0, -EAGAIN}, {0, -EAGAIN}, {0, -EAGAIN}, {0, -EAGAIN}, {0, -EAGAIN},
                             {0, -EAGAIN}, {1, 0}}
                << QList<int> {2, 5};
        // Different errors add up to one count; what matters is that no event was read, not which
        // error came back.
        QTest::newRow("any error that stays") << QList<W> {{0, -EFAULT}, {0, -ENOMEM}, {0, -EINVAL}}
                                              << QList<int> {2};
        // Reading 4 events clears the count although the last read ended in an error, so the two
        // overruns after it are only the first and second of a new run.
        QTest::newRow("overruns, each followed by events")
                << QList<W> {{0, -ENOSPC}, {4, -EAGAIN}, {0, -ENOSPC}, {0, -ENOSPC}, {1, 0}}
                << QList<int> {};
        QTest::newRow("an overrun that does not clear")
                << QList<W> {{0, -ENOSPC}, {0, -ENOSPC}, {0, -ENOSPC}} << QList<int> {2};
    }

    void stuckInputIsDroppedNotSpunOn()
    {
        QFETCH(WakeUps, wakeUps);
        QFETCH(QList<int>, drops);
        StuckInput stuck;
        QList<int> got;
        for (int i = 0; i < wakeUps.size(); ++i)
            if (stuck.stuck(wakeUps[i].first, wakeUps[i].second))
                got << i;
        QCOMPARE(got, drops);
        // Room for the largest event the input pool holds: its header and data cells.
        QVERIFY(inputBufferBytes(AlsaMidiService::InputPoolCells)
                >= size_t(AlsaMidiService::InputPoolCells) * sizeof(snd_seq_event_t));
    }

    void slowClosesHoldUpNoCaller()
    {
        QStringList done;
        std::mutex mutex;
        const auto record = [&](const QString &what) {
            std::lock_guard<std::mutex> lock(mutex);
            done << what;
        };
        const auto seen = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return done;
        };
        // Stands for the end of the drain. It is declared outside the block, like the list and the
        // mutex, because the worker runs its remaining jobs while it is being destroyed and they
        // still use all of these.
        std::promise<void> drained;
        std::shared_future<void> drainedFuture = drained.get_future().share();
        {
            SerialWorker closer;
            closer.post([&] {
                drainedFuture.wait(); // an unsubscription draining a slow keyboard
                record("unsubscribe");
            });
            closer.post([&] { record("delete port"); });
            // Noted first and checked after the drain is released. A check that failed before the
            // release would leave the block, and the worker's end would wait for a first job that
            // can never finish.
            const bool wentOn = seen().isEmpty();
            drained.set_value();
            QVERIFY(wentOn); // the caller went on while the drain lasted
            closer.finish();
            QCOMPARE(seen(), (QStringList {"unsubscribe", "delete port"}));

            // A delayed job holds back those behind it, and not its caller.
            closer.post([&] { record("late unsubscribe"); }, std::chrono::minutes(1));
            closer.post([&] { record("late delete"); });
            QCOMPARE(seen().size(), 2);
        }
        // Jobs still queued run, in order, before the worker goes.
        QCOMPARE(seen().mid(2), (QStringList {"late unsubscribe", "late delete"}));
    }

    void routerDeliversOnlyFromTheConnectedSource()
    {
        InputRouter router;
        QList<QByteArray> got;
        router.addPort(
                3, [&got](const MidiPacketList &list) { got += list.toList(); }, nullptr);
        // Each event built below points into this array, so it has to live as long as the last
        // dispatch.
        QByteArray chunk = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x0A, 0xF7});
        const auto sysexFrom = [&chunk](int client, int port, int dest) {
            snd_seq_event_t ev;
            snd_seq_ev_clear(&ev);
            snd_seq_ev_set_sysex(&ev, unsigned(chunk.size()), chunk.data());
            ev.source.client = (unsigned char)client;
            ev.source.port = (unsigned char)port;
            ev.dest.port = (unsigned char)dest;
            return ev;
        };
        router.dispatch(sysexFrom(24, 0, 3)); // not connected yet
        // From here port 3 accepts events from 24:0 and nothing else. Of the dispatches around it,
        // one matches; those from another client, from another port of the same client, or to an
        // unknown port are dropped without an error.
        router.connectSource(3, 24, 0);
        router.dispatch(sysexFrom(24, 0, 3));
        // The previous pair's late reply, to a port number now reused.
        router.dispatch(sysexFrom(25, 0, 3));
        router.dispatch(sysexFrom(24, 1, 3));
        router.dispatch(sysexFrom(24, 0, 4)); // no such port
        QCOMPARE(got, QList<QByteArray> {chunk});
        router.disconnectSource(3);
        router.dispatch(sysexFrom(24, 0, 3));
        QCOMPARE(got.size(), 1);
        router.removePort(3);
        QVERIFY(!router.hasPort(3));
    }

    void lostInputResetsEveryPort()
    {
        InputRouter router;
        int lost3 = 0;
        int lost5 = 0;
        router.addPort(3, nullptr, [&lost3] { ++lost3; });
        router.addPort(5, nullptr, [&lost5] { ++lost5; });
        // Callbacks are optional: a port without one must be passed over when the loss is
        // reported, and the others still hear of it.
        router.addPort(6, nullptr, nullptr);
        router.inputLost();
        QCOMPARE(lost3, 1);
        QCOMPARE(lost5, 1);
    }

    void missingSequencerIsTriedAgainNowAndThen()
    {
        int attempts = 0;
        qint64 now = 1000;
        // Takes an opener that fails and a clock the test moves by hand, so the retry period can
        // be tested without waiting for it.
        AlsaMidiService service(
                [&attempts](snd_seq_t **) {
                    ++attempts;
                    return -ENOENT;
                },
                [&now] { return now; });
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ALSA sequencer unavailable"));
        QVERIFY(service.sources().isEmpty());
        QCOMPARE(attempts, 1);
        // Still inside the retry period: calls fail at once with the last result and do not try to
        // open again, so a missing sequencer costs little however often the lists are asked for.
        now += 100;
        QVERIFY(service.destinations().isEmpty());
        QVERIFY(service.createClient("BrimletforHVK", nullptr) != 0);
        QCOMPARE(attempts, 1);
        now += AlsaMidiService::OpenRetryMs;
        QVERIFY(service.sources().isEmpty()); // said once only
        QCOMPARE(attempts, 2);
        // Exactly one period after the second attempt, which is already enough for a third.
        // Creating a port triggers the attempt just as listing endpoints does.
        now += AlsaMidiService::OpenRetryMs;
        QVERIFY(!service.createOutputPort("outPort"));
        QCOMPARE(attempts, 3);
        // After the stop at the end of the program, nothing is tried any more.
        service.stop();
        now += AlsaMidiService::OpenRetryMs;
        QVERIFY(service.sources().isEmpty());
        QCOMPARE(attempts, 3);
    }

    void libraryErrorsReachTheLogOnceThenTheDeveloper()
    {
        // Static because a Qt message handler is a plain function pointer, and a lambda that
        // becomes one cannot capture a local list. It is cleared since its contents would survive
        // a second run of the test.
        static QList<QPair<QString, QString>> logged; // category, text
        logged.clear();
        // Without this rule a disabled debug category would be filtered out before the handler
        // sees it, and the repeats could not be counted.
        QLoggingCategory::setFilterRules(QStringLiteral("brimlet.developer.debug=true"));
        const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &context, const QString &text) {
                    logged.append({QString::fromUtf8(context.category), text});
                });
        // Nothing is called on the service; it just has to exist while the opens below go straight
        // to the ALSA library, whose error reports are then expected in Qt's log.
        AlsaMidiService service;
        for (int i = 0; i < 3; ++i) {
            snd_seq_t *seq = nullptr;
            QVERIFY(snd_seq_open(&seq, "brimlet-no-such-sequencer", SND_SEQ_OPEN_DUPLEX,
                                 SND_SEQ_NONBLOCK)
                    < 0);
        }
        // Put back before the checks, so that one that fails cannot leave the handler installed
        // for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!logged.isEmpty());
        const QString first = logged.first().second;
        QVERIFY2(first.startsWith("MIDI: ALSA lib ") && first.contains("brimlet-no-such-sequencer"),
                 qPrintable(first));
        QCOMPARE(logged.first().first, QStringLiteral("default"));
        // Each later report of the same failure goes to the developer only.
        int repeats = 0;
        for (const auto &entry : qAsConst(logged))
            if (entry.second == first && entry.first == QLatin1String("brimlet.developer"))
                ++repeats;
        QCOMPARE(repeats, 2);
        int shown = 0;
        for (const auto &entry : qAsConst(logged))
            if (entry.first == QLatin1String("default"))
                ++shown;
        // A failed open may report several lines. Three equal opens log each line three times,
        // once in the default category and twice for the developer, so the total is three times
        // what was shown.
        QCOMPARE(shown * 3, logged.size());
    }

    void withoutSequencerTheServiceFailsSoftly()
    {
        // The service uses its own way of opening here, so the test means something only where the
        // sequencer device is missing.
        if (QFile::exists("/dev/snd/seq"))
            QSKIP("this machine has a sequencer");
        AlsaMidiService service;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ALSA sequencer unavailable"));
        QVERIFY(service.sources().isEmpty());
        QVERIFY(service.destinations().isEmpty()); // said once only
        QVERIFY(service.createClient("BrimletforHVK", nullptr) != 0);
        // Failure shows in the return values: empty lists, a nonzero code from createClient and
        // null ports, which callers have to check before use.
        QVERIFY(!service.createInputPort("inPort", nullptr, nullptr));
        QVERIFY(!service.createOutputPort("outPort"));
    }
};

// The class with Q_OBJECT is defined in a source file, not a header, so moc's output has to be
// included here, after the class is complete.
BRIMLET_TEST_MAIN(TestAlsaMidi)
#include "tst_alsamidi.moc"
