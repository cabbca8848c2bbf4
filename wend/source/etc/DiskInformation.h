#pragma once

#include <QDir>

namespace nuv {
namespace lodge {
namespace etc {

// Free and total bytes of the volume that holds a directory; both 0 when unknown.
class DiskInformation
{
public:
    explicit DiskInformation(const QDir &dir);

    qint64 freeSize = 0;
    qint64 totalSize = 0;
};

// Moves files and folders to the desktop's trash.
class TrashBoxSender
{
public:
    static bool send(const QString &path);
};

} // namespace etc
} // namespace lodge
} // namespace nuv
