#include "SdAudioFileAttribute.h"

#include "CardFileProtection.h"
#include "DirectoryManager.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::etc {

using nuv::platform::CardFileProtection;

namespace {

// The file itself, for the protection calls only: a link at the name is refused by the
// open, a FIFO does not hold it, and anything but a regular file is left alone. -1 when
// there is no such file.
int openCardFile(int folder, const QString &name)
{
    if (folder < 0 || !DirectoryManager::isPlainFileName(name))
        return -1;
    const int fd = ::openat(folder, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The folder as the caller names it: the card may be reached through a link the user
// chose.
template<typename Change>
void changeByPath(const QString &path, Change change)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    change(folder, QFileInfo(path).fileName());
    ::close(folder);
}

} // namespace

void SdAudioFileAttribute::attach(int folder, const QString &name)
{
    const int fd = openCardFile(folder, name);
    if (fd < 0)
        return;
    // Permissions first, while the file can still be changed.
    CardFileProtection &protection = CardFileProtection::instance();
    QFileDevice::Permissions permissions = protection.permissions(fd);
    permissions &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                     | QFileDevice::WriteOther);
    protection.setPermissions(fd, permissions);
    protection.setFatAttributes(fd, CardFileProtection::FatReadOnly | CardFileProtection::FatHidden);
    ::close(fd);
}

void SdAudioFileAttribute::detach(int folder, const QString &name)
{
    const int fd = openCardFile(folder, name);
    if (fd < 0)
        return;
    CardFileProtection &protection = CardFileProtection::instance();
    protection.setFatAttributes(fd, CardFileProtection::FatHidden);
    protection.setPermissions(fd, protection.permissions(fd) | QFileDevice::WriteOwner);
    ::close(fd);
}

void SdAudioFileAttribute::attach(const QString &path)
{
    changeByPath(path, [](int folder, const QString &name) { attach(folder, name); });
}

void SdAudioFileAttribute::detach(const QString &path)
{
    changeByPath(path, [](int folder, const QString &name) { detach(folder, name); });
}

} // namespace nuv::lodge::etc
