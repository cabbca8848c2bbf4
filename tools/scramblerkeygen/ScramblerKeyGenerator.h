#pragma once

#include <QByteArray>

namespace nuv::tools {

// The C++ source of the scrambler's key table (soundedit/data/ScramblerKeyTable.cpp),
// derived from a fixed seed text.
QByteArray scramblerKeyTableSource();

} // namespace nuv::tools
