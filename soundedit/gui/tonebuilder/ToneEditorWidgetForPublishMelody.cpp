// The tone builder's melody, LFO and DSP controls and the page's wave-area side.

#include "Descriptor.h"
#include "DspParameterType.h"
#include "GraphicalEnvelopeAdjuster.h"
#include "SampleFile.h"
#include "ToneEditorWidgetForPublish.h"
#include "ui_ToneEditorWidgetForPublish.h"

#include <QBuffer>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::velk::gui {

namespace PS = nuv::lodge::sysex::PS;
using nuv::velk::data::ToneEditDelegate;

namespace {

// Sets a number box and its dial or slider to one value with the signals of each blocked, so that
// neither reports the change and starts the other's handler. Either pointer may be null and is
// then skipped. Called from a box's own valueChanged, the box already holds the value and in
// effect just the partner moves.
void setTwin(QSpinBox *spin, QAbstractSlider *partner, int value)
{
    if (spin) {
        const QSignalBlocker block(spin);
        spin->setValue(value);
    }
    if (partner) {
        const QSignalBlocker block(partner);
        partner->setValue(value);
    }
}

} // namespace

// The common write path for tone values that have no envelope step. Nothing is checked or
// converted here: the caller passes the stored form, and a negative int cast to unsigned arrives
// as a huge number.
void ToneEditorWidgetForPublish::setMelodyParameter(unsigned int value, unsigned short psId)
{
    toneEditDelegate.setParameter(value, PS::TONE, 0, psId);
}

void ToneEditorWidgetForPublish::setMelodySpin(QSpinBox *spin, QAbstractSlider *partner, int value)
{
    setTwin(spin, partner, value);
}

// ---- plain melody controls ----

