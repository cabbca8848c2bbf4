#pragma once

// Outcome codes and the records that commands hand their callers inside QVariant.
// Every record is declared to the meta-type system under its qualified name, so it
// registers itself the first time it is wrapped into or taken out of a QVariant.

#include "PsTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace nuv::lodge::comm {

// Values are compared and switched on throughout the system: never renumber.
struct CommandErrorCode
{
    enum T : int {
        NoError = 0,
        CommunicationError = 1,
        MemoryFull = 2,
        FileFormatError = 3,
        RetryExhausted = 4,
        Canceled = 5,
        FileReadError = 6,
        FileWriteError = 7,
        PianoDataDifferent = 8,
        PhraseConvertError = 9,
        FileTooLarge = 10,
        OtherFileError = 11,
        BulkDumpDisabled = 12,
        // A record that reaches its receiver unfilled is told apart from a success.
        NotExecuted = 13
    };
};

// Existence, name and size of one keyboard area. The query fills every field before
// it reports.
struct AreaData
{
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;
    unsigned number = 0;
    bool exists = false;
    QString name;
    int size = 0;

    bool operator==(const AreaData &o) const
    {
        return errorCode == o.errorCode && category == o.category && number == o.number
                && exists == o.exists && name == o.name && size == o.size;
    }
    bool operator!=(const AreaData &o) const { return !(*this == o); }
};

struct CategoryMemoryCommandInfo
{
    sysex::PS::Category category = sysex::PS::SYSTEM;
    int areaCount = 0;

    bool operator==(const CategoryMemoryCommandInfo &o) const
    {
        return category == o.category && areaCount == o.areaCount;
    }
    bool operator!=(const CategoryMemoryCommandInfo &o) const { return !(*this == o); }
};

struct CategoryMemoryCommandResult
{
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    int usedSize = 0;
    int totalSize = 0;
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;

    bool operator==(const CategoryMemoryCommandResult &o) const
    {
        return errorCode == o.errorCode && usedSize == o.usedSize && totalSize == o.totalSize
                && category == o.category;
    }
    bool operator!=(const CategoryMemoryCommandResult &o) const { return !(*this == o); }
};

struct BulkSendCommandInfo
{
    QString title;
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;
    unsigned number = 0;

    bool operator==(const BulkSendCommandInfo &o) const
    {
        return title == o.title && category == o.category && number == o.number;
    }
    bool operator!=(const BulkSendCommandInfo &o) const { return !(*this == o); }
};

struct BulkSendCommandResult
{
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;
    sysex::PS::MemType memType = sysex::PS::NoMemType;
    unsigned number = 0;

    bool operator==(const BulkSendCommandResult &o) const
    {
        return errorCode == o.errorCode && category == o.category && memType == o.memType
                && number == o.number;
    }
    bool operator!=(const BulkSendCommandResult &o) const { return !(*this == o); }
};

// One area of a bulk transfer as callers name it. Field order is part of the
// interface. An entry with no category is skipped; empty data leaves the area out of
// a send and is the normal case in receive requests.
struct BulkDumpData
{
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;
    sysex::PS::MemType memType = sysex::PS::NoMemType;
    quint32 number = 0;
    QByteArray data;

    bool operator==(const BulkDumpData &o) const
    {
        return category == o.category && memType == o.memType && number == o.number
                && data == o.data;
    }
    bool operator!=(const BulkDumpData &o) const { return !(*this == o); }
};

struct BulkReceiveCommandResult
{
    bool succeeded = false;
    sysex::PS::Category category = sysex::PS::NO_CATEGORY;
    sysex::PS::MemType memType = sysex::PS::NoMemType;
    unsigned number = 0;
    QByteArray data;
    QString name;
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    QList<BulkDumpData> appendixList;

    bool operator==(const BulkReceiveCommandResult &o) const
    {
        return succeeded == o.succeeded && category == o.category && memType == o.memType
                && number == o.number && data == o.data && name == o.name
                && errorCode == o.errorCode && appendixList == o.appendixList;
    }
    bool operator!=(const BulkReceiveCommandResult &o) const { return !(*this == o); }
};

// Keys of the optional extra settings of a bulk send; a missing key reads as an
// invalid QVariant (false, 0).
struct BulkDumpEtcParameterId
{
    enum T : int {
        ZoneRewrite = 0,
        ZoneRewriteByMemory = 1,
        ZoneMemoryAddress = 2,
        ZoneNumber = 3
    };
};

using BulkDumpEtcParameters = QHash<BulkDumpEtcParameterId::T, QVariant>;

// What the caller expects the keyboard area to hold; the command reads the same three
// values before the session and refuses when they differ.
struct UserDataCompareInfo
{
    bool enabled = false;
    bool exists = false;
    QString name;
    int size = 0;

    bool operator==(const UserDataCompareInfo &o) const
    {
        return enabled == o.enabled && exists == o.exists && name == o.name && size == o.size;
    }
    bool operator!=(const UserDataCompareInfo &o) const { return !(*this == o); }
};

// Result of the file copy, card copy and audio export commands.
struct FileCopyCommandResult
{
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    QString sourcePath;
    QString destinationPath;

    bool operator==(const FileCopyCommandResult &o) const
    {
        return errorCode == o.errorCode && sourcePath == o.sourcePath
                && destinationPath == o.destinationPath;
    }
    bool operator!=(const FileCopyCommandResult &o) const { return !(*this == o); }
};

// The file named is the MIDI file for a conversion error, the phrase file for a
// save error; empty on success.
struct PhraseConvertCommandResult
{
    CommandErrorCode::T errorCode = CommandErrorCode::NotExecuted;
    QString fileName;

    bool operator==(const PhraseConvertCommandResult &o) const
    {
        return errorCode == o.errorCode && fileName == o.fileName;
    }
    bool operator!=(const PhraseConvertCommandResult &o) const { return !(*this == o); }
};

} // namespace nuv::lodge::comm

Q_DECLARE_METATYPE(nuv::lodge::comm::AreaData)
Q_DECLARE_METATYPE(nuv::lodge::comm::CategoryMemoryCommandInfo)
Q_DECLARE_METATYPE(nuv::lodge::comm::CategoryMemoryCommandResult)
Q_DECLARE_METATYPE(nuv::lodge::comm::BulkSendCommandInfo)
Q_DECLARE_METATYPE(nuv::lodge::comm::BulkSendCommandResult)
Q_DECLARE_METATYPE(nuv::lodge::comm::BulkDumpData)
Q_DECLARE_METATYPE(nuv::lodge::comm::BulkReceiveCommandResult)
Q_DECLARE_METATYPE(nuv::lodge::comm::UserDataCompareInfo)
Q_DECLARE_METATYPE(nuv::lodge::comm::FileCopyCommandResult)
Q_DECLARE_METATYPE(nuv::lodge::comm::PhraseConvertCommandResult)
