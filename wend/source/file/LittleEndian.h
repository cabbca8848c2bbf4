#pragma once

#include <QByteArray>

namespace nuv::lodge::file {

// The unsigned 32-bit little-endian number at offset; bytes missing at the end of
// the array count as absent high bytes.
inline uint readUnsigned(const QByteArray &bytes, int offset)
{
    const QByteArray part = bytes.mid(offset, 4);
    uint value = 0;
    for (int i = 0; i < part.size(); ++i)
        value |= uint(uchar(part[i])) << (8 * i);
    return value;
}

inline void appendUnsigned(QByteArray &bytes, uint value)
{
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
}

} // namespace nuv::lodge::file
