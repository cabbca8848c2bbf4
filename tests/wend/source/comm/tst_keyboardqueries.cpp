#include "CommunicationThread.h"
#include "DeviceHandler.h"
#include "IndividualParameterMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardQueryCommands.h"
#include "KeyboardSimulator.h"
#include "SignalWait.h"
#include "KeyboardSimulatorSystem.h"
#include "ManualReplyClock.h"
#include "ParameterCommands.h"
#include "Watchdog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <limits>
#include <optional>

#include <unistd.h>
#include "TestMain.h"

using namespace nuv;
using namespace nuv::lodge::comm;
using namespace nuv::lodge::sysex;
using nuv::test::KeyboardSimulator;

namespace {

// Reads the revision inside a command, as the bulk commands do.
class RevisionCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    explicit RevisionCommand(lodge::midi::DeviceHandler *handler)
        : SystemParameterCommand(handler, nullptr)
    { }
    void mainProcess() override
    {
        revision = getModelRevision();
        finish();
    }
    QVariant result() override { return revision; }

    unsigned int revision = 0;
};

// Reads the user-area sizes of a category inside a command.
class BlockSizesCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    BlockSizesCommand(lodge::midi::DeviceHandler *handler, PS::Category category)
        : SystemParameterCommand(handler, nullptr)
        , m_category(category)
    { }
    void mainProcess() override
    {
        sizes = getBlockSizes(m_category);
        finish();
    }
    QVariant result() override { return sizes.size(); }

    QList<unsigned int> sizes;

private:
    PS::Category m_category;
};

// Counts its main steps; fails with `failWith`.
class CountingCommand : public AbstractCommand
{
    Q_OBJECT

public:
    CountingCommand(lodge::midi::DeviceHandler *handler, int failWith = 0)
        : AbstractCommand(handler, nullptr)
        , m_failWith(failWith)
    { }
    void mainProcess() override
    {
        ++steps;
        setErrorCode(m_failWith);
        finish();
    }
    QVariant result() override { return errorCode(); }
    bool isRequiredClearMidiIn() override { return false; }

    std::atomic<int> steps {0};

private:
    int m_failWith;
};

unsigned idOf(const QByteArray &msg)
{
    return decodeFrom7bit(msg.constData() + 18, 14);
}

} // namespace

class TestKeyboardQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        m_keyboard.setModelName("HVK-7000");
        m_areas.install(m_keyboard);
        m_communicator = KeyboardCommunicator::instance();
        QVERIFY(m_communicator);
        QCOMPARE(static_cast<QObject *>(velk::comm::KeyboardCommunicatorVelk::instance()),
                 static_cast<QObject *>(m_communicator));
        QCOMPARE(m_communicator->parent(), QCoreApplication::instance());
        QVERIFY(m_communicator->isConnected());
    }
    void init()
    {
        if (!AbstractCommand::isConnectionOpen(m_communicator->deviceHandler()))
            QVERIFY(m_communicator->reopenDevice());
        m_keyboard.setPersistentFault({});
        m_keyboard.clearLog();
    }
    void cleanupTestCase()
    {
        // An idle worker rests in its event loop, where the quit ends it: a worker that
        // kept waiting instead would hold the delete for good.
        const test::Watchdog hung([] {
            std::fputs("deleting the communicator: still running after 60 s\n", stderr);
            ::_exit(1);
        }, 60000);
        delete m_communicator;
    }

    void modelName();
    void modelNameUnanswered();
    void revisionReadsTheWholeParameter_data();
    void revisionReadsTheWholeParameter();
    void areaData_data();
    void areaData();
    void categoryMemory();
    void dataSizes_data();
    void dataSizes();
    void closedConnection();
    void blockingCallsGiveUpBehindALongCommand_data();
    void blockingCallsGiveUpBehindALongCommand();
    void batchCancelThroughCommunicator();
    void queriesStopAtTheirCancel_data();
    void queriesStopAtTheirCancel();
    void blockSizesOfTheModelsAreasOnly_data();
    void blockSizesOfTheModelsAreasOnly();
    void reopenRunsOffTheCallingThread_data();
    void reopenRunsOffTheCallingThread();

