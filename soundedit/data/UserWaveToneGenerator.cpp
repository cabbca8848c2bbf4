/*
 * Writes a tone file from parameter sets held in memory and the wave files they use. The caller
 * hands over containers and placements, then calls generate, which checks them, notes the waves'
 * sizes, builds the body in m_body and sends headers, body and wave names through a
 * FileReplacement. In the body the sets come first and the waves follow by wave index, and the
 * header lists keep the same order. A CRC runs along as waves are added, so the header need not
 * read the body again.
 */
#include "UserWaveToneGenerator.h"

#include "AvailableFileName.h"
#include "BulkDumpMessage.h"
#include "FileReplacement.h"
#include "Encrypter.h"
#include "LittleEndian.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsStructSizeHandler.h"
#include "PsUtility.h"
#include "ScramblerKey.h"
#include "WaveDataGenerator.h"
#include "WaveFileInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace nuv::velk::data {

namespace PS = nuv::lodge::sysex::PS;
using nuv::lodge::file::appendUnsigned;
using nuv::lodge::sysex::CRC32;

namespace {

constexpr int DigestSize = 16;

// These two flags alone refuse a wave; anything else checkLoadable reports lets it through.
bool loadable(const WaveFileInfo &info)
{
    return (info.checkLoadable() & (WaveFileInfo::Unreadable | WaveFileInfo::TooLong)) == 0;
}

// Gives the WAVEPARAM sets their remembered numbers back however the wave step ends.
class NumberRestorer
{
public:
    // Keeps a reference to the list, which must outlive this object and keep its order, as the
    // numbers go back by index. A null entry takes a 0 to hold its place.
    explicit NumberRestorer(const UserWaveToneGenerator::ContainerList &list)
        : m_list(list)
    {
        for (const auto &c : list)
            m_numbers.push_back(c ? c->psNumber() : 0);
    }
    ~NumberRestorer()
    {
        for (std::size_t k = 0; k < m_list.size(); ++k)
            if (m_list[k])
                m_list[k]->setPsRelationship(m_list[k]->memType(), m_numbers[k]);
    }

private:
    const UserWaveToneGenerator::ContainerList &m_list;
    std::vector<int> m_numbers;
};

// The body's size is known before the first sample is read: every image's size, and
// every wave's digest and announced samples, one byte more for a count that reading
// rounds up to whole samples. The body is never grown beyond it.
int bodyCapacity(const std::vector<PS::Category> &categories,
                 const UserWaveToneGenerator::ContainerMap &containers,
                 const std::vector<UserWaveToneGenerator::WaveEntry> &waves)
{
    // Summed in 64 bits, as large waves could overflow an int. A total that reaches INT_MAX gives
    // 0, which reserves nothing. A wave announced with 1000 sample bytes counts 1000 + 16 + 1 =
    // 1017.
    qint64 total = 0;
    for (PS::Category category : categories) {
        const auto found = containers.find(category);
        if (found != containers.end())
            for (const auto &container : found->second)
                total += PsStructSizeHandler::get(container->category());
    }
    for (const auto &wave : waves)
        total += qint64(wave.header->size) + 1;
    return total < qint64(INT_MAX) ? int(total) : 0;
}

} // namespace

const char UserWaveToneGenerator::ModelId[4] = "K26";

const char *UserWaveToneGenerator::generate_error::what() const noexcept
{
    // Code 0 is a missing target folder. Code 1 also covers a wave that fails its inspection and a
    // cancelled save, and code 2 the inputs checkInputs refuses.
    switch (m_code) {
    case 0:
        return "tone file could not be opened";
    case 1:
        return "tone file write failed";
    default:
        return "no tone data";
    }
}

UserWaveToneGenerator::UserWaveToneGenerator()
{
    resetNameLists();
}

UserWaveToneGenerator::~UserWaveToneGenerator() = default;

