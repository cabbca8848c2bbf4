#pragma once

#include <QString>

namespace nuv::lodge::etc {

// The file-system table's fixed mount points against what is mounted now. A USB stick
// pulled out of a fixed mount point leaves that folder behind, empty, on the internal
// disk: a folder at or below it is not the chosen volume.
class MountTable
{
public:
    MountTable() = delete;

    // Whether a folder to be written into is there: a folder, and not at or below a mount
    // point of the file-system table that nothing is mounted on.
    static bool folderThere(const QString &path);
    // Whether path lies at or below a mount point of the file-system table, the nearest
    // such point of its parents, that nothing is mounted on.
    static bool belowUnmountedPoint(const QString &path);

    // The tables read: the file-system table and this process's mount information.
    static QString tablePath;
    static QString mountInfoPath;
};

} // namespace nuv::lodge::etc
