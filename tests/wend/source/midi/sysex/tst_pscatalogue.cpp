/*
 * Pins down the catalogue that PsUtility answers from: category and memory-type names, parameter
 * ids with their text keys, and the serial-number ranges of the memory areas. A constant table of
 * expected figures, one row per category, is what the sweeping tests loop over, comparing
 * PsUtility's replies with its columns. The other tests take chosen cases from rows built in a
 * paired data slot, or from literals, to fix gaps, limits and odd spellings. No shared state is
 * written, so the tests do not depend on the order in which they run.
 */
#include "PsUtility.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge::sysex::PS;

namespace {

// Rows stand in the order that PsUtility::categoryList() must return, because
// categoryListOrderAndNames compares by position. Adding a category means adding a row here and
// raising the literal totals 33 and 1228 used in the tests below.
struct CategoryFacts
{
    Category category;
    // Upper-case stem with three uses: lower-cased it names the bit-placement file, followed by an
    // underscore it starts the parameter keys, and as it stands stringToCategory() must parse it.
    const char *key;
    const char *name;
    // Counts the ids that have a key, gaps left out. SYSTEM has 124 of them spread over ids 0 to
    // 207, so this differs from the next field; in TONE, which has no gaps, both are 107.
    int keys;
    unsigned int records; // highest keyed id + 1
};

// The catalogue's own figures, kept apart from the implementation's tables.
const CategoryFacts k_facts[] = {
        {SYSTEM, "SYSTEM", "System", 124, 208},
        {SETUP, "SETUP", "Setup", 16, 32},
        {PATCH, "PATCH", "Patch", 411, 854},
        {TONE, "TONE", "Tone", 107, 107},
        {PIANO, "PIANO", "Piano", 30, 30},
        {MELODY, "MELODY", "Melody", 28, 28},
        {DRUM, "DRUM", "Drum", 55, 55},
        {WYPIANO, "WYPIANO", "WYPiano", 34, 34},
        {WYMELODY, "WYMELODY", "WYMelody", 33, 33},
        {LAYERTONE, "LAYERTONE", "LayerTone", 69, 69},
        {VERSATILE, "VERSATILE", "Versatile", 33, 33},
        {DRAWBAR, "DRAWBAR", "Drawbar", 12, 12},
        {SPLIT, "SPLIT", "Split", 49, 49},
        {INST, "INST", "Inst", 31, 31},
        {WAVEPARAM, "WAVEPARAM", "WaveParam", 21, 21},
        {WAVEDATA, "WAVEDATA", "WaveData", 2, 2},
        {DSP, "DSP", "Dsp", 5, 5},
        {KEYSCANNER, "KEYSCANNER", "Keyscanner", 28, 28},
        {SCALETUNE, "SCALETUNE", "ScaleTune", 2, 2},
        {STRETCHTUNE, "STRETCHTUNE", "StretchTune", 1, 1},
        {EXTTBL, "EXTTBL", "ExtTbl", 1, 1},
        {TABLE, "TABLE", "Table", 1, 1},
        {TONESTRETCHTUNE, "TONESTRETCHTUNE", "ToneStretchTune", 1, 1},
        {SMF, "SMF", "SMF", 3, 3},
        {ARPEGGIODIR, "ARPEGGIODIR", "ArpeggioDir", 3, 3},
        {PHRASEDIR, "PHRASEDIR", "PhraseDir", 3, 3},
        {SONGDIR, "SONGDIR", "SongDir", 3, 3},
        {LCDCONTROLLER, "LCDCONTROLLER", "LcdController", 2, 2},
        {SPEC, "SPEC", "Spec", 77, 82},
        {RESONATOR, "RESONATOR", "Resonator", 21, 21},
        {ARTICULATIONLFO, "ARTICULATIONLFO", "ArticulationLfo", 6, 6},
        {TONESETTING, "TONESETTING", "ToneSetting", 14, 14},
        {DEVELOPMENT, "DEVELOPMENT", "Development", 2, 2},
};

// Makes a Category from a bare number, so that tests can pass values without an enumerator, such
// as 23 or 65, and can carry categories through int columns.
Category cat(int value)
{
    return static_cast<Category>(value);
}

} // namespace

