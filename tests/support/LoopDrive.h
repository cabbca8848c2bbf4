#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace nuv::test {

// An ext4 file system in an image, mounted through a loop device as a drive with links
// is. Only where the process may mount (root, a kernel with loop devices); else
// `unavailable` says why, and a test skips.
struct LoopDrive
{
    QTemporaryDir dir;
    QString mountPoint;
    QString unavailable;

    LoopDrive()
    {
        const QString image = dir.filePath(QStringLiteral("drive.img"));
        mountPoint = dir.filePath(QStringLiteral("drive"));
        QDir().mkpath(mountPoint);
        const QString mkfs = QStandardPaths::findExecutable(
                QStringLiteral("mkfs.ext4"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
        QFile file(image);
        if (mkfs.isEmpty() || !file.open(QIODevice::WriteOnly) || !file.resize(8 << 20)) {
            unavailable = QStringLiteral("No ext4 image can be made here (mkfs.ext4 is missing)");
            return;
        }
        file.close();
        if (QProcess::execute(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}) != 0) {
            unavailable = QStringLiteral("mkfs.ext4 failed");
            return;
        }
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("loop"), image, mountPoint});
        if (!mount.waitForFinished() || mount.exitCode() != 0 || !mounted()) {
            unavailable = QStringLiteral("No loop mount here: ")
                    + QString::fromLocal8Bit(mount.readAllStandardError()).trimmed();
            return;
        }
        // The drive's top as a user's stick has it: theirs to write.
        ::chown(QFile::encodeName(mountPoint).constData(), ::geteuid(), ::getegid());
    }
    ~LoopDrive()
    {
        if (mounted())
            QProcess::execute(QStringLiteral("umount"), {mountPoint});
    }

    bool mounted() const
    {
        struct stat top {};
        struct stat parent {};
        return ::stat(QFile::encodeName(mountPoint).constData(), &top) == 0
            && ::stat(QFile::encodeName(dir.path()).constData(), &parent) == 0
            && top.st_dev != parent.st_dev;
    }
};

} // namespace nuv::test
