#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QIODevice;

namespace nuv {
namespace lodge {
namespace file {

// The parsed header of a WAV or AIFF file: where the samples are and how they are
// laid out. Samples themselves are never loaded here.
class WaveFileHeader
{
public:
    struct Loop
    {
        quint32 start = 0;
        quint32 end = 0;
        bool operator==(const Loop &o) const { return start == o.start && end == o.end; }
    };

    enum ParseResult { Ok = 0, FormatMismatch = 1, OpenFailed = 2 };

    WaveFileHeader() = default;
    virtual ~WaveFileHeader() = default;

    // Opens the file and parses it as parse(QIODevice *) does.
    virtual ParseResult parse(const QString &path);
    // Reads from the start of a random-access device, opening it for reading when it is
    // closed; positions are counted from the device's start.
    virtual ParseResult parse(QIODevice *device) = 0;
    // The header of a file image held in memory.
    ParseResult parseData(const QByteArray &image);
    // Whether the keyboard's audio player takes the file without conversion.
    virtual bool availableInQorv652();
    virtual bool availablePlayTimeInQorv652();
    virtual QByteArray toByteArray() = 0;
    virtual quint32 waveDataSize() const { return m_dataSize; }

    // Card audio type: 1 for 42819 Hz, 2 for 44100 Hz, -1 otherwise.
    int audioType() const;

    quint32 dataSize() const { return m_dataSize; }
    qint32 samplingRate() const { return m_samplingRate; }
    quint32 dataOffset() const { return m_dataOffset; }
    quint32 dataEnd() const { return m_dataEnd; }
    quint16 bitsPerSample() const { return m_bitsPerSample; }
    quint16 blockAlign() const { return m_blockAlign; }
    quint16 channels() const { return m_channels; }
    quint32 fmtChunkPosition() const { return m_fmtChunkPosition; }
    const QList<Loop> &loops() const { return m_loops; }

protected:
    quint32 m_dataSize = 0;
    qint32 m_samplingRate = 0;
    quint32 m_dataOffset = 0;
    quint32 m_dataEnd = 0;
    quint16 m_bitsPerSample = 0;
    quint16 m_blockAlign = 0;
    quint16 m_channels = 0;
    quint32 m_fmtChunkPosition = 0;
    QList<Loop> m_loops;
};

} // namespace file
} // namespace lodge
} // namespace nuv
