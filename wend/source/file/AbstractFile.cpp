#include "AbstractFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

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
    const Error::E result = load(device->readAll());
    device->close();
    return result;
}

AbstractFile::Error::E AbstractFile::loadFromFile(const QString &path)
{
    if (!QFileInfo::exists(path))
        return Error::ReadError;
    QFile file(QFileInfo(path).absoluteFilePath());
    return loadFromFile(&file);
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
    const QStorageInfo volume(QFileInfo(path).absolutePath());
    if (volume.isValid() && volume.bytesAvailable() < image.size())
        return Error::WriteError;

    QSaveFile file(path);
    // Unbuffered, a short write (full disk, size limit) shows in write()'s count; a
    // buffered flush would drop the rest unseen and commit a cut file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Error::WriteError;
    if (file.write(image) != image.size()) {
        file.cancelWriting();
        return Error::WriteError;
    }
    if (!file.commit())
        return Error::WriteError;
    return Error::NoError;
}

} // namespace nuv::lodge::file