// Qt Test pairs slots by name: a slot ending in _data runs first, and its partner then runs once
// for each row it added. Renaming one of a pair without the other leaves QFETCH with no data.
// Because the Q_OBJECT class is defined in a .cpp file, the moc output has to be included at the
// end.
class TestPsCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stringToCategory_data();
    void stringToCategory();
    void memTypeTexts_data();
    void memTypeTexts();
    void bitPlaceCsvPath();
    void categoryListOrderAndNames();

    void keysRoundTripInEveryCategory();
    void keyForm();
    void idToString_data();
    void idToString();
    void stringToId_data();
    void stringToId();
    void specIdOrder();
    void patchMirrorsToneLayerToneAndDrum();
    void unknownCategoriesAreNeutral();

    void serialNumberToAreaInfo_data();
    void serialNumberToAreaInfo();
    void areaInvariants();
    void unnamedCategoryRecord();
};

void TestPsCatalogue::stringToCategory_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("category");
    QTest::newRow("lower") << "tone" << int(TONE);
    QTest::newRow("mixed") << "Tone" << int(TONE);
    QTest::newRow("upper") << "TONE" << int(TONE);
    QTest::newRow("wypiano") << "wypiano" << int(WYPIANO);
    QTest::newRow("layertone") << "layertone" << int(LAYERTONE);
    QTest::newRow("display name") << "Development" << int(DEVELOPMENT);
    // From here on the expected 65 means that no category matched. Case is ignored, but length and
    // padding are not: a blank, an added underscore or a missing letter is enough to miss.
    QTest::newRow("leading blank") << " TONE" << 65;
    QTest::newRow("trailing blank") << "TONE " << 65;
    QTest::newRow("underscore after") << "TONE_" << 65;
    QTest::newRow("cut short") << "TON" << 65;
    QTest::newRow("bit-placement file only") << "sampling" << 65;
    QTest::newRow("empty") << "" << 65;
}

void TestPsCatalogue::stringToCategory()
{
    QFETCH(QString, text);
    QFETCH(int, category);
    QCOMPARE(int(PsUtility::stringToCategory(text)), category);
}

void TestPsCatalogue::memTypeTexts_data()
{
    QTest::addColumn<int>("memType");
    QTest::addColumn<QString>("text");
    // -1 has a text but no way back: memTypeTexts feeds the text of a row to the parser as well
    // and expects 5 for this one.
    QTest::newRow("special") << -1 << "Special";
    QTest::newRow("preset") << 0 << "Preset";
    QTest::newRow("user") << 1 << "User";
    QTest::newRow("preset2") << 2 << "Preset2";
    QTest::newRow("work") << 3 << "Work";
    QTest::newRow("dwl") << 4 << "Dwl";
    // 5 is the no-type value. It shares its text with the numbers just outside the range, 6 and
    // -2, so the text cannot tell them apart.
    QTest::newRow("none") << 5 << "##ERROR##";
    QTest::newRow("past") << 6 << "##ERROR##";
    QTest::newRow("below") << -2 << "##ERROR##";
}

void TestPsCatalogue::memTypeTexts()
{
    QFETCH(int, memType);
    QFETCH(QString, text);
    QCOMPARE(PsUtility::memTypeToString(static_cast<MemType>(memType)), text);

    // Parsing takes the upper-cased text of the five real memory types only.
    const MemType parsed = PsUtility::stringToMemType(text);
    // Special (-1) and ##ERROR## (5, 6 and -2) must all parse to 5. Work gives 3 as written and in
    // lower case, but 5 with a blank in front, because the parser does not trim.
    QCOMPARE(int(parsed), memType >= 0 && memType <= 4 ? memType : 5);
    QCOMPARE(int(PsUtility::stringToMemType(text.toLower())), int(parsed));
    QCOMPARE(int(PsUtility::stringToMemType(QLatin1Char(' ') + text)), 5);
}

