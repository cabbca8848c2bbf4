/*
 * Tells the rest of the program how each kind of keyboard data is numbered, stored and packed for
 * sending. The base class answers for kinds with one block and one area numbering; the tone kinds
 * override the index and area methods because their items are also addressed in the TONE
 * numbering. Bodies from a file are put in category order, matched with the corresponding areas
 * and turned into records. Resource paths, the PATCH icons and the melody and drum mappings come
 * from KeyboardInfo::sm_nowKeyboard, which has to be set before those methods are called.
 */
#include "DataCategory.h"

#include "KeyboardInfo.h"
#include "PsUtility.h"
#include "ZarnFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QReadWriteLock>

namespace nuv::lodge::data {

using comm::BulkDumpData;
using sysex::PS::PsUtility;

namespace {

// Construction and initialize() are kept together, so that no createFile() can hand out a file
// that was built but not initialised.
template<typename File>
file::AbstractFilePtr newFile()
{
    file::AbstractFilePtr file(new File);
    file->initialize();
    return file;
}

// Holds one instance for each Category type. The static local is initialised exactly once, even
// when several threads make the first call together, and this is what lets kinds be compared by
// pointer.
template<typename Category>
const Category *singleton()
{
    static const Category *const category = [] {
        qRegisterMetaType<const DataCategory *>("nuv::lodge::data::const_DataCategory*");
        // The application object becomes the parent and deletes the instance at its own end, so it
        // must exist before the first call.
        return new Category(QCoreApplication::instance());
    }();
    return category;
}

QList<int> listOf(int area)
{
    return {area};
}

} // namespace

DataCategory::DataCategory(QObject *parent)
    : QObject(parent)
{ }

QStringList DataCategory::extensions() const
{
    return {extension()};
}

QIcon DataCategory::icon(int) const
{
    return icon();
}

QList<int> DataCategory::psCategoryList() const
{
    return {psCategory()};
}

int DataCategory::baseAreaIndex() const
{
    return 0;
}

int DataCategory::uiAreaIndex() const
{
    return 0;
}

// Index 0 is right only for a one-entry list; ToneDataCategory overrides this with its own base
// index.
QList<int> DataCategory::getBaseUserAreaCorresponding(int area) const
{
    return getUserAreaCorresponding(0, area);
}

// With a single numbering the index makes no difference, and the area corresponds to itself.
QList<int> DataCategory::getUserAreaCorresponding(int, int area) const
{
    return listOf(area);
}

PS::Category DataCategory::areaPsCategory() const
{
    return psCategory();
}

// The area is ignored here, so all areas of a kind share one template; for PATCH the name ends in
// Untitled.ZPF.
QString DataCategory::emptyDataResourcePath(int) const
{
    return QStringLiteral(":/empty/%1/Untitled%2")
            .arg(KeyboardInfo::sm_nowKeyboard->emptyDataDirectory(), extension());
}

// The area matters only for PS::TONE, where several kinds share one numbering; the other
// categories name their kind directly.
const DataCategory *DataCategory::fromPsId(PS::Category category, int area)
{
    switch (category) {
    case PS::PATCH:
        return patchDataCategory();
    case PS::TONE: {
        // The model counts preset areas first, so the preset count is added to turn a user area
        // into the model's number: with 5 preset areas, user area 2 is asked for as 7.
        const int presets = PsUtility::categoryInfo(PS::TONE, false).areaCount[PS::Preset];
        const PS::Category kind
                = KeyboardInfo::sm_nowKeyboard->toneAreaToTimbreCategory(area + presets);
        // The recursion goes one level deep at most: an answer of TONE would lead back to this
        // case, so it ends as null instead.
        return kind == PS::TONE ? nullptr : fromPsId(kind, 0);
    }
    case PS::MELODY:
        return melodyDataCategory();
    case PS::DRUM:
        return drumDataCategory();
    case PS::LAYERTONE:
        return layerToneDataCategory();
    case PS::DSP:
        return dspDataCategory();
    case PS::ARPEGGIODIR:
        return arpeggioDataCategory();
    case PS::PHRASEDIR:
        return phraseDataCategory();
    case PS::SONGDIR:
        return songDataCategory();
    case PS::SPEC:
        return specDataCategory();
    default:
        return nullptr;
    }
}

// Puts a wildcard before each extension, which already has its dot: .ZLT becomes *.ZLT.
QStringList DataCategory::fileNameFilters() const
{
    QStringList filters;
    for (const QString &ext : extensions())
        filters.append(QLatin1Char('*') + ext);
    return filters;
}

// An empty array means that the template could not be opened; no other error is reported.
QByteArray DataCategory::emptyData(int area) const
{
    QFile file(emptyDataResourcePath(area));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    file.close();
    return bytes;
}

// Takes the base entry from the areas that correspond to the UI area. Hex layer area 2 gives the
// list 2, 452 and so returns 452. If the list has no entry at that index, the area comes back
// unchanged.
int DataCategory::uiUserAreaToBaseArea(int area) const
{
    return getUserAreaCorresponding(uiAreaIndex(), area).value(baseAreaIndex(), area);
}

// The reverse of uiUserAreaToBaseArea(): hex layer area 452 gives the same list 2, 452, and entry
// 0 returns 2.
int DataCategory::baseUserAreaToUiArea(int area) const
{
    return getUserAreaCorresponding(baseAreaIndex(), area).value(uiAreaIndex(), area);
}

QList<QByteArray> DataCategory::zarnFileToBulkDumpOrderBinaries(const file::ZarnFile &file) const
{
    QList<QPair<int, file::ZarnFileBody>> pairs;
    // Each body is paired with its category number because the ordering helper works on ids, which
    // are then compared with psCategoryList().
    for (const file::ZarnFileBody &body : file.dataList())
        pairs.append({int(body.category), body});
    QList<QByteArray> ordered;
    for (const auto &pair : file::orderDataListByIds(pairs, psCategoryList()))
        ordered.append(pair.second.data);
    return ordered;
}

// Bodies, categories and areas are parallel lists, joined by position. For a hex layer tone in UI
// area 3, the first body becomes a LAYERTONE record with number 3 and the second a TONE record
// with number 453. The bodies must therefore already be in psCategoryList() order.
QList<BulkDumpData> DataCategory::makeBulkDumpDataList(const QList<QByteArray> &bodies,
                                                       int area) const
{
    const QList<int> categories = psCategoryList();
    const QList<int> areas = getUserAreaCorresponding(uiAreaIndex(), area);
    QList<BulkDumpData> records;
    // A body beyond the category list has no area to go to.
    const int count = qMin(bodies.size(), qMin(categories.size(), areas.size()));
    for (int i = 0; i < count; ++i) {
        BulkDumpData record;
        record.category = PS::Category(categories[i]);
        record.memType = memType();
        record.number = quint32(areas[i]);
        record.data = bodies[i];
        records.append(record);
    }
    return records;
}

QList<BulkDumpData> DataCategory::zarnFileToBulkDumpDataList(const file::ZarnFile &file,
                                                             int area) const
{
    return makeBulkDumpDataList(zarnFileToBulkDumpOrderBinaries(file), area);
}

// Tone kinds

QList<int> ToneDataCategory::psCategoryList() const
{
    // The kind's own block comes first and TONE last; the two index methods below count from the
    // end of this list and depend on that order.
    return {psCategory(), PS::TONE};
}

int ToneDataCategory::baseAreaIndex() const
{
    return psCategoryList().size() - 1;
}

int ToneDataCategory::uiAreaIndex() const
{
    return psCategoryList().size() - 2;
}

QList<int> ToneDataCategory::getBaseUserAreaCorresponding(int area) const
{
    return getUserAreaCorresponding(baseAreaIndex(), area);
}

QList<int> ToneDataCategory::correspondingAreas(int index, int area, int toneArea,
                                                int ownArea) const
{
    // A negative index names no entry, so there is nothing to correspond to.
    if (index < 0)
        return {};
    // An index past the end is read as the TONE entry.
    const int k = index < psCategoryList().size() ? index : 1;
    // Callers pass both candidate conversions, and the index decides which one is valid: for index
    // 0 the area is in the kind's own numbering and only toneArea counts, otherwise the area is a
    // TONE one and only ownArea counts.
    if (k == 0)
        return {area, toneArea};
    return {ownArea, area};
}

// A category without a kind gives null, which qobject_cast passes on, so the result is false. For
// PS::TONE the answer depends on the kind the model places in its first user tone area.
bool ToneDataCategory::isFamily(PS::Category category)
{
    return qobject_cast<const ToneDataCategory *>(fromPsId(category, 0)) != nullptr;
}

int ToneDataCategory::userDataTotalSize() const
{
    // Shared by all tone kinds, with the singleton's address as the key.
    static QHash<const ToneDataCategory *, int> cache;
    static QReadWriteLock cacheLock;
    static QMutex mutex;
    {
        QReadLocker read(&cacheLock);
        const auto hit = cache.constFind(this);
        if (hit != cache.constEnd())
            return hit.value();
    }
    // Lets one thread at a time load the template. The read lock is already released here, so
    // calls for sizes that are known go on meanwhile.
    QMutexLocker lock(&mutex);
    {
        // Second look: another thread may have stored the size while this one waited for the
        // mutex.
        QReadLocker read(&cacheLock);
        const auto hit = cache.constFind(this);
        if (hit != cache.constEnd())
            return hit.value();
    }
    const file::AbstractFilePtr file = createFile();
    file->load(emptyData(0));
    int size = 0;
    // Only the data of the bodies is added up, without file headers; a file of another type leaves
    // the size at 0.
    if (const auto *zarn = dynamic_cast<const file::ZarnFile *>(file.data())) {
        for (const file::ZarnFileBody &body : zarn->dataList())
            size += body.data.size();
    }
    // The write lock is taken after the slow load, so readers are held up only for the insertion.
    QWriteLocker write(&cacheLock);
    cache.insert(this, size);
    return size;
}

LayerToneDataCategory::LayerToneDataCategory(QObject *parent)
    : ToneDataCategory(parent)
{ }

QList<int> LayerToneDataCategory::getUserAreaCorresponding(int index, int area) const
{
    return correspondingAreas(index, area, area + ToneAreaOffset, area - ToneAreaOffset);
}

file::AbstractFilePtr LayerToneDataCategory::createFile() const
{
    return newFile<file::ZarnLayerToneDataFile>();
}

MelodyDataCategory::MelodyDataCategory(QObject *parent)
    : ToneDataCategory(parent)
{ }

// The model converts in both directions here, where the other tone kinds add or subtract an
// offset.
QList<int> MelodyDataCategory::getUserAreaCorresponding(int index, int area) const
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (index < 0)
        return {};
    // The kind's own numbering has one entry, so every other index is the TONE one.
    if (index == 0)
        return {area, model->melodyUserAreaToToneUserArea(area)};
    return {model->toneUserAreaToMelodyUserArea(area), area};
}

