#pragma once

#include "PsTypes.h"

namespace nuv::velk::data {

// Byte size of one packed parameter set per category, from ":/AllPsStructSizes.txt".
class PsStructSizeHandler
{
public:
    static quint32 get(nuv::lodge::sysex::PS::Category category);
};

} // namespace nuv::velk::data
