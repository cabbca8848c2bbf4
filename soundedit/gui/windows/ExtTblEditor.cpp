/*
 * Binds an editor form to the ExtTbl category and gives it an ExtTblEditorWidget as content.
 */
#include "ExtTblEditor.h"

#include "ExtTblEditorWidget.h"

namespace nuv::velk::gui {

ExtTblEditor::ExtTblEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::EXTTBL, parent)
{
    setWidget(new ExtTblEditorWidget(this));
}

ExtTblEditor::~ExtTblEditor() = default;

} // namespace nuv::velk::gui
