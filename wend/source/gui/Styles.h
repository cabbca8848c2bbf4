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

} // namespace gui
} // namespace lodge
} // namespace nuv
