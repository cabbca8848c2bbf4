/*
 * Checks how the area switch classes turn tone numbers and keyboard parameters into memory areas,
 * and which messages they send to change a stage setting. They talk to the keyboard through a
 * static link, which init() points at a FakeKeyboard. A test fills the fake's table, calls an info
 * object, and compares the result or the log of reads, writes, waits and MIDI messages in their
 * order. The link and the current keyboard model are global state, so both are set anew before
 * each test.
 */
#include "AreaSwitchInfo.h"
#include "KeyboardInfo.h"

#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::data;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Answers reads from a table and records everything sent, in order.
class FakeKeyboard : public AreaSwitchKeyboardLink
{
public:
    void sendParameter(PS::Category category, unsigned short id, unsigned int value, unsigned short,
                       unsigned short, const nuv::lodge::sysex::BlockNumber &, PS::MemType) override
    {
        // A write is logged but does not change the table, so a later read still gives the value
        // the test put in.
        log.append(QStringLiteral("set %1/%2=%3").arg(category).arg(id).arg(value));
    }
    // A key missing from the table stands for a failed read: ok becomes false and the value is 0.
    // Callers have to look at ok, as 0 can also be a real value.
    unsigned int receiveParameter(PS::Category category, unsigned short id, unsigned short,
                                  unsigned short, const nuv::lodge::sysex::BlockNumber &block,
                                  PS::MemType memType, bool *ok) override
    {
        const QString key = QStringLiteral("%1/%2").arg(category).arg(id);
        log.append(QStringLiteral("get %1").arg(key));
        lastBlock = block;
        lastMemType = memType;
        *ok = values.contains(key);
        return values.value(key);
    }
    void sendMidiMessage(const QByteArray &message) override
    {
        // Upper case matters to midiOnly(): it tells a message such as "B3 00 70" from the
        // lower-case entry "base".
        log.append(QString::fromLatin1(message.toHex(' ').toUpper()));
    }
    void registerWaitCommand(int milliseconds, int priority) override
    {
        // The wait is logged and not served, so the tests need no real time.
        log.append(QStringLiteral("wait %1/%2").arg(milliseconds).arg(priority));
    }
    bool goToBase() override
    {
        log.append(QStringLiteral("base"));
        return baseReached;
    }
    int currentTimbre(unsigned) override { return timbre; }

    QHash<QString, unsigned> values;
    QStringList log;
    nuv::lodge::sysex::BlockNumber lastBlock;
    PS::MemType lastMemType = PS::NoMemType;
    bool baseReached = true;
    int timbre = -1;
};

// Keeps the entries that begin with an upper-case hex digit; "get", "set", "wait" and "base" begin
// in lower case. front() needs a non-empty entry, so an empty MIDI message must not get into the
// log.
QStringList midiOnly(const QStringList &log)
{
    QStringList midi;
    for (const QString &entry : log) {
        if (entry.front().isDigit() || (entry.front() >= 'A' && entry.front() <= 'F'))
            midi.append(entry);
    }
    return midi;
}

} // namespace

// Needed for these enums to be used as test data columns and fetched again with QFETCH.
Q_DECLARE_METATYPE(PS::MemType)
Q_DECLARE_METATYPE(PS::Category)

class TestAreaSwitchInfo : public QObject
{
    Q_OBJECT

    FakeKeyboard *m_keyboard = nullptr;

private Q_SLOTS:
    void init()
    {
        // Some tests switch to the other model, so the default one is put back here each time.
        KeyboardInfo::sm_nowKeyboard = qorv517Info();
        m_keyboard = new FakeKeyboard;
        AreaSwitchInfo::setKeyboardLink(m_keyboard);
    }

    void cleanup()
    {
        // The link is cleared before the fake is deleted, or the static pointer would be left
        // dangling. The test owns the fake.
        AreaSwitchInfo::setKeyboardLink(nullptr);
        delete m_keyboard;
    }

