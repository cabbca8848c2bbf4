/*
 * Reads single tone parameters of a part from the keyboard's Work memory and uses such a read to
 * carry one setting across a controller reset.
 */
#include "ToneCommon.h"

#include "KeyboardCommunicatorVelk.h"

namespace nuv {
namespace velk {
namespace data {

namespace PS = lodge::sysex::PS;
using comm::KeyboardCommunicatorVelk;

namespace {

constexpr unsigned short KeyOnTimbreType = 1; // TONE_TONE_KEYON_TIMBRE_TYPE
constexpr unsigned short PortamentoMode = 94; // TONE_TONE_ADDITIONAL_PORTAMENTO_MODE

unsigned int readTone(KeyboardCommunicatorVelk *c, unsigned short id, unsigned int part, bool *ok)
{
    // The part goes in as the parameter set number, with data index 0.
    return c->receiveParameter(PS::TONE, id, 0, (unsigned short)part, {}, PS::Work, ok);
}

} // namespace

int ToneCommon::getCurrentTimbre(unsigned int part)
{
    KeyboardCommunicatorVelk *c = KeyboardCommunicatorVelk::instance();
    bool ok = false;
    // Without a communicator `ok` stays false, giving -1, so a type of 0 remains a real answer.
    const unsigned int value = c ? readTone(c, KeyOnTimbreType, part, &ok) : 0;
    return ok ? int(value) : -1;
}

bool ToneCommon::sendResetAllControllerWithPortamentoRestore(int part)
{
    KeyboardCommunicatorVelk *c = KeyboardCommunicatorVelk::instance();
    if (!c)
        return false;
    bool ok = false;
    // Read before the reset goes out; afterwards the keyboard could answer with the reset mode.
    const unsigned int mode = readTone(c, PortamentoMode, (unsigned int)part, &ok);
    if (!ok)
        return false;
    c->sendResetAllController(part);
    c->sendParameter(PS::TONE, PortamentoMode, mode, 0, (unsigned short)part, {}, PS::Work);
    return true;
}

} // namespace data
} // namespace velk
} // namespace nuv
