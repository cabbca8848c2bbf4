#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

class QIODevice;

namespace nuv::lodge::file {

// A file read and written as a whole: a complete image is parsed into the fields by
// load() and built from them by save().
class AbstractFile
{
public:
    struct Error
    {
        enum E : int {
            NoError = 0,
            ReadError = 1,
            WriteError = 2,
            FormatError = 3,
            ModelNameMismatch = 4,
            FileTooLarge = 5,
            MarkerMismatch = 6
        };
    };

    virtual ~AbstractFile();

    virtual void setBody(const QByteArray &bytes);
    virtual QByteArray body() const;
    // Sets the fields that depend on the current keyboard model.
    virtual void initialize() = 0;
    virtual Error::E load(const QByteArray &image) = 0;
    virtual Error::E save(QByteArray &image) const = 0;
    virtual bool verifyData() = 0;
    virtual int headerSize() const;
    virtual QString typeName() const;

    Error::E loadFromFile(QIODevice *device);
    // Only a regular file at the name is read: anything else is a read error at once.
    Error::E loadFromFile(const QString &path);
    Error::E saveToFile(QIODevice *device) const;
    // The old file survives any failure: the image goes to a new file that replaces
    // the old one only once it is written whole.
    Error::E saveToFile(const QString &path) const;
    // The same for an image made elsewhere: committed only when every byte went in.
    static Error::E writeWhole(const QString &path, const QByteArray &image);

protected:
    // Parses a device open for reading.
    Error::E loadOpened(QIODevice *device);
    // Parses a device of known size, open for reading. The default reads it into one
    // buffer of that size; a device that ends before it is a read error.
    virtual Error::E loadFromDevice(QIODevice *device, qint64 size);
    // Reads exactly size bytes; false when the device ends or fails first.
    static bool readFully(QIODevice *device, char *to, qint64 size);

    QByteArray m_body;
};

using AbstractFilePtr = QSharedPointer<AbstractFile>;

} // namespace nuv::lodge::file
