#pragma once

#include "PsTypes.h"
#include "UserWaveToneGenerator.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QStringList>

#include <memory>
#include <tuple>
#include <vector>

class QFile;
class QIODevice;

namespace nuv::velk::data {

class PsDataContainer;

// A melody tone file made from material on disk: one WAVEPARAM set per name, read from
// its parameter-set file, and the wave data file beside it, in list order. Nothing is
// renumbered, sorted or merged. A parameter-set file that cannot be read throws the
// container's file error; a wave data file that cannot be read ends the run unwritten.
// True only when the file was written whole, in place of any file at the name.
class UserWaveFileGenerator
{
public:
    using Category = nuv::lodge::sysex::PS::Category;
    using MemType = nuv::lodge::sysex::PS::MemType;
    using ContainerList = std::vector<QSharedPointer<PsDataContainer>>;
    using DataAttributeHeader = UserWaveToneGenerator::DataAttributeHeader;
    using WaveDataHeader = UserWaveToneGenerator::WaveDataHeader;
    using WaveEntry = UserWaveToneGenerator::WaveEntry;

    static constexpr int MaxData = 256;

    UserWaveFileGenerator() = default;
    virtual ~UserWaveFileGenerator() = default;

    // More than MaxData sets are written only when `pastLimit` says so: the caller asks
    // the user first, as it asks anything, without waiting here.
    bool generate(const MemType &memType, const QStringList &names, QString &path,
                  bool pastLimit = false);

    void loadPsData(ContainerList &containers, const MemType &memType, const QStringList &names);
    static void getPsFilePathList(const QStringList &names,
                                  std::vector<std::tuple<QString, QString>> &paths);
    static QString getPsFileFullPath(const Category &category, const QString &name);
    void setWaveDataHeader(ContainerList &containers);
    static QString getWaveDataFilePath(QSharedPointer<PsDataContainer> &container);
    void setPsBinary(ContainerList &containers);
    void setDataAttributeHeader(const Category &category);
    // False, with nothing appended for the failing wave, when a wave data file cannot
    // be read.
    bool setWaveDataBinary();
    static void swapWaveData(QFile &file, QByteArray &samples, const QString &waveFormat);
    void setFileHeader();
    unsigned int setDataHeader1();
    void setFileID(const QByteArray &bytes, unsigned int position);
    void output_file_header(QIODevice &file);
    void output_data_header1(QIODevice &file);
    void output_data_attr_headers(QIODevice &file);
    void output_wave_data_headers(QIODevice &file);
    void output_bin_data(QIODevice &file);
    static QStringList getPsNameList(const Category &category, const MemType &memType);

private:
    void clear();

    QByteArray m_body;
    QByteArray m_fileHeader = QByteArray(16, '\0');
    quint32 m_fileVersion = 0;
    quint32 m_dataCount = 0;
    std::vector<std::shared_ptr<DataAttributeHeader>> m_psHeaders;
    std::vector<WaveEntry> m_waves;
};

} // namespace nuv::velk::data