private:
    QVariant run(const QSharedPointer<AbstractCommand> &command)
    {
        test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Normal);
        if (!test::waitForSignal(finished, 5000))
            return QVariant();
        return finished.first().first();
    }
    QList<unsigned> requestedIds() const
    {
        QList<unsigned> ids;
        for (const QByteArray &m : m_keyboard.receivedMessages())
            if (m.size() > 20 && m.at(5) == char(IPR))
                ids.append(idOf(m));
        return ids;
    }

    KeyboardSimulator m_keyboard;
    test::SimulatedAreas m_areas;
    KeyboardCommunicator *m_communicator = nullptr;
};

void TestKeyboardQueries::modelName()
{
    QSharedPointer<ModelNameCommand> command(
            new ModelNameCommand(m_communicator->deviceHandler(), nullptr));
    test::LockedSignalSpy text(command.data(), SIGNAL(finished(QString)));
    QCOMPARE(run(command).toString(), QStringLiteral("HVK-7000"));
    QCOMPARE(text.count(), 1);
    QCOMPARE(command->errorCode(), 0);
}

void TestKeyboardQueries::modelNameUnanswered()
{
    m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
    QSharedPointer<ModelNameCommand> command(
            new ModelNameCommand(m_communicator->deviceHandler(), nullptr));
    QCOMPARE(run(command).toString(), QString());
    QCOMPARE(command->errorCode(), 1);
}

void TestKeyboardQueries::revisionReadsTheWholeParameter_data()
{
    QTest::addColumn<QVector<unsigned int>>("digits");
    QTest::addColumn<unsigned>("revision");
    QTest::newRow("five digits") << QVector<unsigned int> {'3', '5', '5', '2', '0'} << 35520u;
    QTest::newRow("ends at zero") << QVector<unsigned int> {'0', '1', '1', '0', 0} << 110u;
    QTest::newRow("not a number") << QVector<unsigned int> {'1', '.', '1', '0', 0} << 0u;
}

void TestKeyboardQueries::revisionReadsTheWholeParameter()
{
    QFETCH(QVector<unsigned int>, digits);
    QFETCH(unsigned, revision);
    m_keyboard.setParameter(KeyboardSimulator::systemAddress(2), digits);
    QSharedPointer<RevisionCommand> command(new RevisionCommand(m_communicator->deviceHandler()));
    QCOMPARE(run(command).toUInt(), revision);
    QCOMPARE(command->errorCode(), 0);
    // Five values asked for, the parameter's whole length: data length 4.
    const QByteArray ipr = m_keyboard.receivedMessages().last();
    QCOMPARE(decodeFrom7bit(ipr.constData() + 22, 14), 4u);
}

void TestKeyboardQueries::areaData_data()
{
    QTest::addColumn<bool>("exists");
    QTest::newRow("holds data") << true;
    QTest::newRow("empty") << false;
}

void TestKeyboardQueries::areaData()
{
    QFETCH(bool, exists);
    const unsigned number = exists ? 7 : 8;
    m_areas.setArea(PS::TONE, PS::User, 7, {QStringLiteral("Grand Piano Two"), 1234, {}});
    QSharedPointer<AreaDataCommand> command(new AreaDataCommand(
            m_communicator->deviceHandler(), PS::TONE, number, PS::User, nullptr));
    const AreaData data = run(command).value<AreaData>();
    QCOMPARE(int(data.errorCode), 0);
    QCOMPARE(int(data.category), int(PS::TONE));
    QCOMPARE(data.number, number);
    QCOMPARE(data.exists, exists);
    QCOMPARE(data.name, exists ? QStringLiteral("Grand Piano Two") : QString());
    QCOMPARE(data.size, exists ? 1234 : 0);

    // Selected as memory type, category, number, before any read.
    QList<unsigned> writes;
    for (const QByteArray &m : m_keyboard.receivedMessages())
        if (m.at(5) == char(IPS))
            writes.append(idOf(m));
    QCOMPARE(writes, (QList<unsigned> {168, 167, 169}));
    QCOMPARE(requestedIds(),
             exists ? (QList<unsigned> {175, 177, 177, 176}) : QList<unsigned> {175});
}

