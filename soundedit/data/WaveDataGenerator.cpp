/*
 * Lays wave data files one after another into a memory image and records where each one went. For
 * every wave, execute reads its parameter set to learn the format, loads the matching data file,
 * inserts fill for division, bank and alignment in that order, and then writes the converted
 * bytes. The position and size of each wave go into a temporary WAVEDATA set, and the C source is
 * generated from these sets at the end. The small WaveDataInfo classes supply what differs between
 * formats, and the address helpers share one configured offset that shifts the bank boundaries
 * relative to the image.
 */
#include "WaveDataGenerator.h"

#include "HeavyProcessMessenger.h"
#include "CSourceGenerator.h"
#include "PsDataContainer.h"
#include "Settings.h"

#include "DirectoryManager.h"
#include "FileReplacement.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <limits>
#include <vector>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;

namespace {

constexpr unsigned int InfoAddressId = 0;
constexpr unsigned int InfoSizeId = 1;
// 64 MiB, or 1 << 26. The shifts by 26 and the mask 0xFC000000 used below express the same size
// and must change together with it.
constexpr quint32 BankSize = 0x4000000;

// Fill is 0xFF bytes built in one array; a count of zero or less writes nothing.
void writeFill(QIODevice *device, qint64 count)
{
    if (count <= 0)
        return;
    device->write(QByteArray(int(count), char(0xFF)));
}

} // namespace

// One image is opened per entry, in this order. The limit of the last entry is not consulted, as
// there is no further image to move on to.
const QList<WaveDataDivisionInfo> WaveDataGenerator::s_waveDataDivisions{
        WaveDataDivisionInfo(QStringLiteral("wavedata.bin"),
                             std::numeric_limits<unsigned long long>::max())};

std::shared_ptr<WaveDataInfo> WaveDataInfo::create(const QString &waveFormat)
{
    if (waveFormat.contains(QLatin1String("EDPCM")))
        return std::make_shared<EdpcmWaveDataInfo>();
    if (waveFormat.contains(QLatin1String("Lossless")))
        return std::make_shared<LosslessWaveDataInfo>();
    return std::make_shared<EtcWaveDataInfo>();
}

QString LosslessWaveDataInfo::suffix()
{
    return QStringLiteral("_l");
}

// Brings the device to the next multiple of 512. At position 1300 the remainder is 276, so 236
// bytes are written and the data starts at 1536; an aligned position gets nothing.
qint64 LosslessWaveDataInfo::padding(QIODevice *device)
{
    const qint64 r = device->pos() % 512;
    if (r == 0)
        return 0;
    writeFill(device, 512 - r);
    return 512 - r;
}

QString EdpcmWaveDataInfo::suffix()
{
    return QStringLiteral("_e");
}

qint64 EdpcmWaveDataInfo::padding(QIODevice *)
{
    return 0;
}

QString EtcWaveDataInfo::suffix()
{
    return QString();
}

qint64 EtcWaveDataInfo::padding(QIODevice *)
{
    return 0;
}

unsigned int WaveDataGenerator::getWaveDataOffsetAdr()
{
    if (!Settings::s_current)
        return 0;
    const QString text
            = Settings::s_current->m_values.value(QStringLiteral("WaveDataOffsetAdr")).toString();
    bool ok = false;
    const qulonglong value = text.trimmed().toULongLong(&ok, 16);
    // Parsing in 64 bits lets a value too wide for an address be noticed: 100000000 hexadecimal
    // yields 0 instead of being cut to its low 32 bits.
    if (!ok || value > std::numeric_limits<quint32>::max())
        return 0;
    return unsigned(value);
}

unsigned int WaveDataGenerator::getWaveDataOffsetBank()
{
    return getWaveDataOffsetAdr() >> 26;
}

// Works on the address as given, without the configured offset that isSameBank adds.
unsigned int WaveDataGenerator::currentBankNumber(unsigned long long address)
{
    return unsigned(address >> 26);
}

// Both arguments are image positions. With an offset of 0x1000000, positions 0x2FFFFFF and
// 0x3000000 become 0x3FFFFFF and 0x4000000, which lie in banks 0 and 1.
bool WaveDataGenerator::isSameBank(unsigned long long a, unsigned long long b)
{
    const unsigned long long offset = getWaveDataOffsetAdr();
    return quint32((a + offset) >> 26) == quint32((b + offset) >> 26);
}

