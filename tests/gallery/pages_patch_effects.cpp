// The stage setting's System, Master and Common tabs, each on its own.

#include "GalleryRegistry.h"

#include "KeyboardInfo.h"
#include "PatchCommonUnitWidget.h"
#include "PatchMasterEffectWidget.h"
#include "PatchSystemEffectWidget.h"
#include "PsDataContainer.h"

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// The pages choose lists and rows by the current model; the application always has one.
void ensureModel()
{
    // A model that another page has already set stays in place, so pages opened in one run agree
    // on it.
    if (!nuv::lodge::data::KeyboardInfo::sm_nowKeyboard)
        nuv::lodge::data::KeyboardInfo::sm_nowKeyboard = nuv::lodge::data::qorv517Info();
}

// The scrolling pages hint small; `size` shows them whole.
template<typename Page>
nuv::gallery::PageFactory patchPage(QSize size)
{
    // The size is captured by value because the factory is called after patchPage() has returned,
    // when a reference to the parameter would dangle.
    return [size](PsDataContainer *c) -> QWidget * {
        // Comes before the page is built, so that the model is already there when the lists are
        // filled.
        ensureModel();
        auto *page = new Page;
        setUpPage(page, c);
        page->resize(page->sizeHint().expandedTo(size));
        return page;
    };
}

// The index before the first bar is empty here, since none of these values is repeated per zone or
// part.
const nuv::gallery::Samples systemSamples {
        {"|PATCH_SYS_CHO_TYPE|0", "Flanger"},
        {"|PATCH_SYS_CHO_RATE|0", "11"},
        {"|PATCH_SYS_CHO_DEPTH|0", "9"},
        {"|PATCH_SYS_REV_TYPE|0", "Hall1"},
        {"|PATCH_SYS_REV_FEEDBACK|0", "44"},
        {"|PATCH_SYS_DEL_TEMPO_SYNC|0", "3/8"},
        {"|PATCH_SYSTEM_RESO_STRING_RESONANCE|0", "64"},
};

const nuv::gallery::Samples masterSamples {
        {"|PATCH_MAS_EQ_LOW_GAIN|0", "18"},
        {"|PATCH_MAS_EQ_HIGH_FREQ|0", "10kHz"},
        {"|PATCH_MAS_LIM_THRESHOLD|0", "40"},
};

// The assignment keys carry a two-part index, such as 1:0 for the slider, while tempo and sequence
// number leave it empty.
const nuv::gallery::Samples commonSamples {
        {"|PATCH_ETC_TEMPO|0", "120"},
        {"|PATCH_ETC_PHRASE_SEQ_NUMBER|0", "5"},
        {"0:0|PATCH_ETC_KNOB_ASSIGNABLE_PARAM|0", "CC74:Cutoff"},
        {"1:0|PATCH_ETC_SLIDER_ASSIGNABLE_PARAM|0", "CC64:Hold 1"},
        {"0:0|PATCH_ETC_PEDAL_PEDAL_ASSIGNABLE_PARAM|0", "Tempo"},
};

} // namespace

GALLERY_PAGE("patch-system", "stage setting's system effects: chorus, delay, reverb, resonance",
             PS::PATCH, patchPage<PatchSystemEffectWidget>({1010, 700}), systemSamples);
// The empty braces make a default QSize, which is -1 by -1, so expandedTo() changes nothing and
// the page keeps its size hint.
GALLERY_PAGE("patch-master", "stage setting's master effects: compressor and EQ", PS::PATCH,
             patchPage<PatchMasterEffectWidget>({}), masterSamples);
GALLERY_PAGE("patch-common", "stage setting's common unit with the thirteen assignment editors",
             PS::PATCH, patchPage<PatchCommonUnitWidget>({1300, 1150}), commonSamples);
