// A ".ZPK" package: its control file, member sizes, every slot's data, a save, and
// the extraction of every member into a folder.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "PackageFile.h"
#include "ZipHandler.h"

#include <QDir>

using namespace nuv::lodge;

BRIMLET_FUZZ_TARGET(packagefile)(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFile(fuzz::inputBytes(data, size), QStringLiteral("in.ZPK"));
    QDir folder(QFileInfo(path).absoluteDir().filePath(QStringLiteral("unpacked")));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    etc::ZipHandler::unzipAll(path, folder);

    file::PackageFile package;
    if (!package.load(path))
        return;
    package.updateFileSizeInfoFromZip();
    QByteArray bytes;
    for (auto it = package.categories.cbegin(); it != package.categories.cend(); ++it) {
        for (int i = 0; i < it->elements.size(); ++i) {
            package.getData(it.key(), i, bytes);
            package.getDisplayFileName(it.key(), i);
        }
    }
    package.save(fuzz::scratchFile({}, QStringLiteral("saved.ZPK")));
}
