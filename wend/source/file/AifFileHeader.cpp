#include "AifFileHeader.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace nuv {
namespace lodge {
namespace file {

WaveFileHeader::ParseResult AifFileHeader::parse(QIODevice *device)
{
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        || !device->isReadable() || !device->seek(0))
        return OpenFailed;
    QIODevice &file = *device;
    const qint64 fileSize = file.size();
    QDataStream in(&file);
    in.setByteOrder(QDataStream::BigEndian);

    ParseResult result = Ok;
    char tag[4];
    quint32 formSize = 0;
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "FORM") {
        result = FormatMismatch;
    } else {
        in >> formSize;
        if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "AIFF")
            result = FormatMismatch;
    }

    // Bytes after the form (a tag some tools append) belong to no chunk: once the chunks
    // the file is read for have come whole, the walk ends there. A form size past the
    // file's end is not trusted, and the walk goes to the file's end.
    const qint64 formEnd = 8 + qint64(formSize);
    bool common = false;
    bool sound = false;
    while (result == Ok && !in.atEnd()) {
        if (common && sound && formEnd <= fileSize && file.pos() >= formEnd)
            break;
        quint32 size = 0;
        if (in.readRawData(tag, 4) != 4) {
            result = FormatMismatch;
            break;
        }
        in >> size;
        const qint64 body = file.pos();
        if (in.status() != QDataStream::Ok || body + qint64(size) > fileSize) {
            result = FormatMismatch;
            break;
        }
        const QByteArray id(tag, 4);
        if (id == "COMM")
            readCommonChunk(in);
        else if (id == "MARK")
            readMarkerChunk(in);
        else if (id == "INST")
            readInstrumentChunk(in);
        else if (id == "SSND")
            readSoundDataChunk(in, size);
        if (in.status() != QDataStream::Ok || file.pos() > body + qint64(size)) {
            result = FormatMismatch;
            break;
        }
        common = common || id == "COMM";
        sound = sound || id == "SSND";
        // Chunks are padded to even sizes; a missing pad at the end is tolerated.
        if (!file.seek(qMin(body + qint64(size) + (size & 1), fileSize))) {
            result = FormatMismatch;
            break;
        }
    }
    setLoops();
    return result;
}

void AifFileHeader::setWaveDataSize(unsigned int frames, unsigned int bitsPerSample)
{
    m_dataSize = bitsPerSample == 16 ? frames * 2 : frames;
}

void AifFileHeader::readCommonChunk(QDataStream &stream)
{
    quint32 frames = 0;
    unsigned char rate[10] = {};
    stream >> m_channels >> frames >> m_bitsPerSample;
    stream.readRawData(reinterpret_cast<char *>(rate), 10);
    setWaveDataSize(frames, m_bitsPerSample);
    // An extended number reaches far beyond qint32; a rate out of its range is kept at
    // the nearest bound, which no player takes.
    m_samplingRate = qint32(qBound(double(std::numeric_limits<qint32>::min()),
                                   convertFromIeeeExtended(rate),
                                   double(std::numeric_limits<qint32>::max())));
}

void AifFileHeader::readMarkerChunk(QDataStream &stream)
{
    m_markers.clear();
    quint16 count = 0;
    stream >> count;
    for (quint16 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        Marker marker;
        stream >> marker.id >> marker.position;
        marker.name = readPstring(stream);
        m_markers.append(marker);
    }
}

void AifFileHeader::readInstrumentChunk(QDataStream &stream)
{
    stream >> m_baseNote >> m_detune >> m_lowNote >> m_highNote >> m_lowVelocity >> m_highVelocity
            >> m_gain;
    for (Loop *loop : {&m_sustainLoop, &m_releaseLoop})
        stream >> loop->playMode >> loop->beginLoop >> loop->endLoop;
}

void AifFileHeader::readSoundDataChunk(QDataStream &stream, unsigned int chunkSize)
{
    const qint64 body = stream.device()->pos();
    quint32 offset = 0;
    quint32 blockSize = 0;
    stream >> offset >> blockSize;
    m_dataOffset = quint32(stream.device()->pos()) + offset;
    // The samples end with the chunk whatever the frame count says: a chunk or a tag may
    // follow it, and frames the chunk lacks are silence, as in a file cut short.
    m_dataEnd = quint32(body + qint64(chunkSize) - 1);
    if (chunkSize > 8)
        stream.skipRawData(int(chunkSize - 8));
}

QString AifFileHeader::readPstring(QDataStream &stream)
{
    quint8 count = 0;
    stream >> count;
    // Count and text together take an even number of bytes.
    const int length = (count % 2) ? count : count + 1;
    QByteArray text(length, '\0');
    if (stream.readRawData(text.data(), length) != length)
        return QString();
    const int zero = text.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? text : text.left(zero));
}

double AifFileHeader::convertFromIeeeExtended(unsigned char *bytes)
{
    const int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    const quint32 hi = (quint32(bytes[2]) << 24) | (quint32(bytes[3]) << 16)
            | (quint32(bytes[4]) << 8) | bytes[5];
    const quint32 lo = (quint32(bytes[6]) << 24) | (quint32(bytes[7]) << 16)
            | (quint32(bytes[8]) << 8) | bytes[9];
    double value;
    if (exponent == 0 && hi == 0 && lo == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = 32767;
    else
        value = std::ldexp(double(hi), exponent - 16383 - 31)
                + std::ldexp(double(lo), exponent - 16383 - 63);
    return (bytes[0] & 0x80) ? -value : value;
}

void AifFileHeader::setLoops()
{
    addLoop(m_sustainLoop);
    addLoop(m_releaseLoop);
}

void AifFileHeader::addLoop(const AifFileHeader::Loop &loop)
{
    if (loop.beginLoop == 0 || loop.endLoop == 0)
        return;
    const int begin = markerIndex(loop.beginLoop);
    const int end = markerIndex(loop.endLoop);
    if (begin < 0 || end < 0)
        return;
    m_loops.append({m_markers.at(begin).position, m_markers.at(end).position});
}

quint32 AifFileHeader::getLoopPosition(unsigned short id) const
{
    const int index = markerIndex(qint16(id));
    return index < 0 ? 0 : m_markers.at(index).position;
}

int AifFileHeader::markerIndex(qint16 id) const
{
    for (int i = 0; i < m_markers.size(); ++i) {
        if (m_markers.at(i).id == id)
            return i;
    }
    return -1;
}

} // namespace file
} // namespace lodge
} // namespace nuv
