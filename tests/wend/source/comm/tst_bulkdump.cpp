/*
 * Runs the communicator's bulk sends and receives against a simulated keyboard and checks both the
 * results and the messages the keyboard took, in order. A test first sets up or removes the
 * simulated areas it uses and may inject faults by reply number. It then runs one command through
 * run() or goes through the communicator's own calls, which queue the work for a worker thread.
 * The received messages are turned into short text tokens, so a whole exchange can be compared as
 * a string list. Keyboard, areas and communicator are shared by all tests: init() restores the
 * common settings and empties the log, but leaves it to each test to set the areas it relies on.
 */
#include "BulkDumpCommand.h"
#include "BulkDumpMessage.h"
#include "BulkReceiveCommand.h"
#include "BulkSendCommand.h"
#include "CommunicationThread.h"
#include "DeviceHandler.h"
#include "GenericChecker.h"
#include "IndividualParameterMessage.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "KeyboardSimulator.h"
#include "SignalWait.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "ManualReplyClock.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include "TestMain.h"
#include "TransferAskers.h"

using namespace nuv;
using namespace nuv::lodge::comm;
using namespace nuv::lodge::sysex;
using nuv::lodge::data::KeyboardInfo;
using nuv::test::KeyboardSimulator;
using nuv::test::SimulatedAreas;
using nuv::test::SimulatedBulkKeyboard;

namespace {

// Fills the block with (i * 7 + seed) modulo 256, so pattern(3, 5) holds 5, 12, 19. The bytes
// repeat only after 256 positions, and two seeds that differ modulo 256 differ at each position,
// so a packet that is lost, repeated or stored in the wrong area shows up in a comparison.
QByteArray pattern(int size, int seed)
{
    QByteArray data(size, 0);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + seed) & 0xFF);
    return data;
}

// One readable token per message: what the keyboard saw, in order.
QString token(const QByteArray &msg)
{
    // Action and category are bytes 5 and 6, so anything shorter than seven bytes cannot be named
    // and becomes a bare question mark.
    if (msg.size() < 7)
        return QStringLiteral("?");
    const int action = static_cast<unsigned char>(msg.at(5));
    const int cat = static_cast<unsigned char>(msg.at(6));
    // Gives category:memory type:number, the form shared by the session messages; a user area 5 of
    // category 2 reads as 2:1:5.
    const auto address = [&msg, cat](const char *name) {
        return QStringLiteral("%1 %2:%3:%4")
                .arg(QLatin1String(name))
                .arg(cat)
                .arg(int(static_cast<unsigned char>(msg.at(7))))
                .arg(decodeFrom7bit(msg.constData() + 8, 14));
    };
    switch (action) {
    case IPR:
        return QStringLiteral("IPR %1:%2").arg(cat).arg(decodeFrom7bit(msg.constData() + 18, 14));
    // Only the first data value is shown; value(0) yields 0 when the decoder found none.
    case IPS: {
        IPSDecoder decoder;
        decoder.decode(msg);
        return QStringLiteral("IPS %1:%2=%3")
                .arg(cat)
                .arg(decodeFrom7bit(msg.constData() + 18, 14))
                .arg(decoder.getData().value(0));
    }
    case SBS:
        return QStringLiteral("SBS %1").arg(cat);
    // The data size is part of the token, so the tests can see how a block was cut into packets
    // and not only that it was sent.
    case HBS:
        return address("HBS") + QStringLiteral(":%1").arg(SimulatedBulkKeyboard::hbsDataSize(msg));
    case HBR:
        return address("HBR");
    case ACK:
        return address("ACK");
    case RJC:
        return address("RJC");
    case ESS:
        return address("ESS");
    case EBS:
        return address("EBS");
    case ERR:
        return QStringLiteral("ERR %1").arg(cat);
    case EXI:
        return QStringLiteral("EXI");
    default:
        return QStringLiteral("?%1").arg(action);
    }
}

// The three writes that select an area before something is asked about it, in the order the
// commands send them. The writes after a received session come in another order and are therefore
// spelled out in those tests.
QStringList select(int category, int memType, unsigned number)
{
    return {QStringLiteral("IPS 0:167=%1").arg(category),
            QStringLiteral("IPS 0:168=%1").arg(memType),
            QStringLiteral("IPS 0:169=%1").arg(number)};
}

// SPEC 18 is 1 and SPEC 19 is 0 on the simulated keyboard.
QStringList guardedSbs(int type, bool guarded)
{
    // With the guard, both parameters are read first, 18 is written to 0 ahead of the SBS and set
    // back to its old value 1 right after it. Parameter 19 is read but not written. The
    // expectation holds only with the values init() sets.
    const QString sbs = QStringLiteral("SBS %1").arg(type);
    if (!guarded)
        return {sbs};
    return {"IPR 42:18", "IPR 42:19", "IPS 42:18=0", sbs, "IPS 42:18=1"};
}

// Cuts a size into the expected packets: 385 bytes give 152, 152 and 81, and 200 bytes give 152
// and 48. A size of 0 gives no token at all.
QStringList hbsTokens(int category, int memType, unsigned number, int size, int packet = 152)
{
    QStringList list;
    for (int at = 0; at < size; at += packet)
        list << QStringLiteral("HBS %1:%2:%3:%4")
                        .arg(category)
                        .arg(memType)
                        .arg(number)
                        .arg(qMin(packet, size - at));
    return list;
}

// Stands in for the overwrite question. It records what it was asked, signals three times that the
// keyboard has to wait, and then gives the answer it was built with. The three signals are what
// overwriteQuestion() counts as keep-alives.
class Checker : public lodge::etc::GenericChecker
{
    Q_OBJECT

public:
    explicit Checker(bool answer)
        : GenericChecker(nullptr)
        , m_answer(answer)
    { }
    bool execute(QVariant info) override
    {
        asked.append(info.value<BulkSendCommandResult>());
        for (int i = 0; i < 3; ++i) {
            Q_EMIT waitRequired();
            QThread::msleep(10);
        }
        return m_answer;
    }
    QList<BulkSendCommandResult> asked;

private:
    bool m_answer;
};

// Collects what a transfer tells its asker. The asker made from it is tied to the owner, so ending
// the owner stops further calls, which goneAskerGetsNothingAndLeavesNoHeavyWork() relies on.
class DumpReceiver : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void startedSlot(QVariant v) { started.append(v); }
    void finishedSlot(QVariant v) { finished.append(v); }
    // Keeps only the amount done. With a display image this passes the total, as sendSession()
    // shows.
    void progressSlot(int done, int) { lastProgress = done; }

public:
    TransferAsker asker(bool all = true) { return test::askerOf(*this, owner, all); }
    lodge::etc::Owner owner;
    QVariantList started;
    QVariantList finished;
    // -1 means that no progress has been told yet, which differs from a told 0.
    int lastProgress = -1;
};

// Size in bytes of the display image these tests send at the start of a session. It travels as
// three packets of 152, 152 and 81 bytes and counts toward the progress.
const int LcdSize = 385;

} // namespace

// Qt's hooks around each signal and slot call, as its private header declares them.
struct QSignalSpyCallbackSet
{
    // Qt calls through these pointers by position, so their order and signatures have to match
    // Qt's own declaration. A null entry is skipped.
    void (*signal_begin_callback)(QObject *caller, int signalIndex, void **argv);
    void (*slot_begin_callback)(QObject *receiver, int methodIndex, void **argv);
    void (*signal_end_callback)(QObject *caller, int signalIndex);
    void (*slot_end_callback)(QObject *receiver, int methodIndex);
};
// Qt keeps the pointer and not a copy, so the set has to outlive its registration; passing null
// takes the hooks out again.
Q_CORE_EXPORT void qt_register_signal_spy_callbacks(QSignalSpyCallbackSet *callbacks);

