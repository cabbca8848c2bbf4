/*
 * Binds an editor form to the Spec category and gives it a SpecEditorWidget as content.
 */
#include "SpecEditor.h"

#include "SpecEditorWidget.h"

namespace nuv::velk::gui {

SpecEditor::SpecEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::SPEC, parent)
{
    setWidget(new SpecEditorWidget(this));
}

SpecEditor::~SpecEditor() = default;

} // namespace nuv::velk::gui
