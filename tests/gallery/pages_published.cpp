// The published pages end users see beside the tone builder.

#include "GalleryRegistry.h"

#include "DrumEditorWidgetForPublish.h"
#include "KeyboardInfo.h"
#include "PatchEditorWidgetForPublish.h"
#include "PsDataContainer.h"

#include <memory>
#include "ToneDspEditorWidgetForPublish.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

const nuv::gallery::Samples drumSamples {
        {"0|DRUM_DRUM_INSTRUMENTS_TVF_CUTOFF|0", "200"},
        {"1|DRUM_DRUM_INSTRUMENTS_VOLUME|0", "64"},
        {"2|DRUM_DRUM_INSTRUMENTS_PAN|0", "20"},
};

} // namespace

GALLERY_PAGE("published-drum", "published drum page, twelve instruments of one octave", PS::DRUM,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new DrumEditorWidgetForPublish;
                 setUpPage(page, c);
                 page->resize(page->sizeHint().expandedTo({1800, 1100}));
                 return page;
             },
             drumSamples);

// The built-in instrument list is empty, so no "Inst Select" box can show its value.
static const nuv::gallery::ExpectedErrorLog publishedDrumInstSelects(
        "published-drum", {"|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0"});

GALLERY_PAGE("published-dsp", "published DSP page of a tone, twelve seven-bit units", PS::TONE,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new ToneDspEditorWidgetForPublish;
                 setUpPage(page, c);
                 page->resize(page->sizeHint());
                 return page;
             },
             {});

GALLERY_PAGE("published-patch", "published stage-setting page", PS::PATCH,
             [](PsDataContainer *c) -> QWidget * {
                 static std::unique_ptr<nuv::lodge::data::KeyboardInfo> model;
                 if (!nuv::lodge::data::KeyboardInfo::sm_nowKeyboard) {
                     model = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
                     nuv::lodge::data::KeyboardInfo::sm_nowKeyboard = model.get();
                 }
                 auto *page = new PatchEditorWidgetForPublish;
                 setUpPage(page, c);
                 page->resize(page->sizeHint().expandedTo({1500, 1150}));
                 return page;
             },
             {{"|PATCH_SYS_REV_TYPE|0", "Hall1"}});