// Slots ending in _data fill the table for the slot of the same name, which then runs once per
// row. The private helpers below build commands, run them and read the keyboard's log.
class TestBulkDump : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The MIDI service and the plugged keyboard come before the communicator is created,
        // because the checks below expect it to be connected from the start.
        test::virtualMidiService();
        // The model records are made on the GUI thread, as the main window does.
        KeyboardInfo::keyboardInfoList();
        m_keyboard.plug();
        m_areas.install(m_keyboard);
        m_communicator = KeyboardCommunicator::instance();
        QVERIFY(m_communicator);
        QVERIFY(m_communicator->isConnected());
    }
    void init()
    {
        // A late reply's followers from the test before are still on their way: taken in
        // this one's session, they would end it.
        QVERIFY(test::virtualMidiService()->drain(std::chrono::seconds(10)));
        // A test may leave the device closed, as quitDropsTransfersBehindAFailingOne() does, so
        // keyboard and connection are brought back before anything else is set.
        if (!m_keyboard.isPlugged())
            m_keyboard.plug();
        if (!AbstractCommand::isConnectionOpen(m_communicator->deviceHandler()))
            QVERIFY(m_communicator->reopenDevice());
        m_communicator->deviceHandler()->clear();
        m_keyboard.setModelName(QStringLiteral("QJ-7T"));
        m_keyboard.setRevision(QStringLiteral("35000"));
        // sendSession() switches the model record and the revision in one of its rows, and
        // sendRefusals() the model name; all three go back to the same guarded model here.
        KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517Info();
        // These two values decide which messages the guarded session start consists of;
        // guardedSbs() is written for exactly 1 and 0.
        KeyboardSimulator::Address apo;
        apo.category = PS::SPEC;
        apo.id = 18;
        m_keyboard.setParameter(apo, {1});
        apo.id = 19;
        m_keyboard.setParameter(apo, {0});
        // An empty fault ends a lasting delay or silence set by the test before.
        m_keyboard.setPersistentFault({});
        m_areas.setBulkEnabled(true);
        m_areas.setAvailableSize(PS::PATCH, 1u << 20);
        m_bulk.reset();
        // Comes last, so that traffic from reopening the device and from the settings above does
        // not show up in the test's log.
        m_keyboard.clearLog();
    }
    // The communicator is deleted here, while the simulated keyboard and its areas, members of
    // this object, still exist.
    void cleanupTestCase() { delete m_communicator; }

    void sendSession_data();
    void sendSession();
    void receiveSession();
    void sendRefusals_data();
    void sendRefusals();
    void packetHalvingOnKeyboardErr();
    void retries_data();
    void retries();
    void checksumMismatchRepeatsPacket();
    void cancelTurnsNextMessageIntoReject_data();
    void cancelTurnsNextMessageIntoReject();
    void suspendKeepsSessionAlive();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void truncatedReceiveFails();
    void receiveEndsWhereTheAreaEnds_data();
    void receiveEndsWhereTheAreaEnds();
    void lateReplyIsNotTakenTwice();
    void foreignMessageIsNoReply_data();
    void foreignMessageIsNoReply();
    void foreignMessageDuringSend();
    void unansweredReadStillReports();
    void receiveOfEmptyAreaFails();
    void rejectCommand();
    void endOfBatchResolvesMemoryType_data();
    void endOfBatchResolvesMemoryType();
    void editorTransfers();
    void facadeSignalsAndBatchEnd();
    void facadeBlockingQueries();
    void quitDropsTransfersBehindAFailingOne();
    void goneAskerGetsNothingAndLeavesNoHeavyWork_data();
    void goneAskerGetsNothingAndLeavesNoHeavyWork();
    void batchShowsNoGapBetweenMembers();

private:
    // Runs one command on the worker and returns the result carried by its finished signal. On a
    // time-out the returned QVariant is invalid, and value<T>() then gives a default-constructed
    // result; a test that has to tell the two apart asks canConvert() first, as
    // unansweredReadStillReports() does.
    QVariant run(const QSharedPointer<AbstractCommand> &command, int timeout = 10000)
    {
        // The spy is connected before the command is queued, since the worker may finish it before
        // append() has returned.
        test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
        m_communicator->commandQueue().append(command, CommandQueue::Heavy);
        if (!test::waitForSignal(finished, timeout))
            return QVariant();
        // The last messages may still be on their way to the keyboard.
        test::virtualMidiService()->flush();
        return finished.first().first();
    }
    QStringList log() const
    {
        // Built anew from the messages received so far, so it can be polled with QTRY_COMPARE
        // while the worker is still sending.
        QStringList list;
        for (const QByteArray &m : m_keyboard.receivedMessages())
            list << token(m);
        return list;
    }
    // The log from the first SBS on.
    QStringList sessionLog() const
    {
        // The guard's first read counts as the start as well, so a guarded session is returned
        // with the reads and the write ahead of its SBS. Without a session the list is empty.
        const QStringList all = log();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).startsWith("SBS") || all.at(i) == "IPR 42:18")
                return all.mid(i);
        return {};
    }
    QSharedPointer<BulkSendCommand> sendCommand(PS::Category category, unsigned number,
                                                const QByteArray &data, const QString &lcd)
    {
        // The cast picks the constructor that takes a parent; a plain nullptr would also fit the
        // one that takes a byte array.
        auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
        buffer->setData(data);
        QSharedPointer<BulkSendCommand> command(new BulkSendCommand(
                m_communicator->deviceHandler(), category, number, buffer, nullptr));
        // The command becomes the buffer's parent, so the buffer lives as long as the command and
        // is deleted with it. Tests find it again through findChild().
        buffer->setParent(command.data());
        // An empty path means that no display image is sent, which keeps the reply numbers used
        // for faults simple: reply 1 then belongs to the first data packet.
        command->m_lcdResourcePath = lcd;
        return command;
    }
    QSharedPointer<BulkReceiveCommand> receiveCommand(PS::Category category, unsigned number,
                                                      const QString &lcd)
    {
        auto *buffer = new QBuffer(static_cast<QObject *>(nullptr));
        QSharedPointer<BulkReceiveCommand> command(new BulkReceiveCommand(
                m_communicator->deviceHandler(), category, number, buffer, nullptr));
        // As in sendCommand(), the command owns the buffer; the receive tests use this to check
        // that it was closed at the end.
        buffer->setParent(command.data());
        command->m_lcdResourcePath = lcd;
        return command;
    }

    KeyboardSimulator m_keyboard;
    SimulatedAreas m_areas;
    // Built from the two members above. Members are initialised in the order of declaration, so it
    // has to stay below them.
    SimulatedBulkKeyboard m_bulk {m_keyboard, m_areas};
    KeyboardCommunicator *m_communicator = nullptr;
};

// The rows differ in what surrounds the data: the v0110 model starts its session without the
// guard's reads and writes, and a tone adds two reads, 0:0 and 0:2, ahead of the session.
void TestBulkDump::sendSession_data()
{
    QTest::addColumn<bool>("v0110");
    QTest::addColumn<int>("category");
    QTest::newRow("guarded model, stage setting") << false << int(PS::PATCH);
    QTest::newRow("v0110, no guard") << true << int(PS::PATCH);
    QTest::newRow("tone checks the model") << false << int(PS::TONE);
}

