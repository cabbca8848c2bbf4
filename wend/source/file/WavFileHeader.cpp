/*
 * Reads the format, data position and loops of a WAV file, and builds such headers in memory.
 * parse walks the RIFF chunks of a device and fills the object's fields; toByteArray turns those
 * fields back into a header through the static createHeader, which needs no parsed file. The
 * chunks may come in any order, but both fmt and data must be found. A failed parse can leave some
 * fields changed, so they count only after Ok.
 */
#include "WavFileHeader.h"

#include <QDataStream>
#include <QIODevice>

namespace nuv {
namespace lodge {
namespace file {

namespace {

// writeRawData puts out the four characters alone; streaming a char pointer with << would write a
// length before them.
void putTag(QDataStream &out, const char *tag)
{
    out.writeRawData(tag, 4);
}

// A short read gives an empty array, which equals no tag, so a file that ends early fails the
// comparison.
QByteArray readTag(QDataStream &in)
{
    QByteArray tag(4, '\0');
    if (in.readRawData(tag.data(), 4) != 4)
        return QByteArray();
    return tag;
}

constexpr quint16 formatPcm = 1;
constexpr quint16 formatExtensible = 0xFFFE;
// Valid bits, channel mask, then the sub-format GUID.
constexpr quint16 extensibleSize = 22;

// The PCM sub-format GUID as stored in the file.
const QByteArray &pcmSubFormat()
{
    static const QByteArray guid = QByteArray::fromHex("0100000000001000800000aa00389b71");
    return guid;
}

} // namespace

WaveFileHeader::ParseResult WavFileHeader::parse(QIODevice *device)
{
    // A closed device is opened here and stays open on return, positioned wherever parsing
    // stopped.
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))
        || !device->isReadable() || !device->seek(0))
        return OpenFailed;
    QIODevice &file = *device;
    const qint64 fileSize = file.size();
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);

    if (readTag(in) != "RIFF")
        return FormatMismatch;
    quint32 riffSize = 0;
    in >> riffSize;
    if (in.status() != QDataStream::Ok || qint64(riffSize) > fileSize - 8)
        return FormatMismatch;
    if (readTag(in) != "WAVE")
        return FormatMismatch;

    bool fmtSeen = false;
    bool dataSeen = false;
    bool smplSeen = false;
    // The RIFF size counts from the end of its own field, 8 bytes into the file.
    const qint64 riffEnd = qint64(riffSize) + 8;
    while (file.pos() < riffEnd && !in.atEnd()) {
        const QByteArray id = readTag(in);
        quint32 size = 0;
        in >> size;
        if (id.isEmpty() || in.status() != QDataStream::Ok)
            return FormatMismatch;
        // The next chunk's position is computed from body, not from how much a branch has read, so
        // unknown and partly read chunks are stepped over alike.
        const qint64 body = file.pos();
        if (body + qint64(size) > fileSize && !(id == "data" && m_shortDataAccepted))
            return FormatMismatch;

        if (id == "fmt ") {
            m_fmtChunkPosition = quint32(body);
            // Size 17 would hold half of the two-byte extension length. Size 16 has no such field,
            // and a larger chunk must be 18 plus that length: 40 for an extension of 22.
            if (size < 16 || size == 17)
                return FormatMismatch;
            quint16 formatTag = 0;
            quint32 byteRate = 0;
            in >> formatTag >> m_channels;
            in >> m_samplingRate >> byteRate >> m_blockAlign >> m_bitsPerSample;
            // The product is taken in 64 bits so that it cannot wrap. For 16-bit stereo at 48000,
            // 4 * 48000 must equal a byteRate of 192000.
            if ((formatTag != formatPcm && formatTag != formatExtensible) || m_channels == 0
                || quint64(m_blockAlign) * quint32(m_samplingRate) != byteRate)
                return FormatMismatch;
            quint16 extension = 0;
            if (size != 16) {
                in >> extension;
                if (size != 18u + extension)
                    return FormatMismatch;
            }
            // Extensible PCM is plain PCM of its container width; the valid bits and
            // the channel mask change nothing this program does with the samples.
            if (formatTag == formatExtensible) {
                if (extension < extensibleSize)
                    return FormatMismatch;
                in.skipRawData(6);
                QByteArray subFormat(16, '\0');
                if (in.readRawData(subFormat.data(), 16) != 16 || subFormat != pcmSubFormat())
                    return FormatMismatch;
            }
            fmtSeen = true;
        } else if (id == "data") {
            m_dataSize = size;
            m_dataOffset = quint32(body);
            // The position of the last data byte, not one past it: offset 44 and size 100 give
            // 143.
            m_dataEnd = m_dataOffset + m_dataSize - 1;
            dataSeen = true;
        } else if (id == "smpl") {
            if (size < 36)
                return FormatMismatch;
            in.skipRawData(28);
            quint32 count = 0;
            quint32 samplerData = 0;
            in >> count >> samplerData;
            // Ties count to a chunk size already checked against the file, which bounds the loop
            // below. Two loops without sampler data need 36 + 48 = 84 bytes.
            if (quint64(size) != 36 + 24 * quint64(count) + samplerData)
                return FormatMismatch;
            m_loops.clear();
            for (quint32 i = 0; i < count; ++i) {
                Loop loop;
                in.skipRawData(8);
                in >> loop.start >> loop.end;
                in.skipRawData(8);
                m_loops.append(loop);
            }
            smplSeen = true;
        }
        if (in.status() != QDataStream::Ok)
            return FormatMismatch;
        // A chunk of odd size is followed by a pad byte; a missing pad at the very end
        // of the file is tolerated.
        const qint64 next = qMin(body + qint64(size) + (size & 1), fileSize);
        if (!file.seek(next))
            return FormatMismatch;
        // Without a smpl chunk the walk goes on to the end, since one may still follow the
        // samples.
        if (fmtSeen && dataSeen && smplSeen)
            break;
    }
    return fmtSeen && dataSeen ? Ok : FormatMismatch;
}

