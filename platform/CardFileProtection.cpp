#include "CardFileProtection.h"

#include <QFile>

#include <atomic>

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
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

} // namespace

CardFileProtection::~CardFileProtection() = default;

QFileDevice::Permissions CardFileProtection::permissions(const QString &path)
{
    return QFile::permissions(path);
}

bool CardFileProtection::setPermissions(const QString &path, QFileDevice::Permissions permissions)
{
    return QFile::setPermissions(path, permissions);
}

bool CardFileProtection::setFatAttributes(const QString &path, quint32 attributes)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    __u32 value = attributes;
    const bool ok = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &value) == 0;
    ::close(fd);
    return ok;
}

CardFileProtection &CardFileProtection::instance()
{
    static CardFileProtection real;
    CardFileProtection *protection = installed().load();
    return protection ? *protection : real;
}

void CardFileProtection::install(CardFileProtection *protection)
{
    delete installed().exchange(protection);
}

} // namespace nuv::platform
