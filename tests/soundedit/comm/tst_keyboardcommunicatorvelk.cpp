#include "CommunicationThread.h"
#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "SignalWait.h"
#include "KeyboardSimulatorSystem.h"
#include "ManualReplyClock.h"
#include "ParameterCommands.h"
#include "PsUtility.h"
#include "Watchdog.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <future>
#include <thread>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge::sysex;
using nuv::lodge::comm::CommandErrorCode;
using nuv::lodge::etc::Owner;
using nuv::lodge::comm::CommandQueue;
using nuv::lodge::comm::WaitLoadCompletedCommand;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;

Q_DECLARE_METATYPE(std::function<void(KeyboardCommunicatorVelk &)>)

namespace {

using Operation = std::function<void(KeyboardCommunicatorVelk &)>;

constexpr unsigned short PanelVolume = 129;
constexpr unsigned short BulkSessionEnable = 183;
constexpr unsigned short EditorData = 207;

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Runs `action` on another thread after `delayMs`, while the test thread is blocked.
struct Later
{
    Later(int delayMs, std::function<void()> action)
        : thread([delayMs, action] {
            QThread::msleep(delayMs);
            action();
        })
    { }
    ~Later() { thread.join(); }
    std::thread thread;
};

// Polls `condition` for up to 5 s.
bool eventually(const std::function<bool()> &condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(1);
    }
    return true;
}

// The ends of the load waits one asker asked, as they come back to it.
struct LoadAnswers
{
    Owner asker;
    QList<WaitLoadCompletedCommand::LoadResult> ends;
    // Runs at each end, after it is counted.
    std::function<void()> then;

    void ask(KeyboardCommunicatorVelk &communicator,
             std::optional<quint64> heardBefore = std::nullopt)
    {
        communicator.waitLoadCompleted(
                asker.ticket(),
                [this](WaitLoadCompletedCommand::LoadResult end) {
                    ends.append(end);
                    if (then)
                        then();
                },
                heardBefore);
    }
};

} // namespace

class TestKeyboardCommunicatorVelk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName("HVK-7000");
        m_communicator = KeyboardCommunicatorVelk::instance();
        QVERIFY(m_communicator);
        QVERIFY(m_communicator->isConnected());
        QCOMPARE(KeyboardCommunicatorVelk::instance(), m_communicator);
        // Created by the sound-editing side, the object is no data-manager communicator.
        QVERIFY(!lodge::comm::KeyboardCommunicator::instance());
    }
    void init()
    {
        if (!m_keyboard.isPlugged())
            m_keyboard.plug();
        // A test that unplugged the keyboard leaves the handler on its lost ports.
        if (!lodge::comm::AbstractCommand::isConnectionOpen(m_communicator->deviceHandler())
            || !m_communicator->deviceHandler()->isPresent())
            QVERIFY(m_communicator->reopenDevice());
        m_keyboard.setPersistentFault({});
        m_keyboard.clearLog();
    }
    void cleanupTestCase() { delete m_communicator; }

    void readWriteRoundTrip();
    void readRequestBytes();
    void readWithoutAnswerTimesOut();
    void receiveLock();
    void bulkSessionCheck_data();
    void bulkSessionCheck();
    void syncReadGivesUpWhenItCannotRun_data();
    void syncReadGivesUpWhenItCannotRun();
    void clearedWriteIsNeverSent();
    void busyTransferBeginsNoSession_data();
    void busyTransferBeginsNoSession();
    void channelMessages_data();
    void channelMessages();
    void toneRefreshThroughCommunicator();
    void loadWaitSeesOnlyTheReport();
    void loadWaitTakesOnlyReportsAfterItsAsking();
    void loadWaitAnswersOnlyItsAsker();
    void loadWaitCanceled();
    void loadWaitEndsWithoutGuiThread();
    void unplugReachesTheCommunicatorOnItsThread();
    void anotherProgramsPortLeavesTheLoadWait();
    void loadWaitDroppedReportsCanceled();
    void syncReadDoesNotQueueBehindLoadWait();
    void readsNobodyWaitsFor_data();
    void readsNobodyWaitsFor();
    void askedReadGoesBeforeReadsNobodyWaitsFor_data();
    void askedReadGoesBeforeReadsNobodyWaitsFor();
    void destroyingEndsARunningLoadWait();

