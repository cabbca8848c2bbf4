// The developer pages of the keyboard's global settings and of a patch's mixer.

#include "GalleryRegistry.h"

#include "KeyboardInfo.h"
#include "MixerEditorWidget.h"
#include "PsDataContainer.h"
#include "SpecEditorWidget.h"
#include "SpecPatchEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;
using nuv::lodge::data::KeyboardInfo;

QWidget *specPage(PsDataContainer *container)
{
    auto *page = new SpecEditorWidget;
    nuv::gallery::setUpPage(page, container);
    // The master volume and pan come from a patch page on a patch container of its own.
    auto *patchContainer = new PsDataContainer(PS::PATCH, page);
    patchContainer->setPsRelationship(PS::Work, 0);
    auto *patch = new SpecPatchEditorWidget(page);
    nuv::gallery::setUpPage(patch, patchContainer);
    page->assignSpecPatchEditorWidget(patch);
    page->resize(page->minimumSizeHint());
    return page;
}

} // namespace

// The application always has a model; "1.00" picks the first firmware, which lacks the
// audio volume and the MIDI receive filter.
static void chooseModel(const QStringList &arguments)
{
    KeyboardInfo::sm_nowKeyboard = arguments.contains(QStringLiteral("1.00"))
            ? static_cast<KeyboardInfo *>(nuv::lodge::data::qorv517v0100Info())
            : nuv::lodge::data::qorv517Info();
}

GALLERY_ENTRY("spec", "spec page: MIDI, sound generator with the patch's master knobs, phrase, "
                      "general and stage setting filter (argument 1.00: the first firmware)",
              [](const QStringList &arguments) {
                  chooseModel(arguments);
                  return nuv::gallery::openPage(PS::SPEC, {{"|SPEC_PATCH_FILTER|0", "1797"}},
                                                specPage);
              });

GALLERY_PAGE("mixer", "mixer page: 48 part strips in one drag-scrolled row, the master strip beside",
             PS::PATCH, [](PsDataContainer *c) -> QWidget * {
                 chooseModel({});
                 auto *page = new MixerEditorWidget;
                 nuv::gallery::setUpPage(page, c);
                 page->resize(1400, 900);
                 return page;
             });
