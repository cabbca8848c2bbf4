#include "CSourceGenerator.h"

#include "PsUtility.h"

#include <QFile>

namespace nuv::velk::data {

QByteArray CSourceGenerator::getTemplateData(nuv::lodge::sysex::PS::Category category)
{
    if (!nuv::lodge::sysex::PS::isNamedCategory(category))
        return QByteArray();
    QFile file(
            QStringLiteral(":/tmpl/ps_%1.c.tmpl")
                    .arg(nuv::lodge::sysex::PS::PsUtility::categoryInfo(category).name.toLower()));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace nuv::velk::data