private:
    QList<QByteArray> received(Action action) const
    {
        QList<QByteArray> list;
        for (const QByteArray &m : m_keyboard.receivedMessages())
            if (m.size() > 5 && (unsigned char)m.at(0) == 0xF0 && m.at(5) == char(action))
                list.append(m);
        return list;
    }
    // Waits for the worker to go idle, so that queued writes are out.
    void drain()
    {
        bool ok = false;
        m_communicator->receiveParameter(&ok, PS::SYSTEM, PanelVolume);
        QVERIFY(ok);
    }

    KeyboardSimulator m_keyboard;
    KeyboardCommunicatorVelk *m_communicator = nullptr;
};

void TestKeyboardCommunicatorVelk::readWriteRoundTrip()
{
    m_communicator->sendParameter(PS::SYSTEM, PanelVolume, 77, 0, 0, {}, PS::Work);
    bool ok = false;
    // Queued behind the write, so it reads the new value.
    QCOMPARE(m_communicator->receiveParameter(&ok, PS::SYSTEM, PanelVolume), 77u);
    QVERIFY(ok);

    KeyboardSimulator::Address at;
    at.category = PS::TONE;
    at.memType = PS::User;
    at.psNumber = 12;
    at.blocks = {{2, 5, 0, 0}};
    at.id = 0;
    QVector<unsigned int> name {'S', 'o', 'f', 't'};
    m_communicator->sendParameters(PS::TONE, 0, name, 3, 12, {2, 5}, PS::User);
    const QVector<unsigned int> back
            = m_communicator->receiveParameters(PS::TONE, 0, 3, 3, 12, {2, 5}, PS::User);
    QCOMPARE(back, name);
    QCOMPARE(m_keyboard.parameter(at).mid(3, 4), name);
}

void TestKeyboardCommunicatorVelk::readRequestBytes()
{
    m_keyboard.setModelName("ABCD");
    bool ok = false;
    QCOMPARE(m_communicator->receiveParameter(&ok, PS::SYSTEM, 0), unsigned('A'));
    QVERIFY(ok);
    const QList<QByteArray> iprs = received(IPR);
    QCOMPARE(iprs.size(), 1);
    QByteArray expected = bytes({0xF0, 0x44, 0x17, 0x02, 0x7F, 0x00, 0x00, 0x03});
    expected += QByteArray(16, '\0') + bytes({0xF7});
    QCOMPARE(iprs.first(), expected);
    m_keyboard.setModelName("HVK-7000");
}

// The bound is the reply time-out, 1500 ms from the request on the reply clock, which
// the test moves itself: at 1500 ms the read still waits, past them it gives up.
void TestKeyboardCommunicatorVelk::readWithoutAnswerTimesOut()
{
    m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
    lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
    test::ManualReplyClock clock;
    std::atomic<bool> returned {false};
    std::atomic<bool> waitedAtTheBound {false};
    bool ok = true;
    unsigned int value = 1;
    {
        // Moves the clock while this thread waits in the read.
        Later mover(0, [&] {
            // The request is out and the read's time runs.
            const bool started = eventually([&clock] { return clock.reads() > 0; });
            clock.advance(started ? 1500 : 1000000);
            const int reads = clock.reads();
            handler->wakeWaiters();
            // Looked at by the read after the move: the bound is reached, not passed.
            if (started && eventually([&clock, reads] { return clock.reads() > reads; }))
                waitedAtTheBound = !returned;
            clock.advance(1);
            handler->wakeWaiters();
        });
        value = m_communicator->receiveParameter(&ok, PS::SYSTEM, PanelVolume);
        returned = true;
    }
    QCOMPARE(value, 0u);
    QVERIFY(!ok);
    QVERIFY(waitedAtTheBound);
}

