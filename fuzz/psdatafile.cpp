// A parameter-set file: one "key<TAB>value" line per parameter.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "PsDataContainer.h"

#include <QFileDevice>

using namespace nuv::lodge;
namespace PS = nuv::lodge::sysex::PS;

BRIMLET_FUZZ_TARGET(psdatafile)(const uint8_t *data, size_t size)
{
    const QString path = fuzz::scratchFile(fuzz::inputBytes(data, size));
    // The same text is loaded under three categories, each into a container of its own, so no
    // values carry over.
    for (PS::Category category : {PS::TONE, PS::PATCH, PS::SYSTEM}) {
        nuv::velk::data::PsDataContainer container(category);
        try {
            container.load(path, QStringLiteral("fuzz"), PS::Work, 0);
        } catch (QFileDevice::FileError) {
            // A load that fails throws the file error; the next category is still tried.
            continue;
        }
        // The value texts are read through the parameters' attributes.
        for (auto it = container.values().constBegin(); it != container.values().constEnd();
             ++it) {
            // The results are dropped: this step only exercises reading each value and turning it
            // back into text.
            const unsigned int value = container.getDataAsPsValue(it.key());
            container.psValueToString(category, it.key(), value);
        }
    }
}
