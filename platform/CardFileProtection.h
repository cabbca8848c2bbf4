#pragma once

#include <QFileDevice>

namespace nuv::platform {

// The two ways a file on the memory card is protected: its permission bits and, on a
// FAT card, its attribute byte. Every call takes a descriptor of the file itself, so a
// name swapped for a link after the file was opened changes nothing else. Tests install
// a recorder in place of the real calls.
class CardFileProtection
{
public:
    // FAT attribute bits (as on the card).
    enum FatAttribute : quint32 { FatReadOnly = 0x01, FatHidden = 0x02 };

    virtual ~CardFileProtection();

    // The user's flags stand for the owner's bits, both ways.
    virtual QFileDevice::Permissions permissions(int fd);
    virtual bool setPermissions(int fd, QFileDevice::Permissions permissions);
    // Replaces the file's FAT attributes; false on other file systems.
    virtual bool setFatAttributes(int fd, quint32 attributes);

    static CardFileProtection &instance();
    // Takes ownership; null restores the real calls. Install only while no card file
    // is being changed.
    static void install(CardFileProtection *protection);
};

} // namespace nuv::platform
