#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

namespace nuv::lodge::audio {

// A loop given in PCM byte offsets; pcmToNdpcm turns it into stream addresses.
struct NdpcmLoopPoint
{
    quint32 start = 0;
    quint32 end = 0;
    quint32 mark = 0;
    qint32 startValue = 0;
    qint32 endValue = 0;
};

struct NdpcmConverterIoData
{
    QByteArray data;
    QList<NdpcmLoopPoint> loopPoints;
};

// NDPCM: 8-bit deltas in frames of 510 samples, each frame led by its 16-bit scale.
// The decoder accumulates delta x 2 x scale into a 24-bit value (sample x 256).
class NdpcmConverter : public QObject
{
    Q_OBJECT

public:
    static constexpr quint64 ND_FLAME_DATA_SIZE = 510;
    static constexpr quint64 ND_FLAME_NORM_SIZE = 2;
    static constexpr quint64 ND_FLAME_ALL_SIZE = 512;
    static constexpr qint32 NDPCM_INT_VALUE_MAX = 0x7FFFFF;
    static constexpr qint32 NDPCM_INT_VALUE_MIN = -0x800000;

    explicit NdpcmConverter(QObject *parent = nullptr);

    // io.data holds 16-bit little-endian samples (a trailing odd byte is ignored).
    NdpcmConverterIoData pcmToNdpcm(NdpcmConverterIoData io);
    // There is no decoder: the data come back as given.
    NdpcmConverterIoData ndpcmToPcm(NdpcmConverterIoData io);
    // Stream address of the delta of the sample at a PCM byte offset.
    unsigned int calcNDPCMAddress(unsigned int byteOffset);
};

} // namespace nuv::lodge::audio
