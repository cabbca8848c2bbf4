#include "MultipleRunDetector.h"

#include "Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

// A copy killed a moment ago holds its lock until the system has taken the process
// down: a start right after the kill waits that long before it gives up.
const int DyingCopyWait = 2000;

// The locked descriptor, -1 while none is held.
int s_held = -1;

} // namespace

QString MultipleRunDetector::lockFilePath()
{
    // Beside the settings and the tone builder's last edit.
    return QDir(Settings::folderPath()).absoluteFilePath(QStringLiteral("run.lock"));
}

bool MultipleRunDetector::multipleRun()
{
    if (s_held >= 0)
        return false;
    const QString path = lockFilePath();
    const QString folder = QFileInfo(path).path();
    // Without a folder to lock in there is nothing to share either; the start goes on.
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray native = QFile::encodeName(path);
    // Not inherited: a program this copy starts must not keep the lock after it. Never
    // through a link, and a FIFO at the name holds no start.
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    0600);
    struct stat info {};
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    // A link, a folder or any other non-file at the name takes no lock; every copy that
    // meets it locks the settings folder itself, which nothing writes through.
    if (fd < 0 && ::lstat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            ::close(fd);
            return false;
        }
        if (waited.elapsed() >= DyingCopyWait) {
            ::close(fd);
            return true;
        }
        QThread::msleep(50);
    }
    s_held = fd;
    return false;
}

void MultipleRunDetector::release()
{
    if (s_held < 0)
        return;
    ::close(s_held);
    s_held = -1;
}

} // namespace etc
} // namespace lodge
} // namespace nuv
