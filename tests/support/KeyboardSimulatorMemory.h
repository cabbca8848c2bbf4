#pragma once

// The keyboard's word-addressed memories behind SYSTEM address and data parameters: the
// DSP's seven RAMs (VARAM in two halves), the four FIR coefficient tables chosen through
// SYSTEM_FIR_TARGET and the resonator's working values addressed by SYSTEM_RESO_KEY.

#include "KeyboardSimulator.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QVector>

#include <functional>

namespace nuv::test {

class SimulatedMemories
{
public:
    // Sees every word a read returns and may change it: (data parameter, address, word).
    using ReadFilter = std::function<unsigned int(unsigned int, unsigned int, unsigned int)>;

    // Install once on a simulator that this object outlives.
    void install(KeyboardSimulator &simulator);

    // A DSP RAM by its address parameter (58, 60, ... 68); VARAM (70) holds 32-bit words.
    unsigned int ramWord(unsigned int adrsId, unsigned int address) const;
    void setRamWord(unsigned int adrsId, unsigned int address, unsigned int word);
    unsigned int firWord(unsigned int target, unsigned int address) const;
    void setFirWord(unsigned int target, unsigned int address, unsigned int word);
    // A resonator value by its data parameter (138 to 154).
    unsigned int resoWord(unsigned int dataId, unsigned int entry) const;
    void setResoWord(unsigned int dataId, unsigned int entry, unsigned int word);

    void setReadFilter(ReadFilter filter);

    static constexpr unsigned int VaRamAdrs = 70;
    static constexpr unsigned int VaRamHigh = 71;
    static constexpr unsigned int VaRamLow = 72;
    static constexpr unsigned int FirTarget = 155;
    static constexpr unsigned int FirAdrs = 156;
    static constexpr unsigned int FirData = 157;
    static constexpr unsigned int ResoKey = 137;

private:
    unsigned int read(const KeyboardSimulator &simulator, unsigned int dataId);
    void write(const KeyboardSimulator &simulator, unsigned int dataId, unsigned int value);
    // The memory a data parameter reaches and the word's place in it.
    QVector<unsigned int> *locate(const KeyboardSimulator &simulator, unsigned int dataId,
                                  unsigned int *address);

    mutable QRecursiveMutex m_mutex;
    QMap<unsigned int, QVector<unsigned int>> m_rams; // by address parameter
    QMap<unsigned int, QVector<unsigned int>> m_firs; // by target
    QMap<unsigned int, QVector<unsigned int>> m_reso; // by data parameter
    ReadFilter m_filter;
};

} // namespace nuv::test