// Loops are not passed on, so those found by parse do not appear in the result.
QByteArray WavFileHeader::toByteArray()
{
    return createHeader(waveDataSize(), quint32(m_samplingRate), m_bitsPerSample, m_channels);
}

QByteArray WavFileHeader::createHeader(unsigned int dataSize, unsigned int samplingRate,
                                       unsigned short bitsPerSample, unsigned short channels)
{
    return createHeader(dataSize, samplingRate, bitsPerSample, channels, {});
}

QByteArray WavFileHeader::createHeader(unsigned int dataSize, unsigned int samplingRate,
                                       unsigned short bitsPerSample, unsigned short channels,
                                       const QList<WaveFileHeader::Loop> &loops)
{
    const quint32 n = quint32(loops.size());
    const quint32 smplSize = n > 0 ? 36 + 24 * n : 0;
    // 44 is 12 bytes of RIFF header, 24 of fmt, and 8 for the data tag and size. The smpl chunk
    // adds 44 and 24 per loop, so one loop gives 112.
    const quint32 headerSize = n > 0 ? 88 + 24 * n : 44;
    // Bits are rounded up to whole bytes: 12 bits take 2, so stereo has a blockAlign of 4.
    const quint16 bytesPerSample = quint16((bitsPerSample + 7) / 8);
    const quint16 blockAlign = quint16(channels * bytesPerSample);

    QByteArray header = riffHeader(headerSize + dataSize);
    // Append continues after the bytes from riffHeader; without it writing would start at byte 0
    // and overwrite them.
    QDataStream out(&header, QIODevice::WriteOnly | QIODevice::Append);
    out.setByteOrder(QDataStream::LittleEndian);
    putTag(out, "fmt ");
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(samplingRate)
        << quint32(samplingRate * blockAlign) << blockAlign << quint16(bitsPerSample);
    if (n > 0) {
        putTag(out, "smpl");
        out << smplSize;
        for (int i = 0; i < 7; ++i)
            out << quint32(0);
        out << n << quint32(0);
        for (quint32 i = 0; i < n; ++i) {
            // Ten and more loops share ids: the id is cut to four characters.
            const QByteArray id = QString("Lp %1").arg(i).toLatin1().left(4);
            out.writeRawData(id.constData(), 4);
            out << quint32(0) << loops.at(int(i)).start << loops.at(int(i)).end << quint32(0)
                << quint32(0);
        }
    }
    putTag(out, "data");
    out << quint32(dataSize);
    return header;
}

// totalSize covers the whole file, header included. The field leaves out the tag and itself, so 44
// + 1000 bytes give 1036.
QByteArray WavFileHeader::riffHeader(unsigned int totalSize)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    putTag(out, "RIFF");
    out << quint32(totalSize - 8);
    putTag(out, "WAVE");
    return header;
}

} // namespace file
} // namespace lodge
} // namespace nuv
