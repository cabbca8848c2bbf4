#pragma once

#include "EditorWidgetBase.h"

class Ui_MixerMasterUnitWidget;

namespace nuv::velk::gui {

// The mixer's master strip: the patch's master pan and volume.
class MixerMasterUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit MixerMasterUnitWidget(QWidget *parent = nullptr);
    ~MixerMasterUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    Ui_MixerMasterUnitWidget *form() const { return ui; }

private:
    Ui_MixerMasterUnitWidget *ui;
};

} // namespace nuv::velk::gui
