/*
 * Binds an editor form to the Piano category and gives it a PianoEditorWidget as content.
 */
#include "PianoEditor.h"

#include "PianoEditorWidget.h"

namespace nuv::velk::gui {

PianoEditor::PianoEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::PIANO, parent)
{
    setWidget(new PianoEditorWidget(this));
}

PianoEditor::~PianoEditor() = default;

} // namespace nuv::velk::gui
