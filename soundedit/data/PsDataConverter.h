#pragma once

#include <QStringList>

namespace nuv::velk::data {

// Pitch values of a parameter set to and from the fader values the pages show.
class PsDataConverter
{
public:
    // 1/512 semitone steps: bits 15..9 the semitone (-64..63), bits 8..0 the fraction.
    class PitchKeyCent
    {
    public:
        PitchKeyCent() = default;
        void psToSimpleFader(unsigned int ps, unsigned long long *coarse,
                             unsigned long long *fine) const;
        unsigned int simpleFaderToPs(unsigned long long coarse, unsigned long long fine) const;
        int coarseMax() const { return 63; }
        int coarseMin() const { return -64; }
        int fineBits() const { return m_fineBits; }

    private:
        int m_fineBits = 9;
    };

    class PitchCent
    {
    public:
        PitchCent() = default;
        int psToSimpleFader(unsigned int ps) const;
        unsigned int simpleFaderToPs(unsigned long long fader) const;
        int offset() const { return m_offset; }

    private:
        int m_offset = 256;
    };

    // 8192 is no pitch change; 128 steps per semitone.
    class PitchEnv
    {
    public:
        PitchEnv() = default;
        void psToSimpleFader(unsigned int ps, unsigned long long *coarse,
                             unsigned long long *fine) const;
        int simpleFaderToPs(unsigned long long coarse, unsigned long long fine) const;
        int fineResolution() const { return m_fineResolution; }
        int psCenter() const { return 8192; }
        int coarseMax() const { return 63; }
        int coarseMin() const { return -64; }

    private:
        int m_fineResolution = 128;
    };

    class SynthOscPitch
    {
    public:
        static int s_psResolution;
        static int s_specResolution;
        unsigned int fromPs(unsigned int ps) const;
        unsigned int toPs(unsigned int fader) const;

    private:
        static int step();
    };

    class LayerToneOscPitch
    {
    public:
        static unsigned long long fromPs(unsigned long long ps);
        static unsigned long long toPs(unsigned long long fader);
    };

    // No conversion rule is known for this parameter: both directions give 0.
    class ZibCentPitch
    {
    public:
        static unsigned int fromPs(unsigned int ps);
        static unsigned int toPs(int fader);
    };
};

// "C -1" .. "G  9", index = MIDI note number.
class MidiNoteName
{
public:
    static QStringList get();
};

// "A  0" .. "C  8", index = piano key number (0 is A0).
class MidiNoteName88
{
public:
    static QStringList get();
};

} // namespace nuv::velk::data
