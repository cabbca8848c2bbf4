#include "SdAudioFileAttribute.h"

#include "CardFileProtection.h"

#include <QFileInfo>

namespace nuv::lodge::etc {

using nuv::platform::CardFileProtection;

namespace {

// A link is left alone: changing it would change its target, wherever that is.
bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

void SdAudioFileAttribute::attach(const QString &path)
{
    if (isLink(path))
        return;
    // Permissions first, while the file can still be changed.
    CardFileProtection &protection = CardFileProtection::instance();
    QFileDevice::Permissions permissions = protection.permissions(path);
    permissions &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                     | QFileDevice::WriteOther);
    protection.setPermissions(path, permissions);
    protection.setFatAttributes(path, CardFileProtection::FatReadOnly | CardFileProtection::FatHidden);
}

void SdAudioFileAttribute::detach(const QString &path)
{
    if (isLink(path))
        return;
    CardFileProtection &protection = CardFileProtection::instance();
    protection.setFatAttributes(path, CardFileProtection::FatHidden);
    protection.setPermissions(path, protection.permissions(path) | QFileDevice::WriteOwner);
}

} // namespace nuv::lodge::etc
