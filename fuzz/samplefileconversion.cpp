// A sample file a user drops that the tone builder converts: any container and depth
// libsndfile reads, resampled above 65,535 Hz.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "SampleFileConversion.h"

#include <QTemporaryDir>

using namespace nuv::lodge;

namespace {

// Short waves: the conversion's cost follows its output, and every length takes the
// same code path.
constexpr qint64 MaxFrames = 1 << 15;

} // namespace

BRIMLET_FUZZ_TARGET(samplefileconversion)(const uint8_t *data, size_t size)
{
    static QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    const QString source = fuzz::scratchFile(fuzz::inputBytes(data, size),
                                             QStringLiteral("dropped.wav"));
    audio::SampleFileConversion::convert(source, MaxFrames);
    audio::SampleFileConversion::removeCopiesExcept({});
    if (wasSet)
        qputenv("XDG_DATA_HOME", before);
    else
        qunsetenv("XDG_DATA_HOME");
}
