#pragma once

class QWidget;

namespace nuv::velk::gui {

// Puts a unit alone into an empty holder widget of a form, without margins on either.
void placeUnitAlone(QWidget *holder, QWidget *unit);

} // namespace nuv::velk::gui
