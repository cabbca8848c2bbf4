#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace nuv {
namespace lodge {
namespace etc {

// The desktop's icons for file types, asked once per suffix.
class IconProvider
{
public:
    static QIcon associatedFileIcon(const QString &suffix);
    static QIcon waveFileIcon();
    static QIcon midiFileIcon();
    // How many suffixes have been asked of the desktop so far.
    static int lookupCount();
};

// A scaled copy of a picture for drags.
class AlphaPixmapCreator
{
public:
    static QPixmap execute(const QPixmap &pixmap, double factor, double unused = 0);
};

} // namespace etc
} // namespace lodge
} // namespace nuv
