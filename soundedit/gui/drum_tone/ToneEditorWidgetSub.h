#pragma once

#include "EditorWidgetBase.h"

class Ui_ToneEditorWidgetSub;

namespace nuv::velk::gui {

class ToneDspEditorWidget;

// Lower panel of the developer tone page: sends, touch sensitivities, filters, KFF,
// portamento and the LFOs, with the tone's DSP editor in a window of its own.
class ToneEditorWidgetSub : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ToneEditorWidgetSub(QWidget *parent = nullptr);
    ~ToneEditorWidgetSub() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui_ToneEditorWidgetSub *form() const { return ui; }
    ToneDspEditorWidget *dspEditor() const { return m_dspEditor; }

private Q_SLOTS:
    void on_dspEditButton_clicked();

private:
    Ui_ToneEditorWidgetSub *ui;
    ToneDspEditorWidget *m_dspEditor;
};

} // namespace nuv::velk::gui
