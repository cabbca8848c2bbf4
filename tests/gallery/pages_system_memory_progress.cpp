// The long-task progress window, half way through a task.

#include "GalleryRegistry.h"

#include "ProgressBarForm.h"

GALLERY_ENTRY("progress", "Long-task progress window",
              [](const QStringList &) -> QWidget * {
                  auto *w = new nuv::velk::gui::ProgressBarForm;
                  w->setSubject(QStringLiteral("Writing wavedata.bin"));
                  w->setProgress(0.5);
                  return w;
              });
