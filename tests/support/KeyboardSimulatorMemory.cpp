/*
 * Backs pairs of address and data parameters with word arrays. install() sizes the arrays and puts
 * read and write hooks on the data parameters; a hook calls locate(), which takes the address from
 * the simulator's present parameter values, so the address has to be set before its data is read
 * or written. Through the hooks, a word out of range reads as 0 before filtering and a write to it
 * is dropped. The word accessors reach the same arrays directly, under the same mutex.
 */
#include "KeyboardSimulatorMemory.h"

#include <QMutexLocker>

namespace nuv::test {

using namespace lodge::sysex;

namespace {

struct Ram
{
    unsigned int adrs;
    unsigned int data;
    int size;
};

// Address parameter, data parameter, words. A data parameter of 0 marks the RAM whose 32-bit words
// are split over VaRamHigh and VaRamLow, which install() adds separately.
constexpr Ram Rams[] = {{58, 59, 256}, {60, 61, 256},  {62, 63, 256}, {64, 65, 256},
                        {66, 67, 256}, {68, 69, 2048}, {70, 0, 256}};
constexpr int FirSize = 512;
constexpr int ResoEntries = 92;

bool isSingleResoEntry(unsigned int id)
{
    return id == 141 || id == 142 || id == 146 || id == 147 || id >= 152;
}

unsigned int selected(const KeyboardSimulator &simulator, unsigned int id)
{
    const QVector<unsigned int> values = simulator.parameter(KeyboardSimulator::systemAddress(id));
    return values.isEmpty() ? 0 : values.first();
}

} // namespace

void SimulatedMemories::install(KeyboardSimulator &simulator)
{
    QList<unsigned int> dataIds;
    for (const Ram &ram : Rams) {
        m_rams.insert(ram.adrs, QVector<unsigned int>(ram.size, 0));
        if (ram.data)
            dataIds << ram.data;
    }
    dataIds << VaRamHigh << VaRamLow << FirData;
    for (unsigned int t = 0; t < 4; ++t)
        m_firs.insert(t, QVector<unsigned int>(FirSize, 0));
    for (unsigned int id = 138; id <= 154; ++id) {
        m_reso.insert(id, QVector<unsigned int>(isSingleResoEntry(id) ? 1 : ResoEntries, 0));
        dataIds << id;
    }
    for (unsigned int id : dataIds) {
        simulator.setReadHook(PS::SYSTEM, id,
                              [this, &simulator, id](const KeyboardSimulator::Address &,
                                                     QVector<unsigned int>) {
                                  return QVector<unsigned int> {read(simulator, id)};
                              });
        simulator.setWriteHook(PS::SYSTEM, id,
                               [this, &simulator, id](const KeyboardSimulator::Address &,
                                                      const QVector<unsigned int> &values) {
                                   if (!values.isEmpty())
                                       write(simulator, id, values.first());
                               });
    }
}

// The pointer leads into a member map, so callers hold m_mutex for as long as they use it. It is
// null only for a FIR target without a table; checking *address against the size is left to the
// caller.
QVector<unsigned int> *SimulatedMemories::locate(const KeyboardSimulator &simulator,
                                                 unsigned int dataId, unsigned int *address)
{
    if (dataId == FirData) {
        *address = selected(simulator, FirAdrs);
        auto table = m_firs.find(selected(simulator, FirTarget));
        return table == m_firs.end() ? nullptr : &table.value();
    }
    if (dataId >= 138 && dataId <= 154) {
        *address = selected(simulator, ResoKey);
        return &m_reso[dataId];
    }
    // The two VARAM halves match no row of Rams and keep this default: 69 leads to address
    // parameter 68, while 71 and 72 both lead to 70.
    unsigned int adrsId = VaRamAdrs;
    for (const Ram &ram : Rams) {
        if (ram.data == dataId)
            adrsId = ram.adrs;
    }
    *address = selected(simulator, adrsId);
    return &m_rams[adrsId];
}

unsigned int SimulatedMemories::read(const KeyboardSimulator &simulator, unsigned int dataId)
{
    QMutexLocker lock(&m_mutex);
    unsigned int address = 0;
    const QVector<unsigned int> *memory = locate(simulator, dataId, &address);
    unsigned int word = memory && address < unsigned(memory->size()) ? memory->at(int(address)) : 0;
    // A stored 0x12345678 reads as 0x1234 through VaRamHigh and as 0x5678 through VaRamLow.
    if (dataId == VaRamHigh)
        word >>= 16;
    else if (dataId == VaRamLow)
        word &= 0xFFFFu;
    // The filter gets the half already split off, and a 0 for an address out of range. It runs
    // with the mutex held; the mutex is recursive, so a filter may call the word accessors.
    return m_filter ? m_filter(dataId, address, word) : word;
}

void SimulatedMemories::write(const KeyboardSimulator &simulator, unsigned int dataId,
                              unsigned int value)
{
    QMutexLocker lock(&m_mutex);
    unsigned int address = 0;
    QVector<unsigned int> *memory = locate(simulator, dataId, &address);
    if (!memory || address >= unsigned(memory->size()))
        return;
    unsigned int &word = (*memory)[int(address)];
    // Each half is replaced without touching the other: writing 0xABCD to the high half of
    // 0x12345678 leaves 0xABCD5678.
    if (dataId == VaRamHigh)
        word = (word & 0xFFFFu) | ((value & 0xFFFFu) << 16);
    else if (dataId == VaRamLow)
        word = (word & 0xFFFF0000u) | (value & 0xFFFFu);
    else
        word = value;
}

unsigned int SimulatedMemories::ramWord(unsigned int adrsId, unsigned int address) const
{
    QMutexLocker lock(&m_mutex);
    return m_rams.value(adrsId).value(int(address));
}

// ramWord() gives 0 for an unknown RAM or address, but this needs install() to have run and an
// address below the RAM's size. The FIR and resonator setters ask the same.
void SimulatedMemories::setRamWord(unsigned int adrsId, unsigned int address, unsigned int word)
{
    QMutexLocker lock(&m_mutex);
    m_rams[adrsId][int(address)] = word;
}

unsigned int SimulatedMemories::firWord(unsigned int target, unsigned int address) const
{
    QMutexLocker lock(&m_mutex);
    return m_firs.value(target).value(int(address));
}

void SimulatedMemories::setFirWord(unsigned int target, unsigned int address, unsigned int word)
{
    QMutexLocker lock(&m_mutex);
    m_firs[target][int(address)] = word;
}

unsigned int SimulatedMemories::resoWord(unsigned int dataId, unsigned int entry) const
{
    QMutexLocker lock(&m_mutex);
    return m_reso.value(dataId).value(int(entry));
}

void SimulatedMemories::setResoWord(unsigned int dataId, unsigned int entry, unsigned int word)
{
    QMutexLocker lock(&m_mutex);
    m_reso[dataId][int(entry)] = word;
}

void SimulatedMemories::setReadFilter(ReadFilter filter)
{
    // An empty filter turns filtering off.
    QMutexLocker lock(&m_mutex);
    m_filter = std::move(filter);
}

} // namespace nuv::test
