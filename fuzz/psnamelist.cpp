// A ".lst" name list.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "PsDataList.h"

#include <QFileDevice>

using namespace nuv::lodge;

BRIMLET_FUZZ_TARGET(psnamelist)(const uint8_t *data, size_t size)
{
    nuv::velk::data::PsDataList list;
    try {
        // Load and save report failure by throwing a file error, which is an accepted outcome
        // here.
        list.load(fuzz::scratchFile(fuzz::inputBytes(data, size)));
        list.save(fuzz::scratchFile({}, QStringLiteral("saved.lst")));
    } catch (QFileDevice::FileError) {
    }
    // Runs after a failed load too.
    list.appendNa(8);
}
