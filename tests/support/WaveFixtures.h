#pragma once

// WAV and AIFF files built byte by byte for tests, independent of the project's own
// header readers and writers.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>

namespace nuv::test {

inline void putLe(QByteArray &out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

inline void putBe(QByteArray &out, quint64 v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Interleaved 16-bit samples, little-endian.
inline QByteArray pcm16(const QVector<qint16> &samples)
{
    QByteArray out;
    out.reserve(samples.size() * 2);
    for (qint16 s : samples)
        putLe(out, quint16(s), 2);
    return out;
}

// A deterministic pseudo-random run of 16-bit little-endian samples.
inline QByteArray noise16(int count, quint32 seed)
{
    QByteArray out;
    out.reserve(count * 2);
    quint32 x = seed * 2654435761u + 1;
    for (int i = 0; i < count; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        putLe(out, x & 0xFFFF, 2);
    }
    return out;
}

// One channel (0 left, 1 right) of interleaved little-endian 16-bit stereo data.
inline QByteArray channelOf(const QByteArray &stereo, int which)
{
    QByteArray out;
    for (int i = which * 2; i + 1 < stereo.size(); i += 4)
        out.append(stereo.mid(i, 2));
    return out;
}

// RIFF/WAVE with a 16-byte "fmt " chunk and a "data" chunk holding `data` as given.
inline QByteArray wavFile(const QByteArray &data, quint16 channels = 1, quint32 rate = 44100,
                          quint16 bits = 16, const char *form = "WAVE")
{
    const quint16 align = quint16(channels * ((bits + 7) / 8));
    QByteArray chunks("fmt ");
    putLe(chunks, 16, 4);
    putLe(chunks, 1, 2);
    putLe(chunks, channels, 2);
    putLe(chunks, rate, 4);
    putLe(chunks, quint64(rate) * align, 4);
    putLe(chunks, align, 2);
    putLe(chunks, bits, 2);
    chunks.append("data");
    putLe(chunks, quint32(data.size()), 4);
    chunks.append(data);
    if (data.size() & 1)
        chunks.append('\0');
    QByteArray out("RIFF");
    putLe(out, quint32(chunks.size() + 4), 4);
    out.append(form, 4);
    out.append(chunks);
    return out;
}

// A wavFile() whose last `missing` bytes are gone, as a copy or recording broken off
// leaves it: the RIFF size fits what is left, the data chunk still announces them all.
inline QByteArray cutShort(const QByteArray &wav, int missing)
{
    QByteArray out = wav.left(wav.size() - missing);
    QByteArray riffSize;
    putLe(riffSize, quint32(out.size() - 8), 4);
    out.replace(4, 4, riffSize);
    return out;
}

// 80-bit IEEE extended form of a whole positive number.
inline QByteArray extended80(quint32 value)
{
    QByteArray out;
    if (value == 0)
        return QByteArray(10, '\0');
    int top = 31;
    while (!(value & (1u << top)))
        --top;
    putBe(out, quint64(16383 + top), 2);
    putBe(out, quint64(value) << (63 - top), 8);
    return out;
}

// FORM/AIFF with COMM and SSND; `littleEndianSamples` are turned big-endian (16 bits),
// `frames` overrides the frame count in COMM when not negative.
inline QByteArray aiffFile(const QByteArray &littleEndianSamples, quint16 channels = 1,
                           quint32 rate = 44100, quint16 bits = 16, const char *form = "AIFF",
                           qint64 frames = -1)
{
    QByteArray samples = littleEndianSamples;
    if (bits == 16)
        for (int i = 0; i + 1 < samples.size(); i += 2) {
            const char t = samples[i];
            samples[i] = samples[i + 1];
            samples[i + 1] = t;
        }
    const int bytesPerFrame = channels * ((bits + 7) / 8);
    if (frames < 0)
        frames = bytesPerFrame ? samples.size() / bytesPerFrame : 0;
    QByteArray chunks("COMM");
    putBe(chunks, 18, 4);
    putBe(chunks, channels, 2);
    putBe(chunks, quint64(frames), 4);
    putBe(chunks, bits, 2);
    chunks.append(extended80(rate));
    chunks.append("SSND");
    putBe(chunks, quint32(samples.size() + 8), 4);
    putBe(chunks, 0, 4);
    putBe(chunks, 0, 4);
    chunks.append(samples);
    if (samples.size() & 1)
        chunks.append('\0');
    QByteArray out("FORM");
    putBe(out, quint32(chunks.size() + 4), 4);
    out.append(form, 4);
    out.append(chunks);
    return out;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Empty when the file cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace nuv::test