    void toneListIndices()
    {
        ToneAreaSwitchInfo info;
        info.m_category = PS::DRUM;
        // Drum indices are shifted to the tone number where the preset drums begin: 1111 + 5 =
        // 1116. Melody indices stay as they are.
        QCOMPARE(info.listIndexToArea(5), 1116u);
        info.m_category = PS::MELODY;
        QCOMPARE(info.listIndexToArea(680), 680u);
        info.m_part = 3;
        QCOMPARE(info.psBlock(), QVector<ushort> {3});
        // The list shows melodies here, yet the current tone is read as a PATCH parameter: the
        // block is the part and the id is 228.
        QCOMPARE(info.category(), PS::PATCH);
        QCOMPARE(info.psId(), 228u);
    }

    void toneNumbers_data()
    {
        QTest::addColumn<uint>("toneNum");
        QTest::addColumn<PS::MemType>("memType");
        QTest::addColumn<uint>("area");
        QTest::addColumn<PS::Category>("category");
        QTest::newRow("user hex layer") << 1460u << PS::User << 0u << PS::LAYERTONE;
        QTest::newRow("last preset") << 1169u << PS::Preset << 0u << PS::SYSTEM;
        QTest::newRow("preset drum") << 1111u << PS::Preset << 0u << PS::DRUM;
        QTest::newRow("user drum") << 1790u << PS::User << 0u << PS::DRUM;
        // Areas are counted within a category, so 1460 and 1790 both give area 0. The number 1170
        // follows the last preset directly but gives 668: user melody areas do not start from 0
        // there.
        QTest::newRow("user melody") << 1170u << PS::User << 668u << PS::MELODY;
    }

    void toneNumbers()
    {
        QFETCH(uint, toneNum);
        QFETCH(PS::MemType, memType);
        QFETCH(uint, area);
        QFETCH(PS::Category, category);
        ToneAreaSwitchInfo info;
        PS::MemType gotMemType = PS::NoMemType;
        // 99 is in no row, so a call that leaves the area unset fails the comparison.
        unsigned gotArea = 99;
        info.getMemTypeAndAreaByPsArea(toneNum, &gotMemType, &gotArea);
        QCOMPARE(gotMemType, memType);
        QCOMPARE(gotArea, area);
        PS::Category gotCategory = PS::NO_CATEGORY;
        bool isPreset = false;
        ToneAreaSwitchInfo::toneNumToMemTypeAndArea(toneNum, &gotCategory, &isPreset, &gotArea);
        QCOMPARE(gotCategory, category);
        QCOMPARE(isPreset, memType == PS::Preset);
    }

    void tonePageCategory()
    {
        ToneAreaSwitchInfo info;
        // The position in the array is the timbre: 2 stands for drums, 5 for layer tones, and 6
        // already has no category.
        const PS::Category expected[] = {PS::MELODY, PS::MELODY,    PS::DRUM,       PS::MELODY,
                                         PS::MELODY, PS::LAYERTONE, PS::NO_CATEGORY};
        for (int timbre = 0; timbre <= 6; ++timbre) {
            m_keyboard->timbre = timbre;
            QCOMPARE(info.getPageCategoryFromKeyboard(), expected[timbre]);
        }
        m_keyboard->timbre = -1;
        QCOMPARE(info.getPageCategoryFromKeyboard(), PS::NO_CATEGORY);
    }

    void currentArea()
    {
        ToneAreaSwitchInfo tone;
        tone.m_part = 2;
        PS::MemType memType = PS::NoMemType;
        unsigned area = 0;
        // With an empty table the read fails, which one method reports as -1 and the other as
        // false.
        QCOMPARE(tone.getCurrentAreaFromKeyboard(), -1);
        QVERIFY(!tone.getCurrentMemTypeAndAreaFromKeyboard(&memType, &area));
        m_keyboard->values.insert(QStringLiteral("2/228"), 1460);
        QVERIFY(tone.getCurrentMemTypeAndAreaFromKeyboard(&memType, &area));
        QCOMPARE(memType, PS::User);
        QCOMPARE(area, 0u);
        // The part number travels as the block, and the value is read from the work memory, not
        // from the user memory where the tone is stored.
        QCOMPARE(m_keyboard->lastBlock, nuv::lodge::sysex::BlockNumber {2});
        QCOMPARE(m_keyboard->lastMemType, PS::Work);

        PerformanceAreaSwitchInfo performance;
        m_keyboard->values.insert(QStringLiteral("42/0"), 17);
        QVERIFY(performance.getCurrentMemTypeAndAreaFromKeyboard(&memType, &area));
        // For a performance the value read is the user area itself, with no conversion: 17 stays
        // 17.
        QCOMPARE(qMakePair(memType, area), qMakePair(PS::User, 17u));

        SettingAreaSwitchInfo setting;
        m_keyboard->log.clear();
        QVERIFY(setting.getCurrentMemTypeAndAreaFromKeyboard(&memType, &area));
        QCOMPARE(qMakePair(memType, area), qMakePair(PS::Work, 0u));
        // The setting has one fixed area, so the answer must come without asking the keyboard.
        QVERIFY(m_keyboard->log.isEmpty());
        QVERIFY(!setting.isAreaSwitchable());
    }

