/*
 * Declares the page that edits one tone and the eight step-envelope editors that go with it. Two
 * macros stamp out the envelope classes, which share one base and differ in title, parameter ids,
 * step count and, for pitch, step names. The page keeps those editors in a list, holds a pointer
 * to the lower panel, and offers private slots for its buttons and for data changes. Timbre type
 * changes reach it through two public slots that take the type as text.
 */
#pragma once

#include "EnvelopeEditorWidget.h"

// Declared outside the namespace because the form class is a global one. The page holds only a
// pointer to it, so users of this header need not include the form.
class Ui_ToneEditorWidget;

namespace nuv::velk::gui {

class DataNameLineEdit;
class PsLookupComboBox;
class ToneEditorWidgetSub;

// What the tone page's eight step-envelope editors share.
class ToneEnvelopeEditorBase : public EnvelopeEditorWidget
{
public:
    using EnvelopeEditorWidget::EnvelopeEditorWidget;
    // Neither macro overrides this or the two methods below, so the eight editors share one
    // category, one loop control id and the centre line.
    nuv::lodge::sysex::PS::Category category() const override;
    unsigned int loopEnvelopeControlPsId() const override { return 255; }
    bool centerLineVisible() const override { return true; }
};

// Seven steps, the base's names and release step.
#define BRIMLET_TONE_ENVELOPE(Class, title, level, rate)                                           \
    class Class : public ToneEnvelopeEditorBase                                                    \
    {                                                                                              \
    public:                                                                                        \
        using ToneEnvelopeEditorBase::ToneEnvelopeEditorBase;                                      \
        QString envelopeTitle() const override { return QStringLiteral(title); }                   \
        unsigned int levelPsId() const override { return level; }                                  \
        unsigned int ratePsId() const override { return rate; }                                    \
        unsigned int stepCount() const override { return 7; }                                      \
    };
// Three steps, no sustain gap.
#define BRIMLET_TONE_PITCH_ENVELOPE(Class, title, level, rate)                                     \
    class Class : public ToneEnvelopeEditorBase                                                    \
    {                                                                                              \
    public:                                                                                        \
        using ToneEnvelopeEditorBase::ToneEnvelopeEditorBase;                                      \
        QString envelopeTitle() const override { return QStringLiteral(title); }                   \
        unsigned int levelPsId() const override { return level; }                                  \
        unsigned int ratePsId() const override { return rate; }                                    \
        unsigned int stepCount() const override { return 3; }                                      \
        QStringList stepNames() const override                                                     \
        {                                                                                          \
            return {QStringLiteral("Initial"), QStringLiteral("Attack"), QStringLiteral("Release")}; \
        }                                                                                          \
        unsigned int releaseStepIndex() const override { return 255; }                             \
    };

// The two numbers are the tone's level and rate parameter ids. Each key-off id is its key-on
// counterpart plus 18: KFF 10 and 11 become 28 and 29, pitch 6 and 7 become 24 and 25. A wrong
// number still compiles and binds the editor to another parameter.
BRIMLET_TONE_ENVELOPE(ToneKffEnvelopeEditorWidget, "ToneKffEnvelopeEditor", 10, 11)
BRIMLET_TONE_ENVELOPE(ToneTvaEnvelopeEditorWidget, "ToneTvaEnvelopeEditor", 17, 18)
BRIMLET_TONE_ENVELOPE(ToneTvfEnvelopeEditorWidget, "ToneTvfEnvelopeEditor", 15, 16)
BRIMLET_TONE_PITCH_ENVELOPE(TonePitchEnvelopeEditorWidget, "TonePitchEnvelopeEditor", 6, 7)
BRIMLET_TONE_ENVELOPE(ToneKeyOffKffEnvelopeEditorWidget, "ToneKeyOffKffEnvelopeEditor", 28, 29)
BRIMLET_TONE_ENVELOPE(ToneKeyOffTvaEnvelopeEditorWidget, "ToneKeyOffTvaEnvelopeEditor", 35, 36)
BRIMLET_TONE_ENVELOPE(ToneKeyOffTvfEnvelopeEditorWidget, "ToneKeyOffTvfEnvelopeEditor", 33, 34)
BRIMLET_TONE_PITCH_ENVELOPE(ToneKeyOffPitchEnvelopeEditorWidget, "ToneKeyOffPitchEnvelopeEditor",
                            24, 25)

#undef BRIMLET_TONE_ENVELOPE
#undef BRIMLET_TONE_PITCH_ENVELOPE

// Developer page of a tone: develop parameters, eight envelope windows, timbre lists,
// the sync part and the echo of every sent value to the Work tone; the lower panel holds
// the rest.
class ToneEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ToneEditorWidget(QWidget *parent = nullptr);
    ~ToneEditorWidget() override;

