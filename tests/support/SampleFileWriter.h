#pragma once

// Sample files of any format libsndfile writes, for the tests of their conversion.

#include <QFile>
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

} // namespace nuv::test
