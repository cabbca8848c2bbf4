#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace nuv {
namespace lodge {
namespace data {

class DataCategory;
class KeyboardInfo;

// One entry of a package list: a data file and the keyboard area it belongs to.
class DataPackageElement
{
public:
    DataPackageElement() = default;
    DataPackageElement(const DataCategory *category, int areaNum, const QString &filePath);

    void init(const DataCategory *category, int areaNum, const QString &filePath);
    QString toString() const;
    // Changes the entry only when the line parses; its path must be a plain file name
    // (no folder, not absolute), taken inside the main data folder.
    bool fromString(const QString &line);

    static const QChar sm_separator;

    const DataCategory *category = nullptr;
    QString filePath;
    int areaNum = -1;
};

class DataPackageElementList : public QList<DataPackageElement>
{
public:
    QStringList toAreaFileNameList(const DataCategory *category, const KeyboardInfo *model) const;
    bool getElementCopy(const DataCategory *category, int areaNum, DataPackageElement *out) const;
};

// A list of data files with their keyboard areas, kept in a ".kpk" text file.
class DataPackage : public QObject
{
    Q_OBJECT

public:
    explicit DataPackage(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // The file format's own texts: never translated, or other builds could not read it.
    static const QString fileExtension;
    static const QString sm_DataPackageHeader;
    static const QString sm_KeyboardIdHeader;

    int findSameAreaElement(const DataCategory *category, int areaNum) const;
    int findSameAreaElement(const DataPackageElement &element) const;
    bool exist(const DataCategory *category, int areaNum) const;
    DataPackageElementList elements(const DataCategory *category) const;

    QList<DataPackageElement> elementList;
    QString keyboardName;

public Q_SLOTS:
    bool save(QString filePath);
    bool load(QString filePath);
    void append(nuv::lodge::data::DataPackageElement e);
    void remove(const nuv::lodge::data::DataCategory *category, int areaNum);
    void clear();
    void copyFrom(const nuv::lodge::data::DataPackage *other);
};

} // namespace data
} // namespace lodge
} // namespace nuv
