/*
 * Translates between Qt permission flags and POSIX mode bits through one table, and applies them,
 * or FAT attributes, to an already open descriptor. Callers go through instance(), which picks the
 * installed replacement if there is one and the built-in object otherwise.
 */
#include "CardFileProtection.h"

#include <atomic>

#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::platform {

namespace {

// The card is written from the GUI and the communication thread: the installed
// object is read atomically, the real one is made once.
std::atomic<CardFileProtection *> &installed()
{
    static std::atomic<CardFileProtection *> protection{nullptr};
    return protection;
}

// The user's flags stand for the owner's bits, as in QFile::setPermissions.
const struct
{
    mode_t bit;
    QFileDevice::Permissions flags;
} modeBits[] = {{S_IRUSR, QFileDevice::ReadOwner | QFileDevice::ReadUser},
                {S_IWUSR, QFileDevice::WriteOwner | QFileDevice::WriteUser},
                {S_IXUSR, QFileDevice::ExeOwner | QFileDevice::ExeUser},
                {S_IRGRP, QFileDevice::ReadGroup},
                {S_IWGRP, QFileDevice::WriteGroup},
                {S_IXGRP, QFileDevice::ExeGroup},
                {S_IROTH, QFileDevice::ReadOther},
                {S_IWOTH, QFileDevice::WriteOther},
                {S_IXOTH, QFileDevice::ExeOther}};

} // namespace

CardFileProtection::~CardFileProtection() = default;

QFileDevice::Permissions CardFileProtection::permissions(int fd)
{
    struct stat info {};
    QFileDevice::Permissions permissions;
    // A failed fstat gives an empty set, the same result as a file whose mode is 000.
    if (::fstat(fd, &info) != 0)
        return permissions;
    for (const auto &bit : modeBits) {
        if (info.st_mode & bit.bit)
            permissions |= bit.flags;
    }
    return permissions;
}

bool CardFileProtection::setPermissions(int fd, QFileDevice::Permissions permissions)
{
    mode_t mode = 0;
    for (const auto &bit : modeBits) {
        // Either flag of an owner pair is enough: ReadOwner, WriteUser and ReadGroup together give
        // 0400 + 0200 + 0040 = 0640. The mode starts from zero, so set-id and sticky bits, which
        // the table lacks, are not carried over.
        if (permissions & bit.flags)
            mode |= bit.bit;
    }
    return ::fchmod(fd, mode) == 0;
}

bool CardFileProtection::setFatAttributes(int fd, quint32 attributes)
{
    __u32 value = attributes;
    return ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &value) == 0;
}

CardFileProtection &CardFileProtection::instance()
{
    static CardFileProtection real;
    CardFileProtection *protection = installed().load();
    return protection ? *protection : real;
}

void CardFileProtection::install(CardFileProtection *protection)
{
    // The swap hands back the former replacement, which is deleted here, so references to it from
    // instance() end now. The built-in object is never stored in the pointer and so never deleted.
    delete installed().exchange(protection);
}

} // namespace nuv::platform
