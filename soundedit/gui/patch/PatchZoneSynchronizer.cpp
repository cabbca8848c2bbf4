/*
 * Decides which zones a synchronised change has to leave out, from the part that changed and the
 * block of the part that would follow it. The member isSkip settles the resonance return level by
 * asking the zone unit on the owning page and hands other parameters to the static isSkip, which
 * derives the tone category from the text the source shows. False means the change may pass, and
 * it is also the answer when an object, the block or the keyboard model is missing.
 */
#include "PatchZoneSynchronizer.h"

#include "AreaSwitchInfo.h"
#include "EditorPartsMixin.h"
#include "KeyboardInfo.h"
#include "PatchZoneUnitWidget.h"
#include "PatchZoneWidget.h"
#include "PsDataContainer.h"

#include <QWidget>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using lodge::data::KeyboardInfo;
using lodge::data::ToneAreaSwitchInfo;

namespace {
constexpr unsigned int ToneNumId = 228;
constexpr unsigned int ResonanceReturnLevelId = 233;
} // namespace

PatchZoneSynchronizer::PatchZoneSynchronizer(data::PsDataContainer *container, QObject *owner)
    : PartsSynchronizer(container, owner)
    , m_container(container)
    , m_owner(owner)
{ }

bool PatchZoneSynchronizer::isSkip(EditorPartsMixin *source, EditorPartsMixin *target)
{
    if (!source || !target)
        return false;
    if (EditorPartsMixin::psIdOf(source->asWidget()) == ResonanceReturnLevelId) {
        // The cast yields null when the owner is not a zone page, and the return level is then not
        // held back.
        auto *page = qobject_cast<PatchZoneWidget *>(m_owner);
        const EditorPartsMixin::Block block = target->getPsBlock();
        if (!page || block.isEmpty())
            return false;
        PatchZoneUnitWidget *unit = page->zoneUnit(block.first());
        return unit && !unit->isResonanceReturnVisible();
    }
    return isSkip(m_container, source, target);
}

bool PatchZoneSynchronizer::isSkip(data::PsDataContainer *container, EditorPartsMixin *source,
                                   EditorPartsMixin *target)
{
    if (!container || !source || !target || !KeyboardInfo::sm_nowKeyboard)
        return false;
    QWidget *widget = source->asWidget();
    if (EditorPartsMixin::psIdOf(widget) != ToneNumId)
        return false;
    const EditorPartsMixin::Block block = target->getPsBlock();
    if (block.isEmpty())
        return false;
    const unsigned int zone = block.first();
    const unsigned int tone = container->stringToPsValue(
            source->getWidgetValueAsString(), EditorPartsMixin::psKeyOf(widget, container));
    PS::Category timbre = PS::MELODY;
    bool preset = true;
    unsigned int area = 0;
    ToneAreaSwitchInfo::toneNumToMemTypeAndArea(tone, &timbre, &preset, &area);
    // Zones count from 0 here: a drum tone may follow into zone 0 alone, a hex-layer tone into
    // zones 0 and 1.
    if (timbre == PS::DRUM)
        return zone >= 1 && zone <= 3;
    if (timbre == PS::LAYERTONE)
        return zone == 2 || zone == 3;
    return false;
}

} // namespace nuv::velk::gui
