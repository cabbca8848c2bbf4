#pragma once

#include "PsTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace nuv::velk::data {

// Converts between (PS key, PS value) tables and a category's packed image through the
// category's bit-placement table. Built-in tables are parsed once per process.
class BitPlaceCsvHandler
{
public:
    static QList<QPair<QString, unsigned int>> binaryToPsTable(const QString &tablePath,
                                                               const QByteArray &image);
    static QList<QPair<QString, unsigned int>>
    binaryToPsTable(nuv::lodge::sysex::PS::Category category, const QByteArray &image);
    // The keys of the category's table in its order, and an image's values in the same order.
    static QStringList placementKeys(nuv::lodge::sysex::PS::Category category);
    static std::vector<unsigned int> binaryToValues(nuv::lodge::sysex::PS::Category category,
                                                    const QByteArray &image);
    static QByteArray valuesToBinary(nuv::lodge::sysex::PS::Category category,
                                     const std::vector<unsigned int> &values);
    static QHash<QString, unsigned int>
    binaryToPsTableHash(nuv::lodge::sysex::PS::Category category, const QByteArray &image);
    static QByteArray psTableToBinary(nuv::lodge::sysex::PS::Category category,
                                      const QHash<QString, unsigned int> &values);
    static QByteArray psTableToBinary(nuv::lodge::sysex::PS::Category category,
                                      const QList<QPair<QString, unsigned int>> &values);
};

} // namespace nuv::velk::data
