// A bit-placement table on arbitrary text. The table ends at its first empty line;
// whatever follows is the packed image it is applied to.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "BitPlaceCsvHandler.h"

using namespace nuv::lodge;

BRIMLET_FUZZ_TARGET(bitplacecsv)(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::inputBytes(data, size);
    const int end = input.indexOf("\n\n");
    const QByteArray image = end < 0 ? QByteArray() : input.mid(end + 2);
    nuv::velk::data::BitPlaceCsvHandler::binaryToPsTable(fuzz::scratchFile(input), image);
}