void TestKeyboardQueries::categoryMemory()
{
    m_areas.setCategoryMemory(PS::PATCH, 1000, 250);
    CategoryMemoryCommandInfo info;
    info.category = PS::PATCH;
    info.areaCount = 100;
    QSharedPointer<CategoryMemoryCommand> command(
            new CategoryMemoryCommand(m_communicator->deviceHandler(), info, nullptr));
    test::LockedSignalSpy started(command.data(), SIGNAL(started(QVariant)));
    const auto memory = run(command).value<CategoryMemoryCommandResult>();
    QCOMPARE(int(memory.errorCode), 0);
    QCOMPARE(memory.usedSize, 750);
    QCOMPARE(memory.totalSize, 1000);
    QCOMPARE(int(memory.category), int(PS::PATCH));
    QCOMPARE(started.first().first().value<CategoryMemoryCommandInfo>(), info);
}

void TestKeyboardQueries::dataSizes_data()
{
    QTest::addColumn<unsigned>("first");
    QTest::addColumn<unsigned>("last");
    QTest::addColumn<QList<unsigned>>("sizes");
    QTest::newRow("three areas") << 0u << 2u << QList<unsigned> {100, 0, 300};
    QTest::newRow("first above last") << 3u << 2u << QList<unsigned>();
    // A category without user areas: the highest number -1 as unsigned.
    QTest::newRow("no user areas")
            << 0u << std::numeric_limits<unsigned>::max() << QList<unsigned>();
}

void TestKeyboardQueries::dataSizes()
{
    QFETCH(unsigned, first);
    QFETCH(unsigned, last);
    QFETCH(QList<unsigned>, sizes);
    m_areas.setArea(PS::DRUM, PS::User, 0, {"A", 100, {}});
    m_areas.setArea(PS::DRUM, PS::User, 2, {"C", 300, {}});
    QSharedPointer<DataSizesGetCommand> command(new DataSizesGetCommand(
            m_communicator->deviceHandler(), PS::DRUM, first, last, nullptr));
    // The reply time-outs stand still: a request left unanswered would hold the command
    // past run()'s wait, so every size comes from a reply and none waits for a time-out.
    test::ManualReplyClock clock;
    QCOMPARE(run(command).value<QList<unsigned>>(), sizes);
    QCOMPARE(command->errorCode(), 0);
    QCOMPARE(requestedIds().size(), sizes.size());
}

void TestKeyboardQueries::closedConnection()
{
    m_communicator->close();
    QSharedPointer<CountingCommand> command(new CountingCommand(m_communicator->deviceHandler()));
    test::LockedSignalSpy started(command.data(), SIGNAL(started(QVariant)));
    QCOMPARE(run(command).toInt(), 1);
    QCOMPARE(started.count(), 1);
    QCOMPARE(command->steps.load(), 0);

    // A command without a device runs as usual and holds the worker for its time.
    QElapsedTimer timer;
    timer.start();
    m_communicator->registerWaitCommand(300, CommandQueue::Normal);
    QSharedPointer<CountingCommand> after(new CountingCommand(nullptr));
    QCOMPARE(run(after).toInt(), 0);
    QVERIFY(timer.elapsed() >= 300);
    QCOMPARE(after->steps.load(), 1);
}

void TestKeyboardQueries::blockingCallsGiveUpBehindALongCommand_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("shortOnesAhead"); // 0: one long command instead
    for (const char *call : {"model name", "parameter read", "bulk-session check"}) {
        QTest::addRow("%s behind one long command", call) << QString(call) << 0;
        QTest::addRow("%s behind short commands, longer in all", call) << QString(call) << 4;
    }
}

