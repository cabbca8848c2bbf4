/*
 * Collects candidate volumes by listing the direct subfolders of each root folder and, for the
 * real media roots, keeping those that are also mount points. A root given to setRoot() replaces
 * the media roots and switches the mount check off, so plain folders count there.
 */
#include "SdCardDirectory.h"

#include <QDir>
#include <QStorageInfo>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

QString &injectedRoot()
{
    static QString root;
    return root;
}

} // namespace

void SdCardDirectory::setRoot(const QString &root)
{
    injectedRoot() = root;
}

QStringList SdCardDirectory::roots()
{
    if (!injectedRoot().isEmpty())
        return {injectedRoot()};
    const QString user = qEnvironmentVariable("USER");
    return {QStringLiteral("/media/") + user, QStringLiteral("/run/media/") + user};
}

QFileInfoList SdCardDirectory::get()
{
    QFileInfoList volumes;
    const bool injected = !injectedRoot().isEmpty();
    QStringList mountPoints;
    if (!injected) {
        // Made absolute so that the text matches absoluteFilePath() of the entries below.
        for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
            mountPoints << QDir(volume.rootPath()).absolutePath();
    }
    for (const QString &root : roots()) {
        const QFileInfoList entries
                = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Below the real media roots only mounted volumes count, not left-over folders.
            if (injected || mountPoints.contains(entry.absoluteFilePath()))
                volumes << entry;
        }
    }
    // The entries come sorted within one root only; this gives a single order by name across the
    // roots.
    std::sort(volumes.begin(), volumes.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.fileName() < b.fileName(); });
    return volumes;
}

QString SdCardVolumeName::get(const QString &path)
{
    return QDir(path).dirName();
}

} // namespace etc
} // namespace lodge
} // namespace nuv
