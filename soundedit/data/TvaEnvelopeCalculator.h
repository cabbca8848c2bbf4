#pragma once

namespace nuv::velk::data {

// Conversions of amplitude-envelope values as the keyboard's envelope generator sees them.
class TvaEnvelopeCalculator
{
public:
    // A level quantised to the keyboard's 8-bit level code and expanded again.
    static unsigned int getLevel(unsigned int level);
    static double unifyLevel(unsigned int level);
    static double getLinearRateFloatValue(unsigned char code);
    static double getExponentialRateFloatValue(unsigned char code);
    // Seconds a step takes from one level to another at a 10-bit rate.
    static double getTime(unsigned int from, unsigned int to, unsigned int rate);
};

} // namespace nuv::velk::data
