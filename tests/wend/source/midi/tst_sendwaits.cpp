#include "DeviceHandler.h"
#include "DeviceSearcher.h"
#include "KeyboardSimulator.h"
#include "ManualPacingClock.h"
#include "VirtualMidiService.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include "TestMain.h"

using namespace nuv::lodge::midi;
using nuv::platform::MidiEndpointRef;
using nuv::platform::MidiOutputPort;
using nuv::platform::VirtualMidiService;
using nuv::test::KeyboardSimulator;
using nuv::test::ManualPacingClock;

namespace {

std::atomic<int> s_paceMs {0};

// An output that lets one message go per s_paceMs and holds a sooner one back in its
// send, as the sequencer's output does for a device that cannot queue; on the pacing
// clock, which the test keeps standing still.
class PacedPort : public MidiOutputPort
{
public:
    explicit PacedPort(std::unique_ptr<MidiOutputPort> port)
        : m_port(std::move(port))
    { }

    int connectDestination(MidiEndpointRef destination) override
    {
        return m_port->connectDestination(destination);
    }
    void disconnectDestination(MidiEndpointRef destination) override
    {
        m_port->disconnectDestination(destination);
    }
    qint64 sendDelayUs(int) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return (m_lastMs + s_paceMs.load() - ManualPacingClock::read()) * 1000;
    }
    int send(MidiEndpointRef destination, const QByteArray &message) override
    {
        const qint64 waitUs = sendDelayUs(message.size());
        if (waitUs > 0)
            return -EAGAIN; // the handler waits for the delay before it sends
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastMs = ManualPacingClock::read();
        }
        return m_port->send(destination, message);
    }

private:
    std::unique_ptr<MidiOutputPort> m_port;
    std::mutex m_mutex;
    qint64 m_lastMs = 0;
};

class PacedService : public VirtualMidiService
{
public:
    std::unique_ptr<MidiOutputPort> createOutputPort(const QString &name) override
    {
        return std::make_unique<PacedPort>(VirtualMidiService::createOutputPort(name));
    }
};

PacedService *pacedService()
{
    static PacedService *const s = [] {
        auto owned = std::make_unique<PacedService>();
        PacedService *raw = owned.get();
        return nuv::platform::MidiService::install(std::move(owned)) ? raw : nullptr;
    }();
    return s;
}

} // namespace

class TestSendWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(pacedService()); }
    void cleanup() { s_paceMs = 0; }

    void waitingSendHoldsUpNoOtherCaller_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("pace");
        QTest::newRow("minimum interval") << 1500 << 0;
        QTest::newRow("output pace") << 0 << 1500;
    }

    // The pacing clock stands still: the second send waits for as long as the test
    // takes, however slow the machine, and is still waiting at the reopen.
    void waitingSendHoldsUpNoOtherCaller()
    {
        QFETCH(int, interval);
        QFETCH(int, pace);
        ManualPacingClock clock;
        const QString name = KeyboardSimulator::defaultName();
        KeyboardSimulator keyboard(name, pacedService());
        keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        keyboard.plug();
        DeviceHandler handler;
        QVERIFY(handler.open(name, name));
        handler.setMinimumInterval(interval);
        s_paceMs = pace;
        std::atomic<int> sent {0};
        connect(
                &handler, &DeviceHandler::sent, this, [&sent] { ++sent; }, Qt::DirectConnection);

        std::thread sender([&handler] {
            handler.send(DeviceSearcher::probeMessage());
            handler.send(DeviceSearcher::probeMessage());
        });
        const auto joinSender = qScopeGuard([&sender] {
            if (sender.joinable())
                sender.join();
        });
        QTRY_COMPARE(sent.load(), 1);
        // The second send has looked at the time, which no longer moves: it waits.
        const int reads = clock.reads();
        QTRY_VERIFY(clock.reads() > reads);
        // Answered while the second message waits, not after it went.
        QVERIFY(handler.isOpen());
        QCOMPARE(sent.load(), 1);
        // A message that waited through a reopen belongs to the closed connection.
        handler.close();
        QVERIFY(handler.open(name, name));
        // Due now, but on the reopened connection: it is dropped, not sent.
        clock.advance(interval + pace);
        sender.join();
        QCOMPARE(sent.load(), 1);
        pacedService()->flush();
        QCOMPARE(keyboard.receivedMessages().size(), 1);
    }
};

BRIMLET_TEST_MAIN(TestSendWaits)
#include "tst_sendwaits.moc"
