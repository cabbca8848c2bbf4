#include "QuitSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <iterator>
#include <fcntl.h>
#include <unistd.h>

namespace nuv::platform {

namespace {

const int quitSignals[] = {SIGTERM, SIGHUP, SIGINT};

int s_pipe[2] = {-1, -1};
std::atomic<int> s_caught {0};
// What each signal did before, given back at the end; only the signals taken over.
struct sigaction s_previous[std::size(quitSignals)];
bool s_takenOver[std::size(quitSignals)];

// Async-signal-safe calls only.
extern "C" void onQuitSignal(int signo)
{
    const int savedErrno = errno;
    int none = 0;
    if (!s_caught.compare_exchange_strong(none, signo)) {
        // The orderly quit did not end the process: the user means it.
        std::signal(signo, SIG_DFL);
        std::raise(signo);
    } else {
        const char byte = char(signo);
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("quit signals: no pipe (%s); a signal ends the program at once",
                 strerror(errno));
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    s_caught = 0;
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // A system call that the signal broke goes on: the event loop and the file and
    // MIDI code around it need not expect EINTR.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(quitSignals); ++i) {
        s_takenOver[i] = false;
        if (sigaction(quitSignals[i], nullptr, &s_previous[i]) != 0)
            continue;
        // Whoever started us chose that this signal does nothing (nohup, a background
        // job's SIGINT): it is not ours to turn into a quit.
        if (s_previous[i].sa_handler == SIG_IGN)
            continue;
        s_takenOver[i] = sigaction(quitSignals[i], &action, nullptr) == 0;
    }
}

QuitSignals::~QuitSignals()
{
    if (s_pipe[0] < 0)
        return;
    for (std::size_t i = 0; i < std::size(quitSignals); ++i)
        if (s_takenOver[i])
            sigaction(quitSignals[i], &s_previous[i], nullptr);
    delete m_notifier;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

int QuitSignals::caught()
{
    return s_caught;
}

void QuitSignals::readPipe()
{
    char bytes[16];
    bool woken = false;
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0)
        woken = true;
    // Only the first signal writes; one quit however often it is woken.
    if (woken && s_caught != 0)
        Q_EMIT quitRequested(s_caught);
}

} // namespace nuv::platform
