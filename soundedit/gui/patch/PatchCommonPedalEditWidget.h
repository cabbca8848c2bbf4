#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchCommonPedalEditWidget;

namespace nuv::velk::gui {

class PatchCommonUnitWidget;

// The two assignments of one pedal of a stage setting, its on and off rates and, where the
// model has it, its mode.
class PatchCommonPedalEditWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PatchCommonPedalEditWidget(PatchCommonUnitWidget *owner, int pedalIndex);
    ~PatchCommonPedalEditWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    void changeParameterEdit();
    int assignId() const { return m_assignId; }
    int pedalIndex() const { return m_pedalIndex; }
    Ui_PatchCommonPedalEditWidget *form() const { return ui; }

public Q_SLOTS:
    void setAssignId(int id);

private:
    Ui_PatchCommonPedalEditWidget *ui;
    int m_pedalIndex;
    int m_assignId = 0;
};

} // namespace nuv::velk::gui
