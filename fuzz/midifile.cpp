// The Standard MIDI File reader of the phrase converter, with each start and end kind.
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "Phraseconv.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

using namespace nuv::lodge;

namespace {

quint32 le32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// A successful conversion leaves a whole phrase body: its tag, a size field that is
// the file's size, 5-byte records within the limit, the end record last and only there.
bool wellFormed(const QByteArray &body)
{
    if (body.size() < Phraseconv_HeaderSize + 10 || !body.startsWith("PKAV")
        || le32(body, 4) != quint32(body.size())
        || (body.size() - Phraseconv_HeaderSize) % 5 != 0
        || body.size() - Phraseconv_HeaderSize > Phraseconv_MaxBodySize)
        return false;
    for (int at = Phraseconv_HeaderSize; at < body.size(); at += 5) {
        const bool end = static_cast<unsigned char>(body.at(at + 1)) == 0xFC;
        if (end != (at + 5 == body.size()))
            return false;
    }
    return true;
}

} // namespace

BRIMLET_FUZZ_TARGET(midifile)(const uint8_t *data, size_t size)
{
    const QString input = fuzz::scratchFile(fuzz::inputBytes(data, size), QStringLiteral("in.mid"));
    const QString output = QFileInfo(input).dir().filePath(QStringLiteral("out.dat"));
    const QByteArray inputName = QFile::encodeName(input);
    const QByteArray outputName = QFile::encodeName(output);
    // {start kind, from measure, end kind, to measure}
    static const int kinds[][4] = {{0, 1, 0, 1}, {1, 1, 1, 1}, {2, 1, 2, 2}, {3, 2, 2, 3}};
    Phraseconv_settracestream(nullptr);
    for (const auto &k : kinds) {
        QFile::remove(output);
        Phraseconv_initialize();
        Phraseconv_settings.startKind = k[0];
        Phraseconv_settings.fromMeasure = k[1];
        Phraseconv_settings.endKind = k[2];
        Phraseconv_settings.toMeasure = k[3];
        Phraseconv_settings.inputPath = inputName.constData();
        Phraseconv_settings.outputPath = outputName.constData();
        const int result = Phraseconv_execute();
        if (result < 0 || result > 5)
            std::abort();
        if (result == 0) {
            QFile file(output);
            if (!file.open(QIODevice::ReadOnly) || !wellFormed(file.readAll()))
                std::abort();
        }
    }
    Phraseconv_settracestream(stdout);
}
