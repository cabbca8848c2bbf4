// The developer stage-setting page: zone, common, system and master tabs.

#include "GalleryRegistry.h"

#include "KeyboardInfo.h"
#include "PatchEditorWidget.h"
#include "PsDataContainer.h"

#include <memory>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Each key starts with an index from 0 to 3, left empty for the reverb type, which belongs to no
// zone. Zones 0 and 1 meet without a gap, at B  3 and C  4, while zones 2 and 3 overlap from C  3
// to C  5.
const nuv::gallery::Samples patchSamples {
        {"0|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "C -1"},
        {"0|PATCH_ETC_ZONE_KEYRANGE_HI|0", "B  3"},
        {"1|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "C  4"},
        {"1|PATCH_ETC_ZONE_KEYRANGE_HI|0", "G  9"},
        {"2|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "C  3"},
        {"2|PATCH_ETC_ZONE_KEYRANGE_HI|0", "C  6"},
        {"3|PATCH_ETC_ZONE_ZONE_ENABLE|0", "0"},
        {"3|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "C  2"},
        {"3|PATCH_ETC_ZONE_KEYRANGE_HI|0", "C  5"},
        {"1|PATCH_PART_TONE_NUM|0", "12"},
        {"2|PATCH_ETC_ZONE_ARPEGGIO_TARGET|0", "Phrase Seq"},
        {"|PATCH_SYS_REV_TYPE|0", "Hall1"},
};

} // namespace

GALLERY_PAGE("patch", "developer stage-setting page, four tabs with four zones", PS::PATCH,
             [](PsDataContainer *c) -> QWidget * {
                 // Static because sm_nowKeyboard is handed only a plain pointer and is still in
                 // use after this function returns; a local owner would delete the model under the
                 // open page.
                 static std::unique_ptr<nuv::lodge::data::KeyboardInfo> model;
                 if (!nuv::lodge::data::KeyboardInfo::sm_nowKeyboard) {
                     model = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
                     nuv::lodge::data::KeyboardInfo::sm_nowKeyboard = model.get();
                 }
                 auto *page = new PatchEditorWidget;
                 setUpPage(page, c);
                 // expandedTo() takes the larger value for each side, so a hint of 1200 by 1300
                 // gives 1500 by 1300.
                 page->resize(page->sizeHint().expandedTo({1500, 1150}));
                 return page;
             },
             patchSamples);
