/*
 * Translates between a category's packed binary image and its parameter values, led by a text
 * table whose lines give a key, a first bit and a last bit. Readers load the placements and
 * extract one value per line through BitStreamHandler; writers go the other way and end in
 * valuesToBinary(). Values without keys are matched to placements by position alone, so their
 * order must be that of the table. The cache of parsed built-in tables is the only shared state,
 * and a mutex guards it.
 */
#include "BitPlaceCsvHandler.h"

#include "BitStreamHandler.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"

#include <QFile>
#include <QMutex>
#include <QVector>

namespace nuv::velk::data {

using nuv::lodge::sysex::PS::Category;
using nuv::lodge::sysex::PS::PsUtility;

namespace {

// One table line; both bit numbers are inclusive, so first 8 and last 15 cover the whole second
// byte.
struct Placement
{
    QString key;
    unsigned int first = 0;
    unsigned int last = 0;
};

using Placements = QVector<Placement>;

// The lines of a table up to its first empty line.
Placements readPlacements(const QString &path)
{
    // An empty path or a file that cannot be opened gives an empty table, with no error reported.
    Placements placements;
    if (path.isEmpty())
        return placements;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return placements;
    // Read whole and cut in place: a table has thousands of lines.
    const QByteArray text = file.readAll();
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        // The last line may lack a newline; start then moves past the end of the text and the loop
        // stops.
        if (end < 0)
            end = text.size();
        // The raw view copies nothing, so text must outlive it. Trimming also removes a carriage
        // return, and makes a line of blanks count as empty.
        const QByteArray line
                = QByteArray::fromRawData(text.constData() + start, end - start).trimmed();
        start = end + 1;
        if (line.isEmpty())
            break;
        const QList<QByteArray> fields = line.split(',');
        Placement p;
        p.key = QString::fromLatin1(fields.value(0));
        // A missing or non-numeric field becomes 0, so a line holding only a key refers to bit 0.
        p.first = fields.value(1).toUInt();
        p.last = fields.value(2).toUInt();
        placements.append(p);
    }
    return placements;
}

// Built-in tables never change, so each is parsed once per process; a table on disk is
// read anew every time.
Placements placementsOf(const QString &path)
{
    if (!path.startsWith(QLatin1String(":/")))
        return readPlacements(path);
    static QMutex mutex;
    static QHash<QString, Placements> parsed;
    // The lock is held through the parsing too, so threads asking for the same table at once parse
    // it only once. The returned copy is made before the lock is released.
    QMutexLocker locker(&mutex);
    auto it = parsed.constFind(path);
    if (it == parsed.constEnd())
        it = parsed.insert(path, readPlacements(path));
    return *it;
}

} // namespace

QList<QPair<QString, unsigned int>> BitPlaceCsvHandler::binaryToPsTable(const QString &tablePath,
                                                                        const QByteArray &image)
{
    const Placements placements = placementsOf(tablePath);
    QList<QPair<QString, unsigned int>> pairs;
    pairs.reserve(placements.size());
    // Keeps table order and repeated keys. A placement whose last bit lies before its first yields
    // 0xFFFFFFFF from read().
    for (const Placement &p : placements)
        pairs.append(qMakePair(p.key, nuv::BitStreamHandler::read(image, p.first, p.last)));
    return pairs;
}

QList<QPair<QString, unsigned int>> BitPlaceCsvHandler::binaryToPsTable(Category category,
                                                                        const QByteArray &image)
{
    return binaryToPsTable(PsUtility::bitPlaceCsvPath(category), image);
}

QStringList BitPlaceCsvHandler::placementKeys(Category category)
{
    const Placements placements = placementsOf(PsUtility::bitPlaceCsvPath(category));
    QStringList keys;
    keys.reserve(placements.size());
    for (const Placement &p : placements)
        keys.append(p.key);
    return keys;
}

std::vector<unsigned int> BitPlaceCsvHandler::binaryToValues(Category category,
                                                             const QByteArray &image)
{
    const Placements placements = placementsOf(PsUtility::bitPlaceCsvPath(category));
    std::vector<unsigned int> values;
    values.reserve(std::size_t(placements.size()));
    for (const Placement &p : placements)
        values.push_back(nuv::BitStreamHandler::read(image, p.first, p.last));
    return values;
}

QHash<QString, unsigned int> BitPlaceCsvHandler::binaryToPsTableHash(Category category,
                                                                     const QByteArray &image)
{
    QHash<QString, unsigned int> hash;
    // For a key that appears on several lines, the value of the last one remains.
    for (const auto &pair : binaryToPsTable(category, image))
        hash.insert(pair.first, pair.second);
    return hash;
}

QByteArray BitPlaceCsvHandler::psTableToBinary(Category category,
                                               const QHash<QString, unsigned int> &values)
{
    const Placements placements = placementsOf(PsUtility::bitPlaceCsvPath(category));
    std::vector<unsigned int> lines;
    lines.reserve(std::size_t(placements.size()));
    // Expands the hash into one value per table line. A key absent from the hash is written as 0,
    // and hash keys unknown to the table are ignored.
    for (const Placement &p : placements)
        lines.push_back(values.value(p.key, 0));
    return valuesToBinary(category, lines);
}

QByteArray BitPlaceCsvHandler::valuesToBinary(Category category,
                                              const std::vector<unsigned int> &values)
{
    const int size = int(PsStructSizeHandler::get(category));
    QByteArray image;
    // Only reserves memory: the image starts with size 0 and grows as write() reaches higher bits.
    image.reserve(size);
    const Placements placements = placementsOf(PsUtility::bitPlaceCsvPath(category));
    // Stops at the shorter of the two lists; placements left without a value keep zero bits unless
    // another line covers them.
    for (int i = 0; i < placements.size() && std::size_t(i) < values.size(); ++i)
        nuv::BitStreamHandler::write(image, values[std::size_t(i)], placements.at(i).first,
                                     placements.at(i).last);
    // Pads up to the structure size: if the last placement ends at bit 63 and the size is 10, two
    // zero bytes follow the eight written. An image that is already longer is not cut.
    if (image.size() < size)
        image.append(QByteArray(size - image.size(), '\0'));
    return image;
}

QByteArray BitPlaceCsvHandler::psTableToBinary(Category category,
                                               const QList<QPair<QString, unsigned int>> &values)
{
    // Later pairs replace earlier ones with the same key, and the order of the list has no
    // influence on the image.
    QHash<QString, unsigned int> hash;
    for (const auto &pair : values)
        hash.insert(pair.first, pair.second);
    return psTableToBinary(category, hash);
}

} // namespace nuv::velk::data
