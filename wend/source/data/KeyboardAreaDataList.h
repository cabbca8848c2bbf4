#pragma once

#include <QList>
#include <QString>

namespace nuv::lodge::data {

class DataCategory;

struct KeyboardAreaData
{
    KeyboardAreaData(bool exists, const QString &name, int size)
        : exists(exists)
        , name(name)
        , size(size)
    { }

    bool exists;
    QString name;
    int size;
};

// The user areas of one category, read from the local directory "RemoteDir" that
// stands in for the keyboard's memory: one file per occupied area, named by its number.
class KeyboardAreaDataList : public QList<KeyboardAreaData>
{
public:
    void reload(const DataCategory *category);
};

} // namespace nuv::lodge::data
