/*
 * Packs samples into scaled delta frames while running the decoder's accumulator alongside, so
 * each delta also corrects the error left by earlier ones. One gain serves the whole stream: if
 * the accumulator leaves its 24-bit range, everything is encoded again with a lower gain. The
 * accumulator value after each sample is kept, and loop points take their values from these before
 * their byte offsets become stream addresses.
 */
#include "NdpcmConverter.h"

#include <QVector>

#include <cstdlib>

namespace nuv::lodge::audio {

namespace {

constexpr int initialGain = 0x7F7F;
constexpr int gainStep = 100;
constexpr int maxScale = 65535;

// Rounded sample value of an accumulator.
qint32 roundedSample(qint32 accumulator)
{
    return (accumulator + 128) >> 8;
}

} // namespace

NdpcmConverter::NdpcmConverter(QObject *parent)
    : QObject(parent)
{
}

NdpcmConverterIoData NdpcmConverter::pcmToNdpcm(NdpcmConverterIoData io)
{
    const int count = io.data.size() / 2;
    const auto *bytes = reinterpret_cast<const uchar *>(io.data.constData());
    auto sample = [bytes](int i) { return int(qint16(quint16(bytes[2 * i] | (bytes[2 * i + 1] << 8)))); };

    QVector<qint32> acc(count);
    QByteArray output;
    output.reserve(count + (count / int(ND_FLAME_DATA_SIZE) + 1) * int(ND_FLAME_NORM_SIZE));
    qint8 deltas[ND_FLAME_DATA_SIZE];

    int gain = initialGain;
    bool overflow = true;
    while (overflow) {
        overflow = false;
        output.clear();
        qint32 a = 0;
        int previous = 0;
        for (int first = 0; first < count && !overflow; first += int(ND_FLAME_DATA_SIZE)) {
            const int k = qMin(int(ND_FLAME_DATA_SIZE), count - first);
            int scale = 0;
            int p = previous;
            for (int j = 0; j < k; ++j) {
                scale = qMax(scale, std::abs(sample(first + j) - p));
                p = sample(first + j);
            }
            // A flat frame would divide by zero below. With the widest scale, small leftover
            // differences round to delta 0.
            if (scale == 0)
                scale = maxScale;

            const qint32 frameStart = a;
            for (int j = 0; j < k; ++j) {
                const int diff = sample(first + j) - (a >> 8);
                if (std::abs(diff) > scale) {
                    // The accumulator lags behind: a wider scale, and the frame again.
                    scale = qMin(std::abs(diff), maxScale);
                    // Deltas already made used the narrower scale, so the frame restarts from its
                    // opening accumulator; j becomes 0 on the next pass. The scale grows each
                    // time, so this ends.
                    a = frameStart;
                    j = -1;
                    continue;
                }
                // As diff never exceeds scale, q stays within the gain: 0x7F7F rounds to 127,
                // which fits a qint8. A diff of 1000 at scale 1000 adds 127 * 2 * 1000 = 254000,
                // about 992 samples steps.
                const qint32 q = qint32(diff) * gain / scale;
                const int d = (q + 128) >> 8;
                deltas[j] = qint8(d);
                a += d * 2 * scale;
                if (a < NDPCM_INT_VALUE_MIN || a > NDPCM_INT_VALUE_MAX) {
                    // A smaller gain shrinks the deltas and so the overshoot; the outer loop then
                    // starts over from the first sample.
                    gain -= gainStep;
                    overflow = true;
                    break;
                }
                acc[first + j] = a;
            }
            if (overflow)
                break;
            output.append(char(scale & 0xFF));
            output.append(char((scale >> 8) & 0xFF));
            output.append(reinterpret_cast<const char *>(deltas), k);
            previous = sample(first + k - 1);
        }
    }

    // A loop position at or past the last sample reads the last accumulator value.
    auto valueAfter = [&](quint32 byteOffset) -> qint32 {
        if (count == 0)
            return 0;
        const quint64 index = quint64(byteOffset / 2) + 1;
        return roundedSample(acc[index < quint64(count) ? int(index) : count - 1]);
    };

    NdpcmConverterIoData result;
    result.data = output;
    result.loopPoints = io.loopPoints;
    for (NdpcmLoopPoint &loop : result.loopPoints) {
        // Both values must be read while start and end are still byte offsets.
        loop.startValue = valueAfter(loop.start);
        loop.endValue = valueAfter(loop.end);
        loop.start = calcNDPCMAddress(loop.start);
        loop.end = calcNDPCMAddress(loop.end) * 256u;
        loop.mark = calcNDPCMAddress(loop.mark);
    }
    io = NdpcmConverterIoData();
    return result;
}

NdpcmConverterIoData NdpcmConverter::ndpcmToPcm(NdpcmConverterIoData io)
{
    return io;
}

unsigned int NdpcmConverter::calcNDPCMAddress(unsigned int byteOffset)
{
    unsigned int n = byteOffset / 2;
    if (n == 0)
        n = 1;
    // Whole frames take 512 bytes, and the current frame's scale adds 2. Byte offset 1020 is
    // sample 510, giving 512 + 0 + 2 = 514.
    return (n / unsigned(ND_FLAME_DATA_SIZE)) * unsigned(ND_FLAME_ALL_SIZE)
        + (n % unsigned(ND_FLAME_DATA_SIZE)) + unsigned(ND_FLAME_NORM_SIZE);
}

} // namespace nuv::lodge::audio