file::AbstractFilePtr MelodyDataCategory::createFile() const
{
    return newFile<file::ZarnMelodyDataFile>();
}

QString MelodyDataCategory::emptyDataResourcePath(int area) const
{
    return KeyboardInfo::sm_nowKeyboard->melodyEmptyDataResourcePath(area);
}

DrumDataCategory::DrumDataCategory(QObject *parent)
    : ToneDataCategory(parent)
{ }

QList<int> DrumDataCategory::getUserAreaCorresponding(int index, int area) const
{
    // Read again at each call, so the mapping follows the current model.
    const int offset = KeyboardInfo::sm_nowKeyboard->drumUserAreaOffsetForTone();
    return correspondingAreas(index, area, area + offset, area - offset);
}

file::AbstractFilePtr DrumDataCategory::createFile() const
{
    return newFile<file::ZarnDrumDataFile>();
}

// Other kinds

PatchDataCategory::PatchDataCategory(QObject *parent)
    : DataCategory(parent)
{ }

QIcon PatchDataCategory::icon() const
{
    return QIcon(QStringLiteral(":/images/performance24_%1.png")
                         .arg(KeyboardInfo::sm_nowKeyboard->modelCode()));
}

QIcon PatchDataCategory::iconSmall() const
{
    return QIcon(QStringLiteral(":/images/performance16_%1.png")
                         .arg(KeyboardInfo::sm_nowKeyboard->modelCode()));
}

