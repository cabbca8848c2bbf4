/*
 * Answers the SYSTEM parameters that describe stored areas, and acts as the tone editor behind the
 * editor command. SimulatedAreas hooks reads only: a client sets category, memory and number, and
 * read() looks up the area these select. SimulatedToneEditor hooks writes of the editor command,
 * logs them and, for the size queries, leaves the answer in the editor data parameter for a later
 * read. Each class guards its own tables with its own mutex.
 */
#include "KeyboardSimulatorSystem.h"

#include "IndividualParameterMessage.h"

#include <QMutexLocker>

namespace nuv::test {

using namespace lodge::sysex;

namespace {
// Parameter numbers in the SYSTEM category. The first three are selectors without a hook here;
// selected() takes their values from the simulator, with 0 for one that has none.
enum : unsigned {
    PsCategory = 167,
    PsMemory = 168,
    PsNumber = 169,
    Existence = 175,
    Size = 176,
    Name = 177,
    AreaSize = 179,
    AvailableSize = 180,
    FreeSize = 181,
    MaxPsNumber = 182,
    BulkEnable = 183,
    EditorCommand = 206,
    EditorData = 207
};
} // namespace

void SimulatedAreas::install(KeyboardSimulator &simulator)
{
    for (unsigned id :
         {Existence, Size, Name, AreaSize, AvailableSize, FreeSize, MaxPsNumber, BulkEnable}) {
        simulator.setReadHook(
                PS::SYSTEM, id,
                [this, &simulator, id](const KeyboardSimulator::Address &, QVector<unsigned int>) {
                    return read(simulator, id);
                });
    }
}

// Replaces an area already stored under the same key. The size parameter is answered from
// area.size, not from the length of area.data, so callers set both.
void SimulatedAreas::setArea(int category, int memType, unsigned number, const Area &area)
{
    QMutexLocker lock(&m_mutex);
    m_areas.insert({category, memType, number}, area);
}

void SimulatedAreas::removeArea(int category, int memType, unsigned number)
{
    QMutexLocker lock(&m_mutex);
    m_areas.remove({category, memType, number});
}

bool SimulatedAreas::hasArea(int category, int memType, unsigned number) const
{
    QMutexLocker lock(&m_mutex);
    return m_areas.contains({category, memType, number});
}

SimulatedAreas::Area SimulatedAreas::area(int category, int memType, unsigned number) const
{
    QMutexLocker lock(&m_mutex);
    // An absent key gives a default Area, which can look like a stored empty one; hasArea() tells
    // them apart.
    return m_areas.value({category, memType, number});
}

void SimulatedAreas::setAvailableSize(int category, unsigned size)
{
    QMutexLocker lock(&m_mutex);
    m_available.insert(category, size);
}

void SimulatedAreas::setBulkEnabled(bool enabled)
{
    QMutexLocker lock(&m_mutex);
    m_bulkEnabled = enabled;
}

void SimulatedAreas::setCategoryMemory(int category, unsigned areaSize, unsigned freeSize)
{
    QMutexLocker lock(&m_mutex);
    m_memory.insert(category, {areaSize, freeSize});
}

void SimulatedAreas::setAreaCount(int category, int memType, unsigned count)
{
    QMutexLocker lock(&m_mutex);
    m_counts.insert({category, memType}, count);
}

SimulatedAreas::Key SimulatedAreas::selected(const KeyboardSimulator &simulator) const
{
    auto first = [&simulator](unsigned id) {
        return simulator.parameter(KeyboardSimulator::systemAddress(id)).value(0);
    };
    return {int(first(PsCategory)), int(first(PsMemory)), first(PsNumber)};
}

QVector<unsigned int> SimulatedAreas::read(const KeyboardSimulator &simulator, unsigned id) const
{
    QMutexLocker lock(&m_mutex);
    const Key key = selected(simulator);
    const auto area = m_areas.constFind(key);
    const bool exists = area != m_areas.constEnd();
    switch (id) {
    case Existence:
        return {exists ? 1u : 0u};
    case Size:
        return {exists ? area->size : 0u};
    case Name: {
        // The answer has 16 values whatever the name: one UTF-16 unit each, the rest 0, longer
        // names cut. "Piano" gives five codes and eleven zeros.
        QVector<unsigned int> values(16, 0);
        const QString name = exists ? area->name : QString();
        for (int i = 0; i < name.size() && i < 16; ++i)
            values[i] = name.at(i).unicode();
        return values;
    }
    case AreaSize:
        // Memory figures depend on the category alone, and a category with none set reads 0.
        return {m_memory.value(std::get<0>(key)).first};
    case AvailableSize:
        return {m_available.value(std::get<0>(key), 1u << 20)};
    case BulkEnable:
        return {m_bulkEnabled ? 1u : 0u};
    case FreeSize:
        return {m_memory.value(std::get<0>(key)).second};
    case MaxPsNumber:
        // The count is what setAreaCount() stored; areas added with setArea() do not raise it.
        return {m_counts.value({std::get<0>(key), std::get<1>(key)})};
    default:
        return {0};
    }
}

void SimulatedToneEditor::install(KeyboardSimulator &simulator)
{
    simulator.setWriteHook(PS::SYSTEM, EditorCommand,
                           [this, &simulator](const KeyboardSimulator::Address &,
                                              const QVector<unsigned int> &values) {
                               // An empty write is logged as command 0. Logging comes before the
                               // range test, so commands that get no answer are in the list too.
                               const unsigned command = values.value(0);
                               QMutexLocker lock(&m_mutex);
                               m_commands.append(command);
                               if (command < 4 || command > 6)
                                   return;
                               const auto address = KeyboardSimulator::systemAddress(EditorData);
                               QVector<unsigned int> data = simulator.parameter(address);
                               if (data.isEmpty())
                                   data.resize(1);
                               // Commands 4, 5 and 6 pick m_sizes 0, 1 and 2: user area maximum,
                               // user area used and download area maximum. Elements after the
                               // first are written back as read.
                               data[0] = m_sizes[command - 4];
                               simulator.setParameter(address, data);
                           });
}

void SimulatedToneEditor::setSizes(unsigned userAreaMax, unsigned userAreaUsed,
                                   unsigned downloadAreaMax)
{
    QMutexLocker lock(&m_mutex);
    m_sizes[0] = userAreaMax;
    m_sizes[1] = userAreaUsed;
    m_sizes[2] = downloadAreaMax;
}

QList<unsigned> SimulatedToneEditor::commands() const
{
    QMutexLocker lock(&m_mutex);
    return m_commands;
}

void SimulatedToneEditor::clearCommands()
{
    QMutexLocker lock(&m_mutex);
    m_commands.clear();
}

void SimulatedToneEditor::reportLoaded(KeyboardSimulator &simulator, quint32 crc)
{
    const auto address = KeyboardSimulator::systemAddress(EditorData);
    QVector<unsigned int> data = simulator.parameter(address);
    if (data.size() < 10)
        data.resize(10);
    // The value goes in before the report is sent, so a client that reads the data on hearing the
    // report finds it. A shorter list has first been grown to ten values with zeros.
    data[9] = crc;
    simulator.setParameter(address, data);
    sendEditorCommandReport(simulator, 3);
}

void sendEditorCommandReport(KeyboardSimulator &simulator, unsigned value, int category)
{
    // This function sets no parameter itself, so data that belongs to the report has to be in
    // place before the call, as in reportLoaded().
    IPSEncoder ips(PS::Category(category), PS::Work);
    ips.setParameterID(EditorCommand);
    ips.setData(value);
    QByteArray msg;
    ips.encode(msg);
    simulator.reply(msg);
}

} // namespace nuv::test