void UserWaveToneGenerator::resetNameLists()
{
    for (Category c : {PS::MELODY, PS::DRUM, PS::LAYERTONE, PS::WYPIANO, PS::VERSATILE, PS::SPLIT,
                       PS::INST, PS::WAVEPARAM})
        m_psNameLists.insert(c, QStringList());
}

void UserWaveToneGenerator::setPsDataContainers(const ContainerMap &containers)
{
    // The map is copied, but its pointers lead to the caller's own sets, so numbers rewritten
    // during generate change there too.
    m_containers = containers;
}

void UserWaveToneGenerator::setWavePlacements(const std::vector<WavePlacement> &placements)
{
    m_placements = placements;
}

void UserWaveToneGenerator::setExtendData(const ContainerPtr &) { }

void UserWaveToneGenerator::setUINumber(ContainerPtr &) { }

unsigned int UserWaveToneGenerator::getCRC32() const
{
    if (m_fileHeader.size() < 16)
        return 0;
    // The CRC is the header's last four bytes, low byte first: 78 56 34 12 reads as 0x12345678.
    // The uchar casts keep a byte above 0x7F from being sign-extended. init_variables leaves
    // m_fileHeader alone, so this still answers after generate.
    return quint32(uchar(m_fileHeader[12])) | quint32(uchar(m_fileHeader[13])) << 8
            | quint32(uchar(m_fileHeader[14])) << 16 | quint32(uchar(m_fileHeader[15])) << 24;
}

// Works on a copy sorted by wave index and keeps the first of each index, so 2, 0, 2 comes out as
// 0, 2. The wave headers and the wave names both go through here, which keeps them in the same
// order.
std::vector<WavePlacement>
UserWaveToneGenerator::unique(const std::vector<WavePlacement> &placements)
{
    std::vector<WavePlacement> sorted = placements;
    sortByWaveIndex(sorted);
    std::vector<WavePlacement> out;
    for (const WavePlacement &p : sorted)
        if (out.empty() || out.back().waveIndex != p.waveIndex)
            out.push_back(p);
    return out;
}

