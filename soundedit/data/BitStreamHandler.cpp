/*
 * Reads and writes unsigned fields at inclusive bit positions in a byte array, counting from the
 * lowest bit of byte 0 upwards.
 */
#include "BitStreamHandler.h"

namespace nuv {

namespace {
quint64 widthMask(unsigned int width)
{
    // Shifting a 64-bit value by 64 is undefined in C++, hence the separate case.
    return width >= 64 ? ~quint64(0) : (quint64(1) << width) - 1;
}
} // namespace

quint32 BitStreamHandler::read(const QByteArray &data, unsigned int firstBit, unsigned int lastBit)
{
    if (lastBit < firstBit)
        return 0xFFFFFFFFu;
    const unsigned int width = lastBit - firstBit + 1;
    const int firstByte = int(firstBit / 8);
    const int lastByte = int(lastBit / 8);
    // Up to eight bytes are combined, so a field reaching a fifth byte still reads whole.
    quint64 combined = 0;
    for (int i = firstByte; i <= lastByte && i - firstByte < 8; ++i) {
        if (i < data.size())
            combined |= quint64(quint8(data.at(i))) << (8 * (i - firstByte));
    }
    // Bits 6 to 9 of the bytes 0x80 0x01 combine to 0x0180; shifted right by 6 and masked to four
    // bits, that gives 6. Bytes beyond the data count as zero.
    combined >>= firstBit % 8;
    return quint32(combined & widthMask(width > 32 ? 32 : width));
}

bool BitStreamHandler::write(QByteArray &data, unsigned int value, unsigned int firstBit,
                             unsigned int lastBit)
{
    if (lastBit < firstBit)
        return false;
    const int lastByte = int(lastBit / 8);
    // Grows the array with zero bytes so the loop can index up to lastByte.
    if (data.size() < lastByte + 1)
        data.append(QByteArray(lastByte + 1 - data.size(), '\0'));
    const unsigned int width = lastBit - firstBit + 1;
    const unsigned int shift = firstBit % 8;
    const int firstByte = int(firstBit / 8);
    const quint64 fieldMask = widthMask(width) << shift;
    const quint64 bits = (quint64(value) & widthMask(width > 32 ? 32 : width)) << shift;
    for (int i = firstByte; i <= lastByte && i - firstByte < 8; ++i) {
        const int at = 8 * (i - firstByte);
        const quint8 mask = quint8(fieldMask >> at);
        const quint8 part = quint8(bits >> at);
        // Replaces only the field's own bits and keeps its neighbours. Writing 6 to bits 6 to 9
        // touches mask 0xC0 in the first byte and 0x03 in the second.
        data[i] = char((quint8(data.at(i)) & ~mask) | part);
    }
    return true;
}

} // namespace nuv
