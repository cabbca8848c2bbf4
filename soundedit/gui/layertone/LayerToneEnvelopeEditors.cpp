/*
 * Supplies the titles, step names and category that make the generic level/time envelope editor
 * serve the pitch, filter and amp envelopes of a layer tone oscillator. Filter and amp share one
 * list of seven names, while pitch has its own four.
 */
#include "LayerToneEnvelopeEditors.h"

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// The block's first number counts from 0 and the title from 1, so block 0 gives "OSC1". value(0)
// yields 0 for an empty block, which also reads "OSC1".
QString titled(const char *text, const EditorWidgetBase::Block &block)
{
    return QString::fromLatin1(text).arg(block.value(0) + 1);
}

// The position in the list is the step index, so the length must stay equal to the stepCount() of
// 7 in both classes.
QStringList sevenSteps()
{
    return {QStringLiteral("Initial"), QStringLiteral("Attack"),    QStringLiteral("Decay 1"),
            QStringLiteral("Decay 2"), QStringLiteral("Decay 3"),   QStringLiteral("Release 1"),
            QStringLiteral("Release 2")};
}

} // namespace

PS::Category LayerTonePitchEnvelopeEditorWidget::category() const { return PS::LAYERTONE; }
PS::Category LayerToneFilterEnvelopeEditorWidget::category() const { return PS::LAYERTONE; }
PS::Category LayerToneAmpEnvelopeEditorWidget::category() const { return PS::LAYERTONE; }

QString LayerTonePitchEnvelopeEditorWidget::envelopeTitle() const
{
    return titled("OSC%1 Pitch Envelope", envelopeBlock());
}

QString LayerToneFilterEnvelopeEditorWidget::envelopeTitle() const
{
    return titled("OSC%1 Filter Envelope", envelopeBlock());
}

QString LayerToneAmpEnvelopeEditorWidget::envelopeTitle() const
{
    return titled("OSC%1 Amp Envelope", envelopeBlock());
}

QStringList LayerTonePitchEnvelopeEditorWidget::stepNames() const
{
    return {QStringLiteral("Initial"), QStringLiteral("Attack"), QStringLiteral("Decay"),
            QStringLiteral("Release")};
}

QStringList LayerToneFilterEnvelopeEditorWidget::stepNames() const { return sevenSteps(); }
QStringList LayerToneAmpEnvelopeEditorWidget::stepNames() const { return sevenSteps(); }

} // namespace nuv::velk::gui