#define MELODY_SPIN(name, psId, stored)                                                            \
    void ToneEditorWidgetForPublish::on_##name##SpinBox_valueChanged(int v)                        \
    {                                                                                              \
        setMelodySpin(ui->name##SpinBox, ui->name##Dial, v);                                       \
        setMelodyParameter(unsigned(stored), psId);                                                \
    }

// Each use makes a box handler that moves the matching dial and then stores the value. The last
// argument is the stored form of the shown v: an octave shift of -1 is stored as 3, a velocity
// sense of -64 as 0. The id and the conversion must agree with the control's row in melodyRows, or
// the page will not show again what it stored.
MELODY_SPIN(melodyReverbSend, 50, v)
MELODY_SPIN(melodyChorusSend, 49, v)
MELODY_SPIN(melodyDelaySend, 51, v)
MELODY_SPIN(melodyPortamentoTime, 93, v)
MELODY_SPIN(melodyOctaveShift, 39, v + 4)
MELODY_SPIN(melodyCutoff, 12, centredLevelValue(v))
MELODY_SPIN(melodyResonance, 13, centredLevelValue(v))
MELODY_SPIN(melodyFilterVelocitySence, 4, v + 64)
MELODY_SPIN(melodyFilterEnvDepth, 14, v)
MELODY_SPIN(melodyAmpVolume, 41, v)
MELODY_SPIN(melodyAmpVelocitySence, 5, v + 64)
#undef MELODY_SPIN

void ToneEditorWidgetForPublish::on_melodyPanPositionComboBox_currentIndexChanged(int index)
{
    // The range check is in setTonePanPosition, so the -1 a combo box reports when it has no
    // current entry is dropped there.
    setTonePanPosition(index);
}

void ToneEditorWidgetForPublish::on_melodyDynamicPanningComboBox_currentIndexChanged(int index)
{
    setToneDynamicPanning(index);
}

void ToneEditorWidgetForPublish::on_melodyPortamentoModeComboBox_currentIndexChanged(int index)
{
    setTonePortamentoMode(index);
}

void ToneEditorWidgetForPublish::on_melodyPitchBendModeComboBox_currentIndexChanged(int index)
{
    // Besides limiting the value to the two modes, this drops the -1 of an empty combo box, which
    // the unsigned cast would turn into 4294967295.
    if (index == 0 || index == 1)
        setMelodyParameter(unsigned(index), 105);
}

void ToneEditorWidgetForPublish::on_melodyStretchTuneComboBox_currentIndexChanged(int index)
{
    // setToneStretchTune does no check of its own, so the -1 of a box without a current entry has
    // to stop here.
    if (index >= 0)
        setToneStretchTune(index);
}

// ---- tone-wide accessors ----

void ToneEditorWidgetForPublish::setToneReverbSend(int value) { setMelodyParameter(unsigned(value), 50); }
// These plain setters write straight to the tone and leave the page's boxes and dials as they are.
// They take the value as it is stored, without offset or range check.
void ToneEditorWidgetForPublish::setToneChorusSend(int value) { setMelodyParameter(unsigned(value), 49); }
void ToneEditorWidgetForPublish::setToneDelaySend(int value) { setMelodyParameter(unsigned(value), 51); }
void ToneEditorWidgetForPublish::setTonePortamentoTime(int value) { setMelodyParameter(unsigned(value), 93); }
void ToneEditorWidgetForPublish::setToneStretchTune(int value) { setMelodyParameter(unsigned(value), 73); }

// A value other than 0 or 1 is ignored and the stored setting stays. getTonePanPosition applies
// the same limit when reading.
void ToneEditorWidgetForPublish::setTonePanPosition(int value)
{
    if (value == 0 || value == 1)
        setMelodyParameter(unsigned(value), 76);
}

void ToneEditorWidgetForPublish::setToneDynamicPanning(int value)
{
    if (value == 0 || value == 1)
        setMelodyParameter(unsigned(value), 75);
}

// Three modes, 0 to 2, one more than the pan settings take; anything else leaves the stored mode
// alone.
void ToneEditorWidgetForPublish::setTonePortamentoMode(int value)
{
    if (value >= 0 && value <= 2)
        setMelodyParameter(unsigned(value), 94);
}

namespace {

// Reads one tone value into *value, and leaves *value untouched if the pointer is null, the read
// fails or accept refuses the number. Callers must therefore set *value to a default first, since
// they are not told which case happened. The pointer is tested first, so a null one costs no read.
template <typename Accept>
void readTone(ToneEditDelegate &tone, unsigned short psId, int *value, Accept accept)
{
    uint stored = 0;
    if (value && tone.getParameter(stored, PS::TONE, 0, psId, false) && accept(stored))
        *value = int(stored);
}

// The accept rule for parameters without a restricted set of values: whatever was read is passed
// on.
bool any(uint) { return true; }

} // namespace

void ToneEditorWidgetForPublish::getToneReverbSend(int *value) { readTone(toneEditDelegate, 50, value, any); }
void ToneEditorWidgetForPublish::getToneChorusSend(int *value) { readTone(toneEditDelegate, 49, value, any); }
void ToneEditorWidgetForPublish::getToneDelaySend(int *value) { readTone(toneEditDelegate, 51, value, any); }
void ToneEditorWidgetForPublish::getTonePortamentoTime(int *value) { readTone(toneEditDelegate, 93, value, any); }
void ToneEditorWidgetForPublish::getToneStretchTune(int *value) { readTone(toneEditDelegate, 73, value, any); }

// A stored number of 2 or more is not a known pan setting and leaves the caller's default in
// place.
void ToneEditorWidgetForPublish::getTonePanPosition(int *value)
{
    readTone(toneEditDelegate, 76, value, [](uint s) { return s < 2; });
}

void ToneEditorWidgetForPublish::getToneDynamicPanning(int *value)
{
    readTone(toneEditDelegate, 75, value, [](uint s) { return s < 2; });
}

// Accepts the same 0 to 2 that setTonePortamentoMode lets through.
void ToneEditorWidgetForPublish::getTonePortamentoMode(int *value)
{
    readTone(toneEditDelegate, 94, value, [](uint s) { return s <= 2; });
}

// ---- envelopes ----

void ToneEditorWidgetForPublish::setTonePitchEnvLevel(int step, int value)
{
    // The Block names the envelope step. Levels and times are separate parameters, here 6 and 7,
    // that share the step numbers, and each kind has its own conversion: centredLevelValue for
    // levels, timeValue for times. Filter (15 and 16) and amp (17 and 18) follow the same pattern.
    toneEditDelegate.setParameter(centredLevelValue(value), PS::TONE, 0, 6,
                                  ToneEditDelegate::Block {ushort(step)});
}

void ToneEditorWidgetForPublish::setTonePitchEnvTime(int step, int value)
{
    toneEditDelegate.setParameter(timeValue(value), PS::TONE, 0, 7,
                                  ToneEditDelegate::Block {ushort(step)});
}

void ToneEditorWidgetForPublish::setToneFilterEnvLevel(int step, int value)
{
    toneEditDelegate.setParameter(centredLevelValue(value), PS::TONE, 0, 15,
                                  ToneEditDelegate::Block {ushort(step)});
}

void ToneEditorWidgetForPublish::setToneFilterEnvTime(int step, int value)
{
    toneEditDelegate.setParameter(timeValue(value), PS::TONE, 0, 16,
                                  ToneEditDelegate::Block {ushort(step)});
}

void ToneEditorWidgetForPublish::setToneAmpEnvLevel(int step, int value)
{
    toneEditDelegate.setParameter(centredLevelValue(value), PS::TONE, 0, 17,
                                  ToneEditDelegate::Block {ushort(step)});
}

void ToneEditorWidgetForPublish::setToneAmpEnvTime(int step, int value)
{
    toneEditDelegate.setParameter(timeValue(value), PS::TONE, 0, 18,
                                  ToneEditDelegate::Block {ushort(step)});
}

// Makes a box handler that moves one corner of the drawn envelope and then stores the value for
// every step listed. cornerIndex counts corners in the drawing while the trailing numbers are
// steps in the tone, and the two differ: filter decay is corner 2 but steps 2, 3 and 4, so a decay
// time of 40 is stored three times.
#define ENVELOPE_SPIN(name, view, cornerIndex, coordinate, setter, ...)                             \
    void ToneEditorWidgetForPublish::on_##name##SpinBox_valueChanged(int v)                        \
    {                                                                                              \
        ui->view##GraphicalEnvelopeAdjuster->coordinate(cornerIndex, v);                           \
        for (int step : {__VA_ARGS__})                                                             \
            setter(step, v);                                                                       \
    }

// The pitch envelope uses corners 0, 1 and 3 of the drawing, and its release is corner 3 but step
// 2. Its attack has a time and no level box. The amp envelope in turn has no release level box, so
// its steps 5 and 6 get just a time here.
ENVELOPE_SPIN(melodyPitchEnvInitialLevel, melodyPitch, 0, setLevel, setTonePitchEnvLevel, 0)
ENVELOPE_SPIN(melodyPitchEnvAttackTime, melodyPitch, 1, setTime, setTonePitchEnvTime, 1)
ENVELOPE_SPIN(melodyPitchEnvReleaseLevel, melodyPitch, 3, setLevel, setTonePitchEnvLevel, 2)
ENVELOPE_SPIN(melodyPitchEnvReleaseTime, melodyPitch, 3, setTime, setTonePitchEnvTime, 2)
ENVELOPE_SPIN(melodyFilterEnvInitialLevel, melodyFilter, 0, setLevel, setToneFilterEnvLevel, 0)
ENVELOPE_SPIN(melodyFilterEnvAttackLevel, melodyFilter, 1, setLevel, setToneFilterEnvLevel, 1)
ENVELOPE_SPIN(melodyFilterEnvAttackTime, melodyFilter, 1, setTime, setToneFilterEnvTime, 1)
ENVELOPE_SPIN(melodyFilterEnvDecayLevel, melodyFilter, 2, setLevel, setToneFilterEnvLevel, 2, 3, 4)
ENVELOPE_SPIN(melodyFilterEnvDecayTime, melodyFilter, 2, setTime, setToneFilterEnvTime, 2, 3, 4)
ENVELOPE_SPIN(melodyFilterEnvReleaseLevel, melodyFilter, 3, setLevel, setToneFilterEnvLevel, 5, 6)
ENVELOPE_SPIN(melodyFilterEnvReleaseTime, melodyFilter, 3, setTime, setToneFilterEnvTime, 5, 6)
ENVELOPE_SPIN(melodyAmpEnvInitialLevel, melodyAmp, 0, setLevel, setToneAmpEnvLevel, 0)
ENVELOPE_SPIN(melodyAmpEnvAttackLevel, melodyAmp, 1, setLevel, setToneAmpEnvLevel, 1)
ENVELOPE_SPIN(melodyAmpEnvAttackTime, melodyAmp, 1, setTime, setToneAmpEnvTime, 1)
ENVELOPE_SPIN(melodyAmpEnvDecayLevel, melodyAmp, 2, setLevel, setToneAmpEnvLevel, 2, 3, 4)
ENVELOPE_SPIN(melodyAmpEnvDecayTime, melodyAmp, 2, setTime, setToneAmpEnvTime, 2, 3, 4)
ENVELOPE_SPIN(melodyAmpEnvReleaseTime, melodyAmp, 3, setTime, setToneAmpEnvTime, 5, 6)
#undef ENVELOPE_SPIN

namespace {

// Does no blocking itself: the caller must have blocked the box's signals first. Otherwise the
// box's handler would run, move the corner in the adjuster again and store the value a second
// time.
void showQuietly(QSpinBox *spin, int value)
{
    spin->setValue(value);
}

} // namespace

// The way back from the drawing: a moved corner is shown in the number boxes and stored. It must
// use the same corner and step pairs as the ENVELOPE_SPIN lines, or dragging a corner and typing
// its value would change different steps.
void ToneEditorWidgetForPublish::on_melodyPitchGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    const QList<QSpinBox *> spins = {ui->melodyPitchEnvInitialLevelSpinBox,
                                     ui->melodyPitchEnvAttackTimeSpinBox,
                                     ui->melodyPitchEnvReleaseLevelSpinBox,
                                     ui->melodyPitchEnvReleaseTimeSpinBox};
    // All the boxes are silenced for the whole switch and released by the loop at the end. A
    // return added in between would leave them mute, and later typing in them would store nothing.
    for (QSpinBox *spin : spins)
        spin->blockSignals(true);
    switch (index) {
    case 0:
        showQuietly(ui->melodyPitchEnvInitialLevelSpinBox, level);
        setTonePitchEnvLevel(0, level);
        break;
    // The level of this corner is not used, as the page has no box for a pitch attack level.
    case 1:
        showQuietly(ui->melodyPitchEnvAttackTimeSpinBox, time);
        setTonePitchEnvTime(1, time);
        break;
    // Corner 3 is the release, stored as step 2. Corner 2 has no pitch control and falls to the
    // default.
    case 3:
        showQuietly(ui->melodyPitchEnvReleaseTimeSpinBox, time);
        showQuietly(ui->melodyPitchEnvReleaseLevelSpinBox, level);
        setTonePitchEnvTime(2, time);
        setTonePitchEnvLevel(2, level);
        break;
    default:
        break;
    }
    for (QSpinBox *spin : spins)
        spin->blockSignals(false);
}

// Corners 1 to 3 of the filter envelope each carry a time and a level and spread over one, three
// and two steps. Corner 0 is the start and has just a level.
void ToneEditorWidgetForPublish::on_melodyFilterGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    const QList<QSpinBox *> spins = {
            ui->melodyFilterEnvInitialLevelSpinBox, ui->melodyFilterEnvAttackLevelSpinBox,
            ui->melodyFilterEnvAttackTimeSpinBox,   ui->melodyFilterEnvDecayLevelSpinBox,
            ui->melodyFilterEnvDecayTimeSpinBox,    ui->melodyFilterEnvReleaseLevelSpinBox,
            ui->melodyFilterEnvReleaseTimeSpinBox};
    for (QSpinBox *spin : spins)
        spin->blockSignals(true);
    // Shows the corner in its two boxes, then stores the time for all its steps and after that the
    // level for all of them. With corner 2 at time 30 and level 10 that makes six writes: time 30
    // for steps 2, 3 and 4, then level 10 for the same three.
    const auto corner = [&](QSpinBox *timeSpin, QSpinBox *levelSpin, QList<int> steps) {
        showQuietly(timeSpin, time);
        showQuietly(levelSpin, level);
        for (int step : steps)
            setToneFilterEnvTime(step, time);
        for (int step : steps)
            setToneFilterEnvLevel(step, level);
    };
    // An index outside 0 to 3 changes neither the boxes nor the tone.
    switch (index) {
    case 0:
        showQuietly(ui->melodyFilterEnvInitialLevelSpinBox, level);
        setToneFilterEnvLevel(0, level);
        break;
    case 1:
        corner(ui->melodyFilterEnvAttackTimeSpinBox, ui->melodyFilterEnvAttackLevelSpinBox, {1});
        break;
    case 2:
        corner(ui->melodyFilterEnvDecayTimeSpinBox, ui->melodyFilterEnvDecayLevelSpinBox, {2, 3, 4});
        break;
    case 3:
        corner(ui->melodyFilterEnvReleaseTimeSpinBox, ui->melodyFilterEnvReleaseLevelSpinBox, {5, 6});
        break;
    default:
        break;
    }
    for (QSpinBox *spin : spins)
        spin->blockSignals(false);
}