void TestKeyboardCommunicatorVelk::receiveLock()
{
    m_communicator->lock_receiveParameter();
    QVERIFY(m_communicator->isLocked_receiveParameter());
    bool ok = true;
    QCOMPARE(m_communicator->receiveParameter(&ok, PS::SYSTEM, 0), 0u);
    QVERIFY(!ok);
    QVERIFY(m_communicator->receiveParameters(PS::SYSTEM, 0, 0, 7, 0, {}, PS::Work).isEmpty());
    QCOMPARE(received(IPR).size(), 0);

    m_communicator->unlock_receiveParameter();
    m_communicator->unlock_receiveParameter();
    QVERIFY(!m_communicator->isLocked_receiveParameter());
    // The second unlock left the count at 0, so one lock holds again.
    m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
    QVERIFY(ok);
    m_communicator->lock_receiveParameter();
    QVERIFY(m_communicator->isLocked_receiveParameter());
    m_communicator->unlock_receiveParameter();
}

void TestKeyboardCommunicatorVelk::bulkSessionCheck_data()
{
    QTest::addColumn<unsigned>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("disabled") << 0u << int(CommandErrorCode::BulkDumpDisabled);
    QTest::newRow("enabled") << 1u << int(CommandErrorCode::NoError);
}

void TestKeyboardCommunicatorVelk::bulkSessionCheck()
{
    QFETCH(unsigned, value);
    QFETCH(int, expected);
    m_keyboard.setParameter(KeyboardSimulator::systemAddress(BulkSessionEnable), {value});
    QCOMPARE(int(m_communicator->checkBulkSessionEnabled()), expected);
}

void TestKeyboardCommunicatorVelk::syncReadGivesUpWhenItCannotRun_data()
{
    QTest::addColumn<int>("what");
    // Dropped unstarted, the read was not executed; a keyboard gone is a failed read.
    QTest::addColumn<bool>("notExecuted");
    QTest::newRow("queue emptied while waiting") << 0 << true;
    QTest::newRow("device closed while waiting") << 1 << false;
    QTest::newRow("device closed before the call") << 2 << false;
}

// The wait that holds the worker runs on the reply clock, which stands still until the
// read has returned: the read gives up on its own account, not when the worker is free.
void TestKeyboardCommunicatorVelk::syncReadGivesUpWhenItCannotRun()
{
    QFETCH(int, what);
    if (what == 2)
        m_communicator->close();
    test::ManualReplyClock clock;
    // Holds the worker so that the read stays queued.
    m_communicator->registerWaitCommand(800, CommandQueue::Normal);
    std::atomic<bool> returned {false};
    std::atomic<bool> returnedWhileHeld {false};
    bool ok = true;
    unsigned int value = 1;
    {
        Later later(0, [this, what, &clock, &returned, &returnedWhileHeld] {
            // The wait holds the worker (its time runs) and the read is queued behind it.
            if (what != 2)
                eventually([this, &clock] {
                    return clock.reads() > 0
                            && m_communicator->commandQueue().nextPriority() != -1;
                });
            if (what == 0)
                m_communicator->commandQueue().clear();
            else if (what == 1)
                m_communicator->close();
            returnedWhileHeld = eventually([&returned] { return returned.load(); });
            // The wait ends, in any case, once its time runs.
            eventually([&clock] { return clock.reads() > 0; });
            clock.advance(800);
        });
        value = m_communicator->receiveParameter(&ok, PS::SYSTEM, PanelVolume);
        returned = true;
    }
    QCOMPARE(value, 0u);
    QVERIFY(!ok);
    QTEST(KeyboardCommunicatorVelk::lastReadNotExecuted(), "notExecuted");
    QVERIFY(returnedWhileHeld);
    QTRY_COMPARE(m_communicator->commandQueue().nextPriority(), -1);

    // What is queued after the wait runs next, and the read is not among it.
    std::atomic<bool> behindRan {false};
    QSharedPointer<lodge::comm::AbstractCommand> behind(new velk::comm::WaitCommand(0, nullptr));
    connect(
            behind.data(), qOverload<QVariant>(&lodge::comm::AbstractCommand::finished), this,
            [&behindRan] { behindRan = true; }, Qt::DirectConnection);
    m_communicator->commandQueue().append(behind, CommandQueue::Normal);
    QTRY_VERIFY_WITH_TIMEOUT(behindRan.load(), 30000);
    test::virtualMidiService()->flush();
    QCOMPARE(received(IPR).size(), 0);
}

