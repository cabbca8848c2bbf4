#include "CardFileProtection.h"

#include <QFile>

#include <memory>

#include <fcntl.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace nuv::platform {

namespace {

std::unique_ptr<CardFileProtection> &slot()
{
    static std::unique_ptr<CardFileProtection> protection;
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
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    __u32 value = attributes;
    const bool ok = ::ioctl(fd, FAT_IOCTL_SET_ATTRIBUTES, &value) == 0;
    ::close(fd);
    return ok;
}

CardFileProtection &CardFileProtection::instance()
{
    if (!slot())
        slot() = std::make_unique<CardFileProtection>();
    return *slot();
}

void CardFileProtection::install(CardFileProtection *protection)
{
    slot().reset(protection);
}

} // namespace nuv::platform