// Works as the filter handler does, except at the release corner, where the amp envelope has a
// time box but no level box.
void ToneEditorWidgetForPublish::on_melodyAmpGraphicalEnvelopeAdjuster_cornerPosChanged(
        int index, int time, int level)
{
    const QList<QSpinBox *> spins = {
            ui->melodyAmpEnvInitialLevelSpinBox, ui->melodyAmpEnvAttackLevelSpinBox,
            ui->melodyAmpEnvAttackTimeSpinBox,   ui->melodyAmpEnvDecayLevelSpinBox,
            ui->melodyAmpEnvDecayTimeSpinBox,    ui->melodyAmpEnvReleaseTimeSpinBox};
    for (QSpinBox *spin : spins)
        spin->blockSignals(true);
    // The same spreading as in the filter handler, but into the amp parameters. Corner 3 does not
    // go through it because it has no level box to pass.
    const auto corner = [&](QSpinBox *timeSpin, QSpinBox *levelSpin, QList<int> steps) {
        showQuietly(timeSpin, time);
        showQuietly(levelSpin, level);
        for (int step : steps)
            setToneAmpEnvTime(step, time);
        for (int step : steps)
            setToneAmpEnvLevel(step, level);
    };
    switch (index) {
    case 0:
        showQuietly(ui->melodyAmpEnvInitialLevelSpinBox, level);
        setToneAmpEnvLevel(0, level);
        break;
    case 1:
        corner(ui->melodyAmpEnvAttackTimeSpinBox, ui->melodyAmpEnvAttackLevelSpinBox, {1});
        break;
    case 2:
        corner(ui->melodyAmpEnvDecayTimeSpinBox, ui->melodyAmpEnvDecayLevelSpinBox, {2, 3, 4});
        break;
    // The level the drawing reports for this corner is dropped. The time goes to steps 5 and 6,
    // the same pair the release time box writes.
    case 3:
        showQuietly(ui->melodyAmpEnvReleaseTimeSpinBox, time);
        setToneAmpEnvTime(5, time);
        setToneAmpEnvTime(6, time);
        break;
    default:
        break;
    }
    for (QSpinBox *spin : spins)
        spin->blockSignals(false);
}

// ---- filling the melody page ----

namespace {

// Ties a page control to its place in the tone, to the conversion from stored to shown value, and
// to its entry in lastEditStatus. fillMelodyControls walks the rows, so a control without one is
// not filled by it.
struct MelodyRow
{
    // The widget's object name, looked up while the page is filled. The compiler does not check
    // it, so renaming a widget in the form means changing it here too.
    const char *control;
    unsigned short psId;
    int step; // -1: no block
    // How a stored number becomes the shown one; controlValue carries it out. It has to undo what
    // the control's handler does when storing.
    enum Rule { Direct, Offset4, Offset64, Centred, Time, Pan, Portamento } rule;
    // The entry under which lastEditStatus keeps the shown value, so renaming a key loses the
    // match with values saved under the former one.
    const char *key;
};

// Where a control stands for several envelope steps, its row names the first of them: filter decay
// is read from step 2 though its handler writes 2, 3 and 4, and release from step 5 though it
// writes 5 and 6. The lfo rows give the melody ids and the offset of 64; the layer ids are in the
// LFO_SPIN lines.
const MelodyRow melodyRows[] = {
        {"melodyReverbSendSpinBox", 50, -1, MelodyRow::Direct, "melodyReverbSend"},
        {"melodyChorusSendSpinBox", 49, -1, MelodyRow::Direct, "melodyChorusSend"},
        {"melodyDelaySendSpinBox", 51, -1, MelodyRow::Direct, "melodyDelaySend"},
        {"melodyPanPositionComboBox", 76, -1, MelodyRow::Pan, "melodyPanPosition"},
        {"melodyDynamicPanningComboBox", 75, -1, MelodyRow::Pan, "melodyDynamicPanning"},
        {"melodyPortamentoModeComboBox", 94, -1, MelodyRow::Portamento, "melodyPortamentoMode"},
        {"melodyPortamentoTimeSpinBox", 93, -1, MelodyRow::Direct, "melodyPortamentoTime"},
        {"melodyPitchBendModeComboBox", 105, -1, MelodyRow::Pan, "melodyPitchBendMode"},
        {"melodyOctaveShiftSpinBox", 39, -1, MelodyRow::Offset4, "melodyOctaveShift"},
        {"melodyStretchTuneComboBox", 73, -1, MelodyRow::Direct, "melodyStretchTune"},
        {"melodyPitchEnvInitialLevelSpinBox", 6, 0, MelodyRow::Centred, "melodyPitchEnvInitialLevel"},
        {"melodyPitchEnvAttackTimeSpinBox", 7, 1, MelodyRow::Time, "melodyPitchEnvAttackTime"},
        {"melodyPitchEnvReleaseLevelSpinBox", 6, 2, MelodyRow::Centred, "melodyPitchEnvReleaseLevel"},
        {"melodyPitchEnvReleaseTimeSpinBox", 7, 2, MelodyRow::Time, "melodyPitchEnvReleaseTime"},
        {"melodyCutoffSpinBox", 12, -1, MelodyRow::Centred, "melodyCutoff"},
        {"melodyResonanceSpinBox", 13, -1, MelodyRow::Centred, "melodyResonance"},
        {"melodyFilterVelocitySenceSpinBox", 4, -1, MelodyRow::Offset64, "melodyFilterVelocitySence"},
        {"melodyFilterEnvDepthSpinBox", 14, -1, MelodyRow::Direct, "melodyFilterEnvDepth"},
        {"melodyFilterEnvInitialLevelSpinBox", 15, 0, MelodyRow::Centred, "melodyFilterEnvInitialLevel"},
        {"melodyFilterEnvAttackLevelSpinBox", 15, 1, MelodyRow::Centred, "melodyFilterEnvAttackLevel"},
        {"melodyFilterEnvAttackTimeSpinBox", 16, 1, MelodyRow::Time, "melodyFilterEnvAttackTime"},
        {"melodyFilterEnvDecayLevelSpinBox", 15, 2, MelodyRow::Centred, "melodyFilterEnvDecayLevel"},
        {"melodyFilterEnvDecayTimeSpinBox", 16, 2, MelodyRow::Time, "melodyFilterEnvDecayTime"},
        {"melodyFilterEnvReleaseLevelSpinBox", 15, 5, MelodyRow::Centred, "melodyFilterEnvReleaseLevel"},
        {"melodyFilterEnvReleaseTimeSpinBox", 16, 5, MelodyRow::Time, "melodyFilterEnvReleaseTime"},
        {"melodyAmpVolumeSpinBox", 41, -1, MelodyRow::Direct, "melodyAmpVolume"},
        {"melodyAmpVelocitySenceSpinBox", 5, -1, MelodyRow::Offset64, "melodyAmpVelocitySence"},
        {"melodyAmpEnvInitialLevelSpinBox", 17, 0, MelodyRow::Centred, "melodyAmpEnvInitialLevel"},
        {"melodyAmpEnvAttackLevelSpinBox", 17, 1, MelodyRow::Centred, "melodyAmpEnvAttackLevel"},
        {"melodyAmpEnvAttackTimeSpinBox", 18, 1, MelodyRow::Time, "melodyAmpEnvAttackTime"},
        {"melodyAmpEnvDecayLevelSpinBox", 17, 2, MelodyRow::Centred, "melodyAmpEnvDecayLevel"},
        {"melodyAmpEnvDecayTimeSpinBox", 18, 2, MelodyRow::Time, "melodyAmpEnvDecayTime"},
        {"melodyAmpEnvReleaseTimeSpinBox", 18, 5, MelodyRow::Time, "melodyAmpEnvReleaseTime"},
        {"lfoPitchFormComboBox", 52, -1, MelodyRow::Direct, "lfoPitchForm"},
        {"lfoPitchRateSpinBox", 53, -1, MelodyRow::Offset64, "lfoPitchRate"},
        {"lfoPitchDepthSpinBox", 56, -1, MelodyRow::Offset64, "lfoPitchDepth"},
        {"lfoPitchDelaySpinBox", 54, -1, MelodyRow::Offset64, "lfoPitchDelay"},
        {"lfoPitchRiseSpinBox", 55, -1, MelodyRow::Offset64, "lfoPitchRise"},
        {"lfoPitchModDepthSpinBox", 57, -1, MelodyRow::Offset64, "lfoPitchModDepth"},
        {"lfoFilterAmpFormComboBox", 59, -1, MelodyRow::Direct, "lfoFilterAmpForm"},
        {"lfoFilterAmpRateSpinBox", 60, -1, MelodyRow::Offset64, "lfoFilterAmpRate"},
        {"lfoFilterDepthSpinBox", 63, -1, MelodyRow::Offset64, "lfoFilterDepth"},
        {"lfoFilterDelaySpinBox", 61, -1, MelodyRow::Offset64, "lfoFilterDelay"},
        {"lfoFilterRiseSpinBox", 62, -1, MelodyRow::Offset64, "lfoFilterRise"},
        {"lfoFilterModDepthSpinBox", 64, -1, MelodyRow::Offset64, "lfoFilterModDepth"},
        {"lfoAmpDepthSpinBox", 68, -1, MelodyRow::Offset64, "lfoAmpDepth"},
        {"lfoAmpDelaySpinBox", 66, -1, MelodyRow::Offset64, "lfoAmpDelay"},
        {"lfoAmpRiseSpinBox", 67, -1, MelodyRow::Offset64, "lfoAmpRise"},
        {"lfoAmpModDepthSpinBox", 69, -1, MelodyRow::Offset64, "lfoAmpModDepth"},
};

// Turns a stored number into what the control shows, the reverse of the handlers' conversions.
// Octave shift 3 gives -1 and velocity sense 0 gives -64; the cast to int comes before the
// subtraction so that it is done with signs.
int controlValue(const MelodyRow &row, uint s)
{
    switch (row.rule) {
    case MelodyRow::Offset4:
        return int(s) - 4;
    case MelodyRow::Offset64:
        return int(s) - 64;
    case MelodyRow::Centred:
        return ToneEditorWidgetForPublish::centredLevelControl(s);
    case MelodyRow::Time:
        return ToneEditorWidgetForPublish::timeControl(s);
    // Serves all the two-entry boxes, not just pan. A stored number other than 1 shows the first
    // entry, so an unexpected one cannot leave the box without a current entry.
    case MelodyRow::Pan:
        return s == 1 ? 1 : 0;
    // Modes 1 and 2 are shown as they are; anything else counts as mode 0.
    case MelodyRow::Portamento:
        return s == 1 || s == 2 ? int(s) : 0;
    default:
        return int(s);
    }
}

} // namespace

