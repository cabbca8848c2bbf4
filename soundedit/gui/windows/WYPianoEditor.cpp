/*
 * Ties the shared editor window to the WYPIANO category and gives it that category's widget.
 */
#include "WYPianoEditor.h"

#include "WYPianoEditorWidget.h"

namespace nuv::velk::gui {

WYPianoEditor::WYPianoEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::WYPIANO, parent)
{
    setWidget(new WYPianoEditorWidget(this));
}

WYPianoEditor::~WYPianoEditor() = default;

} // namespace nuv::velk::gui
