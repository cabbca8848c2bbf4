#pragma once

#include "MemoryLikeFile.h"
#include "WavFileHeader.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <random>

namespace nuv::lodge::audio {

// Rewrites one PCM WAV file into another: other sample width, two channels,
// normalised, or another sampling rate. Works in constant memory on the caller's
// thread; progress, pause and cancel are polled once per MiB of source data.
class WaveConverter : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        enum E : int {
            Done = 0,
            NothingToDo = 1,
            Canceled = 2,
            InvalidSource = 3,
            SourceUnreadable = 4,
            DestinationFailed = 5,
            Unsupported = 6
        };
    };

    static constexpr qint64 m_sampleValueMax = 2147483647LL;
    static constexpr qint64 m_sampleValueMin = -2147483648LL;

    explicit WaveConverter(QObject *parent = nullptr);

    // Seeds the dither generator with the millisecond part of the current time.
    void init();
    // For tests: a fixed seed, or a source of the dither values (0 to 2147483647);
    // an empty source restores the generator.
    void seed(unsigned int value);
    void setDitherSource(std::function<qint32()> source);

    // Each operation throws CommandErrorCode::T 7 when its output cannot be sized or
    // written; the output is then removed.
    Result::E convertBitRate(const QString &source, const QString &destination, int bits);
    Result::E stereoize(const QString &source, const QString &destination);
    Result::E normalize(const QString &source, const QString &destination);
    // Throws CommandErrorCode::T 5 when cancelled through the canceller signal.
    Result::E convertSamplingRate(const QString &source, const QString &destination,
                                  unsigned int rate);

    void setProgressSlot(const QObject *receiver, const char *slot);

    // Set by the owning command; never reset.
    void setCanceled(bool canceled) { m_canceled = canceled; }
    bool canceled() const { return m_canceled; }
    bool suspended() const { return m_suspended; }
    // The object and signal (signature text) that the sampling-rate conversion listens
    // to for a cancel and a pause.
    void setCanceller(const QObject *canceller, const char *signal);
    void setSuspender(const QObject *suspender, const char *signal);

    static Result::E WfhResultToWcResult(file::WaveFileHeader::ParseResult result);
    // A header whose numbers would divide by zero or never advance.
    static bool isDegenerate(const file::WaveFileHeader &header);
    // The source's header, parsed and checked: Done or the answer to give.
    static Result::E parseSource(const QString &source, file::WavFileHeader &header);

    // One sample of ceil(bits / 8) bytes, little-endian; 8-bit samples are unsigned.
    static qint64 read1Sample(etc::MemoryLikeFile<unsigned char> &file, qint64 position,
                              unsigned int bytes, unsigned short bits);
    static void write1Sample(etc::MemoryLikeFile<unsigned char> &file, qint64 position,
                             double value, unsigned int bytes, unsigned short bits);
    static double upBitRate(long long value, int fromBits, int toBits);
    // Narrowed, with a rectangular dither of half a step of the new width.
    double downBitRate(long long value, int fromBits, int toBits);

Q_SIGNALS:
    void progress(double current);

public Q_SLOTS:
    void suspendChangeRequired(bool b);

private:
    // How long a suspended conversion sleeps between looks at its flag.
    static constexpr int suspendStepMs = 100;

    qint32 nextDither();
    // Emits the fraction, waits while suspended; true when the work must stop.
    bool checkpoint(double fraction);

    std::atomic_bool m_canceled{false};
    const QObject *m_canceller = nullptr;
    QByteArray m_cancelSignal;
    std::atomic_bool m_suspended{false};
    const QObject *m_suspender = nullptr;
    QByteArray m_suspendSignal;
    std::mt19937 m_generator;
    std::function<qint32()> m_ditherSource;
};

} // namespace nuv::lodge::audio
