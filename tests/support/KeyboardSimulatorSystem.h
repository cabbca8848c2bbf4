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

// Sends the unsolicited IPS SYSTEM_EDITOR_COMMAND with `value` (3 reports a finished
// load); `category` other than SYSTEM gives a look-alike of another category.
void sendEditorCommandReport(KeyboardSimulator &simulator, unsigned value,
                             int category = lodge::sysex::PS::SYSTEM);

} // namespace nuv::test
