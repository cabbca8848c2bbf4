/*
 * Checks ToneCommon's static calls against a simulated keyboard reached over virtual MIDI. Each
 * case sets parameters or a fault on the simulator, makes the call, then judges it by the returned
 * value and by the messages the simulator logged. All cases share one simulator and one
 * communicator instance, so the log is emptied before each case.
 */
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "ToneCommon.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
using nuv::velk::data::ToneCommon;
namespace PS = nuv::lodge::sysex::PS;

class TestToneCommon : public QObject
{
    Q_OBJECT

    KeyboardSimulator m_keyboard;

    static KeyboardSimulator::Address tone(unsigned part, unsigned id)
    {
        KeyboardSimulator::Address a;
        a.category = PS::TONE;
        a.memType = PS::Work;
        a.psNumber = part;
        a.id = id;
        return a;
    }
    // Does a blocking read whose result is ignored, so that messages queued before it reach the
    // simulator's log before a case inspects them.
    void drain()
    {
        bool ok = false;
        KeyboardCommunicatorVelk::instance()->receiveParameter(&ok, PS::SYSTEM, 129);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        QVERIFY(KeyboardCommunicatorVelk::instance()->isConnected());
    }
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    void init() { m_keyboard.clearLog(); }

    void currentTimbre()
    {
        m_keyboard.setParameter(tone(0, 1), {2});
        QCOMPARE(ToneCommon::getCurrentTimbre(0), 2);
        // The stored value is still 2, so -1 can only come from the unanswered read.
        m_keyboard.injectFault({KeyboardSimulator::Fault::Silence});
        QCOMPARE(ToneCommon::getCurrentTimbre(0), -1);
    }

    void resetKeepsPortamento()
    {
        m_keyboard.setParameter(tone(4, 94), {1});
        QList<QVector<unsigned int>> writes;
        m_keyboard.setWriteHook(PS::TONE, 94, [&writes](const auto &a, const auto &v) {
            QCOMPARE(a.psNumber, 4u);
            writes << v;
        });
        QVERIFY(ToneCommon::sendResetAllControllerWithPortamentoRestore(4));
        drain();
        QCOMPARE(writes, (QList<QVector<unsigned int>> {{1}}));
        const QList<QByteArray> log = m_keyboard.receivedMessages();
        // The explicit length keeps the trailing zero byte, which a C string would drop. 0xB4 is a
        // control change on channel index 4, and 0x79 is controller 121, reset all controllers. An
        // index above 0 proves that something preceded it.
        const int cc = log.indexOf(QByteArray("\xB4\x79\x00", 3));
        QVERIFY(cc > 0);
        QCOMPARE(log.at(0).at(5), char(0)); // the read came first
        QCOMPARE(log.at(cc + 1).at(5), char(1)); // then the write
    }

    void silentKeyboardSendsNothing()
    {
        m_keyboard.injectFault({KeyboardSimulator::Fault::Silence});
        QVERIFY(!ToneCommon::sendResetAllControllerWithPortamentoRestore(2));
        // Without this, a message still queued could escape the checks for absence below.
        drain();
        QVERIFY(!m_keyboard.receivedMessages().contains(QByteArray("\xB2\x79\x00", 3)));
        QCOMPARE(m_keyboard.receivedCount(lodge::sysex::IPS), 0);
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestToneCommon)
#include "tst_tonecommon.moc"