void TestKeyboardCommunicatorVelk::clearedWriteIsNeverSent()
{
    m_communicator->registerWaitCommand(300, CommandQueue::Normal);
    m_communicator->sendParameter(PS::SYSTEM, PanelVolume, 5, 0, 0, {}, PS::Work);
    m_communicator->sendAllSoundOff(0);
    m_communicator->commandQueue().clear();
    QTest::qWait(350);
    drain();
    QCOMPARE(received(IPS).size(), 0);
    QCOMPARE(m_keyboard.receivedMessages().size(), 1); // the drain's request
}

void TestKeyboardCommunicatorVelk::busyTransferBeginsNoSession_data()
{
    QTest::addColumn<bool>("send");
    QTest::newRow("send") << true;
    QTest::newRow("receive") << false;
}

// Behind longer work than the queued wait's bound the transfer never starts: it is not
// executed, and the keyboard is told of no session, neither its start nor its end.
void TestKeyboardCommunicatorVelk::busyTransferBeginsNoSession()
{
    QFETCH(bool, send);
    m_communicator->registerWaitCommand(1200, CommandQueue::Normal);
    CommandErrorCode::T error = CommandErrorCode::NoError;
    if (send)
        error = m_communicator->sendBulkData(PS::TONE, QByteArray(64, '\0'), 0, PS::Work, {});
    else
        m_communicator->receiveBulkData(&error, PS::TONE, 0, PS::Work);
    QCOMPARE(error, CommandErrorCode::NotExecuted);
    QTRY_VERIFY_WITH_TIMEOUT(!m_communicator->isBusy(), 30000);
    drain();
    test::virtualMidiService()->flush();
    QCOMPARE(received(EBS).size(), 0);
    QCOMPARE(received(SBS).size() + received(HBR).size(), 0);
}

void TestKeyboardCommunicatorVelk::channelMessages_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("expected");
    using C = KeyboardCommunicatorVelk;
    auto row = [](const char *name, Operation op, QByteArray expected) {
        QTest::newRow(name) << op << expected;
    };
    row(
            "hold negative value", [](C &c) { c.sendHold1(3, -5); }, bytes({0xB3, 64, 0}));
    row(
            "expression default", [](C &c) { c.sendExpression(20, -1); }, bytes({0xBF, 11, 127}));
    row(
            "cc clamped", [](C &c) { c.sendCc(0, 200, 300, 0); }, bytes({0xB0, 127, 127}));
    row(
            "soft", [](C &c) { c.sendSoft(1, 9); }, bytes({0xB1, 67, 9}));
    row(
            "sostenuto", [](C &c) { c.sendSostenuto(2, 127); }, bytes({0xB2, 66, 127}));
    row(
            "modulation", [](C &c) { c.sendModulation(-4, 10); }, bytes({0xB0, 1, 10}));
    row(
            "all sound off", [](C &c) { c.sendAllSoundOff(5); }, bytes({0xB5, 120, 0}));
    row(
            "reset all controllers", [](C &c) { c.sendResetAllController(15); },
            bytes({0xBF, 121, 0}));
    row(
            "bender clamped", [](C &c) { c.sendBender(0, 200, 5); }, bytes({0xE0, 5, 127}));
    row(
            "bender centre", [](C &c) { c.sendBender(0, -1, 5); }, bytes({0xE0, 0, 64}));
    row(
            "reset expression", [](C &c) { c.resetCc(2, 11); }, bytes({0xB2, 11, 127}));
    row(
            "reset hold", [](C &c) { c.resetCc(4, 64); }, bytes({0xB4, 64, 0}));
    row(
            "reset volume sends nothing", [](C &c) { c.resetCc(0, 7); }, QByteArray());
    row(
            "raw message unchanged",
            [](C &c) {
                c.sendMidiMessage(bytes({0x90, 60, 100}));
            },
            bytes({0x90, 60, 100}));
}

