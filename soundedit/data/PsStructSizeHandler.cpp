/*
 * Looks up a category's size in a table filled from a text resource, where line n, counted from 0,
 * belongs to the category with enum value n.
 */
#include "PsStructSizeHandler.h"

#include "OnceTable.h"

#include <QFile>
#include <QHash>

namespace nuv::velk::data {

quint32 PsStructSizeHandler::get(nuv::lodge::sysex::PS::Category category)
{
    static nuv::lodge::sysex::OnceTable<QHash<int, quint32>> table;
    const QHash<int, quint32> &sizes = table.get([](QHash<int, quint32> &fill) {
        QFile file(QStringLiteral(":/AllPsStructSizes.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (int number = 0;; ++number) {
            // Empty at the end of the file, but also for a blank line, which would cut off the
            // categories after it.
            const QByteArray line = file.readLine().trimmed();
            if (line.isEmpty())
                break;
            fill.insert(number, line.toUInt());
        }
    });
    return sizes.value(int(category), 0);
}

} // namespace nuv::velk::data
