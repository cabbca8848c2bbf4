#pragma once

namespace nuv {
namespace velk {
namespace data {

// Queries and resets of one part; the part is both the MIDI channel and the number of
// the part's tone parameter set in Work memory.
class ToneCommon
{
public:
    // The timbre type of the part's tone, or -1 when the keyboard did not answer.
    static int getCurrentTimbre(unsigned int part);
    // Resets the part's controllers and then restores its portamento mode; false, with
    // nothing sent, when the mode could not be read.
    static bool sendResetAllControllerWithPortamentoRestore(int part);
};

} // namespace data
} // namespace velk
} // namespace nuv
