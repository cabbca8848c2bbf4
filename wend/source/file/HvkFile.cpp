#include "HvkFile.h"

#include "Encrypter.h"
#include "LittleEndian.h"
#include "PsStructSizeHandler.h"
#include "ScramblerKey.h"

#include <QTextStream>

namespace nuv::lodge::file {

namespace {

constexpr qint64 FixedHeaderSize = 24;
constexpr qint64 DataHeaderEntrySize = 8;
constexpr qint64 DigestSize = 16;

} // namespace

QSharedPointer<HvkFile> HvkFile::create(const PS::Category &category)
{
    switch (category) {
    case PS::MELODY:
        return QSharedPointer<HvkMelodyFile>::create();
    case PS::DRUM:
        return QSharedPointer<HvkDrumFile>::create();
    case PS::LAYERTONE:
        return QSharedPointer<HvkLayerToneFile>::create();
    default:
        return {};
    }
}

HvkFile::HvkFile()
{
    m_fileVersion = DefaultFileVersion;
}

void HvkFile::initialize()
{
    setFileVersion(DefaultFileVersion);
}

bool HvkFile::verifyData()
{
    return m_fileVersion == DefaultFileVersion;
}

QByteArray HvkFile::makeFileId(const QByteArray &modelId) const
{
    QByteArray id(1, '\x01');
    id.append(extension().toUtf8());
    id.append('F');
    id.append(modelId.left(3));
    return id;
}

uint HvkFile::extractFileVersion(const QByteArray &file) const
{
    return readUnsigned(file, 16);
}

uint HvkFile::extractDataNum(const QByteArray &file) const
{
    return readUnsigned(file, 20);
}

uint HvkFile::extractPsCategory(const QByteArray &file, unsigned long i) const
{
    const qint64 at = FixedHeaderSize + DataHeaderEntrySize * qint64(i);
    return at < file.size() ? readUnsigned(file, int(at)) : 0;
}

uint HvkFile::extractDataSize(const QByteArray &file, unsigned long i) const
{
    const qint64 at = FixedHeaderSize + DataHeaderEntrySize * qint64(i) + 4;
    return at < file.size() ? readUnsigned(file, int(at)) : 0;
}

namespace {

void unscramble(char *samples, qint64 size)
{
    nuv::velk::data::Encrypter scrambler(nuv::velk::data::scrambler::KeyIndex,
                                         nuv::velk::data::scrambler::KeyValue);
    scrambler.generate(reinterpret_cast<unsigned char *>(samples), ulong(size));
}

} // namespace

QByteArray HvkFile::decrypt_wave(const QByteArray &record) const
{
    QByteArray samples = record.mid(int(DigestSize));
    unscramble(samples.data(), samples.size());
    return samples;
}

AbstractFile::Error::E HvkFile::load(const QByteArray &file)
{
    return parse(file.size(), [&file](qint64 at, char *to, qint64 n) {
        memcpy(to, file.constData() + at, size_t(n));
        return true;
    });
}

AbstractFile::Error::E HvkFile::loadFromDevice(QIODevice *device, qint64 size)
{
    return parse(size, [device](qint64 at, char *to, qint64 n) {
        return (device->pos() == at || device->seek(at)) && readFully(device, to, n);
    });
}

// Reads only inside [0, size). The data list changes only once the body's checksum passes.
AbstractFile::Error::E HvkFile::parse(qint64 size, const ReadAt &readAt)
{
    QByteArray head(int(qMin(size, FixedHeaderSize)), Qt::Uninitialized);
    if (!readAt(0, head.data(), head.size()))
        return Error::ReadError;
    QByteArray id = extractFileId(head);
    const char lead = id.isEmpty() ? '\0' : id[0];
    if (!id.isEmpty())
        id[0] = '\x01';
    if (id != makeFileId476() && id != makeFileId477())
        return Error::FormatError;
    if (lead != '\x01')
        return Error::MarkerMismatch;
    if (extractHeaderFormatId(head) != uint(headerFormatId()))
        return Error::FormatError;

    const uint storedCrc = extractCrc32(head);
    setFileVersion(extractFileVersion(head));
    const qint64 count = extractDataNum(head);
    // A count whose header table would pass the end of the file is refused before
    // anything is allocated for it.
    const qint64 bodyStart = FixedHeaderSize + DataHeaderEntrySize * count;
    if (bodyStart > size)
        return Error::FormatError;
    head.resize(int(bodyStart));
    if (!readAt(FixedHeaderSize, head.data() + FixedHeaderSize, bodyStart - FixedHeaderSize))
        return Error::ReadError;
    QVector<QPair<uint, quint32>> table;
    table.reserve(int(count));
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i) {
        table.append({extractPsCategory(head, ulong(i)), extractDataSize(head, ulong(i))});
        total += table.last().second;
    }
    const qint64 bodyEnd = bodyStart + qMin(total, size - bodyStart);