void TestPsCatalogue::bitPlaceCsvPath()
{
    for (const CategoryFacts &f : k_facts) {
        // The leading colon makes this a Qt resource path. WYPIANO must give
        // :/bitplace/wypiano.csv, built from the key and not from the mixed-case display name.
        QCOMPARE(PsUtility::bitPlaceCsvPath(f.category),
                 QStringLiteral(":/bitplace/%1.csv").arg(QString::fromLatin1(f.key).toLower()));
    }
    // Numbers without a category give a string that is empty but not null. QString's comparison
    // treats the two as equal, so telling them apart takes a separate isNull() check.
    for (int value : {23, 41, 65}) {
        const QString path = PsUtility::bitPlaceCsvPath(cat(value));
        QVERIFY(path.isEmpty());
        QVERIFY(!path.isNull());
    }
}

void TestPsCatalogue::categoryListOrderAndNames()
{
    const QList<CategoryInfo> list = PsUtility::categoryList();
    // Has to come before the loop: a failed QCOMPARE leaves the test, so a longer list cannot
    // drive the index past the 33 rows of k_facts.
    QCOMPARE(list.size(), 33);
    for (int i = 0; i < list.size(); ++i) {
        QCOMPARE(int(list[i].category), int(k_facts[i].category));
        QCOMPARE(list[i].name, QString::fromLatin1(k_facts[i].name));
        QCOMPARE(int(PsUtility::stringToCategory(QString::fromLatin1(k_facts[i].key))),
                 int(k_facts[i].category));
    }
    // A position in the list is not a category number. Position 23 holds SMF, while the number 23
    // itself names no category, as unnamedCategoryRecord shows.
    QCOMPARE(int(list[23].category), int(SMF));
}

// Walks the ids of each category from 0 to four past its record count and demands a key exactly
// for those that validIdList() reports. For SYSTEM that means ids 0 to 212, where gaps such as 8
// and 127 and the tail 208 to 212 must come back empty.
void TestPsCatalogue::keysRoundTripInEveryCategory()
{
    int total = 0;
    for (const CategoryFacts &f : k_facts) {
        const QList<unsigned int> ids = PsUtility::validIdList(f.category);
        QCOMPARE(ids.size(), f.keys);
        const QSet<unsigned int> keyed(ids.begin(), ids.end());
        // The set drops duplicates, so an unchanged size proves that no id is listed twice.
        QCOMPARE(keyed.size(), f.keys);
        total += ids.size();

        unsigned int highest = 0;
        for (unsigned int id = 0; id < f.records + 5; ++id) {
            const QString key = PsUtility::idToString(f.category, id);
            QCOMPARE(!key.isEmpty(), keyed.contains(id));
            if (key.isEmpty())
                continue;
            highest = id;
            // A miss returns 0, which is also a real id wherever a category keys it. For id 0 the
            // three miss checks below therefore cannot tell a miss from a hit; the higher ids
            // carry that proof.
            QCOMPARE(PsUtility::stringToId(f.category, key), id);
            // Exact text only: case and padding miss.
            QCOMPARE(PsUtility::stringToId(f.category, key.toLower()), 0u);
            QCOMPARE(PsUtility::stringToId(f.category, key + QLatin1Char(' ')), 0u);
            QCOMPARE(PsUtility::stringToId(f.category, QLatin1Char(' ') + key), 0u);
        }
        // Ties the last keyed id to the record count, whatever gaps lie below it: SPEC ends at id
        // 81 and has 82 records, though only 77 ids are keyed.
        QCOMPARE(highest + 1, f.records);
    }
    QCOMPARE(total, 1228);
}

void TestPsCatalogue::keyForm()
{
    QStringList categoryKeys;
    for (const CategoryFacts &f : k_facts)
        categoryKeys << QString::fromLatin1(f.key);
    QSet<QString> all;
    for (const CategoryFacts &f : k_facts) {
        // For TONE the pattern is ^TONE_[A-Z][A-Z0-9_]*$, so the character after the stem has to
        // be a letter and lower case is refused throughout.
        const QRegularExpression form(QStringLiteral("^%1_[A-Z][A-Z0-9_]*$").arg(f.key));
        for (unsigned int id : PsUtility::validIdList(f.category)) {
            const QString key = PsUtility::idToString(f.category, id);
            QVERIFY2(form.match(key).hasMatch(), qPrintable(key));
            QVERIFY(key.size() >= 8 && key.size() <= 67);
            // One stem may begin another as long as the underscore separates them: a
            // TONESTRETCHTUNE_ key starts with TONE but not with TONE_. Without the underscore in
            // the comparison such keys would fail.
            for (const QString &other : categoryKeys) {
                if (other != QLatin1String(f.key))
                    QVERIFY2(!key.startsWith(other + QLatin1Char('_')), qPrintable(key));
            }
            all.insert(key);
        }
    }
    // Keys from every category go into one set. A size of 1228, the same as the sum of the id
    // lists, means that no key text occurs twice, not even in two different categories.
    QCOMPARE(all.size(), 1228);
}

