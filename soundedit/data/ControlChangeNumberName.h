#pragma once

#include <QList>
#include <QStringList>

namespace nuv::velk::data {

// "CC<number>:<name>" labels of the MIDI control changes for controller-target lists.
class ControlChangeNumberName
{
public:
    enum NumberNameType {
        TwoDigits = 1, // 0 to 97
        ThreeDigits = 2, // 0 to 101
    };

    // Any other type gives an empty list.
    static QStringList get(NumberNameType type);
};

// The patch part parameters that the mixer part and patch zone pages mirror.
class PatchMixerLinedList
{
public:
    static QList<unsigned int> get();
};

} // namespace nuv::velk::data
