/*
 * Binds an editor form to the Inst category and gives it an InstEditorWidget as content.
 */
#include "InstEditor.h"

#include "InstEditorWidget.h"

namespace nuv::velk::gui {

InstEditor::InstEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::INST, parent)
{
    setWidget(new InstEditorWidget(this));
}

InstEditor::~InstEditor() = default;

} // namespace nuv::velk::gui
