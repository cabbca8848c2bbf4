/*
 * Declares the base box and, through a macro, nine small subclasses that differ only in their
 * constants. The base turns the page's step data into graph steps; a subclass fixes the category,
 * the step count, the centre line, the release index and which envelope to ask the page for. None
 * of the nine changes maxValue() or timeToRate(), so they share the maximum of 128 and the linear
 * time conversion.
 */
#pragma once

#include "EditorWidgetBase.h"

class Ui_ToneEnvGraphWidgetSub;

namespace nuv::velk::gui {

class TvaEnvelopeGraph;

// A box drawing one envelope of its page (pitch 0, filter 1, amplitude 2) from the values
// the page reports through getEnvelopeData; it redraws on every change of the container.
class ToneEnvGraphWidgetSub : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ToneEnvGraphWidgetSub(EditorWidgetBase *page);
    ~ToneEnvGraphWidgetSub() override;

    void initialize() override;
    void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container) override;

    virtual void setupSub();
    virtual unsigned int stepCount() const = 0;
    virtual bool centerLineVisible() const { return false; }
    // The graph inserts a held segment before the step with this index when it lies between 1 and
    // the step count; any other value, such as 255, gives none.
    virtual unsigned int releaseStepIndex() const { return 3; }
    virtual unsigned int envelopeType() const = 0;
    virtual unsigned int maxValue() const { return 128; }
    virtual unsigned int timeToRate(uint time) const;

    QPair<int, int> level_time(int step) const;
    TvaEnvelopeGraph *graph() const { return m_graph; }

public Q_SLOTS:
    void reload() override;
    void updateGraph();

private:
    Ui_ToneEnvGraphWidgetSub *ui;
    TvaEnvelopeGraph *m_graph;
    // Source of the envelope values. level_time() reads through it on each redraw, so it must not
    // be null once initialize() runs.
    EditorWidgetBase *m_page;
    bool m_initialized = false;
};

// Cat is a bare name that the macro qualifies. The classes have no Q_OBJECT, so they share the
// base's meta-object and rely on its updateGraph() slot.
#define NUV_TONE_ENV_GRAPH_KIND(Name, Cat, Steps, Center, Release, Type)                           \
    class Name : public ToneEnvGraphWidgetSub                                                      \
    {                                                                                              \
    public:                                                                                        \
        using ToneEnvGraphWidgetSub::ToneEnvGraphWidgetSub;                                        \
        nuv::lodge::sysex::PS::Category category() const override                                 \
        {                                                                                          \
            return nuv::lodge::sysex::PS::Cat;                                                     \
        }                                                                                          \
        unsigned int stepCount() const override { return Steps; }                                 \
        bool centerLineVisible() const override { return Center; }                                \
        unsigned int releaseStepIndex() const override { return Release; }                        \
        unsigned int envelopeType() const override { return Type; }                               \
    };

// Three steps with release index 2 plot as steps 0 and 1, a held copy of step 1, then step 2. The
// drum kinds pass 255 and so have no hold.
NUV_TONE_ENV_GRAPH_KIND(TonePitchEnvGraphWidgetSub, TONE, 3, true, 2, 0)
NUV_TONE_ENV_GRAPH_KIND(ToneFilterEnvGraphWidgetSub, TONE, 4, true, 3, 1)
NUV_TONE_ENV_GRAPH_KIND(ToneAmpEnvGraphWidgetSub, TONE, 4, true, 3, 2)
NUV_TONE_ENV_GRAPH_KIND(DrumPitchEnvGraphWidgetSub, DRUM, 2, true, 255, 0)
NUV_TONE_ENV_GRAPH_KIND(DrumFilterEnvGraphWidgetSub, DRUM, 4, true, 255, 1)
NUV_TONE_ENV_GRAPH_KIND(DrumAmpEnvGraphWidgetSub, DRUM, 4, true, 255, 2)
NUV_TONE_ENV_GRAPH_KIND(LayerTonePitchEnvGraphWidgetSub, LAYERTONE, 4, true, 3, 0)
NUV_TONE_ENV_GRAPH_KIND(LayerToneFilterEnvGraphWidgetSub, LAYERTONE, 7, false, 5, 1)
NUV_TONE_ENV_GRAPH_KIND(LayerToneAmpEnvGraphWidgetSub, LAYERTONE, 7, false, 5, 2)

#undef NUV_TONE_ENV_GRAPH_KIND

} // namespace nuv::velk::gui
