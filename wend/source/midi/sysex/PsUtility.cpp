/*
 * Serves a fixed catalogue of parameter categories: how many entries each holds per memory type,
 * and how names, ids and serial numbers map to one another. One constant table of rows is the
 * source for the name lookup, the file paths and the category records, while the parameter names
 * and ids come from the key tables. Derived tables are built on first use and then shared. Only
 * the tone category can change at run time: a refresh asks the keyboard for the size of its user
 * data area and switches an atomic pointer between two complete records. The first tone lookup
 * builds both records, so it has to come before a refresh.
 */
#include "PsUtility.h"

#include "OnceTable.h"
#include "PsParameterKeys.h"

#include <QHash>
#include <QVector>

namespace nuv::lodge::sysex::PS {

namespace {

// Arrays of this size are indexed directly by category value, 0 to 64, leaving the gaps between
// the values unused. NO_CATEGORY is 65, one past the end, so callers must reject it before
// indexing.
constexpr int CategorySlots = DEVELOPMENT + 1;

struct CategoryLayout
{
    // The upper-case key is what text lookup matches and what the CSV path is made from; the
    // mixed-case name is only copied into the record.
    Category category;
    const char *key;
    const char *name;
    const ParameterAttrib *table;
    int areaCount[MemTypeCount]; // Preset, User, Preset2, Work, Dwl
};

// In category order; the order of the category list.
constexpr CategoryLayout k_layouts[] = {
        {SYSTEM, "SYSTEM", "System", PsSystemParameterAttribTable, {0, 0, 0, 1, 0}},
        {SETUP, "SETUP", "Setup", PsSetupParameterAttribTable, {1, 0, 0, 1, 0}},
        {PATCH, "PATCH", "Patch", PsPatchParameterAttribTable, {0, 1, 1, 1, 0}},
        {TONE, "TONE", "Tone", PsToneParameterAttribTable, {1170, 650, 10, 48, 0}},
        {PIANO, "PIANO", "Piano", PsPianoParameterAttribTable, {1, 1, 0, 0, 0}},
        {MELODY, "MELODY", "Melody", PsMelodyParameterAttribTable, {754, 300, 0, 0, 0}},
        {DRUM, "DRUM", "Drum", PsDrumParameterAttribTable, {40, 30, 0, 5, 0}},
        {WYPIANO, "WYPIANO", "WYPiano", PsWYPianoParameterAttribTable, {40, 30, 0, 0, 0}},
        {WYMELODY, "WYMELODY", "WYMelody", PsWYMelodyParameterAttribTable, {1, 0, 0, 0, 0}},
        {LAYERTONE,
         "LAYERTONE",
         "LayerTone",
         PsLayerToneParameterAttribTable,
         {226, 200, 1, 48, 0}},
        {VERSATILE, "VERSATILE", "Versatile", PsVersatileParameterAttribTable, {20, 50, 0, 0, 0}},
        {DRAWBAR, "DRAWBAR", "Drawbar", PsDrawbarParameterAttribTable, {75, 50, 0, 1, 0}},
        {SPLIT, "SPLIT", "Split", PsSplitParameterAttribTable, {1830, 800, 0, 0, 0}},
        {INST, "INST", "Inst", PsInstParameterAttribTable, {1000, 750, 48, 0, 0}},
        {WAVEPARAM,
         "WAVEPARAM",
         "WaveParam",
         PsWaveParamParameterAttribTable,
         {2100, 1048, 1, 0, 1800}},
        {WAVEDATA,
         "WAVEDATA",
         "WaveData",
         PsWaveDataParameterAttribTable,
         {2100, 1048, 1, 0, 1800}},
        {DSP, "DSP", "Dsp", PsDspParameterAttribTable, {0, 0, 0, 4, 0}},
        {KEYSCANNER, "KEYSCANNER", "Keyscanner", PsKeyscannerParameterAttribTable, {1, 0, 0, 0, 0}},
        {SCALETUNE, "SCALETUNE", "ScaleTune", PsScaleTuneParameterAttribTable, {17, 0, 0, 1, 0}},
        {STRETCHTUNE,
         "STRETCHTUNE",
         "StretchTune",
         PsStretchTuneParameterAttribTable,
         {32, 0, 0, 1, 0}},
        {EXTTBL, "EXTTBL", "ExtTbl", PsExtTblParameterAttribTable, {4, 0, 0, 1, 0}},
        {TABLE, "TABLE", "Table", PsTableParameterAttribTable, {4, 0, 0, 4, 0}},
        {TONESTRETCHTUNE,
         "TONESTRETCHTUNE",
         "ToneStretchTune",
         PsToneStretchTuneParameterAttribTable,
         {8, 0, 0, 1, 0}},
        {SMF, "SMF", "SMF", PsSMFParameterAttribTable, {0, 0, 0, 10, 0}},
        {ARPEGGIODIR,
         "ARPEGGIODIR",
         "ArpeggioDir",
         PsArpeggioDirParameterAttribTable,
         {0, 100, 0, 0, 0}},
        {PHRASEDIR, "PHRASEDIR", "PhraseDir", PsPhraseDirParameterAttribTable, {0, 1000, 0, 0, 0}},
        {SONGDIR, "SONGDIR", "SongDir", PsSongDirParameterAttribTable, {0, 10, 0, 0, 0}},
        {LCDCONTROLLER,
         "LCDCONTROLLER",
         "LcdController",
         PsLcdControllerParameterAttribTable,
         {0, 0, 0, 1, 0}},
        {SPEC, "SPEC", "Spec", PsSpecParameterAttribTable, {0, 0, 1, 1, 0}},
        {RESONATOR, "RESONATOR", "Resonator", PsResonatorParameterAttribTable, {1, 0, 0, 1, 0}},
        {ARTICULATIONLFO,
         "ARTICULATIONLFO",
         "ArticulationLfo",
         PsArticulationLfoParameterAttribTable,
         {84, 0, 0, 0, 0}},
        {TONESETTING,
         "TONESETTING",
         "ToneSetting",
         PsToneSettingParameterAttribTable,
         {1, 0, 0, 0, 0}},
        {DEVELOPMENT,
         "DEVELOPMENT",
         "Development",
         PsDevelopmentParameterAttribTable,
         {0, 0, 0, 1, 0}},
};

// Keyboards with a smaller user data area hold 200 fewer preset and user tones.
constexpr int k_smallToneAreaCount[MemTypeCount] = {970, 450, 10, 48, 0};

// Searches by value because a category is not its row index: SMF is 33 but sits at index 23. Null
// means the category has no row, which is the case for NO_CATEGORY.
const CategoryLayout *layoutOf(Category category)
{
    for (const CategoryLayout &layout : k_layouts) {
        if (layout.category == category)
            return &layout;
    }
    return nullptr;
}

// Lays the areas end to end in memory type order to give each a range of serial numbers. The
// standard tone counts 1170, 650, 10, 48, 0 give Preset 0 to 1169, User 1170 to 1819, Preset2 1820
// to 1829 and Work 1830 to 1877.
void setAreas(CategoryInfo &info, const int (&counts)[MemTypeCount])
{
    int serial = 0;
    for (int m = 0; m < MemTypeCount; ++m) {
        info.areaCount[m] = counts[m];
        info.firstSerial[m] = serial;
        // An empty area gets first and last both equal to the next free serial, which looks like
        // an area of one entry. Readers must therefore check areaCount before trusting the range.
        info.lastSerial[m] = counts[m] > 0 ? serial + counts[m] - 1 : serial;
        serial += counts[m];
    }
}

CategoryInfo buildInfo(const CategoryLayout &layout)
{
    CategoryInfo info;
    info.category = layout.category;
    info.name = QString::fromLatin1(layout.name);
    info.attribTable = layout.table;
    setAreas(info, layout.areaCount);
    return info;
}

// Stands in for a category without a row, so that categoryInfo can still return a reference. Its
// category reads as SYSTEM; the empty name and null attribute table tell it apart from the real
// SYSTEM record.
const CategoryInfo &zeroInfo()
{
    static const CategoryInfo zero = [] {
        CategoryInfo info;
        info.category = static_cast<Category>(0);
        return info;
    }();
    return zero;
}

// Does no range check: the category must already be known to have a row.
OnceTable<CategoryInfo> &slot(Category category)
{
    static OnceTable<CategoryInfo> tables[CategorySlots];
    return tables[category];
}

// The tone layout is swapped as a whole record, so a reader on another thread sees one
// layout or the other, never a mix. Both records live until the process ends.
CategoryInfo &smallToneInfo()
{
    static CategoryInfo info;
    return info;
}

// Null until the first tone lookup has built the records, so it may be dereferenced only after
// that.
std::atomic<const CategoryInfo *> &currentToneInfo()
{
    static std::atomic<const CategoryInfo *> current {nullptr};
    return current;
}

std::atomic<PsKeyboardLink *> &linkSlot()
{
    static std::atomic<PsKeyboardLink *> link {nullptr};
    return link;
}

void refreshTone(PsKeyboardLink *link)
{
    constexpr unsigned short EditorCommandId = 206;
    constexpr unsigned short EditorDataId = 207;
    constexpr unsigned int UserDataAreaSizeCommand = 4;

    // Held over the whole exchange, so that two refreshes cannot mix their command and answer.
    QMutexLocker lock(&slot(TONE).mutex());
    if (!link)
        return;
    // The command has to go out before the read below, which fetches its result from a different
    // parameter. The link keeps the two in order.
    link->sendParameter(SYSTEM, EditorCommandId, UserDataAreaSizeCommand, 0, 0, BlockNumber(),
                        Work);
    bool ok = false;
    const unsigned int size
            = link->receiveParameter(SYSTEM, EditorDataId, 0, 0, BlockNumber(), Work, &ok);
    // Without an answer the layout already in use stays in place.
    if (!ok)
        return;
    // Only an exact match selects the standard record. Both candidates must have been built by
    // now, since this merely picks one of them.
    const CategoryInfo *layout
            = size == PsUtility::StandardUserDataAreaSize ? &slot(TONE).value() : &smallToneInfo();
    currentToneInfo().store(layout, std::memory_order_release);
}

} // namespace

QString PsUtility::memTypeToString(MemType type)
{
    switch (type) {
    case Special:
        return QStringLiteral("Special");
    case Preset:
        return QStringLiteral("Preset");
    case User:
        return QStringLiteral("User");
    case Preset2:
        return QStringLiteral("Preset2");
    case Work:
        return QStringLiteral("Work");
    case Dwl:
        return QStringLiteral("Dwl");
    default:
        return QStringLiteral("##ERROR##");
    }
}

MemType PsUtility::stringToMemType(const QString &text)
{
    // The position in this list is the MemType value, so the order must follow the enum from
    // Preset to Dwl. Matching ignores case, and "Special" is not accepted: it gives NoMemType like
    // any unknown text.
    static const char *const texts[] = {"PRESET", "USER", "PRESET2", "WORK", "DWL"};
    const QString upper = text.toUpper();
    for (int m = 0; m < MemTypeCount; ++m) {
        if (upper == QLatin1String(texts[m]))
            return static_cast<MemType>(m);
    }
    return NoMemType;
}

Category PsUtility::stringToCategory(QString text)
{
    static OnceTable<QHash<QString, Category>> table;
    const QHash<QString, Category> &keys = table.get([](QHash<QString, Category> &hash) {
        for (const CategoryLayout &layout : k_layouts)
            hash.insert(QString::fromLatin1(layout.key), layout.category);
    });
    // The stored keys are upper case, so upper-casing the input makes the lookup ignore case.
    return keys.value(text.toUpper(), NO_CATEGORY);
}

QString PsUtility::bitPlaceCsvPath(Category category)
{
    const CategoryLayout *layout = layoutOf(category);
    if (!layout)
        return QLatin1String("");
    // WAVEPARAM, for example, gives ":/bitplace/waveparam.csv", a path in the Qt resource system.
    return QStringLiteral(":/bitplace/") + QString::fromLatin1(layout->key).toLower()
            + QStringLiteral(".csv");
}

// For tones the reference is to whichever record is current at the time of the call. A later
// refresh moves the pointer, not the contents, so a caller that keeps the reference goes on seeing
// the old layout and should ask again.
const CategoryInfo &PsUtility::categoryInfo(Category category, bool refresh)
{
    const CategoryLayout *layout = layoutOf(category);
    if (!layout)
        return zeroInfo();
    const CategoryInfo &info = slot(category).get([layout](CategoryInfo &record) {
        record = buildInfo(*layout);
        if (layout->category == TONE) {
            // The small layout differs only in its areas, so it starts as a copy and has its
            // counts and serial ranges recomputed.
            smallToneInfo() = record;
            setAreas(smallToneInfo(), k_smallToneAreaCount);
            // Published last, once both records are filled. The release store pairs with the
            // acquire load at the end of this method, so a thread that sees the pointer also sees
            // the finished record. The address is kept, so it must be that of the object held in
            // the slot.
            currentToneInfo().store(&record, std::memory_order_release);
        }
    });
    if (category != TONE)
        return info;
    if (refresh)
        refreshTone(linkSlot().load(std::memory_order_acquire));
    return *currentToneInfo().load(std::memory_order_acquire);
}

void PsUtility::updateCategoryInfo(Category category)
{
    if (category == TONE)
        categoryInfo(TONE, true);
}

void PsUtility::updateCategoryInfo(Category category, PsKeyboardLink &link)
{
    if (category != TONE)
        return;
    // Builds both tone records first. If the refresh ran before them, the first build would later
    // overwrite its choice with the standard layout.
    categoryInfo(TONE, false);
    refreshTone(&link);
}

// Depends on the tone layout in use: serial 1200 is User number 30 in the standard layout (1200 -
// 1170) but User number 230 in the small one (1200 - 970). A negative serial, or one past the last
// area, gives NoMemType and number 0.
PsAreaInfo PsUtility::serialNumberToAreaInfo(Category category, int serialNumber)
{
    const CategoryInfo &info = categoryInfo(category, false);
    PsAreaInfo result;
    if (serialNumber < 0)
        return result;
    for (int m = 0; m < MemTypeCount; ++m) {
        // Skipping empty areas is essential: for PATCH, the empty Preset area and the User area
        // both start at 0, and serial 0 must resolve to User.
        if (info.areaCount[m] == 0)
            continue;
        if (info.firstSerial[m] <= serialNumber && serialNumber <= info.lastSerial[m]) {
            result.memType = static_cast<MemType>(m);
            result.number = serialNumber - info.firstSerial[m];
            return result;
        }
    }
    return result;
}

QList<CategoryInfo> PsUtility::categoryList()
{
    static OnceTable<QList<CategoryInfo>> list;
    return list.get([](QList<CategoryInfo> &records) {
        // Asks without a refresh, so building the list never waits for the keyboard.
        for (const CategoryLayout &layout : k_layouts)
            records.append(categoryInfo(layout.category, false));
    });
}

QString PsUtility::idToString(Category category, unsigned int id)
{
    // Keeps the index into the table array within bounds.
    if (!isNamedCategory(category))
        return QString();
    // Every key made or checked asks for a name: each is made once and then shared.
    static OnceTable<QVector<QString>> tables[CategorySlots];
    const QVector<QString> &names = tables[category].get([category](QVector<QString> &list) {
        const keys::CategoryKeys k = keys::categoryKeys(category);
        // The list is indexed by the id itself. Ids without a key stay null strings, the same
        // result as for an id beyond the end.
        list.resize(int(k.idCount));
        for (std::size_t id = 0; id < k.idCount; ++id)
            if (k.byId[id])
                list[int(id)] = QString::fromLatin1(k.byId[id]);
    });
    return id < unsigned(names.size()) ? names.at(int(id)) : QString();
}

// The reverse of idToString, built from the same key tables. Unlike the category lookup it
// respects case. An unknown key and an unnamed category both give 0.
unsigned int PsUtility::stringToId(Category category, QString key)
{
    if (!isNamedCategory(category))
        return 0;
    static OnceTable<QHash<QString, unsigned int>> tables[CategorySlots];
    const QHash<QString, unsigned int> &table
            = tables[category].get([category](QHash<QString, unsigned int> &hash) {
                  const keys::CategoryKeys k = keys::categoryKeys(category);
                  hash.reserve(int(k.keyCount));
                  // The ids array holds the ids that have a key, so byId needs no null check here.
                  // Should two ids share a key, the later one replaces the earlier.
                  for (std::size_t i = 0; i < k.keyCount; ++i)
                      hash.insert(QString::fromLatin1(k.byId[k.ids[i]]), k.ids[i]);
              });
    return table.value(key, 0);
}

QList<unsigned int> PsUtility::validIdList(Category category)
{
    const keys::CategoryKeys k = keys::categoryKeys(category);
    QList<unsigned int> ids;
    ids.reserve(int(k.keyCount));
    for (std::size_t i = 0; i < k.keyCount; ++i)
        ids.append(k.ids[i]);
    return ids;
}

// Only the pointer is stored, so the object must stay alive as long as a refresh may still be
// using it.
void PsUtility::setKeyboardLink(PsKeyboardLink *link)
{
    linkSlot().store(link, std::memory_order_release);
}

PsKeyboardLink *PsUtility::keyboardLink()
{
    return linkSlot().load(std::memory_order_acquire);
}

} // namespace nuv::lodge::sysex::PS
