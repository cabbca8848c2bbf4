#include "RegularFile.h"

#include "FileReplacement.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nuv::lodge::etc {

int RegularFile::open(const QString &path)
{
    // O_NONBLOCK: a FIFO's open would wait for a writer; a regular file's reads ignore it.
    const int fd = FileSystemCalls::current().openat(AT_FDCWD, QFile::encodeName(path).constData(),
                                                     O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd);
        errno = S_ISREG(info.st_mode) ? error : EINVAL;
        return -1;
    }
    return fd;
}

RegularFile::Result RegularFile::read(const QString &path, qint64 maxSize, QByteArray &bytes)
{
    const int fd = open(path);
    if (fd < 0)
        return Result::NotRead;
    const Result result = read(fd, maxSize, bytes);
    ::close(fd);
    return result;
}

RegularFile::Result RegularFile::read(int fd, qint64 maxSize, QByteArray &bytes)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return Result::NotRead;
    if (info.st_size > maxSize)
        return Result::TooLarge;
    // The file may grow while it is read, or tell no size (as some kernel files do): one
    // byte past the bound is enough to refuse it.
    const qint64 limit = maxSize + 1;
    QByteArray buffer(int(qMin(limit, qint64(info.st_size) + 1)), Qt::Uninitialized);
    qint64 got = 0;
    bool failed = false;
    while (got < limit) {
        if (got == buffer.size())
            buffer.resize(int(qMin(limit, got + qMax<qint64>(got, 64 * 1024))));
        const ssize_t n = FileSystemCalls::current().read(fd, buffer.data() + got,
                                                          size_t(buffer.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        got += n;
    }
    if (got > maxSize)
        return Result::TooLarge;
    // Cut while it is read: not the file as it was.
    if (failed || got < qint64(info.st_size))
        return Result::NotRead;
    buffer.resize(int(got));
    bytes = buffer;
    return Result::Read;
}

} // namespace nuv::lodge::etc
