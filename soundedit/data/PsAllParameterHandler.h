#pragma once

#include "CommandResults.h"
#include "PsTypes.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace nuv::velk::data {

class PsDataContainer;

// Whole parameter sets at once: the complete key list of a category, the packed image of
// a container, and transfers of every value to and from the keyboard.
class PsAllParameterHandler
{
public:
    using Parameter = QPair<nuv::lodge::sysex::PS::Category, unsigned int>;
    using ErrorCode = nuv::lodge::comm::CommandErrorCode::T;
    using Extra = QHash<nuv::lodge::comm::BulkDumpEtcParameterId::T, QVariant>;

    // One parameter set of a multi-set bulk send; the container is not owned.
    struct BulkDumpData
    {
        PsDataContainer *container = nullptr;
        nuv::lodge::sysex::PS::MemType memType = nuv::lodge::sysex::PS::Work;
        unsigned int number = 0;
    };

    // In template order, duplicates kept; built once per category.
    static QStringList makeAllKeyList(nuv::lodge::sysex::PS::Category category);
    static void registerPreferentialParam(const Parameter &parameter);
    static QByteArray psDataToBinary(const PsDataContainer *container);
    // A locked container is left unchanged: it would refuse every store after the clear.
    static void assignBinaryToPsData(PsDataContainer *container, const QByteArray &image);
    // An image of a category taken apart into its keys and values: data only, so a worker
    // may make it, and the GUI thread's part of an assignment is the store alone.
    struct ParsedImage;
    static std::shared_ptr<const ParsedImage>
    parseImage(nuv::lodge::sysex::PS::Category category, const QByteArray &image);
    // As assignBinaryToPsData, from an image of the container's category.
    static void assignParsed(PsDataContainer *container, const ParsedImage &parsed);
    static void setData(PsDataContainer *container,
                        const QList<QPair<QString, unsigned int>> &values, bool preferential);

    static void sendAll(PsDataContainer *container);
    static void sendAll(PsDataContainer *container, const QStringList &keys, bool preferential);
    // Bulk sends block until the transfer has ended; a set without an image sends nothing.
    static ErrorCode sendAllByBulkDump(PsDataContainer *container,
                                       nuv::lodge::sysex::PS::MemType memType, unsigned int number,
                                       const Extra &extra = {});
    static ErrorCode sendAllByBulkDump(const QList<BulkDumpData> &sets, const Extra &extra = {});
    // The keys that got no answer; their stored values are left as they were.
    static QStringList receiveAll(PsDataContainer *container,
                                  nuv::lodge::sysex::PS::MemType memType, unsigned int number);
    // Stored texts of list parameters that are no item name, as (key, text).
    static QList<QPair<QString, QString>> checkStringError(PsDataContainer *container);
    // The keyboard's "key,first,last" placement line of every key of the category.
    static QStringList getParameterPlacement(nuv::lodge::sysex::PS::Category category);

    static QSet<Parameter> s_preferentialParams;

private:
    static bool isPreferential(const PsDataContainer *container, const QString &key);
};

} // namespace nuv::velk::data
