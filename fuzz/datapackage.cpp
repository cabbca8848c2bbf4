// A ".kpk" package list, on every model.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "DataCategory.h"
#include "DataPackage.h"
#include "KeyboardInfo.h"

#include <cstdlib>

using namespace nuv::lodge;

// Loads the same bytes once for each of two models. A package that one model refuses is still
// tried on the other, and one that loads has its entries checked, its categories queried and is
// then saved again.
BRIMLET_FUZZ_TARGET(datapackage)(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFile(fuzz::inputBytes(data, size), QStringLiteral("in.kpk"));
    data::KeyboardInfo *const previous = data::KeyboardInfo::sm_nowKeyboard;
    for (data::KeyboardInfo *model : {static_cast<data::KeyboardInfo *>(data::qorv517Info()),
                                      static_cast<data::KeyboardInfo *>(data::qorv477Info())}) {
        // Set before the package is made, so that anything consulting the current model during
        // load finds this one.
        data::KeyboardInfo::sm_nowKeyboard = model;
        data::DataPackage package;
        if (!package.load(path))
            continue;
        // An entry names a file directly in the data folder, never one elsewhere.
        for (const data::DataPackageElement &e : package.elementList) {
            // Any slash aborts, as does the exact name ".."; a name such as "..a" passes.
            if (e.filePath.contains(QLatin1Char('/')) || e.filePath == QLatin1String(".."))
                std::abort();
        }
        for (const data::KeyboardDataCategoryInfo &row : model->dataCategoryInfoList()) {
            if (!row.category)
                continue;
            package.elements(row.category).toAreaFileNameList(row.category, model);
            package.exist(row.category, 0);
        }
        package.save(fuzz::scratchFile({}, QStringLiteral("saved.kpk")));
    }
    // The current model is global and the process goes on to further inputs, so the earlier one is
    // put back.
    data::KeyboardInfo::sm_nowKeyboard = previous;
}
