// The user tone file reader, as each of the three tone types.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "HvkFile.h"
#include "LittleEndian.h"

#include <QBuffer>

#include <cstdlib>

using namespace nuv::lodge;

namespace {

// Random bytes almost never carry a matching CRC-32; a second try with the CRC made
// right for what the data headers say lets the fuzzer reach the records.
QByteArray withMatchingBodyCrc(const file::HvkFile &file, QByteArray image)
{
    const qint64 count = file.extractDataNum(image);
    const qint64 start = 24 + 8 * count;
    if (image.size() < 16 || start > image.size())
        return image;
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i)
        total += file.extractDataSize(image, ulong(i));
    QByteArray crc;
    file::appendUnsigned(crc,
                         file.crc32(image.mid(int(start), int(qMin(total, image.size() - start)))));
    image.replace(12, 4, crc);
    return image;
}

// Read from a device record by record, a file must give what its image gives.
void compareWithDeviceRead(const file::HvkFile &file, file::AbstractFile::Error::E result,
                           const QByteArray &image)
{
    const auto read = file::HvkFile::create(file.psCategory());
    QBuffer device;
    device.setData(image);
    if (read->loadFromFile(&device) != result)
        std::abort();
    if (result != file::AbstractFile::Error::NoError)
        return;
    const QList<file::ZarnFileBody> a = file.dataList();
    const QList<file::ZarnFileBody> b = read->dataList();
    if (a.size() != b.size() || file.waveNames() != read->waveNames())
        std::abort();
    for (int i = 0; i < a.size(); ++i)
        if (a[i].category != b[i].category || a[i].data != b[i].data)
            std::abort();
}

void loadAndRead(file::HvkFile &file, const QByteArray &image)
{
    const auto result = file.load(image);
    compareWithDeviceRead(file, result, image);
    if (result != file::AbstractFile::Error::NoError)
        return;
    file.waveNames();
    file.extendData();
    file.setDataList(file.dataList());
    QByteArray saved;
    file.save(saved);
    file.makeDataHeader();
}

} // namespace

BRIMLET_FUZZ_TARGET(tonefile)(const uint8_t *data, size_t size)
{
    const QByteArray image = fuzz::inputBytes(data, size);
    for (auto category : {file::PS::MELODY, file::PS::DRUM, file::PS::LAYERTONE}) {
        const auto file = file::HvkFile::create(category);
        loadAndRead(*file, image);
        loadAndRead(*file, withMatchingBodyCrc(*file, image));
    }
}
