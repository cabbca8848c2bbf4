/*
 * Neutralises a held control change in the zones when a controller's target is replaced. The page
 * overload looks up the container and the part's key, then hands over the part's last value; the
 * other overload decodes that text to a target number and asks the keyboard, zone by zone, whether
 * the controller is enabled there.
 */
#include "PatchCommonControllerFunction.h"

#include "EditorPartsMixin.h"
#include "EditorWidgetBase.h"

#include "KeyboardCommunicatorVelk.h"
#include "PsDataContainer.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

void PatchCommonControllerFunction::resetByPrevTarget(EditorWidgetBase *page,
                                                      EditorPartsMixin *part, unsigned int enableId)
{
    const nuv::velk::data::PsDataContainer *container = page->psData();
    if (!container)
        return;
    resetByPrevTarget(container, EditorPartsMixin::psKeyOf(part->asWidget(), container),
                      part->lastValue(), enableId);
}

void PatchCommonControllerFunction::resetByPrevTarget(
        const nuv::velk::data::PsDataContainer *container, const QString &key,
        const QString &previous, unsigned int enableId)
{
    // Targets count the control changes from 1; target 0 is none.
    const unsigned int target = container->stringToPsValue(previous, key);
    switch (target) {
    case 2: // modulation
    case 12: // expression
    case 65: // hold
    case 67: // sostenuto
    case 68: // soft
        break;
    default:
        return;
    }
    auto *comm = nuv::velk::data::PsDataContainer::keyComm();
    for (unsigned short zone = 0; zone < 4; ++zone) {
        bool ok = false;
        const unsigned int enabled = comm->receiveParameter(
                PS::PATCH, quint16(enableId), 0, 0, QVector<unsigned short> {zone}, PS::Work, &ok);
        // A failed read ends the walk, so the remaining zones get no reset.
        if (!ok)
            return;
        // Undoes the count from 1: target 65 becomes control change 64, hold.
        if (enabled == 1)
            comm->resetCc(zone, int(target) - 1);
    }
}

} // namespace nuv::velk::gui
