#pragma once

#include "WaveFileHeader.h"

namespace nuv {
namespace lodge {
namespace file {

// RIFF WAVE header (little-endian); reads PCM headers, plain or extensible, and writes
// plain PCM headers with loops.
class WavFileHeader : public WaveFileHeader
{
public:
    using WaveFileHeader::parse;
    ParseResult parse(QIODevice *device) override;
    QByteArray toByteArray() override;
    quint32 waveDataSize() const override { return m_dataSize; }

    // Whether a data chunk may run past the end of the file, so that a caller can tell a
    // recording cut short by what it announced. Any other chunk must be whole.
    void setShortDataAccepted(bool accepted) { m_shortDataAccepted = accepted; }

    static QByteArray createHeader(unsigned int dataSize, unsigned int samplingRate,
                                   unsigned short bitsPerSample, unsigned short channels);
    static QByteArray createHeader(unsigned int dataSize, unsigned int samplingRate,
                                   unsigned short bitsPerSample, unsigned short channels,
                                   const QList<WaveFileHeader::Loop> &loops);
    static QByteArray riffHeader(unsigned int totalSize);

private:
    bool m_shortDataAccepted = false;
};

} // namespace file
} // namespace lodge
} // namespace nuv
