#pragma once

#include <QFileDevice>
#include <QString>

namespace nuv::platform {

// The two ways a file on the memory card is protected: its permission bits and, on a
// FAT card, its attribute byte. Tests install a recorder in place of the real calls.
class CardFileProtection
{
public:
    // FAT attribute bits (as on the card).
    enum FatAttribute : quint32 { FatReadOnly = 0x01, FatHidden = 0x02 };

    virtual ~CardFileProtection();

    virtual QFileDevice::Permissions permissions(const QString &path);
    virtual bool setPermissions(const QString &path, QFileDevice::Permissions permissions);
    // Replaces the file's FAT attributes; false on other file systems.
    virtual bool setFatAttributes(const QString &path, quint32 attributes);

    static CardFileProtection &instance();
    // Takes ownership; null restores the real calls. Install only while no card file
    // is being changed.
    static void install(CardFileProtection *protection);
};

} // namespace nuv::platform
