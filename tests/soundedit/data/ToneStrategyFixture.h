/*
 * Builds tone edit delegates for tests, feeds them wave files and lets a test look at the outcome
 * from two sides. The delegate's side is read with images(), which turns its containers into bytes
 * that can be compared before and after an edit. The keyboard's side is read either afterwards,
 * from the simulator's log through receivedSince() and countOf(), or as it happens, through a
 * WriteLog whose hook must be in place before the writes it is to record.
 */
#pragma once

// Shared by the tone strategy tests: a private runtime folder, wave files on disk, and
// the keyboard writes a test observes.

#include "DrumEditDelegate.h"
#include "HexLayerEditDelegate.h"
#include "IndividualParameterMessage.h"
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

#include <algorithm>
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

// firstSerial is indexed by memory type, so this is the serial number where the category's user
// sets start.
inline unsigned userTop(PS::Category c)
{
    return unsigned(PS::PsUtility::categoryInfo(c).firstSerial[PS::User]);
}

// Each call makes a new generator, so delegates from two calls share no writer. stereo(), drum()
// and hexLayer() work the same way with the generator for their kind of tone.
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

inline std::unique_ptr<velk::data::DrumEditDelegate> drum()
{
    std::shared_ptr<UserWaveToneGenerator> writer
            = std::make_shared<velk::data::UserWaveZdrGenerator>();
    return std::make_unique<velk::data::DrumEditDelegate>(writer);
}

inline std::unique_ptr<velk::data::HexLayerEditDelegate> hexLayer()
{
    std::shared_ptr<UserWaveToneGenerator> writer
            = std::make_shared<velk::data::UserWaveZltGenerator>();
    return std::make_unique<velk::data::HexLayerEditDelegate>(writer);
}

// One message the keyboard received, as far as the tests look at it.
struct Received
{
    unsigned action;
    int category;
    int memType;
    unsigned psNumber;
    unsigned id;
    QVector<unsigned> values; // IPS only
    unsigned index; // IPS only
};

// from is an index into the whole log: a test notes the log size before an action and passes it
// here to get just what came after. At or past the end it gives an empty list; it must not be
// negative.
inline QList<Received> receivedSince(const KeyboardSimulator &keyboard, int from)
{
    QList<Received> out;
    const QList<QByteArray> log = keyboard.receivedMessages();
    for (int i = from; i < log.size(); ++i) {
        const QByteArray &msg = log[i];
        // The id is read from bytes 18 and 19. Messages of 20 bytes or fewer are left out, so
        // positions in the result need not match those in the log.
        if (msg.size() < 21)
            continue;
        Received r {lodge::sysex::Decoder::getAction(msg),
                    uchar(msg[6]),
                    uchar(msg[7]),
                    lodge::sysex::decodeFrom7bit(msg.constData() + 8, 14),
                    0,
                    {},
                    0};
        r.id = lodge::sysex::decodeFrom7bit(msg.constData() + 18, 14);
        if (r.action == lodge::sysex::IPS) {
            lodge::sysex::IPSDecoder decoder;
            // A message that fails to decode is still listed, with empty values and index 0, so
            // countOf() counts it by its header fields.
            try {
                decoder.decode(msg);
                r.values = decoder.getData();
                r.index = decoder.getDataIndex();
            } catch (...) {
            }
        }
        out.append(r);
    }
    return out;
}

inline int countOf(const QList<Received> &messages, unsigned action, int category, unsigned id)
{
    return int(std::count_if(messages.begin(), messages.end(), [&](const Received &r) {
        return r.action == action && r.category == category && r.id == id;
    }));
}

// A 16-bit WAV, with a "smpl" chunk when loops are given.
inline QString writeWav(const QDir &dir, const QString &name, const QByteArray &samples,
                        quint16 channels = 1,
                        const QList<lodge::file::WaveFileHeader::Loop> &loops = {})
{
    const QString path = dir.filePath(name);
    // The loop branch fixes the format at 44100 Hz and 16 bits. The length given to the header is
    // in bytes, not in sample frames.
    const QByteArray bytes = loops.isEmpty()
            ? wavFile(samples, channels)
            : lodge::file::WavFileHeader::createHeader(uint(samples.size()), 44100, 16, channels,
                                                       loops)
                    + samples;
    // An empty path tells the caller that the file could not be written.
    return writeFile(path, bytes) ? path : QString();
}

// wave fills both waveIndex and pairedWaveIndex. The numbers are cut to 8 bits, so they have to
// lie in 0 to 255: 256 would become 0.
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
    // A category without sets gets no entry in the result, rather than an empty list.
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
    // The hook keeps a pointer to this log, so the log must live as long as the keyboard can call
    // the hook. A write without values is recorded with first as 0, because QVector::value()
    // returns a default past the end.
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
    // Returns a copy taken under the lock, so the caller can walk through it while the hook
    // appends more. A parameter with no recorded writes gives an empty list.
    QList<Write> of(int category, unsigned id)
    {
        QMutexLocker lock(&m_mutex);
        return m_writes.value({category, id});
    }
    // Drops the writes but leaves the hooks installed, so a watched parameter goes on being
    // recorded without another watch().
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_writes.clear();
    }

private:
    // Guards m_writes, which the hook fills and the test reads, possibly from different threads.
    QMutex m_mutex;
    QMap<QPair<int, unsigned>, QList<Write>> m_writes;
};

} // namespace nuv::test::strategy
