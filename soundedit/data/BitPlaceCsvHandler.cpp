#include "BitPlaceCsvHandler.h"

#include "BitStreamHandler.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"

#include <QFile>

namespace nuv::velk::data {

using nuv::lodge::sysex::PS::Category;
using nuv::lodge::sysex::PS::PsUtility;

namespace {

struct Placement
{
    QString key;
    unsigned int first = 0;
    unsigned int last = 0;
};

// Calls `use` for each line of the table up to its first empty line.
template<typename Use>
void forEachPlacement(const QString &path, Use &&use)
{
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            break;
        const QList<QByteArray> fields = line.split(',');
        Placement p;
        p.key = QString::fromLatin1(fields.value(0));
        p.first = fields.value(1).toUInt();
        p.last = fields.value(2).toUInt();
        use(p);
    }
}

} // namespace

QList<QPair<QString, unsigned int>> BitPlaceCsvHandler::binaryToPsTable(const QString &tablePath,
                                                                        const QByteArray &image)
{
    QList<QPair<QString, unsigned int>> pairs;
    forEachPlacement(tablePath, [&](const Placement &p) {
        pairs.append(qMakePair(p.key, nuv::BitStreamHandler::read(image, p.first, p.last)));
    });
    return pairs;
}

QList<QPair<QString, unsigned int>> BitPlaceCsvHandler::binaryToPsTable(Category category,
                                                                        const QByteArray &image)
{
    return binaryToPsTable(PsUtility::bitPlaceCsvPath(category), image);
}

QHash<QString, unsigned int> BitPlaceCsvHandler::binaryToPsTableHash(Category category,
                                                                     const QByteArray &image)
{
    QHash<QString, unsigned int> hash;
    for (const auto &pair : binaryToPsTable(category, image))
        hash.insert(pair.first, pair.second);
    return hash;
}

QByteArray BitPlaceCsvHandler::psTableToBinary(Category category,
                                               const QHash<QString, unsigned int> &values)
{
    QByteArray image;
    forEachPlacement(PsUtility::bitPlaceCsvPath(category), [&](const Placement &p) {
        nuv::BitStreamHandler::write(image, values.value(p.key, 0), p.first, p.last);
    });
    const int size = int(PsStructSizeHandler::get(category));
    if (image.size() < size)
        image.append(QByteArray(size - image.size(), '\0'));
    return image;
}

QByteArray BitPlaceCsvHandler::psTableToBinary(Category category,
                                               const QList<QPair<QString, unsigned int>> &values)
{
    QHash<QString, unsigned int> hash;
    for (const auto &pair : values)
        hash.insert(pair.first, pair.second);
    return psTableToBinary(category, hash);
}

} // namespace nuv::velk::data
