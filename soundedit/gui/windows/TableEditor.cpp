/*
 * Binds an editor form to the Table category and gives it a TableEditorWidget as content.
 */
#include "TableEditor.h"

#include "TableEditorWidget.h"

namespace nuv::velk::gui {

TableEditor::TableEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::TABLE, parent)
{
    setWidget(new TableEditorWidget(this));
}

TableEditor::~TableEditor() = default;

} // namespace nuv::velk::gui
