/*
 * Prepares data folders: a path becomes a QDir, and its absolute form is used only for creating
 * it.
 */
#include "Common.h"

#include <QObject>

namespace nuv {
namespace lodge {
namespace data {

QString Common::musicDatDirName = QObject::tr("MUSICDAT");

QDir Common::setupDir(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        QDir().mkpath(dir.absolutePath());
    return dir;
}

} // namespace data
} // namespace lodge
} // namespace nuv