void TestBulkDump::sendSession()
{
    QFETCH(bool, v0110);
    QFETCH(int, category);
    if (v0110) {
        KeyboardInfo::sm_nowKeyboard = lodge::data::qorv517v0110Info();
        m_keyboard.setRevision(QStringLiteral("35520"));
    }
    const PS::Category cat = PS::Category(category);
    // Both targets are emptied first, as an area that holds data leads to the overwrite question.
    m_areas.removeArea(cat, PS::User, 5);
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 9);
    const QByteArray main = pattern(200, 1);
    const QByteArray appendix = pattern(40, 2);
    auto command = sendCommand(cat, 5, main, ":/lcd/loading.lcd");
    command->m_appendix = {{PS::PHRASEDIR, PS::User, 9, appendix}};
    QSignalSpy progress(command.data(), SIGNAL(progress(int, int)));
    const auto destination = m_communicator->deviceHandler()->outDevice()->info().endpoint();
    // The service counts over the whole run of the test program, so only the difference to this
    // reading belongs to this command.
    const auto before = test::virtualMidiService()->answers(destination);
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    // Each reply told the output that the keyboard took the message it answers, so
    // answered exchanges are never held back: every read and every packet was the newest
    // message sent; only the guarded session start is followed by a write.
    const auto answers = test::virtualMidiService()->answers(destination);
    // For the guarded stage setting this is 6 packets (3 for the image, 2 for 200 bytes, 1 for 40)
    // and 6 reads, so at least 12 answers to the newest message are expected.
    const int packets = log().filter(QRegularExpression("^HBS")).size();
    const int reads = log().filter(QRegularExpression("^IPR")).size();
    QVERIFY(packets > 0);
    QVERIFY2(answers.newest - before.newest >= packets + reads,
             qPrintable(QString("%1 newest").arg(answers.newest - before.newest)));
    // Without the guard no answer may refer to an earlier message. With it up to three may,
    // because the writes around the SBS can overtake the answers.
    QVERIFY(answers.earlier - before.earlier <= (v0110 ? 0 : 3));
    QCOMPARE(int(result.category), category);
    QCOMPARE(result.number, 5u);

    // All questions come before the session: the main area is selected twice, for two different
    // reads, then the appendix once. Only then do the SBS, the display image, the main block and
    // the appendix follow, each block closed by its ESS, with a single EXI at the very end.
    QStringList expected {"IPR 0:183"};
    expected << select(category, 1, 5) << "IPR 0:175";
    expected << select(category, 1, 5) << "IPR 0:180";
    expected << select(PS::PHRASEDIR, 1, 9) << "IPR 0:180";
    if (cat == PS::TONE)
        expected << "IPR 0:0"
                 << "IPR 0:2";
    expected << guardedSbs(3, !v0110);
    expected << hbsTokens(PS::LCDCONTROLLER, PS::Work, 0, LcdSize) << "ESS 40:3:0";
    expected << hbsTokens(category, PS::User, 5, 200) << QStringLiteral("ESS %1:1:5").arg(category);
    expected << hbsTokens(PS::PHRASEDIR, PS::User, 9, 40) << "ESS 35:1:9"
             << "EXI";
    QCOMPARE(log(), expected);

    QCOMPARE(m_areas.area(cat, PS::User, 5).data, main);
    QCOMPARE(m_areas.area(PS::PHRASEDIR, PS::User, 9).data, appendix);
    QCOMPARE(m_bulk.lastDisplayImage().size(), LcdSize);
    // Every packet counts, the display image's too.
    QCOMPARE(progress.last().at(0).toInt(), LcdSize + 240);
    QCOMPARE(progress.last().at(1).toInt(), 240);
}

void TestBulkDump::receiveSession()
{
    const QByteArray main = pattern(200, 3);
    const QByteArray first = pattern(10, 4);
    const QByteArray empty;
    // The second field is the size the keyboard announces and the third the data it streams. They
    // agree here; truncatedReceiveFails() and receiveEndsWhereTheAreaEnds() set them apart.
    m_areas.setArea(PS::PATCH, PS::User, 5, {QStringLiteral("Stage One"), 200, main});
    m_areas.setArea(PS::PHRASEDIR, PS::User, 1, {QStringLiteral("P1"), 10, first});
    m_areas.setArea(PS::PHRASEDIR, PS::User, 2, {QStringLiteral("P2"), 0, empty});
    auto command = receiveCommand(PS::PATCH, 5, ":/lcd/saving.lcd");
    command->m_appendix = {{PS::PHRASEDIR, PS::User, 1, {}}, {PS::PHRASEDIR, PS::User, 2, {}}};
    // Puts the appendix ahead of the main block on the wire; sendSession() leaves the setting
    // alone and sees the main block go first.
    command->m_mainFirst = false;
    const auto result = run(command).value<BulkReceiveCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    QVERIFY(result.succeeded);
    QCOMPARE(result.data, main);
    QCOMPARE(result.name, QStringLiteral("Stage One"));
    QCOMPARE(result.appendixList.size(), 2);
    QCOMPARE(result.appendixList.at(0).data, first);
    QCOMPARE(result.appendixList.at(1).number, 2u);
    // An empty area is still listed in the result, with its number and no data, so the list keeps
    // the length and order of the request.
    QVERIFY(result.appendixList.at(1).data.isEmpty());

    QStringList expected {"IPR 0:183"};
    expected << select(PS::PATCH, 1, 5) << "IPR 0:175";
    expected << select(PS::PHRASEDIR, 1, 1) << "IPR 0:176";
    expected << select(PS::PHRASEDIR, 1, 2) << "IPR 0:176";
    expected << select(PS::PATCH, 1, 5) << "IPR 0:176";
    expected << guardedSbs(3, true) << hbsTokens(PS::LCDCONTROLLER, PS::Work, 0, LcdSize)
             << "ESS 40:3:0";
    // The empty area gets no sub-session.
    expected << guardedSbs(2, true) << "HBR 35:1:1"
             << "ACK 35:1:1"
             << "ACK 35:1:1";
    expected << guardedSbs(2, true) << "HBR 2:1:5"
             << "ACK 2:1:5"
             << "ACK 2:1:5"
             << "ACK 2:1:5";
    // One EXI closes all the sub-sessions together. The area is selected again after it, this time
    // with the memory type written before the category.
    expected << "EXI"
             << "IPS 0:168=1"
             << "IPS 0:167=2"
             << "IPS 0:169=5"
             << "IPR 0:177"
             << "IPR 0:177";
    QCOMPARE(log(), expected);
    // The command closes its buffer when it ends; the failing receives are checked for the same.
    QVERIFY(!command->findChild<QBuffer *>()->isOpen());
}

// Each row names one reason to refuse and the error code it has to give. None of them may get as
// far as opening a session.
void TestBulkDump::sendRefusals_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("code");
    QTest::newRow("bulk sessions disabled") << 0 << 12;
    QTest::newRow("memory full") << 1 << 2;
    QTest::newRow("no data, no display image") << 2 << 3;
    QTest::newRow("display image alone") << 3 << 3;
    QTest::newRow("another model answers") << 4 << 1;
    QTest::newRow("compared area differs") << 5 << 8;
}