void UserWaveToneGenerator::unique(std::vector<unsigned int> &values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

std::size_t UserWaveToneGenerator::find_index_of(const std::vector<unsigned int> &values,
                                                 const unsigned int &value)
{
    return std::size_t(std::find(values.begin(), values.end(), value) - values.begin());
}

// A tone's name may hold dots ("Piano v1.2"): only an extension that names a wave or a
// tone file is taken off, so two names never meet in one file.
QString UserWaveToneGenerator::setFileExt(const QString &path)
{
    static const QStringList replaced = {QStringLiteral("wav"), QStringLiteral("aif"),
                                         QStringLiteral("aiff"), QStringLiteral("ztn"),
                                         QStringLiteral("zdr"), QStringLiteral("zlt")};
    const QFileInfo info(path);
    QString name = info.fileName();
    const QString base = info.completeBaseName();
    // completeBaseName stops at the last dot, so "Piano v1.2.wav" leaves "Piano v1.2". A bare
    // ".wav" has an empty base and stays as it is.
    if (!base.isEmpty() && replaced.contains(info.suffix(), Qt::CaseInsensitive))
        name = base;
    return info.dir().filePath(
            nuv::lodge::etc::AvailableFileName::fitToNameLimit(name, getFileExt()));
}

unsigned int UserWaveToneGenerator::firstUserSerial(Category category)
{
    return unsigned(PS::PsUtility::categoryInfo(category).firstSerial[PS::User]);
}

// The first pass collects and sorts the references from top up; the second replaces each by top
// plus its place in that list. Values below top stay. With top 1000, the values 1003, 1007, 1007,
// 1009 become 1000, 1001, 1001, 1002 when repeats are dropped, and 1000, 1001, 1001, 1003 when
// they are kept, because find_index_of gives the first match.
void UserWaveToneGenerator::rewriteReferences(ContainerList &list,
                                              const std::vector<unsigned int> &ids,
                                              const std::vector<QVector<unsigned short>> &blocks,
                                              unsigned int top, bool dropRepeats)
{
    std::vector<unsigned int> numbers;
    for (const auto &c : list)
        for (unsigned int id : ids)
            for (const auto &block : blocks) {
                const unsigned int v = c->getDataAsPsValue(id, block, 0);
                if (v >= top)
                    numbers.push_back(v);
            }
    if (dropRepeats)
        unique(numbers);
    else
        std::sort(numbers.begin(), numbers.end());
    for (const auto &c : list)
        for (unsigned int id : ids)
            for (const auto &block : blocks) {
                const unsigned int v = c->getDataAsPsValue(id, block, 0);
                // The value was collected above, so it is found, provided ids and blocks do not
                // name one field twice: a second visit would look up the number just written.
                if (v >= top)
                    c->setData(unsigned(top + find_index_of(numbers, v)), id, block, 0, false);
            }
}

void UserWaveToneGenerator::rewriteTimbreNumber(ContainerList &list)
{
    // TONE_TONE_KEYON_TIMBRE_NUM and TONE_TONE_KEYOFF_TIMBRE_NUM share one numbering.
    rewriteReferences(list, {2, 20}, {{}}, getTimbreUserTopNumber(), false);
}

// Refuses inputs that would make a file whose records do not line up, before anything
// is changed: no containers, a wave without its wave parameter set, a missing extra.
void UserWaveToneGenerator::checkInputs() const
{
    if (m_containers.empty() || !hasExtendData())
        throw generate_error(2);
    const auto found = m_containers.find(PS::WAVEPARAM);
    const std::size_t waveParams = found == m_containers.end() ? 0 : found->second.size();
    // Without WAVEPARAM sets waveParams is 0, so the first test throws before found, then the end
    // iterator, is followed.
    for (const WavePlacement &p : m_placements)
        if (p.waveIndex >= waveParams || !found->second[p.waveIndex])
            throw generate_error(2);
    for (const auto &entry : m_containers)
        for (const auto &c : entry.second)
            if (!c)
                throw generate_error(2);
}

void UserWaveToneGenerator::generate(const QString &path)
{
    checkInputs();
    setCategoryList();
    try {
        // The wave headers come first because bodyCapacity needs their sizes. The sets go into the
        // body before the waves, as the header lists do in the file.
        setWaveDataHeaders();
        m_body.reserve(bodyCapacity(m_categoryList, m_containers, m_waves));
        setPsBinary();
        setWaveDataBinary();
    } catch (const generate_error &) {
        init_variables();
        throw;
    }
    setFileHeader();
    setDataHeader1();

    // The body is nearly the whole file: the room check needs no more.
    const QString target = setFileExt(path);
    nuv::lodge::etc::FileReplacement replacement(target);
    if (!replacement.open(m_body.size())) {
        init_variables();
        // Only a folder that is not there is missing: a full volume, a protected file or
        // anything but a file at the name is a failed write.
        throw generate_error(QFileInfo(QFileInfo(target).absolutePath()).isDir() ? 1 : 0);
    }
    try {
        QIODevice &file = *replacement.device();
        output_file_header(file);
        output_data_header1(file);
        output_data_attr_headers(file);
        output_wave_data_headers(file);
        output_bin_data(file);
        outputExtendData(file);
        if (!replacement.commit(m_cancelled))
            throw generate_error(1);
    } catch (...) {
        // Whatever was thrown, such as the out_of_range of an unknown channel's letter, leaves as
        // code 1.
        init_variables();
        throw generate_error(1);
    }
    init_variables();
}

void UserWaveToneGenerator::setPsBinary()
{
    for (Category category : m_categoryList) {
        ContainerList &list = m_containers[category];
        // Runs over the whole category before its first image is made, so what it changes in these
        // sets is in their images.
        rewritePsNumber(list, category);
        for (ContainerPtr &container : list) {
            setDataAttributeHeader(container->category());
            prepareBinary(container);
            m_body.append(PsAllParameterHandler::psDataToBinary(container.data()));
        }
    }
}

void UserWaveToneGenerator::prepareBinary(ContainerPtr &container)
{
    setUINumber(container);
}

void UserWaveToneGenerator::setDataAttributeHeader(const Category &category)
{
    auto header = std::make_shared<DataAttributeHeader>();
    header->category = quint32(category);
    header->size = PsStructSizeHandler::get(category);
    m_psHeaders.push_back(header);
}

void UserWaveToneGenerator::setWaveDataHeaders()
{
    const ContainerList &waveParams = m_containers[PS::WAVEPARAM];
    for (const WavePlacement &p : unique(m_placements))
        setWaveDataHeader(p, waveParams.at(p.waveIndex));
}

// A wave whose file no longer passes inspection fails the save: leaving out its record
// would shift every later record onto the previous wave's parameter set and name.
void UserWaveToneGenerator::setWaveDataHeader(const WavePlacement &placement,
                                              const ContainerPtr &waveParameters)
{
    const WaveFileInfo info(placement.getWaveFilePath());
    if (!loadable(info))
        throw generate_error(1);
    WaveEntry entry;
    entry.placement = placement;
    entry.waveFormat = waveParameters->getData(WaveDataGenerator::WaveFormatId, {}, 0);
    entry.header = std::make_shared<WaveDataHeader>();
    // An announced size, used for the reservation; setWaveDataBinary puts the stored size in its
    // place.
    entry.header->size = quint32(info.getDataSize() + 16);
    m_waves.push_back(entry);
}

void UserWaveToneGenerator::setWaveDataBinary()
{
    // Starts the running CRC with the images already in the body; m_bodyCrcLength tells how far it
    // has come.
    m_bodyCrc = CRC32::crc32(m_body.constData(), m_body.size());
    m_bodyCrcLength = m_body.size();
    const ContainerList &waveParams = m_containers[PS::WAVEPARAM];
    const NumberRestorer restorer(waveParams);
    // While the digests are made, each set's number is its list index. The images are already in
    // the body, so these numbers do not reach them.
    for (std::size_t k = 0; k < waveParams.size(); ++k)
        waveParams[k]->setPsRelationship(waveParams[k]->memType(), int(k));
    for (WaveEntry &entry : m_waves) {
        if (m_cancelled && m_cancelled())
            throw generate_error(1);
        // Inspected again, since the file may have changed after its header was made.
        const WaveFileInfo info(entry.placement.getWaveFilePath());
        if (!loadable(info))
            throw generate_error(1);
        // The samples are read into their place in the body, behind room for their
        // digest, and digested and scrambled there.
        const int recordAt = m_body.size();
        // With 500 bytes in the body and 1000 sample bytes, the digest takes bytes 500 to 515, the
        // samples 516 to 1515, and the size field becomes 1016.
        m_body.append(DigestSize, '\0');
        info.appendSamples(m_body, entry.placement.convertChannel);
        const int sampleBytes = m_body.size() - recordAt - DigestSize;
        // The size field follows what is stored, so the reader cuts records where the
        // writer put them.
        entry.header->size = quint32(sampleBytes + DigestSize);
        // Taken after the last append, which may move the buffer; until then the record is known
        // by its offset.
        char *record = m_body.data() + recordAt;
        // fromRawData makes no copy, so the digest must be done before the scrambler changes these
        // same bytes. The CRC comes last because it covers the record as stored.
        const QByteArray digest = WaveFileInfo::digest(
                QByteArray::fromRawData(record + DigestSize, sampleBytes),
                waveParams[entry.placement.waveIndex]);
        std::memcpy(record, digest.constData(), std::size_t(DigestSize));
        Encrypter scrambler(scrambler::KeyIndex, scrambler::KeyValue);
        scrambler.generate(reinterpret_cast<unsigned char *>(record + DigestSize),
                           ulong(sampleBytes));
        m_bodyCrc = CRC32::crc32(m_bodyCrc, record, sampleBytes + DigestSize);
        m_bodyCrcLength = m_body.size();
    }
}

void UserWaveToneGenerator::setFileHeader()
{
    m_fileHeader.clear();
    m_fileHeader.append(char(1));
    // The ID is cut or padded to four bytes, so the format ID starts at byte 8 and the CRC at byte
    // 12, where getCRC32 reads it.
    m_fileHeader.append(getExtID().left(4).leftJustified(4, '\0'));
    m_fileHeader.append(ModelId, 3);
    appendUnsigned(m_fileHeader, HeaderFormatId);
    const int rest = m_body.size() - m_bodyCrcLength;
    // rest is what joined the body after the last record, 0 bytes when nothing did. If the body is
    // shorter than the counted length, the running CRC no longer fits it and is worked out afresh.
    appendUnsigned(m_fileHeader,
           rest >= 0 ? CRC32::crc32(m_bodyCrc, m_body.constData() + m_bodyCrcLength, rest)
                     : CRC32::crc32(m_body));
}

void UserWaveToneGenerator::setDataHeader1()
{
    m_dataHeader1.clear();
    appendUnsigned(m_dataHeader1, FileVersion);
    appendUnsigned(m_dataHeader1, quint32(m_psHeaders.size() + m_waves.size()));
}

void UserWaveToneGenerator::init_variables()
{
    // With the containers gone, another generate without new ones is refused with code 2.
    m_containers.clear();
    m_placements.clear();
    m_psNameLists.clear();
    m_body.clear();
    m_bodyCrc = 0;
    m_bodyCrcLength = 0;
    m_psHeaders.clear();
    m_waves.clear();
    m_cancelled = {};
}

void UserWaveToneGenerator::writeChecked(QIODevice &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size())
        throw generate_error(1);
}

