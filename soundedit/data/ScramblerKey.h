#pragma once

#include <cstddef>

namespace nuv::velk::data::scrambler {

// Key material of the wave-sample scrambler, one set for every writer and reader of
// user tone files. The table is made by tools/scramblerkeygen.
constexpr unsigned long KeyIndex = 37;
constexpr unsigned int KeyValue = 0x5A17C3E9u;

constexpr std::size_t KeyTableSize = 64;
extern const unsigned char KeyTable[KeyTableSize][16];

} // namespace nuv::velk::data::scrambler
