/*
 * Binds an editor form to the Drum category and gives it a DrumEditorWidget as content.
 */
#include "DrumEditor.h"

#include "DrumEditorWidget.h"

namespace nuv::velk::gui {

DrumEditor::DrumEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::DRUM, parent)
{
    setWidget(new DrumEditorWidget(this));
}

DrumEditor::~DrumEditor() = default;

} // namespace nuv::velk::gui
