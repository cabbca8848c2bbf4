// The writers' second way of being filled: parameter-set files on disk, followed by name
// from a timbre set to its layer sets and their wave sets.

#include "UserWaveToneGenerator.h"

#include "PsDataContainer.h"
#include "PsDataList.h"
#include "PsItemStringTable.h"
#include "PsUtility.h"
#include "Settings.h"
#include "WaveDataGenerator.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <climits>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;

namespace {

// Reads one setting as text. Without a current settings object the answer is a null string, so
// callers need no check of their own.
QString settingText(const QString &key)
{
    return Settings::s_current ? Settings::s_current->m_values.value(key).toString() : QString();
}

// Appends `count` converted bytes to `out` and keeps what it already holds. `count` must be even:
// the loop writes whole pairs, so an odd last byte would stay uninitialised after the resize. With
// `edpcm` set, 0x12 0x35 becomes 0x13 0x34, since only the lowest bits trade places; with `pcm`
// set it becomes 0x35 0x12.
void swapPairs(const char *in, int count, QByteArray &out, bool edpcm, bool pcm)
{
    const int start = out.size();
    out.resize(start + count);
    auto *o = reinterpret_cast<unsigned char *>(out.data()) + start;
    const auto *i = reinterpret_cast<const unsigned char *>(in);
    for (int k = 0; k + 1 < count; k += 2) {
        const unsigned char b0 = i[k], b1 = i[k + 1];
        if (edpcm) {
            o[k] = (b0 & 0xFE) | (b1 & 1);
            o[k + 1] = (b1 & 0xFE) | (b0 & 1);
        } else if (pcm) {
            o[k] = b1;
            o[k + 1] = b0;
        } else {
            o[k] = b0;
            o[k + 1] = b1;
        }
    }
}

} // namespace

// Collects the layer names that the timbre set at `index` holds in the eight blocks of item 4, the
// same item setSplitList registers names for. Repeats and unknown names may be among them, because
// loadLayer filters both. The timbre set has to be loaded already.
void UserWaveToneGenerator::loadSplitLayer(ContainerList &list, unsigned long &index,
                                           const PS::MemType &memType)
{
    QStringList references;
    for (unsigned short i = 0; i < 8; ++i)
        references << list.at(index)->getData(4, {i}, 0);
    loadLayer(list, PS::SPLIT, references, memType);
}

void UserWaveToneGenerator::loadLayer(ContainerList &list, const Category &layer,
                                      const QStringList &references, const PS::MemType &memType)
{
    const unsigned long from = list.size();
    const QStringList names = getPsNameList(layer, memType);
    // This list outlives the call, so a layer set shared by two timbres is loaded once. The
    // reference must not be used after loadWaveLayer, which may insert another key into the hash
    // and move its entries.
    QStringList &used = m_psNameLists[layer];
    QStringList added;
    for (const QString &text : references) {
        if (!names.contains(text) || used.contains(text))
            continue;
        used << text;
        added << text;
        // The container is pushed in step with `added`, so added[k] belongs to list[from + k];
        // loadPsData relies on that pairing.
        list.push_back(ContainerPtr(new PsDataContainer(layer)));
    }
    // Only this call's names: names left from an earlier call have no containers here.
    loadPsData(list, from, memType, added);
    unsigned long start = from;
    if (list.size() > from)
        loadWaveLayer(list, start, memType);
}

// Appends an empty container for each new wave name found in the 16 blocks of the layer set at
// `index`; loadWaveLayer fills them afterwards. The set is looked up by index on each pass because
// push_back may reallocate the vector.
void UserWaveToneGenerator::getWave(const unsigned long &index, const QStringList &names,
                                    ContainerList &list, QStringList &used)
{
    for (unsigned short i = 0; i < 16; ++i) {
        const QString text = list.at(index)->getData(SplitWaveNumberId, {i}, 0);
        if (!names.contains(text) || used.contains(text))
            continue;
        used << text;
        list.push_back(ContainerPtr(new PsDataContainer(PS::WAVEPARAM)));
    }
}

// Loads used[k] into list[from + k]. The file paths are built from the category of the first
// container alone, so the containers from `from` onwards must share it. The shorter of the two
// sequences ends the loop.
void UserWaveToneGenerator::loadPsData(ContainerList &list, const unsigned long &from,
                                       const PS::MemType &memType, const QStringList &used)
{
    if (used.isEmpty() || from >= list.size())
        return;
    PathList paths;
    getPsFilePathList(list.at(from)->category(), used, paths);
    for (std::size_t k = 0; k < paths.size() && from + k < list.size(); ++k)
        list.at(from + k)->load(std::get<0>(paths[k]), std::get<1>(paths[k]), memType, 0);
}

