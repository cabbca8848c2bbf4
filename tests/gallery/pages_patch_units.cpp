// The stage-setting units no page places: four part units on a patch editor page, and
// the etc family (four-zone container, sequences, controller and effect units).

#include "GalleryRegistry.h"

#include "PatchCommonKnobSliEditWidget.h"
#include "PatchEditorWidget.h"
#include "PatchEtcControllerUnitWidget.h"
#include "PatchEtcEffectUnitWidget.h"
#include "PatchEtcSequencesUnitWidget.h"
#include "PatchEtcZoneUnitWidget.h"
#include "PatchPartUnitWidget.h"
#include "PatchSystemEffectWidget.h"
#include "PsDataContainer.h"
#include "ui_PatchEtcEffectUnitWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Part and zone keys use the same leading index: 1 gives tone number 305, pan 40 and a lowest key
// of C  4, right above the B  3 where zone 0 ends.
const nuv::gallery::Samples partSamples {
        {"0|PATCH_PART_TONE_NUM|0", "12"},
        {"1|PATCH_PART_TONE_NUM|0", "305"},
        {"1|PATCH_PART_PAN|0", "40"},
        {"2|PATCH_PART_VOLUME|0", "72"},
        {"3|PATCH_PART_REV_SEND|0", "100"},
        {"0|PATCH_ETC_ZONE_KEYRANGE_HI|0", "B  3"},
        {"1|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "C  4"},
        {"2|PATCH_ETC_ZONE_ZONE_ENABLE|0", "0"},
        {"3|PATCH_ETC_ZONE_TRANSPOSE|0", "69"},
        {"|PATCH_SYS_REV_TYPE|0", "Hall1"},
};

// The low key is given as the number 48 here, where partSamples writes a key name such as C  4.
const nuv::gallery::Samples etcSamples {
        {"1|PATCH_ETC_ZONE_ZONE_ENABLE|0", "1"},
        {"1|PATCH_ETC_ZONE_KEYRANGE_LOW|0", "48"},
        {"2|PATCH_ETC_ZONE_BENDRANGE_HI|0", "12"},
        {"|PATCH_ETC_TEMPO|0", "132"},
        {"1:0|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0", "CC07:Volume"},
        {"|PATCH_SYS_REV_TYPE|0", "Hall2"},
};

} // namespace

GALLERY_PAGE("patch-part", "four patch part units on a patch editor page", PS::PATCH,
             [](PsDataContainer *c) -> QWidget * {
                 auto *host = new QWidget;
                 auto *page = new PatchEditorWidget(host);
                 setUpPage(page, c);
                 auto *layout = new QVBoxLayout(host);
                 auto *row = new QHBoxLayout;
                 // lock() and unlock() have to stay paired around the loop, so that the container
                 // is open again when reload() runs.
                 c->lock();
                 for (int part = 0; part < 4; ++part) {
                     auto *unit = new PatchPartUnitWidget(part, page);
                     page->initializeSubUnit(unit);
                     row->addWidget(unit);
                 }
                 c->unlock();
                 // setUpPage() ran before the units existed, so a reload is needed for them to
                 // show the container's values.
                 page->reload();
                 row->addStretch();
                 // The row has no parent widget until now. Joining the host's layout makes the
                 // host the parent of the units, which were created as children of the page, so
                 // they sit above the page and not on top of it.
                 layout->addLayout(row);
                 layout->addWidget(page);
                 host->resize(host->sizeHint());
                 return host;
             },
             partSamples);

GALLERY_PAGE("patch-etc", "patch etc zone container, sequences, controller and effect units",
             PS::PATCH,
             [](PsDataContainer *c) -> QWidget * {
                 // The knob targets and reverb types come from the pages that edit them.
                 PatchSystemEffectWidget().reloadListItems_Substance();
                 // Like the effect page above, this widget is a temporary that is gone at the end
                 // of its statement; the units below can use only what the reload leaves outside
                 // it.
                 PatchCommonKnobSliEditWidget(nullptr, 0, PatchCommonKnobSliEditWidget::Knob)
                         .reloadListItems_Substance();
                 auto *host = new QWidget;
                 auto *zones = new PatchEtcZoneUnitContainerWidget(host);
                 auto *sequences = new PatchEtcSequencesUnitWidget(host);
                 auto *controller = new PatchEtcControllerUnitWidget(host);
                 auto *effect = new PatchEtcEffectUnitWidget(host);
                 for (EditorWidgetBase *unit :
                      QList<EditorWidgetBase *> {zones, sequences, controller, effect})
                     setUpPage(unit, c);
                 // A DSP number to name: the tone's own DSP.
                 auto *dspList = effect->getUi()->dspSetup;
                 // The list gets its entries before the DSP number is set, so that number 0 has
                 // one to stand for it.
                 dspList->addItems({"0", "1"});
                 effect->setDspNumberWithoutSend(0);
                 effect->setDspLineWithoutSend(true);
                 auto *layout = new QGridLayout(host);
                 // The zone container spans all three columns of the first row. The other units
                 // take one column each below it, aligned to the top so that the shorter ones are
                 // not stretched to the height of the tallest.
                 layout->addWidget(zones, 0, 0, 1, 3);
                 layout->addWidget(sequences, 1, 0, Qt::AlignTop);
                 layout->addWidget(controller, 1, 1, Qt::AlignTop);
                 layout->addWidget(effect, 1, 2, Qt::AlignTop);
                 host->resize(host->sizeHint());
                 return host;
             },
             etcSamples);
