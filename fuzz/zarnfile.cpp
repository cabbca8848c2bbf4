// The keyboard data files of both header formats, on every model.
#include "FuzzTarget.h"

#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "LittleEndian.h"
#include "ZarnFile.h"

#include <cstdlib>

using namespace nuv::lodge;

namespace {

QList<const data::DataCategory *> zarnCategories()
{
    return {data::layerToneDataCategory(), data::melodyDataCategory(),
            data::drumDataCategory(),      data::patchDataCategory(),
            data::phraseDataCategory(),    data::songDataCategory(),
            data::arpeggioDataCategory(),  data::specDataCategory()};
}

QList<data::KeyboardInfo *> models()
{
    return {data::qorv517Info(), data::qorv517v0100Info(), data::qorv517v0110Info(),
            data::qorv477Info()};
}

// Random bytes almost never carry a matching CRC-32; a second try with the CRC
// made right lets the fuzzer reach what comes after the check.
QByteArray withMatchingCrc(const file::ZarnFile &file, QByteArray image)
{
    int dataStart = 28;
    if (auto multi = dynamic_cast<const file::Zarn1File *>(&file))
        dataStart = 24 + 8 * multi->psCategoryList().size();
    if (image.size() < 16)
        return image;
    QByteArray crc;
    file::appendUnsigned(crc, file.crc32(image.mid(dataStart)));
    image.replace(12, 4, crc);
    return image;
}

void loadAndRoundTrip(file::ZarnFile &file, const QByteArray &image)
{
    if (file.load(image) != file::AbstractFile::Error::NoError)
        return;
    file.verifyData();
    file.setDataList(file.dataList());
    QByteArray saved;
    file.save(saved);
    // What was loaded and saved again must load again.
    if (file.load(saved) != file::AbstractFile::Error::NoError)
        std::abort();
}

} // namespace

BRIMLET_FUZZ_TARGET(zarnfile)(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), int(size));
    data::KeyboardInfo *const previous = data::KeyboardInfo::sm_nowKeyboard;
    for (data::KeyboardInfo *model : models()) {
        data::KeyboardInfo::sm_nowKeyboard = model;
        for (const data::DataCategory *category : zarnCategories()) {
            const auto file = category->createFile().dynamicCast<file::ZarnFile>();
            if (!file)
                continue;
            loadAndRoundTrip(*file, image);
            loadAndRoundTrip(*file, withMatchingCrc(*file, image));
        }
    }
    data::KeyboardInfo::sm_nowKeyboard = previous;
}