void TestBulkDump::sendRefusals()
{
    QFETCH(int, failure);
    QFETCH(int, code);
    // Only a tone makes the command read the keyboard's model, as the tone row of sendSession()
    // shows, so the row with the other model has to use one.
    PS::Category category = failure == 4 ? PS::TONE : PS::PATCH;
    m_areas.removeArea(category, PS::User, 3);
    QByteArray data = pattern(100, 5);
    QString lcd = ":/lcd/loading.lcd";
    if (failure == 0)
        m_areas.setBulkEnabled(false);
    if (failure == 1)
        m_areas.setAvailableSize(PS::PATCH, 99);
    if (failure == 2 || failure == 3)
        data.clear();
    if (failure == 2)
        lcd.clear();
    if (failure == 4)
        m_keyboard.setModelName(QStringLiteral("QJ-418M"));
    auto command = sendCommand(category, 3, data, lcd);
    // The command is told to expect a named area of 100 bytes, but the area was removed above, so
    // the comparison fails.
    if (failure == 5)
        command->m_compareInfo = {true, true, QStringLiteral("Was here"), 100};
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), code);
    QCOMPARE(m_keyboard.receivedCount(SBS), 0);
    QCOMPARE(m_keyboard.receivedCount(HBS), 0);
    // A keyboard with bulk sessions disabled is asked a single question; the command gives up on
    // its answer and does not even select the area.
    if (failure == 0)
        QCOMPARE(log(), QStringList {"IPR 0:183"});
}

void TestBulkDump::packetHalvingOnKeyboardErr()
{
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    // Fault steps count replies from 0, and reply 0 is the one to the SBS. All four are errors:
    // one for the SBS and one for each packet tried after it.
    for (int step = 0; step < 4; ++step)
        m_bulk.injectFault(step, SimulatedBulkKeyboard::Fault::Error, BadMessage);
    auto command = sendCommand(PS::PATCH, 4, pattern(400, 6), QString());
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), 4);
    // The length starts at 152 and is halved at each ERR. The one for the SBS makes it 76, the
    // next 38, and the third would make it 19 but stops at 32. An ERR at 32 leaves nothing to try,
    // so the session is rejected with code 4. The SBS itself is not sent again.
    QCOMPARE(sessionLog(),
             (QStringList {"IPR 42:18", "IPR 42:19", "IPS 42:18=0", "SBS 3", "IPS 42:18=1",
                           "HBS 2:1:4:76", "HBS 2:1:4:38", "HBS 2:1:4:32", "RJC 2:1:4"}));
    QCOMPARE(command->packetLength(), 32);
}

// A short reply is asked for again with ERR 1 and a missing one with ERR 0. After three repeats
// the fourth bad reply ends the transfer, which is why four faults give only three ERR messages.
void TestBulkDump::retries_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("errs");
    QTest::newRow("short reply, once")
            << int(SimulatedBulkKeyboard::Fault::Short) << 1 << 0 << QStringList {"ERR 1"};
    QTest::newRow("short replies, four times") << int(SimulatedBulkKeyboard::Fault::Short) << 4 << 4
                                               << QStringList {"ERR 1", "ERR 1", "ERR 1"};
    // The one slow case: a full reply time-out.
    QTest::newRow("silence, once")
            << int(SimulatedBulkKeyboard::Fault::Silence) << 1 << 0 << QStringList {"ERR 0"};
}

void TestBulkDump::retries()
{
    QFETCH(int, fault);
    QFETCH(int, times);
    QFETCH(int, code);
    QFETCH(QStringList, errs);
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    // The faults hit the reply to the first data packet and to each repeat of it.
    for (int i = 0; i < times; ++i)
        m_bulk.injectFault(1 + i, SimulatedBulkKeyboard::Fault(fault));
    auto command = sendCommand(PS::PATCH, 4, pattern(200, 7), QString());
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), code);
    QStringList got;
    for (const QString &t : log())
        if (t.startsWith("ERR"))
            got << t;
    QCOMPARE(got, errs);
    // A transfer that recovers ends with EXI, one that gives up ends with RJC for its own area.
    QCOMPARE(log().last(), code == 0 ? QStringLiteral("EXI") : QStringLiteral("RJC 2:1:4"));
    if (code == 0)
        QCOMPARE(m_areas.area(PS::PATCH, PS::User, 4).data, pattern(200, 7));
}

void TestBulkDump::checksumMismatchRepeatsPacket()
{
    const QByteArray data = pattern(300, 8);
    m_areas.setArea(PS::PATCH, PS::User, 6, {QStringLiteral("S"), 300, data});
    // Replies: ACK to SBS, the first HBS, then the second (corrupted).
    m_bulk.injectFault(2, SimulatedBulkKeyboard::Fault::BadChecksum);
    // The 300 bytes come as 152 and 148. The second packet is refused with ERR 2 and sent again,
    // and its damaged first copy must not end up in the data.
    auto command = receiveCommand(PS::PATCH, 6, QString());
    const auto result = run(command).value<BulkReceiveCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    QCOMPARE(result.data, data);
    QCOMPARE(m_keyboard.receivedCount(ERR), 1);
    QVERIFY(log().contains("ERR 2"));
}

void TestBulkDump::cancelTurnsNextMessageIntoReject_data()
{
    QTest::addColumn<bool>("inSession");
    QTest::newRow("in the session, the next packet") << true;
    QTest::newRow("before the session, the next request") << false;
}

// Before the session as well, the cancel is seen between two requests: the keyboard
// hears the RJC in place of the next one (after the area selection's writes, which
// await no reply), and nothing else.
void TestBulkDump::cancelTurnsNextMessageIntoReject()
{
    QFETCH(bool, inSession);
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    auto command = sendCommand(PS::PATCH, 4, pattern(400, 9), QString());
    QString last;
    if (inSession) {
        // The direct connection runs the cancel on the worker, inside the progress signal for the
        // first packet. The next packet has therefore not been sent yet, and the outcome does not
        // depend on timing.
        connect(
                command.data(), &AbstractCommand::progress, command.data(),
                [&command](int, int) { command->cancel(); }, Qt::DirectConnection);
        // The 400 bytes would go out as 152, 152 and 96, so the first two packets share this
        // token. The search below stops at the first one, and a second packet sent after it would
        // fail the comparison.
        last = QStringLiteral("HBS 2:1:4:152");
    } else {
        // Every reply late, so that the cancel comes while the first request is awaited.
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Delay, 300});
        last = QStringLiteral("IPR 0:183");
    }
    test::LockedSignalSpy finished(command.data(), SIGNAL(finished(QVariant)));
    m_communicator->commandQueue().append(command, CommandQueue::Heavy);
    if (!inSession) {
        // The request is in the keyboard's log while its answer is still 300 ms away, so this
        // cancel, made from the test's thread, falls between two requests.
        QTRY_VERIFY(log().contains(last));
        command->cancel();
    }
    QVERIFY(test::waitForSignal(finished, 10000));
    test::virtualMidiService()->flush();
    QCOMPARE(int(finished.first().first().value<BulkSendCommandResult>().errorCode), 5);
    QStringList after = log();
    after = after.mid(after.indexOf(last) + 1);
    // Drops the selection writes, which may still follow the cancel before a session. In a session
    // there are none and the list stays as it is.
    after.erase(std::remove_if(after.begin(), after.end(),
                               [](const QString &m) { return m.startsWith("IPS 0:"); }),
                after.end());
    QCOMPARE(after, QStringList {"RJC 2:1:4"});
}

