/*
 * Pins the parameter attribute tables as data: their sizes, ranges, block dimensions and a
 * selection of complete records. allTables() pairs each table with its category and feeds the
 * sweeps over the whole catalogue, while recordText() turns a record into one line that serves
 * both comparison and failure messages. The lookup function and the key functions of PsUtility are
 * held against the same tables, so ids, keys and records have to change together. A deliberate
 * table edit therefore usually means new numbers in several places here: record counts, block
 * lists, the totals and the sampled records.
 */
#include "ParameterAttrib.h"
#include "PsUtility.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <QtTest>

#include <climits>
#include <iterator>
#include "TestMain.h"

using namespace nuv::lodge::sysex;
using PS::ParameterAttrib;

namespace {

// Non-owning view of one attribute table. Valid ids run from 0 to count - 1 and are used directly
// as the index into records.
struct Table
{
    PS::Category category;
    const char *key;
    const ParameterAttrib *records;
    int count;
};

// Takes the length from the array itself, so no count is kept by hand, and turns the category's
// name into the text used for row names and messages. The entry for the category that is itself
// called TABLE works because a function-like macro expands only where a parenthesis follows its
// name.
#define TABLE(category, table)                                                                     \
    Table                                                                                          \
    {                                                                                              \
        PS::category, #category, table, int(std::size(table))                                      \
    }

const QVector<Table> &allTables()
{
    // Built on the first call and kept until the program ends, so the pointers that tableOf()
    // returns into it stay valid.
    static const QVector<Table> tables = {
            TABLE(SYSTEM, PsSystemParameterAttribTable),
            TABLE(SETUP, PsSetupParameterAttribTable),
            TABLE(PATCH, PsPatchParameterAttribTable),
            TABLE(TONE, PsToneParameterAttribTable),
            TABLE(PIANO, PsPianoParameterAttribTable),
            TABLE(MELODY, PsMelodyParameterAttribTable),
            TABLE(DRUM, PsDrumParameterAttribTable),
            TABLE(WYPIANO, PsWYPianoParameterAttribTable),
            TABLE(WYMELODY, PsWYMelodyParameterAttribTable),
            TABLE(LAYERTONE, PsLayerToneParameterAttribTable),
            TABLE(VERSATILE, PsVersatileParameterAttribTable),
            TABLE(DRAWBAR, PsDrawbarParameterAttribTable),
            TABLE(SPLIT, PsSplitParameterAttribTable),
            TABLE(INST, PsInstParameterAttribTable),
            TABLE(WAVEPARAM, PsWaveParamParameterAttribTable),
            TABLE(WAVEDATA, PsWaveDataParameterAttribTable),
            TABLE(DSP, PsDspParameterAttribTable),
            TABLE(KEYSCANNER, PsKeyscannerParameterAttribTable),
            TABLE(SCALETUNE, PsScaleTuneParameterAttribTable),
            TABLE(STRETCHTUNE, PsStretchTuneParameterAttribTable),
            TABLE(EXTTBL, PsExtTblParameterAttribTable),
            TABLE(TABLE, PsTableParameterAttribTable),
            TABLE(TONESTRETCHTUNE, PsToneStretchTuneParameterAttribTable),
            TABLE(SMF, PsSMFParameterAttribTable),
            TABLE(ARPEGGIODIR, PsArpeggioDirParameterAttribTable),
            TABLE(PHRASEDIR, PsPhraseDirParameterAttribTable),
            TABLE(SONGDIR, PsSongDirParameterAttribTable),
            TABLE(LCDCONTROLLER, PsLcdControllerParameterAttribTable),
            TABLE(SPEC, PsSpecParameterAttribTable),
            TABLE(RESONATOR, PsResonatorParameterAttribTable),
            TABLE(ARTICULATIONLFO, PsArticulationLfoParameterAttribTable),
            TABLE(TONESETTING, PsToneSettingParameterAttribTable),
            TABLE(DEVELOPMENT, PsDevelopmentParameterAttribTable),
    };
    return tables;
}

#undef TABLE

// Takes an int because the test columns carry categories as int. The result is null for a category
// without a table: test bodies check it with QVERIFY, while the _data functions dereference it at
// once and so may name listed categories only.
const Table *tableOf(int category)
{
    for (const Table &t : allTables())
        if (t.category == category)
            return &t;
    return nullptr;
}

// Writes the counts outermost first, such as {2, 6, 4}, and {} for a record that repeats in no
// block. The expected strings of the block and record tests rely on this exact spacing.
QString blocksText(const PS::BlockDimensions &blocks)
{
    QStringList parts;
    for (unsigned short count : blocks)
        parts << QString::number(count);
    return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString recordText(const ParameterAttrib &r)
{
    // Each arg() call fills the lowest marker still open, so the calls must stay in the order of
    // the numbers. The blocks have to remain last, because patchCopiesMatchTheirSources() cuts the
    // text at its final brace to put in a longer list.
    return QStringLiteral("%1 x %2 bits, %3..%4, default %5, offset %6, blocks %7")
            .arg(r.elementCount)
            .arg(r.bitWidth)
            .arg(r.minimum)
            .arg(r.maximum)
            .arg(r.defaultValue)
            .arg(r.displayOffset)
            .arg(blocksText(r.blockDimensions));
}

// Recognises the filler that keeps ids without a key in place inside a table. It has one element
// and a maximum of 1, but a width of 0, so it holds no value bits.
bool isUnkeyedRecord(const ParameterAttrib &r)
{
    return r.elementCount == 1 && r.bitWidth == 0 && r.minimum == 0 && r.maximum == 1
            && r.defaultValue == 0 && r.displayOffset == 0 && r.blockDimensions.isEmpty();
}

// Recognises the answer for a category that has no table. Its element count and maximum are 0
// where the filler record has 1, so no record can pass both tests.
bool isZeroRecord(const ParameterAttrib &r)
{
    return r.elementCount == 0 && r.bitWidth == 0 && r.minimum == 0 && r.maximum == 0
            && r.defaultValue == 0 && r.displayOffset == 0 && r.blockDimensions.isEmpty();
}

unsigned int widest(unsigned short bitWidth)
{
    // Shifting a 32-bit value by 32 is undefined in C++, so full width is handled apart. Otherwise
    // 7 bits give 128 - 1 = 127, and 0 bits give 0.
    return bitWidth >= 32 ? 0xFFFFFFFFu : (1u << bitWidth) - 1;
}

// Ids without a key, as closed ranges.
using IdRanges = QVector<QPair<int, int>>;

} // namespace

// QtTest calls each slot whose name ends in _data to fill the rows, then runs its partner once per
// row. The slots keep nothing in the object, so any of them can be run alone.
class TestParameterAttrib : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordCounts_data();
    void recordCounts();
    void lookupReadsTheTable();
    void idPastTheTableGivesTheUnkeyedRecord();
    void categoryWithoutTable_data();
    void categoryWithoutTable();
    void rangesHoldTheirDefaultAndOffset();
    void maximumFitsTheWidth();
    void blockDimensions_data();
    void blockDimensions();
    void widthZeroMarksExactlyTheKeylessIds();
    void blocksFollowTheKeyGroups();
    void patchCopiesMatchTheirSources_data();
    void patchCopiesMatchTheirSources();
    void patchDisplayOffsetsAndElementCounts();
    void records_data();
    void records();
    void displayOffsetShowsSignedValues();
};

