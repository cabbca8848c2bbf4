// The developer drum and tone pages, bound as their editor windows bind them.

#include "GalleryRegistry.h"

#include "DrumEditorWidget.h"
#include "PsDataContainer.h"
#include "ToneEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Opens the drum and tone pages on containers filled with a few sample values. Each registered
// factory creates its widget and hands it to setUp, which binds it through the shared set-up and
// then sizes it. The sample lists must stand above the registrations, which copy them during
// static construction in the order of the file.
QWidget *setUp(EditorWidgetBase *page, PsDataContainer *container, QSize least)
{
    setUpPage(page, container);
    // Takes the larger value in each direction: a hint of 800 by 900 with a least size of 900 by
    // 700 gives 900 by 900.
    page->resize(page->sizeHint().expandedTo(least));
    return page;
}

const nuv::gallery::Samples drumSamples {
        {"0|DRUM_DRUM_INSTRUMENTS_VOLUME|0", "100"},
        {"0|DRUM_DRUM_INSTRUMENTS_PITCH_PITCH_KEY_CENT|0", "1324"},
        {"0|DRUM_DRUM_INSTRUMENTS_TVF_CUTOFF|0", "90"},
        {"0:1|DRUM_DRUM_INSTRUMENTS_PITCH_ENVELOPE_LEVEL|0", "80"},
        {"|DRUM_DRUM_LFO_VIB_RATE|0", "70"},
};

// Values are given as text, so the timbre type is set by its name where the others are numbers.
const nuv::gallery::Samples toneSamples {
        {"|TONE_TONE_KEYON_TIMBRE_TYPE|0", "Drum"},
        {"|TONE_TONE_LEVEL|0", "110"},
        {"|TONE_TONE_LFO_VIB_RATE|0", "60"},
};

} // namespace

GALLERY_PAGE("drum", "developer drum page on key 0", PS::DRUM,
             [](PsDataContainer *c) -> QWidget * { return setUp(new DrumEditorWidget, c, {900, 700}); },
             drumSamples);

// The "Inst Select" boxes get no item list, so each reload cannot show their value.
static const nuv::gallery::ExpectedErrorLog drumInstSelects(
        "drum", {"0:0|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                 "0:1|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                 "0:2|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0",
                 "0:3|DRUM_DRUM_INSTRUMENTS_SPLITS_UI_NUMBER|0"});

GALLERY_PAGE("tone", "developer tone page with its lower panel", PS::TONE,
             [](PsDataContainer *c) -> QWidget * { return setUp(new ToneEditorWidget, c, {1800, 1100}); },
             toneSamples);