void UserWaveToneGenerator::loadWaveLayer(ContainerList &list, unsigned long &from,
                                          const PS::MemType &memType)
{
    // Taken before getWave appends anything: it bounds the loop to the layer sets and marks where
    // the new wave sets start.
    unsigned long end = list.size();
    const QStringList names = getPsNameList(PS::WAVEPARAM, memType);
    QStringList &used = m_psNameLists[PS::WAVEPARAM];
    const int before = used.size();
    for (unsigned long p = from; p < end; ++p)
        getWave(p, names, list, used);
    // Skips the names of earlier calls, whose containers lie elsewhere. With 3 names before and 2
    // added here, mid(3) yields the two that pair with list[end] and list[end + 1].
    loadPsData(list, end, memType, m_psNameLists[PS::WAVEPARAM].mid(before));
    if (list.size() > end)
        setWaveDataHeader(list, end);
}

void UserWaveToneGenerator::getPsFilePathList(const Category &category, const QStringList &names,
                                              PathList &out)
{
    for (const QString &name : names)
        out.emplace_back(getPsFileFullPath(category, name), name);
}

QString UserWaveToneGenerator::getPsFileFullPath(const Category &category, const QString &name)
{
    const QDir dir(settingText(Settings::generatePsDataKey(category, Settings::PsDataType::Directory)));
    return dir.absoluteFilePath(PsDataContainer::baseNameToFileName(category, name));
}

QStringList UserWaveToneGenerator::getPsNameList(const Category &category,
                                                 const PS::MemType &memType)
{
    return PsItemStringTable::getPsList(category, memType).names;
}

// Queues one wave entry per wave set from `from` on, in list order. The sets must be loaded first,
// since their name and wave format determine the sample file's path.
void UserWaveToneGenerator::setWaveDataHeader(ContainerList &list, unsigned long &from)
{
    for (std::size_t p = from; p < list.size(); ++p) {
        const QString path = getWaveDataFilePath(list[p]);
        WaveEntry entry;
        entry.header = std::make_shared<WaveDataHeader>();
        // What swapWaveData will store, so the table and the body cut records alike.
        entry.header->size = quint32(swappedSize(QFileInfo(path).size()) + 16);
        entry.placement.setWaveFilePath(path, 0);
        entry.waveFormat = list[p]->getData(WaveDataGenerator::WaveFormatId, {}, 0);
        m_waves.push_back(entry);
    }
}

// The sample file is looked up in the directory set for wave parameters, not in one of its own.
// Its base name is the set's name plus a suffix chosen by the wave format.
QString UserWaveToneGenerator::getWaveDataFilePath(QSharedPointer<PsDataContainer> &container)
{
    const QDir dir(settingText(
            Settings::generatePsDataKey(PS::WAVEPARAM, Settings::PsDataType::Directory)));
    const auto kind =
            WaveDataInfo::create(container->getData(WaveDataGenerator::WaveFormatId, {}, 0));
    return dir.absoluteFilePath(
            PsDataContainer::baseNameToFileName(PS::WAVEDATA, container->psName() + kind->suffix()));
}

// `category` is the timbre's. It is passed on to setWaveParamList too, where it decides which item
// refers to the waves. The layer step is virtual, so a subclass can register another layer
// category.
void UserWaveToneGenerator::setPsList(const Category &category, const PS::MemType &memType)
{
    if (!m_psNameLists.value(category).isEmpty())
        setTimbreList(category, memType);
    setSplitList(memType);
    if (!m_psNameLists.value(PS::WAVEPARAM).isEmpty())
        setWaveParamList(category, memType);
}

void UserWaveToneGenerator::setTimbreList(const Category &category, const PS::MemType &memType)
{
    setPsList(category, memType, {Reference(PS::TONE, 2), Reference(PS::TONE, 20)}, {PS::Preset});
}

void UserWaveToneGenerator::setSplitList(const PS::MemType &memType)
{
    setLayerList(PS::SPLIT, Reference(PS::MELODY, 4), memType);
}

void UserWaveToneGenerator::setLayerList(const Category &layer, const Reference &reference,
                                         const PS::MemType &memType)
{
    if (!m_psNameLists.value(layer).isEmpty())
        setPsList(layer, memType, {reference}, {PS::Preset});
}

// Drum timbres reach their waves through INST item 1, the others through the SPLIT item that
// getWave reads.
void UserWaveToneGenerator::setWaveParamList(const Category &category, const PS::MemType &memType)
{
    const Reference reference = category == PS::DRUM ? Reference(PS::INST, 1)
                                                     : Reference(PS::SPLIT, SplitWaveNumberId);
    setPsList(PS::WAVEPARAM, memType, {reference}, {PS::Preset, PS::Dwl});
}

