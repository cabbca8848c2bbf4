#include "AlsaMidiService.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include "TestBytes.h"

using nuv::test::bytes;

using namespace nuv::platform;
using namespace nuv::platform::alsa;

namespace {

struct Decoder
{
    snd_midi_event_t *dev = nullptr;
    Decoder()
    {
        snd_midi_event_new(256, &dev);
        snd_midi_event_no_status(dev, 1);
    }
    ~Decoder() { snd_midi_event_free(dev); }
};

constexpr unsigned int sourceCaps = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
constexpr unsigned int destinationCaps = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

} // namespace

class TestAlsaMidi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QVERIFY(endpointRef(0, 0) != 0);
        QCOMPARE(endpointClient(endpointRef(20, 1)), 20);
        QCOMPARE(endpointPort(endpointRef(20, 1)), 1);
        QVERIFY(endpointRef(20, 1) != endpointRef(1, 20));
    }

    void portDirections()
    {
        QVERIFY(isSourceCaps(sourceCaps));
        QVERIFY(!isDestinationCaps(sourceCaps));
        QVERIFY(isDestinationCaps(destinationCaps | sourceCaps));
        QVERIFY(!isSourceCaps(SND_SEQ_PORT_CAP_READ)); // not subscribable
        QVERIFY(!isSourceCaps(sourceCaps | SND_SEQ_PORT_CAP_NO_EXPORT));
    }

    void sysExChunkBecomesOnePacket()
    {
        QByteArray chunk = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x05, 0x03});
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_sysex(&ev, unsigned(chunk.size()), chunk.data());
        Decoder decoder;
        QCOMPARE(eventToPacket(ev, decoder.dev), chunk);
    }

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
        ev.type = SND_SEQ_EVENT_PORT_START;
        Decoder decoder;
        QVERIFY(eventToPacket(ev, decoder.dev).isEmpty());
    }

    void outgoingSysExTravelsWholeInOneEvent()
    {
        QByteArray msg(192, '\x11');
        msg[0] = char(0xF0);
        msg[191] = char(0xF7);
        const QVector<snd_seq_event_t> events = packetToEvents(msg);
        QCOMPARE(events.size(), 1);
        QCOMPARE(int(events[0].type), int(SND_SEQ_EVENT_SYSEX));
        QCOMPARE(int(events[0].data.ext.len), 192);
        QCOMPARE(events[0].data.ext.ptr, static_cast<const void *>(msg.constData()));
    }

    void runningBytesBecomeOneEventPerMessage()
    {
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
        tracker.remember(20, 0, sourceCaps | destinationCaps);
        QVector<MidiNotification> n = tracker.portStarted(24, 0, destinationCaps);
        QCOMPARE(n.size(), 1);
        QCOMPARE(n[0].message, MidiNotification::ObjectAdded);
        QCOMPARE(n[0].childType, MidiNotification::Destination);
        QCOMPARE(n[0].child, endpointRef(24, 0));

        // The exiting port's capabilities are no longer known to the sequencer.
        n = tracker.portExited(20, 0);
        QCOMPARE(n.size(), 2);
        QCOMPARE(n[0].message, MidiNotification::ObjectRemoved);
        QCOMPARE(n[0].childType, MidiNotification::Source);
        QCOMPARE(n[1].childType, MidiNotification::Destination);
        QVERIFY(tracker.portExited(20, 0).isEmpty());
        QVERIFY(tracker.portExited(99, 3).isEmpty());

        tracker.portStarted(24, 1, sourceCaps);
        n = tracker.clientExited(24);
        QCOMPARE(n.size(), 2);
        QVERIFY(tracker.clientExited(24).isEmpty());
    }

    void withoutSequencerTheServiceFailsSoftly()
    {
        if (QFile::exists("/dev/snd/seq"))
            QSKIP("this machine has a sequencer");
        AlsaMidiService service;
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("ALSA sequencer unavailable"));
        QVERIFY(service.sources().isEmpty());
        QVERIFY(service.destinations().isEmpty()); // said once only
        QVERIFY(service.createClient("Client", nullptr) != 0);
        QVERIFY(!service.createInputPort("inPort", nullptr));
        QVERIFY(!service.createOutputPort("outPort"));
    }
};

QTEST_MAIN(TestAlsaMidi)
#include "tst_alsamidi.moc"
