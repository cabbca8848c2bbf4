#pragma once

#include "MidiService.h"

#include <QObject>

namespace nuv::lodge::midi {

// The process's one MIDI client. Plugging a keyboard in shows as an added
// destination, pulling it out as a removed source; the signals are emitted on the
// thread the MIDI service reports on, so receivers get them queued.
class MidiClient : public QObject
{
    Q_OBJECT
public:
    // Creates the client on first call (once, even from several threads; a failed
    // creation is not retried) and returns the service every port is created on.
    static platform::MidiService &getRef();
    static MidiClient *client();

    // What the service's notification procedure does with one notification.
    void handleNotification(const platform::MidiNotification &notification);

    // How many removals of the endpoint the service has told of so far. The sequencer
    // gives a keyboard plugged back in the number it had: a port listed now may still
    // be a new one, and what was connected to the old one is gone.
    static quint64 removals(platform::MidiEndpointRef ref);

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    MidiClient() = default;
};

} // namespace nuv::lodge::midi
