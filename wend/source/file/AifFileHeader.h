/*
 * Turns an AIFF stream into format, data range and loop positions. parse() walks the chunks in
 * whatever order they come and hands each known one to its read method, all of which read on from
 * the same stream position and fill the members. Loops name their ends by marker id, so setLoops()
 * resolves them only after the walk, when the markers are in.
 */
#pragma once

#include "WaveFileHeader.h"

#include <QVector>

class QDataStream;

namespace nuv {
namespace lodge {
namespace file {

// AIFF header (big-endian), read only. AIFC is not taken.
class AifFileHeader : public WaveFileHeader
{
public:
    struct Marker
    {
        qint16 id = 0;
        quint32 position = 0;
        QString name;
    };

    // beginLoop and endLoop are marker ids, not positions; 0 in either means no loop.
    struct Loop
    {
        qint16 playMode = 0;
        qint16 beginLoop = 0;
        qint16 endLoop = 0;
    };

    using WaveFileHeader::parse;
    ParseResult parse(QIODevice *device) override;
    QByteArray toByteArray() override { return QByteArray(); }
    // m_dataSize counts one channel: 1000 frames of 16-bit stereo give 2000 there and 4000 here.
    quint32 waveDataSize() const override { return quint32(m_channels) * m_dataSize; }

    void setWaveDataSize(unsigned int frames, unsigned int bitsPerSample);

    void readCommonChunk(QDataStream &stream);
    void readMarkerChunk(QDataStream &stream);
    void readInstrumentChunk(QDataStream &stream);
    void readSoundDataChunk(QDataStream &stream, unsigned int chunkSize);
    static QString readPstring(QDataStream &stream);
    // Needs ten bytes. 40 0E AC 44 and six zeros give 0xAC440000 scaled by 2^-16, which is 44100.
    static double convertFromIeeeExtended(unsigned char *bytes);

    void setLoops();
    void addLoop(const AifFileHeader::Loop &loop);
    // Position of the first marker with the id; 0 when there is none.
    quint32 getLoopPosition(unsigned short id) const;

    const QVector<Marker> &markers() const { return m_markers; }
    qint8 baseNote() const { return m_baseNote; }
    qint8 detune() const { return m_detune; }
    qint8 lowNote() const { return m_lowNote; }
    qint8 highNote() const { return m_highNote; }
    qint8 lowVelocity() const { return m_lowVelocity; }
    qint8 highVelocity() const { return m_highVelocity; }
    qint16 gain() const { return m_gain; }
    const Loop &sustainLoop() const { return m_sustainLoop; }
    const Loop &releaseLoop() const { return m_releaseLoop; }

private:
    int markerIndex(qint16 id) const;

    QVector<Marker> m_markers;
    qint8 m_baseNote = 64;
    qint8 m_detune = 0;
    qint8 m_lowNote = 0;
    qint8 m_highNote = 127;
    qint8 m_lowVelocity = 0;
    qint8 m_highVelocity = 127;
    qint16 m_gain = 0;
    Loop m_sustainLoop;
    Loop m_releaseLoop;
};

} // namespace file
} // namespace lodge
} // namespace nuv
