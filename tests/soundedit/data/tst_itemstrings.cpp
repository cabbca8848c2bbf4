/*
 * Checks the table that translates between parameter values and the texts shown for them, in both
 * directions. The tests look up lists registered by initialize(), then register their own lists,
 * delegates, built-in lists and lists read from files, and query them again through the same key.
 * The table is a single shared instance and registrations outlive a test, so the tests that
 * register use keys of their own. The settings object that supplies list file paths is installed
 * before the table is initialised.
 */
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include "TestMain.h"

using namespace nuv::velk::data;
namespace PS = nuv::lodge::sysex::PS;
using Key = PsItemStringTable::Key;

// QTest columns and QFETCH pass values through QVariant, so the key type must be known to the
// meta-type system. The macro has to stand outside any namespace and before the first use as a
// column type.
Q_DECLARE_METATYPE(Key)

namespace {
// Looks up the parameter id by name, so that the rows do not depend on numeric ids.
Key key(PS::Category category, const char *name)
{
    return qMakePair(category, PS::PsUtility::stringToId(category, QLatin1String(name)));
}

// The three lists run in parallel: item i has its text, its nominal value and the range of values
// that map to it. A value inside a range, not just its start, must find the text.
class RangeDelegate : public PsItemStringTable::Delegate
{
public:
    QStringList getStringList() const override { return {"low", "high"}; }
    QList<unsigned int> getPsValueList() const override { return {0, 32}; }
    QList<QPair<unsigned int, unsigned int>> getRangedPsValueList() const override
    {
        return {{0, 31}, {32, 63}};
    }
};
} // namespace

class TstItemStrings : public QObject
{
    Q_OBJECT
private:
    PsItemStringTable &table = PsItemStringTable::s_instance;
    QTemporaryDir m_dir;
    // The global settings pointer refers to this member, so cleanupTestCase() resets it before the
    // object goes away.
    Settings m_settings {QString(), false};

private Q_SLOTS:
    void initTestCase()
    {
        Settings::s_current = &m_settings;
        table.initialize();
    }
    void cleanupTestCase() { Settings::s_current = nullptr; }

    // Turning the id back into its name catches a name that does not belong to its category, which
    // a lookup alone could hide. The second check makes sure that a non-empty list is registered
    // under that id.
    void fixedListsNameRealParameters()
    {
        const QList<QPair<PS::Category, const char *>> names = {
                {PS::WAVEPARAM, "WAVEPARAM_WAVE_FORMAT"},
                {PS::SPLIT, "SPLIT_KFF_FILTER_TYPE"},
                {PS::INST, "INST_KFF_FILTER_TYPE"},
                {PS::SPLIT, "SPLIT_TVF_FILTER_TYPE"},
                {PS::INST, "INST_TVF_FILTER_TYPE"},
                {PS::LAYERTONE, "LAYERTONE_LAYERTONE_OSC_FILTER_TYPE"},
                {PS::DRUM, "DRUM_DRUM_INSTRUMENTS_LINE_SELECT"},
                {PS::SPLIT, "SPLIT_WAVE_SPLITS_WAVE_START_TYPE"},
                {PS::INST, "INST_WAVE_START_TYPE"},
                {PS::SPLIT, "SPLIT_WAVE_SPLITS_WAVE_LOOP_TYPE"},
                {PS::INST, "INST_WAVE_LOOP_TYPE"},
                {PS::SPLIT, "SPLIT_WAVE_SPLITS_TVA_ENV_NUMBER"},
                {PS::SPLIT, "SPLIT_WAVE_SPLITS_TVF_ENV_NUMBER"},
                {PS::SPLIT, "SPLIT_WAVE_SPLITS_KFF_ENV_NUMBER"},
                {PS::MELODY, "MELODY_DCO_NUMBER"},
                {PS::WYMELODY, "WYMELODY_DCO_NUMBER"},
                {PS::VERSATILE, "VERSATILE_DCO_NUMBER"},
                {PS::TONE, "TONE_TONE_ACOUSTIC_SIM_HAMMER_TOUCH_TABLE"},
                {PS::TONE, "TONE_TONE_DSPPAN"},
                {PS::TONE, "TONE_TONE_STRETCH_TUNING"},
                {PS::TONE, "TONE_TONE_LINE_SELECT"},
        };
        for (const auto &n : names) {
            const Key k = key(n.first, n.second);
            QCOMPARE(PS::PsUtility::idToString(n.first, k.second), QLatin1String(n.second));
            QVERIFY2(!table.getList(k).isEmpty(), n.second);
        }
    }

