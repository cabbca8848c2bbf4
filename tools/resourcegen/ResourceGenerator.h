#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace nuv::tools {

// The built-in resources that are ours to make: empty-data templates, preset name
// lists and keyboard display images, all stand-ins, plus the resource file that lists
// them. Keys are paths relative to the resources folder.
QMap<QString, QByteArray> generatedResources();

} // namespace nuv::tools
