#pragma once

#include <QObject>

class QSocketNotifier;

namespace nuv::platform {

// Turns SIGTERM, SIGHUP and SIGINT, the ways a Linux session ends a program, into an
// orderly quit: the handler only wakes the event loop through a pipe, and quitRequested
// follows there. A second of these signals, while the first one's quit is still under
// way, ends the process at once. A signal already ignored when it is made stays
// ignored. One instance at a time; each signal does again what it did before when it
// goes.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // The first signal taken, 0 while none came.
    static int caught();
    // The exit status that tells a quit on signal signo, as a shell tells it.
    static int exitStatus(int signo) { return 128 + signo; }

Q_SIGNALS:
    void quitRequested(int signo);

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace nuv::platform
