// The developer pages of the resonator, WY melody and WY piano sets.

#include "GalleryRegistry.h"

#include "PsDataContainer.h"
#include "ResonatorEditorWidget.h"
#include "WYMelodyEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

QWidget *shown(EditorWidgetBase *page, PsDataContainer *container)
{
    nuv::gallery::setUpPage(page, container);
    page->resize(page->minimumSizeHint().expandedTo(page->sizeHint()));
    return page;
}

} // namespace

GALLERY_PAGE("resonator", "resonator page: common values, four damper-noise groups, one key",
             PS::RESONATOR,
             [](PsDataContainer *c) -> QWidget * { return shown(new ResonatorEditorWidget, c); });

GALLERY_PAGE("wymelody", "WY melody page: basic values, two LFOs, eight splits scrolling",
             PS::WYMELODY,
             [](PsDataContainer *c) -> QWidget * { return shown(new WYMelodyEditorWidget, c); });
