// The developer pages of the keyboard's global settings and of a patch's mixer.

#include "GalleryRegistry.h"

#include "MixerEditorWidget.h"
#include "PsDataContainer.h"
#include "SpecEditorWidget.h"
#include "SpecPatchEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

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

GALLERY_PAGE("spec", "spec page: MIDI, sound generator with the patch's master knobs, phrase, "
                     "general and stage setting filter",
             PS::SPEC, specPage, {{"|SPEC_PATCH_FILTER|0", "1797"}});

GALLERY_PAGE("mixer", "mixer page: 48 part strips in one drag-scrolled row, the master strip beside",
             PS::PATCH, [](PsDataContainer *c) -> QWidget * {
                 auto *page = new MixerEditorWidget;
                 nuv::gallery::setUpPage(page, c);
                 page->resize(1400, 900);
                 return page;
             });
