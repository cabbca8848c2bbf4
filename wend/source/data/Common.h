#pragma once

#include <QDir>
#include <QString>

namespace nuv {
namespace lodge {
namespace data {

class Common
{
public:
    // The directory of the path, created with its missing parents when absent.
    static QDir setupDir(const QString &path);

    // Folder of the memory card that holds the keyboard's audio data.
    static QString musicDatDirName;
};

} // namespace data
} // namespace lodge
} // namespace nuv