file::AbstractFilePtr PatchDataCategory::createFile() const
{
    return newFile<file::ZarnPerformanceDataFile>();
}

PhraseDataCategory::PhraseDataCategory(QObject *parent)
    : DataCategory(parent)
{ }

QIcon PhraseDataCategory::icon(int extensionIndex) const
{
    if (extensionIndex == 0)
        return icon();
    // A theme icon; QIcon::fromTheme gives a null icon if the theme has none of that name.
    return QIcon::fromTheme(QStringLiteral("audio-midi"));
}

file::AbstractFilePtr PhraseDataCategory::createFile() const
{
    return newFile<file::ZarnPhraseDataFile>();
}

SongDataCategory::SongDataCategory(QObject *parent)
    : DataCategory(parent)
{ }

file::AbstractFilePtr SongDataCategory::createFile() const
{
    return newFile<file::ZarnSongDataFile>();
}

ArpeggioDataCategory::ArpeggioDataCategory(QObject *parent)
    : DataCategory(parent)
{ }

file::AbstractFilePtr ArpeggioDataCategory::createFile() const
{
    return newFile<file::ZarnArpeggioDataFile>();
}

file::AbstractFilePtr SettingDataCategoryBase::createFile() const
{
    return newFile<file::ZarnSettingDataFile>();
}

SpecDataCategory::SpecDataCategory(QObject *parent)
    : SettingDataCategoryBase(parent)
{ }

DspDataCategory::DspDataCategory(QObject *parent)
    : SettingDataCategoryBase(parent)
{ }

// This accessor and those below create their kind at the first call, directly or through
// fromPsId().
const LayerToneDataCategory *layerToneDataCategory()
{
    return singleton<LayerToneDataCategory>();
}

const MelodyDataCategory *melodyDataCategory()
{
    return singleton<MelodyDataCategory>();
}

const DrumDataCategory *drumDataCategory()
{
    return singleton<DrumDataCategory>();
}

const PatchDataCategory *patchDataCategory()
{
    return singleton<PatchDataCategory>();
}

const PhraseDataCategory *phraseDataCategory()
{
    return singleton<PhraseDataCategory>();
}

const SongDataCategory *songDataCategory()
{
    return singleton<SongDataCategory>();
}

const ArpeggioDataCategory *arpeggioDataCategory()
{
    return singleton<ArpeggioDataCategory>();
}

const SpecDataCategory *specDataCategory()
{
    return singleton<SpecDataCategory>();
}

const DspDataCategory *dspDataCategory()
{
    return singleton<DspDataCategory>();
}

} // namespace nuv::lodge::data
