/*
 * Drives SMlib's manager side from Qt socket notifiers. The constructor opens the listening
 * sockets and watches one; accept() gives each connection its own notifier, which feeds arriving
 * bytes to IceProcessMessages. From inside that call the library runs newClient and later the
 * callbacks it filled in, which record the client's answers in the manager's fields. The public
 * calls only send messages and return, so their results show up after the event loop has run.
 */
#include "TestSessionManager.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <X11/SM/SMlib.h>

#include <cstdlib>

namespace nuv::test {

namespace {

// No authentication: the client has no cookie, and it runs on this machine.
Bool anyHost(char *)
{
    return True;
}

// The library's own handler ends this process when a client goes away.
void ioError(IceConn) { }

TestSessionManager *self(SmPointer data)
{
    return static_cast<TestSessionManager *>(data);
}

} // namespace

// The library's callbacks, each with the manager as its data.
struct SessionCallbacks
{
    static Status newClient(SmsConn conn, SmPointer data, unsigned long *mask,
                            SmsCallbacks *callbacks, char **failure);
};

TestSessionManager::TestSessionManager()
{
    IceSetIOErrorHandler(&ioError);
    char error[256] = {};
    // If SMlib fails to initialize, listening is not tried, and either failure leaves its text in
    // the same buffer. The address then stays empty and no client can arrive.
    if (!SmsInitialize("brimlet-test", "1.0", &SessionCallbacks::newClient, this, &anyHost,
                       sizeof error, error)
        || !IceListenForConnections(&m_listenerCount, &m_listeners, sizeof error, error)) {
        qWarning("session manager: %s", error);
        return;
    }
    for (int i = 0; i < m_listenerCount; ++i) {
        IceListenObj listener = m_listeners[i];
        char *address = IceGetListenConnectionString(listener);
        // Only the local socket is given to the client, and only it is watched.
        const bool local = address && qstrncmp(address, "local/", 6) == 0;
        // Takes the first local listener only: "local/host:/tmp/x" matches on its six leading
        // characters, "tcp/host:4000" does not.
        if (local && m_address.isEmpty()) {
            m_address = QString::fromLocal8Bit(address);
            // Admission is asked twice, here for the ICE connection itself and through
            // SmsInitialize for the session protocol on top of it.
            IceSetHostBasedAuthProc(listener, &anyHost);
            auto *notifier = new QSocketNotifier(IceGetListenConnectionNumber(listener),
                                                 QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this,
                    [this, listener] { accept(listener); });
        }
        // The library allocates this string for the caller, so it is freed for skipped listeners
        // too.
        std::free(address);
    }
}

TestSessionManager::~TestSessionManager()
{
    // Ends the client's connection while the manager its callbacks point to still exists.
    closeClient();
    if (m_listeners)
        IceFreeListenObjs(m_listenerCount, m_listeners);
}

void TestSessionManager::accept(IceListenObj listener)
{
    IceAcceptStatus status;
    // The connection is not set up yet at this point: its handshake is carried out by the
    // IceProcessMessages calls below.
    IceConn connection = IceAcceptConnection(listener, &status);
    if (!connection)
        return;
    auto *notifier
            = new QSocketNotifier(IceConnectionNumber(connection), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, connection, notifier] {
        const IceProcessMessagesStatus processed = IceProcessMessages(connection, nullptr, nullptr);
        if (processed == IceProcessMessagesSuccess)
            return;
        // Gone without a word (ended, killed): what a close would have freed.
        if (processed == IceProcessMessagesIOError) {
            // A connection can break before its client registers, when m_client is still null or
            // belongs to another connection; that one must be kept.
            if (m_client && SmsGetIceConnection(m_client) == connection) {
                SmsCleanUp(m_client);
                m_client = nullptr;
            }
            IceSetShutdownNegotiation(connection, False);
            IceCloseConnection(connection);
        }
        // A closed status means the connection was already freed, so only the notifier is left. It
        // is disabled first because deleteLater acts only later, and the descriptor must not be
        // watched until then.
        notifier->setEnabled(false);
        notifier->deleteLater();
    });
}

void TestSessionManager::closeClient()
{
    if (!m_client)
        return;
    // Fetched first, since SmsCleanUp frees the object that holds it.
    IceConn connection = SmsGetIceConnection(m_client);
    SmsCleanUp(m_client);
    m_client = nullptr;
    IceSetShutdownNegotiation(connection, False);
    IceCloseConnection(connection);
}

