/*
 * Ties the shared editor window to the WYMELODY category and gives it that category's widget.
 */
#include "WYMelodyEditor.h"

#include "WYMelodyEditorWidget.h"

namespace nuv::velk::gui {

WYMelodyEditor::WYMelodyEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::WYMELODY, parent)
{
    setWidget(new WYMelodyEditorWidget(this));
}

WYMelodyEditor::~WYMelodyEditor() = default;

} // namespace nuv::velk::gui