// Brings the melody page to its starting state: first the mono or stereo format, then the wave
// controls, then the tone controls. With fromLastEditStatus the format and the tone controls come
// from the saved entries; the wave controls get fixed values either way.
void ToneEditorWidgetForPublish::resetMelodyParameters(bool fromLastEditStatus)
{
    // Only the exact text Mono selects mono. A missing entry reads as an empty string and so gives
    // stereo.
    const bool mono = fromLastEditStatus
            && lastEditStatus.value(QStringLiteral("melodyFormat")).toString()
                    == QLatin1String("Mono");
    QRadioButton *format = mono ? ui->monauralRadioButton : ui->stereoRadioButton;
    {
        // click() checks the button even with its signals blocked, but no click handler runs. The
        // channel mode and the layout's format are therefore set directly below.
        const QSignalBlocker block(format);
        format->click();
    }
    toneEditDelegate.setChannelMode(mono ? ToneEditDelegate::ChannelMono
                                         : ToneEditDelegate::ChannelStereo);
    ui->waveLayout->setMelodyFormat(mono ? WaveLayout::Mono : WaveLayout::Stereo);

    ui->waveVolumeSpinBox->setValue(128);
    // Key 60 split into note and octave: 60 % 12 is 0 and 60 / 12 is 5, the same indexes the page
    // shows when no single wave is selected.
    ui->waveOriginalKeyNameComboBox->setCurrentIndex(60 % 12);
    ui->waveOriginalKeyOctaveComboBox->setCurrentIndex(60 / 12);
    ui->waveFineTuneSpinBox->setValue(0);
    // The flag is passed to the callable as an argument and not captured, so it is
    // fillThroughHandlers that decides which source each fill uses.
    fillThroughHandlers(fromLastEditStatus,
                        [this](bool fromStore) { fillMelodyControls(fromStore); });
}

// Fills the controls in the order of melodyRows. The tone is read in either case, because its
// value is the fallback for an entry that lastEditStatus does not have.
void ToneEditorWidgetForPublish::fillMelodyControls(bool fromLastEditStatus)
{
    for (const MelodyRow &row : melodyRows) {
        // The result of the read is not looked at. If nothing is filled in, the 0 goes through the
        // row's rule like any stored number, so an Offset64 control is set to -64 and not to 0.
        uint stored = 0;
        if (row.step < 0)
            toneEditDelegate.getParameter(stored, PS::TONE, 0, row.psId, false);
        else
            toneEditDelegate.getParameter(stored, PS::TONE, 0, row.psId,
                                          ToneEditDelegate::Block {ushort(row.step)}, false);
        int value = controlValue(row, stored);
        // Saved entries hold shown values, so they replace the value after controlValue has run.
        // Converting them again would shift them, for example a saved octave shift of 1 to -3.
        if (fromLastEditStatus)
            value = lastEditStatus.value(QLatin1String(row.key), value).toInt();
        // The row does not say which kind of widget it names, so the casts find out. If the lookup
        // gives null, both casts give null as well and the row is skipped.
        QWidget *control = pageChild<QWidget *>(QLatin1String(row.control));
        if (auto *spin = qobject_cast<QSpinBox *>(control))
            spin->setValue(value);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            combo->setCurrentIndex(value);
    }
}

// ---- LFO ----

void ToneEditorWidgetForPublish::setLfoParameter(QSpinBox *spin, QDial *dial, int value,
                                                 unsigned short melodyId, unsigned short layerId,
                                                 int layerOffset)
{
    // The box and dial are kept together whatever the timbre type, even where nothing is stored
    // below.
    setTwin(spin, dial, value);
    // The same LFO controls serve melody tones and hex layers, which store under different ids and
    // offsets. A pitch depth of -10 becomes 54 in a melody tone (+64) but 118 in a layer (+128).
    // With any other type, such as drum, nothing is written.
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Melody:
        toneEditDelegate.setParameter(unsigned(value + 64), PS::TONE, 0, melodyId);
        break;
    case WaveLayout::HexLayer:
        toneEditDelegate.setParameter(unsigned(value + layerOffset), PS::LAYERTONE, 0, layerId);
        break;
    default:
        break;
    }
}

// Wave forms are stored as the plain list index, with no offset in either kind of tone, so the
// order of the entries in the box is also the meaning of the stored number.
void ToneEditorWidgetForPublish::setLfoForm(int index, unsigned short melodyId,
                                            unsigned short layerId)
{
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Melody:
        toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, melodyId);
        break;
    case WaveLayout::HexLayer:
        toneEditDelegate.setParameter(unsigned(index), PS::LAYERTONE, 0, layerId);
        break;
    default:
        break;
    }
}

