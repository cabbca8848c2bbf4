#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

#include <functional>

namespace nuv::lodge::audio {

// A sample file the tone builder cannot take as it is (another depth than 16 bits, an
// AIFF-C, FLAC or extensible WAV, a rate above what a tone holds) made into a 16-bit PCM
// WAV copy at its own rate, or 44,100 Hz above 65,535 Hz. The copies sit in the
// application's data folder in a folder named by the samples read, their depth and
// rate, so the same file is written once; the source is only read.
class SampleFileConversion
{
public:
    // ReadFailed: the source's file system failed a read or its open (a stick pulled, a
    // share gone away), which says nothing of what the file holds.
    // CutShort: the file holds fewer frames than it announces, a copy broken off (a stick
    // pulled, a disk full, a download stopped).
    enum Outcome { Converted, Refused, TooLong, NotWritten, Cancelled, ReadFailed, CutShort };

    struct Result
    {
        Outcome outcome = Refused;
        QString copyPath;
        // What the source held, "24-bit, 48000 Hz", and how many of its samples were not
        // numbers a wave holds: ", 3 bad samples taken as silence".
        QString sourceFormat;
        // Samples (of any channel) that were NaN, infinite or beyond a float's range.
        qint64 silencedSamples = 0;
        // Where the time went, in nanoseconds: for the benchmark.
        struct Phases
        {
            qint64 read = 0; // the source opened, decoded and checked
            qint64 name = 0; // the wait for the copy's name, hashed meanwhile
            qint64 resample = 0;
            qint64 dither = 0; // to 16 bits
            qint64 write = 0; // the copy written and synced, the folders made
        } phases;
    };

    // A wave's rate parameter is 16 bits wide.
    static constexpr int MaxToneRate = 65535;
    static constexpr int ResampledRate = 44100;

    // A regular file libsndfile reads, of one or two channels, whose copy would hold at
    // most maxFrames frames; a length it announces beyond that is refused before a sample
    // is read. A file that holds or yields fewer frames than its header announces (a WAV's
    // data chunk, an AIFF's sound chunk, a FLAC's stream information), reports damage
    // before its last frame, or holds no finite sample is refused; what follows a FLAC's
    // last frame (a tag, zeros) plays no part. A `cancelled` that turns true between the
    // steps ends the conversion with no copy written. A `pinnedFd` open on the source is
    // read instead of the file the path names now.
    static Result convert(const QString &sourcePath, qint64 maxFrames,
                          const std::function<bool()> &cancelled = {}, int pinnedFd = -1);

    // The frames a copy of `frames` source frames at `rate` holds: as many, or above
    // MaxToneRate the nearest whole number at ResampledRate, a half rounded up.
    static qint64 copyFrames(qint64 frames, int rate);

    // Where the copies are kept (not created here).
    static QDir copyRoot();
    // Removes every copy not in `kept` nor named by a conversion since, and the folders left
    // empty; nothing else there, and nothing at all where the folder is a link. On the
    // clean-ups' worker (PrivateFolder::later): the caller never waits for the disk.
    static void removeCopiesExcept(const QStringList &kept);

    // The copy's file name: the source's base name with ".wav", within a file system's
    // 255-byte name limit.
    static QString copyFileName(const QString &sourceBaseName);

private:
    static Result convertRead(const QString &sourcePath, qint64 maxFrames,
                              const std::function<bool()> &cancelled, int pinnedFd);
};

} // namespace nuv::lodge::audio
