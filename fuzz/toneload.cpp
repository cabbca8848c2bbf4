// A user tone file opened into the mono and the stereo melody strategies and the
// hex-layer one: the reader, then the rebuild of sets, placements and temporary waves
// from what the file says.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "BulkDumpMessage.h"
#include "HexLayerEditDelegate.h"
#include "LittleEndian.h"
#include "MelodyEditDelegate.h"
#include "UserWaveToneGenerators.h"

using namespace nuv;

namespace {

// Tone files are guarded by the CRC-32 of their records; without a matching one the
// strategy never sees the records.
QByteArray withBodyCrc(QByteArray image)
{
    if (image.size() < 24)
        return image;
    const qint64 count = lodge::file::readUnsigned(image, 20);
    qint64 at = 24 + 8 * count;
    if (count < 0 || at > image.size())
        return image;
    qint64 total = 0;
    for (qint64 i = 0; i < count; ++i)
        total += lodge::file::readUnsigned(image, int(28 + 8 * i));
    QByteArray crc;
    lodge::file::appendUnsigned(
            crc,
            lodge::sysex::CRC32::crc32(image.mid(int(at), int(qMin(total, image.size() - at)))));
    image.replace(12, 4, crc);
    return image;
}

// Points the user's data home, where opened tones keep their waves, at a scratch folder
// while it lives.
class ScratchDataHome
{
public:
    ScratchDataHome()
        : m_had(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
        , m_previous(qgetenv("XDG_DATA_HOME"))
    {
        static QTemporaryDir home;
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    }
    ~ScratchDataHome()
    {
        if (m_had)
            qputenv("XDG_DATA_HOME", m_previous);
        else
            qunsetenv("XDG_DATA_HOME");
    }

private:
    bool m_had;
    QByteArray m_previous;
};

template<typename Strategy, typename Writer>
void open(const QString &path)
{
    std::shared_ptr<velk::data::UserWaveToneGenerator> writer = std::make_shared<Writer>();
    Strategy tone(writer);
    if (tone.load(path) == 0) {
        tone.getWavePlacements();
        tone.getDataSize(tone.storedPlacements());
    }
    tone.deleteTempWavs();
}

} // namespace

BRIMLET_FUZZ_TARGET(toneload)(const uint8_t *data, size_t size)
{
    const QByteArray image = withBodyCrc(lodge::fuzz::inputBytes(data, size));
    const QString path = lodge::fuzz::scratchFile(image, QStringLiteral("tone.ztn"));
    const ScratchDataHome home;
    open<velk::data::MelodyEditDelegate, velk::data::UserWaveZtnGenerator>(path);
    open<velk::data::StereoMelodyEditDelegate, velk::data::UserWaveStereoZtnGenerator>(path);
    open<velk::data::HexLayerEditDelegate, velk::data::UserWaveZltGenerator>(path);
}
