#pragma once

// Sample files of any format libsndfile writes, for the tests of their conversion.

#include <QFile>
#include <QProcess>
#include <QString>

#include <sndfile.h>

#include <cmath>
#include <vector>

namespace nuv::test {

// Two tones a channel and a little of another: no two channels alike.
inline bool writeSignal(const QString &path, int format, int rate, int channels, int frames)
{
    SF_INFO info {};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    std::vector<double> samples(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i) * size_t(channels) + size_t(c)] =
                    0.5 * std::sin(2 * M_PI * (440.0 + 110 * c) * i / rate) + 0.01 * std::sin(i * 0.37);
    const bool written = sf_writef_double(file, samples.data(), frames) == frames;
    sf_close(file);
    return written;
}

// `path` replaced by what a writer's `pipeline` puts on a pipe, once that starts with
// `head`. A writer may report what it could not do on the pipe (a seek back to its
// header): what it wrote is judged by its head.
inline bool replacedByPipeOutput(const QString &path, const QString &pipeline, const QByteArray &head)
{
    const QString piped = path + QStringLiteral(".piped");
    QProcess shell;
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), pipeline + QStringLiteral(" | cat > '%1'").arg(piped)});
    if (!shell.waitForFinished(60000) || shell.exitStatus() != QProcess::NormalExit)
        return false;
    QFile written(piped);
    if (!written.open(QIODevice::ReadOnly) || written.read(head.size()) != head)
        return false;
    written.close();
    return QFile::remove(path) && QFile::rename(piped, path);
}

// The mono file at `path` written again by sox to a pipe as `type` ("wav", "aiff", "flac"),
// its samples reaching sox through a pipe too: sox cannot know their length, nor go back
// to its header, and leaves its sizes open as it does for a musician.
inline bool writtenBySoxToAPipe(const QString &path, int format, int rate, const char *type)
{
    const int subtype = format & SF_FORMAT_SUBMASK;
    const QString encoding = subtype == SF_FORMAT_FLOAT
            ? QStringLiteral("-e floating-point -b 32")
            : QStringLiteral("-e signed -b %1").arg(subtype == SF_FORMAT_PCM_16 ? 16 : 24);
    const QByteArray head = qstrcmp(type, "flac") == 0 ? "fLaC" : qstrcmp(type, "aiff") == 0 ? "FORM" : "RIFF";
    return replacedByPipeOutput(path,
                                QStringLiteral("sox '%1' -t raw - | sox -t raw -r %2 -c 1 %3 - -t %4 -")
                                        .arg(path).arg(rate).arg(encoding).arg(QLatin1String(type)),
                                head);
}

// The file at `path` written again as `format` (a WAV or AIFF) by GStreamer to a pipe: it
// cannot go back to its header and leaves its placeholders, and after a WAV's samples the
// LIST chunk it meant for the header. False where GStreamer does not run.
inline bool writtenByGStreamerToAPipe(const QString &path, int format)
{
    const bool aiff = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    const int subtype = format & SF_FORMAT_SUBMASK;
    const QString raw = QLatin1String(subtype == SF_FORMAT_FLOAT ? "F32" : subtype == SF_FORMAT_PCM_24 ? "S24" : "S16")
            + QLatin1String(aiff ? "BE" : "LE");
    // The file's own parser, not decodebin: on a busy machine decodebin's hand-over from
    // its type finding to the parser now and then leaves the pipeline waiting for ever.
    return replacedByPipeOutput(path,
                                QStringLiteral("gst-launch-1.0 -q filesrc location='%1' ! %2 ! audioconvert"
                                               " ! audio/x-raw,format=%3 ! %4 ! fdsink fd=1")
                                        .arg(path, QLatin1String(aiff ? "aiffparse" : "wavparse"), raw,
                                             QLatin1String(aiff ? "aiffmux" : "wavenc")),
                                aiff ? "FORM" : "RIFF");
}

} // namespace nuv::test
