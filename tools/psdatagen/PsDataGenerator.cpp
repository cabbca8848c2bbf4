// Layout rules of our own for the parameter-set resources:
// - Key order is the order of the parameter set's structure: ascending parameter id, each
//   parameter expanded over its blocks (outermost first) and then its elements. The tone
//   structure opens with the key-on pitch envelope rate.
// - Fields are placed least significant bit first in key order, each within four
//   consecutive bytes and none overlapping: byte aligned (each field taking its bytes
//   whole) when that fits the category's reach, else packed bit by bit. When a reach is to be met
//   exactly, the last field is moved to end on its last byte.
// - A stage setting (PATCH) holds its own parameters first, then the tone data of each
//   tone part, each layer-tone part and the drum set as contiguous runs, each in the order
//   of that category's own structure.

#include "PsDataGenerator.h"

#include "ParameterAttrib.h"
#include "PsUtility.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>

#include <algorithm>

namespace nuv::tools {

namespace PS = nuv::lodge::sysex::PS;
using PS::Category;
using PS::PsUtility;

namespace {

// One value before it has a position. The key reads "blocks|parameter|element", as keyOf() builds
// it, and the width is in bits.
struct Field
{
    QString key;
    unsigned int width = 8;
};

// A field with its position. Both bit numbers are inclusive and count from the start of the whole
// image, not of the run the field belongs to.
struct Placed
{
    QString key;
    unsigned int first = 0;
    unsigned int last = 0;
};

// The stated figures of one category. generatePsData() compares the line count for each entry, but
// reach and exact are read only in the default branch of placement(): PATCH, DSP and SPEC carry
// their own byte figures in their placement functions, so a changed reach has to be changed there
// too.
struct Expected
{
    Category category;
    int lines;
    int reach; // bytes the fields reach
    bool exact; // the reach is a figure to meet, not only a bound
};

// The twelve categories that carry a bit placement, with their line counts and reach.
const Expected placedCategories[] = {
        {PS::PATCH, 8615, 11610, true},  {PS::TONE, 263, 415, true},
        {PS::MELODY, 63, 69, true},      {PS::DRUM, 16532, 21270, true},
        {PS::LAYERTONE, 476, 546, true}, {PS::DRAWBAR, 20, 16, false},
        {PS::SPLIT, 389, 545, true},     {PS::INST, 71, 118, true},
        {PS::WAVEPARAM, 49, 177, true},  {PS::WAVEDATA, 2, 8, true},
        {PS::DSP, 34, 37, true},         {PS::SPEC, 77, 77, true},
};

// Stage-setting layout: where each run of tone data begins and how long it may be.
constexpr unsigned int PatchOwnBytes = 1940;
// The run lengths fix where the next run begins: 1940 + 4 * 412 + 2 * 536 = 4660, so the drum run
// starts at byte 4660 and has 11610 - 4660 = 6950 bytes of room.
constexpr unsigned int PatchToneRunBytes = 412;
constexpr unsigned int PatchToneParts = 4;
constexpr unsigned int PatchLayerToneRunBytes = 536;
constexpr unsigned int PatchLayerToneParts = 2;
// These two caps apply to the placement only. The templates expand the full block dimensions,
// which is why their entry count below is far larger than the placed line count.
constexpr unsigned int PatchPlacedParts = 16;
constexpr unsigned int PatchPlacedDrumSplits = 4;
constexpr int PatchTemplateEntries = 21068;

// Stage-setting keys the placement leaves out.
const unsigned int patchUnplacedIds[]
        = {96,  134, 197, 225, 226, 227, 241, 246, 247, 248, 249, 250, 251, 252, 253, 717, 721,
           722, 723, 724, 725, 728, 729, 773, 774, 778, 802, 803, 829, 830, 831, 832, 833};

QString name(Category category)
{
    return PsUtility::categoryInfo(category).name;
}

// Joins the block numbers with colons, so {3, 1} gives "3:1". No blocks give an empty text, which
// member() takes as a parameter without block indices.
QString blockText(const QVector<unsigned short> &block)
{
    QStringList parts;
    for (unsigned short b : block)
        parts << QString::number(b);
    return parts.join(QLatin1Char(':'));
}

// A parameter X in block 3:1 at element 0 becomes "3:1|X|0", and without blocks "|X|0". The
// leading bar stays, because member() splits the key at the bars and reads three fields by
// position.
QString keyOf(const QVector<unsigned short> &block, const QString &parameter, unsigned int index)
{
    return blockText(block) + QLatin1Char('|') + parameter + QLatin1Char('|')
            + QString::number(index);
}

// A record without a width counts as 8 bits. The cap at 32 is what lets place() keep each field
// within four bytes, since a 32-bit field still fits once it starts on a byte boundary.
unsigned int widthOf(Category category, unsigned int id)
{
    const unsigned int width = PsGetParameterAttrib(category, id).bitWidth;
    return width == 0 ? 8 : qMin(width, 32u);
}

// Every block number combination below the given counts, outermost level first.
QList<QVector<unsigned short>> blockCombinations(const QVector<unsigned short> &counts)
{
    // Starting from one empty combination makes a parameter without blocks come out once instead
    // of not at all. Counts {2, 3} give 0:0, 0:1, 0:2, 1:0, 1:1, 1:2; a count of zero leaves no
    // combination, and so no field.
    QList<QVector<unsigned short>> all {QVector<unsigned short>()};
    for (unsigned short count : counts) {
        QList<QVector<unsigned short>> next;
        for (const auto &prefix : all) {
            for (unsigned short b = 0; b < count; ++b)
                next << (QVector<unsigned short>(prefix) << b);
        }
        all = next;
    }
    return all;
}

// The fields of one parameter, blocks outermost first, then elements.
QList<Field> expand(const QString &parameter, unsigned int width,
                    const QVector<unsigned short> &blockCounts, unsigned int elements,
                    const QVector<unsigned short> &fixedPrefix = {})
{
    QList<Field> fields;
    for (const auto &block : blockCombinations(blockCounts)) {
        // An element count of 0 still yields one field, with index 0. The fixed prefix goes in
        // front of the varying blocks, so prefix {2} with counts {3} gives 2:0, 2:1 and 2:2.
        for (unsigned int e = 0; e < qMax(elements, 1u); ++e)
            fields.append({keyOf(fixedPrefix + block, parameter, e), width});
    }
    return fields;
}

// Name, width, block counts and element count come from the attribute record here; the callers
// that use expand() directly do so to cap, pin or replace some of them.
QList<Field> expandId(Category category, unsigned int id)
{
    const PS::ParameterAttrib &attrib = PsGetParameterAttrib(category, id);
    return expand(PsUtility::idToString(category, id), widthOf(category, id),
                  attrib.blockDimensions.toVector(), attrib.elementCount);
}

// Ids in the order of the category's structure.
QList<unsigned int> structureOrder(Category category)
{
    QList<unsigned int> ids = PsUtility::validIdList(category);
    std::sort(ids.begin(), ids.end());
    if (category == PS::TONE) {
        const unsigned int lead = PsUtility::stringToId(
                PS::TONE, "TONE_TONE_KEYON_SPLIT_PARAM_OFFSET_PITCH_ENV_RATE");
        // Taken out before it is put in front, so that the id does not appear twice. runOrder()
        // ranks by this same order, which carries the exception over to the tone parts of a stage
        // setting.
        ids.removeAll(lead);
        ids.prepend(lead);
    }
    return ids;
}

QList<Field> allFields(Category category)
{
    QList<Field> fields;
    for (unsigned int id : structureOrder(category))
        fields += expandId(category, id);
    return fields;
}

// Places the fields from startBit on; `bytes` is the room they have.
QList<Placed> place(const QList<Field> &fields, unsigned int startBit, unsigned int bytes,
                    bool exact, const QString &what, QStringList &notes)
{
    // Filled anew by each pass of the lambda below, so a packed pass discards the positions of the
    // aligned one.
    QList<Placed> placed;
    auto layout = [&](bool aligned) {
        placed.clear();
        unsigned int pos = startBit;
        for (const Field &f : fields) {
            // A byte-aligned field takes its bytes whole, as a struct member would.
            const unsigned int width = aligned ? (f.width + 7) / 8 * 8 : f.width;
            // Aligned fields start on the next whole byte. A packed field moves there only if it
            // would otherwise touch a fifth byte: 30 bits at bit 3 make 33, so it goes to bit 8,
            // while 7 bits at bit 6 stay and take bits 6 to 12.
            if (aligned || (pos % 8) + width > 32)
                pos = (pos + 7) / 8 * 8;
            placed.append({f.key, pos, pos + width - 1});
            pos += width;
        }
        // Bytes used from startBit on, with a partly filled last byte counted whole. Callers pass
        // a start that is a multiple of 8.
        return (pos - startBit + 7) / 8;
    };
    unsigned int reach = layout(true);
    // Packing is the fallback. DRAWBAR shows it: 20 fields take at least 20 bytes when aligned,
    // more than its 16, so they are laid out again bit by bit.
    if (reach > bytes)
        reach = layout(false);
    // An overrun is only noted; the positions are returned all the same and may then run past the
    // given room.
    if (reach > bytes)
        notes << QStringLiteral("%1: the fields need %2 bytes, more than %3")
                         .arg(what)
                         .arg(reach)
                         .arg(bytes);
    // Only the last field moves, and only towards the end, so it cannot overlap the one before it.
    // With 37 bytes from bit 0 the final bit is 295, and an aligned one-byte field ends up at bits
    // 288 to 295.
    if (exact && reach < bytes && !placed.isEmpty()) {
        Placed &last = placed.last();
        const unsigned int width = last.last - last.first + 1;
        last.last = startBit + 8 * bytes - 1;
        last.first = last.last + 1 - width;
    }
    return placed;
}

// One line per field in the form key,first bit,last bit, in placement order.
QStringList placeLines(const QList<Placed> &placed)
{
    QStringList lines;
    for (const Placed &p : placed)
        lines << QStringLiteral("%1,%2,%3").arg(p.key).arg(p.first).arg(p.last);
    return lines;
}

// ---- stage setting ---------------------------------------------------------

// The stage-setting ids whose key begins with the prefix, ordered as their counterparts
// in the given category (counterparts named "<counterpart prefix><rest>"); ids without a
// counterpart follow in id order.
QList<unsigned int> runOrder(const QString &patchPrefix, Category category,
                             const QString &counterpartPrefix, const QSet<unsigned int> &skip)
{
    // Maps the part of each counterpart's name after its prefix to its position in that category's
    // structure, so that stage-setting names can be looked up once their own prefix is cut off.
    QHash<QString, int> rank;
    const QList<unsigned int> order = structureOrder(category);
    for (int i = 0; i < order.size(); ++i)
        rank.insert(PsUtility::idToString(category, order.at(i)).mid(counterpartPrefix.size()), i);
    QList<unsigned int> ids;
    for (unsigned int id : structureOrder(PS::PATCH)) {
        if (!skip.contains(id) && PsUtility::idToString(PS::PATCH, id).startsWith(patchPrefix))
            ids << id;
    }
    // An id without a counterpart gets the rank one past the last, which sorts it behind the rest.
    // The sort has to be stable, since such ids share that rank and keep their id order only
    // through it.
    auto rankOf = [&](unsigned int id) {
        return rank.value(PsUtility::idToString(PS::PATCH, id).mid(patchPrefix.size()),
                          order.size());
    };
    std::stable_sort(ids.begin(), ids.end(),
                     [&](unsigned int a, unsigned int b) { return rankOf(a) < rankOf(b); });
    return ids;
}

// Caps one block level, counted from 0 at the outermost, and leaves counts that do not reach that
// level as they are.
QVector<unsigned short> limited(QVector<unsigned short> counts, int level, unsigned short most)
{
    if (counts.size() > level)
        counts[level] = qMin(counts[level], most);
    return counts;
}

// Lays out four groups in a fixed order: own parameters, tone parts, layer-tone parts, drum set.
// Each group begins at a byte set by the constants, not where the group before it happened to end,
// so a shorter group leaves a gap and shifts nothing after it.
QStringList patchPlacement(QStringList &notes)
{
    const QSet<unsigned int> skip(std::begin(patchUnplacedIds), std::end(patchUnplacedIds));
    const QString tonePrefix = QStringLiteral("PATCH_TONE_");
    const QString layerPrefix = QStringLiteral("PATCH_LAYERTONE_");
    const QString drumPrefix = QStringLiteral("PATCH_DRUM_");

    // Own parameters: every part-wide key for the placed parts only.
    QList<Field> own;
    for (unsigned int id : structureOrder(PS::PATCH)) {
        const QString parameter = PsUtility::idToString(PS::PATCH, id);
        if (skip.contains(id) || parameter.startsWith(tonePrefix)
            || parameter.startsWith(layerPrefix) || parameter.startsWith(drumPrefix))
            continue;
        const PS::ParameterAttrib &attrib = PsGetParameterAttrib(PS::PATCH, id);
        own += expand(parameter, widthOf(PS::PATCH, id),
                      limited(attrib.blockDimensions.toVector(), 0, PatchPlacedParts),
                      attrib.elementCount);
    }
    // Added by name with a literal width of 1 bit, one for each of the 16 placed parts, without
    // consulting an attribute record.
    own += expand(QStringLiteral("PATCH_PART_DSP_BYPASS"), 1, {PatchPlacedParts}, 1);

    QList<Placed> placed = place(own, 0, PatchOwnBytes, false, QStringLiteral("Patch own"), notes);

    // Collects the fields of a single part. The outermost block count is dropped and the part
    // number pinned in its place, which keeps one part's values contiguous; expanding the full
    // counts would put the parts side by side within each parameter.
    auto run = [&](const QList<unsigned int> &ids, unsigned int part, const QList<Field> &extra) {
        QList<Field> fields;
        for (unsigned int id : ids) {
            const PS::ParameterAttrib &attrib = PsGetParameterAttrib(PS::PATCH, id);
            const QVector<unsigned short> counts = attrib.blockDimensions.toVector();
            fields += expand(PsUtility::idToString(PS::PATCH, id), widthOf(PS::PATCH, id),
                             counts.mid(1), attrib.elementCount,
                             {static_cast<unsigned short>(part)});
        }
        return fields + extra;
    };

    const QList<unsigned int> toneIds
            = runOrder(tonePrefix, PS::TONE, QStringLiteral("TONE_TONE_"), skip);
    // Counted in bytes and multiplied by 8 for place(). Tone parts begin at 1940, 2352, 2764 and
    // 3176, layer-tone parts at 3588 and 4124.
    unsigned int runStart = PatchOwnBytes;
    for (unsigned int part = 0; part < PatchToneParts; ++part) {
        // Four one-byte fields that close each tone part. They carry the part number as their only
        // block and count towards the 412 bytes of the run.
        QList<Field> extra;
        for (const char *reserved :
             {"PATCH_TONE_ADDITIONAL_RESERVED_0", "PATCH_TONE_ADDITIONAL_RESERVED_3",
              "PATCH_TONE_ADDITIONAL_RESERVED_4", "PATCH_TONE_ADDITIONAL_PORTAMENTO_ONOFF"})
            extra += expand(QLatin1String(reserved), 8, {}, 1, {static_cast<unsigned short>(part)});
        placed += place(run(toneIds, part, extra), runStart * 8, PatchToneRunBytes, false,
                        QStringLiteral("Patch tone part %1").arg(part), notes);
        runStart += PatchToneRunBytes;
    }
    const QList<unsigned int> layerIds
            = runOrder(layerPrefix, PS::LAYERTONE, QStringLiteral("LAYERTONE_LAYERTONE_"), skip);
    for (unsigned int part = 0; part < PatchLayerToneParts; ++part) {
        placed += place(run(layerIds, part, {}), runStart * 8, PatchLayerToneRunBytes, false,
                        QStringLiteral("Patch layer-tone part %1").arg(part), notes);
        runStart += PatchLayerToneRunBytes;
    }

    // The cap is on level 1, the splits within a key, so the key level keeps its full count.
    QList<Field> drum;
    for (unsigned int id : runOrder(drumPrefix, PS::DRUM, QStringLiteral("DRUM_DRUM_"), skip)) {
        const PS::ParameterAttrib &attrib = PsGetParameterAttrib(PS::PATCH, id);
        drum += expand(PsUtility::idToString(PS::PATCH, id), widthOf(PS::PATCH, id),
                       limited(attrib.blockDimensions.toVector(), 1, PatchPlacedDrumSplits),
                       attrib.elementCount);
    }
    // Adds 128 * 4 = 512 fields behind the drum parameters, so the last of them, 127:3, is the one
    // place() may move to meet the reach.
    drum += expand(QStringLiteral("PATCH_DRUM_INSTRUMENTS_SPLITS_RANGE_TOP"), 7,
                   {128, PatchPlacedDrumSplits}, 1);
    // Has to agree with the PATCH entry of placedCategories. The run is placed as exact, so if it
    // comes out shorter its last field ends on bit 11610 * 8 - 1 = 92879.
    const unsigned int reach = 11610;
    placed += place(drum, runStart * 8, reach - runStart, true, QStringLiteral("Patch drum"),
                    notes);
    return placeLines(placed);
}

// ---- effect setting --------------------------------------------------------

QStringList dspPlacement(QStringList &notes)
{
    // Takes the width from the attribute record but the element count from the caller, so the
    // number of lines does not follow the record.
    auto fieldsOf = [](const char *parameter, unsigned int elements) {
        const unsigned int id = PsUtility::stringToId(PS::DSP, QLatin1String(parameter));
        return expand(QLatin1String(parameter), widthOf(PS::DSP, id), {}, elements);
    };
    QList<Field> fields = fieldsOf("DSP_DSP_NAME", 16);
    fields += fieldsOf("DSP_DSP_ALGORITHM", 1);
    fields += fieldsOf("DSP_DSP_PARAMETER7", 8);
    fields += expand(QStringLiteral("DSP_DSP_REV_SEND"), 7, {}, 1);
    fields += expand(QStringLiteral("DSP_DSP_PANEL_SW_ROTARY_SW_ONOFF"), 1, {}, 1);
    // Pinning the block keeps index, on value and off value of one switch together. A block count
    // of 2 passed to expand() would list both indices first. In total 16 + 1 + 8 + 1 + 1 + 6 + 1 =
    // 34 fields.
    for (unsigned short b = 0; b < 2; ++b) {
        fields += expand(QStringLiteral("DSP_DSP_PANEL_SW_ASSIGN_PARAMETER_INDEX"), 4, {}, 1, {b});
        fields += expand(QStringLiteral("DSP_DSP_PANEL_SW_ASSIGN_ON_VALUE"), 8, {}, 1, {b});
        fields += expand(QStringLiteral("DSP_DSP_PANEL_SW_ASSIGN_OFF_VALUE"), 8, {}, 1, {b});
    }
    fields += expand(QStringLiteral("DSP_CHANGED"), 1, {}, 1);
    return placeLines(place(fields, 0, 37, true, QStringLiteral("Dsp"), notes));
}

QStringList specPlacement(QStringList &notes)
{
    QList<Field> fields;
    // One field per id, without blocks and at element 0, whatever dimensions the record has.
    for (unsigned int id : structureOrder(PS::SPEC))
        fields.append({keyOf({}, PsUtility::idToString(PS::SPEC, id), 0), widthOf(PS::SPEC, id)});
    return placeLines(place(fields, 0, 77, true, QStringLiteral("Spec"), notes));
}

// Three categories need a layout of their own; the others place their complete field list from bit
// 0 with the figures of their table entry.
QStringList placement(const Expected &e, QStringList &notes)
{
    switch (e.category) {
    case PS::PATCH:
        return patchPlacement(notes);
    case PS::DSP:
        return dspPlacement(notes);
    case PS::SPEC:
        return specPlacement(notes);
    default:
        return placeLines(place(allFields(e.category), 0, unsigned(e.reach), e.exact,
                                name(e.category), notes));
    }
}

// ---- templates -------------------------------------------------------------

QString lowerName(const QString &parameter, Category category)
{
    // Cuts the category's own name off the front. A parameter that does not begin with it keeps
    // its full name and is only lowered.
    const QString prefix = name(category).toUpper() + QLatin1Char('_');
    return (parameter.startsWith(prefix) ? parameter.mid(prefix.size()) : parameter).toLower();
}

// Turns a key into an array-style name: "3:1|X|0" becomes "x[3][1][0]", and without blocks "x[0]".
QString member(const QString &key, Category category)
{
    const QStringList fields = key.split(QLatin1Char('|'));
    QString text = lowerName(fields.at(1), category);
    if (!fields.at(0).isEmpty())
        text += QLatin1Char('[') + fields.at(0).split(QLatin1Char(':')).join(QStringLiteral("]["))
                + QLatin1Char(']');
    return text + QLatin1Char('[') + fields.at(2) + QLatin1Char(']');
}

QString cTemplate(Category category, const QList<Field> &fields)
{
    QString text = QStringLiteral("{\n");
    // Both texts go into one arg() call, which fills the two places in a single pass and does not
    // search the inserted key for further markers.
    for (const Field &f : fields)
        text += QStringLiteral("    $$%1$$, // %2\n").arg(f.key, member(f.key, category));
    text += QStringLiteral("}, //end of %1\n").arg(name(category));
    return text;
}

// Four rows: category name, paths, titles, cells. The last three need the same number of columns,
// so they start with two file columns each and grow together in the loop.
QString csvTemplate(Category category, const QList<Field> &fields)
{
    const QString prefix = name(category).toUpper();
    QStringList paths {QString(), QString()};
    QStringList titles {QStringLiteral("FILE-#"), QStringLiteral("FILE-NAME")};
    QStringList cells {QStringLiteral("<|%1_FILE-#|0>").arg(prefix),
                       QStringLiteral("<|%1_FILE-NAME|0>").arg(prefix)};
    for (const Field &f : fields) {
        const QString m = member(f.key, category);
        // The path stops before the first bracket, so the blocks and elements of one parameter
        // share it, while the title keeps the indices.
        paths << name(category).toLower() + QLatin1Char('/') + m.section(QLatin1Char('['), 0, 0);
        titles << m;
        cells << QLatin1Char('<') + f.key + QLatin1Char('>');
    }
    return name(category) + QLatin1Char('\n') + paths.join(QLatin1Char(',')) + QLatin1Char('\n')
            + titles.join(QLatin1Char(',')) + QLatin1Char('\n') + cells.join(QLatin1Char(','))
            + QLatin1Char('\n');
}

// The alias drops the folder from the resource name, so a file is reached as prefix/name.
QString qrc(const QString &prefix, const QString &folder, const QStringList &files)
{
    QString text = QStringLiteral("<RCC>\n    <qresource prefix=\"/%1\">\n").arg(prefix);
    for (const QString &f : files)
        text += QStringLiteral("        <file alias=\"%1\">%2/%1</file>\n").arg(f, folder);
    text += QStringLiteral("    </qresource>\n</RCC>\n");
    return text;
}

void writeText(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Writes beside the target and replaces it at commit(); without that call the old file would
    // stay as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(text.toLatin1());
        file.commit();
    }
}

// Has to build the same names as the writing loop in generatePsData(), because the resource list
// and generatedPsDataFiles() both come from here.
QStringList bitplaceFiles()
{
    QStringList files;
    for (const Expected &e : placedCategories)
        files << name(e.category).toLower() + QStringLiteral(".csv");
    return files;
}

// Two templates for each category in the utility's list, not just for the twelve with a placement.
// The names must match those written by generatePsData().
QStringList templateFiles()
{
    QStringList files;
    for (const PS::CategoryInfo &info : PsUtility::categoryList()) {
        files << QStringLiteral("ps_%1.c.tmpl").arg(info.name.toLower())
              << QStringLiteral("ParameterList_%1.csv.tmpl").arg(info.name.toLower());
    }
    return files;
}

} // namespace

