#include "AbstractFile.h"

#include "FileReplacement.h"
#include "RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <climits>

#include <unistd.h>

namespace nuv::lodge::file {

AbstractFile::~AbstractFile() = default;

void AbstractFile::setBody(const QByteArray &bytes)
{
    m_body = bytes;
}

QByteArray AbstractFile::body() const
{
    return m_body;
}

int AbstractFile::headerSize() const
{
    return -1;
}

QString AbstractFile::typeName() const
{
    return QStringLiteral("Data File");
}

AbstractFile::Error::E AbstractFile::loadFromFile(QIODevice *device)
{
    if (!device->open(QIODevice::ReadOnly))
        return Error::ReadError;
    const Error::E result = loadOpened(device);
    device->close();
    return result;
}

AbstractFile::Error::E AbstractFile::loadOpened(QIODevice *device)
{
    // A device that cannot tell its size (a pipe, a file made as it is read) is read
    // to its end.
    const qint64 size = device->isSequential() ? 0 : device->size();
    if (size <= 0 || size >= qint64(INT_MAX))
        return load(device->readAll());
    return loadFromDevice(device, size);
}

AbstractFile::Error::E AbstractFile::loadFromDevice(QIODevice *device, qint64 size)
{
    // A file cut while it is read is a read error, not a short image.
    QByteArray image(int(size), Qt::Uninitialized);
    if (!readFully(device, image.data(), size))
        return Error::ReadError;
    return load(image);
}

bool AbstractFile::readFully(QIODevice *device, char *to, qint64 size)
{
    qint64 got = 0;
    while (got < size) {
        const qint64 n = device->read(to + got, size - got);
        if (n <= 0)
            return false;
        got += n;
    }
    return true;
}

AbstractFile::Error::E AbstractFile::loadFromFile(const QString &path)
{
    // A FIFO or a device at the name would hold the caller in its open or its reads.
    const int fd = etc::RegularFile::open(path);
    if (fd < 0)
        return Error::ReadError;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Error::ReadError;
    }
    return loadOpened(&file);
}

AbstractFile::Error::E AbstractFile::saveToFile(QIODevice *device) const
{
    if (!device->open(QIODevice::WriteOnly))
        return Error::WriteError;
    QByteArray image;
    const Error::E result = save(image);
    const qint64 written = device->write(image);
    device->close();
    if (written != image.size())
        return Error::WriteError;
    return result;
}

AbstractFile::Error::E AbstractFile::saveToFile(const QString &path) const
{
    QByteArray image;
    const Error::E result = save(image);
    if (result != Error::NoError)
        return result;
    return writeWhole(path, image);
}

AbstractFile::Error::E AbstractFile::writeWhole(const QString &path, const QByteArray &image)
{
    return etc::FileReplacement::save(path, image) ? Error::NoError : Error::WriteError;
}

} // namespace nuv::lodge::file
