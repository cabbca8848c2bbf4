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

QByteArray HvkFile::decrypt_wave(const QByteArray &record) const
{
    QByteArray samples = record.mid(int(DigestSize));
    nuv::velk::data::Encrypter scrambler(nuv::velk::data::scrambler::KeyIndex,
                                         nuv::velk::data::scrambler::KeyValue);
    scrambler.generate(reinterpret_cast<unsigned char *>(samples.data()), ulong(samples.size()));
    return samples;
}

AbstractFile::Error::E HvkFile::load(const QByteArray &file)
{
    QByteArray id = extractFileId(file);
    const char lead = id.isEmpty() ? '\0' : id[0];
    if (!id.isEmpty())
        id[0] = '\x01';
    if (id != makeFileId476() && id != makeFileId477())
        return Error::FormatError;
    if (lead != '\x01')
        return Error::MarkerMismatch;
    if (extractHeaderFormatId(file) != uint(headerFormatId()))
        return Error::FormatError;

    const uint storedCrc = extractCrc32(file);
    setFileVersion(extractFileVersion(file));
    const qint64 count = extractDataNum(file);
    // A count whose header table would pass the end of the file is refused before
    // anything is allocated for it.
    const qint64 bodyStart = FixedHeaderSize + DataHeaderEntrySize * count;
    if (bodyStart > file.size())
        return Error::FormatError;
    QVector<QPair<uint, quint32>> table;
    table.reserve(int(count));
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i) {
        const quint32 size = extractDataSize(file, ulong(i));
        table.append({extractPsCategory(file, ulong(i)), size});
        total += size;
    }
    const qint64 bodyLength = qMin(total, file.size() - bodyStart);
    // Views into the file: each wave is copied once, by its unscrambling.
    const QByteArray body = QByteArray::fromRawData(file.constData() + bodyStart, int(bodyLength));
    if (crc32(body) != storedCrc)
        return Error::FormatError;

    m_dataList.clear();
    m_dataList.reserve(int(count));
    qint64 offset = 0;
    for (const auto &entry : table) {
        const qint64 size = entry.second;
        const qint64 available = qBound<qint64>(0, body.size() - offset, size);
        const QByteArray view = QByteArray::fromRawData(
                body.constData() + qMin<qint64>(offset, body.size()), int(available));
        QByteArray piece;
        qint64 expected = size;
        if (entry.first == PS::WAVEDATA) {
            // A wave record is its digest and at least one sample.
            if (size < DigestSize + 2)
                return Error::FormatError;
            piece = decrypt_wave(view);
            expected = size - DigestSize;
        } else {
            piece = QByteArray(view.constData(), view.size());
        }
        if (piece.size() != expected)
            return Error::FormatError;
        m_dataList.append({PS::Category(entry.first), piece});
        offset += size;
    }
    loadExtendData(file, int(bodyStart + total));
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