void TestKeyboardCommunicatorVelk::channelMessages()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, expected);
    operation(*m_communicator);
    drain();
    QList<QByteArray> messages = m_keyboard.receivedMessages();
    messages.removeLast(); // the drain's request
    QCOMPARE(messages, expected.isEmpty() ? QList<QByteArray>() : QList<QByteArray> {expected});
}

void TestKeyboardCommunicatorVelk::toneRefreshThroughCommunicator()
{
    QCOMPARE(PS::PsUtility::keyboardLink() != nullptr, true);
    m_keyboard.setParameter(KeyboardSimulator::systemAddress(EditorData), {0x0C000000u});
    const PS::CategoryInfo &small = PS::PsUtility::categoryInfo(PS::TONE, true);
    QCOMPARE(small.areaCount[PS::User], 450);

    const QList<QByteArray> log = m_keyboard.receivedMessages();
    QCOMPARE(log.size(), 2);
    IPSDecoder command;
    command.decode(log.at(0));
    QCOMPARE(command.getParameterID(), 206u);
    QCOMPARE(command.getData(), QVector<unsigned int> {4});
    QCOMPARE(log.at(1).at(5), char(IPR));

    m_keyboard.setParameter(KeyboardSimulator::systemAddress(EditorData),
                            {PS::PsUtility::StandardUserDataAreaSize});
    QCOMPARE(PS::PsUtility::categoryInfo(PS::TONE, true).areaCount[PS::User], 650);
}

void TestKeyboardCommunicatorVelk::loadWaitSeesOnlyTheReport()
{
    LoadAnswers loaded;
    // The tone model reads the keyboard's checksum as soon as the load is reported.
    bool readOk = false;
    loaded.then = [&] {
        m_communicator->receiveParameter(PS::SYSTEM, EditorData, 9, 0, BlockNumber(), PS::Work,
                                         &readOk);
    };
    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    QTest::qWait(50); // the wait has emptied the input and is polling
    test::sendEditorCommandReport(m_keyboard, 1);
    test::sendEditorCommandReport(m_keyboard, 3, PS::PATCH);
    QTest::qWait(100);
    QCOMPARE(loaded.ends.size(), 0);
    test::sendEditorCommandReport(m_keyboard, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Completed);
    QVERIFY(readOk);
    QVERIFY(!m_communicator->isWaitingLoadCompleted());
}

// A report heard before the wait was asked for is none of its own; one that comes while
// the wait is queued behind other work is, though the work ahead of it takes it.
void TestKeyboardCommunicatorVelk::loadWaitTakesOnlyReportsAfterItsAsking()
{
    LoadAnswers loaded;
    const quint64 heard = m_communicator->deviceHandler()->receivedCount();
    test::sendEditorCommandReport(m_keyboard, 3);
    QTRY_VERIFY(m_communicator->deviceHandler()->receivedCount() > heard);
    loaded.ask(*m_communicator);
    QTest::qWait(300);
    QCOMPARE(loaded.ends.size(), 0);
    m_communicator->cancelToWaitLoadCompleted();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.takeFirst(),
             WaitLoadCompletedCommand::Canceled);

    m_communicator->registerWaitCommand(300, CommandQueue::Normal);
    loaded.ask(*m_communicator);
    test::sendEditorCommandReport(m_keyboard, 3); // before the wait starts
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Completed);
}

