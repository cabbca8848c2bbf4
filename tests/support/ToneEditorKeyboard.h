#pragma once

// The keyboard's side of the tone builder's editor exchange on the simulator: the area
// sizes that editor commands 4, 5 and 6 put into SYSTEM_EDITOR_DATA, and the keyboard
// loading a written tone file (its CRC-32 at SYSTEM_EDITOR_DATA element 9, then the
// finished-load report). Header only: its users link the file and sound-editing data areas.

#include "KeyboardSimulator.h"
#include "KeyboardSimulatorSystem.h"
#include "ToneLoadSimulation.h"

#include <QFile>
#include <QtEndian>

namespace nuv::test {

struct EditorAreaSizes
{
    unsigned userMax = 4000000;
    unsigned userUsed = 1000000;
    unsigned downloadMax = 3000000;
};

inline void installEditorAreaSizes(KeyboardSimulator &simulator, const EditorAreaSizes &sizes)
{
    KeyboardSimulator *sim = &simulator;
    simulator.setWriteHook(lodge::sysex::PS::SYSTEM, 206, [sim, sizes](
                                   const KeyboardSimulator::Address &, const QVector<unsigned> &v) {
        if (v.isEmpty())
            return;
        const unsigned command = v.first();
        const unsigned answer = command == 4 ? sizes.userMax
                : command == 5               ? sizes.userUsed
                : command == 6               ? sizes.downloadMax
                                             : ~0u;
        if (answer == ~0u)
            return;
        const KeyboardSimulator::Address data = KeyboardSimulator::systemAddress(207);
        QVector<unsigned> values = sim->parameter(data);
        if (values.isEmpty())
            values.resize(1);
        values[0] = answer;
        sim->setParameter(data, values);
    });
}

// The CRC-32 a tone file carries at header offset 12 (little-endian), 0 when unreadable.
inline quint32 toneFileCrc(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = file.read(16);
    if (head.size() < 16)
        return 0;
    return qFromLittleEndian<quint32>(head.constData() + 12);
}

// The keyboard loads `crc` and reports the finished load.
inline void keyboardLoads(KeyboardSimulator &simulator, quint32 crc)
{
    const KeyboardSimulator::Address data = KeyboardSimulator::systemAddress(207);
    QVector<unsigned> values = simulator.parameter(data);
    if (values.size() < 10)
        values.resize(10);
    values[9] = crc;
    simulator.setParameter(data, values);
    sendEditorCommandReport(simulator, 3);
}

// The keyboard loads the tone file at `path` (MELODY, DRUM or LAYERTONE timbre): its sets
// go to the keyboard's user areas, then its CRC-32 is reported. False when unreadable.
inline bool keyboardLoadsFile(KeyboardSimulator &simulator, const QString &path,
                              lodge::sysex::PS::Category timbre = lodge::sysex::PS::MELODY)
{
    if (!toneload::simulateToneLoad(simulator, path, timbre, {}))
        return false;
    keyboardLoads(simulator, toneFileCrc(path));
    return true;
}

} // namespace nuv::test
