#pragma once

// Puts a written user tone onto the simulated keyboard the way the keyboard stores a
// loaded tone file: each parameter set at a user area of its category, its references
// moved from the file's numbering to the serials of those areas, and the Work patch's
// part 0 playing the tone. Header only: tests that use it link the file and sound-editing
// data areas.

#include "HvkFile.h"
#include "KeyboardSimulator.h"
#include "KeyboardSimulatorSystem.h"
#include "PsAllParameterHandler.h"
#include "PsDataContainer.h"
#include "PsUtility.h"

#include <QFile>
#include <QMap>
#include <QVector>

namespace nuv::test {

namespace toneload {

namespace PS = lodge::sysex::PS;
using velk::data::PsAllParameterHandler;
using velk::data::PsDataContainer;
using velk::data::PsDataSpecifier;

struct Reference
{
    PS::Category owner;
    unsigned id;
    QVector<QVector<unsigned short>> blocks;
    PS::Category target;
};

inline QVector<QVector<unsigned short>> counting(int count, int second = -1)
{
    QVector<QVector<unsigned short>> out;
    for (int i = 0; i < count; ++i)
        out.append(second < 0 ? QVector<unsigned short> {ushort(i)}
                              : QVector<unsigned short> {ushort(i), ushort(second)});
    return out;
}

// The references of a user tone, by the set that holds them.
inline QList<Reference> references(PS::Category timbre)
{
    return {
            {PS::TONE, 2, {{}}, timbre}, // TONE_TONE_KEYON_TIMBRE_NUM
            {PS::MELODY, 4, counting(8), PS::SPLIT}, // MELODY_MELODY_SPLITS_NUMBER
            {PS::SPLIT, 31, counting(16), PS::WAVEPARAM}, // SPLIT_WAVE_SPLITS_WAVE_NUMBER
            {PS::DRUM, 29, counting(128, 0), PS::INST}, // DRUM_DRUM_INSTRUMENTS_SPLITS_NUMBER
            {PS::INST, 1, {{}}, PS::WAVEPARAM}, // INST_WAVE_NUMBER
            {PS::LAYERTONE, 1, counting(6), PS::SPLIT}, // LAYERTONE_LAYERTONE_OSC_SPLIT_NUMBER
    };
}

// Where the keyboard keeps parameter `id` of `block` in the set of `category` at `area`.
inline KeyboardSimulator::Address addressOf(PS::Category category, const PS::PsAreaInfo &area,
                                            unsigned id, const QVector<unsigned short> &block)
{
    KeyboardSimulator::Address a;
    a.category = category;
    a.memType = area.memType;
    a.psNumber = unsigned(area.number);
    for (int b = 0; b < block.size() && b < 4; ++b)
        a.blocks[size_t(b)] = block[b];
    a.id = id;
    return a;
}

inline int userSerial(PS::Category category, int area)
{
    return PS::PsUtility::categoryInfo(category).firstSerial[PS::User] + area;
}

// Where the sets went: per category, the user serial of each set in file order.
struct Placed
{
    QMap<int, QVector<int>> serials;
    int toneSerial = -1;
};

// Loads the tone file at `path` of the given timbre category (MELODY, DRUM, LAYERTONE);
// `firstArea` gives per category the user area of its first set (0 when missing), the
// following sets taking the next areas. False when the file cannot be read.
inline bool simulateToneLoad(KeyboardSimulator &keyboard, const QString &path, PS::Category timbre,
                             const QMap<int, int> &firstArea, Placed *placed = nullptr)
{
    const auto reader = lodge::file::HvkFile::create(timbre);
    if (!reader || reader->loadFromFile(path) != 0)
        return false;
    QMap<int, QList<QSharedPointer<PsDataContainer>>> sets;
    for (const auto &body : reader->dataList()) {
        if (body.category == PS::WAVEDATA)
            continue;
        auto set = QSharedPointer<PsDataContainer>::create(body.category);
        set->unlock();
        PsAllParameterHandler::assignBinaryToPsData(set.data(), body.data);
        sets[int(body.category)].append(set);
    }
    Placed where;
    for (auto it = sets.constBegin(); it != sets.constEnd(); ++it)
        for (int i = 0; i < it.value().size(); ++i)
            where.serials[it.key()].append(
                    userSerial(PS::Category(it.key()), firstArea.value(it.key(), 0) + i));

    // The file numbers references from the first user serial in set order.
    for (const Reference &ref : references(timbre)) {
        const unsigned top = unsigned(userSerial(ref.target, 0));
        const QVector<int> targets = where.serials.value(int(ref.target));
        for (const auto &set : sets.value(int(ref.owner)))
            for (const auto &block : ref.blocks) {
                const unsigned v = set->getDataAsPsValue(ref.id, block, 0);
                if (v >= top && int(v - top) < targets.size())
                    set->setData(unsigned(targets[int(v - top)]), ref.id, block, 0, false);
            }
    }

    for (auto it = sets.constBegin(); it != sets.constEnd(); ++it) {
        const auto category = PS::Category(it.key());
        for (int i = 0; i < it.value().size(); ++i) {
            const auto &set = it.value()[i];
            const PS::PsAreaInfo area
                    = PS::PsUtility::serialNumberToAreaInfo(category, where.serials[it.key()][i]);
            QMap<KeyboardSimulator::Address, QVector<unsigned>> values;
            for (const QString &key : PsAllParameterHandler::makeAllKeyList(category)) {
                PsDataSpecifier s;
                if (!set->extractPsInfoFromKey(key, s))
                    continue;
                const KeyboardSimulator::Address a = addressOf(category, area, s.id, s.block);
                QVector<unsigned> &elements = values[a];
                if (elements.isEmpty())
                    elements = keyboard.parameter(a);
                if (int(s.index) < elements.size())
                    elements[int(s.index)] = set->getDataAsPsValue(key);
            }
            for (auto v = values.constBegin(); v != values.constEnd(); ++v)
                keyboard.setParameter(v.key(), v.value());
        }
    }

    where.toneSerial = where.serials.value(int(PS::TONE)).value(0, -1);
    KeyboardSimulator::Address patch;
    patch.category = PS::PATCH;
    patch.memType = PS::Work;
    patch.id = 228; // PATCH_PART_TONE_NUM, block 0
    keyboard.setParameter(patch, {unsigned(where.toneSerial)});
    if (placed)
        *placed = where;
    return true;
}

// The CRC-32 a tone file's header announces (bytes 12 to 15); 0 when it cannot be read.
inline quint32 fileCrc(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(16);
    if (head.size() < 16)
        return 0;
    return quint32(uchar(head[12])) | quint32(uchar(head[13])) << 8
            | quint32(uchar(head[14])) << 16 | quint32(uchar(head[15])) << 24;
}

// The keyboard takes the tone file at `path` and reports the load: its sets placed as
// `simulateToneLoad` does, the file's CRC-32 (or `crcOffset` added to it, to make it
// wrong) in element 9 of SYSTEM_EDITOR_DATA, then the report 3.
inline bool keyboardLoads(KeyboardSimulator &keyboard, const QString &path, PS::Category timbre,
                          const QMap<int, int> &firstArea = {}, quint32 crcOffset = 0,
                          Placed *placed = nullptr)
{
    if (!simulateToneLoad(keyboard, path, timbre, firstArea, placed))
        return false;
    SimulatedToneEditor::reportLoaded(keyboard, fileCrc(path) + crcOffset);
    return true;
}

} // namespace toneload

} // namespace nuv::test
