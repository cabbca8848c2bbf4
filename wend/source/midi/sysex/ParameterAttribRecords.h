#pragma once

#include "ParameterAttrib.h"

// Builders for the attribute tables, kept constexpr so that every table is constant data.
namespace nuv::lodge::sysex::PS::records {

constexpr BlockDimensions blocks(unsigned short outer)
{
    return BlockDimensions {1, {outer, 0, 0}};
}

constexpr BlockDimensions blocks(unsigned short outer, unsigned short middle)
{
    return BlockDimensions {2, {outer, middle, 0}};
}

constexpr BlockDimensions blocks(unsigned short outer, unsigned short middle, unsigned short inner)
{
    return BlockDimensions {3, {outer, middle, inner}};
}

constexpr ParameterAttrib record(unsigned short elementCount, unsigned short bitWidth,
                                 unsigned int minimum, unsigned int maximum,
                                 unsigned int defaultValue, unsigned int displayOffset,
                                 BlockDimensions blockDimensions = BlockDimensions {})
{
    return ParameterAttrib {elementCount, bitWidth,      minimum,        maximum,
                            defaultValue, displayOffset, blockDimensions};
}

// The record of every id without a key; its width of 0 marks it.
inline constexpr ParameterAttrib unkeyed = record(1, 0, 0, 1, 0, 0);

} // namespace nuv::lodge::sysex::PS::records
