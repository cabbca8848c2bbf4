#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace nuv {
namespace lodge {
namespace gui {

class StyleSheets
{
public:
    static QString modeToolButton();
};

void setFusionStyle(QWidget *widget);

// "MS Gothic" where installed, else a fixed-pitch family.
QFont fixedWidthFont();

// The forms' fixed geometries were laid out with a narrow 9-point platform font, whose text
// widths a Helvetica-metric font gives at 8 points; the Linux desktops' default sans is far
// wider. Where such a family is installed the application takes it, else the platform's
// font stays. Call after the application object is made and before any widget.
void applyApplicationFont();

} // namespace gui
} // namespace lodge
} // namespace nuv
