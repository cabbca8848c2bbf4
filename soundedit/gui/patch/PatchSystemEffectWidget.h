#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchSystemEffectWidget;

namespace nuv::velk::gui {

// The System tab of a stage setting: chorus, delay, reverb, the resonance sends and the
// damper noise. A change of chorus or reverb type also writes that effect's preset values
// into its dials, stored but not sent, and undoes as one step with them.
class PatchSystemEffectWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchSystemEffectWidget(QWidget *parent = nullptr);
    ~PatchSystemEffectWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    QList<EditorPartsMixin *> getLinkagePartsListForUndo(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    Ui_PatchSystemEffectWidget *form() const { return ui; }

private:
    QList<EditorPartsMixin *> chorusPresetParts() const;
    QList<EditorPartsMixin *> reverbPresetParts() const;

    Ui_PatchSystemEffectWidget *ui;
};

} // namespace nuv::velk::gui