// Runs once per new client, before it registers. Each bit in the mask promises a callback set
// below, so the two must change together; returning 1 accepts the client.
Status SessionCallbacks::newClient(SmsConn, SmPointer data, unsigned long *mask,
                                   SmsCallbacks *callbacks, char **)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask
            | SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask
            | SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask
            | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
    callbacks->register_client.manager_data = data;
    callbacks->register_client.callback = [](SmsConn conn, SmPointer data, char *previousId) {
        // A null or empty previous ID means a fresh client: m_firstSave is set, and registered()
        // stays false until that save is done. With an ID, registered() is true right away.
        const bool started = previousId && *previousId;
        std::free(previousId);
        char *id = SmsGenerateClientID(conn);
        const Status replied = SmsRegisterClientReply(conn, id);
        std::free(id);
        self(data)->m_client = conn;
        // A client the session did not start is asked for its first state at once, as
        // the protocol has the manager do.
        self(data)->m_firstSave = replied && !started;
        if (self(data)->m_firstSave)
            SmsSaveYourself(conn, SmSaveLocal, False, SmInteractStyleNone, False);
        return replied;
    };
    callbacks->interact_request.manager_data = data;
    callbacks->interact_request.callback = [](SmsConn conn, SmPointer data, int) {
        ++self(data)->m_interactions;
        SmsInteract(conn);
    };
    callbacks->interact_done.manager_data = data;
    callbacks->interact_done.callback = [](SmsConn, SmPointer data, Bool cancel) {
        // Accumulated, so a cancel followed by a plain finish still reads as cancelled until the
        // next saveYourself().
        self(data)->m_cancelRequested |= bool(cancel);
    };
    // A save the client asks for itself is not made.
    callbacks->save_yourself_request.manager_data = data;
    callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) { };
    callbacks->save_yourself_phase2_request.manager_data = data;
    callbacks->save_yourself_phase2_request.callback
            = [](SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); };
    callbacks->save_yourself_done.manager_data = data;
    callbacks->save_yourself_done.callback = [](SmsConn conn, SmPointer data, Bool success) {
        self(data)->m_saveDone = true;
        self(data)->m_saveSucceeded = success;
        // The first save is completed here, whether it succeeded or not; later ones wait for the
        // test to call saveComplete() or die().
        if (self(data)->m_firstSave)
            SmsSaveComplete(conn);
        self(data)->m_firstSave = false;
    };
    callbacks->close_connection.manager_data = data;
    callbacks->close_connection.callback = [](SmsConn conn, SmPointer data, int count,
                                              char **reasons) {
        SmFreeReasons(count, reasons);
        // Runs inside IceProcessMessages, which then reports the connection closed, and accept()'s
        // handler drops the notifier.
        if (self(data)->m_client == conn)
            self(data)->closeClient();
    };
    callbacks->set_properties.manager_data = data;
    callbacks->set_properties.callback = [](SmsConn, SmPointer, int count, SmProp **properties) {
        // The callback owns the array and each property in it; nothing is stored, so a later query
        // is answered with none.
        for (int i = 0; i < count; ++i)
            SmFreeProperty(properties[i]);
        std::free(properties);
    };
    callbacks->delete_properties.manager_data = data;
    callbacks->delete_properties.callback = [](SmsConn, SmPointer, int count, char **names) {
        for (int i = 0; i < count; ++i)
            std::free(names[i]);
        std::free(names);
    };
    callbacks->get_properties.manager_data = data;
    callbacks->get_properties.callback
            = [](SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); };
    return 1;
}

void TestSessionManager::saveYourself(int saveType, bool shutdown, int interactStyle)
{
    // Cleared before the request goes out, so that the flags describe this save only. Call it once
    // registered() holds, because the first save's answer sets the same flags. Without a client
    // nothing is sent and saveDone() stays false.
    m_saveDone = false;
    m_saveSucceeded = false;
    m_interactions = 0;
    m_cancelRequested = false;
    if (m_client)
        SmsSaveYourself(m_client, saveType, shutdown, interactStyle, False);
}

void TestSessionManager::saveComplete()
{
    if (m_client)
        SmsSaveComplete(m_client);
}

void TestSessionManager::die()
{
    // m_client is kept here; it is cleared when the client closes its connection or the connection
    // breaks.
    if (m_client)
        SmsDie(m_client);
}

} // namespace nuv::test
