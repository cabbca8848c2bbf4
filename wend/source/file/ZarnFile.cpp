/*
 * Builds and reads keyboard data files that hold either one parameter-set body or several. Saving
 * gathers the body bytes first, because their CRC-32 goes into the common header that precedes
 * them. Loading checks the id, format id, categories, sizes and checksum, and ends in
 * convertVersion, which compares the file's version with the current keyboard's. Both loaders
 * therefore depend on KeyboardInfo::sm_nowKeyboard as well as on the image.
 */
#include "ZarnFile.h"

#include "KeyboardInfo.h"
#include "LittleEndian.h"

#include <QHash>

#include <zlib.h>

namespace nuv::lodge::file {

using data::KeyboardInfo;

namespace {

uint currentDataVersion(PS::Category category)
{
    const KeyboardInfo *model = KeyboardInfo::sm_nowKeyboard;
    // Without a current keyboard the version is 0, so initialize stamps 0 and convertVersion
    // refuses a file that carries any other version.
    return model ? uint(model->getDataVersion(category)) : 0;
}

} // namespace

QVariant ZarnFile::fileVersion() const
{
    return QVariant::fromValue(m_fileVersion);
}

void ZarnFile::setFileVersion(uint version)
{
    m_fileVersion = version;
}

void ZarnFile::initialize()
{
    m_fileVersion = currentDataVersion(versionPsCategory());
}

bool ZarnFile::verifyData()
{
    return m_fileVersion == currentDataVersion(versionPsCategory());
}

QByteArray ZarnFile::makeFileId() const
{
    // For the extension ZTN this gives a zero byte, the letters ZTNF and three zero bytes. A
    // three-letter extension is what makes the id the 8 bytes that extractFileId cuts out.
    QByteArray id(1, '\0');
    id.append(extension().toUtf8());
    id.append('F');
    id.append(3, '\0');
    return id;
}

QByteArray ZarnFile::makeCommonHeader(const QByteArray &data) const
{
    QByteArray header = makeFileId();
    appendUnsigned(header, uint(headerFormatId()));
    appendUnsigned(header, crc32(data));
    return header;
}

uint ZarnFile::crc32(const QByteArray &bytes) const
{
    return crc32(0, bytes.constData(), bytes.size());
}

uint ZarnFile::crc32(uint crc, const char *data, qint64 size) const
{
    // The crc32_z variant takes its length as z_size_t, so a 64-bit size is not narrowed to zlib's
    // uInt.
    return uint(::crc32_z(crc, reinterpret_cast<const Bytef *>(data), z_size_t(size)));
}

QByteArray ZarnFile::extractFileId(const QByteArray &image) const
{
    return image.left(8);
}

uint ZarnFile::extractHeaderFormatId(const QByteArray &image) const
{
    return readUnsigned(image, 8);
}

uint ZarnFile::extractCrc32(const QByteArray &image) const
{
    return readUnsigned(image, 12);
}

uint ZarnFile::byteArrayToUnsigned(const QByteArray &bytes) const
{
    return readUnsigned(bytes, 0);
}

AbstractFile::Error::E ZarnFile::convertVersion()
{
    const uint version = currentDataVersion(versionPsCategory());
    if (m_fileVersion == version)
        return Error::NoError;
    // The one upgrade allowed: only the version number changes and the body bytes stay as loaded.
    // The reverse, a version 4 file on a version 3 model, is a FormatError.
    if (version == 4 && m_fileVersion == 3) {
        m_fileVersion = 4;
        return Error::NoError;
    }
    return Error::FormatError;
}

// Single body

AbstractFile::Error::E Zarn0File::load(const QByteArray &image)
{
    if (image.size() < 8 || extractFileId(image) != makeFileId())
        return Error::FormatError;
    if (extractHeaderFormatId(image) != uint(headerFormatId()))
        return Error::FormatError;
    const uint crc = extractCrc32(image);
    m_fileVersion = extractFileVersion(image);
    if (extractPsCategory(image) != uint(psCategory()))
        return Error::FormatError;
    // The sum is made in 64 bits because a stored size of 4294967295 plus 28 would wrap to 27 in
    // 32 bits. Both missing and surplus bytes are refused.
    if (qint64(image.size()) != qint64(extractDataSize(image)) + 28)
        return Error::FormatError;
    setBody(image.mid(28));
    // The checksum covers the body alone, so the header fields are checked one by one above.
    if (crc32(body()) != crc)
        return Error::FormatError;
    return convertVersion();
}

AbstractFile::Error::E Zarn0File::save(QByteArray &image) const
{
    const QByteArray data = body();
    image.clear();
    // The 16-byte common header and the 12-byte data header add up to the 28 bytes that load
    // skips.
    image.append(makeCommonHeader(data));
    image.append(makeDataHeader());
    image.append(data);
    return Error::NoError;
}

void Zarn0File::setDataList(const QList<ZarnFileBody> &bodies)
{
    // Only the first body's bytes are used and its category is not looked at; an empty list leaves
    // the present body in place.
    if (!bodies.isEmpty())
        setBody(bodies.first().data);
}

QList<ZarnFileBody> Zarn0File::dataList() const
{
    return {ZarnFileBody {psCategory(), body()}};
}

uint Zarn0File::extractFileVersion(const QByteArray &image) const
{
    return readUnsigned(image, 16);
}

uint Zarn0File::extractPsCategory(const QByteArray &image) const
{
    return readUnsigned(image, 20);
}

uint Zarn0File::extractDataSize(const QByteArray &image) const
{
    return readUnsigned(image, 24);
}

QByteArray Zarn0File::makeDataHeader() const
{
    QByteArray header;
    appendUnsigned(header, m_fileVersion);
    appendUnsigned(header, uint(psCategory()));
    appendUnsigned(header, uint(body().size()));
    return header;
}

// Several bodies

int Zarn1File::headerSize() const
{
    return 32 + 8 * psCategoryList().size();
}

AbstractFile::Error::E Zarn1File::load(const QByteArray &image)
{
    if (image.size() < 8 || extractFileId(image) != makeFileId())
        return Error::FormatError;
    if (extractHeaderFormatId(image) != uint(headerFormatId()))
        return Error::FormatError;
    const uint crc = extractCrc32(image);
    m_fileVersion = extractFileVersion(image);

    const QList<PS::Category> categories = psCategoryList();
    const uint count = extractDataCount(image);
    // Bounds the loop below by the class's own list instead of a number read from the file.
    if (count != uint(categories.size()))
        return Error::FormatError;

    QList<QPair<uint, uint>> entries; // category, size
    // Categories are compared by how often each occurs, so their order in the file is free. For a
    // list of TONE and DRUM, a file naming TONE twice has the right count but still fails.
    QHash<uint, int> inFile;
    for (uint i = 0; i < count; ++i) {
        entries.append({extractPsCategory(image, i), extractDataSize(image, i)});
        ++inFile[entries.last().first];
    }
    QHash<uint, int> expected;
    for (PS::Category category : categories)
        ++expected[uint(category)];
    if (inFile != expected)
        return Error::FormatError;

    // The entries follow 16 bytes of common header, the version and the count; with two categories
    // the data starts at 24 + 16 = 40.
    const int dataStart = 24 + 8 * int(count);
    if (image.size() < dataStart)
        return Error::FormatError;
    const QByteArray data = image.mid(dataStart);
    if (crc32(data) != crc)
        return Error::FormatError;

    m_bodies.clear();
    qint64 offset = 0;
    for (const auto &entry : entries) {
        // Each size is held against what is left of the data, in 64 bits, before the body is cut
        // out.
        if (qint64(data.size()) - offset < qint64(entry.second))
            return Error::FormatError;
        m_bodies.append({PS::Category(entry.first), data.mid(int(offset), int(entry.second))});
        offset += entry.second;
    }
    return convertVersion();
}

AbstractFile::Error::E Zarn1File::save(QByteArray &image) const
{
    const QByteArray data = concatData();
    image.clear();
    image.append(makeCommonHeader(data));
    image.append(makeDataHeader());
    image.append(data);
    return Error::NoError;
}

void Zarn1File::setDataList(const QList<ZarnFileBody> &bodies)
{
    QList<QPair<PS::Category, ZarnFileBody>> pairs;
    for (const ZarnFileBody &body : bodies)
        pairs.append({body.category, body});
    m_bodies.clear();
    // Puts the bodies in the order of the category list and drops those of other categories, as
    // well as a second body for a category listed once.
    for (const auto &pair : orderDataListByIds(pairs, psCategoryList()))
        m_bodies.append(pair.second);
}

QList<ZarnFileBody> Zarn1File::dataList() const
{
    return m_bodies;
}

uint Zarn1File::extractFileVersion(const QByteArray &image) const
{
    return readUnsigned(image, 16);
}

uint Zarn1File::extractDataCount(const QByteArray &image) const
{
    return readUnsigned(image, 20);
}

uint Zarn1File::extractPsCategory(const QByteArray &image, uint index) const
{
    // An entry takes 8 bytes, category then size, so entry 1 has its category at 32 and its size
    // at 36.
    return readUnsigned(image, int(24 + 8 * index));
}

uint Zarn1File::extractDataSize(const QByteArray &image, uint index) const
{
    return readUnsigned(image, int(28 + 8 * index));
}

QList<ZarnFileBody> Zarn1File::bodiesToWrite() const
{
    QList<ZarnFileBody> bodies = m_bodies;
    QList<PS::Category> missing = psCategoryList();
    // Each held body strikes out one occurrence of its category; what remains has no body.
    for (const ZarnFileBody &body : m_bodies)
        missing.removeOne(body.category);
    for (PS::Category category : missing)
        bodies.append({category, QByteArray()});
    return bodies;
}

QByteArray Zarn1File::makeDataHeader() const
{
    const QList<ZarnFileBody> bodies = bodiesToWrite();
    QByteArray header;
    appendUnsigned(header, m_fileVersion);
    appendUnsigned(header, uint(psCategoryList().size()));
    // If only a 100-byte TONE body is held for the list TONE, DRUM, the entries are TONE 100 and
    // DRUM 0. Empty bodies add no bytes, so the data from concatData still fits these sizes.
    for (const ZarnFileBody &body : bodies) {
        appendUnsigned(header, uint(body.category));
        appendUnsigned(header, uint(body.data.size()));
    }
    return header;
}

QByteArray Zarn1File::concatData() const
{
    QByteArray data;
    for (const ZarnFileBody &body : m_bodies)
        data.append(body.data);
    return data;
}

} // namespace nuv::lodge::file
