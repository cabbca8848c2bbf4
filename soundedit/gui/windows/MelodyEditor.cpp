/*
 * Binds an editor form to the Melody category and gives it a MelodyEditorWidget as content.
 */
#include "MelodyEditor.h"

#include "MelodyEditorWidget.h"

namespace nuv::velk::gui {

MelodyEditor::MelodyEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::MELODY, parent)
{
    setWidget(new MelodyEditorWidget(this));
}

MelodyEditor::~MelodyEditor() = default;

} // namespace nuv::velk::gui
