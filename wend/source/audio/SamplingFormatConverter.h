#pragma once

#include "MemoryLikeFile.h"
#include "WaveConverter.h"

#include <QObject>
#include <QString>
#include <QTemporaryFile>

#include <atomic>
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

    explicit SamplingFormatConverter(QObject *parent = nullptr);

    // The source must be 16-bit stereo. A cancel throws CommandErrorCode::T 5.
    WaveConverter::Result::E convert(const QString &source, const QString &destination, int points,
                                     int rate);

    // Acts once every 65536 counts: emits the overall progress, waits while
    // suspended, throws CommandErrorCode::T 5 once cancelled.
    void emitProgress(Stage::E stage, double fraction, qint64 counter);
    uchar *setupMMF(QTemporaryFile *file, unsigned long long size);
    static int lagcoef(int points, int denominator, int numerator);
    // A filtered value as a 16-bit sample: limited, then truncated toward zero.
    static short limitedSample(double value);

Q_SIGNALS:
    void progress(double);

public Q_SLOTS:
    void cancel();
    void suspendChangeRequired(bool b);

private:
    void progressPoint(double value);

    std::atomic_bool m_canceled{false};
    std::atomic_bool m_suspended{false};
    std::vector<char> m_transfer;
};

} // namespace nuv::lodge::audio
