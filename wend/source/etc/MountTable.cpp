#include "MountTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <libmount.h>

#include <cstdlib>
#include <memory>

namespace nuv::lodge::etc {

QString MountTable::tablePath = QStringLiteral("/etc/fstab");
QString MountTable::mountInfoPath = QStringLiteral("/proc/self/mountinfo");

namespace {

struct TableUnref
{
    void operator()(libmnt_table *table) const { mnt_unref_table(table); }
};
struct IterFree
{
    void operator()(libmnt_iter *iter) const { mnt_free_iter(iter); }
};
using Table = std::unique_ptr<libmnt_table, TableUnref>;

// A line libmount cannot read is skipped, as mount(8) skips it.
int skipBrokenLine(libmnt_table *, const char *, int)
{
    return 1;
}

// The mount points a table names at a path, unescaped by libmount; each canonical where
// `resolve` (a link on the way counts where it leads), as written where it cannot be.
QStringList points(const QString &path, bool fileSystemTable, bool resolve)
{
    QStringList found;
    const Table table(mnt_new_table());
    if (!table)
        return found;
    mnt_table_set_parser_errcb(table.get(), skipBrokenLine);
    const QByteArray file = QFile::encodeName(path);
    const int parsed = fileSystemTable ? mnt_table_parse_fstab(table.get(), file.constData())
                                       : mnt_table_parse_file(table.get(), file.constData());
    if (parsed != 0)
        return found;
    const std::unique_ptr<libmnt_iter, IterFree> iter(mnt_new_iter(MNT_ITER_FORWARD));
    libmnt_fs *fs = nullptr;
    while (iter && mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        const char *target = mnt_fs_get_target(fs);
        // "none" and a swap area mount nothing at a path.
        if (!target || target[0] != '/' || mnt_fs_is_swaparea(fs))
            continue;
        QString point = QDir::cleanPath(QFile::decodeName(target));
        if (resolve) {
            if (char *canonical = mnt_resolve_path(target, nullptr)) {
                point = QDir::cleanPath(QFile::decodeName(canonical));
                std::free(canonical);
            }
        }
        found << point;
    }
    return found;
}

bool atOrBelow(const QString &path, const QString &point)
{
    return path == point || point == QLatin1String("/")
            || path.startsWith(point + QLatin1Char('/'));
}

} // namespace

bool MountTable::belowUnmountedPoint(const QString &path)
{
    // A link on the way counts where it leads.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString folder
            = canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
    // The folder's own mount: the nearest mounted point at or above it. The kernel writes
    // its points canonical.
    QString own;
    bool mounted = false;
    for (const QString &point : points(mountInfoPath, false, false)) {
        if (atOrBelow(folder, point) && (!mounted || point.size() > own.size())) {
            own = point;
            mounted = true;
        }
    }
    // A table point at or above the folder, nearer than its own mount, has nothing
    // mounted on it: the folder is on the file system of that point's parent.
    for (const QString &point : points(tablePath, true, true)) {
        if (point == QLatin1String("/") || !atOrBelow(folder, point))
            continue;
        if (!mounted || (point.size() > own.size() && atOrBelow(point, own)))
            return true;
    }
    return false;
}

bool MountTable::folderThere(const QString &path)
{
    return QFileInfo(path).isDir() && !belowUnmountedPoint(path);
}

} // namespace nuv::lodge::etc
