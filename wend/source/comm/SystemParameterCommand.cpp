/*
 * Reads and writes SYSTEM parameters through two encoders that are reused for every message.
 * Details of a stored area are reached in two steps: writes select category, memory type and
 * number, then a read answers for whatever is selected. The order therefore matters, and a
 * selection made in between would change what the next read describes. Failed and canceled reads
 * both come back as an empty vector, which the callers pass on as an empty or zero result.
 */
#include "SystemParameterCommand.h"

#include "DataCategory.h"
#include "KeyboardInfo.h"
#include "ParameterAttrib.h"
#include "PsUtility.h"

namespace nuv::lodge::comm {

using namespace sysex::PS;

SystemParameterCommand::SystemParameterCommand(midi::DeviceHandler *handler, QObject *parent)
    : IndividualParameterCommand(handler, parent)
    , m_requestEncoder(SYSTEM, Work)
    , m_writeEncoder(SYSTEM, Work)
{
    // The fields that stay the same for every message are set once here; request() and
    // sendSystemParameter() fill in only what varies.
    m_requestEncoder.setParameterSetNumber(0);
    m_requestEncoder.setBlockNumbers(0, 0, 0, 0);
    m_writeEncoder.setBlockNumber(sysex::BlockNumber());
    m_writeEncoder.setDataIndex(0);
    m_writeEncoder.setParameterSetNumber(0);
}

void SystemParameterCommand::sendSystemParameter(unsigned short id, unsigned int value)
{
    m_writeEncoder.setParameterID(id);
    m_writeEncoder.setData(value);
    send(m_writeEncoder);
}

void SystemParameterCommand::sendCategory(Category category)
{
    sendSystemParameter(PsCategoryId, static_cast<unsigned int>(category));
}

void SystemParameterCommand::sendMemType(MemType memType)
{
    sendSystemParameter(PsMemoryId, static_cast<unsigned int>(memType));
}

void SystemParameterCommand::sendNumber(unsigned int number)
{
    sendSystemParameter(PsNumberId, number);
}

// The length is the number of values wanted less one: 0 asks for a single value, 7 for eight.
QVector<unsigned int> SystemParameterCommand::request(unsigned int dataLength, unsigned int id,
                                                      unsigned int dataIndex)
{
    // A quit waits for the running command: it must not wait for every request left.
    if (isCanceledFlagSet()) {
        // Virtual, so a derived command can end in its own way; the empty return then makes loops
        // such as the one in getBlockSizes() stop too.
        stopAtCancel();
        return {};
    }
    m_requestEncoder.setDataLength(static_cast<unsigned short>(dataLength));
    m_requestEncoder.setParameterID(static_cast<unsigned short>(id));
    m_requestEncoder.setDataIndexNumber(static_cast<unsigned short>(dataIndex));
    return IndividualParameterCommand::request(m_requestEncoder);
}

void SystemParameterCommand::stopAtCancel()
{
    finish();
}

QString SystemParameterCommand::requestName(bool *ok)
{
    if (ok)
        *ok = false;
    // The name is read in two halves, elements 0 to 7 and 8 to 15. A half of any other size gives
    // up the whole name, and ok stays false, which tells a failed read from a blank name.
    const QVector<unsigned int> first = request(7, CurrentPsNameId, 0);
    if (first.size() != 8)
        return {};
    const QVector<unsigned int> second = request(7, CurrentPsNameId, 8);
    if (second.size() != 8)
        return {};
    if (ok)
        *ok = true;
    return vectorToString(first + second);
}

QList<unsigned int> SystemParameterCommand::getBlockSize(Category category, unsigned int number,
                                                         MemType memType)
{
    // All three selections must go out before the read, which carries no area of its own.
    sendCategory(category);
    sendMemType(memType);
    sendNumber(number);
    const QVector<unsigned int> values = request(0, CurrentPsSizeId, 0);
    if (values.isEmpty())
        return {};
    return {values.first()};
}

data::KeyboardDataCategoryInfo SystemParameterCommand::modelRow(Category category)
{
    const data::KeyboardInfo *model = data::KeyboardInfo::sm_nowKeyboard;
    if (model) {
        for (const data::KeyboardDataCategoryInfo &row : model->dataCategoryInfoList()) {
            // The first matching row is returned as a copy, so the caller holds nothing of the
            // model's list.
            if (row.category && row.category->psCategory() == category)
                return row;
        }
    }
    return {};
}

int SystemParameterCommand::userAreaLimit(Category category)
{
    // The larger figure wins: 10 in the catalogue and 20 in the model give 20. Without a model the
    // row counts 0 and the catalogue decides; the result is not below 0.
    const int limit = PsUtility::categoryInfo(category, false).areaCount[User];
    return qMax(qMax(limit, modelRow(category).areaCount), 0);
}

QList<unsigned int> SystemParameterCommand::getBlockSizes(Category category)
{
    sendNumber(0);
    sendCategory(category);
    sendMemType(User);
    const QVector<unsigned int> count = request(0, MaxPsNumberId, 0);
    // A count beyond the model's own areas is no answer; it would bound nothing.
    if (count.isEmpty() || count.first() > unsigned(userAreaLimit(category)))
        return {};
    QList<unsigned int> sizes;
    // Category and memory type stay selected, so only the number changes: a count of 3 asks for
    // areas 0, 1 and 2, and leaves 2 selected.
    for (unsigned int i = 0; i < count.first(); ++i) {
        sendNumber(i);
        const QVector<unsigned int> size = request(0, CurrentPsSizeId, 0);
        // One missing size drops the list, because a position in it stands for the area number. An
        // empty list is also the answer for a count of 0.
        if (size.isEmpty())
            return {};
        sizes.append(size.first());
    }
    return sizes;
}

QVector<unsigned int> SystemParameterCommand::checkDataExistence(MemType, Category, int)
{
    return request(0, CurrentPsExistenceId, 0);
}

QString SystemParameterCommand::getModelName()
{
    return vectorToString(request(7, ModelNameId, 0));
}

unsigned short SystemParameterCommand::revisionValueCount()
{
    // At least 1, so that the subtraction in getModelRevision() cannot wrap below zero.
    const unsigned short count = PsGetParameterAttrib(SYSTEM, RevisionId).elementCount;
    return count > 0 ? count : 1;
}

unsigned int SystemParameterCommand::revisionFromValues(const QVector<unsigned int> &values)
{
    // The values are characters of a text, not a number in themselves: "103" gives 103, while
    // "1.03" does not parse and gives 0.
    bool ok = false;
    const unsigned int revision = vectorToString(values).toUInt(&ok, 10);
    return ok ? revision : 0;
}

unsigned int SystemParameterCommand::getModelRevision()
{
    // The count becomes a length by taking one off: four elements are asked for as 3. A failed
    // read ends as revision 0.
    return revisionFromValues(request(revisionValueCount() - 1u, RevisionId, 0));
}

} // namespace nuv::lodge::comm
