#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchMasterEffectWidget;

namespace nuv::velk::gui {

// The Master tab of a stage setting: the compressor and the four-band equaliser. The
// frequency lists follow the keyboard model current when the lists are rebuilt.
class PatchMasterEffectWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchMasterEffectWidget(QWidget *parent = nullptr);
    ~PatchMasterEffectWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    Ui_PatchMasterEffectWidget *form() const { return ui; }

private:
    Ui_PatchMasterEffectWidget *ui;
};

} // namespace nuv::velk::gui
