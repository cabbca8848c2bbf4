/*
 * Puts a simulated keyboard behind the communicator and watches what UimAccessor::goToBase() sends
 * to it and asks of it. Hooks log the ids of four SYSTEM writes in order, and reads of 195 are
 * counted and answered with m_mode. Mode 2 counts as the base, after one write and one read; with
 * mode 5 the call gives up after four reads.
 */
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "UimAccessor.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv;
using nuv::lodge::etc::UimAccessor;
using nuv::test::KeyboardSimulator;
using nuv::velk::comm::KeyboardCommunicatorVelk;
namespace PS = nuv::lodge::sysex::PS;

class TestUimAccessor : public QObject
{
    Q_OBJECT

    KeyboardSimulator m_keyboard;
    QList<unsigned> m_writes; // ids of the SYSTEM writes, in order
    int m_reads = 0;
    // What the keyboard answers to a read of 195; each test sets it before the call.
    unsigned m_mode = 0;

    void drain()
    {
        // A read that waits for its answer. It is sent after the writes, so they have reached the
        // hooks by the time the logs are compared.
        bool ok = false;
        KeyboardCommunicatorVelk::instance()->receiveParameter(&ok, PS::SYSTEM, 129);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::virtualMidiService();
        m_keyboard.plug();
        QVERIFY(KeyboardCommunicatorVelk::instance()->isConnected());
        for (unsigned id : {196u, 198u, 199u, 200u})
            m_keyboard.setWriteHook(PS::SYSTEM, id,
                                    [this, id](const auto &, const auto &) { m_writes << id; });
        m_keyboard.setReadHook(PS::SYSTEM, 195, [this](const auto &, QVector<unsigned int>) {
            ++m_reads;
            return QVector<unsigned int> {m_mode};
        });
    }
    void cleanupTestCase() { delete KeyboardCommunicatorVelk::instance(); }
    void init()
    {
        m_writes.clear();
        m_reads = 0;
    }

    void alreadyOnBase()
    {
        m_mode = 2;
        QVERIFY(UimAccessor::goToBase());
        drain();
        QCOMPARE(m_writes, QList<unsigned> {196});
        QCOMPARE(m_reads, 1);
    }

    void neverOnBase()
    {
        m_mode = 5;
        QVERIFY(!UimAccessor::goToBase());
        drain();
        QCOMPARE(m_reads, 4);
        QCOMPARE(m_writes.count(198), 12);
        QCOMPARE(m_writes.count(199), 1);
        QCOMPARE(m_writes.count(200), 1);
        // Only the start of the log is compared exactly; the repeated writes of 198 are checked by
        // their number.
        QCOMPARE(m_writes.mid(0, 4), (QList<unsigned> {196, 199, 200, 198}));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestUimAccessor)
#include "tst_uimaccessor.moc"