void TestBulkDump::suspendKeepsSessionAlive()
{
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    auto command = sendCommand(PS::PATCH, 4, pattern(300, 10), QString());
    bool once = false;
    // Suspends on the worker as soon as the first packet is through, so the pause falls between
    // the two packets. The flag keeps the second packet's progress from suspending the command
    // again.
    connect(
            command.data(), &AbstractCommand::progress, command.data(),
            [&command, &once](int, int) {
                if (!once)
                    command->setSuspended(true);
                once = true;
            },
            Qt::DirectConnection);
    // The time starts running before the command is queued, so the pause itself is a little
    // shorter than 700 ms. The check below therefore asks for 600 ms only.
    QTimer::singleShot(700, command.data(), [&command] { command->setSuspended(false); });
    QElapsedTimer timer;
    timer.start();
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    QVERIFY(timer.elapsed() >= 600);
    const QStringList session = sessionLog();
    const int first = session.indexOf("HBS 2:1:4:152");
    const int exi = session.lastIndexOf("EXI");
    // Everything between the two packets of 152 and 148 bytes, which may be nothing but
    // keep-alives.
    const QStringList between
            = session.mid(first + 1, session.indexOf("HBS 2:1:4:148") - first - 1);
    // One EXI every 256 ms while suspended: about three in 700 ms.
    QVERIFY2(between.count("EXI") >= 2 && between.count("EXI") <= 4, qPrintable(between.join(',')));
    QCOMPARE(between.count(), between.count("EXI"));
    QCOMPARE(exi, session.size() - 1);
}

// Both answers end the command without an error; only the messages and the stored data tell them
// apart.
void TestBulkDump::overwriteQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void TestBulkDump::overwriteQuestion()
{
    QFETCH(bool, answer);
    // An area that already holds data is what makes the command ask.
    m_areas.setArea(PS::PATCH, PS::User, 8, {QStringLiteral("Old"), 10, pattern(10, 0)});
    Checker checker(answer);
    auto command = sendCommand(PS::PATCH, 8, pattern(20, 11), QString());
    command->m_checker = &checker;
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    QCOMPARE(checker.asked.size(), 1);
    // Code 13 marks the question and is not the result of the transfer, which is 0 whatever the
    // answer.
    QCOMPARE(int(checker.asked.first().errorCode), 13);
    QCOMPARE(checker.asked.first().number, 8u);
    // The question keeps the keyboard's session alive. The command lives on this thread,
    // so its keep-alives may go out from here once this thread handles its events.
    QTRY_COMPARE(m_keyboard.receivedCount(EXI), answer ? 4 : 3);
    QCOMPARE(m_keyboard.receivedCount(SBS), answer ? 1 : 0);
    QCOMPARE(m_areas.area(PS::PATCH, PS::User, 8).data, answer ? pattern(20, 11) : pattern(10, 0));
}

void TestBulkDump::truncatedReceiveFails()
{
    // The keyboard announces more than it streams.
    m_areas.setArea(PS::PATCH, PS::User, 7, {QStringLiteral("T"), 300, pattern(200, 12)});
    auto command = receiveCommand(PS::PATCH, 7, QString());
    const auto result = run(command).value<BulkReceiveCommandResult>();
    QCOMPARE(int(result.errorCode), 1);
    QVERIFY(!result.succeeded);
    // What did arrive is not handed out: a failed receive has no data and no category, so nobody
    // can store a part for the whole.
    QVERIFY(result.data.isEmpty());
    QCOMPARE(int(result.category), int(PS::NO_CATEGORY));
    QVERIFY(!command->findChild<QBuffer *>()->isOpen());
}

void TestBulkDump::receiveEndsWhereTheAreaEnds_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<unsigned>("announced");
    QTest::addColumn<int>("streamed");
    QTest::addColumn<int>("packets"); // taken before the session ends; -1: no session
    QTest::addColumn<bool>("succeeded");
    // Two packets are taken because 152 bytes still fit into the announced 200 and only 304 pass
    // it. The other 38 are never asked for.
    QTest::newRow("streams past the announced size")
            << int(PS::PATCH) << 200u << 152 * 40 << 2 << false;
    // The announced size alone is enough to refuse, so no session is opened.
    QTest::newRow("announces more than the keyboard holds")
            << int(PS::PATCH) << 0xFFFFFFFFu << 300 << -1 << false;
    // The limit from both sides: 8227 bytes are one too many, while 8226 are received as 54
    // packets of 152 and one of 18, 55 in all.
    QTest::newRow("a phrase beyond the model's area size")
            << int(PS::PHRASEDIR) << 8227u << 8227 << -1 << false;
    QTest::newRow("a phrase of the model's area size")
            << int(PS::PHRASEDIR) << 8226u << 8226 << 55 << true;
}

// A keyboard that sends more than it announced, or announces more than an area holds:
// the receive ends as soon as that shows, before the data piles up.
void TestBulkDump::receiveEndsWhereTheAreaEnds()
{
    QFETCH(int, category);
    QFETCH(unsigned, announced);
    QFETCH(int, streamed);
    QFETCH(int, packets);
    QFETCH(bool, succeeded);
    const PS::Category cat = PS::Category(category);
    const QByteArray data = pattern(streamed, 14);
    m_areas.setArea(cat, PS::User, 3, {QStringLiteral("Big"), announced, data});
    auto command = receiveCommand(cat, 3, QString());
    const auto result = run(command).value<BulkReceiveCommandResult>();
    // Removed before the checks, as a failing QCOMPARE leaves the function at once and the
    // oversized area would stay for the tests after it.
    m_areas.removeArea(cat, PS::User, 3);
    QCOMPARE(result.succeeded, succeeded);
    QCOMPARE(int(result.errorCode), succeeded ? 0 : 1);
    QCOMPARE(result.data, succeeded ? data : QByteArray());
    QVERIFY(!command->findChild<QBuffer *>()->isOpen());
    const QString address = QStringLiteral("%1:1:3").arg(category);
    if (packets < 0) {
        QCOMPARE(m_keyboard.receivedCount(SBS), 0);
        return;
    }
    // Packets are acknowledged one by one, even the one that passes the limit. A whole stream adds
    // the ACK for its end, a broken one gets a single RJC instead.
    QCOMPARE(log().count("ACK " + address), packets + (succeeded ? 1 : 0));
    QCOMPARE(log().count("RJC " + address), succeeded ? 0 : 1);
}

void TestBulkDump::lateReplyIsNotTakenTwice()
{
    // The first packet comes after the time-out: ERR 0 asks for it again, and the late
    // original arrives before its repeat. Both are taken; the next packet passes the
    // announced size and ends the session. The time-out runs on a clock moved past it as
    // soon as the packet is asked for, and stands still after: the packet is late, and
    // nothing else is, however long anything takes on its way.
    test::ManualReplyClock clock;
    const QByteArray data = pattern(400, 13);
    m_areas.setArea(PS::PATCH, PS::User, 4, {QStringLiteral("L"), 400, data});
    // Reply 0 answers the SBS, so this delays the first data packet.
    m_bulk.injectFault(1, SimulatedBulkKeyboard::Fault::Late);
    auto command = receiveCommand(PS::PATCH, 4, QString());
    // Ticks on this thread while run() waits for the result. It acts once, when the second reply
    // is counted, and stops before it moves the clock.
    QTimer mover;
    connect(&mover, &QTimer::timeout, this, [&] {
        // Its request taken, its reply on the way.
        if (m_bulk.replyCount() < 2)
            return;
        mover.stop();
        clock.advance(BulkDumpCommand::ReplyTimeoutMs + 1);
        // The worker is asleep waiting for the reply and has to be woken to look at the moved
        // clock.
        m_communicator->deviceHandler()->wakeWaiters();
    });
    mover.start(1);
    const auto result = run(command).value<BulkReceiveCommandResult>();
    // A mover still running would mean that the clock was never moved and the time-out never
    // tested.
    QVERIFY(!mover.isActive());
    QCOMPARE(log().count("ERR 0"), 1);
    // The packet and its repeat are both counted, which makes 304 of 400 bytes. The second packet
    // would make 456 and passes the announced size, so the receive ends with RJC and returns no
    // data.
    QCOMPARE(log().count("ACK 2:1:4"), 3); // the packet, its repeat and the second packet
    QCOMPARE(log().count("RJC 2:1:4"), 1);
    QCOMPARE(int(result.errorCode), 1);
    QVERIFY(!result.succeeded);
    QVERIFY(result.data.isEmpty());
    QVERIFY(!command->findChild<QBuffer *>()->isOpen());
}

