/*
 * Binds the generic envelope editors to the SPLIT parameter set and declares the page that holds
 * them. The four envelope classes only answer the base class's questions: which parameter ids
 * carry levels and rates, how far values are shifted, and how many steps there are.
 * SplitEditorWidget keeps a pointer to each of these editors and one to the wave split editor, and
 * has a button slot for each. The ids count within the category the same class returns, so the two
 * have to be changed together.
 */
#pragma once

#include "EditorWidgetBase.h"
#include "EnvelopeEditorWidget.h"
#include "PitchEnvelopeEditorWidget.h"

class Ui_SplitEditorWidget;

namespace nuv::velk::gui {

class WaveSplitEditorWidget;

// The three looped editors use neighbouring ids: KFF has 43 and 44, TVF 45 and 46, TVA 47 and 48,
// with loop controls at 40, 41 and 42. The ids run KFF, TVF, TVA, which is not the order of the
// classes here, so take care when copying numbers from one class to the next.
class SplitKffEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }
    QString envelopeTitle() const override { return "SplitKffEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 43; }
    // KFF levels use a shift of 6 where TVA and TVF use 7; the rates of all three are unshifted.
    unsigned int levelShift() const override { return 6; }
    unsigned int ratePsId() const override { return 44; }
    unsigned int rateShift() const override { return 0; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 40; }
    // Four envelopes of seven steps each is the shape shared by KFF, TVA and TVF.
    unsigned int envelopeCount() const override { return 4; }
    unsigned int stepCount() const override { return 7; }
};

class SplitTvaEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }
    QString envelopeTitle() const override { return "SplitTvaEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 47; }
    unsigned int levelShift() const override { return 7; }
    unsigned int ratePsId() const override { return 48; }
    unsigned int rateShift() const override { return 0; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 42; }
    unsigned int envelopeCount() const override { return 4; }
    unsigned int stepCount() const override { return 7; }
};

class SplitTvfEnvelopeEditorWidget : public EnvelopeEditorWidget
{
    Q_OBJECT
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }
    QString envelopeTitle() const override { return "SplitTvfEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 45; }
    unsigned int levelShift() const override { return 7; }
    unsigned int ratePsId() const override { return 46; }
    unsigned int rateShift() const override { return 0; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 41; }
    unsigned int envelopeCount() const override { return 4; }
    unsigned int stepCount() const override { return 7; }
};

// Builds on the pitch variant of the editor, so it gives only ids, title, category and a step
// count of 3. Shifts, rate maximum, loop control and envelope count are not overridden here,
// unlike in the three classes above.
class SplitPitchEnvelopeEditorWidget : public PitchEnvelopeEditorWidget
{
    Q_OBJECT
public:
    using PitchEnvelopeEditorWidget::PitchEnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }
    QString envelopeTitle() const override { return "SplitPitchEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 3; }
    unsigned int ratePsId() const override { return 4; }
    unsigned int stepCount() const override { return 3; }
};

// Developer page of one split: DCO, KFF, TVF, Amp and TVA values, with the wave splits and
// the four envelopes in windows of their own.
class SplitEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit SplitEditorWidget(QWidget *parent = nullptr);
    ~SplitEditorWidget() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }

    // The form type is only forward declared in this header, so a caller that looks inside the
    // returned form has to include the generated ui header itself.
    Ui_SplitEditorWidget *form() const { return ui; }
    WaveSplitEditorWidget *waveSplitEditor() const { return m_waveSplitEditor; }
    SplitKffEnvelopeEditorWidget *kffEnvelopeEditor() const { return m_kffEditor; }
    SplitTvaEnvelopeEditorWidget *tvaEnvelopeEditor() const { return m_tvaEditor; }
    SplitTvfEnvelopeEditorWidget *tvfEnvelopeEditor() const { return m_tvfEditor; }
    SplitPitchEnvelopeEditorWidget *pitchEnvelopeEditor() const { return m_pitchEditor; }

public Q_SLOTS:
    // These names follow the pattern on_<object>_<signal> that Qt matches by text when it connects
    // slots by name. Renaming a button or a slot on one side alone still compiles but loses such a
    // connection.
    void on_waveSplitButton_clicked();
    void on_kffEnvButton_clicked();
    void on_tvaEnvButton_clicked();
    void on_tvfEnvButton_clicked();
    void on_dcoPitchEnvButton_clicked();
    void enableWaveSplitButton();

private:
    Ui_SplitEditorWidget *ui;
    WaveSplitEditorWidget *m_waveSplitEditor;
    SplitKffEnvelopeEditorWidget *m_kffEditor;
    SplitTvaEnvelopeEditorWidget *m_tvaEditor;
    SplitTvfEnvelopeEditorWidget *m_tvfEditor;
    SplitPitchEnvelopeEditorWidget *m_pitchEditor;
};

} // namespace nuv::velk::gui