// Builds parallel lists of names and numbers, the loaded sets first and then the full lists of
// `memTypes`, and assigns them to each reference in the shared string table.
void UserWaveToneGenerator::setPsList(const Category &category, const PS::MemType &memType,
                                      const std::vector<Reference> &parameters,
                                      const std::vector<PS::MemType> &memTypes)
{
    const auto &info = PS::PsUtility::categoryInfo(category);
    const QStringList known = getPsNameList(category, memType);
    QStringList names;
    QList<unsigned int> numbers;
    for (const QString &name : m_psNameLists.value(category)) {
        if (!known.contains(name))
            continue;
        // Numbered by names accepted so far, so a skipped name leaves no gap: with a first serial
        // of 100 and the second of three names unknown, the others get 100 and 101. The number
        // must be taken before the name is appended.
        numbers << unsigned(info.firstSerial[memType] + names.size());
        names << name;
    }
    for (PS::MemType m : memTypes) {
        const QStringList all = getPsNameList(category, m);
        for (int k = 0; k < all.size(); ++k) {
            names << all[k];
            numbers << unsigned(info.firstSerial[m] + k);
        }
    }
    for (const Reference &parameter : parameters)
        PsItemStringTable::s_instance.assign(parameter, names, numbers);
}

// The match is exact and case-sensitive; any other text gives 0.
unsigned int UserWaveToneGenerator::str2category(const QString &text)
{
    static const QHash<QString, unsigned int> table{
            {QStringLiteral("Melody"), 5},   {QStringLiteral("Drum"), 6},
            {QStringLiteral("Piano"), 4},    {QStringLiteral("WYMelody"), 8},
            {QStringLiteral("WYPiano"), 7},  {QStringLiteral("LayerTone"), 9},
            {QStringLiteral("Versatile"), 10}};
    return table.value(text, 0);
}

QByteArray UserWaveToneGenerator::getModelID(const QSharedPointer<PsDataContainer> &container)
{
    static const QByteArray k48 = QByteArrayLiteral("K48");
    static const QByteArray k26 = QByteArrayLiteral("K26");
    // A null container takes the K26 branch without being read.
    return container && container->getDataAsPsValue(1, {}, 0) == 5 ? k48 : k26;
}

void UserWaveToneGenerator::swapWaveData(QFile &file, QByteArray &samples,
                                         const QString &waveFormat)
{
    QDataStream in(&file);
    swapWaveData(in, samples, waveFormat);
}

void UserWaveToneGenerator::swapWaveData(QDataStream &in, QByteArray &samples,
                                         const QString &waveFormat)
{
    const bool edpcm = waveFormat.contains(QLatin1String("EDPCM"));
    // "EDPCM" also contains "PCM", so the longer name has to be ruled out first.
    const bool pcm = !edpcm && waveFormat.contains(QLatin1String("PCM"));
    // Only saves reallocations. The INT_MAX bound keeps the size within the int cast; larger
    // inputs are still read, just without the reservation.
    if (QIODevice *device = in.device(); device && device->size() > 0 && device->size() < INT_MAX)
        samples.reserve(samples.size() + int(swappedSize(device->size() - device->pos())));
    // The even chunk size keeps a full read from splitting a pair.
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (;;) {
        const int n = in.readRawData(chunk.data(), chunk.size());
        // Zero is the end of the data and a negative count a read error; both stop here and keep
        // what was converted.
        if (n <= 0)
            break;
        // A final read of 5 bytes converts 4 and adds two zeros, giving 6, the same as
        // swappedSize(5).
        const int even = n & ~1;
        swapPairs(chunk.constData(), even, samples, edpcm, pcm);
        if (n != even) {
            // Half a unit at the end: it does not survive, two zero bytes stand for it.
            samples.append(2, '\0');
            break;
        }
    }
}

// Overwrites part of the first 16 header bytes. A range reaching past them is ignored as a whole:
// 3 bytes fit at position 13 but not at 14.
void UserWaveToneGenerator::setFileID(const QByteArray &bytes, unsigned int position)
{
    if (position + unsigned(bytes.size()) > 16)
        return;
    // A shorter header is zero-filled first, so that the range to overwrite exists.
    if (m_fileHeader.size() < 16)
        m_fileHeader.append(QByteArray(16 - m_fileHeader.size(), '\0'));
    // Replacing equal lengths leaves the bytes behind the range in place.
    m_fileHeader.replace(int(position), bytes.size(), bytes);
}

} // namespace nuv::velk::data
