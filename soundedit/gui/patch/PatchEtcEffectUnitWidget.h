#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchEtcEffectUnitWidget;

namespace nuv::velk::gui {

// Reverb, chorus, DSP and master EQ of a stage setting. Only the reverb type is bound.
// The DSP line and number are set from outside without reaching the keyboard; the DSP
// number is the current index of the hidden `dspSetup` (0 the tone's own DSP, n the user
// DSP n - 1), and the select button names it.
class PatchEtcEffectUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchEtcEffectUnitWidget(QWidget *parent);
    ~PatchEtcEffectUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui_PatchEtcEffectUnitWidget *getUi() const { return ui; }

Q_SIGNALS:
    void dspSelectRequired();

public Q_SLOTS:
    void onSentPsData(nuv::lodge::sysex::PS::Category category, uint id,
                      nuv::lodge::sysex::BlockNumber block, uint index);
    void setDspNumberWithoutSend(int number);
    void setDspLineWithoutSend(bool on);

private Q_SLOTS:
    void onDspSelectClicked();
    void updateDspSelectorButtonText();

private:
    Ui_PatchEtcEffectUnitWidget *ui;
};

} // namespace nuv::velk::gui
