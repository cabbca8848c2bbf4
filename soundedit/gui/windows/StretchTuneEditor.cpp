/*
 * Binds an editor form to the StretchTune category and gives it a StretchTuneEditorWidget as
 * content.
 */
#include "StretchTuneEditor.h"

#include "StretchTuneEditorWidget.h"

namespace nuv::velk::gui {

StretchTuneEditor::StretchTuneEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::STRETCHTUNE, parent)
{
    setWidget(new StretchTuneEditorWidget(this));
}

StretchTuneEditor::~StretchTuneEditor() = default;

} // namespace nuv::velk::gui