void ToneEditorWidgetForPublish::on_lfoPitchFormComboBox_currentIndexChanged(int index)
{
    setLfoForm(index, 52, 49);
}

void ToneEditorWidgetForPublish::on_lfoFilterAmpFormComboBox_currentIndexChanged(int index)
{
    setLfoForm(index, 59, 56);
}

// The arguments are the melody id, the layer id and the offset added for a layer. The melody
// offset is not among them, since setLfoParameter adds 64 for each of these controls.
#define LFO_SPIN(name, melodyId, layerId, layerOffset)                                             \
    void ToneEditorWidgetForPublish::on_##name##SpinBox_valueChanged(int v)                        \
    {                                                                                              \
        setLfoParameter(ui->name##SpinBox, ui->name##Dial, v, melodyId, layerId, layerOffset);     \
    }

// Each layer id here is the melody id less 3, as for the two form boxes. Just the pitch, filter
// and amp depths add 128 in a layer; the others, the mod depths among them, are stored there as
// shown.
LFO_SPIN(lfoPitchRate, 53, 50, 0)
LFO_SPIN(lfoPitchDepth, 56, 53, 128)
LFO_SPIN(lfoPitchDelay, 54, 51, 0)
LFO_SPIN(lfoPitchRise, 55, 52, 0)
LFO_SPIN(lfoPitchModDepth, 57, 54, 0)
LFO_SPIN(lfoFilterAmpRate, 60, 57, 0)
LFO_SPIN(lfoFilterDepth, 63, 60, 128)
LFO_SPIN(lfoFilterDelay, 61, 58, 0)
LFO_SPIN(lfoFilterRise, 62, 59, 0)
LFO_SPIN(lfoFilterModDepth, 64, 61, 0)
LFO_SPIN(lfoAmpDepth, 68, 65, 128)
LFO_SPIN(lfoAmpDelay, 66, 63, 0)
LFO_SPIN(lfoAmpRise, 67, 64, 0)
LFO_SPIN(lfoAmpModDepth, 69, 66, 0)
#undef LFO_SPIN

// ---- DSP ----

void ToneEditorWidgetForPublish::on_dspAlgorithmComboBox_currentIndexChanged(int index)
{
    // Turns away the -1 of an empty box and any entry the algorithm list does not have, before the
    // index is stored or used.
    if (index < 0 || index >= dspAlgorithmList.algorithms.size())
        return;
    // The algorithm has to be stored before its parameters are set up: dspParameterChanged reads
    // this id back to learn how a slot's value is to be converted, and would otherwise use the
    // former algorithm.
    toneEditDelegate.setParameter(unsigned(index), PS::TONE, 0, 78);
    // Every slot owns a label, a box, a dial and a combo box. All are hidden first, because the
    // new algorithm may have fewer parameters or need the other kind of control in the same slot.
    for (int n = 0; n < 16; ++n) {
        dspParameterLabels[n]->hide();
        dspParameterSpinBoxes[n]->hide();
        dspParameterDials[n]->hide();
        dspParameterComboBoxes[n]->hide();
    }
    const nuv::velk::data::DspAlgorithm &algorithm = dspAlgorithmList.algorithms[index];
    if (algorithm.parameters.isEmpty()) {
        dspParameterLabels[0]->setText(QStringLiteral("Nothing."));
        dspParameterLabels[0]->show();
        return;
    }
    // Limited by the 16 slots on the page as well as by the algorithm, so parameters past the
    // sixteenth get no control.
    for (int j = 0; j < algorithm.parameters.size() && j < 16; ++j) {
        const nuv::velk::data::DspParameter &parameter = algorithm.parameters[j];
        dspParameterLabels[j]->setText(parameter.displayName);
        dspParameterLabels[j]->show();
        // A parameter without a type is treated as a number.
        if (parameter.type && parameter.type->isEnumerated()) {
            QComboBox *combo = dspParameterComboBoxes[j];
            combo->clear();
            // A type does not tell how many names it has, so they are read until the first empty
            // one. Every enumerated type must return an empty string past its last name, or this
            // loop would not end.
            for (int i = 0;; ++i) {
                const QString text = parameter.type->getString(i);
                if (text.isEmpty())
                    break;
                combo->addItem(text);
            }
            combo->show();
        } else {
            QSpinBox *spin = dspParameterSpinBoxes[j];
            QDial *dial = dspParameterDials[j];
            // Numbers are shown relative to the parameter's center. With min 0, max 127 and center
            // 64 the box runs from -64 to 63. dspParameterPSValue adds the center again when
            // storing.
            const int low = parameter.min - parameter.center;
            const int high = parameter.max - parameter.center;
            {
                // Changing the range can force the former algorithm's value into the new limits
                // and report that as a change. Blocked, such a leftover is not stored as a
                // parameter of the new algorithm.
                const QSignalBlocker blockSpin(spin);
                const QSignalBlocker blockDial(dial);
                spin->setRange(low, high);
                dial->setRange(low, high);
            }
            // The signals are live again here, so a change to the default value can reach the
            // slot's handler and be stored.
            spin->setValue(parameter.defaultValue - parameter.center);
            spin->show();
            dial->show();
        }
    }
}

// Takes a shown value for slot n, counted from 1, brings the slot's controls in line and stores
// it. The arrays count from 0, hence n - 1 throughout. Nothing is stored when the algorithm cannot
// be read, is not in the list or has no such parameter.
void ToneEditorWidgetForPublish::dspParameterChanged(int n, int value)
{
    setTwin(dspParameterSpinBoxes[n - 1], dspParameterDials[n - 1], value);
    uint algorithmId = 0;
    if (!toneEditDelegate.getParameter(algorithmId, PS::TONE, 0, 78, false))
        return;
    if (int(algorithmId) >= dspAlgorithmList.algorithms.size())
        return;
    const nuv::velk::data::DspAlgorithm &algorithm = dspAlgorithmList.algorithms[int(algorithmId)];
    // A combo box reports -1 when it is cleared, as happens while an algorithm is being set up.
    // For a named choice that is not a value to store; for a number, negatives are ordinary, as
    // they are relative to the center.
    if (n - 1 >= algorithm.parameters.size()
        || (value < 0 && algorithm.parameters[n - 1].type
            && algorithm.parameters[n - 1].type->isEnumerated()))
        return;
    if (algorithm.parameters[n - 1].type && algorithm.parameters[n - 1].type->isEnumerated()) {
        // A value from the store reaches the box too, so that it is not lost at the next save.
        const QSignalBlocker block(dspParameterComboBoxes[n - 1]);
        dspParameterComboBoxes[n - 1]->setCurrentIndex(value);
    }
    // All slots share parameter 79, and the last argument tells which slot is meant.
    toneEditDelegate.setParameter(unsigned(dspParameterPSValue(n - 1, value)), PS::TONE, 0, 79,
                                  uchar(n - 1));
}

// Turns a stored parameter into the shown one: with center 64 a stored 70 shows as 6. Named
// choices have no center and pass unchanged, as does a slot the algorithm lacks. j counts from 0
// here, unlike n in dspParameterChanged.
int ToneEditorWidgetForPublish::dspParameterUIValue(int j, int stored)
{
    uint algorithmId = 0;
    toneEditDelegate.getParameter(algorithmId, PS::TONE, 0, 78, false);
    if (int(algorithmId) >= dspAlgorithmList.algorithms.size()
        || j >= dspAlgorithmList.algorithms[int(algorithmId)].parameters.size())
        return stored;
    const nuv::velk::data::DspParameter &p = dspAlgorithmList.algorithms[int(algorithmId)].parameters[j];
    return p.type && p.type->isEnumerated() ? stored : stored - p.center;
}

// The reverse of dspParameterUIValue and bound to the same rules: with center 64 a shown -10 is
// stored as 54. Both look the algorithm up anew, so they convert for the one stored at the time of
// the call.
int ToneEditorWidgetForPublish::dspParameterPSValue(int j, int shown)
{
    uint algorithmId = 0;
    toneEditDelegate.getParameter(algorithmId, PS::TONE, 0, 78, false);
    if (int(algorithmId) >= dspAlgorithmList.algorithms.size()
        || j >= dspAlgorithmList.algorithms[int(algorithmId)].parameters.size())
        return shown;
    const nuv::velk::data::DspParameter &p = dspAlgorithmList.algorithms[int(algorithmId)].parameters[j];
    return p.type && p.type->isEnumerated() ? shown : shown + p.center;
}

#define DSP_SLOT(n)                                                                                \
    void ToneEditorWidgetForPublish::on_dspParameter##n##_changed(int value)                       \
    {                                                                                              \
        dspParameterChanged(n, value);                                                             \
    }
// One handler for each slot, numbered from 1 as the widgets are; dspParameterChanged turns the
// number into an array index.
DSP_SLOT(1)
DSP_SLOT(2)
DSP_SLOT(3)
DSP_SLOT(4)
DSP_SLOT(5)
DSP_SLOT(6)
DSP_SLOT(7)
DSP_SLOT(8)
DSP_SLOT(9)
DSP_SLOT(10)
DSP_SLOT(11)
DSP_SLOT(12)
DSP_SLOT(13)
DSP_SLOT(14)
DSP_SLOT(15)
DSP_SLOT(16)
#undef DSP_SLOT

// ---- wave areas ----

void ToneEditorWidgetForPublish::on_waveLayout_selectionChanged()
{
    // A wave still being read for Listen is not played either.
    workers.listenOwner.end();
    // The player is made at the first playback, so until then there is nothing to stop.
    if (mediaPlayer)
        mediaPlayer->stop();
    // The list is used just to word the label. Whether the wave controls apply is decided by area,
    // which is null both with nothing selected and with several waves selected.
    const QList<QGraphicsItem *> selected = ui->waveLayout->scene()->selectedItems();
    WaveArea *area = singleSelectedArea();
    const QString none = selected.isEmpty() ? QStringLiteral("Not Selected")
                                            : QStringLiteral("Multiple Selected");
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Melody:
        if (area) {
            ui->melodyWaveGroup->setEnabled(true);
            ui->melodyWaveFileNameLabel->setText(area->shownFileName());
            // The first time a wave is selected it gets default settings, with its original key
            // worked out from the key range it covers. A key of 69 is kept as note 9 and octave 5.
            // Later selections find the entry and keep what the user has set.
            if (!uiWaveParameters.contains(area)) {
                const WaveArea::KeyVelocityRange range = area->keyVelocityRange();
                const int key = OriginalKey(range.keyLow, range.keyHigh);
                UIWaveParameter parameter;
                parameter.volume = 128;
                parameter.originalKeyName = qint8(key % 12);
                parameter.originalKeyOctave = qint8(key / 12);
                parameter.cent = qint16(Cent(0));
                uiWaveParameters.insert(area, parameter);
            }
            // A copy, not a reference: setting the controls below can run their handlers, which
            // write to this same entry while the later fields are still to be shown.
            const UIWaveParameter parameter = uiWaveParameters.value(area);
            ui->waveVolumeSpinBox->setValue(parameter.volume);
            ui->waveOriginalKeyNameComboBox->setCurrentIndex(parameter.originalKeyName);
            ui->waveOriginalKeyOctaveComboBox->setCurrentIndex(parameter.originalKeyOctave);
            ui->waveFineTuneSpinBox->setValue(parameter.cent);
        } else {
            // Volume 128 and key 60 (note 0, octave 5) are shown as neutral values. With no single
            // area selected the wave handlers return before storing, so this does not alter any
            // wave.
            ui->melodyWaveGroup->setEnabled(false);
            ui->melodyWaveFileNameLabel->setText(none);
            ui->waveVolumeSpinBox->setValue(128);
            ui->waveOriginalKeyNameComboBox->setCurrentIndex(0);
            ui->waveOriginalKeyOctaveComboBox->setCurrentIndex(5);
            ui->waveFineTuneSpinBox->setValue(0);
        }
        break;
    case WaveLayout::Drum: {
        // The drum widgets are looked up by name and each is tested before use, so a page without
        // them still keeps its drum state right.
        QWidget *group = formWidget("instGroupBox");
        auto *label = pageChild<QLabel *>(QStringLiteral("instWaveFileNameLabel"));
        if (area) {
            if (group)
                group->setEnabled(true);
            instSelected = true;
            if (label)
                label->setText(area->shownFileName());
            // A drum wave is taken by the lowest key of its range, which is also the key kept in
            // instKeys and used when its instrument is reset.
            currentInstKey = area->keyVelocityRange().keyLow;
            // A new wave's instrument is its key's. One placed before keeps the key it was
            // weighed at: a move under the shift question, shown again when its copy comes,
            // stays a move.
            if (!instKeys.contains(area))
                instKeys.insert(area, currentInstKey);
            resetDrumUIValue(currentInstKey);
        } else {
            if (group)
                group->setEnabled(false);
            instSelected = false;
            if (label)
                label->setText(none);
            resetDrumUIValue(0);
        }
        break;
    }
    case WaveLayout::HexLayer:
        showLayerWaveSelection(area, none);
        break;
    }
    // Until its copy is there, a wave has nothing to play.
    for (const char *name : {"melodyListenButton", "instListenButton", "layerListenButton"})
        if (auto *button = pageChild<QAbstractButton *>(QLatin1String(name)))
            button->setEnabled(!area || !area->isConverting());
}

