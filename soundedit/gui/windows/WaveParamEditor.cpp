/*
 * Ties the shared editor window to the WAVEPARAM category and gives it that category's widget.
 */
#include "WaveParamEditor.h"

#include "WaveParamEditorWidget.h"

namespace nuv::velk::gui {

WaveParamEditor::WaveParamEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::WAVEPARAM, parent)
{
    setWidget(new WaveParamEditorWidget(this));
}

WaveParamEditor::~WaveParamEditor() = default;

} // namespace nuv::velk::gui