void TestParameterAttrib::recordCounts_data()
{
    // The count includes the ids without a key, since these still take up a record; the third
    // column lists them.
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("count");
    QTest::addColumn<IdRanges>("unkeyed");

    using Ranges = IdRanges;
    // The ranges hold 8 + 25 + 51 = 84 ids, which leaves 124 of the 208 records with a key. The
    // sum of such gaps returns in blocksFollowTheKeyGroups().
    QTest::newRow("SYSTEM") << int(PS::SYSTEM) << 208 << Ranges {{8, 15}, {23, 47}, {77, 127}};
    QTest::newRow("SETUP") << int(PS::SETUP) << 32 << Ranges {{0, 15}};
    QTest::newRow("PATCH") << int(PS::PATCH) << 854
                           << Ranges {{12, 79},   {87, 95},   {107, 127}, {135, 159},
                                      {170, 191}, {201, 223}, {325, 599}};
    // Categories whose ids all have a key, so their rows get an empty list of ranges and each
    // record must have a real width.
    const QVector<QPair<PS::Category, int>> fullyKeyed = {
            {PS::TONE, 107},
            {PS::PIANO, 30},
            {PS::MELODY, 28},
            {PS::DRUM, 55},
            {PS::WYPIANO, 34},
            {PS::WYMELODY, 33},
            {PS::LAYERTONE, 69},
            {PS::VERSATILE, 33},
            {PS::DRAWBAR, 12},
            {PS::SPLIT, 49},
            {PS::INST, 31},
            {PS::WAVEPARAM, 21},
            {PS::WAVEDATA, 2},
            {PS::DSP, 5},
            {PS::KEYSCANNER, 28},
            {PS::SCALETUNE, 2},
            {PS::STRETCHTUNE, 1},
            {PS::EXTTBL, 1},
            {PS::TABLE, 1},
            {PS::TONESTRETCHTUNE, 1},
            {PS::SMF, 3},
            {PS::ARPEGGIODIR, 3},
            {PS::PHRASEDIR, 3},
            {PS::SONGDIR, 3},
            {PS::LCDCONTROLLER, 2},
            {PS::RESONATOR, 21},
            {PS::ARTICULATIONLFO, 6},
            {PS::TONESETTING, 14},
            {PS::DEVELOPMENT, 2},
    };
    for (const auto &entry : fullyKeyed)
        QTest::newRow(tableOf(entry.first)->key) << int(entry.first) << entry.second << Ranges {};
    QTest::newRow("SPEC") << int(PS::SPEC) << 82 << Ranges {{59, 63}};
}

void TestParameterAttrib::recordCounts()
{
    QFETCH(int, category);
    QFETCH(int, count);
    QFETCH(IdRanges, unkeyed);

    const Table *it = tableOf(category);
    QVERIFY(it);
    // Must hold before the loop below, which indexes the records up to the expected count rather
    // than the table's own.
    QCOMPARE(it->count, count);

    // Both ends of a range belong to it: {0, 15} of SETUP yields 16 ids, and 16 is the first with
    // a key.
    QSet<int> unkeyedIds;
    for (const auto &range : unkeyed)
        for (int id = range.first; id <= range.second; ++id)
            unkeyedIds.insert(id);

    // A width of 0 marks exactly the ids without a key.
    for (int id = 0; id < count; ++id) {
        const ParameterAttrib &r = it->records[id];
        if (unkeyedIds.contains(id)) {
            // A gap must match the filler in each field, not just in its width, so a half-filled
            // record cannot pass for an unused id.
            QVERIFY2(isUnkeyedRecord(r), qPrintable(QString::number(id) + ": " + recordText(r)));
        } else {
            QVERIFY2(r.bitWidth >= 1 && r.bitWidth <= 32 && r.elementCount >= 1,
                     qPrintable(QString::number(id) + ": " + recordText(r)));
        }
    }
}

