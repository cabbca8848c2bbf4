#pragma once

#include <QString>

namespace nuv::lodge::etc {

// The file-system table's fixed mount points against what is mounted now, both read with
// libmount, the table's points canonical. A USB stick pulled out of a fixed mount point
// leaves that folder behind, empty, on the internal disk: a folder at or below it that is
// on the file system of the point's parent is not the chosen volume; one on any file
// system mounted at or below the point is.
class MountTable
{
public:
    MountTable() = delete;

    // Whether a folder to be written into is there: a folder, and not below an unmounted
    // point of the file-system table on that point's parent's file system.
    static bool folderThere(const QString &path);
    // Whether path lies at or below a mount point of the file-system table that is nearer
    // than the mount path is on: nothing is mounted at that point.
    static bool belowUnmountedPoint(const QString &path);

    // The tables read: the file-system table and this process's mount information (a
    // test points them at files of its own).
    static QString tablePath;
    static QString mountInfoPath;
};

} // namespace nuv::lodge::etc
