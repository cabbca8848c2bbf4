#pragma once

#include "CommandResults.h"
#include "SystemParameterCommand.h"

#include <QList>

namespace nuv::lodge::comm {

class ModelNameCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    ModelNameCommand(midi::DeviceHandler *handler, QObject *parent);

    void mainProcess() override;
    QVariant result() override;

private:
    QString m_name;
};

// The firmware revision as a number (revisionFromValues()); 0 when no answer came.
class ModelRevisionCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    ModelRevisionCommand(midi::DeviceHandler *handler, QObject *parent);

    void mainProcess() override;
    QVariant result() override;

private:
    unsigned int m_revision = 0;
};

// Whether one area holds data, with its name and size.
class AreaDataCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    AreaDataCommand(midi::DeviceHandler *handler, sysex::PS::Category category, unsigned int number,
                    sysex::PS::MemType memType, QObject *parent);

    void mainProcess() override;
    QVariant result() override;

private:
    sysex::PS::Category m_category;
    unsigned int m_number;
    sysex::PS::MemType m_memType;
    bool m_exists = false;
    QString m_name;
    int m_size = 0;
};

// Memory used and available for one category's user areas.
class CategoryMemoryCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    CategoryMemoryCommand(midi::DeviceHandler *handler, const CategoryMemoryCommandInfo &info,
                          QObject *parent);

    void mainProcess() override;
    QVariant result() override;

private:
    void getEtcCategorySize();

    sysex::PS::Category m_category;
    CategoryMemoryCommandResult m_memoryResult;
};

// The data size of every user area from the first to the last number.
class DataSizesGetCommand : public SystemParameterCommand
{
    Q_OBJECT

public:
    // A category without user areas has the last number -1, which as an unsigned
    // bound (UINT_MAX) is taken as an empty range.
    DataSizesGetCommand(midi::DeviceHandler *handler, sysex::PS::Category category,
                        unsigned int firstNumber, unsigned int lastNumber, QObject *parent);

    void mainProcess() override;
    QVariant result() override;

private:
    sysex::PS::Category m_category;
    unsigned int m_firstNumber;
    unsigned int m_lastNumber;
    QList<unsigned> m_sizes;
};

} // namespace nuv::lodge::comm