// Compares addresses instead of contents. Many records are equal in value, so an equal copy or a
// neighbouring record would slip through a comparison by value.
void TestParameterAttrib::lookupReadsTheTable()
{
    int total = 0;
    for (const Table &t : allTables()) {
        for (int id = 0; id < t.count; ++id)
            QCOMPARE(&PsGetParameterAttrib(t.category, unsigned(id)), &t.records[id]);
        total += t.count;
    }
    // Fixed totals catch a table dropped from or added to the list, which the loop above could not
    // notice.
    QCOMPARE(allTables().size(), 33);
    QCOMPARE(total, 1776);
}

void TestParameterAttrib::idPastTheTableGivesTheUnkeyedRecord()
{
    // The reply decoder takes the id from the keyboard's message: no id may read past a
    // table, and the answer carries no value bits.
    for (const Table &t : allTables()) {
        // The first id past the end catches a bound that is off by one, and the largest unsigned
        // value catches a conversion to int, where it would become -1 and pass a plain upper
        // limit.
        for (unsigned int id : {unsigned(t.count), unsigned(t.count) + 1, 0x3FFFu, 0xFFFFFFFFu}) {
            const ParameterAttrib &r = PsGetParameterAttrib(t.category, id);
            QVERIFY2(isUnkeyedRecord(r), t.key);
            // The patch table has 854 records, so 854 is its first id past the end. Equal
            // addresses show that the categories share one filler record instead of each having
            // its own.
            QCOMPARE(&r, &PsGetParameterAttrib(PS::PATCH, 854));
        }
    }
}

void TestParameterAttrib::categoryWithoutTable_data()
{
    QTest::addColumn<int>("category");
    // The rows mix small numbers with the limits of int. Negative values matter because a check
    // against an upper limit alone would let them through.
    for (int value : {23, 32, 37, 39, 41, 43, 47, 51, 63, 65, 66, 127, 128, INT_MAX, -1, INT_MIN})
        QTest::newRow(qPrintable(QString::number(value))) << value;
}

// Demands one shared all-zero record whatever the id is. The id 853 would be valid for PATCH, so a
// lookup that ignored the category and fell back to some table would fail here.
void TestParameterAttrib::categoryWithoutTable()
{
    QFETCH(int, category);
    const ParameterAttrib &zero = PsGetParameterAttrib(PS::NO_CATEGORY, 0);
    QVERIFY(isZeroRecord(zero));
    for (unsigned int id : {0u, 1u, 12u, 853u, 0xFFFFFFFFu})
        QCOMPARE(&PsGetParameterAttrib(category, id), &zero);
    // The zero record must lie outside the tables, so that its address alone tells a missing
    // category from a real record.
    for (const Table &t : allTables())
        QVERIFY(&zero < t.records || &zero >= t.records + t.count);
}

// Checks each record for minimum <= default <= maximum. PATCH 230, for example, has 40..88 with
// both default and offset at 64. Filler records are included and pass with a default of 0 in 0..1.
void TestParameterAttrib::rangesHoldTheirDefaultAndOffset()
{
    for (const Table &t : allTables()) {
        for (int id = 0; id < t.count; ++id) {
            const ParameterAttrib &r = t.records[id];
            // Built for each record before the checks, so that a failure names the table, the id
            // and the full record.
            const QByteArray where = QByteArray(t.key) + ' ' + QByteArray::number(id) + ": "
                    + recordText(r).toUtf8();
            QVERIFY2(r.minimum <= r.defaultValue && r.defaultValue <= r.maximum, where);
            // An offset of 0 means that the value is shown as stored, so it need not lie in the
            // range. PATCH 282 runs from 20 to 255 with offset 0 and would fail without this
            // exception.
            QVERIFY2(r.displayOffset == 0
                             || (r.minimum <= r.displayOffset && r.displayOffset <= r.maximum),
                     where);
        }
    }
}

// Collects the records whose maximum needs more bits than their width has, and compares them with
// a fixed list of exceptions.
void TestParameterAttrib::maximumFitsTheWidth()
{
    // The keyboard's own records; such a value loses its high bits on the wire.
    const QSet<QPair<int, int>> knownWiderMaxima = {
            {PS::SYSTEM, 182}, // SYSTEM_MAX_PS_NUMBER: 14 bits, maximum 65535
            {PS::SYSTEM, 195}, // SYSTEM_UIM_MODE: 7 bits, maximum 255
            {PS::SYSTEM, 197}, // SYSTEM_UIM_SELECTED_MODE_STATE: 7 bits, maximum 255
            {PS::SPLIT, 44}, // SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE: 10 bits, maximum 16383
            {PS::INST, 26}, // INST_KFF_ENV_STEP_RATE_GAIN_RATE: 10 bits, maximum 16383
    };

    QSet<QPair<int, int>> wider;
    for (const Table &t : allTables()) {
        for (int id = 0; id < t.count; ++id) {
            const ParameterAttrib &r = t.records[id];
            // Width 0 is left out because the filler has a maximum of 1 while widest(0) is 0,
            // which would report each gap. For SPLIT 44 the test reads 16383 > 1023, so that
            // record is collected.
            if (r.bitWidth != 0 && r.maximum > widest(r.bitWidth))
                wider.insert({t.category, id});
        }
    }
    // Comparing whole sets works in both directions: a new record that is too wide fails, and so
    // does a listed exception that no longer applies.
    QCOMPARE(wider, knownWiderMaxima);
}

