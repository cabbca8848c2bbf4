/*
 * Builds a tone file in memory from parameter sets and wave files on disk, then saves it in one
 * step. generate starts from empty members, loads one set per name and notes its wave, then fills
 * m_body with the sets' images, followed by a digest and scrambled samples for each wave. The file
 * header is made after that, because its CRC covers the finished body. The output methods then lay
 * down file header, counts, set headers, wave headers and body, in that order. Paths, byte
 * swapping and name lists come from UserWaveToneGenerator.
 */
#include "UserWaveFileGenerator.h"

#include "BulkDumpMessage.h"
#include "Encrypter.h"
#include "FileReplacement.h"
#include "LittleEndian.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "ScramblerKey.h"
#include "WaveDataGenerator.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::file::appendUnsigned;

void UserWaveFileGenerator::clear()
{
    m_body.clear();
    m_fileHeader = QByteArray(16, '\0');
    m_fileVersion = 0;
    m_dataCount = 0;
    m_psHeaders.clear();
    m_waves.clear();
}

bool UserWaveFileGenerator::generate(const MemType &memType, const QStringList &names,
                                     QString &path, bool pastLimit)
{
    // Each run is its own file: nothing of an earlier run may leak into this one.
    clear();
    ContainerList containers;
    loadPsData(containers, memType, names);
    // 256 sets pass and 257 need pastLimit. The sets are loaded by now, so a load that throws does
    // so before the limit is looked at.
    if (containers.size() > std::size_t(MaxData) && !pastLimit)
        return false;
    setPsBinary(containers);
    if (!setWaveDataBinary())
        return false;
    setFileHeader();
    setDataHeader1();

    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    output_file_header(file);
    output_data_header1(file);
    output_data_attr_headers(file);
    output_wave_data_headers(file);
    output_bin_data(file);
    return nuv::lodge::etc::FileReplacement::save(path, bytes);
}

void UserWaveFileGenerator::loadPsData(ContainerList &containers, const MemType &memType,
                                       const QStringList &names)
{
    if (names.isEmpty())
        return;
    // The list may already hold sets, and the new ones are filled from here on. setWaveDataHeader
    // below goes over the whole list, so a second call with the same list would enter the earlier
    // waves again.
    const std::size_t from = containers.size();
    for (int k = 0; k < names.size(); ++k)
        containers.push_back(QSharedPointer<PsDataContainer>(new PsDataContainer(PS::WAVEPARAM)));
    std::vector<std::tuple<QString, QString>> paths;
    getPsFilePathList(names, paths);
    for (std::size_t k = 0; k < paths.size(); ++k)
        containers[from + k]->load(std::get<0>(paths[k]), std::get<1>(paths[k]), memType, 0);
    setWaveDataHeader(containers);
}

void UserWaveFileGenerator::getPsFilePathList(const QStringList &names,
                                              std::vector<std::tuple<QString, QString>> &paths)
{
    for (const QString &name : names)
        paths.emplace_back(getPsFileFullPath(PS::WAVEPARAM, name), name);
}

QString UserWaveFileGenerator::getPsFileFullPath(const Category &category, const QString &name)
{
    return UserWaveToneGenerator::getPsFileFullPath(category, name);
}

void UserWaveFileGenerator::setWaveDataHeader(ContainerList &containers)
{
    for (auto &container : containers) {
        const QString path = getWaveDataFilePath(container);
        WaveEntry entry;
        entry.header = std::make_shared<WaveDataHeader>();
        // What the record will hold, not the raw file size: an odd file grows by one.
        entry.header->size
                = quint32(UserWaveToneGenerator::swappedSize(QFileInfo(path).size()) + 16);
        entry.placement.setWaveFilePath(path, 0);
        entry.waveFormat = container->getData(WaveDataGenerator::WaveFormatId, {}, 0);
        m_waves.push_back(entry);
    }
}

QString UserWaveFileGenerator::getWaveDataFilePath(QSharedPointer<PsDataContainer> &container)
{
    return UserWaveToneGenerator::getWaveDataFilePath(container);
}

void UserWaveFileGenerator::setPsBinary(ContainerList &containers)
{
    for (auto &container : containers) {
        // Header and image are added in the same pass, so header n describes image n.
        setDataAttributeHeader(container->category());
        m_body.append(PsAllParameterHandler::psDataToBinary(container.data()));
    }
}

