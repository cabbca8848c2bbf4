/*
 * Finds a file type's icon by creating a temporary file with that suffix and asking Qt for the
 * file's icon. The answer goes into a process-wide cache, so later calls for the suffix create no
 * file. One mutex guards the cache and the lookup counter.
 */
#include "IconProvider.h"

#include <QDir>
#include <QFileIconProvider>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

QMutex s_mutex;
QHash<QString, QIcon> s_cache;
int s_lookups = 0;

} // namespace

QIcon IconProvider::associatedFileIcon(const QString &suffix)
{
    // Held through the lookup too, so two threads asking for the same new suffix cause one lookup,
    // not two.
    QMutexLocker lock(&s_mutex);
    auto found = s_cache.constFind(suffix);
    if (found != s_cache.constEnd())
        return *found;
    // The desktop tells a file's icon only for an existing file.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("XXXXXX.") + suffix));
    // Opening replaces the XXXXXX, so fileName() is read only after it.
    file.open();
    const QIcon icon = QFileIconProvider().icon(QFileInfo(file.fileName()));
    ++s_lookups;
    s_cache.insert(suffix, icon);
    return icon;
}

QIcon IconProvider::waveFileIcon()
{
    return associatedFileIcon(QStringLiteral("wav"));
}

QIcon IconProvider::midiFileIcon()
{
    return associatedFileIcon(QStringLiteral("mid"));
}

int IconProvider::lookupCount()
{
    QMutexLocker lock(&s_mutex);
    return s_lookups;
}

QPixmap AlphaPixmapCreator::execute(const QPixmap &pixmap, double factor, double)
{
    return pixmap.scaled(int(pixmap.width() * factor), int(pixmap.height() * factor),
                         Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace etc
} // namespace lodge
} // namespace nuv
