/*
 * Checks PsAllParameterHandler with a simulated keyboard: the key list drawn from a category's
 * template, the byte image of a container and the way back, and the sends, reads and placement
 * queries that go over the wire. The key list is the yardstick for much of the rest, as sends and
 * requests are compared with it key by key and in order. The tests share one connection, set up
 * once, together with the simulated areas and the bulk receiver. Messages may still be under way
 * when a call returns, so the log is settled and cleared before each test, and again where a
 * test's own setup could add traffic.
 */
#include "BitPlaceCsvHandler.h"
#include "CSourceGenerator.h"
#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorBulk.h"
#include "KeyboardSimulatorSystem.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsItemStringTable.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "VelkSession.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;
namespace comm = nuv::lodge::comm;
using nuv::test::KeyboardSimulator;

namespace {

// Names carry the category prefix, as in TONE_TONE_LEVEL. Looking ids up by name keeps fixed
// parameter numbers out of the tests.
unsigned int idOf(PS::Category category, const char *name)
{
    return PS::PsUtility::stringToId(category, QLatin1String(name));
}

// The keys of the category's parameter messages of one kind, in the order received.
QStringList keysOf(const QList<QByteArray> &messages, nuv::lodge::sysex::Action action,
                   PS::Category category)
{
    using nuv::lodge::sysex::decodeFrom7bit;
    QStringList keys;
    for (const QByteArray &msg : messages) {
        // The last field read is the index at bytes 20 and 21, hence the minimum of 22 bytes. Byte
        // 5 holds the action and byte 6 the category.
        if (msg.size() < 22 || quint8(msg.at(5)) != action || quint8(msg.at(6)) != category)
            continue;
        const unsigned int id = decodeFrom7bit(msg.constData() + 18, 14);
        // Level 0 sits at bytes 16 and 17 and each further level two bytes lower, so a parameter
        // with two block dimensions has level 1 at bytes 14 and 15. Reading just the parameter's
        // own number of levels gives the key the same block part as in makeAllKeyList(), which
        // lets the two lists be compared directly.
        QVector<unsigned short> block;
        // Fourth level first on the wire.
        for (int level = 0; level < PsGetParameterAttrib(category, id).blockDimensions.size();
             ++level)
            block << quint16(decodeFrom7bit(msg.constData() + 16 - 2 * level, 14));
        keys << PsDataContainer::getKey(category, id, block,
                                        decodeFrom7bit(msg.constData() + 20, 14));
    }
    return keys;
}

} // namespace

class TstAllParameter : public QObject
{
    Q_OBJECT
private:
    KeyboardSimulator m_keyboard;
    nuv::test::SimulatedAreas m_areas;
    // Built from references to m_keyboard and m_areas. Being declared after both, it is destroyed
    // before them.
    std::unique_ptr<nuv::test::SimulatedBulkKeyboard> m_bulk;
    // While true, the read hook set in parameterPlacement() works out its answer; otherwise it
    // passes on the stored values.
    bool m_placing = false;

    void settle() { nuv::test::settleVelk(); }
private Q_SLOTS:
    void initTestCase()
    {
        // The connection comes first, then the areas, then the bulk keyboard, which needs both the
        // keyboard and the areas.
        QVERIFY(nuv::test::connectVelk(m_keyboard));
        m_areas.install(m_keyboard);
        m_bulk = std::make_unique<nuv::test::SimulatedBulkKeyboard>(m_keyboard, m_areas);
        PsItemStringTable::s_instance.initialize();
    }
    // No test owns the object behind keyComm(), so it is deleted by hand once the last test has
    // run.
    void cleanupTestCase() { delete PsDataContainer::keyComm(); }
    void init()
    {
        // Settling first lets late messages from the test before reach the log, so that clearing
        // removes them too. In the other order they could turn up in the next test's counts.
        settle();
        m_keyboard.clearLog();
    }

