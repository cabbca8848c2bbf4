#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace nuv::lodge::etc {

QString MountTable::tablePath = QStringLiteral("/etc/fstab");
QString MountTable::mountInfoPath = QStringLiteral("/proc/self/mountinfo");

namespace {

// Both tables write a blank, a tab, a line feed or a backslash in a path as "\" and
// three octal digits.
QString unescaped(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        const QByteArray digits = field.mid(i + 1, 3);
        bool ok = false;
        const int code = field.at(i) == '\\' && digits.size() == 3 ? digits.toInt(&ok, 8) : 0;
        if (ok && code < 256) {
            out += char(code);
            i += 3;
            continue;
        }
        out += field.at(i);
    }
    return QFile::decodeName(out);
}

// The field'th blank-separated field of each line that is not a comment; lines too short
// are skipped.
QStringList fields(const QString &path, int field)
{
    QStringList values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return values;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const QList<QByteArray> parts = trimmed.simplified().split(' ');
        if (parts.size() > field)
            values << QDir::cleanPath(unescaped(parts.at(field)));
    }
    return values;
}

bool atOrBelow(const QString &path, const QString &point)
{
    return path == point || path.startsWith(point + QLatin1Char('/'));
}

} // namespace

bool MountTable::belowUnmountedPoint(const QString &path)
{
    // A link on the way counts where it leads.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString folder
            = canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
    QString nearest;
    for (const QString &point : fields(tablePath, 1)) {
        // "none" and "swap" mount nothing at a path; the root is always there.
        if (!point.startsWith(QLatin1Char('/')) || point == QLatin1String("/"))
            continue;
        if (atOrBelow(folder, point) && point.size() > nearest.size())
            nearest = point;
    }
    return !nearest.isEmpty() && !fields(mountInfoPath, 4).contains(nearest);
}

bool MountTable::folderThere(const QString &path)
{
    return QFileInfo(path).isDir() && !belowUnmountedPoint(path);
}

} // namespace nuv::lodge::etc
