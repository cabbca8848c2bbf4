#pragma once

#include "PsTypes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

namespace nuv::velk::data {

class PsDataContainer;

// Whole parameter sets at once: the complete key list of a category and the packed image
// of a container.
class PsAllParameterHandler
{
public:
    using Parameter = QPair<nuv::lodge::sysex::PS::Category, unsigned int>;

    static QStringList makeAllKeyList(nuv::lodge::sysex::PS::Category category);
    static void registerPreferentialParam(const Parameter &parameter);
    static QByteArray psDataToBinary(const PsDataContainer *container);
    // A locked container is left unchanged: it would refuse every store after the clear.
    static void assignBinaryToPsData(PsDataContainer *container, const QByteArray &image);
    static void setData(PsDataContainer *container,
                        const QList<QPair<QString, unsigned int>> &values, bool preferential);

    static QSet<Parameter> s_preferentialParams;

private:
    static bool isPreferential(const PsDataContainer *container, const QString &key);
};

} // namespace nuv::velk::data