void TestPsCatalogue::idToString_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<uint>("id");
    QTest::addColumn<QString>("key");
    QTest::newRow("system first") << int(SYSTEM) << 0u << "SYSTEM_MODEL_NAME";
    QTest::newRow("system 7") << int(SYSTEM) << 7u << "SYSTEM_VERSION_SCPU_TIMESTAMP";
    // An empty expected key marks an id without text, either in a gap or past the last record.
    // Rows sit on both sides of such edges, as with SYSTEM 7 and 8 here and 207 and 208 further
    // down.
    QTest::newRow("system gap 8") << int(SYSTEM) << 8u << "";
    QTest::newRow("system 16") << int(SYSTEM) << 16u << "SYSTEM_KEYBOARD_EVENT_VEL";
    QTest::newRow("system gap 127") << int(SYSTEM) << 127u << "";
    QTest::newRow("system 128") << int(SYSTEM) << 128u << "SYSTEM_PHONE_JACK";
    QTest::newRow("system last") << int(SYSTEM) << 207u << "SYSTEM_EDITOR_DATA";
    QTest::newRow("system past") << int(SYSTEM) << 208u << "";
    // The largest 32-bit value. Taken as a signed index it would become -1, so it tests the upper
    // bound in a way that 208 does not.
    QTest::newRow("system max") << int(SYSTEM) << 4294967295u << "";
    QTest::newRow("setup 15") << int(SETUP) << 15u << "";
    QTest::newRow("setup 16") << int(SETUP) << 16u << "SETUP_MIXER_MASTER_ATTENUATE";
    QTest::newRow("patch 1") << int(PATCH) << 1u << "PATCH_MASTER_FINE_TUNE8";
    QTest::newRow("patch gap 12") << int(PATCH) << 12u << "";
    QTest::newRow("patch 324") << int(PATCH) << 324u << "PATCH_ETC_ADDITIONAL_ARPEGGIO_HOLD";
    QTest::newRow("patch gap 325") << int(PATCH) << 325u << "";
    QTest::newRow("patch last") << int(PATCH) << 853u << "PATCH_DRUM_LFO_LFO_AMP_AFTER_DEPTH";
    QTest::newRow("patch past") << int(PATCH) << 854u << "";
    QTest::newRow("table") << int(TABLE) << 0u << "TABLE_DAMPER";
    QTest::newRow("table past") << int(TABLE) << 1u << "";
    QTest::newRow("layertone last")
            << int(LAYERTONE) << 68u << "LAYERTONE_LAYERTONE_ADDITIONAL_RESERVED_0";
    QTest::newRow("spec 58") << int(SPEC) << 58u << "SPEC_INIT_BY_WAVE";
    QTest::newRow("spec gap 59") << int(SPEC) << 59u << "";
    QTest::newRow("spec gap 63") << int(SPEC) << 63u << "";
    QTest::newRow("spec 64") << int(SPEC) << 64u << "SPEC_TOUCH_CURVE";
    QTest::newRow("spec last") << int(SPEC) << 81u << "SPEC_ADDITIONAL_RESERVED_4";
    QTest::newRow("wavedata") << int(WAVEDATA) << 1u << "WAVEDATA_INFO_SIZE";
}

void TestPsCatalogue::idToString()
{
    QFETCH(int, category);
    QFETCH(uint, id);
    QFETCH(QString, key);
    QCOMPARE(PsUtility::idToString(cat(category), id), key);
}