    // Deliberately empty: calling it on this page does nothing.
    void convOutPsData() override { }
    void initialize() override;
    void reload() override;
    void setPsData(nuv::velk::data::PsDataContainer *container) override;
    void setupForPublish() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override;

    DataNameLineEdit *nameLineEdit() const;
    Ui_ToneEditorWidget *form() const { return ui; }
    // Null until the panel has been assigned, because the member starts as nullptr.
    ToneEditorWidgetSub *lowerPanel() const { return m_lowerPanel; }
    // Key-on KFF, TVA, TVF, pitch, then the key-off four in the same order.
    QList<EnvelopeEditorWidget *> envelopeEditors() const { return m_envelopes; }

Q_SIGNALS:
    void dspLineSelectChanged(bool);
    void parameterChanged(unsigned int psId, QString value);

public Q_SLOTS:
    // The type arrives as text, not as the numeric value kept in TimbreTypeInfo.
    virtual void reloadKeyOnTimbreNumberWidget(QString type);
    virtual void reloadKeyOffTimbreNumberWidget(QString type);

private Q_SLOTS:
    void saveSyncPart(int index);
    int loadSyncPart();
    // Takes the same four arguments as the PsDataContainer::changed overload that DspEditorWidget
    // connects to. The parameter types must stay in step with that signal.
    void onPsDataChanged(nuv::lodge::sysex::PS::Category category, unsigned int id,
                         nuv::lodge::sysex::BlockNumber block, unsigned int index);
    // The names follow Qt's on_object_signal pattern, which connectSlotsByName matches at run
    // time. Renaming a button in the form or a slot here drops the connection without a compile
    // error.
    void on_kffEnvButton_clicked();
    void on_tvfEnvButton_clicked();
    void on_tvaEnvButton_clicked();
    void on_pitchEnvButton_clicked();
    void on_keyOffKffEnvButton_clicked();
    void on_keyOffTvfEnvButton_clicked();
    void on_keyOffTvaEnvButton_clicked();
    void on_keyOffPitchEnvButton_clicked();
    // Has the same parameter list as onPsDataChanged, so one signal can drive both.
    void syncDataToWork(nuv::lodge::sysex::PS::Category category, unsigned int psId,
                        nuv::lodge::sysex::BlockNumber block, unsigned int index);

private:
    // Takes the number's parameter id and its combo box, so that one body can serve both the
    // key-on and the key-off side.
    void reloadTimbreNumberWidget(unsigned int numberId, PsLookupComboBox *number,
                                  const QString &type);
    // Takes the editor and its button as a pair, so that one body can serve the eight envelope
    // buttons.
    void openEnvelope(EnvelopeEditorWidget *editor, QWidget *button);

    // Has no initializer here, unlike m_lowerPanel, so the constructor must set it before form()
    // is called.
    Ui_ToneEditorWidget *ui;
    // Positions matter: index 1 is TVA and index 2 is TVF, while the button slots above are
    // declared with TVF before TVA. Take the index from the list order, not from the slot order.
    QList<EnvelopeEditorWidget *> m_envelopes;
    ToneEditorWidgetSub *m_lowerPanel = nullptr;
};

} // namespace nuv::velk::gui
