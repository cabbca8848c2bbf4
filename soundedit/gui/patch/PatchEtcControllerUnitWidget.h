#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchEtcControllerUnitWidget;

namespace nuv::velk::gui {

// The targets of the four knobs of a stage setting, beside a pedal assignment and the
// touch settings that no parameter backs here.
class PatchEtcControllerUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchEtcControllerUnitWidget(QWidget *parent);
    ~PatchEtcControllerUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui_PatchEtcControllerUnitWidget *getUi() const { return ui; }

private:
    Ui_PatchEtcControllerUnitWidget *ui;
};

} // namespace nuv::velk::gui