void TestPsCatalogue::stringToId_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("key");
    QTest::addColumn<uint>("id");
    // The misspelling belongs to the key: CURENT finds id 188, while the correct spelling finds
    // nothing and gives 0. Correcting such a key in the tables would break lookups by the existing
    // text.
    QTest::newRow("misspelt CURENT")
            << int(SYSTEM) << "SYSTEM_BULK_SESSION_ONEWAY_CURENT_DATA_LENGTH" << 188u;
    QTest::newRow("CURENT spelt right")
            << int(SYSTEM) << "SYSTEM_BULK_SESSION_ONEWAY_CURRENT_DATA_LENGTH" << 0u;
    QTest::newRow("misspelt CURRNET")
            << int(SYSTEM) << "SYSTEM_BULK_SESSION_HANDSHAKE_CURRNET_DATA_LENGTH" << 191u;
    QTest::newRow("CURRNET spelt right")
            << int(SYSTEM) << "SYSTEM_BULK_SESSION_HANDSHAKE_CURRENT_DATA_LENGTH" << 0u;
    QTest::newRow("setup last") << int(SETUP) << "SETUP_MIDI_MIDI_DEVICE_ID" << 31u;
    QTest::newRow("other category's key") << int(SETUP) << "SYSTEM_MODEL_NAME" << 0u;
    // SYSTEM_MODEL is a key of its own with id 1, although SYSTEM_MODEL_NAME, id 0, begins with
    // it. A search by prefix could stop at the longer key and return 0.
    QTest::newRow("prefix of a key") << int(SYSTEM) << "SYSTEM_MODEL" << 1u;
    QTest::newRow("empty") << int(SETUP) << "" << 0u;
    QTest::newRow("tone last") << int(TONE) << "TONE_TONE_ADDITIONAL_XG_BANKPROG" << 106u;
    QTest::newRow("patch fine tune 8") << int(PATCH) << "PATCH_MASTER_FINE_TUNE8" << 1u;
    QTest::newRow("placed but keyless") << int(PATCH) << "PATCH_PART_DSP_BYPASS" << 0u;
    QTest::newRow("tone key in patch") << int(PATCH) << "TONE_TONE_NAME" << 0u;
    QTest::newRow("split touch") << int(SPLIT) << "SPLIT_KFF_TOUCHDEPTH" << 11u;
    QTest::newRow("split touch other spelling") << int(SPLIT) << "SPLIT_KFF_TOUCH_DEPTH" << 0u;
    QTest::newRow("pronounciation")
            << int(LAYERTONE) << "LAYERTONE_LAYERTONE_OSC_PRONOUNCIATION_KEYOFF" << 3u;
    QTest::newRow("pronounce") << int(LAYERTONE) << "LAYERTONE_LAYERTONE_OSC_PRONOUNCE_KEYOFF"
                               << 0u;
    QTest::newRow("songdir foreign") << int(SONGDIR) << "PHRASEDIR_SIZE" << 0u;
    QTest::newRow("dsp placement name") << int(DSP) << "DSP_DSP_REV_SEND" << 0u;
    QTest::newRow("spec additional") << int(SPEC) << "SPEC_ADDITIONAL_MIDI_RX_FLAG" << 72u;
}

void TestPsCatalogue::stringToId()
{
    QFETCH(int, category);
    QFETCH(QString, key);
    QFETCH(uint, id);
    QCOMPARE(PsUtility::stringToId(cat(category), key), id);
}

// The list follows the order of the implementation's table, not of the numbers. SPEC gives 0 to
// 58, then 72 to 81, then 64 to 71, which is 59 + 10 + 8 = 77 ids; callers that need ascending ids
// must sort.
void TestPsCatalogue::specIdOrder()
{
    const QList<unsigned int> ids = PsUtility::validIdList(SPEC);
    QList<unsigned int> expected;
    for (unsigned int id = 0; id <= 58; ++id)
        expected << id;
    for (unsigned int id = 72; id <= 81; ++id)
        expected << id;
    for (unsigned int id = 64; id <= 71; ++id)
        expected << id;
    QCOMPARE(ids, expected);

    const QList<unsigned int> system = PsUtility::validIdList(SYSTEM);
    QVERIFY(std::is_sorted(system.begin(), system.end()));
    // Ids 0 to 7 fill the first eight positions, so position 7 holds id 7 and position 8 already
    // holds 16: the gap from 8 to 15 takes no room in the list.
    QCOMPARE(system.mid(7, 2), (QList<unsigned int> {7, 16}));
}

