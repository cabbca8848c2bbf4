/*
 * Drives a DeviceHandler against a simulated keyboard on a virtual MIDI service and checks the
 * replies, the stored parameters and the effect of injected faults. The test setup plugs a fresh
 * keyboard and opens a handler on it by name. A parameter request is then encoded and sent, and
 * the handler is polled until a reply decodes against that request or the time runs out. Faults
 * wait in the simulator for the requests that follow, so the order of injecting and sending
 * decides which reply is hit. Where silence is expected, the tests wait a short fixed time instead
 * of the long guard.
 */
#include "BulkDumpMessage.h"
#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "MidiClient.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include "TestMain.h"

using namespace nuv::lodge::midi;
using namespace nuv::lodge::sysex;
using nuv::test::KeyboardSimulator;
using Fault = KeyboardSimulator::Fault;

// QTest::addColumn and QFETCH pass values by metatype, so the fault must be declared as one before
// it can be a column of test data.
Q_DECLARE_METATYPE(KeyboardSimulator::FaultSpec)

namespace {

// How long a reply the test expects may take: only a hang guard, for a busy machine is
// slow to deliver one, and none that should come is waited for this long.
constexpr int ExpectedReplyMs = 30000;

// Looks at least once even when the timeout is zero or negative, because the clock is checked
// after the get. An empty array means that the time ran out.
QByteArray waitForMessage(DeviceHandler &handler, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const QByteArray msg = handler.get();
        if (!msg.isEmpty())
            return msg;
        QThread::msleep(2);
    } while (timer.elapsed() < timeoutMs);
    return {};
}

// The length is one less than the number of values wanted: 7 asks for the eight characters of
// "HV-K1   ", 4 for the five of "1.02 " and 0 for a single value. The three other block numbers
// stay 0.
QByteArray request(unsigned short id, unsigned short length, unsigned short ps = 0,
                   unsigned short block0 = 0)
{
    IPREncoder e(PS::SYSTEM, PS::Work);
    e.setParameterSetNumber(ps);
    e.setBlockNumbers(block0, 0, 0, 0);
    e.setParameterID(id);
    e.setDataLength(length);
    QByteArray msg;
    e.encode(msg);
    return msg;
}

QVector<unsigned int> chars(const char *text)
{
    QVector<unsigned int> out;
    // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a huge
    // unsigned int.
    for (const char *p = text; *p; ++p)
        out.append(static_cast<unsigned char>(*p));
    return out;
}

// Reads one parameter the way the commands do: bound decoder, first reply that passes.
QVector<unsigned int> readParameter(DeviceHandler &handler, QByteArray ipr,
                                   int timeoutMs = ExpectedReplyMs)
{
    IPSDecoder decoder;
    decoder.setIPRInfo(ipr);
    handler.send(ipr);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // Each wait gets what is left of the whole timeout, so a run of rejected messages cannot
        // stretch it.
        const QByteArray msg = waitForMessage(handler, timeoutMs - int(timer.elapsed()));
        if (msg.isEmpty())
            break;
        try {
            // A reply that does not fit the request throws msg_error, and the loop goes on to the
            // next message. This is how stale and foreign replies are passed over.
            decoder.decode(msg);
            return decoder.getData();
        } catch (const msg_error &) { }
    }
    return {};
}

} // namespace

class TestKeyboardSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<KeyboardSimulator> keyboard;
    std::unique_ptr<DeviceHandler> handler;

