/*
 * Swaps one string-based signal connection between two containers, either of which may be null.
 */
#include "EnvelopeContainerLink.h"

#include "PsDataContainer.h"

namespace nuv::velk::gui {

void moveChangeConnection(QObject *page, const char *slot, data::PsDataContainer *from,
                          data::PsDataContainer *to)
{
    static const char *const signal =
            SIGNAL(changed(nuv::lodge::sysex::PS::Category,uint,nuv::lodge::sysex::BlockNumber,uint));
    // Equal containers change nothing, not even to make a first connection.
    if (from == to)
        return;
    if (from)
        QObject::disconnect(from, signal, page, slot);
    if (to)
        QObject::connect(to, signal, page, slot);
}

} // namespace nuv::velk::gui
