#pragma once

#include "PsTypes.h"

namespace nuv::velk::data {

// Bytes of one parameter set of a category in the keyboard's packed layout, from the
// built-in size table.
class PsStructSizeHandler
{
public:
    PsStructSizeHandler() = delete;

    // 0 for a category without a size.
    static quint32 get(nuv::lodge::sysex::PS::Category category);
};

} // namespace nuv::velk::data
