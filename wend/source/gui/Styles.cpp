#include "Styles.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace nuv {
namespace lodge {
namespace gui {

QString StyleSheets::modeToolButton()
{
    return QStringLiteral(
            "QToolButton { background-color: qlineargradient( x1: 0, y1: 0, x2: 0.2, y2: 1, "
            "stop: 0 #F7F7F7, stop: 1 #E7E7E7); color: black; border: 2px solid #191970; "
            "border-radius: 3px; } QToolButton::hover { background-color:white; font: bold; }\n");
}

void setFusionStyle(QWidget *widget)
{
    // One shared style object: the widgets do not own the style they are given.
    static QStyle *fusion = QStyleFactory::create(QStringLiteral("fusion"));
    widget->setStyle(fusion);
}

QFont fixedWidthFont()
{
    QFont font(QStringLiteral("MS Gothic"));
    // Where the family is missing, the hint makes font matching take a fixed-pitch one.
    font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return font;
}

void applyApplicationFont()
{
#ifdef Q_OS_LINUX
    const QString family = QStringLiteral("Liberation Sans");
    if (!QFontDatabase().families().contains(family))
        return;
    QApplication::setFont(QFont(family, 8));
#endif
}

} // namespace gui
} // namespace lodge
} // namespace nuv
