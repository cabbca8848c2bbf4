/*
 * Describes three envelopes to the common level/time editor through small overrides: which
 * parameters hold the levels and times, how many steps there are and what they are called. The
 * drawing and editing are left to the base class.
 */
#pragma once

#include "LevelTimeEnvelopeEditorWidget.h"

namespace nuv::velk::gui {

// The three level/time envelopes of one hex-layer oscillator; the block is the oscillator.
class LayerTonePitchEnvelopeEditorWidget : public LevelTimeEnvelopeEditorWidget
{
    Q_OBJECT
public:
    using LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override;
    QString envelopeTitle() const override;
    // Ids 20 and 21 are the ones LayerToneOscUnitWidget binds to its pitch envelope controls, so
    // both editors work on the same data.
    unsigned int levelPsId() const override { return 20; }
    unsigned int timePsId() const override { return 21; }
    // Must match the number of names from stepNames().
    unsigned int stepCount() const override { return 4; }
    bool centerLineVisible() const override { return true; }
    QStringList stepNames() const override;
    // Counted from 0, so 3 is the last of the four steps, "Release".
    unsigned int releaseStepIndex() const override { return 3; }
};

class LayerToneFilterEnvelopeEditorWidget : public LevelTimeEnvelopeEditorWidget
{
    Q_OBJECT
public:
    using LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override;
    QString envelopeTitle() const override;
    // The same ids as the filter envelope controls of LayerToneOscUnitWidget.
    unsigned int levelPsId() const override { return 30; }
    unsigned int timePsId() const override { return 31; }
    unsigned int stepCount() const override { return 7; }
    QStringList stepNames() const override;
};

class LayerToneAmpEnvelopeEditorWidget : public LevelTimeEnvelopeEditorWidget
{
    Q_OBJECT
public:
    using LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget;
    nuv::lodge::sysex::PS::Category category() const override;
    QString envelopeTitle() const override;
    // The same ids as that widget's amp envelope controls.
    unsigned int levelPsId() const override { return 37; }
    unsigned int timePsId() const override { return 38; }
    unsigned int stepCount() const override { return 7; }
    QStringList stepNames() const override;
};

} // namespace nuv::velk::gui
