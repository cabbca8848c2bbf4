/*
 * Holds the built-in table of DSP algorithms and turns it into the Qt objects the rest of the
 * program reads. The constant rows are grouped per algorithm and tied together by one master
 * table; DspAlgorithmList::initialize() walks that table and builds a DspAlgorithm with its user
 * and hidden parameters for each row. User parameters get their shared value type by name on the
 * way. The searches scan the built list and return pointers into it, so they find nothing until
 * initialize() has run. Row order is data: a row's place becomes the parameter's list position.
 */
#include "DspAlgorithm.h"

#include "DspParameterType.h"

#include <iterator>

namespace nuv::velk::data {

namespace {

// Raw form of a parameter the user can set. With center 64, a range of 52 to 76 reads as -12 to
// +12. The last column must match a name registered in DspParameterTypeContainer, or the parameter
// ends up without a type.
struct UserRow
{
    const char *key;
    const char *displayName;
    int min, max, center, defaultValue;
    const char *type;
};

// Raw form of a hidden coefficient. It has neither a shown name nor a type: initialize() reuses
// the key as the shown name and leaves the type null.
struct HiddenRow
{
    const char *key;
    int min, max, center, defaultValue;
};

// Ties an algorithm's id and names to its two row arrays. An absent array is a null pointer with
// count 0; the count alone bounds the loops in initialize(), so the null is never read.
struct AlgorithmRow
{
    int id;
    const char *name;
    const char *displayName;
    const UserRow *users;
    int userCount;
    const HiddenRow *hidden;
    int hiddenCount;
};

// Entered as the keyboard has them, odd values included: Enhancer's LowPhase default lies
// above its maximum, Rotary's FixedDrive is all zero, Flanger's Polarity is 0x80001.
constexpr UserRow EqualizerUser[] = {
    {"Eq1Frequency", "EQ1 Frequency", 0, 19, 0, 11, "EqFrequency"},
    {"Eq1Gain", "EQ1 Gain", 52, 76, 64, 64, "EqGain"},
    {"Eq2Frequency", "EQ2 Frequency", 0, 19, 0, 13, "EqFrequency"},
    {"Eq2Gain", "EQ2 Gain", 52, 76, 64, 64, "EqGain"},
    {"Eq3Frequency", "EQ3 Frequency", 0, 19, 0, 17, "EqFrequency"},
    {"Eq3Gain", "EQ3 Gain", 52, 76, 64, 64, "EqGain"},
    {"InputLevel", "Input Level", 0, 127, 0, 127, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Rows sit at positions 0 to 4, so Depth is element 2. Inserting a row in the middle would shift
// the elements of those after it.
constexpr UserRow CompressorUser[] = {
    {"Attack", "Attack", 0, 127, 0, 0, "00_7F"},
    {"Release", "Release", 0, 127, 0, 126, "00_7F"},
    {"Depth", "Depth", 0, 127, 0, 96, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 106, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// The upper bound 524287 is 0x7FFFF, the largest 19-bit number, so these values need a full int
// and not the 0 to 127 of the user rows.
constexpr HiddenRow CompressorHidden[] = {
    {"Sense", 0, 524287, 0, 524287},
    {"Rate", 0, 524287, 0, 524160},
    {"Threshold", 0, 524287, 0, 2048},
    {"Attack2", 0, 524287, 0, 524287},
    {"Release2", 0, 524287, 0, 16384},
};
constexpr UserRow LimiterUser[] = {
    {"Limit", "Limit", 0, 127, 0, 10, "00_7F"},
    {"Attack", "Attack", 0, 127, 0, 0, "00_7F"},
    {"Release", "Release", 0, 127, 0, 112, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 90, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Close to the compressor's hidden rows but in another order: element 2 is Attack2 here and
// Threshold there. Positions cannot be carried over between algorithms.
constexpr HiddenRow LimiterHidden[] = {
    {"Sense", 0, 524287, 0, 524287},
    {"Rate", 0, 524287, 0, 520192},
    {"Attack2", 0, 524287, 0, 524287},
    {"Release2", 0, 524287, 0, 4096},
    {"Ratio", 0, 524287, 0, 524287},
};
constexpr UserRow EnhancerUser[] = {
    {"LowFrequency", "Low Frequency", 0, 127, 0, 40, "00_7F"},
    {"LowGain", "Low Gain", 0, 127, 0, 45, "00_7F"},
    {"HighFrequency", "High Frequency", 0, 127, 0, 25, "00_7F"},
    {"HighGain", "High Gain", 0, 127, 0, 98, "00_7F"},
    {"InputLevel", "Input Level", 0, 127, 0, 120, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 120, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// LowPhase has its center at its maximum, 524288, and its default 65536 higher. Nothing in
// initialize() clamps a default, so code that limits values to min and max would change this one.
constexpr HiddenRow EnhancerHidden[] = {
    {"LowPhase", 32769, 524288, 524288, 589824},
    {"HighPhase", 0, 491519, 0, 458752},
    {"DirectLevel", 0, 524287, 0, 491520},
};
// WetLevel comes first here, at position 0, while the equalizer has it at 7. Find a level by its
// key, not by a fixed position.
constexpr UserRow ReflectionUser[] = {
    {"WetLevel", "Wet Level", 0, 127, 0, 108, "00_7F"},
    {"Feedback", "Feedback", 0, 127, 0, 48, "00_7F"},
    {"Tone", "Tone", 0, 127, 0, 120, "00_7F"},
    {"InputLevel", "Input Level", 0, 127, 0, 96, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 108, "00_7F"},
};
// Manual is centered on 64, so its default of 101 reads as +37. LfoWaveform's 0 to 2 index the
// three texts of its type.
constexpr UserRow PhaserUser[] = {
    {"Resonance", "Resonance", 0, 127, 0, 64, "00_7F"},
    {"Manual", "Manual", 0, 127, 64, 101, "40Center"},
    {"LfoRate", "LFO Rate", 0, 127, 0, 8, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 111, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 2, 0, 0, "LfoWaveformSinTriRnd"},
    {"InputLevel", "Input Level", 0, 127, 0, 102, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 120, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 120, "00_7F"},
};
// The center of 0 lies below the minimum of 262143; for this row it is no usable value.
constexpr HiddenRow PhaserHidden[] = {
    {"ModLimit", 262143, 524287, 0, 393215},
};
// LfoWaveform stops at 1 and so takes the two-item type, without the phaser's "Random". Polarity
// is a user parameter here, its default 1 reading "+".
constexpr UserRow ChorusUser[] = {
    {"LfoRate", "LFO Rate", 0, 127, 0, 32, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 48, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 1, 0, 0, "LfoWaveformSinTri"},
    {"Feedback", "Feedback", 0, 127, 64, 64, "40Center"},
    {"WetLevel", "Wet Level", 0, 127, 0, 112, "00_7F"},
    {"Polarity", "Polarity", 0, 1, 0, 1, "PlusMinus"},
    {"InputLevel", "Input Level", 0, 127, 0, 112, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 112, "00_7F"},
};
// The right range is the left one moved up by 1024: 513 + 1024 = 1537 and 1023 + 1024 = 2047. Both
// defaults are at their maximum.
constexpr HiddenRow ChorusHidden[] = {
    {"DelayTimeL", 513, 1023, 0, 1023},
    {"DelayTimeR", 1537, 2047, 0, 2047},
};
// Without a user Polarity row, InputLevel is at position 5, against 6 in the chorus. Feedback's
// default of 104 reads as +40 from its center.
constexpr UserRow FlangerUser[] = {
    {"LfoRate", "LFO Rate", 0, 127, 0, 32, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 48, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 2, 0, 0, "LfoWaveformSinTriRnd"},
    {"Feedback", "Feedback", 0, 127, 64, 104, "40Center"},
    {"WetLevel", "Wet Level", 0, 127, 0, 112, "00_7F"},
    {"InputLevel", "Input Level", 0, 127, 0, 96, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 112, "00_7F"},
};
// Both delay defaults lie 3 above their minimum, again 1024 apart. Polarity has equal minimum,
// maximum and default, which makes it a constant that still occupies element 2.
constexpr HiddenRow FlangerHidden[] = {
    {"DelayTimeL", 513, 1023, 0, 516},
    {"DelayTimeR", 1537, 2047, 0, 1540},
    {"Polarity", 524289, 524289, 0, 524289},
};
// The keys are "Rate" and "Depth" although the shown names say LFO; the chorus and phaser use
// "LfoRate" and "LfoDepth". A lookup by key has to use the right spelling for the algorithm.
constexpr UserRow TremoloUser[] = {
    {"Rate", "LFO Rate", 0, 127, 0, 58, "00_7F"},
    {"Depth", "LFO Depth", 0, 127, 0, 64, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 2, 0, 0, "LfoWaveformSinTriTra"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Starts with the same three parameters as the tremolo, then adds Manual, which moves WetLevel
// from position 3 to 4.
constexpr UserRow AutoPanUser[] = {
    {"Rate", "LFO Rate", 0, 127, 0, 24, "00_7F"},
    {"Depth", "LFO Depth", 0, 127, 0, 96, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 2, 0, 0, "LfoWaveformSinTriTra"},
    {"Manual", "Manual", 0, 127, 64, 64, "40Center"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Speed and Brake are two-item lists: the defaults 1 and 0 read "Fast" and "Rotate". VibCho's
// range of 0 to 6 covers the seven texts of its type.
constexpr UserRow RotaryUser[] = {
    {"Speed", "Speed", 0, 1, 0, 1, "RotarySpeed"},
    {"Brake", "Brake", 0, 1, 0, 0, "RotaryBrake"},
    {"FallAccel", "Fall Accel", 0, 127, 0, 10, "00_7F"},
    {"RiseAccel", "Rise Accel", 0, 127, 0, 18, "00_7F"},
    {"SlowRate", "Slow Rate", 0, 127, 0, 16, "00_7F"},
    {"FastRate", "Fast Rate", 0, 127, 0, 110, "00_7F"},
    {"VibCho", "Vibrato/Chorus", 0, 6, 0, 0, "RotaryVibCho"},
    {"WetLevel", "Wet Level", 0, 127, 0, 100, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// The three Fixed rows allow a single value each, as minimum equals maximum. PhaserManual is
// centered on 524288, so its default of 466944 lies 57344 below the center.
constexpr HiddenRow RotaryHidden[] = {
    {"PhaserDepth", 8192, 524287, 0, 16384},
    {"PhaserManual", 1, 1048575, 524288, 466944},
    {"ChorusDepth", 0, 32767, 0, 2304},
    {"Resonance", 32768, 524287, 0, 524287},
    {"LpfCutoff", 45056, 524287, 0, 180224},
    {"ChorusLevel", 0, 524287, 0, 393216},
    {"PhaserLevel", 0, 524287, 0, 196608},
    {"FixedInput", 262144, 262144, 0, 262144},
    {"FixedDrive", 0, 0, 0, 0},
    {"FixedVolume", 131072, 131072, 0, 131072},
};
// Two overdrive rows followed by the nine rotary rows with the same ranges and defaults, so each
// rotary parameter sits two positions later: Speed is 2 here and 0 in the plain rotary.
constexpr UserRow RotaryDriveUser[] = {
    {"OverdriveGain", "Overdrive Gain", 0, 127, 0, 80, "00_7F"},
    {"OverdriveLevel", "Overdrive Level", 0, 127, 0, 33, "00_7F"},
    {"Speed", "Speed", 0, 1, 0, 1, "RotarySpeed"},
    {"Brake", "Brake", 0, 1, 0, 0, "RotaryBrake"},
    {"FallAccel", "Fall Accel", 0, 127, 0, 10, "00_7F"},
    {"RiseAccel", "Rise Accel", 0, 127, 0, 18, "00_7F"},
    {"SlowRate", "Slow Rate", 0, 127, 0, 16, "00_7F"},
    {"FastRate", "Fast Rate", 0, 127, 0, 110, "00_7F"},
    {"VibCho", "Vibrato/Chorus", 0, 6, 0, 0, "RotaryVibCho"},
    {"WetLevel", "Wet Level", 0, 127, 0, 100, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Repeats the first seven hidden rows of the plain rotary, without the Fixed ones. The tables are
// separate, so a change to one does not reach the other.
constexpr HiddenRow RotaryDriveHidden[] = {
    {"PhaserDepth", 8192, 524287, 0, 16384},
    {"PhaserManual", 1, 1048575, 524288, 466944},
    {"ChorusDepth", 0, 32767, 0, 2304},
    {"Resonance", 32768, 524287, 0, 524287},
    {"LpfCutoff", 45056, 524287, 0, 180224},
    {"ChorusLevel", 0, 524287, 0, 393216},
    {"PhaserLevel", 0, 524287, 0, 196608},
};
// Manual counts from 0 here, with the plain numeric type, unlike the phaser's Manual, which is
// centered on 64.
constexpr UserRow LfoWahUser[] = {
    {"InputLevel", "Input Level", 0, 127, 0, 91, "00_7F"},
    {"Resonance", "Resonance", 0, 127, 0, 111, "00_7F"},
    {"Manual", "Manual", 0, 127, 0, 22, "00_7F"},
    {"LfoRate", "LFO Rate", 0, 127, 0, 26, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 117, "00_7F"},
    {"LfoWaveform", "LFO Waveform", 0, 2, 0, 0, "LfoWaveformSinTriRnd"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Depth is the centered value in this table: its default of 120 reads as +56. Manual is a plain 0
// to 127.
constexpr UserRow AutoWahUser[] = {
    {"InputLevel", "Input Level", 0, 127, 0, 91, "00_7F"},
    {"Resonance", "Resonance", 0, 127, 0, 111, "00_7F"},
    {"Manual", "Manual", 0, 127, 0, 33, "00_7F"},
    {"Depth", "Depth", 0, 127, 64, 120, "40Center"},
    {"WetLevel", "Wet Level", 0, 127, 0, 120, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
constexpr HiddenRow AutoWahHidden[] = {
    {"Sensitivity", 0, 524287, 0, 393216},
    {"KeyboardFollow", 0, 524287, 0, 2048},
};
// The key "Speaker" is shown as "Amp". Its range of 0 to 16 fits the 17 texts of its type, and
// Routing's default of 3 reads "Dist-Wah".
constexpr UserRow DistortionUser[] = {
    {"Gain", "Dist Gain", 0, 127, 0, 60, "00_7F"},
    {"Level", "Dist Level", 0, 127, 0, 26, "00_7F"},
    {"Low", "Dist Low", 0, 127, 0, 64, "00_7F"},
    {"High", "Dist High", 0, 127, 0, 64, "00_7F"},
    {"WahType", "Wah Type", 0, 5, 0, 0, "DistortionWahType"},
    {"WahDepth", "Wah Depth", 0, 127, 64, 64, "40Center"},
    {"WahManual", "Wah Manual", 0, 127, 0, 58, "00_7F"},
    {"Routing", "Routing", 0, 3, 0, 3, "DistortionRouting"},
    {"Speaker", "Amp", 0, 16, 0, 0, "DistortionSpeaker"},
    {"WetLevel", "Wet Level", 0, 127, 0, 100, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// Both pitch rows are centered on 64: Pitch runs from -24 to +24 with a default of +14 (78 - 64),
// Fine from -50 to +50. Fine comes last, at position 6, away from Pitch at 0.
constexpr UserRow PitchShifterUser[] = {
    {"Pitch", "Pitch", 40, 88, 64, 78, "PitchShifterPitch"},
    {"HighDamp", "High Damp", 0, 127, 0, 96, "00_7F"},
    {"Feedback", "Feedback", 0, 127, 0, 0, "00_7F"},
    {"InputLevel", "Input Level", 0, 127, 0, 112, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 112, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 112, "00_7F"},
    {"Fine", "Fine", 14, 114, 64, 64, "PitchShifterFineTune"},
};
constexpr UserRow MultiChorusUser[] = {
    {"LfoRate", "LFO Rate", 0, 127, 0, 32, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 48, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 112, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 112, "00_7F"},
};
constexpr UserRow RingModulatorUser[] = {
    {"OscFrequency", "OSC Frequency", 0, 127, 0, 104, "00_7F"},
    {"LfoRate", "LFO Rate", 0, 127, 0, 64, "00_7F"},
    {"LfoDepth", "LFO Depth", 0, 127, 0, 0, "00_7F"},
    {"Tone", "Tone", 0, 127, 0, 96, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 0, "00_7F"},
};
// DryLevel precedes WetLevel here, at 10 and 11; the other tables have them the other way round.
// TempoSync's maximum of 6 matches the seven texts of DelayTempoSync, not the eleven of
// DelayTempoSyncDummy.
constexpr UserRow DelayUser[] = {
    {"DelayTime", "Delay Time", 0, 127, 0, 96, "00_7F"},
    {"DelayRatioL", "Delay Ratio L", 0, 127, 0, 48, "00_7F"},
    {"DelayRatioR", "Delay Ratio R", 0, 127, 0, 64, "00_7F"},
    {"DelayLevelL", "Delay Level L", 0, 127, 0, 112, "00_7F"},
    {"DelayLevelR", "Delay Level R", 0, 127, 0, 112, "00_7F"},
    {"FeedbackType", "Feedback Type", 0, 1, 0, 0, "DelayFeedbackType"},
    {"Feedback", "Feedback", 0, 127, 0, 64, "00_7F"},
    {"HighDamp", "High Damp", 0, 127, 0, 112, "00_7F"},
    {"TempoSync", "Tempo Sync", 0, 6, 0, 0, "DelayTempoSync"},
    {"InputLevel", "Input Level", 0, 127, 0, 112, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 112, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 127, "00_7F"},
};
// LidType's maximum of 2 goes with the three-item type; LidType2 has a fourth text that this range
// could not reach.
constexpr UserRow PianoFxUser[] = {
    {"LidType", "Lid Type", 0, 2, 0, 1, "LidType"},
    {"ReflectionLevel", "Reflection Level", 0, 127, 0, 0, "00_7F"},
    {"InputLevel", "Input Level", 0, 127, 0, 127, "00_7F"},
    {"WetLevel", "Wet Level", 0, 127, 0, 112, "00_7F"},
    {"DryLevel", "Dry Level", 0, 127, 0, 32, "00_7F"},
};

// Each id equals the row's index, 0 to 20, so the built list comes out in id order. The std::size
// results fit the int counts without a cast because they are compile-time constants.
constexpr AlgorithmRow Algorithms[] = {
    {0, "Through", "Through", nullptr, 0, nullptr, 0},
    {1, "Equalizer", "Equalizer", EqualizerUser, std::size(EqualizerUser), nullptr, 0},
    {2, "Compressor", "Compressor", CompressorUser, std::size(CompressorUser), CompressorHidden, std::size(CompressorHidden)},
    {3, "Limiter", "Limiter", LimiterUser, std::size(LimiterUser), LimiterHidden, std::size(LimiterHidden)},
    {4, "Enhancer", "Enhancer", EnhancerUser, std::size(EnhancerUser), EnhancerHidden, std::size(EnhancerHidden)},
    {5, "Reflection", "Early Reflection", ReflectionUser, std::size(ReflectionUser), nullptr, 0},
    {6, "Phaser", "Phaser", PhaserUser, std::size(PhaserUser), PhaserHidden, std::size(PhaserHidden)},
    {7, "Chorus", "Chorus", ChorusUser, std::size(ChorusUser), ChorusHidden, std::size(ChorusHidden)},
    {8, "Flanger", "Flanger", FlangerUser, std::size(FlangerUser), FlangerHidden, std::size(FlangerHidden)},
    {9, "Tremolo", "Tremolo", TremoloUser, std::size(TremoloUser), nullptr, 0},
    {10, "AutoPan", "Auto Pan", AutoPanUser, std::size(AutoPanUser), nullptr, 0},
    {11, "Rotary", "Rotary", RotaryUser, std::size(RotaryUser), RotaryHidden, std::size(RotaryHidden)},
    {12, "RotaryDrive", "Drive Rotary", RotaryDriveUser, std::size(RotaryDriveUser), RotaryDriveHidden, std::size(RotaryDriveHidden)},
    {13, "LfoWah", "LFO Wah", LfoWahUser, std::size(LfoWahUser), nullptr, 0},
    {14, "AutoWah", "Auto Wah", AutoWahUser, std::size(AutoWahUser), AutoWahHidden, std::size(AutoWahHidden)},
    {15, "Distortion", "Distortion", DistortionUser, std::size(DistortionUser), nullptr, 0},
    {16, "PitchShifter", "Pitch Shifter", PitchShifterUser, std::size(PitchShifterUser), nullptr, 0},
    {17, "MultiChorus", "Multi Chorus", MultiChorusUser, std::size(MultiChorusUser), nullptr, 0},
    {18, "RingModulator", "Ring Modulator", RingModulatorUser, std::size(RingModulatorUser), nullptr, 0},
    {19, "Delay", "Delay", DelayUser, std::size(DelayUser), nullptr, 0},
    {20, "PianoFx", "Piano Effect", PianoFxUser, std::size(PianoFxUser), nullptr, 0},
};

} // namespace

// Borrows a shared instance: copying a parameter copies just the pointer, and nobody deletes it.
// An earlier type is overwritten even when the name is unknown.
void DspParameter::setType(const QString &typeName)
{
    type = DspParameterTypeContainer::get(typeName);
}

// Placeholder algorithm without parameters. Its id stays 0, the same as "Through", so it can be
// told apart by its name but not by its id.
DspAlgorithm DspAlgorithm::createNull()
{
    DspAlgorithm null;
    null.name = QStringLiteral("//NA");
    return null;
}

void DspAlgorithmList::initialize()
{
    // Clearing first keeps a second call from doubling the list, at the price of invalidating
    // pointers from earlier searches.
    algorithms.clear();
    for (const AlgorithmRow &row : Algorithms) {
        DspAlgorithm algorithm;
        algorithm.id = row.id;
        algorithm.name = QString::fromLatin1(row.name);
        algorithm.displayName = QString::fromLatin1(row.displayName);
        for (int i = 0; i < row.userCount; ++i) {
            const UserRow &u = row.users[i];
            DspParameter p;
            p.key = QString::fromLatin1(u.key);
            p.displayName = QString::fromLatin1(u.displayName);
            p.min = u.min;
            p.max = u.max;
            p.center = u.center;
            p.defaultValue = u.defaultValue;
            p.setType(QString::fromLatin1(u.type));
            algorithm.parameters.append(p);
        }
        // No setType() here: the type keeps its null default, which readers of hidden parameters
        // must expect.
        for (int i = 0; i < row.hiddenCount; ++i) {
            const HiddenRow &h = row.hidden[i];
            DspParameter p;
            p.key = QString::fromLatin1(h.key);
            p.displayName = p.key;
            p.min = h.min;
            p.max = h.max;
            p.center = h.center;
            p.defaultValue = h.defaultValue;
            p.hidden = true;
            algorithm.hiddenParameters.append(p);
        }
        // Appended only when both parameter lists are full, since the list stores its own copy and
        // later changes to the local would be lost.
        algorithms.append(algorithm);
    }
}

// Linear scan that returns the address of the list's own element, or null for an unknown id such
// as 21. The loop variable has to stay a reference; with a copy the address would dangle.
const DspAlgorithm *DspAlgorithmList::searchById(int id) const
{
    for (const DspAlgorithm &algorithm : algorithms)
        if (algorithm.id == id)
            return &algorithm;
    return nullptr;
}

// Exact, case-sensitive match on displayName: "Drive Rotary" finds id 12, while its identifier
// "RotaryDrive" gives null.
const DspAlgorithm *DspAlgorithmList::searchByName(const QString &name) const
{
    for (const DspAlgorithm &algorithm : algorithms)
        if (algorithm.displayName == name)
            return &algorithm;
    return nullptr;
}

} // namespace nuv::velk::data