    // A list either has explicit values, as with PCM giving 3, or uses the position of the item,
    // as with the second DSP pan item giving 1. Texts must match exactly, including case and
    // blanks. A failed lookup returns 0, which is also a valid value, so callers have to look at
    // the flag.
    void textToValue_data()
    {
        QTest::addColumn<Key>("parameter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("value");
        QTest::newRow("explicit values")
                << key(PS::WAVEPARAM, "WAVEPARAM_WAVE_FORMAT") << "PCM" << true << 3u;
        QTest::newRow("position") << key(PS::TONE, "TONE_TONE_DSPPAN") << "post DSP" << true << 1u;
        QTest::newRow("case matters")
                << key(PS::TONE, "TONE_TONE_DSPPAN") << "Post DSP" << false << 0u;
        QTest::newRow("no trimming")
                << key(PS::TONE, "TONE_TONE_DSPPAN") << "post DSP " << false << 0u;
        // The item text "2" is the second in its list and gives its position 1; it is not parsed
        // as a number.
        QTest::newRow("numeric item") << key(PS::MELODY, "MELODY_DCO_NUMBER") << "2" << true << 1u;
        QTest::newRow("second parameter of a row")
                << key(PS::INST, "INST_TVF_FILTER_TYPE") << "LPF(non-2ndQ)" << true << 4u;
        QTest::newRow("unregistered") << qMakePair(PS::TONE, 9999u) << "x" << false << 0u;
    }
    void textToValue()
    {
        QFETCH(Key, parameter);
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint, value);
        // The flag starts as the opposite of the expected result, so the row fails if psValue()
        // leaves it untouched.
        bool converted = !ok;
        QCOMPARE(table.psValue(parameter, text, &converted), value);
        QCOMPARE(converted, ok);
    }

    void valueToText_data()
    {
        QTest::addColumn<Key>("parameter");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("explicit values")
                << key(PS::WAVEPARAM, "WAVEPARAM_WAVE_FORMAT") << 3u << "PCM";
        QTest::newRow("not a listed value")
                << key(PS::WAVEPARAM, "WAVEPARAM_WAVE_FORMAT") << 0u << "";
        QTest::newRow("position") << key(PS::TONE, "TONE_TONE_LINE_SELECT") << 1u << "DSP";
        QTest::newRow("past the items") << key(PS::TONE, "TONE_TONE_LINE_SELECT") << 2u << "";
        // This value would turn negative in a signed int, so a bounds check that tests only the
        // upper end would let it through.
        QTest::newRow("huge") << key(PS::TONE, "TONE_TONE_LINE_SELECT") << 0x80000000u << "";
        QTest::newRow("stretch") << key(PS::TONE, "TONE_TONE_STRETCH_TUNING") << 7u << "E.Piano2";
        QTest::newRow("drum line")
                << key(PS::DRUM, "DRUM_DRUM_INSTRUMENTS_LINE_SELECT") << 2u << "Common";
    }
    void valueToText()
    {
        QFETCH(Key, parameter);
        QFETCH(uint, value);
        QFETCH(QString, text);
        bool ok = false;
        QCOMPARE(table.psValueToString(parameter, value, &ok), text);
        // An empty expected text marks a row whose lookup must fail, so no row may use an item
        // that is itself empty.
        QCOMPARE(ok, !text.isEmpty());
    }

    // A second assign() replaces the list instead of extending it. An assigned but empty list
    // still counts as registered: the text is then read as a number, and "abc" gives 0 with the
    // flag set to true, unlike an unregistered key.
    void registrations()
    {
        const Key k = qMakePair(PS::SYSTEM, 5000u);
        QVERIFY(!table.isValid(k));
        QVERIFY(table.getList(k).isEmpty());
        table.assign(k, {"a", "b"});
        table.assign(k, {"c"});
        QCOMPARE(table.getList(k), QStringList {"c"});
        table.assign(k, {});
        bool ok = false;
        QCOMPARE(table.psValue(k, QStringLiteral("12"), &ok), 12u);
        QCOMPARE(table.psValue(k, QStringLiteral("abc"), &ok), 0u);
        QVERIFY(ok);
        table.assignDelegate(k, new RangeDelegate);
        // 40 lies within 32 to 63 and so gives the second text, while 64 is one past the last
        // range and fails.
        QCOMPARE(table.psValueToString(k, 40, &ok), QStringLiteral("high"));
        QCOMPARE(table.psValueToString(k, 64, &ok), QString());
        QVERIFY(!ok);
    }