void TestBulkDump::foreignMessageIsNoReply_data()
{
    // A master volume message from the keyboard whose volume byte reads as the action
    // of the reply it precedes.
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("lookAlike");
    QTest::newRow("reads as the packet") << 1 << int(HBS);
    // The stream of 300 bytes has two packets, and reply 2 is the second. Were the message taken
    // for the end of the stream there, the receive would stop at 152 bytes.
    QTest::newRow("reads as the end of the stream") << 2 << int(ESS);
}

void TestBulkDump::foreignMessageIsNoReply()
{
    QFETCH(int, step);
    QFETCH(int, lookAlike);
    // Every reply comes: a busy machine must not turn a slow one into a time-out.
    test::ManualReplyClock clock;
    const QByteArray data = pattern(300, 14);
    m_areas.setArea(PS::PATCH, PS::User, 4, {QStringLiteral("F"), 300, data});
    // The look-alike is the action byte the foreign message pretends to carry; the real reply
    // follows it.
    m_bulk.injectFault(step, SimulatedBulkKeyboard::Fault::Foreign, NoReply, lookAlike);
    auto command = receiveCommand(PS::PATCH, 4, QString());
    const auto result = run(command).value<BulkReceiveCommandResult>();
    // What passed, should the receive fail.
    QVERIFY2(int(result.errorCode) == 0,
             qPrintable(QStringLiteral("error %1 after: %2")
                                .arg(int(result.errorCode))
                                .arg(sessionLog().join(QStringLiteral(", ")))));
    QCOMPARE(result.data, data);
    // The same exchange as without the foreign message: three ACKs for two packets and the end,
    // and no ERR or RJC.
    QCOMPARE(sessionLog(),
             QStringList() << guardedSbs(2, true) << "HBR 2:1:4"
                           << "ACK 2:1:4"
                           << "ACK 2:1:4"
                           << "ACK 2:1:4"
                           << "EXI"
                           << "IPS 0:168=1"
                           << "IPS 0:167=2"
                           << "IPS 0:169=4"
                           << "IPR 0:177"
                           << "IPR 0:177");
}

void TestBulkDump::foreignMessageDuringSend()
{
    // Read as a keyboard ERR it would halve the packets.
    test::ManualReplyClock clock;
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    m_bulk.injectFault(1, SimulatedBulkKeyboard::Fault::Foreign, NoReply, ERR);
    auto command = sendCommand(PS::PATCH, 4, pattern(300, 15), QString());
    const auto result = run(command).value<BulkSendCommandResult>();
    QCOMPARE(int(result.errorCode), 0);
    QStringList hbs;
    for (const QString &t : log())
        if (t.startsWith("HBS"))
            hbs << t;
    // Packets of 152 and 148. Had the message been taken for an ERR, the length would have dropped
    // to 76, as in packetHalvingOnKeyboardErr().
    QCOMPARE(hbs, hbsTokens(PS::PATCH, PS::User, 4, 300));
    QCOMPARE(m_areas.area(PS::PATCH, PS::User, 4).data, pattern(300, 15));
}

void TestBulkDump::unansweredReadStillReports()
{
    m_areas.setArea(PS::PATCH, PS::User, 7, {QStringLiteral("T"), 10, pattern(10, 1)});
    m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
    auto command = receiveCommand(PS::PATCH, 7, QString());
    const QVariant value = run(command);
    // An invalid QVariant, which run() returns on a time-out, cannot be converted. This proves
    // that the command itself reported the failure.
    QVERIFY(value.canConvert<BulkReceiveCommandResult>());
    const auto result = value.value<BulkReceiveCommandResult>();
    QCOMPARE(int(result.errorCode), 1);
    QVERIFY(!result.succeeded);
    QVERIFY(!command->findChild<QBuffer *>()->isOpen());
}

void TestBulkDump::receiveOfEmptyAreaFails()
{
    m_areas.removeArea(PS::PATCH, PS::User, 9);
    auto command = receiveCommand(PS::PATCH, 9, ":/lcd/saving.lcd");
    const auto result = run(command).value<BulkReceiveCommandResult>();
    QCOMPARE(int(result.errorCode), 1);
    // The receive gives up before a session is opened, so not even the display image is sent.
    QCOMPARE(m_keyboard.receivedCount(SBS), 0);
}

void TestBulkDump::rejectCommand()
{
    QElapsedTimer timer;
    timer.start();
    QSharedPointer<AbstractCommand> command(
            new RejectCommand(m_communicator->deviceHandler(), PS::PATCH, 12, nullptr));
    run(command);
    // The command takes at least 100 ms for its two messages.
    QVERIFY(timer.elapsed() >= 100);
    QCOMPARE(log(), (QStringList {"EXI", "RJC 2:1:12"}));
    m_keyboard.clearLog();
    // The communicator's own call only queues the command, so the log is polled until both
    // messages are there.
    QVERIFY(m_communicator->registerRejectCommand(PS::TONE, 3));
    QTRY_COMPARE(log(), (QStringList {"EXI", "RJC 3:1:3"}));
}

void TestBulkDump::endOfBatchResolvesMemoryType_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("memType");
    QTest::addColumn<QString>("ebs");
    // Without a given memory type the batch end names user memory (1) for a category that has it
    // and work memory (3) for one that has not. A given type is kept, even where user areas exist.
    QTest::newRow("user areas") << int(PS::PHRASEDIR) << int(PS::NoMemType) << "EBS 35:1:4";
    QTest::newRow("no user areas") << int(PS::LCDCONTROLLER) << int(PS::NoMemType) << "EBS 40:3:4";
    QTest::newRow("given") << int(PS::PHRASEDIR) << int(PS::Work) << "EBS 35:3:4";
}

void TestBulkDump::endOfBatchResolvesMemoryType()
{
    QFETCH(int, category);
    QFETCH(int, memType);
    QFETCH(QString, ebs);
    m_communicator->registerMultipleBulkSendEndCommandInternal(PS::Category(category), 4,
                                                               PS::MemType(memType));
    QTRY_COMPARE(log(), QStringList {ebs});
}

