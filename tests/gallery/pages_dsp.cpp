// The DSP effect pages, each bound the way an editor window binds it: the new container
// stays locked while the page is given it and built, so binding writes nothing.

#include "GalleryRegistry.h"

#include "DspEditorWidget.h"
#include "PsDataContainer.h"
#include "ui_DspEditorWidget.h"

#include <cstdio>

namespace {

using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::DspEditorWidget;

// The optional argument names the algorithm to choose, as the user would.
QWidget *openPage(DspEditorWidget *page, const QStringList &arguments)
{
    auto *container = new PsDataContainer(page->category(), page);
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    container->unlock();
    page->reload();
    if (!arguments.isEmpty()) {
        const int index = page->form()->dspAlgorithm->findText(arguments.first());
        if (index < 0) {
            std::fprintf(stderr, "gallery: no DSP algorithm \"%s\"\n",
                         qPrintable(arguments.first()));
            delete page;
            return nullptr;
        }
        page->form()->dspAlgorithm->setCurrentIndex(index);
    }
    page->resize(page->sizeHint());
    return page;
}

} // namespace

GALLERY_ENTRY("dsp", "DSP effect page on a DSP parameter set [algorithm]",
              [](const QStringList &arguments) -> QWidget * {
                  return openPage(new DspEditorWidget, arguments);
              });

GALLERY_ENTRY("tonedsp", "DSP effect page on the DSP block of a tone [algorithm]",
              [](const QStringList &arguments) -> QWidget * {
                  return openPage(new nuv::velk::gui::ToneDspEditorWidget, arguments);
              });