// PATCH repeats the keys of three other categories under its own prefix, as one block for each at
// a fixed offset. TONE's 107 ids land on 623 to 729, LAYERTONE's 69 on 730 to 798 and DRUM's 55 on
// 799 to 853, the last PATCH id. The blocks touch, so adding an id to one source moves those after
// it.
void TestPsCatalogue::patchMirrorsToneLayerToneAndDrum()
{
    const struct
    {
        Category source;
        // Length of the source prefix with its underscore, cut off before PATCH_ is put in front:
        // 5 for TONE_ and DRUM_, 10 for LAYERTONE_.
        int prefixLength;
        unsigned int offset;
    } mirrors[] = {{TONE, 5, 623}, {LAYERTONE, 10, 730}, {DRUM, 5, 799}};
    for (const auto &m : mirrors) {
        for (unsigned int id : PsUtility::validIdList(m.source)) {
            // TONE id 106, TONE_TONE_ADDITIONAL_XG_BANKPROG, becomes
            // PATCH_TONE_ADDITIONAL_XG_BANKPROG and must have id 106 + 623 = 729 in PATCH, looked
            // up in both directions.
            const QString twin = QStringLiteral("PATCH_")
                    + PsUtility::idToString(m.source, id).mid(m.prefixLength);
            QCOMPARE(PsUtility::stringToId(PATCH, twin), id + m.offset);
            QCOMPARE(PsUtility::idToString(PATCH, id + m.offset), twin);
        }
    }
}

void TestPsCatalogue::unknownCategoriesAreNeutral()
{
    // Covers numbers between the named categories as well as 65, the no-match value, and 1000, far
    // beyond it. Lookups must bound-check the number instead of using it directly as a table
    // index.
    for (int value : {23, 32, 41, 43, 63, 65, 1000}) {
        QVERIFY(PsUtility::idToString(cat(value), 0).isEmpty());
        QCOMPARE(PsUtility::stringToId(cat(value), QStringLiteral("SYSTEM_MODEL_NAME")), 0u);
        QVERIFY(PsUtility::validIdList(cat(value)).isEmpty());
    }
}

// Serial numbers run through the areas in memory-type order, Preset, User, Preset2, Work, Dwl, and
// the number restarts at 0 in each. TONE has 1170 presets, so serial 1170 is User 0; 1829 is
// Preset2 9, which puts Preset2 0 at 1820; Work takes 1830 to 1877.
void TestPsCatalogue::serialNumberToAreaInfo_data()
{
    QTest::addColumn<int>("category");
    QTest::addColumn<int>("serial");
    QTest::addColumn<int>("memType");
    QTest::addColumn<int>("number");
    QTest::newRow("tone 0") << int(TONE) << 0 << int(Preset) << 0;
    QTest::newRow("tone last preset") << int(TONE) << 1169 << int(Preset) << 1169;
    QTest::newRow("tone first user") << int(TONE) << 1170 << int(User) << 0;
    QTest::newRow("tone last preset2") << int(TONE) << 1829 << int(Preset2) << 9;
    QTest::newRow("tone first work") << int(TONE) << 1830 << int(Work) << 0;
    QTest::newRow("tone last work") << int(TONE) << 1877 << int(Work) << 47;
    // Out of range on either side gives memory type 5 with number 0. Number 0 is also a valid
    // result, so a caller has to look at the memory type.
    QTest::newRow("tone past") << int(TONE) << 1878 << 5 << 0;
    QTest::newRow("tone negative") << int(TONE) << -1 << 5 << 0;
    QTest::newRow("drum work 0") << int(DRUM) << 70 << int(Work) << 0;
    QTest::newRow("drum work 4") << int(DRUM) << 74 << int(Work) << 4;
    QTest::newRow("drum past") << int(DRUM) << 75 << 5 << 0;
    // The single Preset2 record is followed directly by Dwl 0, so Work is empty here and takes up
    // no serial. Dwl then runs from 3149 to 3149 + 1799 = 4948.
    QTest::newRow("waveparam preset2") << int(WAVEPARAM) << 3148 << int(Preset2) << 0;
    QTest::newRow("waveparam dwl 0") << int(WAVEPARAM) << 3149 << int(Dwl) << 0;
    QTest::newRow("waveparam dwl last") << int(WAVEPARAM) << 4948 << int(Dwl) << 1799;
    // Serial 0 belongs to the first area that has records, which need not be Preset: Work for
    // SYSTEM, User for PATCH and Preset2 for SPEC.
    QTest::newRow("system") << int(SYSTEM) << 0 << int(Work) << 0;
    QTest::newRow("patch") << int(PATCH) << 0 << int(User) << 0;
    QTest::newRow("table") << int(TABLE) << 4 << int(Work) << 0;
    QTest::newRow("spec") << int(SPEC) << 0 << int(Preset2) << 0;
    QTest::newRow("no category") << 65 << 0 << 5 << 0;
}

