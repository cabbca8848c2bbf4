/*
 * Declares the editor page for INST values and the four envelope editors it holds. The envelope
 * classes add no drawing or editing code of their own: they override getters for parameter ids,
 * bit shifts, a rate limit and a step count, and the inherited editors supply the rest. The page
 * exposes its editors and its form through plain accessors and has one click slot per envelope.
 * The page and the envelope classes all answer INST as their category, so the bare ids here have
 * to be read as INST ids.
 */
#pragma once

#include "EditorWidgetBase.h"
#include "EnvelopeEditorWidget.h"
#include "PitchEnvelopeEditorWidget.h"

class Ui_InstEditorWidget;

namespace nuv::velk::gui {

// Level, rate and loop control are ids 25, 26 and 22. The level shift is 6, where the TVA and TVF
// classes return 7, so this getter can't be folded into one shared value.
class InstKffEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::INST;
    }
    QString envelopeTitle() const override { return "InstKffEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 25; }
    unsigned int levelShift() const override { return 6; }
    unsigned int ratePsId() const override { return 26; }
    unsigned int rateShift() const override { return 0; }
    // 1023 is the largest ten-bit number, 2 to the power of 10 less 1.
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 22; }
    unsigned int stepCount() const override { return 7; }
};

// Declared second but last in id order: for KFF, TVF and TVA the levels are 25, 27 and 29 and the
// loop controls 22, 23 and 24. Counting on from the class above would therefore give the ids of
// TVF.
class InstTvaEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::INST;
    }
    QString envelopeTitle() const override { return "InstTvaEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 29; }
    unsigned int levelShift() const override { return 7; }
    unsigned int ratePsId() const override { return 30; }
    unsigned int rateShift() const override { return 0; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 24; }
    unsigned int stepCount() const override { return 7; }
};

class InstTvfEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::INST;
    }
    QString envelopeTitle() const override { return "InstTvfEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 27; }
    unsigned int levelShift() const override { return 7; }
    unsigned int ratePsId() const override { return 28; }
    unsigned int rateShift() const override { return 0; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 23; }
    unsigned int stepCount() const override { return 7; }
};

// Built on another base and overrides fewer getters: shifts, rate maximum and loop control are
// left to that base. It has three steps against seven in the other envelopes.
class InstPitchEnvelopeEditorWidget : public PitchEnvelopeEditorWidget
{
    Q_OBJECT
public:
    using PitchEnvelopeEditorWidget::PitchEnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::INST;
    }
    QString envelopeTitle() const override { return "InstPitchEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 4; }
    unsigned int ratePsId() const override { return 5; }
    unsigned int stepCount() const override { return 3; }
};

// Developer page of one drum instrument: its wave, DCO, KFF, TVF, Amp and TVA values, with
// the four envelopes in windows of their own.
class InstEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit InstEditorWidget(QWidget *parent = nullptr);
    ~InstEditorWidget() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::INST;
    }

    Ui_InstEditorWidget *form() const { return ui; }
    InstKffEnvelopeEditorWidget *kffEnvelopeEditor() const { return m_kffEditor; }
    InstTvaEnvelopeEditorWidget *tvaEnvelopeEditor() const { return m_tvaEditor; }
    InstTvfEnvelopeEditorWidget *tvfEnvelopeEditor() const { return m_tvfEditor; }
    InstPitchEnvelopeEditorWidget *pitchEnvelopeEditor() const { return m_pitchEditor; }

public Q_SLOTS:
    // These names follow Qt's on_object_signal pattern, which is matched by string at run time.
    // Renaming only the button or only the slot still compiles but breaks the match.
    void on_kffEnvButton_clicked();
    void on_tvfEnvButton_clicked();
    void on_pitchEnvButton_clicked();
    void on_tvaEnvButton_clicked();

private:
    // The class is only forward-declared here, so code that deletes or dereferences this pointer
    // must include the generated form header.
    Ui_InstEditorWidget *ui;
    InstKffEnvelopeEditorWidget *m_kffEditor;
    InstTvaEnvelopeEditorWidget *m_tvaEditor;
    InstTvfEnvelopeEditorWidget *m_tvfEditor;
    InstPitchEnvelopeEditorWidget *m_pitchEditor;
};

} // namespace nuv::velk::gui
