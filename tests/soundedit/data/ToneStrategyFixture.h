#pragma once

// Shared by the tone strategy tests: a private runtime folder, wave files on disk, and
// the keyboard writes a test observes.

#include "KeyboardSimulator.h"
#include "MelodyEditDelegate.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"
#include "UserWaveToneGenerators.h"
#include "WavFileHeader.h"
#include "WaveFixtures.h"

#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace nuv::test::strategy {

namespace PS = lodge::sysex::PS;
using velk::data::MelodyEditDelegate;
using velk::data::PsAllParameterHandler;
using velk::data::PsDataContainer;
using velk::data::StereoMelodyEditDelegate;
using velk::data::TimbreEditDelegate;
using velk::data::UserWaveToneGenerator;
using velk::data::WavePlacement;
using Block = TimbreEditDelegate::Block;

inline unsigned userTop(PS::Category c)
{
    return unsigned(PS::PsUtility::categoryInfo(c).firstSerial[PS::User]);
}

inline std::unique_ptr<MelodyEditDelegate> mono()
{
    std::shared_ptr<UserWaveToneGenerator> writer
            = std::make_shared<velk::data::UserWaveZtnGenerator>();
    return std::make_unique<MelodyEditDelegate>(writer);
}

inline std::unique_ptr<StereoMelodyEditDelegate> stereo()
{
    std::shared_ptr<UserWaveToneGenerator> writer
            = std::make_shared<velk::data::UserWaveStereoZtnGenerator>();
    return std::make_unique<StereoMelodyEditDelegate>(writer);
}

// A 16-bit WAV, with a "smpl" chunk when loops are given.
inline QString writeWav(const QDir &dir, const QString &name, const QByteArray &samples,
                        quint16 channels = 1,
                        const QList<lodge::file::WaveFileHeader::Loop> &loops = {})
{
    const QString path = dir.filePath(name);
    const QByteArray bytes = loops.isEmpty()
            ? wavFile(samples, channels)
            : lodge::file::WavFileHeader::createHeader(uint(samples.size()), 44100, 16, channels,
                                                       loops)
                    + samples;
    return writeFile(path, bytes) ? path : QString();
}

inline WavePlacement place(const QString &path, int wave, int split, int waveSplit = 0)
{
    WavePlacement p;
    p.setWaveFilePath(path, 0);
    p.waveIndex = quint8(wave);
    p.pairedWaveIndex = quint8(wave);
    p.splitIndex = quint8(split);
    p.waveSplitIndex = quint8(waveSplit);
    return p;
}

// Every set of every category as its byte image, in list order.
inline QMap<int, QList<QByteArray>> images(const TimbreEditDelegate &tone)
{
    QMap<int, QList<QByteArray>> out;
    for (const auto &entry : tone.containerMap())
        for (const auto &set : entry.second)
            out[int(entry.first)].append(PsAllParameterHandler::psDataToBinary(set.data()));
    return out;
}

// Writes the keyboard receives, per (category, id), with the set they went to.
class WriteLog
{
public:
    struct Write
    {
        int memType;
        unsigned psNumber;
        unsigned first;
    };
    void watch(KeyboardSimulator &keyboard, int category, unsigned id)
    {
        keyboard.setWriteHook(
                category, id,
                [this, category, id](const KeyboardSimulator::Address &a,
                                     const QVector<unsigned> &v) {
                    QMutexLocker lock(&m_mutex);
                    m_writes[{category, id}].append({a.memType, a.psNumber, v.value(0)});
                });
    }
    QList<Write> of(int category, unsigned id)
    {
        QMutexLocker lock(&m_mutex);
        return m_writes.value({category, id});
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_writes.clear();
    }

private:
    QMutex m_mutex;
    QMap<QPair<int, unsigned>, QList<Write>> m_writes;
};

} // namespace nuv::test::strategy
