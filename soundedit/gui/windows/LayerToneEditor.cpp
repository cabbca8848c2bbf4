/*
 * Binds an editor form to the LayerTone category and gives it a LayerToneEditorWidget as content.
 */
#include "LayerToneEditor.h"

#include "LayerToneEditorWidget.h"

namespace nuv::velk::gui {

LayerToneEditor::LayerToneEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::LAYERTONE, parent)
{
    setWidget(new LayerToneEditorWidget(this));
}

LayerToneEditor::~LayerToneEditor() = default;

} // namespace nuv::velk::gui