    void keyListFollowsTemplate()
    {
        // A key reads block|name|index. The tone key below has block 0, while the SMF keys have no
        // block and so start with the bar.
        const QStringList tone = PsAllParameterHandler::makeAllKeyList(PS::TONE);
        QCOMPARE(tone.size(), 263);
        QCOMPARE(tone.first(),
                 QStringLiteral("0|TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE|0"));
        // One key per placeholder, in template order.
        const QString text = QString::fromLatin1(CSourceGenerator::getTemplateData(PS::SMF));
        // A placeholder has $$ on both sides, so the number of placeholders is half the number of
        // $$ marks.
        QCOMPARE(PsAllParameterHandler::makeAllKeyList(PS::SMF).size(),
                 text.count(QStringLiteral("$$")) / 2);
        QCOMPARE(PsAllParameterHandler::makeAllKeyList(PS::SMF).last(),
                 QStringLiteral("|SMF_SIZE|0"));
        QVERIFY(PsAllParameterHandler::makeAllKeyList(PS::NO_CATEGORY).isEmpty());

        // Every key names a parameter, and a key written twice would be listed twice:
        // the list has exactly as many keys as the template has placeholders.
        for (PS::Category category : {PS::TONE, PS::DRUM, PS::PATCH, PS::LAYERTONE}) {
            PsDataContainer c(category);
            const QStringList keys = PsAllParameterHandler::makeAllKeyList(category);
            const QString t = QString::fromLatin1(CSourceGenerator::getTemplateData(category));
            QCOMPARE(keys.size(), t.count(QStringLiteral("$$")) / 2);
            PsDataSpecifier s;
            for (const QString &key : keys)
                QVERIFY2(c.extractPsInfoFromKey(key, s), qPrintable(key));
        }
    }

    void imageOfDefaults()
    {
        // Nothing is set on this container, so its image has to be made up of the default values.
        // The size is pinned both as a number and through the size table, so a change in either
        // one shows.
        PsDataContainer c(PS::TONE);
        const QByteArray image = PsAllParameterHandler::psDataToBinary(&c);
        QCOMPARE(image.size(), 416);
        QCOMPARE(int(PsStructSizeHandler::get(PS::TONE)), 416);
        const auto fields = BitPlaceCsvHandler::binaryToPsTable(PS::TONE, image);
        QVERIFY(!fields.isEmpty());
        for (const auto &field : fields) {
            // The placement table may name fields that are not in the key list; those are passed
            // over, and the others must equal the container's default.
            if (PsAllParameterHandler::makeAllKeyList(PS::TONE).contains(field.first))
                QCOMPARE(field.second, c.defaultPsValue(field.first));
        }
    }

