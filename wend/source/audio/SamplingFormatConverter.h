#pragma once

#include "MemoryLikeFile.h"
#include "WaveConverter.h"

#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <atomic>
#include <memory>
#include <vector>

// Second-order low-pass (Audio EQ Cookbook form).
class CLpf
{
public:
    CLpf() = default;

    void calc_coeffs(double fs, double fc, double q);
    // Direct form I over elements 0 to count - 1; the history starts at zero.
    void operate(nuv::lodge::etc::MemoryLikeFile<double> &in,
                 nuv::lodge::etc::MemoryLikeFile<double> &out, qint64 count);

    double a0 = 0;
    double a1 = 0;
    double a2 = 0;
    double b0 = 0;
    double b1 = 0;
    double b2 = 0;
};

// Interpolation coefficients written by lagcoef (entries 0 to points - 1).
extern double lagc[1024];

namespace nuv::lodge::audio {

// Converts a 16-bit stereo WAV file to another sampling rate: band limit when the
// rate goes down, Lagrange interpolation, low-pass when it goes up. Every
// intermediate array lives in a temporary file behind a window, so memory stays
// constant whatever the length.
class SamplingFormatConverter : public QObject
{
    Q_OBJECT

public:
    struct Stage
    {
        enum E : int {
            Prepare = 0,
            Read = 1,
            BandLimit = 2,
            Pad = 3,
            Interpolate = 4,
            LowPass = 5,
            Write = 6
        };
    };

    // Rates a conversion takes, from and to. Far outside them the work grows without
    // use (a 1 Hz source needs 44100 work frames per frame) or the filters fail.
    static constexpr int lowestRate = 4000;
    static constexpr int highestRate = 384000;

    explicit SamplingFormatConverter(QObject *parent = nullptr);

    // The source must be 16-bit stereo. A cancel throws CommandErrorCode::T 5; too
    // little room in the temporary folder, and a work file or destination that cannot be
    // sized or written, throw 7. The destination is removed on every failure.
    WaveConverter::Result::E convert(const QString &source, const QString &destination, int points,
                                     int rate);

    static bool isConvertibleRate(qint64 rate) { return rate >= lowestRate && rate <= highestRate; }
    // Frames that convert writes for a source of the given frames.
    static qint64 outputFrames(qint64 frames, double fromRate, double toRate);
    // Bytes that the work arrays of one conversion take in the temporary folder.
    static qint64 workBytes(qint64 frames, qint64 outputFrames, int points);

    // Acts once every 65536 counts: emits the overall progress, waits while
    // suspended, throws CommandErrorCode::T 5 once cancelled.
    void emitProgress(Stage::E stage, double fraction, qint64 counter);
    uchar *setupMMF(QTemporaryFile *file, unsigned long long size);
    static int lagcoef(int points, int denominator, int numerator);
    // A filtered value as a 16-bit sample: limited, then truncated toward zero.
    static short limitedSample(double value);

Q_SIGNALS:
    void progress(double);

protected:
    // Where the work arrays live: a new, unopened temporary file each, in a folder with
    // the given free space. Tests give files of a small folder.
    virtual QFileDevice *createWorkFile() { return new QTemporaryFile; }
    virtual qint64 workFolderFreeBytes() const;

public Q_SLOTS:
    void cancel();
    void suspendChangeRequired(bool b);

private:
    // How long a suspended conversion sleeps between looks at its flag.
    static constexpr int suspendStepMs = 100;

    void progressPoint(double value);
    template <typename T>
    std::unique_ptr<nuv::lodge::etc::MemoryLikeFile<T>> workArray(qint64 elements);

    std::atomic_bool m_canceled{false};
    std::atomic_bool m_suspended{false};
    std::vector<char> m_transfer;
};

} // namespace nuv::lodge::audio
