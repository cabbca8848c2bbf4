// The developer pages of the resonator, WY melody and WY piano sets.

#include "GalleryRegistry.h"

#include "PsDataContainer.h"
#include "ResonatorEditorWidget.h"
#include "WYMelodyEditorWidget.h"
#include "WYPianoEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// At least as large as asked, so that the scrolling panels show their rows.
QWidget *shown(EditorWidgetBase *page, PsDataContainer *container, QSize atLeast = {})
{
    nuv::gallery::setUpPage(page, container);
    page->resize(page->sizeHint().expandedTo(atLeast));
    return page;
}

} // namespace

GALLERY_PAGE("resonator", "resonator page: common values, four damper-noise groups, one key",
             PS::RESONATOR,
             [](PsDataContainer *c) -> QWidget * { return shown(new ResonatorEditorWidget, c); });

GALLERY_PAGE("wymelody", "WY melody page: basic values, two LFOs, eight splits scrolling",
             PS::WYMELODY,
             [](PsDataContainer *c) -> QWidget * { return shown(new WYMelodyEditorWidget, c); });

GALLERY_PAGE("wypiano", "WY piano page: two channels of eight splits each, two LFOs",
             PS::WYPIANO,
             [](PsDataContainer *c) -> QWidget * { return shown(new WYPianoEditorWidget, c, {1880, 1150}); },
             {{"0|WYPIANO_PIANO_CHANNEL_ENABLE|0", "1"}, {"1|WYPIANO_PIANO_CHANNEL_ENABLE|0", "1"}});
