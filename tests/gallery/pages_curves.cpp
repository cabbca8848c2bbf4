// The curve-table pages and the stretch-tune pages.

#include "GalleryRegistry.h"

#include "ExtTblEditorWidget.h"
#include "PsDataContainer.h"
#include "StretchTuneEditorWidget.h"
#include "TableEditorWidget.h"
#include "ToneStretchTuneEditorWidget.h"

#include <cstdlib>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// A gentle stretch: flat in the middle, rising towards both ends.
nuv::gallery::Samples stretchSamples(const QString &block)
{
    nuv::gallery::Samples samples;
    // An empty block selects the tone's single curve; a block such as 0:0 selects the layered set,
    // which gets a second curve below.
    const char *name = block.isEmpty() ? "TONESTRETCHTUNE_KEYTUNE"
                                       : "STRETCHTUNE_LAYER_SPLIT_KEYTUNE";
    for (int key = 0; key < 88; ++key) {
        const int d = key - 44;
        // Multiplying by the absolute value keeps the sign, so the curve falls below 512 on the
        // left and rises above it on the right. Key 0 gives 512 - 1936 / 8 = 270 and key 87 gives
        // 512 + 1849 / 8 = 743. Division drops the remainder, so keys 42 to 46 stay at 512.
        samples.append({QString("%1|%2|%3").arg(block, QLatin1String(name)).arg(key),
                        QString::number(512 + d * std::abs(d) / 8)});
        // The second layer bends the other way and less: key 0 gives 673 and key 87 gives 358.
        if (!block.isEmpty())
            samples.append({QString("1:0|%1|%2").arg(QLatin1String(name)).arg(key),
                            QString::number(512 - d * std::abs(d) / 12)});
    }
    return samples;
}

QWidget *setUpTable(int psNumber, PsDataContainer *container)
{
    // Replaces the number 0 set by openPage, and must come before the binding so that the page is
    // set up on the chosen table.
    container->setPsRelationship(PS::Work, psNumber);
    auto *page = new TableEditorWidget;
    setUpPage(page, container);
    return page;
}

} // namespace

GALLERY_PAGE("exttbl", "extended-table page: Bezier nodes over 256 values", PS::EXTTBL,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new ExtTblEditorWidget;
                 setUpPage(page, c);
                 return page;
             });

GALLERY_PAGE("table", "table page on preset table 0 (MIDI controls disabled)", PS::TABLE,
             [](PsDataContainer *c) -> QWidget * { return setUpTable(0, c); });

GALLERY_PAGE("table-midi", "table page on the MIDI L velocity/volume table (set 2)", PS::TABLE,
             [](PsDataContainer *c) -> QWidget * { return setUpTable(2, c); });

GALLERY_PAGE("stretchtune", "layered stretch-tune page: layer 1 green, layer 2 gray",
             PS::STRETCHTUNE,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new StretchTuneEditorWidget;
                 setUpPage(page, c);
                 return page;
             },
             stretchSamples("0:0"));

// The empty block gives keys that start with the bar, such as |TONESTRETCHTUNE_KEYTUNE|0.
GALLERY_PAGE("tonestretchtune", "tone stretch-tune page: one curve", PS::TONESTRETCHTUNE,
             [](PsDataContainer *c) -> QWidget * {
                 auto *page = new ToneStretchTuneEditorWidget;
                 setUpPage(page, c);
                 return page;
             },
             stretchSamples(QString()));
