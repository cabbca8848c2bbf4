#pragma once

#include <QObject>
#include <QString>

// The protocol's constants; its library's header, whose macros break Qt's, stays out.
#include <X11/SM/SM.h>

class QSocketNotifier;
struct _IceListenObj;
struct _SmsConn;

namespace nuv::test {

// A desktop's session manager as its clients meet it: the X session management protocol
// on a local socket, through the library the desktop's managers use. One client at a
// time; a save request, a checkpoint's end or a logout's (Die) are sent when the test
// says, and every interaction the client asks for is granted at once. Its messages are
// read in this thread's event loop.
class TestSessionManager : public QObject
{
    Q_OBJECT
public:
    TestSessionManager();
    ~TestSessionManager() override;

    // What a client is started with in SESSION_MANAGER; empty if no socket could be made.
    QString address() const { return m_address; }

    // Registered, and through the first save the manager asks of a client.
    bool registered() const { return m_client != nullptr && !m_firstSave; }
    // Since the last save request.
    bool saveDone() const { return m_saveDone; }
    bool saveSucceeded() const { return m_saveSucceeded; }
    int interactions() const { return m_interactions; }
    bool shutdownCancelRequested() const { return m_cancelRequested; }

    // saveType: SmSaveLocal, SmSaveGlobal or SmSaveBoth; interactStyle: SmInteractStyle*.
    void saveYourself(int saveType, bool shutdown, int interactStyle);
    // The end of a checkpoint; of a logout.
    void saveComplete();
    void die();

private:
    friend struct SessionCallbacks;
    void accept(_IceListenObj *listener);
    void closeClient();

    QString m_address;
    _IceListenObj **m_listeners = nullptr;
    int m_listenerCount = 0;
    _SmsConn *m_client = nullptr;
    bool m_firstSave = false;
    bool m_saveDone = false;
    bool m_saveSucceeded = false;
    int m_interactions = 0;
    bool m_cancelRequested = false;
};

} // namespace nuv::test