void TestBulkDump::editorTransfers()
{
    m_areas.removeArea(PS::PATCH, PS::User, 1);
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 2);
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 3);
    const QList<BulkDumpData> blocks {{PS::PATCH, PS::User, 1, pattern(30, 1)},
                                      {PS::PHRASEDIR, PS::User, 2, pattern(20, 2)},
                                      {PS::PHRASEDIR, PS::User, 3, pattern(10, 3)}};
    // Blocks until the transfer is over and returns its error code, 0 for success. The batch end
    // is still awaited separately below.
    QCOMPARE(int(m_communicator->sendBulkData(blocks, {})), 0);
    // The first block is the main one and goes first; the batch end names it.
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);
    QStringList ess;
    for (const QString &t : log())
        if (t.startsWith("ESS") || t.startsWith("EBS"))
            ess << t;
    QCOMPARE(ess,
             (QStringList {"ESS 40:3:0", "ESS 2:1:1", "ESS 35:1:2", "ESS 35:1:3", "EBS 2:1:1"}));

    m_keyboard.clearLog();
    CommandErrorCode::T error = CommandErrorCode::NotExecuted;
    const QList<BulkDumpData> back
            = m_communicator->receiveBulkData(&error,
                                              {{PS::PHRASEDIR, PS::User, 2, {}},
                                               {PS::PHRASEDIR, PS::User, 3, {}},
                                               {PS::PATCH, PS::User, 1, {}}});
    QCOMPARE(int(error), 0);
    // The blocks come back in the order they were asked for, so each is compared with the block
    // sent under the same number and not with the same position.
    QCOMPARE(back.size(), 3);
    QCOMPARE(back.at(0).data, blocks.at(1).data);
    QCOMPARE(back.at(1).data, blocks.at(2).data);
    QCOMPARE(back.at(2).data, blocks.at(0).data);
    QCOMPARE(back.at(2).number, 1u);
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);
    // The stage setting was asked for last this time, and the batch end still names it.
    QCOMPARE(log().last(), QStringLiteral("EBS 2:1:1"));

    m_keyboard.clearLog();
    m_areas.setBulkEnabled(false);
    QVERIFY(m_communicator->receiveBulkData(&error, PS::PATCH, 1, PS::User).isEmpty());
    QCOMPARE(int(error), 12);
    // A transfer refused with code 12 still closes its batch with one EBS.
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);
}

void TestBulkDump::facadeSignalsAndBatchEnd()
{
    m_areas.removeArea(PS::PATCH, PS::User, 2);
    m_areas.removeArea(PS::PHRASEDIR, PS::User, 5);
    DumpReceiver receiver;
    // The same asker serves the send and the later receive, so the lists are emptied in between.
    const TransferAsker info = receiver.asker();
    UserDataCompareInfo compare;
    QSignalSpy heavy(m_communicator, SIGNAL(newHeavyCommandRegistered()));
    lodge::etc::AlwaysYesChecker yes(nullptr);
    // Holds the worker so that the batch end is asked while a send waits.
    m_communicator->registerWaitCommand(300, CommandQueue::Normal);
    m_communicator->beginBulkSend({{PS::PHRASEDIR, PS::User, 5, pattern(20, 1)},
                                   {PS::PATCH, PS::User, 2, pattern(30, 2)}},
                                  QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd",
                                  info);
    QCOMPARE(heavy.count(), 1);
    // Refused while a transfer is still queued, and accepted once its end has been handled. The
    // single EBS below shows that the refused call sent nothing.
    QVERIFY(!m_communicator->registerMultipleBulkSendEndCommand(PS::PATCH, 2));
    QTRY_COMPARE(receiver.finished.size(), 1);
    QVERIFY(m_communicator->registerMultipleBulkSendEndCommand(PS::PATCH, 2));
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);

    const auto start = receiver.started.first().value<BulkSendCommandInfo>();
    // The start names the last block of the list, the main one, and not the appendix that travels
    // first.
    QCOMPARE(start, (BulkSendCommandInfo {QStringLiteral("Sending"), PS::PATCH, 2}));
    QCOMPARE(int(receiver.finished.first().value<BulkSendCommandResult>().errorCode), 0);
    // 385 for the display image, then 20 and 30 bytes for the two blocks.
    QCOMPARE(receiver.lastProgress, LcdSize + 50);
    // The appendix travels first, the main block last.
    QStringList ess;
    for (const QString &t : log())
        if (t.startsWith("ESS") || t.startsWith("EBS"))
            ess << t;
    QCOMPARE(ess, (QStringList {"ESS 40:3:0", "ESS 35:1:5", "ESS 2:1:2", "EBS 2:1:2"}));

    // A receive: the start information is the title.
    receiver.started.clear();
    receiver.finished.clear();
    // Reads back the area the send above has just written, so this half depends on the first one.
    m_communicator->beginBulkReceive(BulkDumpData {PS::PATCH, PS::User, 2, {}},
                                     QStringLiteral("Saving"), compare, info);
    QTRY_COMPARE(receiver.finished.size(), 1);
    QCOMPARE(receiver.started.first().toString(), QStringLiteral("Saving"));
    const auto received = receiver.finished.first().value<BulkReceiveCommandResult>();
    QCOMPARE(int(received.errorCode), 0);
    QCOMPARE(received.data, pattern(30, 2));
    QCOMPARE(heavy.count(), 2);
}

void TestBulkDump::facadeBlockingQueries()
{
    m_areas.setArea(PS::PATCH, PS::User, 3, {QStringLiteral("Stage Three"), 30, {}});
    QCOMPARE(m_communicator->getModelName().trimmed(), QStringLiteral("QJ-7T"));
    QCOMPARE(m_communicator->getRevision(), 35000u);
    bool ok = false;
    QCOMPARE(m_communicator->getDataName(&ok, PS::PATCH, 3, PS::User),
             QStringLiteral("Stage Three"));
    QVERIFY(ok);
    m_areas.removeArea(PS::PATCH, PS::User, 4);
    // The empty name comes with ok set: the flag tells that the keyboard answered, not that the
    // area holds anything.
    QCOMPARE(m_communicator->getDataName(&ok, PS::PATCH, 4, PS::User), QString());
    QVERIFY(ok);
    // A category with no data category queues nothing and returns at once. A blocking
    // query returns once its answer is in, before the worker has ended the command.
    QTRY_VERIFY(!m_communicator->isBusy());
    const int waits = BaseKeyboardCommunicator::guiThreadWaits();
    QVERIFY(m_communicator->getDataSizes(PS::LCDCONTROLLER).isEmpty());
    // The counter runs on from earlier queries, hence the difference. 0 means that this thread did
    // not wait at all.
    QCOMPARE(BaseKeyboardCommunicator::guiThreadWaits() - waits, 0);
    QVERIFY(!m_communicator->isBusy());
}

