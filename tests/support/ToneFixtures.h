/*
 * Builds small user tones as linked parameter sets and takes a written tone file apart again, so
 * that a test can compare both ends. A builder fills an `Inputs` whose sets refer to each other by
 * user serial, `feed` hands it to the writer, and the written file goes through `readAll` and
 * `parse`. The serial offsets are a convention shared by the builders: a reference to a WAVEPARAM
 * set finds it only while both sides use the same one.
 */
#pragma once

// User tones built in memory for the tone-file writer and reader tests, and an
// independent parse of the file layout.

#include "PsDataContainer.h"
#include "PsUtility.h"
#include "UserWaveToneGenerator.h"
#include "WavePlacement.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <vector>

namespace nuv::test {

namespace tone {

using nuv::lodge::sysex::PS::Category;
using nuv::velk::data::PsDataContainer;
using nuv::velk::data::UserWaveToneGenerator;
using nuv::velk::data::WavePlacement;
namespace PS = nuv::lodge::sysex::PS;

using ContainerPtr = QSharedPointer<PsDataContainer>;

struct Inputs
{
    UserWaveToneGenerator::ContainerMap map;
    std::vector<WavePlacement> placements;
    // Set by `drumTone` alone; for a melody or hex-layer tone it stays null, and `feed` passes
    // that null on.
    ContainerPtr baseDrum;
};

inline unsigned int userTop(Category c)
{
    return unsigned(PS::PsUtility::categoryInfo(c).firstSerial[PS::User]);
}

inline ContainerPtr makeSet(Category c)
{
    auto set = QSharedPointer<PsDataContainer>::create(c);
    set->unlock();
    return set;
}

inline WavePlacement place(int wave, const QString &path, const QString &name,
                           nuv::velk::data::ConvertChannel channel = nuv::velk::data::ConvertMix)
{
    WavePlacement p;
    // The three indexes are narrowed to 8 bits, so wave 256 would become 0. Pairing a wave with
    // its own index leaves it without a separate partner.
    p.waveIndex = quint8(wave);
    p.pairedWaveIndex = quint8(wave);
    p.splitIndex = quint8(wave);
    p.waveFilePath = path;
    p.name = name;
    p.convertChannel = channel;
    return p;
}

// One WAVEPARAM set per wave, with distinct original keys and pitches.
inline std::vector<ContainerPtr> waveParams(int count)
{
    std::vector<ContainerPtr> out;
    for (int k = 0; k < count; ++k) {
        ContainerPtr w = makeSet(PS::WAVEPARAM);
        w->setData(unsigned(60 + k), 6, {}, 0, false); // WAVEPARAM_ORIGINAL_KEY
        w->setData(unsigned(0x100 * k + 7), 1, {}, 0, false); // pitch key-cent
        // This serial is what the split and instrument references aim at, so the 40 must match the
        // one in `melodyTone` and `drumTone`. Wave 2 gets original key 62, pitch 0x207 and serial
        // top + 42.
        w->setPsRelationship(PS::User, int(userTop(PS::WAVEPARAM)) + 40 + k);
        out.push_back(w);
    }
    return out;
}

inline ContainerPtr toneSet(Category timbre)
{
    ContainerPtr t = makeSet(PS::TONE);
    t->setData(userTop(timbre) + 4, 2, {}, 0, false); // key-on timbre
    t->setData(userTop(timbre) + 4, 20, {}, 0, false); // key-off timbre
    return t;
}

// A melody (or hex-layer) tone: one split per wave, each split's first wave split
// referencing its wave.
inline Inputs melodyTone(const std::vector<WavePlacement> &placements, int waves,
                         Category timbre = PS::MELODY)
{
    Inputs in;
    in.placements = placements;
    ContainerPtr top = makeSet(timbre);
    std::vector<ContainerPtr> splits;
    for (int k = 0; k < waves; ++k) {
        ContainerPtr s = makeSet(PS::SPLIT);
        s->setData(userTop(PS::WAVEPARAM) + 40 + unsigned(k), 31, {0}, 0, false);
        splits.push_back(s);
        if (timbre == PS::MELODY && k < 8)
            top->setData(userTop(PS::SPLIT) + 9 + unsigned(k), 4, {ushort(k)}, 0, false);
        // A hex layer has room for six split references, a melody for eight. With ten waves a
        // melody still gets ten SPLIT and ten WAVEPARAM sets, but the last two splits are not
        // referenced from the top set.
        if (timbre == PS::LAYERTONE && k < 6)
            top->setData(userTop(PS::SPLIT) + 9 + unsigned(k), 1, {ushort(k)}, 0, false);
    }
    in.map[PS::TONE] = {toneSet(timbre)};
    in.map[timbre] = {top};
    in.map[PS::SPLIT] = splits;
    in.map[PS::WAVEPARAM] = waveParams(waves);
    return in;
}

inline Inputs drumTone(const std::vector<WavePlacement> &placements, int waves)
{
    Inputs in;
    in.placements = placements;
    ContainerPtr drum = makeSet(PS::DRUM);
    std::vector<ContainerPtr> insts;
    for (int k = 0; k < waves; ++k) {
        // Wave k sounds on key 36 + k, so 92 waves fill the keys up to 127, the last one a drum
        // set has.
        drum->setData(userTop(PS::INST) + 3 + unsigned(k), 29, {ushort(36 + k), 0}, 0, false);
        ContainerPtr inst = makeSet(PS::INST);
        inst->setData(userTop(PS::WAVEPARAM) + 40 + unsigned(k), 1, {}, 0, false);
        insts.push_back(inst);
    }
    in.map[PS::TONE] = {toneSet(PS::DRUM)};
    in.map[PS::DRUM] = {drum};
    in.map[PS::INST] = insts;
    in.map[PS::WAVEPARAM] = waveParams(waves);
    in.baseDrum = makeSet(PS::DRUM);
    in.baseDrum->setData(7u, 29, {1, 0}, 0, false);
    return in;
}

inline void feed(UserWaveToneGenerator &writer, const Inputs &in)
{
    writer.setPsDataContainers(in.map);
    writer.setWavePlacements(in.placements);
    writer.setExtendData(in.baseDrum);
}

inline QByteArray readAll(const QString &path)
{
    // An unreadable file and an empty one both give an empty array.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline quint32 u32(const QByteArray &b, int at)
{
    quint32 v = 0;
    // Least significant byte first; bytes past the end count as zero, so a cut file gives a
    // smaller number instead of an out-of-range read.
    for (int i = 0; i < 4 && at + i < b.size(); ++i)
        v |= quint32(uchar(b[at + i])) << (8 * i);
    return v;
}

// The layout of a user tone file, parsed without the project's reader.
struct Parsed
{
    QByteArray fileId;
    quint32 headerFormat = 0;
    quint32 crc = 0;
    quint32 version = 0;
    quint32 count = 0;
    // The first word is kept as read; the second is the record's length in bytes.
    std::vector<std::pair<quint32, quint32>> headers;
    QByteArray body;
    std::vector<QByteArray> records;
    QByteArray extend;
};

inline Parsed parse(const QByteArray &file)
{
    Parsed p;
    p.fileId = file.left(8);
    p.headerFormat = u32(file, 8);
    p.crc = u32(file, 12);
    p.version = u32(file, 16);
    p.count = u32(file, 20);
    int at = 24;
    // A count larger than the file can hold ends the loop early, leaving fewer `headers` than
    // `count`.
    for (quint32 i = 0; i < p.count && at + 8 <= file.size(); ++i, at += 8)
        p.headers.emplace_back(u32(file, at), u32(file, at + 4));
    const int bodyStart = at;
    for (const auto &h : p.headers) {
        p.records.push_back(file.mid(at, int(h.second)));
        at += int(h.second);
    }
    p.body = file.mid(bodyStart, at - bodyStart);
    // Whatever follows the last record. With two records of 10 and 6 bytes, the headers end at 40,
    // the body at 56, and this starts there.
    p.extend = file.mid(at);
    return p;
}

} // namespace tone

} // namespace nuv::test
