#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Helpers for targets whose parser takes a QByteArray or a file path.
namespace nuv::lodge::fuzz {

inline QByteArray inputBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// The bytes written to a scratch file of this process, for parsers that read a path;
// each call overwrites the file of that name.
inline QString scratchFile(const QByteArray &bytes, const QString &name = QStringLiteral("input"))
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes) != bytes.size())
        qFatal("cannot write the scratch file %s", qPrintable(path));
    return path;
}

} // namespace nuv::lodge::fuzz
