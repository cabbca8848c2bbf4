/*
 * Translates between the area numbers the keyboard reports and the memory type and area an editor
 * page works with, and switches the performance area by MIDI. All traffic goes through one link
 * shared by every instance. A page's query reads the current number through that link, then hands
 * it to the subclass's own translation: performances map straight to user areas, settings have one
 * fixed work area, and tones need the current model to split presets from user tones. The tone
 * translations and the performance switch need a current keyboard model.
 */
#include "AreaSwitchInfo.h"

#include "DataCategory.h"
#include "KeyboardInfo.h"

#include <atomic>

namespace nuv::lodge::data {

namespace {

// Atomic, so the pointer can be exchanged and read on different threads. That covers the pointer
// alone: whoever installs a link must keep it alive while calls may still be using it.
std::atomic<AreaSwitchKeyboardLink *> s_link {nullptr};

// The first user tone in the TONE numbering.
constexpr unsigned FirstUserTone = 1170;

// The value is stored even when the read fails, so it counts only if this returns true.
bool readSpec(AreaSwitchKeyboardLink *link, unsigned short id, unsigned *value)
{
    bool ok = false;
    *value = link->receiveParameter(PS::SPEC, id, 0, 0, {}, PS::Work, &ok);
    return ok;
}

// Taking ints lets callers write sums such as 0xB0 + ch without narrowing casts; each is cut to
// its low byte.
QByteArray message(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b & 0xFF));
    return out;
}

} // namespace

AreaSwitchInfo::AreaSwitchInfo(QObject *parent)
    : QObject(parent)
{ }

void AreaSwitchInfo::setKeyboardLink(AreaSwitchKeyboardLink *link)
{
    s_link.store(link);
}

AreaSwitchKeyboardLink *AreaSwitchInfo::keyboardLink()
{
    return s_link.load();
}

int AreaSwitchInfo::getCurrentAreaFromKeyboard() const
{
    AreaSwitchKeyboardLink *link = keyboardLink();
    // A missing link and a failed read look the same to the caller. Area 0 is a valid answer, so
    // test for a negative value, not for zero.
    if (!link)
        return -1;
    bool ok = false;
    const unsigned value
            = link->receiveParameter(category(), ushort(psId()), 0, 0, psBlock(), PS::Work, &ok);
    return ok ? int(value) : -1;
}

bool AreaSwitchInfo::getCurrentMemTypeAndAreaFromKeyboard(PS::MemType *memType,
                                                          unsigned *area) const
{
    const int current = getCurrentAreaFromKeyboard();
    // On failure the two outputs are left as they were.
    if (current < 0)
        return false;
    getMemTypeAndAreaByPsArea(unsigned(current), memType, area);
    return true;
}

void PerformanceAreaSwitchInfo::getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                                          unsigned *area) const
{
    *memType = PS::User;
    *area = psArea;
}

// Leaves the base screen up, reads everything it needs, then sends the switch between two queued
// pauses. The area travels as one MIDI data byte, so it has to lie within 0 to 127.
int PerformanceAreaSwitchInfo::exeSpecialWay(unsigned area) const
{
    enum : unsigned short { PatchPcEnable = 48, BasicChannel = 53, AdditionalMidiRxFlag = 72 };

    AreaSwitchKeyboardLink *link = keyboardLink();
    if (!link || !link->goToBase())
        return 1;
    unsigned pcEnable = 0;
    unsigned basicChannel = 0;
    if (!readSpec(link, PatchPcEnable, &pcEnable) || !readSpec(link, BasicChannel, &basicChannel))
        return 1;
    // The low four bits are the channel, counted from 0: a value of 3 makes the control status
    // 0xB3 and the program change 0xC3.
    const int ch = int(basicChannel & 0x0F);

    const bool rxFlag = KeyboardInfo::sm_nowKeyboard->hasAdditionalMidiRxFlag();
    unsigned keptRxFlag = 0;
    // Read before it is cleared, so the old value can be put back at the end. A failed read
    // returns while the flag is still untouched.
    if (rxFlag) {
        if (!readSpec(link, AdditionalMidiRxFlag, &keptRxFlag))
            return 1;
        link->sendParameter(PS::SPEC, AdditionalMidiRxFlag, 0, 0, 0, {}, PS::Work);
    }

    link->registerWaitCommand(300, 3);
    const int control = 0xB0 + ch;
    if (pcEnable != 0) {
        // Controllers 99 and 98 choose a non-registered parameter, and 6 and 38 carry its value,
        // with the area in the low part. The closing 101 and 100 at 127 deselect it, so that later
        // data entry does not change it by accident.
        link->sendMidiMessage(message({control, 99, 36}));
        link->sendMidiMessage(message({control, 98, 0}));
        link->sendMidiMessage(message({control, 6, 64}));
        link->sendMidiMessage(message({control, 38, int(area)}));
        link->sendMidiMessage(message({control, 101, 127}));
        link->sendMidiMessage(message({control, 100, 127}));
    } else {
        // Bank select comes first, since it takes effect with the program change that follows; the
        // program number is the area.
        link->sendMidiMessage(message({control, 0, 112}));
        link->sendMidiMessage(message({control, 32, 0}));
        link->sendMidiMessage(message({0xC0 + ch, int(area)}));
    }
    link->registerWaitCommand(500, 3);

    // Restored after the second pause has been queued, so that the switch messages go out while
    // the flag is 0.
    if (rxFlag)
        link->sendParameter(PS::SPEC, AdditionalMidiRxFlag, keptRxFlag, 0, 0, {}, PS::Work);
    return 0;
}

