#pragma once

class QObject;

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

// Moves a page's connection to its container's change signal from the old container to
// the new one, so a page handed another container after set-up keeps redrawing.
void moveChangeConnection(QObject *page, const char *slot, data::PsDataContainer *from,
                          data::PsDataContainer *to);

} // namespace nuv::velk::gui
