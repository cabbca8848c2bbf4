#include "AlsaMidiService.h"
#include "SequencerStandIn.h"

#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <future>
#include "TestMain.h"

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

// Counts the warnings that name the drain client while it lives.
class DrainClientWarnings
{
public:
    DrainClientWarnings()
    {
        s_count = 0;
        s_previous = qInstallMessageHandler(
                [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                    if (type == QtWarningMsg && text.contains("second sequencer client"))
                        ++s_count;
                    if (s_previous)
                        s_previous(type, context, text);
                });
    }
    ~DrainClientWarnings() { qInstallMessageHandler(s_previous); }
    int count() const { return s_count.load(); }

private:
    static inline std::atomic<int> s_count {0};
    static inline QtMessageHandler s_previous = nullptr;
};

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

        // The endpoint list and a new port, as a reopen makes them; its connection to
        // the keyboard would wait for the drain (the kernel holds the port's subscription
        // lock while it drains), so it waits only so long and fails. The test holds the
        // drain throughout: each of these returns before the drain ends.
        std::unique_ptr<MidiOutputPort> next;
        std::future<int> calls;
        std::future<int> connecting;
        // Before the futures' ends, which wait for the calls.
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        calls = std::async(std::launch::async, [&service, &next] {
            if (service.destinations().size() != 1)
                return -EINVAL;
            next = service.createOutputPort("outPort");
            return next ? 0 : -ENOMEM;
        });
        QCOMPARE(calls.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(calls.get(), 0);
        connecting = std::async(std::launch::async,
                                [&next] { return next->connectDestination(keyboard); });
        QCOMPARE(connecting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(connecting.get(), -ETIMEDOUT);
        QCOMPARE(next->send(keyboard, probe), -ENODEV);

        // Once the drain is over, the reopen connects.
        sequencer::releaseDrains();
        QCOMPARE(next->connectDestination(keyboard), 0);
        QCOMPARE(next->send(keyboard, probe), 0);
    }

    // A drain that is not ours (another program closed its output to the keyboard): the
    // connection waits for it in the kernel, through the drain client, and every call of
    // the application's own client goes on meanwhile.
    void connectionWaitingForADrainHoldsUpNoCall()
    {
        AlsaMidiService service(sequencer::open);
        QCOMPARE(service.createClient("BrimletforHVK", nullptr), 0);
        sequencer::OtherProgram other;
        QCOMPARE(other.connect(), 0);
        std::unique_ptr<MidiOutputPort> port = service.createOutputPort("outPort");
        QVERIFY(port);
        HeldDrains held;
        const int drains = sequencer::drains();
        const int waiting = sequencer::waitingSubscriptions();
        std::future<int> closing;
        std::future<int> connecting;
        std::future<int> listing;
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        closing = std::async(std::launch::async, [&other] { return other.disconnect(); });
        QVERIFY(sequencer::waitForDrain(drains, 5000));
        connecting = std::async(std::launch::async,
                                [&port] { return port->connectDestination(keyboard); });
        QVERIFY(sequencer::waitForWaitingSubscription(waiting, 5000));

        listing = std::async(std::launch::async,
                             [&service] { return int(service.destinations().size()); });
        QCOMPARE(listing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(listing.get(), 1);
        // Still waiting for the drain, which the test holds.
        QCOMPARE(connecting.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

        sequencer::releaseDrains();
        QCOMPARE(connecting.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(connecting.get(), 0);
        QCOMPARE(closing.get(), 0);
        QCOMPARE(port->send(keyboard, probe), 0);
    }

    // A quit while a connection waits for a drain of ours: the connection gives up at
    // once and the quit waits for the drain only so long, as without the connection.
    void quitDuringAConnectionWaitsOnlySoLong()
    {
        auto *service = new AlsaMidiService(sequencer::open);
        QCOMPARE(service->createClient("BrimletforHVK", nullptr), 0);
        HeldDrains held;
        std::unique_ptr<MidiOutputPort> port = connectedPort(*service);
        QVERIFY(port);
        const int seen = sequencer::drains();
        port->disconnectDestination(keyboard);
        port.reset();
        QVERIFY(sequencer::waitForDrain(seen, 5000));
        std::unique_ptr<MidiOutputPort> next = service->createOutputPort("outPort");
        QVERIFY(next);

        std::future<int> connecting;
        std::future<void> quit;
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        connecting = std::async(std::launch::async,
                                [&next] { return next->connectDestination(keyboard); });
        quit = std::async(std::launch::async, [service, &connecting, &next] {
            service->stop();
            connecting.wait();
            next.reset();
            delete service;
        });
        QCOMPARE(quit.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        const int connected = connecting.get();
        QVERIFY2(connected == -ESHUTDOWN || connected == -ETIMEDOUT,
                 QByteArray::number(connected));
    }

    // The drain client cannot be opened at first: said once, and opened at a later
    // connection or close, from when on a drain holds up no call again.
    void drainClientIsOpenedLater()
    {
        DrainClientWarnings warnings;
        std::atomic<int> opens {0};
        // The application's client is the first; the drain client's first two fail.
        AlsaMidiService service([&opens](snd_seq_t **seq) {
            const int n = ++opens;
            return n == 2 || n == 3 ? -ENOMEM : sequencer::open(seq);
        });
        QCOMPARE(service.createClient("BrimletforHVK", nullptr), 0);
        std::unique_ptr<MidiOutputPort> port = connectedPort(service);
        QVERIFY(port);
        QCOMPARE(opens.load(), 2);
        QCOMPARE(warnings.count(), 1);
        int seen = sequencer::drains();
        port->disconnectDestination(keyboard);
        port.reset();
        QVERIFY(sequencer::waitForDrain(seen, 5000)); // through the application's client
        QCOMPARE(opens.load(), 3); // tried again at the close

        port = connectedPort(service);
        QVERIFY(port);
        QCOMPARE(opens.load(), 4);
        HeldDrains held;
        seen = sequencer::drains();
        port->disconnectDestination(keyboard);
        port.reset();
        QVERIFY(sequencer::waitForDrain(seen, 5000));
        std::future<int> listing;
        const auto release = qScopeGuard([] { sequencer::releaseDrains(); });
        listing = std::async(std::launch::async,
                             [&service] { return int(service.destinations().size()); });
        QCOMPARE(listing.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        QCOMPARE(listing.get(), 1);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(opens.load(), 4);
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

BRIMLET_TEST_GUILESS_MAIN(TestAlsaSequencer)
#include "tst_alsasequencer.moc"
