#include "PsDataList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace nuv::velk::data {

void PsDataList::load(const QString &filePath)
{
    QFile file(filePath);
    // No path (a list the settings do not name) fails like a missing file, without the
    // file engine's warning.
    if (filePath.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw QFileDevice::ReadError;
    names.clear();
    groups.clear();
    readOnly = false;
    const QString groupMark = QStringLiteral("$group ");
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty()) {
            readOnly = true;
        } else if (line.startsWith(groupMark)) {
            readOnly = true;
            groups.append(qMakePair(names.size(), line.mid(groupMark.size()).trimmed()));
        } else {
            names.append(line);
        }
    }
}

void PsDataList::save(const QString &filePath) const
{
    if (readOnly)
        return;
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw QFileDevice::WriteError;
    QTextStream out(&file);
    for (const QString &name : names)
        out << name << '\n';
}

void PsDataList::appendNa(int count)
{
    const QString na = QStringLiteral("//NA");
    if (names.size() > count) {
        names.append(na);
        return;
    }
    while (names.size() < count)
        names.append(na);
}

} // namespace nuv::velk::data
