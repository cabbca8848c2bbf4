/*
 * Checks that PsDataContainer keeps parameter values as text by key, sends them to a simulated
 * keyboard and announces changes. A typical test unlocks a container, stores through setData(),
 * lets the message traffic settle, then compares the text kept, the parameter that reached the
 * simulator and the signals counted by spies. The simulator and its connection are shared by the
 * whole class, and init() resets the fault and the log before every test and data row. Sends are
 * counted after settle(), whereas signal counts are read straight after the store.
 */
#include "DeviceHandler.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "MidiDeviceSwitcher.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "VelkSession.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;
using nuv::test::KeyboardSimulator;

namespace {

// Builds the simulator's address of one parameter. At most four block numbers are copied; a
// shorter block leaves the remaining places as a new Address has them.
KeyboardSimulator::Address at(PS::Category category, PS::MemType memType, unsigned number,
                              const Block &block, unsigned id)
{
    KeyboardSimulator::Address a;
    a.category = category;
    a.memType = memType;
    a.psNumber = number;
    for (int i = 0; i < block.size() && i < 4; ++i)
        a.blocks[size_t(i)] = block.at(i);
    a.id = id;
    return a;
}

unsigned int toneId(const char *name)
{
    return PS::PsUtility::stringToId(PS::TONE, QLatin1String(name));
}

} // namespace

class TstPsDataContainer : public QObject
{
    Q_OBJECT
private:
    KeyboardSimulator m_keyboard;

    // Counts the IPS messages received since the log was last cleared. Call settle() first, or one
    // still under way is missed.
    int sends() const { return m_keyboard.receivedCount(nuv::lodge::sysex::IPS); }
    void settle() { nuv::test::settleVelk(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        PsItemStringTable::s_instance.initialize();
    }
    void cleanupTestCase() { delete PsDataContainer::keyComm(); }
    void init()
    {
        // A fault set by readsFromKeyboard() lasts until it is cleared here. settle() must come
        // before clearLog(): a message left over from the previous test would otherwise arrive
        // after the log was emptied and be counted in this one.
        m_keyboard.setPersistentFault({});
        settle();
        m_keyboard.clearLog();
    }

    void buildsKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Block>("block");
        QTest::addColumn<uint>("index");
        QTest::addColumn<QString>("key");
        // A key is the block numbers joined by ':', then the parameter name and the index, split
        // by '|'. Without block numbers the first field is empty, so the key begins with '|'.
        QTest::newRow("no block") << "TONE_TONE_DSP_ALGORITHM" << Block() << 0u
                                  << "|TONE_TONE_DSP_ALGORITHM|0";
        QTest::newRow("two levels") << "TONE_TONE_DSP_ALGORITHM" << Block {0, 3} << 12u
                                    << "0:3|TONE_TONE_DSP_ALGORITHM|12";
        QTest::newRow("one level")
                << "TONE_TONE_LEVEL" << Block {65535} << 1u << "65535|TONE_TONE_LEVEL|1";
    }
    void buildsKeys()
    {
        QFETCH(QString, name);
        QFETCH(Block, block);
        QFETCH(uint, index);
        QFETCH(QString, key);
        const unsigned int id = PS::PsUtility::stringToId(PS::TONE, name);
        QCOMPARE(PsDataContainer::getKey(PS::TONE, id, block, index), key);
        PsDataContainer c(PS::TONE);
        // 99 and {9} match no expected index or block, so an output left unwritten shows. An empty
        // block must also replace the {9}.
        unsigned int parsedId = 99, parsedIndex = 99;
        Block parsedBlock {9};
        QVERIFY(c.extractPsInfoFromKey(key, parsedId, parsedBlock, parsedIndex));
        QCOMPARE(parsedId, id);
        QCOMPARE(parsedBlock, block);
        QCOMPARE(parsedIndex, index);
    }

