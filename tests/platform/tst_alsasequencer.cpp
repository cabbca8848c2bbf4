#include "AlsaMidiService.h"
#include "SequencerStandIn.h"

#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <signal.h>

#include <atomic>
#include <future>

using namespace nuv::platform;
namespace sequencer = nuv::test::sequencer;

namespace {

const MidiEndpointRef keyboard = alsa::endpointRef(sequencer::DeviceClient, 0);
const QByteArray probe = QByteArray("\xF0\x44\x17\x02\x7F\x00\x00\x03", 8) + QByteArray(16, '\0')
        + QByteArray("\xF7", 1);

// Lets every drain end when the test is over, whether it passed or not.
struct HeldDrains
{
    HeldDrains() { sequencer::holdDrains(); }
    ~HeldDrains() { sequencer::releaseDrains(); }
};

std::atomic<int> s_brokenPipes {0};

// The reader wakes on an event of its own between the stop flag and the wake-up, and
// is gone before the wake-up is written.
class EarlyLeavingReader : public AlsaMidiService
{
public:
    using AlsaMidiService::AlsaMidiService;

protected:
    void readerStopping() override
    {
        sequencer::announce();
        QThread::msleep(50);
    }
};

// An output port of a new service, connected to the keyboard, that has sent a message.
std::unique_ptr<MidiOutputPort> connectedPort(AlsaMidiService &service)
{
    std::unique_ptr<MidiOutputPort> port = service.createOutputPort("outPort");
    if (port && (port->connectDestination(keyboard) != 0 || port->send(keyboard, probe) != 0))
        port.reset();
    return port;
}

} // namespace

class TestAlsaSequencer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drainHoldsUpNoCallOfTheApplication()
    {
        AlsaMidiService service(sequencer::open);
        QCOMPARE(service.createClient("BrimletforHVK", nullptr), 0);
        HeldDrains held;
        std::unique_ptr<MidiOutputPort> port = connectedPort(service);
        QVERIFY(port);
        const int seen = sequencer::drains();
        port->disconnectDestination(keyboard);
        port.reset();
        QVERIFY(sequencer::waitForDrain(seen, 5000));

        // The endpoint list, a new port and its connection, as a reopen makes them.
        auto calls = std::async(std::launch::async, [&service] {
            if (service.destinations().size() != 1)
                return -EINVAL;
            std::unique_ptr<MidiOutputPort> next = service.createOutputPort("outPort");
            return next ? next->connectDestination(keyboard) : -ENOMEM;
        });
        // Before the future's end, which waits for the calls.
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        QCOMPARE(calls.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(calls.get(), 0);
    }

    void quitWaitsForADrainOnlySoLong()
    {
        auto *service = new AlsaMidiService(sequencer::open);
        QCOMPARE(service->createClient("BrimletforHVK", nullptr), 0);
        HeldDrains held;
        std::unique_ptr<MidiOutputPort> port = connectedPort(*service);
        QVERIFY(port);
        const int seen = sequencer::drains();
        port->disconnectDestination(keyboard);
        port.reset();
        auto quit = std::async(std::launch::async, [service] { delete service; });
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        QCOMPARE(quit.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QVERIFY(sequencer::drains() > seen); // the quit met the drain, and went on
    }

    void wakeUpAfterTheReaderLeftRaisesNoSignal()
    {
        struct sigaction count = {};
        count.sa_handler = [](int) { ++s_brokenPipes; };
        struct sigaction previous = {};
        QCOMPARE(sigaction(SIGPIPE, &count, &previous), 0);
        {
            EarlyLeavingReader service(sequencer::open);
            QCOMPARE(service.createClient("BrimletforHVK", nullptr), 0);
            service.stop();
        }
        sigaction(SIGPIPE, &previous, nullptr);
        QCOMPARE(s_brokenPipes.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAlsaSequencer)
#include "tst_alsasequencer.moc"
