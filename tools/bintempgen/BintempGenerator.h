#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace nuv::tools {

// The initial parameter-set images the tone strategies start from, by file name under
// resources/bintemp: every parameter at its attribute default, then the few values a
// fresh tone needs (silent drum keys, layers off, mono melody, centred splits, the DSP
// values of the algorithm Through).
QMap<QString, QByteArray> bintempImages();

// Writes bintempImages() into `directory`; false when a file could not be written.
bool writeBintempImages(const QString &directory);

} // namespace nuv::tools
