/*
 * Defines the value types of DSP parameters and the registry that finds them by name. Two macros
 * generate the methods: numeric types have no texts, enumerated ones look the value up in a fixed
 * list through textAt(). The registry holds one static instance per type, and
 * DspParameterTypeContainer::get() hands out pointers to them. A new type needs its class in the
 * header, a definition here and a registry entry.
 */
#include "DspParameterType.h"

#include <QHash>

#include <iterator>

namespace nuv::velk::data {

namespace {

// N is deduced from the array, so the bound follows the number of texts. A value outside it gives
// an empty string: with "Off" and "On", 1 gives "On" and 2 gives nothing, which is how a caller
// walking up from 0 finds the end.
template<std::size_t N>
QString textAt(const char *const (&texts)[N], int value)
{
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number.
    if (value < 0 || std::size_t(value) >= N)
        return QString();
    return QString::fromLatin1(texts[value]);
}

} // namespace

// The name is pasted between Dsp and ParameterType, so one starting with a digit, like 00_7F,
// still yields a valid class name. getString() is empty for every value; the caller has to show
// the number itself.
#define BRIMLET_NUMERIC_TYPE(Name)                                                                 \
    bool Dsp##Name##ParameterType::isEnumerated() const { return false; }                          \
    QString Dsp##Name##ParameterType::getString(int) const { return QString(); }

// A text's place in the argument list is the value it stands for, so reordering the texts changes
// what stored values mean.
#define BRIMLET_ENUMERATED_TYPE(Name, ...)                                                         \
    bool Dsp##Name##ParameterType::isEnumerated() const { return true; }                           \
    QString Dsp##Name##ParameterType::getString(int value) const                                   \
    {                                                                                              \
        static const char *const texts[] = {__VA_ARGS__};                                          \
        return textAt(texts, value);                                                               \
    }

// List lengths have to agree with the ranges in the algorithm table: EqFrequency has 20 texts for
// 0 to 19, and a default of 11 reads "1.3kHz".
BRIMLET_NUMERIC_TYPE(00_7F)
BRIMLET_NUMERIC_TYPE(40Center)
BRIMLET_ENUMERATED_TYPE(DelayFeedbackType, "Stereo", "Cross")
BRIMLET_ENUMERATED_TYPE(DelayTempoSync, "Off", "1/4", "1/3", "3/8", "1/2", "2/3", "3/4")
BRIMLET_ENUMERATED_TYPE(DelayTempoSyncDummy, "Off", "1/4", "1/3", "3/8", "1/2", "2/3", "3/4", "1",
                        "4/3", "3/2", "2")
BRIMLET_ENUMERATED_TYPE(DistortionRouting, "Dist", "Wah", "Wah-Dist", "Dist-Wah")
BRIMLET_ENUMERATED_TYPE(DistortionSpeaker, "Bypass", "PR Combo", "RV Combo", "JC Combo", "TW Combo",
                        "DX Combo", "AC Combo", "MT Combo", "BG Combo", "MS Stack", "TR Stack",
                        "SL Stack", "RF Stack", "EV Stack", "Bass Combo1", "Bass Combo2",
                        "Bass Stack")
BRIMLET_ENUMERATED_TYPE(DistortionWahType, "LPF", "C-Wah", "V-Wah", "Fat Wah", "Light Wah",
                        "Heavy Wah")
BRIMLET_ENUMERATED_TYPE(EqFrequency, "100Hz", "125Hz", "160Hz", "200Hz", "250Hz", "315Hz", "400Hz",
                        "500Hz", "630Hz", "800Hz", "1.0kHz", "1.3kHz", "1.6kHz", "2.0kHz", "2.5kHz",
                        "3.2kHz", "4.0kHz", "5.0kHz", "6.3kHz", "8.0kHz")
BRIMLET_NUMERIC_TYPE(EqGain)
BRIMLET_ENUMERATED_TYPE(LfoWaveformSinTri, "Sin", "Tri")
BRIMLET_ENUMERATED_TYPE(LfoWaveformSinTriRnd, "Sin", "Tri", "Random")
BRIMLET_ENUMERATED_TYPE(LfoWaveformSinTriTra, "Sin", "Tri", "Tra")
BRIMLET_ENUMERATED_TYPE(LidType, "Closed", "Semi Opened", "Full Opened")
BRIMLET_ENUMERATED_TYPE(LidType2, "Closed", "Semi Opened", "Full Opened", "Removed")
BRIMLET_ENUMERATED_TYPE(OnOff, "Off", "On")
BRIMLET_NUMERIC_TYPE(PitchShifterFineTune)
BRIMLET_NUMERIC_TYPE(PitchShifterPitch)
BRIMLET_ENUMERATED_TYPE(PlusMinus, "-", "+")
BRIMLET_ENUMERATED_TYPE(RotaryBrake, "Rotate", "Stop")
BRIMLET_ENUMERATED_TYPE(RotarySpeed, "Slow", "Fast")
BRIMLET_ENUMERATED_TYPE(RotaryVibCho, "Off", "V1", "C1", "V2", "C2", "V3", "C3")

#undef BRIMLET_NUMERIC_TYPE
#undef BRIMLET_ENUMERATED_TYPE

const DspParameterType *DspParameterTypeContainer::get(const QString &name)
{
    // Built once, by whichever thread comes first (the language serialises the
    // initialisation); read without locking afterwards, as it never changes.
    static const QHash<QString, const DspParameterType *> registry = [] {
// Builds one key and pointer pair. The key is the macro argument spelled out, so it matches the
// class name. Each lambda has its own static instance, which keeps the pointer valid after the
// registry is built.
#define BRIMLET_ENTRY(Name)                                                                        \
    {                                                                                              \
        QStringLiteral(#Name), [] {                                                                \
            static const Dsp##Name##ParameterType instance;                                        \
            return static_cast<const DspParameterType *>(&instance);                               \
        }()                                                                                        \
    }
        return QHash<QString, const DspParameterType *> {
                BRIMLET_ENTRY(00_7F),
                BRIMLET_ENTRY(40Center),
                BRIMLET_ENTRY(DelayFeedbackType),
                BRIMLET_ENTRY(DelayTempoSync),
                BRIMLET_ENTRY(DelayTempoSyncDummy),
                BRIMLET_ENTRY(DistortionRouting),
                BRIMLET_ENTRY(DistortionSpeaker),
                BRIMLET_ENTRY(DistortionWahType),
                BRIMLET_ENTRY(EqFrequency),
                BRIMLET_ENTRY(EqGain),
                BRIMLET_ENTRY(LfoWaveformSinTri),
                BRIMLET_ENTRY(LfoWaveformSinTriRnd),
                BRIMLET_ENTRY(LfoWaveformSinTriTra),
                BRIMLET_ENTRY(LidType),
                BRIMLET_ENTRY(LidType2),
                BRIMLET_ENTRY(OnOff),
                BRIMLET_ENTRY(PitchShifterFineTune),
                BRIMLET_ENTRY(PitchShifterPitch),
                BRIMLET_ENTRY(PlusMinus),
                BRIMLET_ENTRY(RotaryBrake),
                BRIMLET_ENTRY(RotarySpeed),
                BRIMLET_ENTRY(RotaryVibCho),
        };
#undef BRIMLET_ENTRY
    }();
    // value() only reads and returns null for an unknown name; it adds no entry, which keeps
    // concurrent calls free of writes.
    return registry.value(name, nullptr);
}

} // namespace nuv::velk::data
