#pragma once

// The sound-editing communicator talking to a simulated keyboard, for tests that link
// the sound-editing areas.

#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"

namespace nuv::test {

// Plugs the keyboard in under a known model name; true when the communicator has
// found it.
inline bool connectVelk(KeyboardSimulator &keyboard)
{
    virtualMidiService();
    keyboard.plug();
    keyboard.setModelName(QStringLiteral("HVK-7000"));
    return velk::comm::KeyboardCommunicatorVelk::instance()->isConnected();
}

// Sends are queued; a read queued behind them returns once they have all gone out.
inline void settleVelk()
{
    bool ok = false;
    velk::comm::KeyboardCommunicatorVelk::instance()->receiveParameter(&ok, sysex::PS::SYSTEM, 0);
}

} // namespace nuv::test
