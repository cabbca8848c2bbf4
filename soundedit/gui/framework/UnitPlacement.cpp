/*
 * Fills a holder widget with one unit through a horizontal layout; setting the layout makes the
 * holder the unit's parent.
 */
#include "UnitPlacement.h"

#include <QHBoxLayout>
#include <QWidget>

namespace nuv::velk::gui {

void placeUnitAlone(QWidget *holder, QWidget *unit)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(unit);
    holder->setLayout(layout);
    holder->setContentsMargins(0, 0, 0, 0);
}

} // namespace nuv::velk::gui