// A wait's end reaches only its asker, and only while the life it was asked for lasts:
// that life's end cancels it, and leaves the others' waits standing.
void TestKeyboardCommunicatorVelk::loadWaitAnswersOnlyItsAsker()
{
    LoadAnswers first;
    first.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    first.asker.end();
    QTRY_VERIFY(!m_communicator->isWaitingLoadCompleted());

    LoadAnswers second;
    LoadAnswers third;
    second.ask(*m_communicator);
    third.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    QTest::qWait(50); // the wait has emptied the input and is polling
    second.asker.end();
    test::sendEditorCommandReport(m_keyboard, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!third.ends.isEmpty(), 2000);
    QCOMPARE(third.ends, QList<WaitLoadCompletedCommand::LoadResult> {WaitLoadCompletedCommand::Completed});
    QVERIFY(!m_communicator->isWaitingLoadCompleted());
    QTest::qWait(20);
    QVERIFY(first.ends.isEmpty());
    QVERIFY(second.ends.isEmpty());
    QCOMPARE(third.ends.size(), 1);
}

void TestKeyboardCommunicatorVelk::loadWaitCanceled()
{
    LoadAnswers loaded;
    QSignalSpy canceled(m_communicator, SIGNAL(waitLoadCompletedCanceled()));
    m_communicator->cancelToWaitLoadCompleted();
    QCOMPARE(canceled.count(), 1);
    QTest::qWait(20);
    QCOMPARE(loaded.ends.size(), 0);

    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    m_communicator->cancelToWaitLoadCompleted();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Canceled);
}

void TestKeyboardCommunicatorVelk::loadWaitEndsWithoutGuiThread()
{
    LoadAnswers loaded;
    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    // Runs once the worker is free of the wait.
    std::atomic<bool> behindRan {false};
    QSharedPointer<lodge::comm::AbstractCommand> behind(new velk::comm::WaitCommand(0, nullptr));
    connect(
            behind.data(), qOverload<QVariant>(&lodge::comm::AbstractCommand::finished), this,
            [&behindRan] { behindRan = true; }, Qt::DirectConnection);
    m_communicator->commandQueue().append(behind, CommandQueue::Normal);
    QTest::qWait(30);
    QVERIFY(!behindRan);
    {
        // This thread processes no events meanwhile.
        Later later(20, [this] { m_communicator->close(); });
        QElapsedTimer timer;
        timer.start();
        while (!behindRan && timer.elapsed() < 2000)
            QThread::msleep(5);
        QVERIFY(behindRan);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Failed);
}

void TestKeyboardCommunicatorVelk::unplugReachesTheCommunicatorOnItsThread()
{
    LoadAnswers loaded;
    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    std::atomic<QThread *> canceledOn {nullptr};
    connect(
            m_communicator, &KeyboardCommunicatorVelk::waitLoadCompletedCanceled, this,
            [&canceledOn] { canceledOn = QThread::currentThread(); }, Qt::DirectConnection);
    // Reported on a thread of the service's, as the sequencer's reader reports it.
    Later(0, [this] { m_keyboard.unplug(); });
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    disconnect(m_communicator, &KeyboardCommunicatorVelk::waitLoadCompletedCanceled, this, nullptr);
    QCOMPARE(canceledOn.load(), m_communicator->thread());
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Canceled);
}

// On Linux another program's port that goes reaches the communicator as an unplug too:
// the user may be loading the tone on the keyboard meanwhile.
void TestKeyboardCommunicatorVelk::anotherProgramsPortLeavesTheLoadWait()
{
    LoadAnswers loaded;
    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    platform::VirtualMidiService *service = test::virtualMidiService();
    const platform::MidiEndpointRef synth = service->createSource(QStringLiteral("Soft Synth"));
    std::thread([service, synth] { service->removeEndpoint(synth); }).join();
    QTest::qWait(200);
    QVERIFY(m_communicator->isWaitingLoadCompleted());
    QCOMPARE(loaded.ends.size(), 0);
    m_communicator->cancelToWaitLoadCompleted();
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
}

void TestKeyboardCommunicatorVelk::loadWaitDroppedReportsCanceled()
{
    LoadAnswers loaded;
    m_communicator->registerWaitCommand(200, CommandQueue::Normal);
    loaded.ask(*m_communicator);
    QVERIFY(m_communicator->isWaitingLoadCompleted());
    QVERIFY(m_communicator->reopenDevice());
    QVERIFY(!m_communicator->isWaitingLoadCompleted());
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
    QCOMPARE(loaded.ends.first(),
             WaitLoadCompletedCommand::Canceled);
}

