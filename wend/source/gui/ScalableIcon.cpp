#include "ScalableIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>

namespace nuv {
namespace lodge {
namespace gui {

namespace {

// Qt SVG's icon engine draws the vector source for any size but the one the 1x bitmap is
// given at, in every mode and state: at that size the bitmap shows, with the disabled and
// active looks the style gives a bitmap icon.
QIcon iconOf(const QPixmap &bitmap, const QString &source)
{
    QIcon icon;
    if (QFile::exists(source))
        icon = QIcon(source);
    if (icon.isNull() && !bitmap.isNull())
        qWarning("%s: no vector source; a scaled screen shows the bitmap scaled",
                 qPrintable(source));
    if (bitmap.isNull())
        return icon;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        QPixmap shown = bitmap;
        if (mode != QIcon::Normal) {
            const QPixmap generated
                    = QApplication::style()->generatedIconPixmap(mode, bitmap, &option);
            if (!generated.isNull())
                shown = generated;
        }
        for (const QIcon::State state : {QIcon::Off, QIcon::On})
            icon.addPixmap(shown, mode, state);
    }
    return icon;
}

QString messageBoxSource(QStyle::StandardPixmap which)
{
    switch (which) {
    case QStyle::SP_MessageBoxInformation:
        return QStringLiteral(":/images/messagebox_information.svg");
    case QStyle::SP_MessageBoxWarning:
        return QStringLiteral(":/images/messagebox_warning.svg");
    case QStyle::SP_MessageBoxCritical:
        return QStringLiteral(":/images/messagebox_critical.svg");
    case QStyle::SP_MessageBoxQuestion:
        return QStringLiteral(":/images/messagebox_question.svg");
    default:
        return QString();
    }
}

// The application's style, with the message box icons that the base style draws as 1x
// bitmaps drawn from vector sources at other scales.
class MessageBoxIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        const QString source = messageBoxSource(which);
        const QPixmap bitmap = source.isEmpty() ? QPixmap() : baseBitmap(which, option, widget);
        if (bitmap.isNull())
            return QProxyStyle::standardIcon(which, option, widget);
        return scalableIcon(bitmap, source);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        const int room = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric != PM_MessageBoxIconSize)
            return room;
        // A box asks its icon for the room the style gives it, and shows a smaller bitmap
        // at the bitmap's own size. Asked for more, an icon drawn at any scale would fill
        // the room, and the box would grow on a scaled screen.
        const QPixmap bitmap = baseBitmap(SP_MessageBoxWarning, option, widget);
        return bitmap.isNull() ? room : qMax(bitmap.width(), bitmap.height());
    }

private:
    // The base style's icon when it is one bitmap no larger than the room a box gives it:
    // a desktop theme's icon, or one with larger pixmaps, stays as it is.
    QPixmap baseBitmap(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const
    {
        const QIcon icon = baseStyle()->standardIcon(which, option, widget);
        const QList<QSize> sizes = icon.availableSizes();
        const int room = baseStyle()->pixelMetric(PM_MessageBoxIconSize, option, widget);
        if (!icon.name().isEmpty() || sizes.size() != 1 || sizes.first().width() > room
            || sizes.first().height() > room)
            return QPixmap();
        QPixmap bitmap = icon.pixmap(sizes.first());
        bitmap.setDevicePixelRatio(1);
        return bitmap;
    }
};

} // namespace

QIcon scalableIcon(const QString &name, const QSize &size)
{
    QPixmap bitmap(name + QStringLiteral(".png"));
    if (!bitmap.isNull()) {
        // As the toolkit fits a bitmap icon to a smaller size.
        QSize shown = bitmap.size();
        if (shown.width() > size.width() || shown.height() > size.height())
            shown.scale(size, Qt::KeepAspectRatio);
        if (shown != bitmap.size())
            bitmap = bitmap.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The engine takes the bitmap only when asked for its very size: in a room of
        // another shape it stands centred in a transparent one of the room's size.
        if (shown != size && size.isValid()) {
            QPixmap room(size);
            room.fill(Qt::transparent);
            QPainter painter(&room);
            painter.drawPixmap((size.width() - shown.width()) / 2,
                               (size.height() - shown.height()) / 2, bitmap);
            painter.end();
            bitmap = room;
        }
    }
    return iconOf(bitmap, name + QStringLiteral(".svg"));
}

QIcon scalableIcon(const QPixmap &bitmap, const QString &source)
{
    return iconOf(bitmap, source);
}

void setScalableIcon(QAbstractButton *button, const QString &name)
{
    button->setIcon(scalableIcon(name, button->iconSize()));
}

void applyScalableIcons()
{
    // Without it an icon hands a scaled screen its 1x pixmap, which the screen scales up.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    if (!dynamic_cast<MessageBoxIconStyle *>(QApplication::style()))
        QApplication::setStyle(new MessageBoxIconStyle(QApplication::style()->objectName()));
}

} // namespace gui
} // namespace lodge
} // namespace nuv
