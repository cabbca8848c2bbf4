#pragma once

#include <QByteArray>
#include <QString>

namespace nuv::lodge::etc {

// The read of a file named by the user and taken whole: only a regular file (a link is
// followed to one), opened without waiting on it, so that a FIFO or a device behind the
// name is refused at once instead of holding the caller or filling its memory.
class RegularFile
{
public:
    enum class Result {
        Read,
        // No regular file at the name, or it could not be read to its end.
        NotRead,
        // More than the bound: no more than the bound and one byte of it is read.
        TooLarge,
    };

    // A descriptor of the regular file at the name, open for reading, or -1 (errno set;
    // EINVAL for anything but a regular file). The caller closes it.
    static int open(const QString &path);
    // `bytes` is changed only when the file is read whole. `maxSize` is under 2 GiB.
    static Result read(const QString &path, qint64 maxSize, QByteArray &bytes);
    // The same for a file the caller has opened (and closes), from where it stands.
    static Result read(int fd, qint64 maxSize, QByteArray &bytes);
};

} // namespace nuv::lodge::etc
