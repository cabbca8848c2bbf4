/*
 * Implements short queries to the connected keyboard, run as commands. In each class mainProcess()
 * checks the connection, selects what to ask about where that is needed, stores the answers in
 * members and calls finish(); result() then packs those members into a QVariant, so it means
 * something only after mainProcess() has run. Selections go out before the requests that depend on
 * them. The area and category-memory results carry an error code beside their values, while the
 * name, revision and size-list results are plain values.
 */
#include "KeyboardQueryCommands.h"

#include <limits>

namespace nuv::lodge::comm {

using namespace sysex::PS;

ModelNameCommand::ModelNameCommand(midi::DeviceHandler *handler, QObject *parent)
    : SystemParameterCommand(handler, parent)
{ }

void ModelNameCommand::mainProcess()
{
    if (!checkMidiDeviceConnection())
        return;
    m_name = getModelName();
    finish();
}

QVariant ModelNameCommand::result()
{
    return m_name;
}

ModelRevisionCommand::ModelRevisionCommand(midi::DeviceHandler *handler, QObject *parent)
    : SystemParameterCommand(handler, parent)
{ }

void ModelRevisionCommand::mainProcess()
{
    if (!checkMidiDeviceConnection())
        return;
    m_revision = getModelRevision();
    finish();
}

QVariant ModelRevisionCommand::result()
{
    return m_revision;
}

AreaDataCommand::AreaDataCommand(midi::DeviceHandler *handler, Category category,
                                 unsigned int number, MemType memType, QObject *parent)
    : SystemParameterCommand(handler, parent)
    , m_category(category)
    , m_number(number)
    , m_memType(memType)
{ }

void AreaDataCommand::mainProcess()
{
    if (!checkMidiDeviceConnection())
        return;
    // The name and size requests further down name no area themselves, so this selection has to be
    // sent before them.
    sendMemType(m_memType);
    sendCategory(m_category);
    sendNumber(m_number);
    auto fail = [this] {
        setErrorCode(1);
        finish();
    };
    const QVector<unsigned int> existence = checkDataExistence(m_memType, m_category, m_number);
    // One area was asked about, so exactly one value must come back; any other count is a failed
    // read.
    if (existence.size() != 1)
        return fail();
    m_exists = existence.first() != 0;
    if (!m_exists) {
        // An empty area is a successful answer: the code is 0, and the name and size keep their
        // defaults.
        setErrorCode(0);
        return finish();
    }
    bool answered = false;
    m_name = requestName(&answered);
    if (!answered)
        return fail();
    const QVector<unsigned int> size = request(0, CurrentPsSizeId, 0);
    if (size.size() != 1)
        return fail();
    m_size = static_cast<int>(size.first());
    setErrorCode(0);
    finish();
}

QVariant AreaDataCommand::result()
{
    // Values read before a failure are still returned. If the name arrives but the size does not,
    // exists is true and size is 0 beside error code 1, so look at errorCode first.
    AreaData data;
    data.errorCode = static_cast<CommandErrorCode::T>(errorCode());
    data.category = m_category;
    data.number = m_number;
    data.exists = m_exists;
    data.name = m_name;
    data.size = m_size;
    return QVariant::fromValue(data);
}

CategoryMemoryCommand::CategoryMemoryCommand(midi::DeviceHandler *handler,
                                             const CategoryMemoryCommandInfo &info, QObject *parent)
    : SystemParameterCommand(handler, parent)
    , m_category(info.category)
{
    setStartInfo(QVariant::fromValue(info));
}

void CategoryMemoryCommand::mainProcess()
{
    if (!checkMidiDeviceConnection()) {
        m_memoryResult.errorCode = CommandErrorCode::CommunicationError;
        return;
    }
    // Failure is preset, so the early return on a missing total already reports it; only
    // getEtcCategorySize() turns it into NoError.
    m_memoryResult.errorCode = CommandErrorCode::CommunicationError;
    m_memoryResult.usedSize = 0;
    m_memoryResult.totalSize = 0;
    m_memoryResult.category = m_category;
    sendMemType(User);
    sendCategory(m_category);
    const QVector<unsigned int> total = request(0, AreaSizeId, 0);
    if (total.isEmpty())
        return finish();
    m_memoryResult.totalSize = static_cast<int>(total.first());
    getEtcCategorySize();
    finish();
}

void CategoryMemoryCommand::getEtcCategorySize()
{
    const QVector<unsigned int> free = request(0, FreeSizeId, 0);
    if (free.isEmpty()) {
        m_memoryResult.usedSize = 0;
        m_memoryResult.errorCode = CommandErrorCode::CommunicationError;
        return;
    }
    // Used memory is derived, not asked for: a total of 1000 with 300 free gives 700. The total
    // must therefore be stored before this method is called.
    m_memoryResult.usedSize = m_memoryResult.totalSize - static_cast<int>(free.first());
    m_memoryResult.errorCode = CommandErrorCode::NoError;
}

QVariant CategoryMemoryCommand::result()
{
    return QVariant::fromValue(m_memoryResult);
}

DataSizesGetCommand::DataSizesGetCommand(midi::DeviceHandler *handler, Category category,
                                         unsigned int firstNumber, unsigned int lastNumber,
                                         QObject *parent)
    : SystemParameterCommand(handler, parent)
    , m_category(category)
    , m_firstNumber(firstNumber)
    , m_lastNumber(lastNumber)
{ }

void DataSizesGetCommand::mainProcess()
{
    if (!checkMidiDeviceConnection())
        return;
    sendMemType(User);
    sendCategory(m_category);
    // Both ends are included, so 0 to 3 gives four sizes. For the empty range the loop is skipped,
    // and finish() still runs with an empty list.
    if (m_lastNumber != std::numeric_limits<unsigned int>::max()) {
        // A 64-bit counter, so the loop cannot wrap round.
        for (quint64 n = m_firstNumber; n <= m_lastNumber; ++n) {
            sendNumber(static_cast<unsigned int>(n));
            const QVector<unsigned int> size = request(0, CurrentPsSizeId, 0);
            if (size.isEmpty()) {
                // One missing answer discards the sizes already read, so a partial list is never
                // returned as if it were complete.
                m_sizes.clear();
                break;
            }
            m_sizes.append(size.first());
        }
    }
    finish();
}

QVariant DataSizesGetCommand::result()
{
    return QVariant::fromValue(m_sizes);
}

} // namespace nuv::lodge::comm
