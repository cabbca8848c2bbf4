// A ".ZPK" package: its control file, member sizes, every slot's data and a save.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "PackageFile.h"

using namespace nuv::lodge;

BRIMLET_FUZZ_TARGET(packagefile)(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFile(fuzz::inputBytes(data, size), QStringLiteral("in.ZPK"));
    file::PackageFile package;
    // As the package pages take it: a refused package is read no further.
    if (!package.load(path)
        || package.updateFileSizeInfoFromZip() == file::PackageFile::Sizes::Refused)
        return;
    QByteArray bytes;
    for (auto it = package.categories.cbegin(); it != package.categories.cend(); ++it) {
        for (int i = 0; i < it->elements.size(); ++i) {
            package.getData(it.key(), i, bytes);
            package.getDisplayFileName(it.key(), i);
        }
    }
    package.save(fuzz::scratchFile({}, QStringLiteral("saved.ZPK")));
}
