#pragma once

// Zip archives bent as a crafted file bends them, for the package tests.

#include <QByteArray>

namespace nuv::test {

// Offset of the record of the named member: the central one or the local one; -1 when none.
inline int memberRecord(const QByteArray &zip, const QByteArray &name, bool central)
{
    const QByteArray signature
            = central ? QByteArray("PK\x01\x02", 4) : QByteArray("PK\x03\x04", 4);
    const int nameOffset = central ? 46 : 30;
    for (int at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 1)) {
        if (zip.mid(at + nameOffset, name.size()) == name)
            return at;
    }
    return -1;
}

inline void putLe32(QByteArray &bytes, int offset, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

// Every member but "package.dat" is made to store its data in the bytes of `source`: its
// central record takes over source's flags, method, CRC, sizes and local header, so that
// each reads as a copy of source. The names must be as long as source's (the local header
// keeps source's name). False when source is missing.
inline bool shareData(QByteArray &zip, const QByteArray &source)
{
    const int from = memberRecord(zip, source, true);
    if (from < 0)
        return false;
    const QByteArray central("PK\x01\x02", 4);
    for (int at = zip.indexOf(central); at >= 0; at = zip.indexOf(central, at + 1)) {
        if (at == from || zip.mid(at + 46, 11) == "package.dat")
            continue;
        zip.replace(at + 8, 20, zip.mid(from + 8, 20)); // flags to uncompressed size
        zip.replace(at + 42, 4, zip.mid(from + 42, 4)); // local header offset
    }
    return true;
}

} // namespace nuv::test