    void stageSettingByProgramChange()
    {
        m_keyboard->values.insert(QStringLiteral("42/48"), 0);
        // The low four bits give the MIDI channel: 0x13 leads to 3, hence the status bytes B3 and
        // C3. The argument 5 becomes the program number, sent after the two bank select messages.
        m_keyboard->values.insert(QStringLiteral("42/53"), 0x13);
        PerformanceAreaSwitchInfo info;
        QCOMPARE(info.exeSpecialWay(5), 0);
        QCOMPARE(m_keyboard->log,
                 QStringList({"base", "get 42/48", "get 42/53", "wait 300/3", "B3 00 70",
                              "B3 20 00", "C3 05", "wait 500/3"}));
    }

    void stageSettingByNrpn()
    {
        // The value 1 in 42/48 selects NRPN messages instead of a program change. The argument 7
        // goes out as the low data byte, and the closing pair of 7F deselects the parameter so
        // that later data entry does not change it.
        m_keyboard->values.insert(QStringLiteral("42/48"), 1);
        m_keyboard->values.insert(QStringLiteral("42/53"), 0);
        PerformanceAreaSwitchInfo info;
        QCOMPARE(info.exeSpecialWay(7), 0);
        QCOMPARE(midiOnly(m_keyboard->log),
                 QStringList(
                         {"B0 63 24", "B0 62 00", "B0 06 40", "B0 26 07", "B0 65 7F", "B0 64 7F"}));
    }

    void stageSettingKeepsReceiveFlag()
    {
        KeyboardInfo::sm_nowKeyboard = qorv517v0110Info();
        m_keyboard->values.insert(QStringLiteral("42/48"), 0);
        m_keyboard->values.insert(QStringLiteral("42/53"), 1);
        m_keyboard->values.insert(QStringLiteral("42/72"), 9);
        PerformanceAreaSwitchInfo info;
        QCOMPARE(info.exeSpecialWay(2), 0);
        // Entries 0 to 2 are the base screen and the two usual reads. This model then has its
        // receive flag read and set to 0 before the switch.
        QCOMPARE(m_keyboard->log.mid(3, 2), QStringList({"get 42/72", "set 42/72=0"}));
        // The value read earlier, 9, is put back as the very last step.
        QCOMPARE(m_keyboard->log.last(), QStringLiteral("set 42/72=9"));
    }

    void stageSettingFailures_data()
    {
        QTest::addColumn<bool>("baseReached");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<bool>("v0110");
        QTest::newRow("no base screen") << false << QStringList {"42/48", "42/53"} << false;
        QTest::newRow("no channel") << true << QStringList {"42/48"} << false;
        // The same two values are enough for the other model; this one also needs 42/72, which the
        // table lacks.
        QTest::newRow("no receive flag") << true << QStringList {"42/48", "42/53"} << true;
    }

    void stageSettingFailures()
    {
        QFETCH(bool, baseReached);
        QFETCH(QStringList, known);
        QFETCH(bool, v0110);
        if (v0110)
            KeyboardInfo::sm_nowKeyboard = qorv517v0110Info();
        m_keyboard->baseReached = baseReached;
        for (const QString &key : known)
            m_keyboard->values.insert(key, 0);
        PerformanceAreaSwitchInfo info;
        QCOMPARE(info.exeSpecialWay(5), 1);
        // A failure has to come before anything is changed: no write, no wait and no MIDI message
        // may be in the log.
        for (const QString &entry : m_keyboard->log)
            QVERIFY2(entry == "base" || entry.startsWith("get "), qPrintable(entry));
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestAreaSwitchInfo)
#include "tst_areaswitchinfo.moc"
