// The published pages end users see beside the tone builder.

#include "GalleryRegistry.h"

#include "DrumEditorWidgetForPublish.h"
#include "KeyboardInfo.h"
#include "LayerToneEditorWidgetForPublish.h"
#include "LayerToneSpecEditorWidget.h"
#include "PatchEditorWidgetForPublish.h"
#include "PatchUnitWidgetsForPublish.h"
#include "PsDataContainer.h"
#include "ToneDspEditorWidgetForPublish.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// The index picks the instrument, so the first three each get one value of a different kind:
// cutoff, volume and pan.
const nuv::gallery::Samples drumSamples {
        {"0|DRUM_DRUM_INSTRUMENTS_TVF_CUTOFF|0", "200"},
        {"1|DRUM_DRUM_INSTRUMENTS_VOLUME|0", "64"},
        {"2|DRUM_DRUM_INSTRUMENTS_PAN|0", "20"},
};

const nuv::gallery::Samples layerToneSamples {
        {"|LAYERTONE_LAYERTONE_VOLUME|0", "100"},
        {"0|LAYERTONE_LAYERTONE_OSC_ONOFF|0", "1"},
        {"0|LAYERTONE_LAYERTONE_OSC_FILTER_CUTOFF|0", "90"},
        {"|LAYERTONE_LAYERTONE_LFO_VIB_RATE|0", "70"},
};

// Each of the four parts gets a different tone number, so the units can be told apart.
const nuv::gallery::Samples publishedPatchSamples {
        {"0|PATCH_PART_TONE_NUM|0", "0"},
        {"1|PATCH_PART_TONE_NUM|0", "305"},
        {"2|PATCH_PART_TONE_NUM|0", "700"},
        {"3|PATCH_PART_TONE_NUM|0", "12"},
        {"|PATCH_SYS_REV_TYPE|0", "Hall1"},
};

void useQorv517()
{
    // Holds the model for the rest of the run, since sm_nowKeyboard gets only a plain pointer to
    // it. It stays empty when another page has already set a model.
    static std::unique_ptr<nuv::lodge::data::KeyboardInfo> model;
    if (!nuv::lodge::data::KeyboardInfo::sm_nowKeyboard) {
        model = std::make_unique<nuv::lodge::data::Qorv517Info>(nullptr);
        nuv::lodge::data::KeyboardInfo::sm_nowKeyboard = model.get();
    }
}

} // namespace

GALLERY_PAGE("published-layertone",
             "published layer-tone page with the Init By Wave switch of a lent spec page",
             PS::LAYERTONE,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new LayerToneEditorWidgetForPublish;
                 setUpPage(page, c);
                 // Made a child of the page so that it lives as long as the page does, and hidden
                 // explicitly because Qt shows child widgets together with their parent unless
                 // they were hidden first.
                 auto *spec = new LayerToneSpecEditorWidget(page);
                 spec->hide();
                 // The container c serves the PS::LAYERTONE page, so the spec page gets a second
                 // one of category PS::SPEC.
                 auto *specData = new PsDataContainer(PS::SPEC, spec);
                 setUpPage(spec, specData);
                 // Lent only after setUpPage() has run on it, so that the page receives a spec
                 // page that already has its data.
                 page->assignLayerToneSpecEditorWidget(spec);
                 page->resize(page->sizeHint().expandedTo({1400, 1000}));
                 return page;
             },
             layerToneSamples);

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

GALLERY_PAGE("published-patch",
             "published stage-setting page with four published part units above it", PS::PATCH,
             [](PsDataContainer *c) -> QWidget * {
                 // Runs before any widget is built, so that the current model is set for whatever
                 // the page and its units look up.
                 useQorv517();
                 auto *host = new QWidget;
                 auto *page = new PatchEditorWidgetForPublish(host);
                 // The page gets its container first, as the units join through the page in
                 // initializeSubUnit() below.
                 setUpPage(page, c);
                 // Adopted as a host does: the units are the page's, the container locked.
                 auto *row = new QHBoxLayout;
                 c->lock();
                 for (int part = 0; part < 4; ++part) {
                     // The part number matches the leading index of the sample keys, so the unit
                     // made with part 1 belongs to tone number 305.
                     auto *unit = new PatchPartUnitWidgetForPublish(part, page);
                     page->initializeSubUnit(unit);
                     row->addWidget(unit);
                 }
                 c->unlock();
                 // The units joined after setUpPage() had run, so this second pass is what brings
                 // the values to them.
                 page->reload();
                 row->addStretch();
                 auto *layout = new QVBoxLayout(host);
                 // Adding the row to the host's layout also makes the host the parent widget of
                 // the units.
                 layout->addLayout(row);
                 layout->addWidget(page);
                 host->resize(host->sizeHint().expandedTo({1500, 1150}));
                 return host;
             },
             publishedPatchSamples);
