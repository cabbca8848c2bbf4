#pragma once

#include <QString>
#include <QStringList>

namespace nuv::tools {

// Writes the parameter-set key templates and bit-placement tables of every category, and
// the resource files that list them, under `resourceDir`. Returns notes on every stated
// figure the layout could not meet (empty when all hold).
QStringList generatePsData(const QString &resourceDir);

// The relative paths (under the resource folder) that generatePsData writes.
QStringList generatedPsDataFiles();

} // namespace nuv::tools