void SettingAreaSwitchInfo::getMemTypeAndAreaByPsArea(unsigned, PS::MemType *memType,
                                                      unsigned *area) const
{
    *memType = PS::Work;
    *area = 0;
}

bool SettingAreaSwitchInfo::getCurrentMemTypeAndAreaFromKeyboard(PS::MemType *memType,
                                                                 unsigned *area) const
{
    // The answer is fixed, so this succeeds even without a link.
    getMemTypeAndAreaByPsArea(0, memType, area);
    return true;
}

unsigned ToneAreaSwitchInfo::listIndexToArea(unsigned index) const
{
    // The list position is relative to the page's category; the model turns it into a number in
    // the TONE numbering. m_category must be set before this is called.
    return unsigned(KeyboardInfo::sm_nowKeyboard->correspondingArea(
            DataCategory::fromPsId(m_category, 0), int(index), PS::TONE));
}

PS::Category ToneAreaSwitchInfo::getPageCategoryFromKeyboard() const
{
    AreaSwitchKeyboardLink *link = keyboardLink();
    // The timbre type is the index into the table: 2 gives DRUM and 5 LAYERTONE. Without a link,
    // after a failed read or above 5, the page has no category.
    const int timbre = link ? link->currentTimbre(unsigned(m_part)) : -1;
    static const PS::Category pages[]
            = {PS::MELODY, PS::MELODY, PS::DRUM, PS::MELODY, PS::MELODY, PS::LAYERTONE};
    return timbre >= 0 && timbre <= 5 ? pages[timbre] : PS::NO_CATEGORY;
}

void ToneAreaSwitchInfo::getMemTypeAndAreaByPsArea(unsigned psArea, PS::MemType *memType,
                                                   unsigned *area) const
{
    // The category is worked out along the way but not needed here; only the preset flag and the
    // area go on.
    PS::Category category = PS::NO_CATEGORY;
    bool isPreset = true;
    toneNumToMemTypeAndArea(psArea, &category, &isPreset, area);
    *memType = isPreset ? PS::Preset : PS::User;
}

void ToneAreaSwitchInfo::toneNumToMemTypeAndArea(unsigned toneNum, PS::Category *category,
                                                 bool *isPreset, unsigned *area)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    *category = model->toneAreaToTimbreCategory(int(toneNum));
    // The model counts presets and user tones of a kind in one run, while a user area starts again
    // at 0. With 880 presets, a user tone at timbre area 900 becomes area 20; tone 1169 is still a
    // preset and keeps its timbre area.
    int timbreArea = model->toneAreaToTimbreArea(int(toneNum));
    *isPreset = toneNum < FirstUserTone;
    if (!*isPreset) {
        // A number without a tone kind has no preset count to take off.
        if (const auto *kind
            = qobject_cast<const ToneDataCategory *>(DataCategory::fromPsId(*category, 0)))
            timbreArea -= kind->uiPresetDataCount();
    }
    *area = unsigned(timbreArea);
}

} // namespace nuv::lodge::data