void TestParameterAttrib::blockDimensions_data()
{
    QTest::addColumn<int>("category");
    // Each distinct list with the number of records that carry it.
    QTest::addColumn<QString>("lists");

    // The lists stand in text order, not in numeric order, because the test body builds them from
    // a sorted map of strings. A comma and a digit both sort before a closing brace, so {128, 16}
    // comes before {128} and {48} before {4}.
    const QVector<QPair<PS::Category, QString>> rows = {
            {PS::PATCH,
             "{128, 16} x 6; {128, 3} x 2; {128} x 27; {2, 2} x 9; {2, 6, 4} x 2; {2, 6, 7} x 4; "
             "{2, 6} x 39; {2} x 37; {4, 200} x 1; {4, 2} x 9; {4, 3} x 4; {4, 7} x 12; "
             "{48} x 26; {4} x 129; {6, 2} x 9"},
            {PS::TONE, "{3} x 4; {7} x 12"},
            {PS::PIANO, "{2, 128, 4} x 4; {2} x 7"},
            {PS::MELODY, "{8} x 5"},
            {PS::DRUM, "{128, 16} x 6; {128, 3} x 2; {128} x 27"},
            {PS::WYPIANO, "{2, 128, 8} x 6; {2} x 5"},
            {PS::WYMELODY, "{8, 4} x 8; {8} x 2"},
            {PS::LAYERTONE, "{6, 4} x 2; {6, 7} x 4; {6} x 39"},
            {PS::VERSATILE, "{24} x 12"},
            {PS::DRAWBAR, "{9} x 1"},
            {PS::SPLIT, "{16} x 11; {3} x 2; {4, 7} x 6; {4} x 3"},
            {PS::INST, "{1, 7} x 6; {1} x 3; {3} x 2"},
            {PS::WAVEPARAM, "{2} x 10; {4} x 6"},
            {PS::KEYSCANNER, "{4} x 10; {8} x 2"},
            {PS::STRETCHTUNE, "{2, 4} x 1"},
            {PS::EXTTBL, "{256} x 1"},
            {PS::RESONATOR, "{4} x 4; {88} x 10"},
    };
    QSet<int> withBlocks;
    for (const auto &row : rows) {
        QTest::newRow(tableOf(row.first)->key) << int(row.first) << row.second;
        withBlocks.insert(row.first);
    }
    // The remaining categories get an empty expectation, which states that none of their records
    // repeats. A block added to one of them fails instead of going unchecked.
    for (const Table &t : allTables())
        if (!withBlocks.contains(t.category))
            QTest::newRow(t.key) << int(t.category) << QString();
}

// Checks the shape of each block list on its own, then counts equal lists. For DRUM the counts are
// 6 + 2 + 27 = 35, so 20 of its 55 records repeat in no block.
void TestParameterAttrib::blockDimensions()
{
    QFETCH(int, category);
    QFETCH(QString, lists);

    const Table *it = tableOf(category);
    QVERIFY(it);

    QMap<QString, int> counts;
    for (int id = 0; id < it->count; ++id) {
        const PS::BlockDimensions &blocks = it->records[id].blockDimensions;
        QVERIFY(blocks.size() >= 0 && blocks.size() <= PS::BlockDimensions::MaxLevels);
        // Runs over all levels the type can hold, not just those in use: a used level must be 1 to
        // 256, and a level past the size must read as 0, so no stale count can sit there.
        for (int level = 0; level < PS::BlockDimensions::MaxLevels; ++level) {
            if (level < blocks.size())
                QVERIFY(blocks.at(level) >= 1 && blocks.at(level) <= 256);
            else
                QCOMPARE(blocks.at(level), 0);
        }
        // The direct conversion and the copy through iterators must give the same list, since
        // other tests here use the conversion.
        QCOMPARE(BlockNumber(blocks), BlockNumber(blocks.begin(), blocks.end()));
        // Records without blocks are left out of the counts; otherwise {} would appear in nearly
        // every expected string.
        if (!blocks.isEmpty())
            ++counts[blocksText(blocks)];
    }
    QStringList actual;
    for (auto c = counts.cbegin(); c != counts.cend(); ++c)
        actual << c.key() + " x " + QString::number(c.value());
    // The map yields its keys sorted, which makes the joined text independent of the order of the
    // ids.
    QCOMPARE(actual.join(QLatin1String("; ")), lists);
}

// Ties two sources together: the key names of PsUtility and the widths in the tables. A key added
// without a record width, or a width without a key, fails at the id concerned.
void TestParameterAttrib::widthZeroMarksExactlyTheKeylessIds()
{
    for (const Table &t : allTables()) {
        const auto category = PS::Category(t.category);
        int keyed = 0;
        for (int id = 0; id < t.count; ++id) {
            const bool hasKey = !PS::PsUtility::idToString(category, unsigned(id)).isEmpty();
            QVERIFY2(hasKey == (t.records[id].bitWidth != 0),
                     qPrintable(QStringLiteral("%1 %2").arg(t.key).arg(id)));
            // Adds 1 for true and 0 for false; for SYSTEM the sum comes to 208 - 84 = 124.
            keyed += hasKey;
        }
        // The table ends right after the highest keyed id.
        const QList<unsigned int> ids = PS::PsUtility::validIdList(category);
        // The list of valid ids must have as many entries as keys were found, so it can neither
        // skip an id nor include a gap.
        QCOMPARE(ids.size(), keyed);
        // Ids start at 0, so the highest one is one less than the count: 207 for the 208 records
        // of SYSTEM. Filler at the end of a table would break this.
        QCOMPARE(int(*std::max_element(ids.begin(), ids.end())), t.count - 1);
    }
}

