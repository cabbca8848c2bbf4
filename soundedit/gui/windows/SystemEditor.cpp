/*
 * Binds an editor form to the System category and gives it a SystemEditorWidget as content.
 */
#include "SystemEditor.h"

#include "SystemEditorWidget.h"

namespace nuv::velk::gui {

SystemEditor::SystemEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::SYSTEM, parent)
{
    setWidget(new SystemEditorWidget(this));
}

SystemEditor::~SystemEditor() = default;

} // namespace nuv::velk::gui
