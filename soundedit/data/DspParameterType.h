#pragma once

#include <QPair>
#include <QString>

namespace nuv::velk::data {

// How the integer values of a DSP parameter read: a list of named items or a plain number.
// Types hold no range (the parameter record does) and no state; each exists once and is
// shared by every algorithm list and thread.
class DspParameterType
{
public:
    virtual bool isEnumerated() const = 0;
    // Empty for a value without text; an item list ends before the first empty text.
    virtual QString getString(int value) const = 0;
    virtual int defaultPsValue(int value) const { return value; }
    virtual int indexToPsValue(int index) const { return index; }
    virtual QPair<int, int> midiValueRange(int value) const { return {value, value}; }

protected:
    // The shared instances are never deleted through this type.
    ~DspParameterType() = default;
};

#define BRIMLET_DSP_PARAMETER_TYPE(Name)                                                         \
    class Dsp##Name##ParameterType : public DspParameterType                                     \
    {                                                                                              \
    public:                                                                                        \
        bool isEnumerated() const override;                                                        \
        QString getString(int value) const override;                                               \
    };

BRIMLET_DSP_PARAMETER_TYPE(00_7F)
BRIMLET_DSP_PARAMETER_TYPE(40Center)
BRIMLET_DSP_PARAMETER_TYPE(DelayFeedbackType)
BRIMLET_DSP_PARAMETER_TYPE(DelayTempoSync)
BRIMLET_DSP_PARAMETER_TYPE(DelayTempoSyncDummy)
BRIMLET_DSP_PARAMETER_TYPE(DistortionRouting)
BRIMLET_DSP_PARAMETER_TYPE(DistortionSpeaker)
BRIMLET_DSP_PARAMETER_TYPE(DistortionWahType)
BRIMLET_DSP_PARAMETER_TYPE(EqFrequency)
BRIMLET_DSP_PARAMETER_TYPE(EqGain)
BRIMLET_DSP_PARAMETER_TYPE(LfoWaveformSinTri)
BRIMLET_DSP_PARAMETER_TYPE(LfoWaveformSinTriRnd)
BRIMLET_DSP_PARAMETER_TYPE(LfoWaveformSinTriTra)
BRIMLET_DSP_PARAMETER_TYPE(LidType)
BRIMLET_DSP_PARAMETER_TYPE(LidType2)
BRIMLET_DSP_PARAMETER_TYPE(OnOff)
BRIMLET_DSP_PARAMETER_TYPE(PitchShifterFineTune)
BRIMLET_DSP_PARAMETER_TYPE(PitchShifterPitch)
BRIMLET_DSP_PARAMETER_TYPE(PlusMinus)
BRIMLET_DSP_PARAMETER_TYPE(RotaryBrake)
BRIMLET_DSP_PARAMETER_TYPE(RotarySpeed)
BRIMLET_DSP_PARAMETER_TYPE(RotaryVibCho)

#undef BRIMLET_DSP_PARAMETER_TYPE

class DspParameterTypeContainer
{
public:
    // The type registered under the exact (case-sensitive) name, or null. Safe from any
    // thread; the first call builds the registry.
    static const DspParameterType *get(const QString &name);
};

} // namespace nuv::velk::data