// A caller of the GUI thread gives up half a second after its own start, however much
// work is ahead of it, and the outcome says that nothing was asked: not a failed read,
// and for the bulk-session check not a communication error. The request never runs after.
void TestKeyboardQueries::blockingCallsGiveUpBehindALongCommand()
{
    QFETCH(QString, call);
    QFETCH(int, shortOnesAhead);
    // The short ones at the call's own priority: the model name goes before other reads.
    const CommandQueue::Priority level = call == QLatin1String("model name")
            ? CommandQueue::ModelName
            : CommandQueue::Normal;
    // The long command waits on the reply clock, which stands still: it holds the worker
    // until the test lets it go, or the watchdog does for a call that waited for it.
    std::optional<test::ManualReplyClock> replyClock;
    std::optional<test::Watchdog> watchdog;
    if (shortOnesAhead == 0) {
        replyClock.emplace();
        m_communicator->registerWaitCommand(600, CommandQueue::Normal);
        QTRY_COMPARE(m_communicator->commandQueue().nextPriority(), -1);
        watchdog.emplace([&replyClock] { replyClock->advance(600); });
    }
    for (int i = 0; i < shortOnesAhead; ++i)
        m_communicator->registerWaitCommand(300, level);
    QString outcome;
    if (call == QLatin1String("model name")) {
        outcome = m_communicator->getModelName();
    } else if (call == QLatin1String("parameter read")) {
        bool ok = true;
        m_communicator->receiveParameter(&ok, PS::SYSTEM, 0);
        outcome = ok ? QStringLiteral("read") : QString();
    } else {
        const CommandErrorCode::T code = m_communicator->checkBulkSessionEnabled();
        outcome = code == CommandErrorCode::NotExecuted ? QString() : QString::number(code);
    }
    if (watchdog) {
        // Given up while the long command still held the worker.
        QVERIFY(!watchdog->fired());
        watchdog->stop();
        QVERIFY(m_communicator->isBusy());
        replyClock->advance(600);
    }
    // Behind the short ones, a call that waited until they were done would have run.
    QCOMPARE(outcome, QString());
    QVERIFY(KeyboardCommunicator::lastReadNotExecuted());
    QTRY_VERIFY_WITH_TIMEOUT(!m_communicator->isBusy(), 30000);
    replyClock.reset();
    QCOMPARE(m_keyboard.receivedMessages().size(), 0);
    // With the keyboard free the call runs, and says so.
    QCOMPARE(m_communicator->getModelName(), QStringLiteral("HVK-7000"));
    QVERIFY(!KeyboardCommunicator::lastReadNotExecuted());
}

void TestKeyboardQueries::batchCancelThroughCommunicator()
{
    m_communicator->registerWaitCommand(100, CommandQueue::Normal);
    QList<QSharedPointer<CountingCommand>> batch {
            QSharedPointer<CountingCommand>(new CountingCommand(nullptr, 1)),
            QSharedPointer<CountingCommand>(new CountingCommand(nullptr)),
            QSharedPointer<CountingCommand>(new CountingCommand(nullptr))};
    test::LockedSignalSpy first(batch.first().data(), SIGNAL(finished(QVariant)));
    test::LockedSignalSpy last(batch.last().data(), SIGNAL(finished(QVariant)));
    for (const auto &command : batch) {
        m_communicator->connectInternalCancelSystem(command.data());
        m_communicator->commandQueue().append(command, CommandQueue::Heavy);
    }
    QVERIFY(test::waitForSignal(last, 2000));
    // The failing member reports its own outcome, not the batch's cancel.
    QCOMPARE(first.first().first().toInt(), 1);
    QCOMPARE(batch[0]->steps.load(), 1);
    for (int i = 1; i < 3; ++i) {
        QCOMPARE(batch[i]->errorCode(), 5);
        QCOMPARE(batch[i]->steps.load(), 0);
    }
}

void TestKeyboardQueries::queriesStopAtTheirCancel_data()
{
    QTest::addColumn<int>("query");
    QTest::newRow("area query") << 0;
    QTest::newRow("area sizes") << 1;
    QTest::newRow("category memory") << 2;
}