// Derives the expected blocks from a parameter's key rather than from its record. A record that
// was given the dimensions of a neighbouring group is found even when its range and width are
// right.
void TestParameterAttrib::blocksFollowTheKeyGroups()
{
    // Key prefix -> block counts, outermost first; the longest matching prefix decides,
    // and a key that matches none repeats in no block.
    QVector<QPair<QString, BlockNumber>> groups = {
            {"TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_", {3}},
            {"TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_KFF_ENV_", {7}},
            {"TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVF_ENV_", {7}},
            {"TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_TVA_ENV_", {7}},
            {"TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_PITCH_ENV_", {3}},
            {"TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_KFF_ENV_", {7}},
            {"TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVF_ENV_", {7}},
            {"TONE_TONE_KEYOFF_SPLIT_PARAM_OFFSET_TVA_ENV_", {7}},
            {"PIANO_PIANO_LAYER_", {2}},
            {"PIANO_PIANO_LAYER_KEY_SPLITS_PIANO_SPLITS_", {2, 128, 4}},
            {"MELODY_MELODY_SPLITS_", {8}},
            {"DRUM_DRUM_INSTRUMENTS_", {128}},
            {"DRUM_DRUM_INSTRUMENTS_PITCH_ENVELOPE_", {128, 3}},
            {"DRUM_DRUM_INSTRUMENTS_SPLITS_", {128, 16}},
            {"DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER", {128}},
            {"WYPIANO_PIANO_CHANNEL_", {2}},
            {"WYPIANO_PIANO_CHANNEL_KEY_SPLITS_PIANO_SPLITS_", {2, 128, 8}},
            {"WYMELODY_MELODY_SPLITS_", {8}},
            {"WYMELODY_MELODY_SPLITS_VELO_SPLITS_", {8, 4}},
            {"LAYERTONE_LAYERTONE_OSC_", {6}},
            {"LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_ENVELOPE_", {6, 4}},
            {"LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_", {6, 7}},
            {"LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_", {6, 7}},
            {"VERSATILE_VERSATILE_SPLITS_", {24}},
            {"DRAWBAR_BAR_POSITION", {9}},
            {"SPLIT_PITCH_ENV_", {3}},
            {"SPLIT_WAVE_SPLITS_", {16}},
            {"SPLIT_LOOP_ENV_CONTROL_", {4}},
            {"SPLIT_KFF_ENV_STEP_RATE_GAIN_", {4, 7}},
            {"SPLIT_TVF_ENV_STEP_RATE_LEVEL_", {4, 7}},
            {"SPLIT_TVA_ENV_STEP_RATE_LEVEL_", {4, 7}},
            {"INST_PITCH_ENV_", {3}},
            {"INST_LOOP_ENV_CONTROL_", {1}},
            {"INST_KFF_ENV_STEP_RATE_GAIN_", {1, 7}},
            {"INST_TVF_ENV_STEP_RATE_LEVEL_", {1, 7}},
            {"INST_TVA_ENV_STEP_RATE_LEVEL_", {1, 7}},
            {"WAVEPARAM_LOOP_TUNE_", {2}},
            {"WAVEPARAM_START_POINTS_", {4}},
            {"WAVEPARAM_LOOP_POINTS_", {2}},
            {"KEYSCANNER_SENSE_", {4}},
            {"KEYSCANNER_CORRECT_", {4}},
            {"KEYSCANNER_DELAY_", {8}},
            {"STRETCHTUNE_LAYER_SPLIT_KEYTUNE", {2, 4}},
            {"EXTTBL_DATA_VALUE", {256}},
            {"RESONATOR_DAMPERNOISE_", {4}},
            {"RESONATOR_DAMPERRESO_", {88}},
            {"PATCH_PART_", {48}},
            {"PATCH_ETC_KNOB_ASSIGNABLE_", {4, 2}},
            {"PATCH_ETC_SLIDER_ASSIGNABLE_", {6, 2}},
            {"PATCH_ETC_MODULATION_ASSIGNABLE_", {2}},
            {"PATCH_ETC_ZONE_", {4}},
            {"PATCH_ETC_ZONE_ARPEGGIO_DATA_", {4, 200}},
            {"PATCH_ETC_MIDI_", {48}},
            {"PATCH_ETC_PEDAL_", {2}},
            {"PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_", {2, 2}},
            {"PATCH_TONE_", {4}},
            {"PATCH_LAYERTONE_", {2}},
    };
    // The patch holds a tone per zone and two layer tones: their groups with one level in
    // front; its one drum set keeps the drum groups as they are.
    const int sourceGroups = groups.size();
    for (int i = 0; i < sourceGroups; ++i) {
        // Prefix and blocks are copies, not references, since append() may move the storage they
        // come from.
        const QString prefix = groups.at(i).first;
        BlockNumber blocks = groups.at(i).second;
        // The numbers passed to mid() are the lengths of the prefixes taken off: 10 for TONE_TONE_
        // and DRUM_DRUM_, 20 for LAYERTONE_LAYERTONE_. So LAYERTONE_LAYERTONE_OSC_ with {6}
        // becomes PATCH_LAYERTONE_OSC_ with {2, 6}.
        if (prefix.startsWith("TONE_TONE_")) {
            blocks.prepend(4);
            groups.append({"PATCH_TONE_" + prefix.mid(10), blocks});
        } else if (prefix.startsWith("LAYERTONE_LAYERTONE_")) {
            blocks.prepend(2);
            groups.append({"PATCH_LAYERTONE_" + prefix.mid(20), blocks});
        } else if (prefix.startsWith("DRUM_DRUM_")) {
            groups.append({"PATCH_DRUM_" + prefix.mid(10), blocks});
        }
    }

    int checked = 0;
    for (const Table &t : allTables()) {
        for (int id = 0; id < t.count; ++id) {
            const QString key = PS::PsUtility::idToString(PS::Category(t.category), unsigned(id));
            if (key.isEmpty())
                continue;
            // Starts below any length, and expected starts empty, which is the right answer for a
            // key without a group. DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER matches three prefixes;
            // the whole key is the longest of them, so {128} wins over {128, 16} whatever the
            // order of the list.
            int matched = -1;
            BlockNumber expected;
            for (const auto &group : qAsConst(groups)) {
                if (key.startsWith(group.first) && group.first.size() > matched) {
                    matched = group.first.size();
                    expected = group.second;
                }
            }
            QVERIFY2(BlockNumber(t.records[id].blockDimensions) == expected, qPrintable(key));
            ++checked;
        }
    }
    // All records less the gaps of SYSTEM, SETUP, PATCH and SPEC, which leaves 1228. Without this
    // total the test would pass even if no id had a key, because the loop skips empty ones.
    QCOMPARE(checked, 1776 - 84 - 16 - 443 - 5);
}