    void imageRoundTrip_data()
    {
        QTest::addColumn<int>("categoryNumber");
        QTest::newRow("Tone") << int(PS::TONE);
        QTest::newRow("Drum") << int(PS::DRUM);
        QTest::newRow("Patch") << int(PS::PATCH);
    }
    void imageRoundTrip()
    {
        QFETCH(int, categoryNumber);
        const auto category = PS::Category(categoryNumber);
        // An image of in-range values: every field at its maximum where that is a plain
        // number, else its default.
        PsDataContainer source(category);
        source.unlock();
        // The IPS count at the end of the test covers the setData() calls on this container as
        // well, so with the counter at -1 they must send nothing.
        source.m_sendCounter = -1;
        QHash<QString, unsigned int> expected;
        for (const QString &key : PsAllParameterHandler::makeAllKeyList(category)) {
            PsDataSpecifier s;
            source.extractPsInfoFromKey(key, s);
            const unsigned int top = PsGetParameterAttrib(category, s.id).maximum;
            const QString text = source.psValueToString(category, key, top);
            source.setData(key, text);
            // The expected value is read back from the text and not taken from top, because the
            // text may stand for another number when the maximum is not a plain one.
            expected.insert(key, source.stringToPsValue(text, key));
        }
        const QByteArray image = PsAllParameterHandler::psDataToBinary(&source);
        QCOMPARE(image.size(), int(PsStructSizeHandler::get(category)));

        PsDataContainer target(category);
        target.unlock();
        // The signal is matched by its text at run time, so this signature has to follow the
        // declaration in PsDataContainer. With a mismatch the spy is not connected and its count
        // stays at 0 whatever is sent.
        QSignalSpy sent(&target,
                        SIGNAL(sent(nuv::lodge::sysex::PS::Category, uint,
                                    nuv::lodge::sysex::BlockNumber, uint)));
        PsAllParameterHandler::assignBinaryToPsData(&target, image);
        // An assignment must leave the send counter at 0 and announce no send: loading an image
        // changes the container, not the keyboard.
        QCOMPARE(target.m_sendCounter, 0);
        QCOMPARE(sent.count(), 0);
        QCOMPARE(PsAllParameterHandler::psDataToBinary(&target), image);
        // Keys the placement table lacks are not in the image and come back as defaults.
        const auto placed = BitPlaceCsvHandler::binaryToPsTableHash(category, image);
        // Counts the keys really checked. If the table placed none of them, the loop would skip
        // each one and the test would pass without comparing a value.
        int compared = 0;
        for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
            if (!placed.contains(it.key()))
                continue;
            QVERIFY2(target.getDataAsPsValue(it.key()) == it.value(), qPrintable(it.key()));
            ++compared;
        }
        QVERIFY(compared > 0);
        // Waits for writes still under way, so that a count of 0 means none were sent and not that
        // none have arrived yet.
        settle();
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPS), 0);
    }

    void assignKeepsLockedContainer()
    {
        PsDataContainer c(PS::SMF);
        // The override is raised just long enough to store 7 and dropped again before the
        // assignment, so the image meets a locked container. The stored 7 then shows that the
        // assignment left the value alone.
        c.m_lockOverride = true;
        c.setData(QStringLiteral("|SMF_SIZE|0"), QStringLiteral("7"));
        c.m_lockOverride = false;
        PsAllParameterHandler::assignBinaryToPsData(&c, QByteArray(64, '\0'));
        QCOMPARE(c.getData(QStringLiteral("|SMF_SIZE|0")), QStringLiteral("7"));
    }

    void sendAllPreferentialFirst()
    {
        const unsigned int split = idOf(PS::LAYERTONE, "LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER");
        // Registered parameters go out in a first pass, ahead of the others. The registration
        // lives in a static list and affects each LAYERTONE container until it is cleared at the
        // end of the test.
        PsAllParameterHandler::registerPreferentialParam(qMakePair(PS::LAYERTONE, split));
        PsDataContainer c(PS::LAYERTONE);
        c.setPsRelationship(PS::User, 3);
        PsAllParameterHandler::sendAll(&c);
        settle();
        const QStringList written
                = keysOf(m_keyboard.receivedMessages(), nuv::lodge::sysex::IPS, PS::LAYERTONE);

        const QStringList keys = PsAllParameterHandler::makeAllKeyList(PS::LAYERTONE);
        QStringList first, rest;
        // Splits the key list in two and keeps the template order within each part. Comparing the
        // result with the whole written list also catches a key that is missing, sent twice or
        // sent out of order.
        for (const QString &key : keys)
            (c.extractPsIdFromKey(key) == split ? first : rest).append(key);
        QVERIFY(!first.isEmpty());
        QCOMPARE(written, first + rest);
        // Sent to the container's area with the stored or default values.
        KeyboardSimulator::Address a;
        a.category = PS::LAYERTONE;
        a.memType = PS::User;
        a.psNumber = 3;
        a.id = split;
        QCOMPARE(m_keyboard.parameter(a).value(0),
                 c.getDataAsPsValue(PsDataContainer::getKey(PS::LAYERTONE, split, {0}, 0)));

        // The assignment takes the same first pass.
        PsDataContainer target(PS::LAYERTONE);
        target.unlock();
        // Unlocked so that the image is taken in, and watched through changed(), which gives the
        // order in which the keys are assigned.
        target.m_sendCounter = -1;
        QStringList announced;
        connect(&target, qOverload<PsDataContainer *, QString>(&PsDataContainer::changed), this,
                [&](PsDataContainer *, const QString &key) { announced << key; });
        PsAllParameterHandler::assignBinaryToPsData(
                &target, QByteArray(int(PsStructSizeHandler::get(PS::LAYERTONE)), '\x01'));
        // There must be more announcements than preferential keys, or the loop below would see
        // nothing of the second pass. With n keys in first, announcements 0 to n-1 must carry the
        // split id and those from n on must not.
        QVERIFY(announced.size() > first.size());
        for (int i = 0; i < announced.size(); ++i)
            QCOMPARE(target.extractPsIdFromKey(announced.at(i)) == split, i < first.size());
        // The list outlives this test. Left filled, it would go on putting the split parameter
        // first in later LAYERTONE sends and assignments.
        PsAllParameterHandler::s_preferentialParams.clear();
    }

    void receiveAllReadsEveryKey()
    {
        const QStringList keys = PsAllParameterHandler::makeAllKeyList(PS::SMF);
        const unsigned int size = idOf(PS::SMF, "SMF_SIZE");
        const unsigned int address = idOf(PS::SMF, "SMF_ADDRESS");
        // This value is stored in preset 2, the same area that receiveAll() is asked to read, so
        // finding 123456 in the container shows that it came from there.
        KeyboardSimulator::Address a;
        a.category = PS::SMF;
        a.memType = PS::Preset;
        a.psNumber = 2;
        a.id = address;
        m_keyboard.setParameter(a, {123456});
        // The keyboard never answers for the size.
        m_keyboard.addResponder([size](KeyboardSimulator &, const QByteArray &msg) {
            return msg.size() > 20 && quint8(msg.at(5)) == nuv::lodge::sysex::IPR
                    && quint8(msg.at(6)) == PS::SMF
                    && nuv::lodge::sysex::decodeFrom7bit(msg.constData() + 18, 14) == size;
        });

        PsDataContainer c(PS::SMF);
        c.unlock();
        // Stores a value that the failed read must leave in place. This setData() may itself send
        // a write, so the log is settled and cleared afterwards to keep it out of the counts
        // below.
        c.setData(QStringLiteral("|SMF_SIZE|0"), QStringLiteral("99"));
        settle();
        m_keyboard.clearLog();
        const QStringList failed = PsAllParameterHandler::receiveAll(&c, PS::Preset, 2);
        // The one unanswered key is reported and keeps its 99, while the other value is still
        // read. The request count equals the number of keys, so a failure neither ends the run nor
        // causes a second request, and storing the answers writes nothing back.
        QCOMPARE(failed, QStringList {QStringLiteral("|SMF_SIZE|0")});
        QCOMPARE(c.getData(QStringLiteral("|SMF_SIZE|0")), QStringLiteral("99"));
        QCOMPARE(c.getData(QStringLiteral("|SMF_ADDRESS|0")), QStringLiteral("123456"));
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPR), keys.size());
        QCOMPARE(m_keyboard.receivedCount(nuv::lodge::sysex::IPS), 0);
        // Requests in key-list order.
        const QStringList asked
                = keysOf(m_keyboard.receivedMessages(), nuv::lodge::sysex::IPR, PS::SMF);
        QCOMPARE(asked, keys);
    }

    void bulkSends()
    {
        PsDataContainer tone(PS::TONE);
        tone.m_lockOverride = true;
        tone.m_sendCounter = -1;
        // Gives the tone a value set by hand, while the drum stays at its defaults, so both kinds
        // of container go through the bulk path.
        tone.setData(tone.getKey(idOf(PS::TONE, "TONE_TONE_LEVEL"), {}, 0), QStringLiteral("99"));
        PsDataContainer drum(PS::DRUM);
        const QByteArray toneImage = PsAllParameterHandler::psDataToBinary(&tone);

        QCOMPARE(PsAllParameterHandler::sendAllByBulkDump(&tone, PS::User, 5),
                 comm::CommandErrorCode::NoError);
        QCOMPARE(m_areas.area(PS::TONE, PS::User, 5).data, toneImage);

        // The list form takes sets of different categories in one call, each with its own target
        // area.
        QCOMPARE(PsAllParameterHandler::sendAllByBulkDump(
                         {{&drum, PS::User, 9}, {&tone, PS::User, 1}}),
                 comm::CommandErrorCode::NoError);
        QCOMPARE(m_areas.area(PS::TONE, PS::User, 1).data, toneImage);
        QCOMPARE(m_areas.area(PS::DRUM, PS::User, 9).data,
                 PsAllParameterHandler::psDataToBinary(&drum));
        QCOMPARE(m_areas.area(PS::DRUM, PS::User, 9).data.size(),
                 int(PsStructSizeHandler::get(PS::DRUM)));

        // A set without an image stops the whole send before anything goes out.
        settle();
        m_keyboard.clearLog();
        // With the area removed, hasArea() shows afterwards whether the tone was written after
        // all. The container without an image stands second in the list, so a sender that handled
        // the sets one by one would already have sent the tone.
        m_areas.removeArea(PS::TONE, PS::User, 2);
        PsDataContainer none(PS::NO_CATEGORY);
        QCOMPARE(PsAllParameterHandler::sendAllByBulkDump(
                         {{&tone, PS::User, 2}, {&none, PS::User, 0}}),
                 comm::CommandErrorCode::CommunicationError);
        QCOMPARE(PsAllParameterHandler::sendAllByBulkDump(&none, PS::User, 0),
                 comm::CommandErrorCode::CommunicationError);
        QVERIFY(!m_areas.hasArea(PS::TONE, PS::User, 2));
        QVERIFY(m_keyboard.receivedMessages().isEmpty());
    }

    void checkStringError()
    {
        PsDataContainer c(PS::TONE);
        c.m_lockOverride = true;
        c.m_sendCounter = -1;
        // Pan takes names as values, unlike the level. For such a parameter a text that is not one
        // of its names is reported as a pair of key and text, even when it is a number such as 0.
        const QString pan = c.getKey(idOf(PS::TONE, "TONE_TONE_DSPPAN"), {}, 0);
        const QString level = c.getKey(idOf(PS::TONE, "TONE_TONE_LEVEL"), {}, 0);
        c.setData(level, QStringLiteral("100")); // numeric: never an error
        QVERIFY(PsAllParameterHandler::checkStringError(&c).isEmpty());
        c.setData(pan, QStringLiteral("post DSP"));
        QVERIFY(PsAllParameterHandler::checkStringError(&c).isEmpty());
        c.setData(pan, QStringLiteral("0"));
        const auto errors = PsAllParameterHandler::checkStringError(&c);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0), qMakePair(pan, QStringLiteral("0")));
        c.setData(pan, QStringLiteral("Post DSP")); // names match case-sensitively
        QCOMPARE(PsAllParameterHandler::checkStringError(&c).size(), 1);
    }

    void parameterPlacement()
    {
        const unsigned int placementId = idOf(PS::SYSTEM, "SYSTEM_PARAMETER_BIT_PLACEMENT");
        const unsigned int psId = idOf(PS::SYSTEM, "SYSTEM_PS_ID");
        const unsigned int blockId = idOf(PS::SYSTEM, "SYSTEM_PS_BLOCK");
        // The keyboard answers with the requested id and first block level.
        m_keyboard.setReadHook(
                PS::SYSTEM, placementId,
                [&](const KeyboardSimulator::Address &, QVector<unsigned int> stored) {
                    if (!m_placing)
                        return stored;
                    const auto id = m_keyboard.parameter(KeyboardSimulator::systemAddress(psId));
                    const auto block
                            = m_keyboard.parameter(KeyboardSimulator::systemAddress(blockId));
                    return QVector<unsigned int> {id.value(0) * 100, block.value(0)};
                });
        // The hook captures psId and blockId by reference and uses them only while this flag is
        // set, so the flag must be down again before the test returns.
        m_placing = true;
        const QStringList lines = PsAllParameterHandler::getParameterPlacement(PS::DRAWBAR);
        m_placing = false;
        QCOMPARE(lines.size(), PsAllParameterHandler::makeAllKeyList(PS::DRAWBAR).size());
        const unsigned int position = idOf(PS::DRAWBAR, "DRAWBAR_BAR_POSITION");
        // A line holds the key and the two answered numbers, separated by commas. The third line
        // belongs to block 2, and its last field shows that the block was written anew for each
        // key.
        QCOMPARE(lines.at(0), QStringLiteral("0|DRAWBAR_BAR_POSITION|0,%1,0").arg(position * 100));
        QCOMPARE(lines.at(2).section(QLatin1Char(','), 2), QStringLiteral("2"));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
BRIMLET_TEST_GUILESS_MAIN(TstAllParameter)
#include "tst_allparameter.moc"
