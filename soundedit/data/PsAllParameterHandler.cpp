#include "PsAllParameterHandler.h"

#include "BitPlaceCsvHandler.h"
#include "CSourceGenerator.h"
#include "PsDataContainer.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegExp>

namespace nuv::velk::data {

QSet<PsAllParameterHandler::Parameter> PsAllParameterHandler::s_preferentialParams;

QStringList PsAllParameterHandler::makeAllKeyList(nuv::lodge::sysex::PS::Category category)
{
    const QByteArray bytes = CSourceGenerator::getTemplateData(category);
    const int end = bytes.indexOf('\0');
    const QString text = QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
    const QRegExp pattern(QStringLiteral("\\$\\$([A-Z0-9\\|:_]+)\\$\\$"), Qt::CaseSensitive);
    QStringList keys;
    int position = 0;
    while ((position = pattern.indexIn(text, position)) >= 0) {
        keys << pattern.cap(1);
        ++position;
    }
    return keys;
}

void PsAllParameterHandler::registerPreferentialParam(const Parameter &parameter)
{
    s_preferentialParams.insert(parameter);
}

bool PsAllParameterHandler::isPreferential(const PsDataContainer *container, const QString &key)
{
    return s_preferentialParams.contains(
            qMakePair(container->category(), container->extractPsIdFromKey(key)));
}

QByteArray PsAllParameterHandler::psDataToBinary(const PsDataContainer *container)
{
    QHash<QString, unsigned int> values;
    for (const QString &key : makeAllKeyList(container->category())) {
        PsDataSpecifier specifier;
        container->extractPsInfoFromKey(key, specifier);
        values.insert(key,
                      container->stringToPsValue(container->getData(key), int(specifier.id),
                                                 specifier.block, specifier.index));
    }
    return BitPlaceCsvHandler::psTableToBinary(container->category(), values);
}

void PsAllParameterHandler::assignBinaryToPsData(PsDataContainer *container,
                                                 const QByteArray &image)
{
    if (container->isLocked())
        return;
    --container->m_sendCounter;
    container->clearCompetely(false);
    const auto pairs = BitPlaceCsvHandler::binaryToPsTable(container->category(), image);
    setData(container, pairs, true);
    setData(container, pairs, false);
    ++container->m_sendCounter;
}

void PsAllParameterHandler::setData(PsDataContainer *container,
                                    const QList<QPair<QString, unsigned int>> &values,
                                    bool preferential)
{
    for (const auto &pair : values) {
        if (container->m_uselessKeys.contains(pair.first))
            continue;
        if (isPreferential(container, pair.first) != preferential)
            continue;
        // Placement lines of values that are no parameter of the category carry nothing
        // a container can hold.
        PsDataSpecifier specifier;
        if (!container->extractPsInfoFromKey(pair.first, specifier))
            continue;
        container->setData(
                pair.first,
                container->psValueToString(container->category(), pair.first, pair.second));
    }
}

} // namespace nuv::velk::data