void TestParameterAttrib::patchCopiesMatchTheirSources_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("firstPatchId");
    QTest::addColumn<int>("outerBlocks"); // 0: no level in front

    // The three copies lie end to end and close the patch table: 107 tone records fill ids 623 to
    // 729, 69 layer tone records 730 to 798, and 55 drum records 799 to 853.
    QTest::newRow("tone per zone") << int(PS::TONE) << 623 << 4;
    QTest::newRow("two layer tones") << int(PS::LAYERTONE) << 730 << 2;
    QTest::newRow("one drum set") << int(PS::DRUM) << 799 << 0;
}

// Walks a source table and its copy in step. The first patch id plus the source's count must not
// exceed 854, or the index would run past the patch table.
void TestParameterAttrib::patchCopiesMatchTheirSources()
{
    QFETCH(int, source);
    QFETCH(int, firstPatchId);
    QFETCH(int, outerBlocks);

    const Table *it = tableOf(source);
    QVERIFY(it);
    for (int id = 0; id < it->count; ++id) {
        const ParameterAttrib &from = it->records[id];
        const ParameterAttrib &copy = PsPatchParameterAttribTable[firstPatchId + id];
        QString expected = recordText(from);
        // The copy differs from its source only by the added outer level: TONE 6 has {3}, so patch
        // id 629 must have {4, 3}. For the drum set nothing is added and the texts must be equal
        // as they are.
        if (outerBlocks != 0) {
            BlockNumber blocks = from.blockDimensions;
            blocks.prepend(outerBlocks);
            // blocksText() takes a BlockDimensions, so the lengthened BlockNumber is written out
            // here in the same format.
            QStringList parts;
            for (unsigned short count : blocks)
                parts << QString::number(count);
            // Keeps the text up to the last brace and sets the new list behind it, so the other
            // fields are still compared with the source unchanged.
            expected = expected.left(expected.lastIndexOf('{')) + '{'
                    + parts.join(QLatin1String(", ")) + '}';
        }
        QCOMPARE(recordText(copy), expected);
    }
}

// Guards two fields that are easy to lose in a large table because most other checks accept their
// usual values, an offset of 0 and a single element.
void TestParameterAttrib::patchDisplayOffsetsAndElementCounts()
{
    int offsets = 0;
    QList<int> multiElement;
    for (int id = 0; id < int(std::size(PsPatchParameterAttribTable)); ++id) {
        const ParameterAttrib &r = PsPatchParameterAttribTable[id];
        if (r.displayOffset != 0)
            ++offsets;
        if (r.elementCount != 1)
            multiElement << id;
    }
    QCOMPARE(offsets, 109);
    // Ids appear in the order of the loop. Four of them come from the tone copy, which starts at
    // 623, and 777 is 730 + 47, the three-element record of the layer tone.
    QCOMPARE(multiElement, (QList<int> {245, 623, 700, 702, 703, 777}));
}

