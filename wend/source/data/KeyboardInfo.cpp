/*
 * Answers questions about a keyboard model from its table of category rows, which the Qorv517Info
 * constructor fills and the variants inherit. The model objects are created on first use and
 * shared by all callers, so a version stored by setDataVersion is seen by later queries on that
 * model. A model is found by name and revision; area queries then go through getDci, and
 * conversions between tone and timbre numbers go to ToneAreaConverter under the model's code.
 * Progress values are derived from the block sizes and in turn name the LCD image files.
 */
#include "KeyboardInfo.h"

#include "DataCategory.h"
#include "ToneAreaConverter.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>

namespace nuv::lodge::data {

KeyboardInfo *KeyboardInfo::sm_nowKeyboard = nullptr;

namespace {

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace

QList<KeyboardDataCategoryInfo> KeyboardDataCategoryInfoList::getSendingOrderGroupSorted() const
{
    // The group value indexes this array directly, so it must stay within 0 to 2.
    QList<KeyboardDataCategoryInfo> buckets[3];
    for (const KeyboardDataCategoryInfo &row : *this)
        buckets[row.category->sendingOrderGroup()].append(row);
    return buckets[DataCategory::ToneGroup] + buckets[DataCategory::PerformanceGroup]
            + buckets[DataCategory::OtherGroup];
}

KeyboardInfo::KeyboardInfo(QObject *parent)
    : QObject(parent)
{ }

QList<KeyboardInfo *> KeyboardInfo::keyboardInfoList()
{
    static const QList<KeyboardInfo *> list {qorv517Info(), qorv517v0100Info(), qorv517v0110Info(),
                                             qorv477Info()};
    return list;
}

// Returns the first model whose name and inclusive revision range both match, or null. Both names
// are trimmed because a model's own name may carry trailing spaces. For "QJ-7T" at revision 35518
// the base model is passed over, as its range ends at 35516, and the v0100 model with 35517 to
// 35519 is returned; revision 0 of that name matches nothing.
KeyboardInfo *KeyboardInfo::fromNameAndRevision(const QString &name, unsigned revision)
{
    const QString wanted = name.trimmed();
    for (KeyboardInfo *model : keyboardInfoList()) {
        if (model->modelName().trimmed() != wanted)
            continue;
        const QPair<unsigned, unsigned> range = model->revisionRange();
        if (range.first <= revision && revision <= range.second)
            return model;
    }
    return nullptr;
}

KeyboardInfo *KeyboardInfo::fromName(const QString &name)
{
    // Revision 1 lies in the ranges of the base model and of Qorv477Info, so a name without a
    // revision gets one of these, never the v0100 or v0110 model.
    return fromNameAndRevision(name, 1);
}

int KeyboardInfo::phrasePackageSizeLimit() const
{
    // Each phrase area takes 4 off the total: with 1000 areas the limit is 1048572 - 4000 =
    // 1044572.
    return 1048572 - 4 * getAreaCount(phraseDataCategory());
}

KeyboardDataCategoryInfo KeyboardInfo::getDci(const DataCategory *category) const
{
    for (const KeyboardDataCategoryInfo &row : m_categoryInfos) {
        if (row.category == category)
            return row;
    }
    // A category without a row gives a default one with a null category and zero counts, so the
    // getters built on this need no check of their own.
    return KeyboardDataCategoryInfo();
}

int KeyboardInfo::getAreaCount(const DataCategory *category) const
{
    return getDci(category).areaCount;
}

int KeyboardInfo::getAreaMinNum(const DataCategory *category) const
{
    return getDci(category).areaMinNum;
}

int KeyboardInfo::getAreaMaxNum(const DataCategory *category) const
{
    const KeyboardDataCategoryInfo row = getDci(category);
    // The last number is inclusive: 100 areas from 0 end at 99. A category without a row gives 0 +
    // 0 - 1 = -1, so a loop from 0 up to this value does nothing.
    return row.areaMinNum + row.areaCount - 1;
}

int KeyboardInfo::getDataVersion(const DataCategory *category) const
{
    return getDci(category).dataVersion;
}

int KeyboardInfo::getDataVersion(PS::Category category) const
{
    return getDataVersion(DataCategory::fromPsId(category, 0));
}

// Writes to this model's own row; the other models keep their versions. A category that has no row
// is ignored.
void KeyboardInfo::setDataVersion(const DataCategory *category, unsigned version)
{
    for (KeyboardDataCategoryInfo &row : m_categoryInfos) {
        if (row.category == category) {
            row.dataVersion = int(version);
            return;
        }
    }
}

QList<QPair<QString, int>> KeyboardInfo::getCategoryNameAndAreaNumList() const
{
    QList<QPair<QString, int>> list;
    for (const KeyboardDataCategoryInfo &row : m_categoryInfos)
        list.append({row.category->keyName(), row.areaCount});
    return list;
}

// The position of a name is its line number counted from 0, so blank lines are kept as empty
// names. The list is empty when the category names no file or the file can't be opened.
QStringList KeyboardInfo::getPresetDataList(const DataCategory *category) const
{
    QStringList names;
    const QString fileName = category->presetNameListFileName();
    if (fileName.isEmpty())
        return names;
    QFile file(QStringLiteral(":/%1/%2").arg(modelCode(), fileName));
    if (!file.open(QIODevice::ReadOnly))
        return names;
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        // Text after a zero byte is dropped. Trimming came earlier, so spaces just before the zero
        // byte stay in the name.
        const int zero = line.indexOf('\0');
        if (zero >= 0)
            line.truncate(zero);
        names.append(QString::fromUtf8(line));
    }
    return names;
}

// Only the phrase category can have a limit here. The result -1 means none applies, so test for it
// before comparing sizes.
int KeyboardInfo::areaSizeLimit(const DataCategory *category) const
{
    if (category == phraseDataCategory() && category->hasAreaSizeLimit())
        return phraseAreaSizeLimit();
    return -1;
}

int KeyboardInfo::entireDataSizeForPackage(const DataCategory *category) const
{
    if (category == phraseDataCategory() && category->hasPackageSizeLimit())
        return phrasePackageSizeLimit();
    return -1;
}

// Gives the progress at the start of each block and a final 70, so there is one value more than
// there are blocks. Seven equal blocks give 0, 10, 20, 30, 40, 50, 60 and 70.
QList<int> KeyboardInfo::allDataLcdProgresses() const
{
    const QList<int> sizes = allDataBlockSizes();
    // Floating point keeps the fraction; with integers, done / total would be 0 for every block.
    double total = 0;
    for (int size : sizes)
        total += size;
    QList<int> progresses;
    double done = 0;
    for (int size : sizes) {
        progresses.append(int(done / total * 70 + 0.5));
        done += size;
    }
    progresses.append(70);
    return progresses;
}

// The rounded progress is part of the file name, as in ":/lcd/all_save_10.lcd". Changing the block
// sizes can therefore call for images with other numbers.
QStringList KeyboardInfo::lcdResourcePathList(bool save) const
{
    QStringList paths;
    for (int progress : allDataLcdProgresses()) {
        paths.append(QStringLiteral(":/lcd/all_%1_%2.lcd")
                             .arg(save ? QStringLiteral("save") : QStringLiteral("load"))
                             .arg(progress));
    }
    return paths;
}

QList<QByteArray> KeyboardInfo::lcdResouceList(bool save) const
{
    QList<QByteArray> images;
    // An image that can't be read is added as an empty array, which keeps the images in step with
    // allDataLcdProgresses.
    for (const QString &path : lcdResourcePathList(save))
        images.append(readResource(path));
    return images;
}

int KeyboardInfo::timbreAreaToToneArea(PS::Category category, int area) const
{
    return ToneAreaConverter::timbreAreaToToneArea(modelCode(), category, area);
}

PS::Category KeyboardInfo::toneAreaToTimbreCategory(int toneArea) const
{
    return ToneAreaConverter::toneAreaToTimbreCategory(modelCode(), toneArea);
}

int KeyboardInfo::toneAreaToTimbreArea(int toneArea) const
{
    return ToneAreaConverter::toneAreaToTimbreArea(modelCode(), toneArea);
}

// Converts only when the caller wants a TONE number; the result is then -1 if the category has no
// such area.
int KeyboardInfo::correspondingArea(const DataCategory *category, int area,
                                    PS::Category areaCategory) const
{
    if (areaCategory == PS::TONE)
        return timbreAreaToToneArea(category->psCategory(), area);
    return area;
}

// Splits a TONE number into its timbre category and area and passes other categories through. A
// TONE number without a mapping gives PS::SYSTEM and 0; since 0 is also a real area, check the
// category to tell them apart.
void KeyboardInfo::convertToUiCategory(PS::Category category, int area, PS::Category *outCategory,
                                       int *outArea) const
{
    if (category == PS::TONE) {
        *outCategory = toneAreaToTimbreCategory(area);
        *outArea = toneAreaToTimbreArea(area);
    } else {
        *outCategory = category;
        *outArea = area;
    }
}

// The base model

Qorv517Info::Qorv517Info(QObject *parent, int dataVersion)
    : KeyboardInfo(parent)
{
    // The values follow the field order of KeyboardDataCategoryInfo: first area, area count,
    // reserved number, data version. The order of the rows matters too, as the sending order keeps
    // it inside a group.
    m_categoryInfos.append({patchDataCategory(), 0, 100, 0, dataVersion});
    m_categoryInfos.append({melodyDataCategory(), 0, 180, 0, dataVersion});
    m_categoryInfos.append({layerToneDataCategory(), 0, 150, 0, dataVersion});
    m_categoryInfos.append({drumDataCategory(), 0, 20, 0, dataVersion});
    m_categoryInfos.append({arpeggioDataCategory(), 0, 100, 100, dataVersion});
    m_categoryInfos.append({phraseDataCategory(), 0, 1000, 0, dataVersion});
    m_categoryInfos.append({songDataCategory(), 0, 10, 0, dataVersion});
}

namespace {

// Both bounds are inclusive.
struct ToneGroupRange
{
    int low;
    int high;
    const char *group;
    int shift; // added to the area to give the number shown
};

// Ranges of the TONE and MELODY numberings, per memory type, in lookup order.
const ToneGroupRange presetToneGroups[] = {
        {0, 39, "PNO", 0},       {40, 114, "EPN", -40},   {115, 159, "ORG", -115},
        {425, 439, "STR", -425}, {245, 373, "GTR", -245}, {972, 1110, "VAR", -972},
};
// The shifts make user numbers carry on where the presets of the same group end. Preset PNO areas
// 0 to 39 show as 0 to 39, so user area 0 shows as 40; preset STR areas 425 to 439 show as 0 to
// 14, so user area 160 shows as 160 - 145 = 15. A change to a preset range needs the matching
// shift here changed as well.
const ToneGroupRange userToneGroups[] = {
        {0, 9, "PNO", 40},       {10, 29, "EPN", 65},   {30, 39, "ORG", 15},
        {160, 169, "STR", -145}, {100, 149, "GTR", 29}, {590, 619, "VAR", -451},
};

QString toneAreaText(const QString &group, PS::MemType memType, int number)
{
    const QString kind = memType == PS::Preset ? QStringLiteral("P") : QStringLiteral("U");
    // The width is a minimum, so a longer number is not cut: user GTR area 100 shows as
    // "GTR:U:129".
    const int width = group == QLatin1String("VAR") ? 3 : 2;
    return QStringLiteral("%1:%2:%3").arg(group, kind).arg(number, width, 10, QLatin1Char('0'));
}

} // namespace

// Tone family categories are tried first; one without a case there leaves the first switch and is
// handled by the second, whose default is the plain number.
QString Qorv517Info::areaNumberToUiString(PS::Category category, PS::MemType memType,
                                          int area) const
{
    if (ToneDataCategory::isFamily(category)) {
        switch (category) {
        case PS::TONE:
        case PS::MELODY: {
            if (memType == PS::Preset || memType == PS::User) {
                const auto &table = memType == PS::Preset ? presetToneGroups : userToneGroups;
                for (const ToneGroupRange &range : table) {
                    if (area >= range.low && area <= range.high)
                        return toneAreaText(QLatin1String(range.group), memType,
                                            area + range.shift);
                }
            }
            // An area outside the ranges keeps its own number: preset 160 gives "---:P:160".
            // Memory types other than preset and user also end here.
            return toneAreaText(QStringLiteral("---"), memType, area);
        }
        case PS::DRUM:
            return toneAreaText(QStringLiteral("DRM"), memType,
                                memType == PS::User ? area + 39 : area);
        case PS::LAYERTONE:
            return toneAreaText(QStringLiteral("HEX"), memType,
                                memType == PS::User ? area + 100 : area);
        default:
            break;
        }
    }
    switch (category) {
    case PS::PATCH:
        // The tens and the units are split, so area 37 shows as "3-7" and area 5 as "0-5".
        return QStringLiteral("%1-%2").arg(area / 10).arg(area % 10);
    case PS::ARPEGGIODIR:
        // User numbers start at 100: area 5 shows as "105" for user memory and as "005" otherwise.
        return QStringLiteral("%1").arg(memType == PS::User ? area + 100 : area, 3, 10,
                                        QLatin1Char('0'));
    case PS::PHRASEDIR:
        if (memType == PS::User)
            return QStringLiteral("%1").arg(area, 3, 10, QLatin1Char('0'));
        return QString::number(area);
    default:
        return QString::number(area);
    }
}

int Qorv517Info::melodyUserAreaToToneUserArea(int area) const
{
    return MelodyUserAreaConverter::melodyAreaToToneArea(area);
}

int Qorv517Info::toneUserAreaToMelodyUserArea(int area) const
{
    return MelodyUserAreaConverter::toneAreaToMelodyArea(area);
}

// The melody type of the area picks the file: area 12 is an EPiano area, so the base model looks
// in ":/empty/517/" for "Untitled_EPiano" plus the extension. An area with no type asks for
// "Untitled_Unknown".
QString Qorv517Info::melodyEmptyDataResourcePath(int area) const
{
    return QStringLiteral(":/empty/%1/Untitled_%2%3")
            .arg(emptyDataDirectory(),
                 MelodyUserAreaConverter::melodyTypeToString(
                         MelodyUserAreaConverter::melodyType(area)),
                 melodyDataCategory()->extension());
}

QString Qorv517Info::panelStyleSheet(const QString &selector) const
{
    static const QString styleSheet = QStringLiteral(
            "%1 {    background-color: qlineargradient(        x1: 0, y1: 0, x2: 0.2, y2: 1,  "
            "      stop: 0 #F7F7F7, stop: 1 #E7E7E7);    color: black;    border: 2px solid "
            "#191970;    border-radius: 3px;    font: bold;    padding-top: 10px;   margin-top: "
            "3px;   border-bottom-width: 3px;   border-top-width: 5px;}%1::title {    "
            "margin-top: 3px;    background-color: #191970;    subcontrol-origin: margin;    "
            "color: #ffffff;    }");
    // Works on a copy, because replace() edits in place and the template is shared. Both places
    // that hold the selector are filled, the panel and its title.
    return QString(styleSheet).replace(QLatin1String("%1"), selector);
}

QList<int> Qorv517Info::allDataBlockSizes() const
{
    static const QList<int> sizes {131068, 131068, 131068, 131068, 131068, 131068, 131068};
    return sizes;
}

Qorv517v0100Info::Qorv517v0100Info(QObject *parent)
    : Qorv517Info(parent)
{ }

Qorv517v0110Info::Qorv517v0110Info(QObject *parent)
    : Qorv517Info(parent, 4)
{ }

Qorv477Info::Qorv477Info(QObject *parent)
    : Qorv517Info(parent)
{ }

// The application object becomes the parent and deletes the model with itself. Create the
// application before the first call, and don't use the pointer after the application is gone.
Qorv517Info *qorv517Info()
{
    static Qorv517Info *const model = new Qorv517Info(QCoreApplication::instance());
    return model;
}

Qorv517v0100Info *qorv517v0100Info()
{
    static Qorv517v0100Info *const model = new Qorv517v0100Info(QCoreApplication::instance());
    return model;
}

Qorv517v0110Info *qorv517v0110Info()
{
    static Qorv517v0110Info *const model = new Qorv517v0110Info(QCoreApplication::instance());
    return model;
}

Qorv477Info *qorv477Info()
{
    static Qorv477Info *const model = new Qorv477Info(QCoreApplication::instance());
    return model;
}

} // namespace nuv::lodge::data