void UserWaveFileGenerator::setDataAttributeHeader(const Category &category)
{
    auto header = std::make_shared<DataAttributeHeader>();
    header->category = quint32(category);
    // The size comes from PsStructSizeHandler and not from the image appended, so the two must
    // agree or the records behind it no longer line up.
    header->size = PsStructSizeHandler::get(category);
    m_psHeaders.push_back(header);
}

bool UserWaveFileGenerator::setWaveDataBinary()
{
    for (WaveEntry &entry : m_waves) {
        QFile file(entry.placement.getWaveFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            // A missing record would shift every later one: write nothing at all.
            qDebug() << "UserWaveFileGenerator: cannot read" << file.fileName();
            return false;
        }
        QByteArray samples;
        swapWaveData(file, samples, entry.waveFormat);
        file.close();
        // Replaces the size worked out from the file's length with what was read now: 1000 sample
        // bytes give 1016 with the 16 of the MD5 digest.
        entry.header->size = quint32(samples.size() + 16);
        // The digest is of the plain samples. The scrambler below works in place, so the digest
        // has to be taken before it runs.
        m_body.append(QCryptographicHash::hash(samples, QCryptographicHash::Md5));
        Encrypter scrambler(scrambler::KeyIndex, scrambler::KeyValue);
        scrambler.generate(reinterpret_cast<unsigned char *>(samples.data()),
                           ulong(samples.size()));
        m_body.append(samples);
    }
    return true;
}

void UserWaveFileGenerator::swapWaveData(QFile &file, QByteArray &samples,
                                         const QString &waveFormat)
{
    UserWaveToneGenerator::swapWaveData(file, samples, waveFormat);
}

void UserWaveFileGenerator::setFileHeader()
{
    // Eight bytes are kept for the IDs, then come 1 at byte 8 and the CRC at byte 12, which makes
    // 16. setFileID overwrites in place, so the IDs can come last without moving the CRC.
    m_fileHeader = QByteArray(8, '\0');
    appendUnsigned(m_fileHeader, 1);
    appendUnsigned(m_fileHeader, nuv::lodge::sysex::CRC32::crc32(m_body));
    setFileID(QByteArray(1, '\0'), 0);
    setFileID(QByteArrayLiteral("ZTNF"), 1);
    setFileID(QByteArrayLiteral("K26"), 5);
}

unsigned int UserWaveFileGenerator::setDataHeader1()
{
    m_fileVersion = 1;
    // Sets and waves are counted together: three names give 3 + 3 = 6.
    m_dataCount = quint32(m_psHeaders.size() + m_waves.size());
    return m_dataCount;
}

void UserWaveFileGenerator::setFileID(const QByteArray &bytes, unsigned int position)
{
    // An ID that would reach past byte 15 is dropped whole, so the header keeps its length: 4
    // bytes fit at position 12 but not at 13.
    if (position + unsigned(bytes.size()) > 16)
        return;
    if (m_fileHeader.size() < 16)
        m_fileHeader.append(QByteArray(16 - m_fileHeader.size(), '\0'));
    m_fileHeader.replace(int(position), bytes.size(), bytes);
}

void UserWaveFileGenerator::output_file_header(QIODevice &file)
{
    file.write(m_fileHeader);
}

void UserWaveFileGenerator::output_data_header1(QIODevice &file)
{
    QByteArray b;
    appendUnsigned(b, m_fileVersion);
    appendUnsigned(b, m_dataCount);
    file.write(b);
}

void UserWaveFileGenerator::output_data_attr_headers(QIODevice &file)
{
    QByteArray b;
    for (const auto &h : m_psHeaders) {
        appendUnsigned(b, h->category);
        appendUnsigned(b, h->size);
    }
    file.write(b);
}

void UserWaveFileGenerator::output_wave_data_headers(QIODevice &file)
{
    QByteArray b;
    for (const WaveEntry &e : m_waves) {
        // The category is not set in this class: it is the one WaveDataHeader starts with.
        appendUnsigned(b, e.header->category);
        appendUnsigned(b, e.header->size);
    }
    file.write(b);
}

void UserWaveFileGenerator::output_bin_data(QIODevice &file)
{
    file.write(m_body);
}

QStringList UserWaveFileGenerator::getPsNameList(const Category &category, const MemType &memType)
{
    return UserWaveToneGenerator::getPsNameList(category, memType);
}

} // namespace nuv::velk::data
