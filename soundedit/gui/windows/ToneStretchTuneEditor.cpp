/*
 * Binds an editor form to the ToneStretchTune category and gives it a ToneStretchTuneEditorWidget
 * as content.
 */
#include "ToneStretchTuneEditor.h"

#include "ToneStretchTuneEditorWidget.h"

namespace nuv::velk::gui {

ToneStretchTuneEditor::ToneStretchTuneEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::TONESTRETCHTUNE, parent)
{
    setWidget(new ToneStretchTuneEditorWidget(this));
}

ToneStretchTuneEditor::~ToneStretchTuneEditor() = default;

} // namespace nuv::velk::gui