// Spells out complete records for a sample of ids, among them first and last records and ids next
// to a gap, such as SYSTEM 48 after the gap 23..47. A shift by one record would show there at
// once.
void TestParameterAttrib::records_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");

    const struct
    {
        PS::Category category;
        int id;
        // Must equal the output of recordText() character for character. Default and offset are
        // given separately because they can differ: LAYERTONE 18 has default 192 and offset 128.
        const char *expected;
    } rows[] = {
            {PS::SYSTEM, 0, "8 x 7 bits, 0..127, default 32, offset 0, blocks {}"},
            {PS::SYSTEM, 48, "1 x 32 bits, 0..4294967295, default 0, offset 0, blocks {}"},
            {PS::SYSTEM, 52, "1 x 1 bits, 0..0, default 0, offset 0, blocks {}"},
            {PS::SYSTEM, 136, "1 x 14 bits, 0..16383, default 8192, offset 0, blocks {}"},
            {PS::SYSTEM, 163, "1 x 32 bits, 0..4294967295, default 196608, offset 0, blocks {}"},
            {PS::SYSTEM, 177, "16 x 8 bits, 0..127, default 32, offset 0, blocks {}"},
            {PS::SYSTEM, 194, "256 x 7 bits, 0..127, default 0, offset 0, blocks {}"},
            {PS::SYSTEM, 204, "4 x 7 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::SYSTEM, 207, "10 x 32 bits, 0..4294967295, default 0, offset 0, blocks {}"},
            {PS::SETUP, 16, "1 x 2 bits, 0..3, default 0, offset 0, blocks {}"},
            {PS::SETUP, 29, "1 x 3 bits, 0..7, default 4, offset 0, blocks {}"},
            {PS::SETUP, 31, "1 x 7 bits, 0..127, default 127, offset 0, blocks {}"},
            {PS::PATCH, 0, "1 x 10 bits, 0..1023, default 512, offset 512, blocks {}"},
            {PS::PATCH, 1, "1 x 10 bits, 0..1023, default 512, offset 512, blocks {}"},
            {PS::PATCH, 4, "1 x 7 bits, 0..127, default 64, offset 64, blocks {}"},
            {PS::PATCH, 85, "1 x 20 bits, 0..524287, default 65536, offset 0, blocks {}"},
            {PS::PATCH, 134, "1 x 8 bits, 0..24, default 12, offset 12, blocks {}"},
            {PS::PATCH, 230, "1 x 7 bits, 40..88, default 64, offset 64, blocks {48}"},
            {PS::PATCH, 282, "1 x 8 bits, 20..255, default 120, offset 0, blocks {}"},
            {PS::PATCH, 315, "1 x 8 bits, 0..128, default 60, offset 0, blocks {4}"},
            {PS::PATCH, 318, "1 x 8 bits, 0..255, default 0, offset 0, blocks {4, 200}"},
            {PS::PATCH, 605, "1 x 7 bits, 0..15, default 0, offset 0, blocks {48}"},
            {PS::PATCH, 606, "1 x 7 bits, 0..16, default 1, offset 1, blocks {48}"},
            {PS::PATCH, 703, "16 x 32 bits, 0..4294967295, default 0, offset 0, blocks {4}"},
            {PS::PATCH, 750, "1 x 15 bits, 0..511, default 256, offset 256, blocks {2, 6, 4}"},
            {PS::PATCH, 814, "1 x 14 bits, 0..16383, default 0, offset 0, blocks {128}"},
            {PS::PATCH, 833, "1 x 2 bits, 0..3, default 3, offset 0, blocks {128, 16}"},
            {PS::PATCH, 834, "1 x 32 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::PATCH, 853, "1 x 7 bits, 0..127, default 64, offset 64, blocks {}"},
            {PS::TONE, 0, "16 x 7 bits, 0..127, default 32, offset 0, blocks {}"},
            {PS::TONE, 6, "1 x 8 bits, 0..255, default 128, offset 128, blocks {3}"},
            {PS::TONE, 8, "1 x 8 bits, 0..255, default 128, offset 128, blocks {}"},
            {PS::TONE, 10, "1 x 8 bits, 0..255, default 128, offset 128, blocks {7}"},
            {PS::TONE, 80, "16 x 32 bits, 0..4294967295, default 0, offset 0, blocks {}"},
            {PS::TONE, 106, "1 x 32 bits, 0..16777215, default 0, offset 0, blocks {}"},
            {PS::PIANO, 9, "1 x 14 bits, 0..16383, default 0, offset 0, blocks {2, 128, 4}"},
            {PS::PIANO, 29, "1 x 7 bits, 0..127, default 64, offset 64, blocks {}"},
            {PS::MELODY, 4, "1 x 14 bits, 0..16383, default 0, offset 0, blocks {8}"},
            {PS::MELODY, 15, "1 x 7 bits, 0..127, default 72, offset 64, blocks {}"},
            {PS::DRUM, 17, "1 x 10 bits, 0..1023, default 512, offset 512, blocks {128, 3}"},
            {PS::DRUM, 28, "1 x 8 bits, 0..1, default 0, offset 0, blocks {128}"},
            {PS::DRUM, 47, "1 x 8 bits, 0..255, default 128, offset 128, blocks {}"},
            {PS::WYPIANO, 14, "1 x 7 bits, 0..127, default 8, offset 0, blocks {2, 128, 8}"},
            {PS::WYPIANO, 33, "1 x 7 bits, 0..127, default 64, offset 64, blocks {}"},
            {PS::WYMELODY, 11, "1 x 7 bits, 0..127, default 8, offset 0, blocks {8, 4}"},
            {PS::WYMELODY, 13, "1 x 7 bits, 0..127, default 127, offset 0, blocks {8}"},
            {PS::LAYERTONE, 18, "1 x 8 bits, 0..255, default 192, offset 128, blocks {6}"},
            {PS::LAYERTONE, 20, "1 x 15 bits, 0..511, default 256, offset 256, blocks {6, 4}"},
            {PS::LAYERTONE, 47, "3 x 1 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::LAYERTONE, 68, "1 x 32 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::VERSATILE, 13, "1 x 2 bits, 0..3, default 3, offset 0, blocks {24}"},
            {PS::SPLIT, 3, "1 x 14 bits, 0..16383, default 8192, offset 8192, blocks {3}"},
            {PS::SPLIT, 8, "1 x 8 bits, 0..192, default 128, offset 128, blocks {}"},
            {PS::SPLIT, 30, "1 x 7 bits, 0..127, default 127, offset 0, blocks {16}"},
            {PS::SPLIT, 44, "1 x 10 bits, 0..16383, default 0, offset 0, blocks {4, 7}"},
            {PS::INST, 25, "1 x 14 bits, 0..12287, default 8192, offset 0, blocks {1, 7}"},
            {PS::WAVEPARAM, 0, "1 x 16 bits, 0..65535, default 46875, offset 0, blocks {}"},
            {PS::WAVEPARAM, 12, "1 x 32 bits, 0..4294967295, default 0, offset 0, blocks {4}"},
            {PS::WAVEDATA, 1, "1 x 32 bits, 0..16777215, default 0, offset 0, blocks {}"},
            {PS::DSP, 4, "16 x 32 bits, 0..4294967295, default 0, offset 0, blocks {}"},
            {PS::KEYSCANNER, 11, "88 x 8 bits, 0..63, default 32, offset 0, blocks {}"},
            {PS::KEYSCANNER, 26, "128 x 16 bits, 0..65535, default 4369, offset 0, blocks {8}"},
            {PS::SCALETUNE, 0, "12 x 17 bits, 0..131071, default 65536, offset 0, blocks {}"},
            {PS::STRETCHTUNE, 0, "88 x 16 bits, 0..1023, default 512, offset 0, blocks {2, 4}"},
            {PS::EXTTBL, 0, "1 x 16 bits, 0..65535, default 0, offset 0, blocks {256}"},
            {PS::TABLE, 0, "128 x 8 bits, 0..255, default 0, offset 0, blocks {}"},
            {PS::TONESTRETCHTUNE, 0, "88 x 16 bits, 0..1023, default 512, offset 0, blocks {}"},
            {PS::SMF, 0, "12 x 7 bits, 32..127, default 32, offset 0, blocks {}"},
            {PS::ARPEGGIODIR, 2, "1 x 32 bits, 0..16777215, default 0, offset 0, blocks {}"},
            {PS::PHRASEDIR, 0, "16 x 7 bits, 32..127, default 32, offset 0, blocks {}"},
            {PS::SONGDIR, 1, "1 x 32 bits, 0..16777215, default 0, offset 0, blocks {}"},
            {PS::LCDCONTROLLER, 0, "384 x 8 bits, 0..255, default 0, offset 0, blocks {}"},
            {PS::SPEC, 3, "1 x 10 bits, 267..771, default 512, offset 512, blocks {}"},
            {PS::SPEC, 10, "1 x 7 bits, 61..67, default 64, offset 64, blocks {}"},
            {PS::SPEC, 65, "1 x 7 bits, 1..127, default 100, offset 0, blocks {}"},
            {PS::SPEC, 77, "1 x 10 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::SPEC, 81, "1 x 32 bits, 0..1, default 0, offset 0, blocks {}"},
            {PS::RESONATOR, 1, "1 x 15 bits, 0..32767, default 32767, offset 0, blocks {}"},
            {PS::RESONATOR, 8, "1 x 15 bits, 0..32767, default 16384, offset 0, blocks {4}"},
            {PS::RESONATOR, 20, "1 x 16 bits, 0..65535, default 4096, offset 0, blocks {88}"},
            {PS::ARTICULATIONLFO, 2, "1 x 7 bits, 0..127, default 64, offset 64, blocks {}"},
            {PS::TONESETTING, 10, "1 x 7 bits, 0..127, default 96, offset 0, blocks {}"},
            {PS::DEVELOPMENT, 0, "10 x 32 bits, 0..4294967295, default 0, offset 0, blocks {}"},
            {PS::DEVELOPMENT, 1, "1 x 1 bits, 0..1, default 0, offset 0, blocks {}"},
    };
    // The row name joins table and id, as in PATCH 230, so a failing record can be found without
    // counting rows.
    for (const auto &row : rows)
        QTest::newRow(
                qPrintable(QStringLiteral("%1 %2").arg(tableOf(row.category)->key).arg(row.id)))
                << int(row.category) << row.id << QString::fromLatin1(row.expected);
}

void TestParameterAttrib::records()
{
    QFETCH(int, category);
    QFETCH(int, id);
    QFETCH(QString, expected);
    // Goes through the lookup function instead of the table, so a row covers the path that callers
    // take.
    QCOMPARE(recordText(PsGetParameterAttrib(category, unsigned(id))), expected);
}

// Shows how an offset is meant to be applied: the stored number stays unsigned and the offset is
// subtracted for display, which maps 0..127 to -64..63.
void TestParameterAttrib::displayOffsetShowsSignedValues()
{
    const ParameterAttrib &pan = PsGetParameterAttrib(PS::PATCH, 4);
    // Both operands are widened to signed 64 bits first. In unsigned 32-bit arithmetic 0 - 64
    // would wrap round to 4294967232.
    const auto shown
            = [&](unsigned int stored) { return qint64(stored) - qint64(pan.displayOffset); };
    QCOMPARE(shown(0), qint64(-64));
    QCOMPARE(shown(64), qint64(0));
    QCOMPARE(shown(127), qint64(63));
}

BRIMLET_TEST_GUILESS_MAIN(TestParameterAttrib)
#include "tst_parameterattrib.moc"
