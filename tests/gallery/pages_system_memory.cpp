// The system page with its two memory monitors; --click dspRamMonitorButton
// --click resoRamMonitorButton opens them.

#include "GalleryRegistry.h"

#include "DspRamMonitorRamUnitWidget.h"
#include "DspRamMonitorWidget.h"
#include "PsDataContainer.h"
#include "SystemEditorWidget.h"
#include "ui_DspRamMonitorWidget.h"

#include <cstdio>

namespace {

using nuv::velk::data::PsDataContainer;
using nuv::velk::gui::SystemEditorWidget;

// "read" points the DSP monitor at every RAM and reads PRAM A from the simulated keyboard.
QWidget *openSystemPage(const QStringList &arguments)
{
    if (!arguments.isEmpty() && arguments.first() != QLatin1String("read")) {
        std::fprintf(stderr, "gallery: system takes no argument but \"read\"\n");
        return nullptr;
    }
    auto *page = new SystemEditorWidget;
    auto *container = new PsDataContainer(page->category(), page);
    page->setPsData(container);
    page->reloadListItems();
    page->initialize();
    container->unlock();
    page->resize(page->sizeHint());
    if (!arguments.isEmpty()) {
        auto *form = page->dspRamMonitor()->form();
        form->areaSelect->setCurrentIndex(form->areaSelect->findText(QStringLiteral("All")));
        form->paRamUnitWidget->on_readButton_clicked();
    }
    return page;
}

} // namespace

GALLERY_ENTRY("system", "System page with the DSP RAM and resonator RAM monitors [read]",
              openSystemPage);
