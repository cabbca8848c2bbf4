/*
 * Turns envelope levels and rates into coarse codes of an exponent and a 4-bit mantissa, and those
 * codes into amplitudes and seconds. getTime rests on the two rate expansions: a rise runs
 * linearly, a fall exponentially. The methods keep no state.
 */
#include "TvaEnvelopeCalculator.h"

#include <cmath>

namespace nuv::velk::data {

namespace {

constexpr double SampleRate = 42819.0;

// Keeps the rate above zero, since getTime divides by it: 0 becomes 1, 0x20 becomes 0x21.
unsigned int withNonZeroMantissa(unsigned int code)
{
    return (code & 15) == 0 ? code | 1 : code;
}

} // namespace

unsigned int TvaEnvelopeCalculator::getLevel(unsigned int v)
{
    unsigned int c;
    if (((v >> 11) & 7) != 0)
        c = ((((v >> 11) + 2) % 8) << 4) | ((v >> 7) & 15);
    else if (v & 0x400)
        c = 0x20 | ((v >> 6) & 15);
    else
        c = (v >> 5) & 31;
    const unsigned int e = (c >> 4) & 7, m = c & 15;
    // The added bias lets the exponents follow on: 0x1F gives 31, 0x20 gives 33.
    const unsigned int value = e == 0 ? m : ((16 + m) << (e - 1)) + (1u << (e - 1)) - 1;
    return value * 16;
}

double TvaEnvelopeCalculator::unifyLevel(unsigned int level)
{
    return level / 32767.0;
}

double TvaEnvelopeCalculator::getLinearRateFloatValue(unsigned char code)
{
    const unsigned int e = code >> 4, m = code & 15;
    if (e == 0)
        return m;
    if (e == 1)
        return 16 + m;
    const double p = std::ldexp(1.0, int(e) - 1);
    return (16 + m) * p + p - 1;
}

double TvaEnvelopeCalculator::getExponentialRateFloatValue(unsigned char code)
{
    const unsigned int e = code >> 4, m = code & 15;
    if (e == 0)
        return std::ldexp(4.0 * m, -21);
    return std::ldexp(double(16 + m), int(e) + 1 - 21);
}

double TvaEnvelopeCalculator::getTime(unsigned int from, unsigned int to, unsigned int rate)
{
    const unsigned int d = (rate >> 6) & 15;
    unsigned int c;
    // Equal levels land here and take 0 seconds, so from is never 0 in the fall below.
    if (to >= from) {
        if (d == 15)
            c = 0xFF;
        else if (d == 0)
            c = (rate >> 1) & 31;
        else
            c = ((((rate >> 6) + 1) & 15) << 4) | ((rate >> 2) & 15);
        const double l = getLinearRateFloatValue(static_cast<unsigned char>(withNonZeroMantissa(c)));
        return (to - from) / (l * SampleRate / 256);
    }
    if (d == 14 || d == 15)
        c = 0xFF;
    else if (d >= 1)
        c = ((((rate >> 6) + 2) & 15) << 4) | ((rate >> 2) & 15);
    else if (rate & 0x20)
        c = 0x20 | ((rate >> 1) & 15);
    else
        c = rate & 31;
    const double k =
            getExponentialRateFloatValue(static_cast<unsigned char>(withNonZeroMantissa(c)));
    // A fall to 0 would need log(0), so a small ratio stands in: from 32752 it is 1/4096.
    const double ratio = to != 0 ? (to / 32767.0) / (from / 32767.0)
                                 : std::floor(32767.0 / from) * std::ldexp(1.0, -12);
    // Solves (1 - k/16)^n = ratio for n samples: halving the level at code 0xFF takes about 11.
    return std::log(ratio) / std::log(1 - k / 16) / SampleRate;
}

} // namespace nuv::velk::data
