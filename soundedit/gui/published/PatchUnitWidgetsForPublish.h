#pragma once

#include "PatchCommonUnitWidget.h"
#include "PatchMasterEffectWidget.h"
#include "PatchPartUnitWidget.h"
#include "PatchSystemEffectWidget.h"

#include <QPair>

namespace nuv::velk::gui {

// A part unit of the published stage-setting page: the tone is picked through a two-line
// button (area, name) and the selection dialog, and the part's changes are reported.
// Under any other page it is the plain part unit.
class PatchPartUnitWidgetForPublish : public PatchPartUnitWidget
{
    Q_OBJECT
public:
    PatchPartUnitWidgetForPublish(int part, PatchEditorWidget *owner);
    ~PatchPartUnitWidgetForPublish() override;

    void initialize() override;

    // Area text and data name of a tone number, as the selection dialog labels them.
    static QPair<QString, QString> toneNumToAreaAndNameText(unsigned int toneNumber);

Q_SIGNALS:
    void part1ToneSent();

public Q_SLOTS:
    void setPart1ToneAreaWithoutSend(int index);
    void onToneSelectClick();
    void onSelectTone(bool isPreset, nuv::lodge::sysex::PS::Category category, int area,
                      QString name);
    void onToneComboBoxIndexChanged(QString text);
    void onSentPsData(nuv::lodge::sysex::PS::Category category, uint id,
                      nuv::lodge::sysex::BlockNumber block, uint index);
    void onChangedPsData(nuv::lodge::sysex::PS::Category category, uint id,
                         nuv::lodge::sysex::BlockNumber block, uint index);
};

class PatchCommonUnitWidgetForPublish : public PatchCommonUnitWidget
{
    Q_OBJECT
public:
    using PatchCommonUnitWidget::PatchCommonUnitWidget;
    ~PatchCommonUnitWidgetForPublish() override;
};

class PatchSystemEffectWidgetForPublish : public PatchSystemEffectWidget
{
    Q_OBJECT
public:
    using PatchSystemEffectWidget::PatchSystemEffectWidget;
    ~PatchSystemEffectWidgetForPublish() override;
};

class PatchMasterEffectWidgetForPublish : public PatchMasterEffectWidget
{
    Q_OBJECT
public:
    using PatchMasterEffectWidget::PatchMasterEffectWidget;
    ~PatchMasterEffectWidgetForPublish() override;
};

} // namespace nuv::velk::gui
