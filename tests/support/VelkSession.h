#pragma once

// The sound-editing communicator talking to a simulated keyboard, for tests that link
// the sound-editing areas.

#include "KeyboardCommunicatorVelk.h"
#include "KeyboardSimulator.h"
#include "Owner.h"

#include <QtTest>

#include <optional>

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

// Once everything queued on the communication thread before it has run and been
// answered; it asks the keyboard nothing. A wait given up drops the answer still to come.
inline bool keyboardQueueDrained()
{
    lodge::etc::Owner asker;
    bool done = false;
    velk::comm::KeyboardCommunicatorVelk::instance()->beginReads(
            [](sysex::PS::PsKeyboardLink &) { return QVariant(); }, asker.ticket(),
            [&done](std::optional<QVariant>) { done = true; });
    return QTest::qWaitFor([&done] { return done; }, 30000);
}

} // namespace nuv::test
