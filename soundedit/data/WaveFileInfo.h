#pragma once

#include "ConvertChannel.h"

#include <QByteArray>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class QFile;
class QFileInfo;

namespace nuv::lodge::file {
class WaveFileHeader;
}

namespace nuv::velk::data {

class PsDataContainer;

// What the tone builder needs of a sample file, read once and kept with its wave: the one
// record of a file's facts, from the layout's areas to the tone's placements.
struct SampleFacts
{
    bool known = false;
    // Not known yet because the file is still being inspected or converted: nothing the
    // tone can take so far.
    bool awaited = false;
    quint32 loadableFlags = 0;
    qint32 samplingRate = 0;
    qint32 channels = 0;
    qint32 format = 0;
    // Bytes of sample data per channel.
    quint64 dataSize = 0;
    quint64 frames() const { return dataSize / 2; }
    // Bytes of sample data per channel the tone takes of the file: 0 for a file it cannot
    // take or one awaited, -1 when not known (the file is read when they are needed).
    qint64 takenBytes() const;
};

// The facts of one WAV or AIFF file: its layout from the header, whether the tone
// builder may take it, and on demand its 16-bit samples of one channel and their MD5.
// The constructor reads the header only. Problems become flags, never errors.
class WaveFileInfo
{
public:
    enum LoadableFlag : quint32 {
        Unreadable = 1, // not a whole 16-bit mono or stereo RIFF/WAVE or FORM/AIFF file
        TooLong = 2, // more than MaxBytesPerChannel per channel
        NotStandardRate = 4, // sampling rate other than 44100 Hz
    };
    enum Format : qint32 { Wav = 0, Aiff = 1, Unknown = 2 };

    static constexpr quint64 MaxBytesPerChannel = 0xC0000;
    static constexpr qint32 StandardRate = 44100;

    explicit WaveFileInfo(const QString &path);
    virtual ~WaveFileInfo();

    quint32 checkLoadable() const { return loadableFlags; }
    SampleFacts facts() const;
    // The facts of a 16-bit WAV this process writes, `dataBytes` of samples over all its
    // channels, judged as its inspection would judge them: nothing is read.
    static SampleFacts writtenWavFacts(qint32 samplingRate, qint32 channels, quint64 dataBytes);
    // File-system calls on a user's file made on the GUI thread in this process
    // (SampleFile::guiThreadCalls): none should.
    static int guiThreadReads();
    // Run before each stat, open, read or sync of a user's file, on the thread that makes
    // it (SampleFile::setHook): tests hold or slow a call with it. Not for production code.
    static void setReadHook(std::function<void(const QString &path)> hook);
    qint64 getFileSize() const { return fileSize; }
    // Bytes of sample data per channel.
    quint64 getDataSize() const;
    qint32 getChannel() const { return channel; }
    qint32 getFormat() const { return format; }
    qint32 getSamplingRate() const { return samplingRate; }
    // The header read anew, with the leniency of the inspection; null when the file is
    // of neither format or its header does not parse.
    std::unique_ptr<nuv::lodge::file::WaveFileHeader> readHeader() const;

    // MD5 of the mixed samples, or of whatever raw() extracted last.
    QByteArray getHash() const { return get_hash(); }
    // MD5 of the samples of a channel followed by the wave parameter set's number,
    // original key and pitch key-cent; the cached digest is left alone.
    QByteArray getHash(const QSharedPointer<PsDataContainer> &waveParameters,
                       const ConvertChannel &channel) const;
    // The digest getHash(waveParameters, channel) gives for these samples.
    static QByteArray digest(const QByteArray &samples,
                             const QSharedPointer<PsDataContainer> &waveParameters);
    // Little-endian 16-bit samples of one channel, read from the file anew.
    QByteArray raw(const ConvertChannel &channel) const;
    // The samples raw() gives, put onto the end of out without hashing them for
    // getHash(): a caller that digests them its own way reads them into their final place.
    void appendSamples(QByteArray &out, const ConvertChannel &channel) const;

    bool operator==(const WaveFileInfo &other) const;
    bool operator!=(const WaveFileInfo &other) const { return !(*this == other); }

private:
    static std::unique_ptr<nuv::lodge::file::WaveFileHeader> newHeader(qint32 format);
    void get_file_format(const QFileInfo &info);
    void get_wave_info(const QFileInfo &info, nuv::lodge::file::WaveFileHeader *header);
    QByteArray get_hash() const;
    QByteArray get_binary(const ConvertChannel &channel) const;
    // These put the samples onto the end of out.
    void get_binary_from_wav(QByteArray &out, QFile &file, const ConvertChannel &channel) const;
    void get_binary_from_aiff(QByteArray &out, QFile &file, const ConvertChannel &channel) const;
    void get_stereo_data(QByteArray &out, const QByteArray &frames, bool bigEndian,
                         const ConvertChannel &channel) const;
    // Fewer whole frames in the file than the data chunk announces (a copy broken off),
    // or a data size left open: no length to take the file at.
    bool cutShortOrOpen(const nuv::lodge::file::WaveFileHeader &header) const;
    static quint32 layoutFlags(quint32 channels, quint64 bytesPerChannel, quint32 bitsPerSample,
                               qint32 samplingRate);
    qint64 extractionLength(qint64 announced, const QFile &file) const;
    // Where reading the samples stops: the end of their chunk or of the file.
    qint64 chunkEnd(const QFile &file) const;
    void update_md5(const QByteArray &samples) const;

    QString filePath;
    quint32 loadableFlags = 0;
    qint64 fileSize = 0;
    quint64 dataSize = 0;
    quint64 dataOffset = 0;
    // One past the last byte of an AIFF's sound chunk: what follows it is never a sample.
    quint64 dataChunkEnd = 0;
    qint32 channel = 1;
    qint32 format = Unknown;
    qint32 samplingRate = StandardRate;
    mutable QByteArray md5;
};

} // namespace nuv::velk::data
