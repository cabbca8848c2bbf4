/*
 * Feeds a path or a memory image to the subclass's device parse, then judges the fields it filled
 * against what the player takes.
 */
#include "WaveFileHeader.h"

#include <QBuffer>
#include <QFile>

namespace nuv {
namespace lodge {
namespace file {

WaveFileHeader::ParseResult WaveFileHeader::parse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return OpenFailed;
    return parse(&file);
}

WaveFileHeader::ParseResult WaveFileHeader::parseData(const QByteArray &image)
{
    QBuffer buffer;
    buffer.setData(image);
    return parse(&buffer);
}

bool WaveFileHeader::availableInQorv652()
{
    return m_bitsPerSample == 16 && m_channels == 2 && m_blockAlign == 4 && audioType() != -1
            && availablePlayTimeInQorv652();
}

bool WaveFileHeader::availablePlayTimeInQorv652()
{
    // Guards the divisions below; a header not yet parsed holds zeros and is refused.
    if (m_blockAlign == 0 || m_samplingRate <= 0)
        return false;
    // Whole seconds, as the player counts them; the limit is 100 minutes.
    const quint32 seconds = m_dataSize / m_blockAlign / quint32(m_samplingRate);
    // The division drops fractions, so 5999.9 seconds counts as 5999 and passes, while 6000 does
    // not.
    return seconds < 6000;
}

int WaveFileHeader::audioType() const
{
    switch (m_samplingRate) {
    case 42819:
        return 1;
    case 44100:
        return 2;
    default:
        return -1;
    }
}

} // namespace file
} // namespace lodge
} // namespace nuv