void TestKeyboardCommunicatorVelk::syncReadDoesNotQueueBehindLoadWait()
{
    LoadAnswers loaded;
    loaded.ask(*m_communicator);
    // Returns while the wait runs on: it ends only when canceled, below.
    auto reading = std::async(std::launch::async, [this] {
        bool ok = true;
        // Nothing was asked of the keyboard: the read is not executed, not failed.
        return m_communicator->receiveParameter(&ok, PS::SYSTEM, PanelVolume) == 0 && !ok
                && KeyboardCommunicatorVelk::lastReadNotExecuted();
    });
    auto cancel = qScopeGuard([this] { m_communicator->cancelToWaitLoadCompleted(); });
    QCOMPARE(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    QVERIFY(reading.get());
    QVERIFY(m_communicator->isWaitingLoadCompleted());
    QCOMPARE(received(IPR).size(), 0);
    // As on unplug: cancel the wait, then read at once; the read runs after the wait.
    cancel.dismiss();
    m_communicator->cancelToWaitLoadCompleted();
    bool ok = false;
    QCOMPARE(m_communicator->receiveParameter(&ok, PS::SYSTEM, 0), unsigned('H'));
    QVERIFY(ok);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.ends.isEmpty(), 2000);
}

// The keyboard never reports the load: only the watchdog's report would end the wait.
void TestKeyboardCommunicatorVelk::destroyingEndsARunningLoadWait()
{
    LoadAnswers loaded;
    loaded.ask(*m_communicator);
    QTRY_VERIFY(m_communicator->isWaitingLoadCompleted());
    QTest::qWait(20);
    test::Watchdog watchdog([this] { test::sendEditorCommandReport(m_keyboard, 3); });
    delete m_communicator;
    m_communicator = nullptr;
    QVERIFY(!watchdog.fired());
    QVERIFY(!PS::PsUtility::keyboardLink());
}

void TestKeyboardCommunicatorVelk::readsNobodyWaitsFor_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("behind other work") << QStringLiteral("queued");
    QTest::newRow("dropped from the queue") << QStringLiteral("dropped");
    QTest::newRow("device closed") << QStringLiteral("closed");
    QTest::newRow("canceled while reading") << QStringLiteral("canceled");
}

// A chain of reads on the communication thread: it waits behind other work for as long
// as that takes, never given up for it; the answer comes back on the asking thread, with
// none for a chain dropped unstarted; a cancel (a quit) stops it at the read under way.
void TestKeyboardCommunicatorVelk::readsNobodyWaitsFor()
{
    QFETCH(QString, what);
    KeyboardSimulator::Address at = KeyboardSimulator::systemAddress(PanelVolume);
    m_keyboard.setParameter(at, {41});
    if (what == QLatin1String("closed"))
        m_communicator->close();
    // The reply time-outs stand still for a cancel: the reads it leaves wait for none.
    std::optional<test::ManualReplyClock> replyClock;
    if (what == QLatin1String("canceled")) {
        replyClock.emplace();
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 200});
    } else {
        m_communicator->registerWaitCommand(800, CommandQueue::Normal);
    }
    const int reads = what == QLatin1String("canceled") ? 20 : 2;
    Owner asker;
    std::optional<std::optional<QVariant>> answer;
    Qt::HANDLE answeredOn = nullptr;
    QElapsedTimer clock;
    clock.start();
    m_communicator->beginReads(
            [reads](PS::PsKeyboardLink &keyboard) {
                QVariantList values;
                for (int i = 0; i < reads; ++i) {
                    bool ok = false;
                    const unsigned v = keyboard.receiveParameter(PS::SYSTEM, PanelVolume, 0, 0,
                                                                 {}, PS::Work, &ok);
                    values << (ok ? QVariant(v) : QVariant());
                }
                return QVariant(values);
            },
            asker.ticket(),
            [&answer, &answeredOn](std::optional<QVariant> result) {
                answer = result;
                answeredOn = QThread::currentThreadId();
            });
    if (what == QLatin1String("dropped"))
        m_communicator->commandQueue().clearPriority(CommandQueue::Normal);
    if (what == QLatin1String("canceled")) {
        QTRY_VERIFY(!received(IPR).isEmpty());
        m_communicator->cancelAll();
    }
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
    QCOMPARE(answeredOn, QThread::currentThreadId());
    if (what == QLatin1String("dropped")) {
        QVERIFY(!answer->has_value());
        QVERIFY(received(IPR).isEmpty());
    } else if (what == QLatin1String("closed")) {
        QVERIFY(answer->has_value());
        QVERIFY(!(*answer)->isValid());
    } else if (what == QLatin1String("queued")) {
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE((*answer)->toList(), QVariantList({41u, 41u}));
    } else {
        // The read under way answered or not, then none asked.
        QVERIFY(received(IPR).size() <= 2);
        QCOMPARE((*answer)->toList().size(), reads);
    }
    m_keyboard.setPersistentFault({});
}

