/*
 * Fills the list from the files in "RemoteDir", creating the folder if needed, with one entry for
 * each number from 0 to the category's last area, so an entry's index is its area number.
 */
#include "KeyboardAreaDataList.h"

#include "DataCategory.h"
#include "KeyboardInfo.h"

#include <QDir>
#include <QFile>

namespace nuv::lodge::data {

void KeyboardAreaDataList::reload(const DataCategory *category)
{
    clear();
    QDir dir(QStringLiteral("RemoteDir"));
    QDir().mkpath(dir.absolutePath());

    const QStringList filters = category->fileNameFilters();
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Unsorted);
    const QStringList names = dir.entryList();
    // The first filter minus its asterisk serves as the extension, so "*.abc" would make area 7
    // look for "7.abc".
    const QString ext = filters.value(0).remove(QLatin1Char('*'));

    const int maxArea = KeyboardInfo::sm_nowKeyboard->getAreaMaxNum(category);
    for (int i = 0; i <= maxArea; ++i) {
        const QString fileName = QString::number(i) + ext;
        if (!names.contains(fileName, Qt::CaseSensitive)) {
            // An empty area still takes an entry, or the indexes of later areas would shift.
            append(KeyboardAreaData(false, QString(), 0));
            continue;
        }
        QFile file(dir.absoluteFilePath(fileName));
        QString name;
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            name = QString::fromUtf8(file.readLine()).remove(QLatin1Char('\n'));
        const int size = int(file.size());
        file.close();
        append(KeyboardAreaData(true, name, size));
    }
}

} // namespace nuv::lodge::data
