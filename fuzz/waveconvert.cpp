// A WAV file a user drops, through every wave-converter operation.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "CommandResults.h"
#include "WavFileHeader.h"
#include "WaveConverter.h"

#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace nuv::lodge;

namespace {

// The sampling-rate converter prints its stages; the fuzzer's output stays readable.
void quietly(const std::function<void()> &work)
{
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    FILE *null = std::fopen("/dev/null", "w");
    if (null)
        ::dup2(fileno(null), STDOUT_FILENO);
    work();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    if (null)
        std::fclose(null);
}

// The converters' cost follows the output they make; a tiny rate made into 44.1 kHz
// is slow by nature, not a hang.
bool smallRateConversion(const QString &path)
{
    file::WavFileHeader header;
    if (header.parse(path) != file::WaveFileHeader::Ok || header.blockAlign() == 0
        || header.samplingRate() <= 0)
        return true;
    const double frames = double(header.dataSize() / header.blockAlign());
    return frames * 44100.0 / header.samplingRate() < 262144;
}

} // namespace

BRIMLET_FUZZ_TARGET(waveconvert)(const uint8_t *data, size_t size)
{
    const QByteArray image = fuzz::inputBytes(data, size);
    const QString destination = fuzz::scratchFile(QByteArray(), QStringLiteral("converted.wav"));
    const QList<std::function<void(audio::WaveConverter &, const QString &)>> operations = {
        [&](audio::WaveConverter &c, const QString &s) { c.convertBitRate(s, destination, 8); },
        [&](audio::WaveConverter &c, const QString &s) { c.convertBitRate(s, destination, 24); },
        [&](audio::WaveConverter &c, const QString &s) { c.stereoize(s, destination); },
        [&](audio::WaveConverter &c, const QString &s) { c.normalize(s, destination); },
        [&](audio::WaveConverter &c, const QString &s) {
            if (smallRateConversion(s))
                quietly([&] { c.convertSamplingRate(s, destination, 44100); });
        },
    };
    for (const auto &operation : operations) {
        const QString source = fuzz::scratchFile(image, QStringLiteral("dropped.wav"));
        audio::WaveConverter converter;
        converter.seed(1);
        try {
            operation(converter, source);
        } catch (comm::CommandErrorCode::T) {
            // A destination that cannot be sized is reported by a throw.
        }
    }
}
