// The WAV and AIFF header readers on a file image.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "AifFileHeader.h"
#include "WavFileHeader.h"

using namespace nuv::lodge;

namespace {

void inspect(file::WaveFileHeader &header)
{
    header.availableInQorv652();
    header.availablePlayTimeInQorv652();
    header.audioType();
    header.waveDataSize();
    header.toByteArray();
}

} // namespace

BRIMLET_FUZZ_TARGET(waveheader)(const uint8_t *data, size_t size)
{
    const QByteArray image = fuzz::inputBytes(data, size);
    file::WavFileHeader wav;
    if (wav.parseData(image) == file::WaveFileHeader::Ok)
        inspect(wav);
    // As the tone builder reads a recording cut short.
    file::WavFileHeader shortData;
    shortData.setShortDataAccepted(true);
    if (shortData.parseData(image) == file::WaveFileHeader::Ok)
        inspect(shortData);
    file::AifFileHeader aif;
    if (aif.parseData(image) == file::WaveFileHeader::Ok) {
        inspect(aif);
        for (const file::AifFileHeader::Marker &marker : aif.markers())
            aif.getLoopPosition(ushort(marker.id));
    }
}
