#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

class QAbstractButton;

namespace nuv {
namespace lodge {
namespace gui {

// The application's pictures on a screen of any scale. At the size a picture is shown at on
// a 1x screen it is the bitmap it has always been; at any other size (a 1.5x or 2x screen,
// another icon size) it is drawn from its vector source for that size, never a bitmap
// scaled up.

// The picture name (":/images/new": name.png, name.svg) shown at size on a 1x screen.
QIcon scalableIcon(const QString &name, const QSize &size);
// A bitmap shown at its own size on a 1x screen, and the vector source for the rest.
QIcon scalableIcon(const QPixmap &bitmap, const QString &source);

// The button's icon: the picture name at the button's icon size, which is to be set first.
void setScalableIcon(QAbstractButton *button, const QString &name);

// Has icons drawn at the screen's scale, and gives the style's message box icons, bitmaps
// for a 1x screen, their vector sources. Call after the application object is made and
// before any widget.
void applyScalableIcons();

} // namespace gui
} // namespace lodge
} // namespace nuv
