// The developer pages of the split, instrument, melody and piano sets, and the wave split
// editor on its own.

#include "GalleryRegistry.h"

#include "InstEditorWidget.h"
#include "MelodyEditorWidget.h"
#include "PianoEditorWidget.h"
#include "PsDataContainer.h"
#include "SplitEditorWidget.h"
#include "WaveSplitEditorWidget.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Sixteen wave splits of eight keys each.
nuv::gallery::Samples waveSplitSamples()
{
    nuv::gallery::Samples samples;
    for (int i = 0; i < 16; ++i) {
        // Only the upper key of each split is given: split 0 ends at 7, split 1 at 15 and split 15
        // at 8 * 15 + 7 = 127, the highest MIDI key, so the sixteen splits reach the end of the
        // range.
        samples.append({QString("%1|SPLIT_WAVE_SPLITS_KEY_HIGH|0").arg(i), QString::number(8 * i + 7)});
    }
    return samples;
}

QWidget *setUp(EditorWidgetBase *page, PsDataContainer *container)
{
    // The page is set up before it is sized, so that the hint can take its filled lists into
    // account.
    setUpPage(page, container);
    page->resize(page->sizeHint());
    return page;
}

} // namespace

GALLERY_PAGE("split", "split page with its wave split and envelope windows", PS::SPLIT,
             [](PsDataContainer *c) -> QWidget * { return setUp(new SplitEditorWidget, c); },
             waveSplitSamples());

// Uses the category and samples of the split page, since it edits the same wave splits.
GALLERY_PAGE("wavesplit", "wave split editor on its own", PS::SPLIT,
             [](PsDataContainer *c) -> QWidget * { return setUp(new WaveSplitEditorWidget, c); },
             waveSplitSamples());

GALLERY_PAGE("inst", "instrument page", PS::INST,
             [](PsDataContainer *c) -> QWidget * { return setUp(new InstEditorWidget, c); },
             {{"|INST_PITCH_KEYCENT_PITCH_KEY_CENT|0", "1324"}});

// The first split ends at key 59 and the second starts at 60, so they meet without gap or overlap.
GALLERY_PAGE("melody", "melody page with its eight splits", PS::MELODY,
             [](PsDataContainer *c) -> QWidget * { return setUp(new MelodyEditorWidget, c); },
             {{"0|MELODY_MELODY_SPLITS_KEY_RANGE_HIGH|0", "59"},
              {"1|MELODY_MELODY_SPLITS_KEY_RANGE_LOW|0", "60"}});

// Switches on layer 0 and leaves layer 1 as the container has it.
GALLERY_PAGE("piano", "piano page with its two layers", PS::PIANO,
             [](PsDataContainer *c) -> QWidget * { return setUp(new PianoEditorWidget, c); },
             {{"0|PIANO_PIANO_LAYER_ENABLE|0", "1"}});
