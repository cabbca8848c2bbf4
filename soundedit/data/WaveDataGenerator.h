#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;

namespace nuv::velk::data {

class HeavyProcessMessenger;

// One image file of the wave memory image; all bits of maxSize set means no limit.
struct WaveDataDivisionInfo
{
    WaveDataDivisionInfo(QString fileName, unsigned long long maxSize)
        : fileName(std::move(fileName))
        , maxSize(maxSize)
    { }
    QString fileName;
    unsigned long long maxSize;
};

// A wave kind, chosen from the wave format text: the suffix of its data file name and
// the alignment it needs before its data.
class WaveDataInfo
{
public:
    virtual ~WaveDataInfo() = default;
    virtual QString suffix() = 0;
    // Writes the fill bytes at the device's position and returns how many.
    virtual qint64 padding(QIODevice *device) = 0;

    // "EDPCM" first, then "Lossless", else the plain kind; the tests are case-sensitive.
    static std::shared_ptr<WaveDataInfo> create(const QString &waveFormat);
};

class LosslessWaveDataInfo : public WaveDataInfo
{
public:
    QString suffix() override;
    qint64 padding(QIODevice *device) override;
};

class EdpcmWaveDataInfo : public WaveDataInfo
{
public:
    QString suffix() override;
    qint64 padding(QIODevice *device) override;
};

class EtcWaveDataInfo : public WaveDataInfo
{
public:
    QString suffix() override;
    qint64 padding(QIODevice *device) override;
};

// Builds the keyboard's wave memory image from WAVEPARAM files and their wave data
// files: no wave straddles a 64 MiB bank, the placements go out as a C source of
// WAVEDATA sets, and the fill bytes inserted are listed in a report. Each output replaces
// its file whole (etc::FileReplacement), never through a link at its name. Failures are
// thrown: int 1 an image file cannot be created or written whole, int 3 the report cannot
// be written, the C source's path as a QString when it cannot be written; the
// parameter-set layer's and the C-source writer's own exceptions pass through.
class WaveDataGenerator
{
public:
    // The number of the WAVEPARAM set's wave format, which decides the wave's encoding.
    static constexpr unsigned int WaveFormatId = 4;

    static void execute(QStringList waveParamFiles, QString waveDataDirectory,
                        QString imageDirectory, QString sourceFilePath, QString listFilePath,
                        HeavyProcessMessenger *messenger);

    // The settings' "WaveDataOffsetAdr" read as hexadecimal; 0 when it is no such number.
    static unsigned int getWaveDataOffsetAdr();
    static unsigned int getWaveDataOffsetBank();
    static unsigned int currentBankNumber(unsigned long long address);
    static bool isSameBank(unsigned long long a, unsigned long long b);
    static unsigned long long nextBankStartAddress(unsigned long long position);

    // The wave data bytes in the keyboard's layout; a PCM or EDPCM file loses an odd
    // last byte.
    static QByteArray convert(QByteArray data, const QString &waveFormat);

    static const QList<WaveDataDivisionInfo> s_waveDataDivisions;
};

} // namespace nuv::velk::data