// Moves into address space, rounds down after adding one bank, and moves back. With an offset of
// 0x1000000, position 0x100 gives 0x5000100, masked to 0x4000000, hence 0x3000000. A position
// already on a boundary yields the following one.
unsigned long long WaveDataGenerator::nextBankStartAddress(unsigned long long position)
{
    const quint32 offset = getWaveDataOffsetAdr();
    const quint32 p = quint32(position);
    return quint32(((p + offset + BankSize) & 0xFC000000u) - offset);
}

QByteArray WaveDataGenerator::convert(QByteArray data, const QString &waveFormat)
{
    // "EDPCM" contains "PCM", so it has to be recognised by its own flag before the plain test. A
    // format with neither text is returned untouched.
    const bool edpcm = waveFormat.contains(QLatin1String("EDPCM"));
    if (!edpcm && !waveFormat.contains(QLatin1String("PCM")))
        return data;
    const int pairs = data.size() / 2;
    data.truncate(pairs * 2);
    auto *p = reinterpret_cast<unsigned char *>(data.data());
    for (int i = 0; i < pairs; ++i) {
        const unsigned char a = p[2 * i], b = p[2 * i + 1];
        if (edpcm) {
            // Only the lowest bits of the two bytes change places: 0x13, 0x24 become 0x12, 0x25.
            // Both values were copied to a and b first, as the pair is overwritten in place.
            p[2 * i] = (a & 0xFE) | (b & 1);
            p[2 * i + 1] = (b & 0xFE) | (a & 1);
        } else {
            // Plain PCM has the two bytes of each sample swapped: 0x12, 0x34 become 0x34, 0x12.
            p[2 * i] = b;
            p[2 * i + 1] = a;
        }
    }
    return data;
}