// A query canceled while it awaits a reply sends no request after it: a quit waits for
// that one reply, not for every request left.
void TestKeyboardQueries::queriesStopAtTheirCancel()
{
    QFETCH(int, query);
    m_areas.setArea(PS::TONE, PS::User, 7, {QStringLiteral("Grand Piano Two"), 1234, {}});
    m_areas.setArea(PS::DRUM, PS::User, 0, {"A", 100, {}});
    m_areas.setCategoryMemory(PS::PATCH, 1000, 250);
    lodge::midi::DeviceHandler *handler = m_communicator->deviceHandler();
    QSharedPointer<AbstractCommand> command;
    if (query == 0)
        command.reset(new AreaDataCommand(handler, PS::TONE, 7, PS::User, nullptr));
    else if (query == 1)
        command.reset(new DataSizesGetCommand(handler, PS::DRUM, 0, 4, nullptr));
    else
        command.reset(new CategoryMemoryCommand(handler, {PS::PATCH, 100}, nullptr));
    m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
    test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
    m_communicator->commandQueue().append(command, CommandQueue::Normal);
    QTRY_COMPARE(requestedIds().size(), 1);
    command->cancel();
    QVERIFY(test::waitForSignal(finished, 5000));
    test::virtualMidiService()->flush();
    QCOMPARE(requestedIds().size(), 1);
}

// The area count comes from the keyboard: one beyond the model's own areas is no answer,
// and no size is asked for on its strength.
void TestKeyboardQueries::blockSizesOfTheModelsAreasOnly_data()
{
    const unsigned areas = unsigned(SystemParameterCommand::userAreaLimit(PS::DRUM));
    QTest::addColumn<unsigned>("count");
    QTest::addColumn<int>("sizes");
    QTest::newRow("a few areas") << 3u << 3;
    QTest::newRow("one beyond the model's") << areas + 1 << 0;
    QTest::newRow("the largest count") << std::numeric_limits<unsigned>::max() << 0;
}

void TestKeyboardQueries::blockSizesOfTheModelsAreasOnly()
{
    QFETCH(unsigned, count);
    QFETCH(int, sizes);
    m_areas.setAreaCount(PS::DRUM, PS::User, count);
    QSharedPointer<BlockSizesCommand> command(
            new BlockSizesCommand(m_communicator->deviceHandler(), PS::DRUM));
    QCOMPARE(run(command).toInt(), sizes);
    QCOMPARE(requestedIds().count(176), sizes);
}

BRIMLET_TEST_GUILESS_MAIN(TestKeyboardQueries)

void TestKeyboardQueries::reopenRunsOffTheCallingThread_data()
{
    QTest::addColumn<bool>("ended");
    QTest::newRow("answered late") << false;
    QTest::newRow("ended while it waits") << true;
}

// The search waits for the keyboard's late reply on a worker; the result comes back on
// the communicator's thread, one reopen runs at a time, and an end meanwhile stops it
// with no result.
void TestKeyboardQueries::reopenRunsOffTheCallingThread()
{
    QFETCH(bool, ended);
    m_keyboard.setPersistentFault(
            {ended ? KeyboardSimulator::Fault::Silence : KeyboardSimulator::Fault::Delay, 300});
    const QByteArray probe = lodge::midi::DeviceSearcher::probeMessage();
    const auto probed = [this, &probe] { return m_keyboard.receivedMessages().contains(probe); };
    const int opens = lodge::midi::DeviceHandler::guiThreadOpens();
    QObject context;
    int calls = 0;
    bool result = false;
    QThread *calledOn = nullptr;
    const auto done = [&](bool opened) {
        ++calls;
        result = opened;
        calledOn = QThread::currentThread();
    };
    QVERIFY(m_communicator->beginReopenDevice(true, {}, {}, &context, done));
    QVERIFY(m_communicator->isReopening());
    QVERIFY(!m_communicator->beginReopenDevice(true, {}, {}, &context, done));
    if (ended) {
        QTRY_VERIFY(probed());
        m_communicator->endReopen();
        QVERIFY(!m_communicator->isReopening());
        QVERIFY(!m_communicator->deviceHandler()->isOpen());
        QTest::qWait(700);
        QCOMPARE(calls, 0);
    } else {
        QTRY_COMPARE(calls, 1);
        QVERIFY(probed());
        QVERIFY(result);
        QCOMPARE(calledOn, m_communicator->thread());
        QVERIFY(!m_communicator->isReopening());
        QVERIFY(m_communicator->isConnected());
        QVERIFY(m_communicator->deviceHandler()->isOpen());
    }
    QCOMPARE(lodge::midi::DeviceHandler::guiThreadOpens() - opens, 0);
}

#include "tst_keyboardqueries.moc"
