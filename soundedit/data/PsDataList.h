#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace nuv::velk::data {

// A ".lst" name list: one name per line; comment ("#"), blank and "$group " lines make it
// read-only.
class PsDataList
{
public:
    QStringList names;
    bool readOnly = false;
    // (index of the group's first name, group name), in file order.
    QList<QPair<int, QString>> groups;

    // Throw a QFileDevice::FileError value: ReadError, WriteError.
    void load(const QString &filePath);
    void save(const QString &filePath) const;
    void appendNa(int count);
};

} // namespace nuv::velk::data