void WaveDataGenerator::execute(QStringList waveParamFiles, QString waveDataDirectory,
                                QString imageDirectory, QString sourceFilePath,
                                QString listFilePath, HeavyProcessMessenger *messenger)
{
    using nuv::lodge::etc::FileReplacement;

    // 1. Image files, all created before any wave is read; each takes the place of the
    // one there once it is whole.
    std::vector<std::unique_ptr<FileReplacement>> images;
    const QDir imageDir(imageDirectory);
    for (const WaveDataDivisionInfo &division : s_waveDataDivisions) {
        auto file = std::make_unique<FileReplacement>(imageDir.absoluteFilePath(division.fileName));
        if (!file->open())
            throw 1;
        images.push_back(std::move(file));
    }
    std::size_t current = 0;

    // 2. Working objects.
    PsDataContainer waveParam(PS::WAVEPARAM);
    QStringList report;
    QStringList temporaryFiles;

    // 3. The temporary sets go to a fresh private directory: a guessable name in the
    // shared temporary directory could be taken over by another user first.
    if (!nuv::lodge::etc::DirectoryManager::ensureTemporaryDirectory())
        throw QFileDevice::WriteError;
    const QDir privateTemp = nuv::lodge::etc::DirectoryManager::getTemporaryDirectory();
    QTemporaryDir work(privateTemp.absoluteFilePath(
            QStringLiteral("ToneEditor606Piano_WaveOut_%1_XXXXXX")
                    .arg(QDateTime::currentSecsSinceEpoch())));
    // The directory outlives this object; the last step deletes the sets and then the directory
    // itself.
    work.setAutoRemove(false);
    if (!work.isValid())
        throw QFileDevice::WriteError;
    const QDir workDir(work.path());
    const QDir dataDir(waveDataDirectory);
    const quint32 offset = getWaveDataOffsetAdr();

    // 4. The waves.
    const int n = waveParamFiles.size();
    for (int i = 0; i < n; ++i) {
        const QString &paramPath = waveParamFiles.at(i);
        const QString baseName = QFileInfo(paramPath).baseName();
        // The same container serves every wave, so after a failed load it is cleared to keep
        // values of the previous wave from being used for this one.
        try {
            waveParam.load(paramPath, baseName, PS::Preset, i);
        } catch (...) {
            waveParam.clear(false);
        }
        // The stored text only: a set that failed to load is a plain wave, not the
        // parameter's default format.
        const QString format = waveParam.values().value(waveParam.getKey(WaveFormatId, {}, 0));
        const std::shared_ptr<WaveDataInfo> kind = WaveDataInfo::create(format);

        // Stays empty if the data file cannot be opened. The wave still gets a record, of size 0,
        // so record i keeps belonging to parameter file i.
        QByteArray data;
        {
            QFile dataFile(dataDir.absoluteFilePath(
                    PsDataContainer::baseNameToFileName(PS::WAVEDATA, baseName + kind->suffix())));
            if (dataFile.open(QIODevice::ReadOnly))
                data = dataFile.readAll();
        }
        // Measured before conversion, since data is moved away below and the fill decisions need
        // the size first.
        const unsigned long long size = quint64(data.size());

        // Division step.
        QIODevice *image = images[current]->device();
        quint32 divisionFill = 0;
        const unsigned long long maxSize = s_waveDataDivisions.at(int(current)).maxSize;
        if (current + 1 < images.size() && maxSize < quint64(image->pos()) + size) {
            // Fills the current image up to its limit exactly: at position 900 with a limit of
            // 1000, a wave of 200 bytes causes 100 fill bytes and goes to the next image.
            divisionFill = quint32(maxSize - quint64(image->pos()));
            writeFill(image, divisionFill);
            image = images[++current]->device();
        }

        // Bank step: the end just past the last byte is tested, so a wave ending on a
        // boundary is moved too.
        quint32 bankFill = 0;
        {
            const quint32 pos = quint32(image->pos());
            if (quint32((quint64(pos) + offset) >> 26)
                != quint32((quint64(pos) + size + offset) >> 26)) {
                // Distance to the next bank start, in 32-bit arithmetic. With offset 0, position
                // 0x3FFFFF0 and size 0x20, the sum 0x7FFFFF0 is masked to 0x4000000, leaving 16
                // bytes.
                bankFill = ((pos + offset + BankSize) & 0xFC000000u) - offset - pos;
                // The wave starts a little way into the new bank, not on its first byte. In the
                // example above a plain wave gets 16 + 8 = 24 fill bytes and starts at 0x4000008.
                bankFill += format.contains(QLatin1String("Lossless")) ? 512 : 8;
                writeFill(image, bankFill);
            }
        }

        // Alignment step.
        const qint64 alignFill = baseName == QLatin1String("NA") ? 0 : kind->padding(image);

        const QByteArray converted = convert(std::move(data), format);

        const auto line = [&](const char *word, qint64 fill) {
            if (fill != 0)
                report << QStringLiteral("%1\t%2\t%3").arg(baseName, QLatin1String(word)).arg(fill);
        };
        line("byBinDiv", divisionFill);
        line("byBank", bankFill);
        line("byLossless", alignFill);

        {
            // Owns the record through the parent link, so the record is destroyed at the end of
            // this block.
            QObject owner;
            auto *record = new PsDataContainer(PS::WAVEDATA, &owner);
            record->unlock();
            // The position is final only now: after all fill and before the wave's own bytes are
            // written.
            record->setData(unsigned(image->pos()), InfoAddressId, {}, 0, false);
            record->setData(unsigned(converted.size()), InfoSizeId, {}, 0, false);
            const QString recordPath = workDir.absoluteFilePath(QString::number(i));
            record->save(recordPath);
            temporaryFiles << recordPath;
        }

        image->write(converted);

        if (messenger)
            Q_EMIT messenger->progressSignal(double(i) / double(n));
    }

    // 5. A write that failed anywhere in an image fails it here.
    for (auto &image : images) {
        if (!image->commit())
            throw 1;
    }

    // 6. Fill report.
    {
        QByteArray bytes;
        for (const QString &l : qAsConst(report))
            bytes += l.toUtf8() + '\n';
        if (!FileReplacement::save(listFilePath, bytes))
            throw 3;
    }

    // 7. C source.
    {
        QByteArray bytes;
        QBuffer source(&bytes);
        // Generated into memory first, so an exception from the generator leaves the existing
        // source file alone. The order of the temporary files is the order of the waves.
        CSourceGenerator::generate(PS::WAVEDATA, PS::Preset, temporaryFiles, &source, 1);
        if (!FileReplacement::save(sourceFilePath, bytes))
            throw sourceFilePath;
    }

    // 8.
    for (const QString &path : qAsConst(temporaryFiles))
        QFile::remove(path);
    // rmdir removes only an empty directory, so the files must be deleted first.
    QDir().rmdir(work.path());

    if (messenger)
        Q_EMIT messenger->progressSignal(1.0);
}

} // namespace nuv::velk::data
