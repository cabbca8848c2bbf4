/*
 * Keeps a list that assigns files to user areas and stores it as text. A saved list has a fixed
 * header line, a keyboard line and then one line for each element with key name, area and file
 * name. Loading checks every element line against the current keyboard model, so what can be read
 * depends on KeyboardInfo::sm_nowKeyboard. Category and area together identify an element, and
 * append() and remove() find their target by that pair.
 */
#include "DataPackage.h"

#include "AbstractFile.h"
#include "DataCategory.h"
#include "DirectoryManager.h"
#include "KeyboardInfo.h"

#include <QFile>
#include <QTextStream>

namespace nuv {
namespace lodge {
namespace data {

const QChar DataPackageElement::sm_separator = QLatin1Char(':');
const QString DataPackage::fileExtension = QStringLiteral(".kpk");
// load() compares this line exactly, so a changed text would make it refuse the lists saved
// before.
const QString DataPackage::sm_DataPackageHeader = QStringLiteral("KAVRO MUSIC DATA PACKAGE 2010");
const QString DataPackage::sm_KeyboardIdHeader = QStringLiteral("KEYBOARD:");

DataPackageElement::DataPackageElement(const DataCategory *category, int areaNum,
                                       const QString &filePath)
    : category(category)
    , filePath(filePath)
    , areaNum(areaNum)
{ }

void DataPackageElement::init(const DataCategory *c, int area, const QString &path)
{
    category = c;
    areaNum = area;
    filePath = path;
}

// Gives, for example, MELODY:3:Lead.ZTN. An element without a category becomes an empty line,
// which fromString() refuses, so it is dropped at the next load.
QString DataPackageElement::toString() const
{
    if (!category)
        return QString();
    return category->keyName() + sm_separator + QString::number(areaNum) + sm_separator + filePath;
}

// Changes the element only when the whole line is valid; on false it keeps its old values.
bool DataPackageElement::fromString(const QString &line)
{
    const QStringList pieces = line.split(sm_separator);
    // Exactly three fields: a file name with a colon in it would make four, and the line is
    // refused.
    if (pieces.size() != 3)
        return false;
    bool numberRead = false;
    const int area = pieces.at(1).toInt(&numberRead, 10);
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    if (!model)
        return false;
    // The key is looked up among the current model's kinds, so a line for a kind that this model
    // lacks is refused.
    for (const KeyboardDataCategoryInfo &row : model->dataCategoryInfoList()) {
        if (!row.category || row.category->keyName() != pieces.at(0))
            continue;
        // A plain name in the data folder: a package read from elsewhere must not send
        // any other file of the user's to the keyboard.
        if (!numberRead || area < 0 || area >= row.areaCount
            || !etc::DirectoryManager::isPlainFileName(pieces.at(2)))
            return false;
        init(row.category, area, pieces.at(2));
        return true;
    }
    return false;
}

// Returns one entry for each area of the model, so the position in the list is the area number. An
// area without an element gets an empty name, which keeps the later ones in place.
QStringList DataPackageElementList::toAreaFileNameList(const DataCategory *category,
                                                       const KeyboardInfo *model) const
{
    QStringList names;
    const int count = model->getAreaCount(category);
    for (int area = 0; area < count; ++area) {
        QString name;
        for (const DataPackageElement &e : *this) {
            if (e.areaNum == area) {
                name = e.filePath;
                break;
            }
        }
        names << name;
    }
    return names;
}

// On false, the object behind out is left as it was.
bool DataPackageElementList::getElementCopy(const DataCategory *category, int areaNum,
                                            DataPackageElement *out) const
{
    for (const DataPackageElement &e : *this) {
        if (e.category == category && e.areaNum == areaNum) {
            *out = e;
            return true;
        }
    }
    return false;
}

// Returns the index of the first match, or -1.
int DataPackage::findSameAreaElement(const DataCategory *category, int areaNum) const
{
    for (int i = 0; i < elementList.size(); ++i) {
        if (elementList.at(i).category == category && elementList.at(i).areaNum == areaNum)
            return i;
    }
    return -1;
}

int DataPackage::findSameAreaElement(const DataPackageElement &element) const
{
    return findSameAreaElement(element.category, element.areaNum);
}

bool DataPackage::exist(const DataCategory *category, int areaNum) const
{
    return findSameAreaElement(category, areaNum) != -1;
}

// Copies the matching elements in their stored order; a null category gives an empty list.
DataPackageElementList DataPackage::elements(const DataCategory *category) const
{
    DataPackageElementList list;
    for (const DataPackageElement &e : elementList) {
        if (e.category && category && e.category->keyName() == category->keyName())
            list.append(e);
    }
    return list;
}

bool DataPackage::save(QString filePath)
{
    // Made whole in memory first: the old list is replaced only by a complete new one.
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    out << sm_DataPackageHeader << '\n';
    out << sm_KeyboardIdHeader << (model ? model->modelName().trimmed() : QString()) << '\n';
    for (const DataPackageElement &e : qAsConst(elementList))
        out << e.toString() << '\n';
    // The stream buffers its text, so without the flush the array could still lack the last lines
    // when it is written.
    out.flush();
    return file::AbstractFile::writeWhole(filePath, bytes) == file::AbstractFile::Error::NoError;
}

// Both header lines are checked before anything is changed, so a refused file leaves the present
// list as it was. After that, element lines that cannot be read are skipped and the result is
// still true.
bool DataPackage::load(QString filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    if (in.readLine() != sm_DataPackageHeader)
        return false;
    const QString idLine = in.readLine();
    if (!idLine.contains(sm_KeyboardIdHeader))
        return false;
    keyboardName = idLine.mid(sm_KeyboardIdHeader.size());
    elementList.clear();
    while (!in.atEnd()) {
        DataPackageElement e;
        if (e.fromString(in.readLine()))
            elementList.append(e);
    }
    return true;
}

// An area holds one file: a new element for a taken area replaces the old one at the same
// position, otherwise it goes to the end.
void DataPackage::append(DataPackageElement e)
{
    const int index = findSameAreaElement(e);
    if (index >= 0)
        elementList[index].init(e.category, e.areaNum, e.filePath);
    else
        elementList.append(e);
}

// Does nothing if the area has no element.
void DataPackage::remove(const DataCategory *category, int areaNum)
{
    const int index = findSameAreaElement(category, areaNum);
    if (index >= 0)
        elementList.removeAt(index);
}

// Empties the list but keeps keyboardName.
void DataPackage::clear()
{
    elementList.clear();
}

// The other package must not be null. Copied elements point to the same category singletons, so
// comparisons by pointer still work.
void DataPackage::copyFrom(const DataPackage *other)
{
    keyboardName = other->keyboardName;
    elementList = other->elementList;
}

} // namespace data
} // namespace lodge
} // namespace nuv
