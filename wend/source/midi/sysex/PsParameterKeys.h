#pragma once

#include "PsTypes.h"

#include <cstddef>

namespace nuv::lodge::sysex::PS::keys {

// The parameter keys of one category: `byId[id]` is the key of an id or null for an id
// without one; `ids` lists the keyed ids in the order the catalogue hands them out.
struct CategoryKeys
{
    const char *const *byId = nullptr;
    std::size_t idCount = 0;
    const unsigned int *ids = nullptr;
    std::size_t keyCount = 0;
};

// Empty for a value that names no category.
CategoryKeys categoryKeys(Category category);

} // namespace nuv::lodge::sysex::PS::keys
