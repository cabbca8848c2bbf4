// The developer layer-tone page with its six oscillator units.

#include "GalleryRegistry.h"

#include "LayerToneEditorWidget.h"
#include "PsDataContainer.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Fills the layer-tone page with a few values, mostly for oscillator block 0 and one for block 1.
// The registration copies this list during static construction, so it must stay above it. When the
// page opens, openPage writes the values and the factory binds and sizes the widget.
const nuv::gallery::Samples layerToneSamples {
        {"|LAYERTONE_LAYERTONE_VOLUME|0", "100"},
        {"0|LAYERTONE_LAYERTONE_OSC_ONOFF|0", "1"},
        {"0|LAYERTONE_LAYERTONE_OSC_FILTER_CUTOFF|0", "90"},
        {"1|LAYERTONE_LAYERTONE_OSC_PITCH_PITCH_KEYCENT_PITCH_CENT|0", "65436"},
        {"0:1|LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_LEVEL|0", "127"},
        {"0:2|LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_TIME|0", "40"},
        {"0:2|LAYERTONE_LAYERTONE_OSC_FILTER_FILTER_ENVELOPE_LEVEL|0", "80"},
};

} // namespace

GALLERY_PAGE("layertone", "developer layer-tone page, six oscillators", PS::LAYERTONE,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new LayerToneEditorWidget;
                 setUpPage(page, c);
                 // Never smaller than 1400 by 1000, but a larger hint wins in either direction.
                 page->resize(page->sizeHint().expandedTo({1400, 1000}));
                 return page;
             },
             layerToneSamples);
