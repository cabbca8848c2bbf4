/*
 * Sets up the MIDI client on first use and turns the service's notifications into signals and a
 * per-endpoint count of removals. getRef() creates the client and registers the callback that
 * feeds handleNotification(), which counts a removal before it emits a signal. The count sits
 * behind its own mutex, so removals() may be asked from another thread than the one notifying.
 */
#include "MidiClient.h"

#include "DeveloperLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace nuv::lodge::midi {

namespace {
MidiClient *s_client = nullptr;

// Kept past the static destructors: a service still running then may notify.
QMutex *const s_removalsMutex = new QMutex;
QHash<platform::MidiEndpointRef, quint64> *const s_removals
        = new QHash<platform::MidiEndpointRef, quint64>;

// Other programs list the client by this name.
QString clientName()
{
    const QString name = QCoreApplication::applicationName();
    return name.isEmpty() ? QStringLiteral("BrimletforHVK") : name;
}
} // namespace

platform::MidiService &MidiClient::getRef()
{
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    platform::MidiService &service = platform::MidiService::instance();
    if (!s_client) {
        s_client = new MidiClient;
        MidiClient *client = s_client;
        // The callback captures the pointer itself, so it depends neither on s_client nor on the
        // mutex held here.
        service.createClient(clientName(), [client](const platform::MidiNotification &n) {
            client->handleNotification(n);
        });
    }
    return service;
}

MidiClient *MidiClient::client()
{
    // Called for its side effect: afterwards s_client is set.
    getRef();
    return s_client;
}

quint64 MidiClient::removals(platform::MidiEndpointRef ref)
{
    // An endpoint with no removal counted gives 0.
    QMutexLocker lock(s_removalsMutex);
    return s_removals->value(ref);
}

void MidiClient::handleNotification(const platform::MidiNotification &notification)
{
    using platform::MidiNotification;
    // Before the signals: a receiver they reach queued finds the removal counted.
    if (notification.message == MidiNotification::ObjectRemoved) {
        QMutexLocker lock(s_removalsMutex);
        // Endpoints of either direction are counted, though only a removed source emits
        // disconnected().
        ++(*s_removals)[notification.child];
    }
    if (notification.message == MidiNotification::ObjectRemoved
        && notification.childType == MidiNotification::Source) {
        qCDebug(nuv::platform::developerLog) << "Source Removed";
        Q_EMIT disconnected();
    } else if (notification.message == MidiNotification::ObjectAdded
               && notification.childType == MidiNotification::Destination) {
        qCDebug(nuv::platform::developerLog) << "Destination Added";
        Q_EMIT connected();
    }
}

} // namespace nuv::lodge::midi
