#pragma once

#include <alsa/asoundlib.h>

#include <string>

// A stand-in for the kernel sequencer behind the alsa-lib calls the ALSA MIDI service
// makes, linked into a test in place of alsa-lib's: clients and ports, subscriptions
// with the kernel's permission rule for a third client, one lock per client that each
// call and write of that client holds for its whole length (as the kernel's does), and
// the drain of a device's output on its last unsubscription, which holds the caller's
// lock and the port's subscription lock until the test lets it end: a subscription to
// that port meanwhile waits for the drain under its own client's lock, as in the
// kernel's seq_ports.c. One device client is always there, "KAVRO USB-MIDI" with port 0
// in both directions.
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

// Subscriptions that had to wait for a port's subscription lock (a drain of the port);
// waits up to `timeoutMs` for the count to exceed `seen`.
int waitingSubscriptions();
bool waitForWaitingSubscription(int seen, int timeoutMs);

// Queues an announcement for every client, which wakes their readers.
void announce();

// The keyboard's output: a System Exclusive message from the device's port to each of
// its subscribers, queued for the subscriber's client as the kernel does it. Returns the
// number of subscribers it went to.
int deviceSends(const std::string &message);

// A port pulled out as the kernel does it: its subscriptions end, then its exit is
// announced to every client. Added again under its number (a keyboard plugged back in
// gets the number it had), or for the first time, it is announced as started.
int removePort(int client, int port);
void addPort(int client, int port, unsigned int caps);

// Another program's output to the keyboard, through a sequencer client of its own.
struct OtherProgram
{
    snd_seq_t *seq = nullptr;
    int port = -1;

    OtherProgram()
    {
        open(&seq);
        port = snd_seq_create_simple_port(seq, "out",
                                          SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_APPLICATION);
    }
    ~OtherProgram() { snd_seq_close(seq); }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    int connect() { return snd_seq_connect_to(seq, port, DeviceClient, 0); }
    // Drains the keyboard's output when it is the last connection to it.
    int disconnect() { return snd_seq_disconnect_to(seq, port, DeviceClient, 0); }
};

} // namespace nuv::test::sequencer
