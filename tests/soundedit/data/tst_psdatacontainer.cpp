#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;
using Block = QVector<unsigned short>;

namespace {

// Stands in for the keyboard: records every send and answers reads from a table.
class RecordingLink : public PS::PsKeyboardLink
{
public:
    struct Send
    {
        PS::Category category;
        unsigned short id;
        unsigned int value;
        unsigned short index;
        unsigned short number;
        Block block;
        PS::MemType memType;
    };
    void sendParameter(PS::Category category, unsigned short id, unsigned int value,
                       unsigned short index, unsigned short number, const Block &block,
                       PS::MemType memType) override
    {
        sends.append({category, id, value, index, number, block, memType});
    }
    unsigned int receiveParameter(PS::Category, unsigned short id, unsigned short, unsigned short,
                                  const Block &, PS::MemType, bool *ok) override
    {
        const bool has = answers.contains(id);
        if (ok)
            *ok = has;
        return answers.value(id);
    }
    QList<Send> sends;
    QHash<unsigned short, unsigned int> answers;
};

unsigned int toneId(const char *name)
{
    return PS::PsUtility::stringToId(PS::TONE, QLatin1String(name));
}

} // namespace

class TstPsDataContainer : public QObject
{
    Q_OBJECT
private:
    RecordingLink m_link;

private Q_SLOTS:
    void initTestCase()
    {
        PS::PsUtility::setKeyboardLink(&m_link);
        PsItemStringTable::s_instance.initialize();
    }
    void cleanupTestCase() { PS::PsUtility::setKeyboardLink(nullptr); }
    void init() { m_link.sends.clear(); }

