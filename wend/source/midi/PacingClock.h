#pragma once

#include <QtGlobal>

namespace nuv::lodge::midi {

// The clock that DeviceHandler measures the interval between sends by, in monotonic
// milliseconds: the steady clock, or one that a test sets to move time itself. Null
// restores the steady clock.
using PacingClock = qint64 (*)();
void setPacingClock(PacingClock clock);

} // namespace nuv::lodge::midi
