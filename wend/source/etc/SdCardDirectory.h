#pragma once

#include <QFileInfoList>
#include <QString>

namespace nuv {
namespace lodge {
namespace etc {

// Mounted volumes that may be the keyboard's memory card.
class SdCardDirectory
{
public:
    // Directories of the removable-media roots (or of the root set for tests), by name.
    static QFileInfoList get();

    // An empty root restores the user's removable-media folders.
    static void setRoot(const QString &root);
    static QStringList roots();
};

class SdCardVolumeName
{
public:
    static QString get(const QString &path);
};

} // namespace etc
} // namespace lodge
} // namespace nuv