void TestKeyboardCommunicatorVelk::askedReadGoesBeforeReadsNobodyWaitsFor_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("keyboard answering 1 s late") << false;
    QTest::newRow("silent keyboard") << true;
}

// A read the user asked for, made while a chain nobody waits for holds the worker longer
// than a queued caller waits, is asked at the chain's next request: it is answered, or
// fails as unanswered, and is never refused as if the keyboard were busy. The chain
// still gets all its answers. The user's read is of another parameter, so the keyboard's
// record tells a read between the chain's two from one after them.
void TestKeyboardCommunicatorVelk::askedReadGoesBeforeReadsNobodyWaitsFor()
{
    QFETCH(bool, silent);
    KeyboardSimulator::Address at = KeyboardSimulator::systemAddress(PanelVolume);
    m_keyboard.setParameter(at, {41});
    m_keyboard.setParameter(KeyboardSimulator::systemAddress(BulkSessionEnable), {1});
    if (silent)
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
    else
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 1000});
    Owner asker;
    std::optional<std::optional<QVariant>> answer;
    m_communicator->beginReads(
            [](PS::PsKeyboardLink &keyboard) {
                QVariantList values;
                for (int i = 0; i < 2; ++i) {
                    bool ok = false;
                    const unsigned v = keyboard.receiveParameter(PS::SYSTEM, PanelVolume, 0, 0,
                                                                 {}, PS::Work, &ok);
                    values << (ok ? QVariant(v) : QVariant());
                }
                return QVariant(values);
            },
            asker.ticket(), [&answer](std::optional<QVariant> result) { answer = result; });
    QTRY_VERIFY(!received(IPR).isEmpty());
    bool ok = false;
    const unsigned value = m_communicator->receiveParameter(&ok, PS::SYSTEM, BulkSessionEnable);
    QVERIFY(!KeyboardCommunicatorVelk::lastReadNotExecuted());
    QCOMPARE(ok, !silent);
    QCOMPARE(value, silent ? 0u : 1u);
    QVERIFY(!answer.has_value());
    QTRY_VERIFY_WITH_TIMEOUT(answer.has_value(), 30000);
    QVERIFY(answer->has_value());
    QCOMPARE((*answer)->toList(),
             silent ? QVariantList({QVariant(), QVariant()}) : QVariantList({41u, 41u}));
    // Asked between the chain's two requests, not after the chain.
    QList<unsigned> asked;
    for (const QByteArray &request : received(IPR))
        asked << decodeFrom7bit(request.constData() + 18, 14);
    QCOMPARE(asked, QList<unsigned>({PanelVolume, BulkSessionEnable, PanelVolume}));
    m_keyboard.setPersistentFault({});
}

BRIMLET_TEST_GUILESS_MAIN(TestKeyboardCommunicatorVelk)
#include "tst_keyboardcommunicatorvelk.moc"
