// The General MIDI test panel, as its own showForm() shows it. The gallery owns what it
// opens, so it gets a panel of its own rather than the process-wide one.

#include "GalleryRegistry.h"

#include "GeneralController.h"

GALLERY_ENTRY("general-controller", "General MIDI test panel",
              [](const QStringList &) -> QWidget * {
                  return new nuv::velk::gui::GeneralController;
              });