// Takes over a finished copy. The same source may lie in several layers, so every list is searched
// and all matching waves are updated. A wave matches while it still plays from its source, or when
// its facts are not yet known.
void ToneEditorWidgetForPublish::onWaveConverted(const QUrl &source, const QUrl &copy,
                                                 const QString &format,
                                                 const nuv::velk::data::SampleFacts &facts)
{
    // The layers not shown keep their waves in the lists only. A file taken as it is
    // comes back as its own copy: it was never converted.
    for (QList<LayerWave> &list : layerWaveLists)
        for (LayerWave &wave : list)
            if (wave.sourcePath == source && wave.fileState == WaveArea::Present
                && (wave.dataPath == source || !wave.facts.known)) {
                // Dropped, or restored with its copy gone: the copy made anew.
                wave.dataPath = copy;
                wave.sourceFormat = format;
                wave.facts = facts;
                // With the source cleared, the wave counts as its own data and no longer matches
                // this source in a later call.
                if (copy == source)
                    wave.sourcePath.clear();
            } else if (copy == source && wave.awaits(source)) {
                // A copy of the page's own, read for its facts: it keeps its source.
                wave.facts = facts;
            }
    // If the selected wave plays this copy, the selection is shown afresh, which also lets the
    // Listen button be used now that there is something to play.
    WaveArea *area = singleSelectedArea();
    if (area && area->DataPath() == copy)
        on_waveLayout_selectionChanged();
}

void ToneEditorWidgetForPublish::onWaveAreaRefused(WaveArea *wave_area)
{
    // Not the user's delete: nothing to ask, the area never held a wave.
    uiWaveParameters.remove(wave_area);
    // These maps are keyed by the area's address. An entry left behind could be taken for that of
    // a later area that happens to get the same address.
    instKeys.remove(wave_area);
    waveParamNumbers.remove(wave_area);
    // Keeps the current layer's list in step with the layout, but not while layerWaveLoading is
    // set.
    if (ui->waveLayout->getTimbreType() == WaveLayout::HexLayer && !layerWaveLoading)
        saveLayerWaveParameter(currentLayer);
}

void ToneEditorWidgetForPublish::onWaveConversionRefused(const QUrl &source,
                                                         const QString &problem, bool told)
{
    bool dropped = false;
    // Removes the waves waiting for this source from every layer, including those not on show.
    for (QList<LayerWave> &list : layerWaveLists) {
        const auto gone = std::remove_if(list.begin(), list.end(), [&](const LayerWave &wave) {
            return wave.awaits(source);
        });
        // Has to be worked out before the erase, which makes the iterator gone invalid. The or
        // keeps a hit from an earlier list when a later one has none.
        dropped = dropped || gone != list.end();
        list.erase(gone, list.end());
    }
    // The user is told just once: not if the caller has done so, nor if no layer lost a wave. The
    // box is not modal, so the conversion report returns without waiting for an answer.
    if (dropped && !told && !problem.isEmpty())
        showBox(QMessageBox::Critical, problem, Qt::NonModal);
}

