/*
 * Declares the drum page and the rule that tells its coarse and fine tune dials apart. The page's
 * main state is one octave number: unit i shows key i + 12 * octave. Moving to other keys
 * therefore means calling changeInstNumber(), which keeps buttons, units and undo in step, rather
 * than re-aiming units one by one.
 */
#pragma once

#include "EditorWidgetBase.h"
#include "PartsSynchronizer.h"
#include "TimbreEditorWidgetForPublishMixin.h"

class Ui_DrumEditorWidgetForPublish;

namespace nuv::velk::gui {

class DrumEditorUnitWidgetForPublish;

// Keeps the coarse and the fine tune dial, which share one parameter, apart.
class DrumPartsSynchronizer : public PartsSynchronizer
{
    Q_OBJECT
public:
    using PartsSynchronizer::PartsSynchronizer;
    bool isSkip(EditorPartsMixin *a, EditorPartsMixin *b) override;
};

// Published drum page: twelve instrument units showing one octave of keys at a time.
class DrumEditorWidgetForPublish : public EditorWidgetBase, public TimbreEditorWidgetForPublishMixin
{
    Q_OBJECT
public:
    explicit DrumEditorWidgetForPublish(QWidget *parent = nullptr);
    ~DrumEditorWidgetForPublish() override;

    void initialize() override;
    void setupForPublish() override;
    nuv::lodge::sysex::PS::Category category() const override;
    void assignToneEditorWidget(ToneEditorWidgetForPublish *tone) override;
    QList<EditorWidgetBase *> editorUnitList() override;

    void setDrumUnitWidget();
    void createScrollAreaLayout();
    void changeAllPitchEnvelopeWidgetSize();
    void changeAllFilterEnvelopeWidgetSize();
    void changeAllAmpEnvelopeWidgetSize();

    int currentOctave() const { return m_octave; }
    // Gives nullptr for a position outside the list, which includes any position before
    // initialize() has filled it.
    DrumEditorUnitWidgetForPublish *unit(int i) const { return m_units.value(i); }
    Ui_DrumEditorWidgetForPublish *form() const { return ui; }

    static const QString s_selectedStyle;
    static const QString s_normalStyle;

public Q_SLOTS:
    void changeInstNumber(int octave);
    void setDetachedWindowVisibles(bool visible) override;
    void resetWidgetTabPosition() override;

private:
    Ui_DrumEditorWidgetForPublish *ui;
    // Doubles as the list index of the selected octave button; changeInstNumber() is where it
    // changes.
    int m_octave = 0;
    QList<DrumEditorUnitWidgetForPublish *> m_units;
};

} // namespace nuv::velk::gui
