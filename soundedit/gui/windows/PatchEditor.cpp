/*
 * Binds an editor form to the Patch category and gives it a PatchEditorWidget as content.
 */
#include "PatchEditor.h"

#include "PatchEditorWidget.h"

namespace nuv::velk::gui {

PatchEditor::PatchEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::PATCH, parent)
{
    setWidget(new PatchEditorWidget(this));
}

PatchEditor::~PatchEditor() = default;

} // namespace nuv::velk::gui