void UserWaveToneGenerator::output_file_header(QIODevice &file)
{
    writeChecked(file, m_fileHeader);
}

void UserWaveToneGenerator::output_data_header1(QIODevice &file)
{
    writeChecked(file, m_dataHeader1);
}

void UserWaveToneGenerator::output_data_attr_headers(QIODevice &file)
{
    QByteArray out;
    for (const auto &h : m_psHeaders) {
        appendUnsigned(out, h->category);
        appendUnsigned(out, h->size);
    }
    writeChecked(file, out);
}

void UserWaveToneGenerator::output_wave_data_headers(QIODevice &file)
{
    QByteArray out;
    for (const WaveEntry &w : m_waves) {
        appendUnsigned(out, w.header->category);
        appendUnsigned(out, w.header->size);
    }
    writeChecked(file, out);
}

void UserWaveToneGenerator::output_bin_data(QIODevice &file)
{
    writeChecked(file, m_body);
}

void UserWaveToneGenerator::outputExtendData(QIODevice &file)
{
    output_wave_file_names(file);
}

// Line n belongs to wave record n, as both lists come from unique: a mixed wave named Kick gives
// "Kick/M". The lines lie behind the body, outside its CRC.
void UserWaveToneGenerator::output_wave_file_names(QIODevice &file)
{
    static const std::map<int, QString> letters = {{ConvertLeft, QStringLiteral("L")},
                                                   {ConvertRight, QStringLiteral("R")},
                                                   {ConvertMix, QStringLiteral("M")}};
    QTextStream out(&file);
    // Without a codec set, the stream would follow the locale, and names could lose characters.
    out.setCodec("UTF-8");
    // One line a wave: a line break in a name would shift the names an Open reads back.
    // The name is kept as the wave's private copy at an Open is named.
    for (const WavePlacement &p : unique(m_placements))
        out << nuv::lodge::etc::AvailableFileName::mapCharacters(p.getName()) << '/'
            << letters.at(int(p.convertChannel)) << '\n';
    // The stream buffers, so a failed write may not show in its status before the flush.
    out.flush();
    if (out.status() != QTextStream::Ok)
        throw generate_error(1);
}

} // namespace nuv::velk::data
