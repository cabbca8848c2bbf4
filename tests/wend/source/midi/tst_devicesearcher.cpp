/*
 * Checks that the device search judges a keyboard by its reply to the probe and not by input that
 * was already waiting. A wrapped input device makes the simulated keyboard emit a message as soon
 * as the port opens, and the search then runs over that input and a plain output. One case puts
 * unrelated input before a real answer, the other offers a plausible reply from a keyboard that
 * stays silent.
 */
#include "DeviceSearcher.h"
#include "IndividualParameterMessage.h"
#include "KeyboardSimulator.h"
#include "VirtualMidiService.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::midi;
using nuv::test::KeyboardSimulator;
namespace sysex = nuv::lodge::sysex;

namespace {

// An input on which `atConnect` has arrived by the time open() returns: sent by the
// device as the connection was made, before the search could send anything.
class ConnectGreetedInDevice : public InDevice
{
public:
    ConnectGreetedInDevice(const InDeviceInfo &info, KeyboardSimulator &keyboard,
                           const QByteArray &atConnect)
        : InDevice(info)
        , m_keyboard(keyboard)
        , m_atConnect(atConnect)
    { }

    bool open() override
    {
        // The base class must connect first, or the greeting would have no open input to arrive
        // on.
        if (!InDevice::open())
            return false;
        m_keyboard.emitPackets({m_atConnect});
        nuv::test::virtualMidiService()->flush();
        return true;
    }

private:
    // Held by reference, so the simulator must outlive this device; the test declares it earlier
    // for that.
    KeyboardSimulator &m_keyboard;
    QByteArray m_atConnect;
};

QByteArray modelNameReply()
{
    sysex::IPSEncoder ips(sysex::PS::SYSTEM, sysex::PS::Work);
    ips.setData(QVector<unsigned int> {'H', 'V'});
    QByteArray msg;
    ips.encode(msg);
    return msg;
}

QByteArray unrelatedSysEx()
{
    // Another maker's identity reply, as a device may send when a port connects.
    return QByteArray("\xF0\x7E\x00\x06\x02\x41\x10\x01\x00\x00\x00\x01\x00\x00\xF7", 15);
}

} // namespace

class TestDeviceSearcher : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(nuv::test::virtualMidiService()); }

    void inputAtConnectNeitherHidesNorFakesTheReply_data()
    {
        QTest::addColumn<QByteArray>("atConnect");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<bool>("found");
        QTest::newRow("unrelated SysEx, keyboard answers") << unrelatedSysEx() << true << true;
        // The greeting has the form of a model-name reply, so a search that accepted input from
        // before its probe would wrongly report a keyboard.
        QTest::newRow("stale reply, keyboard silent") << modelNameReply() << false << false;
    }

    void inputAtConnectNeitherHidesNorFakesTheReply()
    {
        QFETCH(QByteArray, atConnect);
        QFETCH(bool, answers);
        QFETCH(bool, found);
        KeyboardSimulator keyboard;
        if (!answers)
            keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        keyboard.plug();
        // The lists are built after plug(), so each holds the simulator's one endpoint.
        InDeviceInfoList inList;
        inList.construct();
        OutDeviceInfoList outList;
        outList.construct();
        QCOMPARE(inList.size(), 1);
        QCOMPARE(outList.size(), 1);

        DeviceSearcher searcher;
        ConnectGreetedInDevice in(inList.first(), keyboard, atConnect);
        OutDevice out(outList.first());
        // Neither device has been opened here: the greeting is emitted only when the search itself
        // opens the input.
        QCOMPARE(searcher.checkCommunicatable(&in, &out), found);
        // Exactly one probe goes out in both cases, so the early input neither replaces it nor
        // causes a second.
        QCOMPARE(keyboard.receivedMessages(), QList<QByteArray> {DeviceSearcher::probeMessage()});
    }
};

BRIMLET_TEST_MAIN(TestDeviceSearcher)
#include "tst_devicesearcher.moc"
