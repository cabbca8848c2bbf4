/*
 * Binds an editor form to the Tone category and gives it a ToneEditorWidget as content.
 */
#include "ToneEditor.h"

#include "ToneEditorWidget.h"

namespace nuv::velk::gui {

ToneEditor::ToneEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::TONE, parent)
{
    setWidget(new ToneEditorWidget(this));
}

ToneEditor::~ToneEditor() = default;

} // namespace nuv::velk::gui
