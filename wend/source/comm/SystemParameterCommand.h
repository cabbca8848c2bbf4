#pragma once

#include "IndividualParameterCommand.h"
#include "IndividualParameterMessage.h"
#include "PsTypes.h"

#include <QList>

namespace nuv::lodge::data {
struct KeyboardDataCategoryInfo;
} // namespace nuv::lodge::data

namespace nuv::lodge::comm {

// Base of every command that talks to the keyboard's SYSTEM parameters: the area
// selection registers, existence, size and name of the selected area, model name and
// firmware revision. The selection lives on the keyboard until the next write.
class SystemParameterCommand : public IndividualParameterCommand
{
    Q_OBJECT

public:
    enum SystemId : unsigned short {
        ModelNameId = 0,
        RevisionId = 2,
        PsCategoryId = 167,
        PsMemoryId = 168,
        PsNumberId = 169,
        CurrentPsExistenceId = 175,
        CurrentPsSizeId = 176,
        CurrentPsNameId = 177,
        AreaSizeId = 179,
        FreeSizeId = 181,
        MaxPsNumberId = 182,
        BulkSessionEnableId = 183
    };

    SystemParameterCommand(midi::DeviceHandler *handler, QObject *parent);

    void sendSystemParameter(unsigned short id, unsigned int value);
    void sendCategory(sysex::PS::Category category);
    void sendMemType(sysex::PS::MemType memType);
    void sendNumber(unsigned int number);
    // Empty, the request not sent, once the command is canceled (see stopAtCancel()).
    QVector<unsigned int> request(unsigned int dataLength, unsigned int id, unsigned int dataIndex);
    QString requestName(bool *ok);
    QList<unsigned int> getBlockSize(sysex::PS::Category category, unsigned int number,
                                     sysex::PS::MemType memType);
    // Empty when the keyboard counts more areas than userAreaLimit.
    QList<unsigned int> getBlockSizes(sysex::PS::Category category);
    // The current model's area-table row of a category; a row of zeros without a model or
    // row. Safe on the communication thread: it makes no data category.
    static data::KeyboardDataCategoryInfo modelRow(sysex::PS::Category category);
    // The most user areas a category has by this program's figures: the catalogue's and
    // the current model's.
    static int userAreaLimit(sysex::PS::Category category);
    // Reads the existence of the area selected last; the arguments are not sent.
    QVector<unsigned int> checkDataExistence(sysex::PS::MemType memType,
                                             sysex::PS::Category category, int number);
    QString getModelName();
    unsigned int getModelRevision();

    // Every revision read asks for the parameter's full element count, so that every
    // path gives the same number for one keyboard.
    static unsigned short revisionValueCount();
    // The revision as a decimal number; 0 when the text is not one.
    static unsigned int revisionFromValues(const QVector<unsigned int> &values);

protected:
    // Called by request() in place of the request once the command is canceled, so that
    // a run of requests ends at the first one after the cancel. Finishes the command.
    virtual void stopAtCancel();

private:
    sysex::IPREncoder m_requestEncoder;
    sysex::IPSEncoder m_writeEncoder;
};

} // namespace nuv::lodge::comm