    void buildsKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Block>("block");
        QTest::addColumn<uint>("index");
        QTest::addColumn<QString>("key");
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
        QTest::newRow("stops at non-number") << "2:x:4|TONE_TONE_LEVEL|0" << Block {2} << 0u;
        QTest::newRow("empty part stops") << "2::4|TONE_TONE_LEVEL|0" << Block {2} << 0u;
        QTest::newRow("low 16 bits") << "70000|TONE_TONE_LEVEL|0" << Block {4464} << 0u;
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
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("names no parameter"));
        c.setData(QStringLiteral("|TONE_NO_SUCH_PARAMETER|0"), QStringLiteral("5"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("names no parameter"));
        c.setData(QStringLiteral("TONE_TONE_LEVEL"), QStringLiteral("5")); // too few fields
        QVERIFY(c.values().isEmpty());
        QVERIFY(m_link.sends.isEmpty());
        QCOMPARE(changed.count(), 0);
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
        QVERIFY(m_link.sends.isEmpty());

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
        QCOMPARE(m_link.sends.size(), 1);
        QCOMPARE(m_link.sends.at(0).id, id);
        QCOMPARE(m_link.sends.at(0).value, 100u);
        QCOMPARE(m_link.sends.at(0).number, 7);
        QCOMPARE(m_link.sends.at(0).memType, PS::User);
        QCOMPARE(m_link.sends.at(0).block, Block {2});
        QCOMPARE(sent.count(), 1);
        QCOMPARE(changed0.count(), 1);
        QCOMPARE(changedName.count(), 1);
        QCOMPARE(changedId.at(0).at(1).toUInt(), id);
        QCOMPARE(changedKey.at(0).at(1).toString(), QStringLiteral("2|TONE_TONE_LEVEL|0"));

        // The same text again: sent again, not announced again.
        c.setData(QStringLiteral("100"), id, Block {2}, 0, true);
        QCOMPARE(m_link.sends.size(), 2);
        QCOMPARE(changed0.count(), 1);

        // Without sending: announced, not sent.
        c.setData(QStringLiteral("101"), id, Block {2}, 0, false);
        QCOMPARE(m_link.sends.size(), 2);
        QCOMPARE(sent.count(), 2);
        QCOMPARE(changed0.count(), 2);

        // Send counter below 0: no send, still announced.
        c.m_sendCounter = -1;
        c.setData(QStringLiteral("102"), id, Block {2}, 0, true);
        QCOMPARE(m_link.sends.size(), 2);
        QCOMPARE(changed0.count(), 3);
        c.m_sendCounter = 0;

        // Signal counter above 0: sent, not announced.
        c.m_signalCounter = 1;
        c.setData(QStringLiteral("103"), id, Block {2}, 0, true);
        QCOMPARE(m_link.sends.size(), 3);
        QCOMPARE(changed0.count(), 3);
        c.m_signalCounter = 0;

        // An empty text where nothing was stored is no change.
        c.setData(QString(), id, Block {3}, 0, false);
        QCOMPARE(changed0.count(), 3);

        // While loading: kept silently.
        c.changeLoadingState(true);
        c.setData(QStringLiteral("104"), id, Block {2}, 0, true);
        c.changeLoadingState(false);
        QCOMPARE(m_link.sends.size(), 3);
        QCOMPARE(changed0.count(), 3);
        QCOMPARE(c.getData(id, Block {2}, 0), QStringLiteral("104"));
    }

    void conversionsAndDefaults()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        const unsigned int pan = toneId("TONE_TONE_DSPPAN");
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        const QString levelKey = c.getKey(level, {}, 0);
        const unsigned int levelDefault = PsGetParameterAttrib(PS::TONE, level).defaultValue;
        QCOMPARE(c.getData(levelKey), QString::number(levelDefault));
        QCOMPARE(c.stringToPsValue(QStringLiteral("-3"), levelKey), levelDefault);
        QCOMPARE(c.stringToPsValue(QStringLiteral("post DSP"), c.getKey(pan, {}, 0)), 1u);
        QCOMPARE(c.psValueToString(PS::TONE, pan, 0, {}, 0), QStringLiteral("pre DSP"));
        // A text that is neither item nor number is kept, but converts to the default.
        c.setData(c.getKey(pan, {}, 0), QStringLiteral("sideways"));
        QCOMPARE(c.getData(c.getKey(pan, {}, 0)), QStringLiteral("sideways"));
        QCOMPARE(c.getDataAsPsValue(pan, {}, 0), PsGetParameterAttrib(PS::TONE, pan).defaultValue);
        c.clearCompetely(false);
        QCOMPARE(c.getData(levelKey), QString::number(levelDefault));
        QVERIFY(!c.existData(levelKey));
    }

    void listValueWithoutItemNameIsKept()
    {
        PsDataContainer c(PS::TONE);
        const unsigned int pan = toneId("TONE_TONE_DSPPAN"); // items "pre DSP", "post DSP"
        const QString key = c.getKey(pan, {}, 0);
        QCOMPARE(c.stringToPsValue(c.psValueToString(PS::TONE, key, 5), key), 5u);
        // Numeric items: the value 2 has no item, and "2" is the item of value 1.
        PsDataContainer m(PS::MELODY);
        const unsigned int dco = PS::PsUtility::stringToId(PS::MELODY, "MELODY_DCO_NUMBER");
        const QString dcoKey = m.getKey(dco, {}, 0);
        QCOMPARE(m.psValueToString(PS::MELODY, dcoKey, 1), QStringLiteral("2"));
        QCOMPARE(m.stringToPsValue(m.psValueToString(PS::MELODY, dcoKey, 2), dcoKey), 2u);
        QCOMPARE(m.stringToPsValue(QStringLiteral("2"), dcoKey), 1u);
    }

    void readsFromKeyboard()
    {
        PsDataContainer c(PS::TONE);
        c.unlock();
        const unsigned int level = toneId("TONE_TONE_LEVEL");
        const QString key = c.getKey(level, {}, 0);
        c.setData(QStringLiteral("33"), level, {}, 0, false);
        m_link.answers.clear();
        QSignalSpy changed(&c, SIGNAL(changed()));
        QVERIFY(!c.setDataFromKeyboard(key, PS::Preset, 4));
        QCOMPARE(c.getData(key), QStringLiteral("33"));
        QCOMPARE(changed.count(), 0);

        m_link.answers.insert(level, 77);
        QVERIFY(c.setDataFromKeyboard(key, PS::Preset, 4));
        QCOMPARE(c.getData(key), QStringLiteral("77"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_link.sends.isEmpty());
        QCOMPARE(c.memType(), PS::Work); // the request's area is not the container's
    }

    void wholeMapOperations()
    {
        PsDataContainer c(PS::TONE);
        QSignalSpy changed(&c, SIGNAL(changed()));
        c.assign({{QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("1")},
                  {QStringLiteral("|TONE_TONE_LEVEL|0"), QStringLiteral("2")}});
        QCOMPARE(c.getData(QStringLiteral("|TONE_TONE_LEVEL|0")), QStringLiteral("2"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(m_link.sends.isEmpty());
        QCOMPARE(c.searchLine(QStringLiteral("LEV")).size(), 1);
        QVERIFY(c.searchLine(QStringLiteral("lev")).isEmpty());
    }

    void about()
    {
        PsDataContainer c(PS::TONE);
        c.setPsRelationship(PS::User, 12);
        QCOMPARE(c.about(), QStringLiteral("Tone<User>(12: )"));
    }
};

QTEST_GUILESS_MAIN(TstPsDataContainer)
#include "tst_psdatacontainer.moc"
