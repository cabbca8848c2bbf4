/*
 * Binds an editor form to the Split category and gives it a SplitEditorWidget as content.
 */
#include "SplitEditor.h"

#include "SplitEditorWidget.h"

namespace nuv::velk::gui {

SplitEditor::SplitEditor(QWidget *parent)
    : EditorFormBase(nuv::lodge::sysex::PS::SPLIT, parent)
{
    setWidget(new SplitEditorWidget(this));
}

SplitEditor::~SplitEditor() = default;

} // namespace nuv::velk::gui