// Marks the waiting waves in all layers with the new state, then shows the selection afresh if the
// selected wave is one whose file is missing.
void ToneEditorWidgetForPublish::onWaveFileMissing(const QUrl &file, WaveArea::FileState state)
{
    for (QList<LayerWave> &list : layerWaveLists)
        for (LayerWave &wave : list)
            if (wave.awaits(file))
                wave.fileState = state;
    if (WaveArea *area = singleSelectedArea())
        if (area->isMissing())
            on_waveLayout_selectionChanged();
}

// Looks at the scene and at the layer lists, since a layer not on show has its waves in the lists
// alone while melody and drum waves are on the scene. One waiting wave is enough for true.
bool ToneEditorWidgetForPublish::awaitingWaveCopy() const
{
    for (QGraphicsItem *item : ui->waveLayout->scene()->items())
        if (auto *area = dynamic_cast<WaveArea *>(item))
            if (area->isConverting())
                return true;
    for (const QList<LayerWave> &list : layerWaveLists)
        for (const LayerWave &wave : list)
            if (wave.awaiting())
                return true;
    return false;
}

// Takes over ownership of an area the layout has given up. Melody and layer areas are deleted at
// the end; drum areas are kept in deletedInsts until the question is answered, because the delete
// may still be taken back.
void ToneEditorWidgetForPublish::onWaveAreaDeleted(WaveArea *wave_area, bool last)
{
    switch (ui->waveLayout->getTimbreType()) {
    case WaveLayout::Melody:
        uiWaveParameters.remove(wave_area);
        break;
    case WaveLayout::HexLayer:
        uiWaveParameters.remove(wave_area);
        if (!layerWaveLoading)
            saveLayerWaveParameter(currentLayer);
        break;
    case WaveLayout::Drum: {
        instKeys.remove(wave_area);
        // One question covers the batch; the areas wait for its answer off the layout.
        deletedInsts.append({wave_area, wave_area->keyVelocityRange().keyLow});
        // last marks the end of one delete action. Deleting three waves adds three entries and
        // asks once, at the third. Areas deleted while the question is still open join the same
        // batch and share its answer.
        if (last && !instResetAsked) {
            instResetAsked = true;
            askYesNo(QStringLiteral("Do you want to reset inst parameters?"),
                     toneEditDelegate.toneRequest().deliver(
                             [this](std::optional<bool> reset) { instResetAnswered(reset); }));
        }
        // Leaves before the delete below: the area now belongs to deletedInsts, and
        // instResetAnswered either puts it back or deletes it.
        return;
    }
    }
    // The layout has taken the area off its scene and leaves it to its receiver; it does
    // not touch the area again after reporting it.
    delete wave_area;
}

// Ends the wait for a batch of deleted drum waves. Yes resets each key's instrument and deletes
// the area, No just deletes it, and no answer at all tries to put it back on the layout.
void ToneEditorWidgetForPublish::instResetAnswered(std::optional<bool> reset)
{
    // Cleared first, so that a drum wave deleted from now on brings up a new question.
    instResetAsked = false;
    // The batch as it is now: a new tone or another one opened has deleted it.
    const QList<DeletedInst> batch = std::exchange(deletedInsts, {});
    for (const DeletedInst &deleted : batch) {
        // Not answered: the delete is taken back, every area of it that still has room.
        if (!reset && ui->waveLayout->putBackWaveArea(deleted.area)) {
            // The deletion removed this entry, so it is restored with the key noted then. The area
            // belongs to the layout again, and the continue keeps it from being deleted.
            instKeys.insert(deleted.area, deleted.key);
            continue;
        }
        // An area that could not be put back also gets here, with no answer given. It counts as
        // No: the area is deleted and the instrument's settings stay.
        if (reset.value_or(false))
            toneEditDelegate.resetInstParameters(uchar(deleted.key));
        delete deleted.area;
    }
    // Called once after the whole batch, when it is settled which areas are back on the layout and
    // which are gone.
    ui->waveLayout->endUnwantedConversions();
    ui->waveLayout->onWaveAreaChanged();
}

void ToneEditorWidgetForPublish::on_waveVolumeSpinBox_valueChanged(int value)
{
    setTwin(ui->waveVolumeSpinBox, ui->waveVolumeVerticalSlider, value);
    WaveArea *area = singleSelectedArea();
    if (!area)
        return;
    // The setting is kept with the area in every edit mode; the tone itself is written below just
    // when editing with the keyboard.
    editedWaveParameter(area).volume = qint16(value);
    if (toneEditDelegate.getEditMode() != ToneEditDelegate::EditWithKeyboard)
        return;
    // One wave can fill several places in the tone, and the volume is stored with the place, not
    // with the wave. Each pair gives the split number and the block inside it, and all must be
    // written for the wave to sound equally loud over its range.
    for (const QPair<int, int> &place : ui->waveLayout->wavePlacesInfo(area))
        toneEditDelegate.setParameter(unsigned(value), PS::SPLIT, ushort(place.first), 34,
                                      ToneEditDelegate::Block {ushort(place.second)});
}

void ToneEditorWidgetForPublish::setOriginalKey(WaveArea *area, int name, int octave,
                                                QComboBox *nameBox, QComboBox *octaveBox,
                                                int waveParamNumber)
{
    // Keys end at 127, but the boxes can be set beyond that: note 11 in octave 10 would be 131.
    // Such a choice becomes note 7 in octave 10, which is 7 + 120 = 127. The boxes are corrected
    // with signals blocked, so that their handlers do not call back into this method halfway.
    if (name + 12 * octave >= 128) {
        const QSignalBlocker blockName(nameBox);
        const QSignalBlocker blockOctave(octaveBox);
        nameBox->setCurrentIndex(7);
        octaveBox->setCurrentIndex(10);
        name = 7;
        octave = 10;
    }
    UIWaveParameter &parameter = editedWaveParameter(area);
    parameter.originalKeyName = qint8(name);
    parameter.originalKeyOctave = qint8(octave);
    // The tone holds the key as one number, so note 9 in octave 5 is written as 69.
    if (toneEditDelegate.getEditMode() == ToneEditDelegate::EditWithKeyboard)
        toneEditDelegate.setParameter(unsigned(name + 12 * octave), PS::WAVEPARAM,
                                      ushort(waveParamNumber), 6);
}

void ToneEditorWidgetForPublish::on_waveOriginalKeyNameComboBox_currentIndexChanged(int index)
{
    // The octave comes from the wave's own entry and not from its box. While a newly selected wave
    // is being shown, the boxes change one after the other, and the octave box may still show the
    // previous wave's.
    if (WaveArea *area = singleSelectedArea())
        setOriginalKey(area, index, uiWaveParameters[area].originalKeyOctave,
                       ui->waveOriginalKeyNameComboBox, ui->waveOriginalKeyOctaveComboBox,
                       waveParamNumbers.value(area, 0));
}

void ToneEditorWidgetForPublish::on_waveOriginalKeyOctaveComboBox_currentIndexChanged(int index)
{
    // The counterpart of the note handler: here the note is taken from the wave's entry, for the
    // same reason. A wave without a number of its own uses 0.
    if (WaveArea *area = singleSelectedArea())
        setOriginalKey(area, uiWaveParameters[area].originalKeyName, index,
                       ui->waveOriginalKeyNameComboBox, ui->waveOriginalKeyOctaveComboBox,
                       waveParamNumbers.value(area, 0));
}

void ToneEditorWidgetForPublish::on_waveFineTuneSpinBox_valueChanged(int value)
{
    setTwin(ui->waveFineTuneSpinBox, ui->waveFineTuneDial, value);
    WaveArea *area = singleSelectedArea();
    if (!area)
        return;
    editedWaveParameter(area).cent = qint16(value);
    // The tuning can be negative, so it is cut to 16 bits before it is widened. A result of -100
    // is stored as 65436, where a direct cast would give 4294967196.
    if (toneEditDelegate.getEditMode() == ToneEditDelegate::EditWithKeyboard)
        toneEditDelegate.setParameter(unsigned(quint16(qint16(TGFineTune(value)))), PS::WAVEPARAM,
                                      ushort(waveParamNumbers.value(area, 0)), 1);
}

