/*
 * Converts pitch values to fader positions and back, and builds two tables of note names.
 * Coarse/fine pairs are centred on 64 and on one semitone of fine steps, so the fine fader reaches
 * a semitone either way from the coarse one. The converters are plain arithmetic and keep nothing
 * between calls, apart from the step that SynthOscPitch works out once.
 */
#include "PsDataConverter.h"

#include "OnceTable.h"

namespace nuv::velk::data {

namespace {
int signed16(unsigned long long value)
{
    return int(qint16(quint16(value & 0xFFFF)));
}
} // namespace

// A fraction over half a semitone is shown as the next semitone with fine below its centre of 512:
// ps 511 becomes coarse 65, fine 511, and simpleFaderToPs turns that back into 511.
void PsDataConverter::PitchKeyCent::psToSimpleFader(unsigned int ps, unsigned long long *coarse,
                                                    unsigned long long *fine) const
{
    const unsigned int fineMask = (1u << m_fineBits) - 1;
    const unsigned int half = 1u << (m_fineBits - 1);
    const unsigned int hi = ps >> m_fineBits;
    const unsigned int lo = ps & fineMask;
    // Semitone -64 (hi 64) is always written from the one above: 0x8000 gives coarse 1, fine 0.
    unsigned int carry = (hi == 64 || lo > half) ? 1 : 0;
    // Semitone 63 has none above it to round up to, so fine runs on to 1023.
    if (hi == 63)
        carry = 0;
    const unsigned int k = hi + carry;
    *coarse = k < 64 ? k + 64 : k - 64;
    *fine = carry ? lo : lo + fineMask + 1;
}

unsigned int PsDataConverter::PitchKeyCent::simpleFaderToPs(unsigned long long coarse,
                                                            unsigned long long fine) const
{
    const unsigned long long range = 1ull << m_fineBits;
    unsigned long long f = fine;
    unsigned long long borrow = 1;
    if (fine >= range) {
        f = fine - range;
        borrow = 0;
    }
    // Modulo 128, a coarse of 64 without borrow gives the semitone bits 0, and 63 gives 127, which
    // stands for -1.
    return unsigned(((((coarse - borrow + 64) & 0x7F) << m_fineBits) | (f & (range - 1))));
}

int PsDataConverter::PitchCent::psToSimpleFader(unsigned int ps) const
{
    return signed16(ps) + m_offset;
}

unsigned int PsDataConverter::PitchCent::simpleFaderToPs(unsigned long long fader) const
{
    return unsigned((fader - unsigned(m_offset)) & 0xFFFF);
}

void PsDataConverter::PitchEnv::psToSimpleFader(unsigned int ps, unsigned long long *coarse,
                                                unsigned long long *fine) const
{
    const int d = int(ps) - psCenter();
    int q = d / m_fineResolution;
    int r = d - m_fineResolution * q;
    const int half = m_fineResolution / 2;
    // Division rounds towards zero, so r can reach 127 either way and is moved to the nearest
    // semitone. ps 8292 is 100 over the centre: q 0, r 100 become 1 and -28, so coarse 65, fine
    // 100.
    if (r < -half) {
        --q;
        r += m_fineResolution;
    } else if (r > half) {
        ++q;
        r -= m_fineResolution;
    }
    *coarse = static_cast<unsigned long long>(q + 64);
    *fine = static_cast<unsigned long long>(r + m_fineResolution);
}

int PsDataConverter::PitchEnv::simpleFaderToPs(unsigned long long coarse,
                                               unsigned long long fine) const
{
    return (int(coarse) - 64) * m_fineResolution + (int(fine) - m_fineResolution) + psCenter();
}

int PsDataConverter::SynthOscPitch::s_psResolution = 12288;
int PsDataConverter::SynthOscPitch::s_specResolution = 256;

int PsDataConverter::SynthOscPitch::step()
{
    // 12288 / 256 = 48, kept from the first call on, so both resolutions need their final values
    // before any conversion.
    static const int value = s_psResolution / s_specResolution;
    return value;
}

unsigned int PsDataConverter::SynthOscPitch::fromPs(unsigned int ps) const
{
    int v = signed16(ps);
    if (v < 0) {
        if (v < -s_psResolution)
            v = -s_psResolution;
        return unsigned(s_specResolution - (-v) / step());
    }
    if (v > s_psResolution)
        v = s_psResolution;
    // The last two steps below the top share one fader value, so that the top fader value
    // stands for the top alone.
    const int belowTop = s_psResolution - 2 * step();
    if (v >= belowTop && v < s_psResolution)
        v = belowTop;
    const int fader = v / step() + s_specResolution;
    // The full 12288 comes out as 512 and is cut to 511, while 12192..12287 give 510.
    return unsigned(qMin(fader, 2 * s_specResolution - 1));
}

unsigned int PsDataConverter::SynthOscPitch::toPs(unsigned int fader) const
{
    int d = int(fader) - s_specResolution;
    if (d < -s_specResolution)
        d = -s_specResolution;
    // Fader 511 has to count as 256 steps, not 255, to give back the full 12288.
    if (d >= s_specResolution - 1)
        d = s_specResolution;
    return unsigned((d * step()) & 0xFFFF);
}

unsigned long long PsDataConverter::LayerToneOscPitch::fromPs(unsigned long long ps)
{
    return static_cast<unsigned long long>(signed16(ps) + 256);
}

unsigned long long PsDataConverter::LayerToneOscPitch::toPs(unsigned long long fader)
{
    // Below 256 the subtraction wraps and the mask keeps 16 bits: fader 255 gives 0xFFFF, which
    // fromPs reads as -1.
    return (fader - 256) & 0xFFFF;
}

unsigned int PsDataConverter::ZibCentPitch::fromPs(unsigned int)
{
    return 0;
}

unsigned int PsDataConverter::ZibCentPitch::toPs(int)
{
    return 0;
}

QStringList MidiNoteName::get()
{
    static nuv::lodge::sysex::OnceTable<QStringList> names;
    return names.get([](QStringList &out) {
        static const char *const classes[]
                = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
        for (int n = 0; n < 128; ++n)
            out << QStringLiteral("%1%2")
                            .arg(QLatin1String(classes[n % 12]), -2)
                            .arg(n / 12 - 1, 2);
    });
}

QStringList MidiNoteName88::get()
{
    static nuv::lodge::sysex::OnceTable<QStringList> names;
    return names.get([](QStringList &out) {
        static const char *const classes[]
                = {"A ", "Bb", "B ", "C ", "C#", "D ", "Eb", "E ", "F ", "F#", "G ", "Ab"};
        // Keys start at A but the octave number changes at C, hence the 9: key 2 is B 0, key 3 is
        // C 1.
        for (int k = 0; k < 88; ++k)
            out << QStringLiteral("%1 %2").arg(QLatin1String(classes[k % 12])).arg((k + 9) / 12);
    });
}

} // namespace nuv::velk::data
