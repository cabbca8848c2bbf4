#pragma once

// Zip archives bent as a crafted file bends them, for the package tests.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

namespace nuv::test {

struct ZipMember
{
    QByteArray name;
    QByteArray data;
};

// A zip written member by member, as any tool might write it: deflated, or stored with
// method 0.
inline bool writeZip(const QString &path, const QList<ZipMember> &members, int method = Z_DEFLATED)
{
    zipFile zip = zipOpen(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool written = true;
    for (const ZipMember &m : members) {
        zip_fileinfo info = {};
        written = written
                && zipOpenNewFileInZip(zip, m.name.constData(), &info, nullptr, 0, nullptr, 0,
                                       nullptr, method, method ? Z_DEFAULT_COMPRESSION : 0)
                        == ZIP_OK
                && zipWriteInFileInZip(zip, m.data.constData(), unsigned(m.data.size())) == ZIP_OK
                && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && written;
}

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