namespace {

// These three are shared by all pages of the process. The first lets just one warm-up start, the
// second is set by the warm-up thread when it is done, and the third counts players made before
// that. They are atomic because the thread and the window both use them.
std::atomic_bool mediaWarmUpStarted {false};
std::atomic_bool mediaWarmedUp {false};
std::atomic_int coldPlayers {0};

} // namespace

// True means the warm-up has run its course, not that GStreamer was found: the flag is set even if
// the library cannot be loaded or its start fails.
bool ToneEditorWidgetForPublish::mediaBackEndReady()
{
    return mediaWarmedUp.load();
}

int ToneEditorWidgetForPublish::coldPlayerStarts()
{
    return coldPlayers.load();
}

// Returns at once; the work is done on its own low-priority thread. Calls after the first do
// nothing, from whichever page they come.
void ToneEditorWidgetForPublish::startMediaWarmUp()
{
    if (mediaWarmUpStarted.exchange(true))
        return;
    // GStreamer's own start, its plugin registry built or checked, where the window does
    // not wait. Only that: the player's plugin loaded here would belong to a thread that
    // ends, and the later players' objects with it.
    workers.mediaWarmUp.reset(QThread::create([] {
        // The library is opened by name while running, so a system without it just skips this
        // step. The handle is not closed, which keeps what gst_init_check has set up in place for
        // later players.
        if (void *gst = ::dlopen("libgstreamer-1.0.so.0", RTLD_NOW)) {
            using InitCheck = int (*)(int *, char ***, void **);
            if (auto init = reinterpret_cast<InitCheck>(::dlsym(gst, "gst_init_check")))
                init(nullptr, nullptr, nullptr);
        }
        mediaWarmedUp.store(true);
    }));
    workers.mediaWarmUp->start(QThread::LowPriority);
}

// Makes the player at first use and returns the same one from then on. Making it before the
// warm-up is done is allowed and just counted.
QMediaPlayer &ToneEditorWidgetForPublish::player()
{
    if (!mediaPlayer) {
        if (!mediaWarmedUp.load())
            ++coldPlayers;
        mediaPlayer = std::make_unique<QMediaPlayer>();
        // Connected by name and text, so the slot's name and its argument type must match the
        // declaration exactly. A mismatch shows up when the program runs, not when it is built.
        connect(mediaPlayer.get(), SIGNAL(stateChanged(QMediaPlayer::State)), this,
                SLOT(on_mediaPlayer_stateChanged(QMediaPlayer::State)));
    }
    return *mediaPlayer;
}

// Works as a switch: while something plays, it stops. Otherwise it has the selected wave's file
// read on the listen pool, and the bytes come back through the ticket to listenRead, which starts
// the player. The window does not wait for the disk.
void ToneEditorWidgetForPublish::listenWave()
{
    if (mediaPlayer && mediaPlayer->state() == QMediaPlayer::PlayingState) {
        mediaPlayer->stop();
        return;
    }
    WaveArea *area = singleSelectedArea();
    // A wave being converted has no copy to play yet.
    if (!area || area->isConverting())
        return;
    // Drops an earlier Listen whose file is still being read, so that two quick clicks do not play
    // one after the other.
    workers.listenOwner.end();
    // Copied now, because the area may be deleted while its file is being read.
    const QUrl url = area->DataPath();
    // Played only while both the tone and this Listen last.
    auto play = toneEditDelegate.toneRequest().deliver(
            [this, url](const QByteArray &bytes) { listenRead(url, bytes); });
    // Takes out reads that are queued but not started. One already running goes on, but its ticket
    // has ended.
    workers.listenPool->clear();
    workers.listenPool->start([listen = workers.listenOwner.ticket(), url, play] {
        using nuv::velk::data::SampleFile::Verdict;
        // More than any wave the page takes, as it is or as its copy.
        constexpr qint64 MaxListenBytes = 64 * 1024 * 1024;
        const QString path = url.toLocalFile();
        int fd = -1;
        struct stat status {};
        QByteArray bytes;
        const bool taken = nuv::velk::data::SampleFile::open(path, fd, &status) == Verdict::Taken;
        const nuv::lodge::etc::Descriptor opened(fd);
        // The limit also makes the casts below valid: 64 MiB is 67108864, which fits an int. A
        // larger file is not read and leaves bytes empty.
        if (taken && status.st_size <= MaxListenBytes) {
            bytes.resize(int(status.st_size));
            // Cut to the number of bytes read, so a file that became shorter meanwhile does not
            // end in unset bytes.
            bytes.resize(int(nuv::velk::data::SampleFile::readAt(fd, bytes.data(), bytes.size(), 0)));
        }
        // Posted after a failed read too, with no bytes; listenRead then does nothing.
        listen.post([play, bytes]() mutable { play(bytes); });
    });
}

void ToneEditorWidgetForPublish::listenRead(const QUrl &url, const QByteArray &bytes)
{
    // A file that could not be read plays nothing, as a player given its name did.
    if (bytes.isEmpty())
        return;
    auto stream = std::make_unique<QBuffer>();
    // The data must be set before the buffer is opened, as QBuffer ignores setData while open.
    stream->setData(bytes);
    stream->open(QIODevice::ReadOnly);
    // The player does not take over the stream, it just reads from it while playing. The new
    // buffer is handed over first and the old one in listenBytes is freed after that, so the
    // player does not at any moment point to a deleted one.
    player().setMedia(url, stream.get());
    listenBytes = std::move(stream);
    player().play();
}

void ToneEditorWidgetForPublish::on_melodyListenButton_clicked() { listenWave(); }

void ToneEditorWidgetForPublish::on_instListenButton_clicked() { listenWave(); }

void ToneEditorWidgetForPublish::on_keyScaleMinusPushButton_clicked() { scaleDownKey(); }

void ToneEditorWidgetForPublish::on_keyScalePlusPushButton_clicked() { scaleUpKey(); }

// Each step doubles the width of the keys, from step 0 at normal size to step 3 at eight times.
// The height is not scaled.
void ToneEditorWidgetForPublish::scaleUpKey()
{
    if (keyScaleStep == 3)
        return;
    ui->waveLayout->scale(2.0, 1.0);
    // The test sees the step before it is raised, so it holds on leaving normal size and not on
    // later steps. The layout then grows by the height of its horizontal scroll bar, which makes
    // up for the room the bar takes.
    if (keyScaleStep++ == 0)
        ui->waveLayout->setFixedHeight(ui->waveLayout->geometry().height()
                                       + ui->waveLayout->horizontalScrollBar()->geometry().height());
    fitWaveColumn();
    ui->keyScalePlusPushButton->setEnabled(keyScaleStep != 3);
    ui->keyScaleMinusPushButton->setEnabled(true);
}

void ToneEditorWidgetForPublish::scaleDownKey()
{
    if (keyScaleStep == 0)
        return;
    // Halving exactly undoes a doubling, so going up and down repeatedly brings back the original
    // scale without rounding drift.
    ui->waveLayout->scale(0.5, 1.0);
    // Here the step is lowered before the test, so the added height is taken away on the return to
    // normal size. The two methods must change the height at the same step, or the layout would
    // grow or shrink with each round.
    if (--keyScaleStep == 0)
        ui->waveLayout->setFixedHeight(ui->waveLayout->geometry().height()
                                       - ui->waveLayout->horizontalScrollBar()->geometry().height());
    fitWaveColumn();
    ui->keyScaleMinusPushButton->setEnabled(keyScaleStep != 0);
    ui->keyScalePlusPushButton->setEnabled(true);
}

// The captions follow the player's state and not the click, since playback starts later, once the
// file is read, and may end by itself. Paused counts as not playing, so it shows Listen too.
void ToneEditorWidgetForPublish::on_mediaPlayer_stateChanged(QMediaPlayer::State state)
{
    const QString caption = state == QMediaPlayer::PlayingState ? QStringLiteral("Stop")
                                                                : QStringLiteral("Listen");
    for (const char *name : {"melodyListenButton", "instListenButton", "layerListenButton"})
        if (auto *button = pageChild<QAbstractButton *>(QLatin1String(name)))
            button->setText(caption);
}

} // namespace nuv::velk::gui
