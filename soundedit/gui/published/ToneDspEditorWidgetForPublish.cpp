/*
 * Lets the base class build the DSP page, then hides and resizes parts of the finished form.
 */
#include "ToneDspEditorWidgetForPublish.h"

#include "ui_DspEditorWidget.h"

namespace nuv::velk::gui {

unsigned int ToneDspEditorWidgetForPublish::parameter7Elems() const { return 12; }

void ToneDspEditorWidgetForPublish::initialize()
{
    ToneDspEditorWidget::initialize();
    form()->groupBox16bit->hide();
    form()->groupBox7bit->setTitle(QString());
    // Measured after the title is emptied, so that no title text counts.
    const int height = form()->groupBox7bit->minimumSizeHint().height();
    form()->groupBox7bit->setMinimumHeight(height);
    form()->groupBox7bit->setMaximumHeight(height);
    form()->enableButton->hide();
}

} // namespace nuv::velk::gui