// A quit as the window's close makes it, while a transfer fails with three sends queued
// behind it: the failing transfer cancels its batch on the worker, member by member,
// while the quit's cancel drops the queued members. Qt tells of the worker's call of a
// member's cancel through the slot hook its signal dumper uses, after it has looked
// whether the member is still there and before the call; the hook holds that call until
// the quit's cancel has returned. A member let go of on the quit's thread is called
// after it was freed.
void TestBulkDump::quitDropsTransfersBehindAFailingOne()
{
    m_communicator->close(); // each transfer fails as it starts
    lodge::etc::AlwaysYesChecker yes(nullptr);
    UserDataCompareInfo compare;
    // Static because the hook below has to be a plain function pointer: its lambda can capture
    // nothing and reaches these by name only.
    static QSemaphore dropNow;
    static QSemaphore dropped;
    static std::atomic<QObject *> held {nullptr};
    static QSignalSpyCallbackSet hook {nullptr,
                                       [](QObject *receiver, int, void **) {
                                           // The exchange succeeds for the one command stored in
                                           // held and empties it, so other receivers, and later
                                           // calls on the same one, pass without waiting.
                                           QObject *expected = receiver;
                                           if (!held.compare_exchange_strong(expected, nullptr))
                                               return;
                                           dropNow.release();
                                           // Waits for five seconds at most, so a failed check on
                                           // the test's thread cannot leave the worker hanging.
                                           dropped.tryAcquire(1, 5000);
                                       },
                                       nullptr, nullptr};
    // The set is static, as Qt goes on using the address given here.
    qt_register_signal_spy_callbacks(&hook);
    // Runs on each way out, including a failing check, so the hook does not reach into the tests
    // that follow.
    const auto unhook = qScopeGuard([] { qt_register_signal_spy_callbacks(nullptr); });
    for (int round = 0; round < 3; ++round) {
        QSemaphore gone;
        // Declared after the semaphore and so destroyed before it. That cuts the connections made
        // below, and a command freed later cannot release a semaphore that is gone.
        QObject context;
        DumpReceiver failing;
        m_communicator->beginBulkSend(BulkDumpData {PS::PATCH, PS::User, 2, pattern(30, 2)},
                                      QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd",
                                      failing.asker(false));
        for (unsigned number = 3; number <= 5; ++number) {
            BulkSendCommand *queued = m_communicator->createBulkSendCommand(
                    {{PS::PATCH, PS::User, number, pattern(30, int(number))}},
                    QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd");
            // Counts a member on whichever thread frees it. With a queued connection the count
            // would wait for this thread's event loop while the thread itself is blocked in
            // tryAcquire().
            connect(
                    queued, &QObject::destroyed, &context, [&gone] { gone.release(); },
                    Qt::DirectConnection);
            // Stored before the command is queued, so the hook knows the member before the worker
            // can get to it.
            if (number == 3)
                held.store(queued);
            m_communicator->commandQueue().appendHeavy(QSharedPointer<AbstractCommand>(queued));
        }
        // Called only once all three sends stand behind the failing one, so its failure finds
        // members to cancel.
        m_communicator->communicationThread()->releaseGuiBatch();
        // From here the worker is held just ahead of the member's cancel. The quit's cancel runs
        // to its end in that time, and only then may the worker go on.
        QVERIFY(dropNow.tryAcquire(1, 5000));
        m_communicator->cancelAll();
        dropped.release();
        // All three queued commands have to be freed, whichever of the two cancels let go of them
        // last.
        QVERIFY(gone.tryAcquire(3, 5000));
        QTRY_COMPARE(failing.finished.size(), 1);
        QCOMPARE(int(failing.finished.first().value<BulkSendCommandResult>().errorCode),
                 int(CommandErrorCode::CommunicationError));
        QVERIFY(m_communicator->commandQueue().isEmpty(CommandQueue::Heavy));
    }
}

void TestBulkDump::goneAskerGetsNothingAndLeavesNoHeavyWork_data()
{
    QTest::addColumn<bool>("started");
    QTest::newRow("ended while queued") << false;
    QTest::newRow("ended after its start") << true;
}

// The asker's end drops what its transfer still has to say, and the transfer is not
// counted on: the next asker's end sees its own transfer alone and ends the batch.
void TestBulkDump::goneAskerGetsNothingAndLeavesNoHeavyWork()
{
    QFETCH(bool, started);
    m_areas.removeArea(PS::PATCH, PS::User, 2);
    m_areas.removeArea(PS::PATCH, PS::User, 3);
    lodge::etc::AlwaysYesChecker yes(nullptr);
    UserDataCompareInfo compare;
    DumpReceiver gone;
    // A copy whose start handler is replaced below, so the end can fall exactly into the handling
    // of the start.
    TransferAsker goneAsker = gone.asker();
    int progressAtEnd = -1;
    // Gone as it handles its start, as a list closed then: what follows was on its way.
    goneAsker.started = [&](const QVariant &v) {
        gone.startedSlot(v);
        progressAtEnd = gone.lastProgress;
        gone.owner.end();
    };
    // 4000 bytes make 27 packets, so much of the progress is still to come when the owner ends.
    m_communicator->beginBulkSend(BulkDumpData {PS::PATCH, PS::User, 2, pattern(4000, 2)},
                                  QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd",
                                  goneAsker);
    // In the other row the owner ends before this thread has handled any event, so not even the
    // start gets through.
    if (started)
        QTRY_COMPARE(gone.started.size(), 1);
    else
        gone.owner.end();

    DumpReceiver live;
    bool batchEnded = false;
    TransferAsker asker = live.asker();
    asker.finished = [&](const QVariant &v) {
        live.finishedSlot(v);
        // Asked from within the second transfer's end. It is accepted only if the first transfer,
        // whose asker is gone, no longer counts as pending.
        batchEnded = m_communicator->registerMultipleBulkSendEndCommand(PS::PATCH, 3);
    };
    m_communicator->beginBulkSend(BulkDumpData {PS::PATCH, PS::User, 3, pattern(30, 3)},
                                  QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd",
                                  asker);
    QTRY_COMPARE(live.finished.size(), 1);
    QCOMPARE(int(live.finished.first().value<BulkSendCommandResult>().errorCode), 0);
    QVERIFY(batchEnded);
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);
    // The first transfer ran whole, for nobody.
    QVERIFY(log().contains(QStringLiteral("ESS 2:1:2")));
    QCOMPARE(gone.started.size(), started ? 1 : 0);
    QVERIFY(gone.finished.isEmpty());
    // In the queued row both are still -1; in the other nothing may have been added since the
    // owner ended.
    QCOMPARE(gone.lastProgress, progressAtEnd);
}

// A member's end handled once the next member has been taken, even once it has ended:
// the batch is not over until the last member's end.
void TestBulkDump::batchShowsNoGapBetweenMembers()
{
    m_areas.removeArea(PS::PATCH, PS::User, 2);
    m_areas.removeArea(PS::PATCH, PS::User, 3);
    lodge::etc::AlwaysYesChecker yes(nullptr);
    UserDataCompareInfo compare;
    DumpReceiver list;
    QList<bool> batchEnds;
    bool nextGone = false;
    CommandQueue &queue = m_communicator->commandQueue();
    TransferAsker asker = list.asker();
    asker.finished = [&](const QVariant &v) {
        list.finishedSlot(v);
        if (batchEnds.isEmpty()) {
            // Held on this thread until the worker has taken the next member and ended it.
            QDeadlineTimer deadline(10000);
            // The condition also stores its outcome: true once no transfer is queued or running.
            // If the deadline ends the loop instead, it stays false and the check below fails.
            while (!(nextGone = queue.isEmpty(CommandQueue::Heavy)
                             && !BulkDumpCommand::existRunningBulkDumpCommand())
                   && !deadline.hasExpired())
                QThread::msleep(1);
        }
        // For the first end the worker has nothing left to do, yet the answer has to be no,
        // because the second member's end is still waiting to be handled on this thread.
        batchEnds.append(m_communicator->registerMultipleBulkSendEndCommand(PS::PATCH, 2));
    };
    for (unsigned number : {2u, 3u})
        m_communicator->beginBulkSend(
                BulkDumpData {PS::PATCH, PS::User, number, pattern(30, int(number))},
                QStringLiteral("Sending"), &yes, compare, ":/lcd/loading.lcd", asker);
    QTRY_COMPARE(list.finished.size(), 2);
    QVERIFY(nextGone);
    for (const QVariant &end : qAsConst(list.finished))
        QCOMPARE(int(end.value<BulkSendCommandResult>().errorCode), 0);
    // Refused at the first end and accepted at the second, so the keyboard gets one EBS for the
    // whole batch.
    QCOMPARE(batchEnds, (QList<bool> {false, true}));
    QTRY_COMPARE(m_keyboard.receivedCount(EBS), 1);
}

// The classes with Q_OBJECT are defined in this source file itself, so the code moc generates for
// them has to be included at its end.
BRIMLET_TEST_GUILESS_MAIN(TestBulkDump)
#include "tst_bulkdump.moc"
