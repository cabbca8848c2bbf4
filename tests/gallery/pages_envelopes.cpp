// The envelope editors through small kinds like those of the split and layer-tone pages,
// the tone envelope graph boxes in a host page and the LFO wave selectors.

#include "GalleryRegistry.h"

#include "EnvelopeEditorWidget.h"
#include "LFOWaveSelectWidget.h"
#include "LevelTimeEnvelopeEditorWidget.h"
#include "PitchEnvelopeEditorWidget.h"
#include "PsDataContainer.h"
#include "ToneEnvGraphWidgetSub.h"

#include <QGridLayout>

namespace {

namespace PS = nuv::lodge::sysex::PS;
using nuv::gallery::setUpPage;
using nuv::velk::data::PsDataContainer;
using namespace nuv::velk::gui;

// Shows envelope editors, envelope graphs and LFO wave selectors without the large pages that
// normally hold them. Small subclasses answer the questions the editor base classes ask, such as
// parameter ids and step counts, and the samples fill the matching parameters. GraphHost instead
// serves its graph boxes from fixed arrays. The factories all end in setUpPage, followed by a
// resize. Sample lists are defined above the registrations because those copy them during static
// construction.
class KffEnvelope : public EnvelopeEditorWidget
{
public:
    // Must agree with the category the entry is registered with, since openPage makes the
    // container from that one.
    PS::Category category() const override { return PS::SPLIT; }
    QString envelopeTitle() const override { return "SplitKffEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 43; }
    unsigned int levelShift() const override { return 6; }
    unsigned int ratePsId() const override { return 44; }
    unsigned int rateMaximum() const override { return 1023; }
    unsigned int loopEnvelopeControlPsId() const override { return 40; }
    unsigned int envelopeCount() const override { return 4; }
    // Steps count from 0 to 6, the second number in the block of each sample key.
    unsigned int stepCount() const override { return 7; }
};

// Has three steps; the entry's samples fill only the level and rate of step 1, and the block in
// their keys is the step alone.
class SplitPitchEnvelope : public PitchEnvelopeEditorWidget
{
public:
    PS::Category category() const override { return PS::SPLIT; }
    QString envelopeTitle() const override { return "SplitPitchEnvelopeEditor"; }
    unsigned int levelPsId() const override { return 3; }
    unsigned int ratePsId() const override { return 4; }
    unsigned int stepCount() const override { return 3; }
};

class AmpEnvelope : public LevelTimeEnvelopeEditorWidget
{
public:
    using LevelTimeEnvelopeEditorWidget::LevelTimeEnvelopeEditorWidget;
    PS::Category category() const override { return PS::LAYERTONE; }
    QString envelopeTitle() const override
    {
        // Blocks count from 0 and titles from 1, so a block starting with 0 gives "OSC1 Amp
        // Envelope".
        return QString("OSC%1 Amp Envelope").arg(envelopeBlock().value(0) + 1);
    }
    unsigned int levelPsId() const override { return 37; }
    unsigned int timePsId() const override { return 38; }
    unsigned int stepCount() const override { return 7; }
    QStringList stepNames() const override
    {
        // One name for each step, so the list must keep the length that stepCount returns.
        return {"Initial", "Attack", "Decay 1", "Decay 2", "Decay 3", "Release 1", "Release 2"};
    }
};

// Answers every envelope with one fixed shape.
class GraphHost : public EditorWidgetBase
{
public:
    PS::Category category() const override { return PS::TONE; }
    // Type 0 levels alternate between 64 on even steps and 96 on odd ones; other levels, and the
    // times of every type, come from the arrays. The remainder wraps longer envelopes: step 8
    // reads index 1, level 127 and time 20. A step must not be negative, as the remainder would be
    // negative too.
    int getEnvelopeData(int step, unsigned int type, bool isLevel) override
    {
        static const int levels[] = {0, 127, 90, 60, 40, 20, 0};
        static const int times[] = {0, 20, 40, 30, 60, 50, 80};
        if (type == 0 && isLevel)
            return step % 2 ? 96 : 64;
        return isLevel ? levels[step % 7] : times[step % 7];
    }
    // Called by setUpPage while the container is locked. The boxes are created as children of this
    // page, which deletes them with itself.
    void initialize() override
    {
        auto *grid = new QGridLayout(this);
        const QList<ToneEnvGraphWidgetSub *> boxes {
                new TonePitchEnvGraphWidgetSub(this),      new ToneFilterEnvGraphWidgetSub(this),
                new ToneAmpEnvGraphWidgetSub(this),        new DrumPitchEnvGraphWidgetSub(this),
                new DrumFilterEnvGraphWidgetSub(this),     new DrumAmpEnvGraphWidgetSub(this),
                new LayerTonePitchEnvGraphWidgetSub(this), new LayerToneFilterEnvGraphWidgetSub(this),
                new LayerToneAmpEnvGraphWidgetSub(this)};
        for (int i = 0; i < boxes.size(); ++i) {
            initializeSubUnit(boxes[i]);
            // Fills three rows of three: tone, drum and layer tone downwards, pitch, filter and
            // amplitude across. Box 5, the drum amplitude, lands in row 1, column 2.
            grid->addWidget(boxes[i], i / 3, i % 3);
        }
    }
};

QWidget *setUp(EditorWidgetBase *page, PsDataContainer *container)
{
    setUpPage(page, container);
    // The hint is read after set-up, when initialize has run, and is raised to at least 600 by
    // 400.
    page->resize(page->sizeHint().expandedTo(QSize(600, 400)));
    return page;
}

// Step 0 gets a level but no rate and step 6 a rate but no level; both keep what the container
// holds for the rest.
const nuv::gallery::Samples kffSamples {
        {"0:0|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "0"},
        {"0:1|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "8000"},
        {"0:2|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "6000"},
        {"0:3|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "5000"},
        {"0:4|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "4000"},
        {"0:5|SPLIT_KFF_ENV_STEP_RATE_GAIN_LEVEL|0", "2000"},
        {"0:1|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "900"},
        {"0:2|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "700"},
        {"0:3|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "600"},
        {"0:4|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "500"},
        {"0:5|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "400"},
        {"0:6|SPLIT_KFF_ENV_STEP_RATE_GAIN_RATE|0", "300"},
};

nuv::gallery::Samples ampSamples()
{
    static const int levels[] = {0, 127, 100, 80, 70, 30, 0};
    static const int times[] = {0, 10, 30, 40, 50, 60, 90};
    nuv::gallery::Samples samples;
    // Covers the seven steps of AmpEnvelope on oscillator block 0. Round 1 writes level 127 and
    // time 10 under blocks 0:1; both arrays need one value for each step.
    for (int i = 0; i < 7; ++i) {
        samples.append({QString("0:%1|LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_LEVEL|0").arg(i),
                        QString::number(levels[i])});
        samples.append({QString("0:%1|LAYERTONE_LAYERTONE_OSC_AMP_AMP_ENVELOPE_TIME|0").arg(i),
                        QString::number(times[i])});
    }
    return samples;
}

QWidget *setUpSelector(LFOWaveSelectWidget *selector, PsDataContainer *container)
{
    setUpPage(selector, container);
    // Only the height follows the hint; the width is fixed at 200.
    selector->resize(QSize(200, selector->sizeHint().height()));
    return selector;
}

} // namespace

GALLERY_PAGE("step-envelope", "step envelope editor (split KFF kind)", PS::SPLIT,
             [](PsDataContainer *c) -> QWidget * { return setUp(new KffEnvelope, c); },
             kffSamples);

GALLERY_PAGE("pitch-envelope", "pitch envelope editor (split kind)", PS::SPLIT,
             [](PsDataContainer *c) -> QWidget * { return setUp(new SplitPitchEnvelope, c); },
             {{"1|SPLIT_PITCH_ENV_LEVEL|0", "9000"}, {"1|SPLIT_PITCH_ENV_RATE|0", "500"}});

// The constructor argument 0 picks the same oscillator block that the sample keys start with.
GALLERY_PAGE("leveltime-envelope", "level/time envelope editor (layer-tone amplitude kind)",
             PS::LAYERTONE,
             [](PsDataContainer *c) -> QWidget * { return setUp(new AmpEnvelope(0), c); },
             ampSamples());

// Needs no samples, because GraphHost answers with its own levels and times.
GALLERY_PAGE("envelope-graphs", "the nine tone envelope graph boxes", PS::TONE,
             [](PsDataContainer *c) -> QWidget * { return setUp(new GraphHost, c); });

// The category is given twice, for the container and for the selector, and the two must stay the
// same.
GALLERY_PAGE("lfo-melody", "LFO wave selector on a melody's LFO wave", PS::MELODY,
             [](PsDataContainer *c) -> QWidget * {
                 return setUpSelector(new LFOWaveSelectWidget(PS::MELODY, 16), c);
             });

GALLERY_PAGE("lfo-tone", "LFO wave selector on a tone's LFO wave (15 follows the timbre)",
             PS::TONE, [](PsDataContainer *c) -> QWidget * {
                 return setUpSelector(new LFOWaveSelectWidget(PS::TONE, 59), c);
             });