    void builtInLists()
    {
        const Key k = qMakePair(PS::SYSTEM, 5001u);
        table.assignTableList(k);
        const QStringList curves = table.getList(k);
        QCOMPARE(curves.size(), 119);
        QCOMPARE(curves.first(), QStringLiteral("linear_up"));
        QCOMPARE(curves.last(), QStringLiteral("ScaleTune_3vel_Ptune"));
        bool ok = false;
        // Four positions hold the same placeholder text. They keep the later curves at their
        // numbers, so removing one would shift every curve after it.
        for (unsigned int v : {12u, 15u, 103u, 111u})
            QCOMPARE(table.psValueToString(k, v, &ok), QStringLiteral("dummy"));
        // With equal texts the first position wins, so going from 15 to text and back ends at 12.
        QCOMPARE(table.psValue(k, QStringLiteral("dummy"), &ok), 12u);

        table.assignLfoWaveList(k);
        QCOMPARE(table.getPsValueList(k), QList<unsigned int>({0, 1, 2, 3, 4, 5, 6}));
        QCOMPARE(table.psValueToString(k, 4, &ok), QStringLiteral("Puls_1:3"));
        // Seven waves use the values 0 to 6, so 7 is the first invalid one; only the flag matters
        // here.
        table.psValueToString(k, 7, &ok);
        QVERIFY(!ok);

        table.assignFilterTableList(k);
        QCOMPARE(table.getList(k).size(), 9);
        QCOMPARE(table.getList(k).last(), QStringLiteral("table9"));
        // Every list in this test goes to the same key and replaces the one before it. The stretch
        // tune list cannot be read here, so the error text is its only item.
        table.assignStretchTuneList(k);
        QCOMPARE(table.getList(k), QStringList {"/ERROR"});
    }

    // An unreadable file gives a list with one error item, not an empty list. Blank lines are kept
    // because the position of a line is its value, the carriage returns are removed, and the final
    // line break adds no item.
    void listFromFile()
    {
        QCOMPARE(PsItemStringTable::loadStringListFromFile(m_dir.filePath("none.lst")),
                 QStringList {"/ERROR"});
        QFile file(m_dir.filePath(QStringLiteral("three.lst")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a\r\n\r\nb\r\n");
        // Closing flushes the buffered text, which must be on disk before the loader opens the
        // file by name.
        file.close();
        QCOMPARE(PsItemStringTable::loadStringListFromFile(file.fileName()),
                 QStringList({"a", "", "b"}));
    }

    void psNameLists()
    {
        // Writes a list file and returns its path; the QFile closes as it goes out of scope, so
        // the text can be read afterwards.
        auto writeList = [&](const QString &name, const QByteArray &text) {
            QFile f(m_dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(text);
            return f.fileName();
        };
        m_settings.m_values[Settings::generatePsDataKey(PS::TONE, Settings::PsDataType::PresetList)]
                = writeList(QStringLiteral("PresetTone.lst"), "Piano\nOrgan\n");
        m_settings.m_values[Settings::generatePsDataKey(PS::DSP, Settings::PsDataType::PresetList)]
                = writeList(QStringLiteral("PresetDsp.lst"), "Hall\nRoom\nPlate\n");
        const Key k = qMakePair(PS::SYSTEM, 5002u);
        // The lists are joined in the order of the categories, and each name gets its category's
        // extension. Values start again at 0 for each category, giving 0, 1 for the tones and 0,
        // 1, 2 for the DSPs, so a value alone does not identify an item.
        table.assignMultiPsList(k, QList<PS::Category> {PS::TONE, PS::DSP});
        QCOMPARE(table.getList(k),
                 QStringList({"Piano.tone", "Organ.tone", "Hall.dsp", "Room.dsp", "Plate.dsp"}));
        QCOMPARE(table.getPsValueList(k), QList<unsigned int>({0, 1, 0, 1, 2}));
        // A list that cannot be read still registers, with "/ERROR" appended.
        QCOMPARE(PsItemStringTable::getUserPsList(PS::TONE).names, QStringList {"/ERROR"});
    }
};

BRIMLET_TEST_GUILESS_MAIN(TstItemStrings)
#include "tst_itemstrings.moc"
