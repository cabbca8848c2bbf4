#pragma once

#include "EnvelopeEditorWidget.h"

class Ui_DrumEditorWidget;

namespace nuv::velk::gui {

// The three-step pitch envelope of one drum key; its rows follow instBlock.
class DrumPitchEnvelopeEditorWidget : public EnvelopeEditorWidget
{
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;

    nuv::lodge::sysex::PS::Category category() const override;
    QString envelopeTitle() const override { return QStringLiteral("DrumPitchEnvelopeEditor"); }
    unsigned int levelPsId() const override { return 16; }
    unsigned int ratePsId() const override { return 17; }
    unsigned int loopEnvelopeControlPsId() const override { return 255; }
    unsigned int stepCount() const override { return 3; }
    bool centerLineVisible() const override { return true; }
    QStringList stepNames() const override;
    unsigned int releaseStepIndex() const override { return 255; }
};

// Developer page of a drum set: the instrument of the key chosen in "Edit Target" and the
// set's two LFOs.
class DrumEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit DrumEditorWidget(QWidget *parent = nullptr);
    ~DrumEditorWidget() override;

    void initialize() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setupForPublish() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual void reloadListItems_Inst();

    Ui_DrumEditorWidget *form() const { return ui; }
    DrumPitchEnvelopeEditorWidget *pitchEnvelopeEditor() const { return m_pitchEnvelope; }
    // The instrument controls that follow the key, in switching order.
    QList<EditorPartsMixin *> instrumentParts() const;

private Q_SLOTS:
    void changeInstBlock(int bn);
    void copyCurrentInstBlock();
    void pasteCurrentInstBlock();
    void on_pitchEnvButton_clicked();

private:
    Ui_DrumEditorWidget *ui;
    DrumPitchEnvelopeEditorWidget *m_pitchEnvelope;
};

} // namespace nuv::velk::gui
