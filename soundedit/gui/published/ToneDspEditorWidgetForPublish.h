#pragma once

#include "DspEditorWidget.h"

namespace nuv::velk::gui {

// The tone's DSP page as end users see it: twelve seven-bit units in an untitled group of
// fixed height, without the sixteen-bit coefficients or the enable switch.
class ToneDspEditorWidgetForPublish : public ToneDspEditorWidget
{
    Q_OBJECT
public:
    using ToneDspEditorWidget::ToneDspEditorWidget;

    void initialize() override;
    unsigned int parameter7Elems() const override;
};

} // namespace nuv::velk::gui