private Q_SLOTS:
    // When this check fails, Qt Test skips all test functions, so none of them runs without the
    // virtual service.
    void initTestCase() { QVERIFY(nuv::test::virtualMidiService()); }

    void init()
    {
        keyboard = std::make_unique<KeyboardSimulator>();
        // The keyboard has to be plugged before the open, which asks for its ports by name.
        keyboard->plug();
        handler = std::make_unique<DeviceHandler>();
        QVERIFY(handler->open(KeyboardSimulator::defaultName(), KeyboardSimulator::defaultName()));
    }

    void cleanup()
    {
        // The reverse of init: the handler goes first, so it does not outlive the keyboard it was
        // opened on.
        handler.reset();
        keyboard.reset();
    }

    void identityIsAnsweredWithTheEcho()
    {
        keyboard->setModelName("HV-K1");
        keyboard->setRevision("1.02");
        QCOMPARE(readParameter(*handler, request(0, 7)), chars("HV-K1   "));
        QCOMPARE(readParameter(*handler, request(2, 4)), chars("1.02 "));
        QCOMPARE(keyboard->receivedCount(IPR), 2);
    }

    void replyCarriesExactlyTheValuesAskedFor()
    {
        // SYSTEM_MODEL_NAME defaults to spaces; three values from index 2.
        IPREncoder e(PS::SYSTEM, PS::Work);
        e.setParameterID(0);
        e.setDataIndexNumber(2);
        e.setDataLength(2);
        QByteArray ipr;
        e.encode(ipr);
        QCOMPARE(readParameter(*handler, ipr), QVector<unsigned int>(3, ' '));
    }

    void writesAreStoredPerAddressAndNotAnswered()
    {
        IPSEncoder e(PS::SYSTEM, PS::Work);
        e.setParameterSetNumber(4);
        e.setBlockNumber({1});
        e.setParameterID(49);
        e.setData(0x41u);
        QByteArray ips;
        e.encode(ips);
        handler->send(ips);
        // The write is flushed through first, so the 50 ms of silence count from a message already
        // on its way.
        nuv::test::virtualMidiService()->flush();
        QVERIFY(waitForMessage(*handler, 50).isEmpty());

        KeyboardSimulator::Address a = KeyboardSimulator::systemAddress(49);
        a.psNumber = 4;
        a.blocks[0] = 1;
        QCOMPARE(keyboard->parameter(a), QVector<unsigned int> {0x41});
        QCOMPARE(readParameter(*handler, request(49, 0, 4, 1)), QVector<unsigned int> {0x41});
        // The block number is part of the address: the same parameter under block 0 was not
        // written and still reads 0.
        QCOMPARE(readParameter(*handler, request(49, 0, 4, 0)), QVector<unsigned int> {0});
    }

    void faultsStillLetTheReplyThrough_data()
    {
        QTest::addColumn<KeyboardSimulator::FaultSpec>("fault");
        QTest::newRow("split") << KeyboardSimulator::FaultSpec {Fault::Split, 0, BadMessage, 4};
        QTest::newRow("junk") << KeyboardSimulator::FaultSpec {Fault::Junk};
        QTest::newRow("delay") << KeyboardSimulator::FaultSpec {Fault::Delay, 80};
        QTest::newRow("stale first") << KeyboardSimulator::FaultSpec {Fault::StaleIps};
        QTest::newRow("foreign first") << KeyboardSimulator::FaultSpec {Fault::ForeignIps};
    }

    void faultsStillLetTheReplyThrough()
    {
        QFETCH(KeyboardSimulator::FaultSpec, fault);
        keyboard->setModelName("HV-K1");
        // One plain exchange has to come before the fault, as the stale fault repeats the answer
        // to the previous request.
        QCOMPARE(readParameter(*handler, request(1, 0)), QVector<unsigned int> {0});
        keyboard->injectFault(fault);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(readParameter(*handler, request(0, 7)), chars("HV-K1   "));
        // At least 80 ms for the delay row; with a delay of 0 the check holds in any case.
        QVERIFY(timer.elapsed() >= fault.delayMs);
        // One-shot: the next reply is plain.
        QCOMPARE(readParameter(*handler, request(1, 0)), QVector<unsigned int> {0});
    }

    void staleAndForeignRepliesArriveAsMessages()
    {
        QCOMPARE(readParameter(*handler, request(1, 0)), QVector<unsigned int> {0});
        keyboard->injectFault({Fault::StaleIps});
        handler->send(request(0, 7));
        // The raw messages are taken here, since readParameter would drop the stale one unseen.
        const QByteArray stale = waitForMessage(*handler, ExpectedReplyMs);
        QCOMPARE(stale.at(18), char(1)); // the answer to the previous request
        QCOMPARE(waitForMessage(*handler, ExpectedReplyMs).at(18), char(0));
    }

    void silenceAndError()
    {
        // The faults are used up in the order they were injected, one per request: the first
        // request meets silence, the second gets the error.
        keyboard->injectFault({Fault::Silence});
        keyboard->injectFault({Fault::Error, 0, ChecksumMismatch});
        handler->send(request(0, 7));
        QVERIFY(waitForMessage(*handler, 100).isEmpty());
        handler->send(request(0, 7));
        QByteArray err;
        ERREncoder(ChecksumMismatch).encode(err);
        QCOMPARE(waitForMessage(*handler, ExpectedReplyMs), err);
    }

    void badChecksumCorruptsTheReply()
    {
        const QByteArray ipr = request(0, 7);
        handler->send(ipr);
        const QByteArray good = waitForMessage(*handler, ExpectedReplyMs);
        keyboard->injectFault({Fault::BadChecksum});
        handler->send(ipr);
        const QByteArray bad = waitForMessage(*handler, ExpectedReplyMs);
        // Both replies answer the same request, so a difference in bytes at equal size comes from
        // the fault.
        QCOMPARE(bad.size(), good.size());
        QVERIFY(bad != good);
    }

    void unplugMidExchange()
    {
        // Counted on the delivery thread: a signal spy there would race with its reader.
        // The connection ends with the count, even when a check returns early.
        std::atomic<int> disconnected {0};
        // Must be declared after the counter: locals are destroyed in reverse order, so the
        // connection is cut before the atomic it refers to is gone.
        QObject counting;
        connect(
                MidiClient::client(), &MidiClient::disconnected, &counting,
                [&disconnected] { ++disconnected; }, Qt::DirectConnection);
        keyboard->injectFault({Fault::UnplugMidExchange});
        handler->send(request(0, 7));
        QVERIFY(waitForMessage(*handler, 100).isEmpty());
        QTRY_COMPARE(disconnected.load(), 1);
        QVERIFY(!keyboard->isPlugged());
        QCOMPARE(keyboard->receivedCount(IPR), 1);
    }

    void respondersComeFirst()
    {
        // A responder that returns true has dealt with the message; false leaves it to the
        // simulator's own handling, which still answers the parameter request below.
        keyboard->addResponder([](KeyboardSimulator &k, const QByteArray &msg) {
            if (Decoder::getAction(msg) != HBR)
                return false;
            QByteArray ack;
            ACKEncoder(PS::TONE, PS::User, 1).encode(ack);
            k.reply(ack);
            return true;
        });
        QByteArray hbr;
        HBREncoder(PS::TONE, PS::User, 1).encode(hbr);
        handler->send(hbr);
        QCOMPARE(Decoder::getAction(waitForMessage(*handler, ExpectedReplyMs)), unsigned(ACK));
        QCOMPARE(readParameter(*handler, request(1, 0)), QVector<unsigned int> {0});
        // A message taken by a responder is recorded all the same, in order of arrival.
        QCOMPARE(keyboard->receivedMessages().first(), hbr);
    }
};

BRIMLET_TEST_MAIN(TestKeyboardSimulator)
#include "tst_keyboardsimulator.moc"
