/*
 * Binds an editor form to the Resonator category and gives it a ResonatorEditorWidget as content.
 */
#include "ResonatorEditor.h"

#include "ResonatorEditorWidget.h"

namespace nuv::velk::gui {

ResonatorEditor::ResonatorEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::RESONATOR, parent)
{
    setWidget(new ResonatorEditorWidget(this));
}

ResonatorEditor::~ResonatorEditor() = default;

} // namespace nuv::velk::gui