    // Each record is read into a buffer of its own size, checksummed, and a wave
    // unscrambled there while it is still in the cache.
    QList<ZarnFileBody> records;
    records.reserve(int(count));
    uint crc = 0;
    qint64 at = bodyStart;
    for (const auto &entry : table) {
        const qint64 recordSize = entry.second;
        const bool wave = entry.first == PS::WAVEDATA;
        // A wave record is its digest and at least one sample.
        if ((wave && recordSize < DigestSize + 2) || recordSize > size - at) {
            // The checksum over the whole body still comes first: only a body that
            // passes it leaves the records taken before the refused one loaded.
            QByteArray rest(int(bodyEnd - at), Qt::Uninitialized);
            if (!readAt(at, rest.data(), rest.size()))
                return Error::ReadError;
            if (crc32(crc, rest.constData(), rest.size()) == storedCrc)
                m_dataList = records;
            return Error::FormatError;
        }
        const qint64 skip = wave ? DigestSize : 0;
        char digest[DigestSize];
        QByteArray piece(int(recordSize - skip), Qt::Uninitialized);
        if (!readAt(at, digest, skip) || !readAt(at + skip, piece.data(), piece.size()))
            return Error::ReadError;
        crc = crc32(crc32(crc, digest, skip), piece.constData(), piece.size());
        if (wave)
            unscramble(piece.data(), piece.size());
        records.append({PS::Category(entry.first), piece});
        at += recordSize;
    }
    if (crc != storedCrc)
        return Error::FormatError;
    QByteArray extend(int(size - at), Qt::Uninitialized);
    if (!readAt(at, extend.data(), extend.size()))
        return Error::ReadError;

    m_dataList = records;
    loadExtendData(extend, 0);
    return Error::NoError;
}

void HvkFile::loadExtendData(const QByteArray &file, int offset)
{
    setWaveNames(file.mid(offset));
}

void HvkDrumFile::loadExtendData(const QByteArray &file, int offset)
{
    set_base_drum_parameters(file, offset);
    setWaveNames(offset < file.size() ? file.mid(offset) : QByteArray());
}

void HvkDrumFile::set_base_drum_parameters(const QByteArray &file, int &offset)
{
    const int size = int(nuv::velk::data::PsStructSizeHandler::get(PS::DRUM));
    m_extendData.append({PS::DRUM, offset < file.size() ? file.mid(offset, size) : QByteArray()});
    offset += size;
}

void HvkFile::setWaveNames(const QByteArray &text)
{
    m_waveNames.clear();
    QTextStream in(text);
    in.setCodec("UTF-8");
    while (!in.atEnd())
        m_waveNames.append(in.readLine());
}

QStringList HvkFile::waveNames() const
{
    return m_waveNames;
}

QList<ZarnFileBody> HvkFile::extendData() const
{
    return m_extendData;
}

QList<ZarnFileBody> HvkFile::dataList() const
{
    return m_dataList;
}

void HvkFile::setDataList(const QList<ZarnFileBody> &bodies)
{
    QList<ZarnFileBody> ordered;
    QVector<bool> taken(bodies.size(), false);
    for (PS::Category category : categoryList()) {
        for (int i = 0; i < bodies.size(); ++i) {
            if (!taken[i] && bodies[i].category == category) {
                taken[i] = true;
                ordered.append(bodies[i]);
                break;
            }
        }
    }
    m_dataList = ordered;
}

QByteArray HvkFile::concatData() const
{
    QByteArray out;
    for (const ZarnFileBody &b : m_dataList)
        out.append(b.data);
    return out;
}

QByteArray HvkFile::makeDataHeader() const
{
    QByteArray out;
    appendUnsigned(out, m_fileVersion);
    appendUnsigned(out, uint(categoryList().size()));
    for (const ZarnFileBody &b : m_dataList) {
        appendUnsigned(out, uint(b.category));
        appendUnsigned(out, uint(b.data.size()));
    }
    return out;
}

AbstractFile::Error::E HvkFile::save(QByteArray &out) const
{
    const QByteArray data = concatData();
    out = makeCommonHeader(data) + makeDataHeader() + data;
    return Error::NoError;
}

} // namespace nuv::lodge::file
