// The common-format data file.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "CommonFormatFile.h"
#include "DataCategory.h"

#include <cstdlib>

using namespace nuv::lodge;

namespace {

// The format has no concrete kind of its own; this one takes any data id.
class AnyCommonFile : public file::CommonFormatFile
{
public:
    QString dataId() const override { return QStringLiteral("FUZZ"); }
    const data::DataCategory *dataCategory() const override { return data::melodyDataCategory(); }
};

} // namespace

BRIMLET_FUZZ_TARGET(commonformatfile)(const uint8_t *data, size_t size)
{
    const QByteArray image = fuzz::inputBytes(data, size);
    AnyCommonFile file;
    if (file.load(image) != file::AbstractFile::Error::NoError)
        return;
    file.verifyData();
    QByteArray saved;
    file.save(saved);
    // A loaded file is written back unchanged.
    if (saved != image)
        std::abort();
}
