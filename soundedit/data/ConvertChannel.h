#pragma once

#include <QtGlobal>

namespace nuv::velk::data {

// Which channel of a wave file becomes a wave. The mix adds both 16-bit samples in
// 32 bits and shifts right arithmetically by one.
enum ConvertChannel : qint32 { ConvertLeft = 0, ConvertRight = 1, ConvertMix = 2 };

} // namespace nuv::velk::data