QStringList generatedPsDataFiles()
{
    QStringList files {QStringLiteral("bitplace.qrc"), QStringLiteral("tmpl.qrc")};
    for (const QString &f : bitplaceFiles())
        files << QStringLiteral("bitplace/") + f;
    for (const QString &f : templateFiles())
        files << QStringLiteral("tmpl/") + f;
    return files;
}

// Differences from the stated figures are collected and do not stop the run, so the files are
// written in either case.
QStringList generatePsData(const QString &resourceDir)
{
    const QDir dir(resourceDir);
    QStringList notes;
    for (const Expected &e : placedCategories) {
        const QStringList lines = placement(e, notes);
        if (lines.size() != e.lines)
            notes << QStringLiteral("%1: %2 placed values, stated %3")
                             .arg(name(e.category))
                             .arg(lines.size())
                             .arg(e.lines);
        writeText(dir.filePath(QStringLiteral("bitplace/%1.csv").arg(name(e.category).toLower())),
                  lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
    for (const PS::CategoryInfo &info : PsUtility::categoryList()) {
        // The complete field list, without the caps and omitted ids of patchPlacement(). For PATCH
        // its size is held against a figure of its own.
        const QList<Field> fields = allFields(info.category);
        if (info.category == PS::PATCH && fields.size() != PatchTemplateEntries)
            notes << QStringLiteral("Patch template: %1 entries, stated %2")
                             .arg(fields.size())
                             .arg(PatchTemplateEntries);
        const QString lower = info.name.toLower();
        writeText(dir.filePath(QStringLiteral("tmpl/ps_%1.c.tmpl").arg(lower)),
                  cTemplate(info.category, fields));
        writeText(dir.filePath(QStringLiteral("tmpl/ParameterList_%1.csv.tmpl").arg(lower)),
                  csvTemplate(info.category, fields));
    }
    writeText(dir.filePath(QStringLiteral("bitplace.qrc")),
              qrc(QStringLiteral("bitplace"), QStringLiteral("bitplace"), bitplaceFiles()));
    writeText(dir.filePath(QStringLiteral("tmpl.qrc")),
              qrc(QStringLiteral("tmpl"), QStringLiteral("tmpl"), templateFiles()));
    return notes;
}

} // namespace nuv::tools