    void parsesKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Block>("block");
        QTest::addColumn<uint>("index");
        QTest::newRow("empty block") << "|TONE_TONE_LEVEL|5" << Block() << 5u;
        // Block numbers are read up to the first part that is no number: 2:x:4 gives {2} and the 4
        // is lost, but the key is still accepted.
        QTest::newRow("stops at non-number") << "2:x:4|TONE_TONE_LEVEL|0" << Block {2} << 0u;
        QTest::newRow("empty part stops") << "2::4|TONE_TONE_LEVEL|0" << Block {2} << 0u;
        // A block number is an unsigned short, so only the low 16 bits stay: 70000 - 65536 = 4464.
        QTest::newRow("low 16 bits") << "70000|TONE_TONE_LEVEL|0" << Block {4464} << 0u;
        // An index that is no number reads as 0, and fields after the third are ignored.
        QTest::newRow("letters index") << "1|TONE_TONE_LEVEL|ab" << Block {1} << 0u;
        QTest::newRow("extra fields") << "1|TONE_TONE_LEVEL|3|junk" << Block {1} << 3u;
    }
    void parsesKeys()
    {
        QFETCH(QString, key);
        QFETCH(Block, block);
        QFETCH(uint, index);
        PsDataContainer c(PS::TONE);
        PsDataSpecifier s;
        QVERIFY(c.extractPsInfoFromKey(key, s));
        QCOMPARE(s.id, toneId("TONE_TONE_LEVEL"));
        QCOMPARE(s.block, block);
        QCOMPARE(s.index, index);
    }

    void keySortOrder()
    {
        // ':' sorts before '|': a two-level key comes before the one-level key.
        PsDataContainer c(PS::TONE);
        // A new container is locked and drops what setData() brings, so without this nothing would
        // be stored.
        c.unlock();
        c.setData(QStringLiteral("0|TONE_TONE_LEVEL|0"), QStringLiteral("1"));
        c.setData(QStringLiteral("0:1|TONE_TONE_LEVEL|0"), QStringLiteral("2"));
        QCOMPARE(c.values().firstKey(), QStringLiteral("0:1|TONE_TONE_LEVEL|0"));
    }

    void unknownKeyIsNeitherStoredNorSent()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        QSignalSpy changed(&c, SIGNAL(changed()));
        // Each ignoreMessage() covers one message, and the test fails if that message does not
        // come. The debug text is thus part of what is checked, besides the empty map.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("names no parameter"));
        c.setData(QStringLiteral("|TONE_NO_SUCH_PARAMETER|0"), QStringLiteral("5"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("names no parameter"));
        c.setData(QStringLiteral("TONE_TONE_LEVEL"), QStringLiteral("5")); // too few fields
        QVERIFY(c.values().isEmpty());
        QCOMPARE(changed.count(), 0);
        settle();
        QCOMPARE(sends(), 0);
    }

    void lockCounting()
    {
        PsDataContainer c(PS::TONE);
        const QString key = QStringLiteral("|TONE_TONE_LEVEL|0");
        QSignalSpy changed(&c, SIGNAL(changed()));
        QVERIFY(c.isLocked());
        c.setData(key, QStringLiteral("10"));
        QVERIFY(!c.existData(key));
        QCOMPARE(changed.count(), 0);
        settle();
        QCOMPARE(sends(), 0);

        // The count is 1 at the start, 2 after lock() and 1 after unlock(), which still locks; the
        // next unlock() makes it 0. A surplus unlock() leaves it at 0 rather than -1, so it cannot
        // cancel a later lock().
        c.lock();
        c.unlock();
        QVERIFY(c.isLocked());
        c.unlock();
        QVERIFY(!c.isLocked());
        c.unlock();
        QCOMPARE(c.lockCount(), 0);

        c.lock();
        c.lock();
        c.lock();
        // The override beats the count: three locks are held, yet the store goes through.
        c.m_lockOverride = true;
        QVERIFY(!c.isLocked());
        c.setData(key, QStringLiteral("10"));
        QCOMPARE(c.getData(key), QStringLiteral("10"));
    }

    void storeSendsAndSignals()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        c.setPsRelationship(PS::User, 7);
        const unsigned int id = toneId("TONE_TONE_LEVEL");
        // The overloaded signals are told apart by their signature strings, which have to match
        // the declared parameter types; a spy on an unknown signature would count nothing.
        QSignalSpy sent(&c,
                        SIGNAL(sent(nuv::lodge::sysex::PS::Category, uint,
                                    nuv::lodge::sysex::BlockNumber, uint)));
        QSignalSpy changed0(&c, SIGNAL(changed()));
        QSignalSpy changedName(&c, SIGNAL(changed(QString)));
        QSignalSpy changedId(&c,
                             SIGNAL(changed(nuv::lodge::sysex::PS::Category, uint,
                                            nuv::lodge::sysex::BlockNumber, uint)));
        QSignalSpy changedKey(&c, SIGNAL(changed(nuv::velk::data::PsDataContainer *, QString)));

        c.setData(QStringLiteral("100"), id, Block {2}, 0, true);
        settle();
        QCOMPARE(sends(), 1);
        QCOMPARE(m_keyboard.parameter(at(PS::TONE, PS::User, 7, {2}, id)).value(0), 100u);
        QCOMPARE(sent.count(), 1);
        QCOMPARE(changed0.count(), 1);
        QCOMPARE(changedName.count(), 1);
        QCOMPARE(changedId.at(0).at(1).toUInt(), id);
        QCOMPARE(changedKey.at(0).at(1).toString(), QStringLiteral("2|TONE_TONE_LEVEL|0"));

        // The same text again: sent again, not announced again.
        c.setData(QStringLiteral("100"), id, Block {2}, 0, true);
        settle();
        QCOMPARE(sends(), 2);
        QCOMPARE(changed0.count(), 1);

        // Without sending: announced, not sent.
        c.setData(QStringLiteral("101"), id, Block {2}, 0, false);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(changed0.count(), 2);

        // Send counter below 0: no send, still announced.
        c.m_sendCounter = -1;
        c.setData(QStringLiteral("102"), id, Block {2}, 0, true);
        QCOMPARE(changed0.count(), 3);
        c.m_sendCounter = 0;
        settle();
        QCOMPARE(sends(), 2);

        // Signal counter above 0: sent, not announced.
        c.m_signalCounter = 1;
        c.setData(QStringLiteral("103"), id, Block {2}, 0, true);
        QCOMPARE(changed0.count(), 3);
        c.m_signalCounter = 0;

        // An empty text where nothing was stored is no change.
        c.setData(QString(), id, Block {3}, 0, false);
        QCOMPARE(changed0.count(), 3);

        // While loading: kept silently.
        c.changeLoadingState(true);
        c.setData(QStringLiteral("104"), id, Block {2}, 0, true);
        c.changeLoadingState(false);
        QCOMPARE(changed0.count(), 3);
        QCOMPARE(c.getData(id, Block {2}, 0), QStringLiteral("104"));
        settle();
        QCOMPARE(sends(), 3);
        // 103 is the last value sent, by the store whose signals were held back; 104 came while
        // loading and reached only the map. That makes three sends: 100, 100 and 103.
        QCOMPARE(m_keyboard.parameter(at(PS::TONE, PS::User, 7, {2}, id)).value(0), 103u);
    }

    void sendsItemValues()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        const unsigned int pan = toneId("TONE_TONE_DSPPAN");
        c.setData(c.getKey(pan, {}, 0), QStringLiteral("post DSP"));
        settle();
        QCOMPARE(m_keyboard.parameter(at(PS::TONE, PS::Work, 0, {}, pan)).value(0), 1u);
        c.setData(c.getKey(pan, {}, 0), QStringLiteral("sideways")); // no item: the default
        settle();
        // The count proves that a second message went out. The value alone would not, if the
        // default happened to be the 1 sent before.
        QCOMPARE(sends(), 2);
        QCOMPARE(m_keyboard.parameter(at(PS::TONE, PS::Work, 0, {}, pan)).value(0),
                 PsGetParameterAttrib(PS::TONE, pan).defaultValue);
    }

    void conversionsAndDefaults()
    {
        PsDataContainer c(PS::TONE);
        const unsigned int pan = toneId("TONE_TONE_DSPPAN");
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        const QString levelKey = c.getKey(level, {}, 0);
        const unsigned int levelDefault = PsGetParameterAttrib(PS::TONE, level).defaultValue;
        QCOMPARE(c.getData(levelKey), QString::number(levelDefault));
        QCOMPARE(c.stringToPsValue(QStringLiteral("-3"), levelKey), levelDefault);
        QCOMPARE(c.stringToPsValue(QStringLiteral("post DSP"), c.getKey(pan, {}, 0)), 1u);
        QCOMPARE(c.psValueToString(PS::TONE, pan, 0, {}, 0), QStringLiteral("pre DSP"));
        // The override lets the locked container store, and the negative send counter keeps the
        // store from going out.
        c.m_lockOverride = true;
        c.m_sendCounter = -1;
        c.setData(c.getKey(pan, {}, 0), QStringLiteral("sideways"));
        // The text is kept as given; the default comes in only when the text is converted to a
        // number.
        QCOMPARE(c.getData(c.getKey(pan, {}, 0)), QStringLiteral("sideways"));
        QCOMPARE(c.getDataAsPsValue(pan, {}, 0), PsGetParameterAttrib(PS::TONE, pan).defaultValue);
        c.clearCompetely(false);
        QCOMPARE(c.getData(levelKey), QString::number(levelDefault));
        // Reading a missing key gives the default without storing it.
        QVERIFY(!c.existData(levelKey));
    }

    void listValueWithoutItemNameIsKept()
    {
        PsDataContainer c(PS::TONE);
        const unsigned int pan = toneId("TONE_TONE_DSPPAN"); // items "pre DSP", "post DSP"
        const QString key = c.getKey(pan, {}, 0);
        // 5 is beyond the two items, yet its text leads back to 5. That text must therefore differ
        // from plain unknown text such as "sideways", which converts to the default.
        QCOMPARE(c.stringToPsValue(c.psValueToString(PS::TONE, key, 5), key), 5u);
        // Numeric items: the value 2 has no item, and "2" is the item of value 1.
        PsDataContainer m(PS::MELODY);
        const unsigned int dco = PS::PsUtility::stringToId(PS::MELODY, "MELODY_DCO_NUMBER");
        const QString dcoKey = m.getKey(dco, {}, 0);
        QCOMPARE(m.psValueToString(PS::MELODY, dcoKey, 1), QStringLiteral("2"));
        // The text made for value 2 cannot be a bare "2", since that converts to 1.
        QCOMPARE(m.stringToPsValue(m.psValueToString(PS::MELODY, dcoKey, 2), dcoKey), 2u);
        QCOMPARE(m.stringToPsValue(QStringLiteral("2"), dcoKey), 1u);
    }

    void readsFromKeyboard()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        const QString key = c.getKey(level, {1}, 0);
        // Stored before the spy exists, so the count below covers the keyboard's answer alone; the
        // false keeps this value from being sent.
        c.setData(QStringLiteral("33"), level, {1}, 0, false);
        m_keyboard.setParameter(at(PS::TONE, PS::Preset, 4, {1}, level), {77});
        QSignalSpy changed(&c, SIGNAL(changed()));
        QVERIFY(c.setDataFromKeyboard(key, PS::Preset, 4));
        QCOMPARE(c.getData(key), QStringLiteral("77"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.memType(), PS::Work); // the request's area is not the container's
        settle();
        QCOMPARE(sends(), 0); // never sent back

        // No answer: the stored value stays and the caller hears of it.
        m_keyboard.setPersistentFault({KeyboardSimulator::Fault::Silence});
        QVERIFY(!c.setDataFromKeyboard(key, PS::Preset, 4));
        QCOMPARE(c.getData(key), QStringLiteral("77"));
        QCOMPARE(changed.count(), 1);
    }

    void wholeMapOperations()
    {
        PsDataContainer c(PS::TONE);
        QSignalSpy changed(&c, SIGNAL(changed()));
        // The container is still locked here: the lock holds back setData(), not assign(). Of two
        // entries with the same key the later one wins, and the whole exchange is announced once.
        c.assign({{QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("1")},
                  {QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("2")}});
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("2"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(c.searchLine(QStringLiteral("LEV")).size(), 1);
        QVERIFY(c.searchLine(QStringLiteral("lev")).isEmpty());
    }

    void plainValueTexts_data()
    {
        QTest::addColumn<unsigned int>("value");
        // 4294967295 is the largest 32-bit unsigned value and would read as -1 if the text were
        // made through a signed int.
        for (const unsigned int value : {0u, 1u, 127u, 255u, 256u, 1000u, 4294967295u})
            QTest::addRow("%u", value) << value;
    }
    // The texts of small values are shared, of others made: both read as the number.
    void plainValueTexts()
    {
        QFETCH(unsigned int, value);
        PsDataContainer c(PS::TONE);
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        const QString text = c.psValueToString(PS::TONE, level, value, {}, 0);
        QCOMPARE(text, QString::number(value));
        QCOMPARE(c.stringToPsValue(text, int(level), {}, 0), value);
    }

    // A drum's base drum starts on its drum's values and a cleared set on its initial ones:
    // a store into one of them shows in that one alone.
    void storeLeavesSharedValuesAlone()
    {
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        PsDataContainer drum(PS::TONE);
        drum.unlock();
        drum.setData(QStringLiteral("5"), level, {}, 0, false);
        // Takes the present values, here the text 5, as the state that clear() goes back to at the
        // end.
        drum.takeValuesAsInitialData();
        PsDataContainer base(PS::TONE);
        base.unlock();
        base.assign(&drum);
        base.setData(QStringLiteral("6"), level, {}, 0, false);
        // A new key as well as a changed one: the drum's map must still hold exactly its one
        // entry.
        base.setData(QStringLiteral("7"), level, {1}, 0, false);
        QCOMPARE(drum.values(), (QMap<QString, QString> {{drum.getKey(level, {}, 0), "5"}}));
        QCOMPARE(base.getData(level, {}, 0), QStringLiteral("6"));
        QCOMPARE(base.getData(level, {1}, 0), QStringLiteral("7"));

        drum.setData(QStringLiteral("8"), level, {}, 0, false);
        QCOMPARE(drum.getData(level, {}, 0), QStringLiteral("8"));
        // 8 was stored after the initial values were taken, so reading 5 shows that the store did
        // not reach them.
        drum.clear(false);
        QCOMPARE(drum.getData(level, {}, 0), QStringLiteral("5"));
    }

    void dumpedDataAnnouncesEveryKey()
    {
        PsDataContainer c(PS::TONE);
        QSignalSpy changedKey(&c, SIGNAL(changed(nuv::velk::data::PsDataContainer *, QString)));
        // The map given has one entry, yet 263 keys are announced, and the first of them is not in
        // the map. The container is locked and takes the data all the same.
        c.setDumpedDataWithChangedSignal(
                {{QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("9")}});
        QCOMPARE(changedKey.count(), 263);
        QCOMPARE(changedKey.first().at(1).toString(),
                 QStringLiteral("0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"));
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("9"));
    }

    void switchesDeviceByName()
    {
        nuv::lodge::midi::DeviceHandler *handler = PsDataContainer::keyComm()->deviceHandler();
        const QString name = KeyboardSimulator::defaultName();
        // With a device already open the call returns true even for made-up names and leaves it
        // open. After close() the names count: a right first name with a wrong second one fails
        // and leaves nothing open.
        QVERIFY(MidiDeviceSwitcher::openByName(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(handler->isOpen());
        MidiDeviceSwitcher::close();
        QVERIFY(!handler->isOpen());
        QVERIFY(!MidiDeviceSwitcher::openByName(name, QStringLiteral("no such port")));
        QVERIFY(!handler->isOpen());
        // Opens the simulator again, because the connection is shared with the other tests.
        QVERIFY(MidiDeviceSwitcher::openByName(name, name));
        QVERIFY(handler->isOpen());
    }

    void about()
    {
        PsDataContainer c(PS::TONE);
        c.setPsRelationship(PS::User, 12);
        // Only a space stands after the colon, as no name was set.
        QCOMPARE(c.about(), QStringLiteral("Tone<User>(12: )"));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstPsDataContainer)
#include "tst_psdatacontainer.moc"
