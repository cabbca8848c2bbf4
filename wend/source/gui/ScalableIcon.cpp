#include "ScalableIcon.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QSharedPointer>
#include <QStyleOption>
#include <QSvgRenderer>

namespace nuv {
namespace lodge {
namespace gui {

namespace {

class ScalableIconEngine : public QIconEngine
{
public:
    // bitmap: the picture as a 1x screen shows it at size.
    ScalableIconEngine(const QPixmap &bitmap, const QSize &size, const QString &source)
        : m_bitmap(bitmap)
        , m_size(size)
    {
        if (QFile::exists(source))
            m_source.reset(new QSvgRenderer(source));
        if (m_source && !m_source->isValid())
            m_source.reset();
        if (!m_source && !m_bitmap.isNull())
            qWarning("%s: no vector source; a scaled screen shows the bitmap scaled",
                     qPrintable(source));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        const quint64 key
                = quint64(size.width()) << 32 | quint64(size.height()) << 2 | quint64(mode);
        const auto found = m_drawn.constFind(key);
        if (found != m_drawn.constEnd())
            return *found;
        QPixmap pixmap = isBitmapSize(size) ? m_bitmap : drawn(size);
        if (mode != QIcon::Normal && !pixmap.isNull()) {
            // As the toolkit's own icons get their disabled and active looks.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            const QPixmap generated
                    = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
            if (!generated.isNull())
                pixmap = generated;
        }
        m_drawn.insert(key, pixmap);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        if (isBitmapSize(size))
            return m_bitmap.size();
        return m_source->defaultSize().scaled(size, Qt::KeepAspectRatio);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device()->devicePixelRatioF();
        QPixmap shown = pixmap((QSizeF(rect.size()) * scale).toSize(), mode, state);
        shown.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, shown);
    }

    QIconEngine *clone() const override { return new ScalableIconEngine(*this); }

    void virtual_hook(int id, void *data) override
    {
        if (id == QIconEngine::IsNullHook) {
            *static_cast<bool *>(data) = m_bitmap.isNull() && !m_source;
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }

private:
    bool isBitmapSize(const QSize &size) const
    {
        return !m_source || (size == m_size && !m_bitmap.isNull());
    }

    QPixmap drawn(const QSize &size) const
    {
        const QSize fitted = m_source->defaultSize().scaled(size, Qt::KeepAspectRatio);
        if (fitted.isEmpty())
            return QPixmap();
        QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_source->render(&painter);
        painter.end();
        return QPixmap::fromImage(image);
    }

    QPixmap m_bitmap;
    QSize m_size;
    QSharedPointer<QSvgRenderer> m_source;
    QHash<quint64, QPixmap> m_drawn;
};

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
    }
    return QIcon(new ScalableIconEngine(bitmap, size, name + QStringLiteral(".svg")));
}

QIcon scalableIcon(const QPixmap &bitmap, const QString &source)
{
    return QIcon(new ScalableIconEngine(bitmap, bitmap.size(), source));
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
