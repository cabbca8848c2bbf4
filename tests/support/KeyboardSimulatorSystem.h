#pragma once

// The System parameters of the keyboard simulator that are computed rather than
// stored: the area selection registers with what the keyboard reports about the
// selected area and its category's memory, and the keyboard's own load report.

#include "KeyboardSimulator.h"

#include <QMap>
#include <QRecursiveMutex>
#include <QString>

#include <tuple>

namespace nuv::test {

// Areas the simulated keyboard holds. Install it once on a simulator that it outlives.
class SimulatedAreas
{
public:
    struct Area
    {
        QString name;
        // What SYSTEM_CURRENT_PS_SIZE announces; may differ from the data on purpose.
        unsigned size = 0;
        // What a bulk receive streams.
        QByteArray data;
    };

    void install(KeyboardSimulator &simulator);

    void setArea(int category, int memType, unsigned number, const Area &area);
    void removeArea(int category, int memType, unsigned number);
    bool hasArea(int category, int memType, unsigned number) const;
    Area area(int category, int memType, unsigned number) const;
    // SYSTEM_AVAILABLE_SIZE for every area of a category (default: plenty).
    void setAvailableSize(int category, unsigned size);
    // SYSTEM_BULK_SESSION_ENABLE (default on).
    void setBulkEnabled(bool enabled);
    // SYSTEM_AREA_SIZE and SYSTEM_FREE_SIZE of a category's user memory.
    void setCategoryMemory(int category, unsigned areaSize, unsigned freeSize);
    // SYSTEM_MAX_PS_NUMBER of a category and memory type.
    void setAreaCount(int category, int memType, unsigned count);

private:
    using Key = std::tuple<int, int, unsigned>;
    Key selected(const KeyboardSimulator &simulator) const;
    QVector<unsigned int> read(const KeyboardSimulator &simulator, unsigned id) const;

    mutable QRecursiveMutex m_mutex;
    QMap<Key, Area> m_areas;
    QMap<int, QPair<unsigned, unsigned>> m_memory;
    QMap<QPair<int, int>, unsigned> m_counts;
    QMap<int, unsigned> m_available;
    bool m_bulkEnabled = true;
};

// The keyboard's tone editor: the size commands written to SYSTEM_EDITOR_COMMAND (4 user
// area maximum, 5 used, 6 download area maximum) put their answer into element 0 of
// SYSTEM_EDITOR_DATA. Install it once on a simulator that it outlives.
class SimulatedToneEditor
{
public:
    // The keyboard's standard user area, so that the tone catalogue keeps its layout.
    static constexpr unsigned StandardUserArea = 0x10000000;

    void install(KeyboardSimulator &simulator);
    void setSizes(unsigned userAreaMax, unsigned userAreaUsed, unsigned downloadAreaMax);
    // Every editor command written, in order.
    QList<unsigned> commands() const;
    void clearCommands();

    // What the keyboard does once it has loaded a tone file: the CRC-32 it found (element 9
    // of SYSTEM_EDITOR_DATA), then the report 3.
    static void reportLoaded(KeyboardSimulator &simulator, quint32 crc);

private:
    mutable QRecursiveMutex m_mutex;
    unsigned m_sizes[3] = {StandardUserArea, 0, 0x1000000};
    QList<unsigned> m_commands;
};

// Sends the unsolicited IPS SYSTEM_EDITOR_COMMAND with `value` (3 reports a finished
// load); `category` other than SYSTEM gives a look-alike of another category.
void sendEditorCommandReport(KeyboardSimulator &simulator, unsigned value,
                             int category = lodge::sysex::PS::SYSTEM);

} // namespace nuv::test
