#include "EditorWidgetBase.h"
#include "UndoBuffer.h"

// Operations on the synchronisation buttons; they need the illuminated switch button,
// which is not in this build yet.

namespace nuv::velk::gui {

QList<PartsSyncButton *> EditorWidgetBase::syncButtons() const
{
    return {};
}

void EditorWidgetBase::setAllSyncButtonState(bool) { }

void SynchronizerUndoBufferItem::assignToCurrent(bool) const { }

} // namespace nuv::velk::gui