void TestPsCatalogue::serialNumberToAreaInfo()
{
    QFETCH(int, category);
    QFETCH(int, serial);
    QFETCH(int, memType);
    QFETCH(int, number);
    const PsAreaInfo info = PsUtility::serialNumberToAreaInfo(cat(category), serial);
    QCOMPARE(int(info.memType), memType);
    QCOMPARE(info.number, number);
}

void TestPsCatalogue::areaInvariants()
{
    for (const CategoryFacts &f : k_facts) {
        const CategoryInfo &info = PsUtility::categoryInfo(f.category);
        QCOMPARE(&info, &PsUtility::categoryInfo(f.category)); // one record, not a copy
        QCOMPARE(int(info.category), int(f.category));
        QCOMPARE(info.name, QString::fromLatin1(f.name));
        // Compares addresses, not contents: the record must point at the very table whose first
        // entry PsGetParameterAttrib() returns.
        QCOMPARE(info.attribTable, &PsGetParameterAttrib(f.category, 0));
        int running = 0;
        for (int m = 0; m < MemTypeCount; ++m) {
            // Areas must join without holes, so each first serial is the sum of the counts before
            // it. An empty area has first and last both equal to that sum, just like an area with
            // one record; the count alone tells them apart.
            QCOMPARE(info.firstSerial[m], running);
            QCOMPARE(info.lastSerial[m],
                     info.areaCount[m] > 0 ? running + info.areaCount[m] - 1 : running);
            running += info.areaCount[m];
        }
        // Every serial number maps to exactly the area it counts.
        for (int s = 0; s < running; s += 1 + running / 50) {
            // The step of 1 + running / 50 limits this to 50 samples at most. TONE's 1878 serials
            // are probed at every 38th, from 0 to 1862, and adding the area's first serial to the
            // number must give the serial back.
            const PsAreaInfo area = PsUtility::serialNumberToAreaInfo(f.category, s);
            QVERIFY(area.memType != NoMemType);
            QCOMPARE(info.firstSerial[area.memType] + area.number, s);
        }
        // After the loop over the areas, running is the total count and so the first serial out of
        // range: 1878 for TONE, 75 for DRUM.
        QCOMPARE(int(PsUtility::serialNumberToAreaInfo(f.category, running).memType), 5);
    }
    QCOMPARE(PsUtility::categoryInfo(SYSTEM).attribTable, PsSystemParameterAttribTable);
    QCOMPARE(PsUtility::categoryInfo(PATCH).attribTable, PsPatchParameterAttribTable);
    QCOMPARE(PsUtility::categoryInfo(DEVELOPMENT).attribTable, PsDevelopmentParameterAttribTable);
}

void TestPsCatalogue::unnamedCategoryRecord()
{
    // Numbers without a category share one blank record, so the returned reference is usable even
    // for them. The null name and null table pointer mark it; code that reads attribTable has to
    // check the pointer first.
    const CategoryInfo &a = PsUtility::categoryInfo(cat(23));
    const CategoryInfo &b = PsUtility::categoryInfo(cat(65));
    QCOMPARE(&a, &b);
    QCOMPARE(int(a.category), 0);
    QVERIFY(a.name.isNull());
    QVERIFY(!a.attribTable);
    for (int m = 0; m < MemTypeCount; ++m)
        QVERIFY(a.areaCount[m] == 0 && a.firstSerial[m] == 0 && a.lastSerial[m] == 0);
}

BRIMLET_TEST_APPLESS_MAIN(TestPsCatalogue)
#include "tst_pscatalogue.moc"
