#pragma once

#include "WavFileHeader.h"

#include <QFile>
#include <QTemporaryFile>
#include <QString>
#include <QVector>

#include <cstdio>
#include <unistd.h>

// Little-endian sample bytes and WAV files for the converter tests.
namespace wavefixture {

inline QByteArray samples(const QVector<qint64> &values, int bytes)
{
    QByteArray out;
    for (qint64 v : values) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((quint64(v) >> (8 * i)) & 0xFF));
    }
    return out;
}

inline QByteArray samples16(const QVector<qint16> &values)
{
    QVector<qint64> wide;
    for (qint16 v : values)
        wide.append(v);
    return samples(wide, 2);
}

inline QByteArray wav(const QByteArray &data, unsigned rate, unsigned short bits, unsigned short channels)
{
    return nuv::lodge::file::WavFileHeader::createHeader(unsigned(data.size()), rate, bits, channels)
        + data;
}

inline bool write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// 16-bit little-endian values of a byte range.
inline QVector<qint16> values16(const QByteArray &bytes)
{
    QVector<qint16> out;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        out.append(qint16(quint16(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));
    return out;
}

// What a piece of work writes to standard output (the sampling-rate converter's
// banners), kept out of the test log.
template <typename F>
QByteArray captureStdout(F work)
{
    std::fflush(stdout);
    QTemporaryFile sink;
    if (!sink.open())
        return QByteArray();
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(sink.handle(), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    sink.seek(0);
    return sink.readAll();
}

} // namespace wavefixture
