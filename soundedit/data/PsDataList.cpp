#include "PsDataList.h"

#include "FileReplacement.h"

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
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    for (const QString &name : names)
        out << name << '\n';
    out.flush();
    // Replaced whole: a failed save leaves the old file, a link at the name is replaced.
    if (!nuv::lodge::etc::FileReplacement::save(filePath, bytes))
        throw QFileDevice::WriteError;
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
