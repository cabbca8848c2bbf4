#pragma once

#include <alsa/asoundlib.h>

// A stand-in for the kernel sequencer behind the alsa-lib calls the ALSA MIDI service
// makes, linked into one test in place of alsa-lib's: clients and ports, subscriptions
// with the kernel's permission rule for a third client, one lock per client that each
// call and write of that client holds for its whole length (as the kernel's does), and
// the drain of a device's output on its last unsubscription, which holds the caller's
// lock until the test lets it end. One device client is always there, "KAVRO USB-MIDI"
// with port 0 in both directions.
namespace nuv::test::sequencer {

constexpr int DeviceClient = 24;

// The opener for the service: a new client.
int open(snd_seq_t **seq);

// While held, a drain lasts until released.
void holdDrains();
void releaseDrains();
// Drains started so far; waits up to `timeoutMs` for the count to exceed `seen`.
int drains();
bool waitForDrain(int seen, int timeoutMs);

// Queues an announcement for every client, which wakes their readers.
void announce();

} // namespace nuv::test::sequencer
