/*
 * Reads a volume's sizes once, at construction, and passes paths to the desktop's trash.
 */
#include "DiskInformation.h"

#include <QFile>
#include <QStorageInfo>

namespace nuv {
namespace lodge {
namespace etc {

DiskInformation::DiskInformation(const QDir &dir)
{
    const QStorageInfo storage(dir.absolutePath());
    if (storage.isValid() && storage.isReady()) {
        // Counts what this user may still fill, which can be less than all free space.
        freeSize = storage.bytesAvailable();
        totalSize = storage.bytesTotal();
    }
}

bool TrashBoxSender::send(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QFile::moveToTrash(path);
}

} // namespace etc
} // namespace lodge
} // namespace nuv
