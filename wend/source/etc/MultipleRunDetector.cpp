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
#include <unistd.h>

namespace nuv {
namespace lodge {
namespace etc {

namespace {

// A copy killed a moment ago holds its lock until the system has taken the process
// down: a start right after the kill waits that long before it gives up.
const int DyingCopyWait = 2000;

} // namespace

QString MultipleRunDetector::lockFilePath()
{
    // Beside the settings and the tone builder's last edit.
    return QDir(Settings::folderPath()).absoluteFilePath(QStringLiteral("run.lock"));
}

bool MultipleRunDetector::multipleRun()
{
    static int held = -1;
    if (held >= 0)
        return false;
    const QString path = lockFilePath();
    // Without a folder to lock in there is nothing to share either; the start goes on.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // Not inherited: a program this copy starts must not keep the lock after it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                          0600);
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
    held = fd;
    return false;
}

} // namespace etc
} // namespace lodge
} // namespace nuv
