#pragma once

#include <QVector>

namespace nuv::lodge::sysex {

// Block indexes that locate a repeated parameter inside its parameter set, outermost
// first; on the wire there are always four of them.
using BlockNumber = QVector<unsigned short>;

namespace PS {

// The values travel to the keyboard as one byte each; they are not contiguous.
enum Category : int {
    SYSTEM = 0,
    SETUP = 1,
    PATCH = 2,
    TONE = 3,
    PIANO = 4,
    MELODY = 5,
    DRUM = 6,
    WYPIANO = 7,
    WYMELODY = 8,
    LAYERTONE = 9,
    VERSATILE = 10,
    DRAWBAR = 11,
    SPLIT = 12,
    INST = 13,
    WAVEPARAM = 14,
    WAVEDATA = 15,
    DSP = 16,
    KEYSCANNER = 17,
    SCALETUNE = 18,
    STRETCHTUNE = 19,
    EXTTBL = 20,
    TABLE = 21,
    TONESTRETCHTUNE = 22,
    SMF = 33,
    ARPEGGIODIR = 34,
    PHRASEDIR = 35,
    SONGDIR = 36,
    LCDCONTROLLER = 40,
    SPEC = 42,
    RESONATOR = 48,
    ARTICULATIONLFO = 49,
    TONESETTING = 50,
    DEVELOPMENT = 64,
    NO_CATEGORY = 65
};

enum MemType : int {
    Special = -1,
    Preset = 0,
    User = 1,
    Preset2 = 2,
    Work = 3,
    Dwl = 4,
    NoMemType = 5
};

constexpr int MemTypeCount = 5;

// True for the 33 named category values.
constexpr bool isNamedCategory(int value)
{
    return (value >= SYSTEM && value <= TONESTRETCHTUNE) || (value >= SMF && value <= SONGDIR)
            || value == LCDCONTROLLER || value == SPEC
            || (value >= RESONATOR && value <= TONESETTING) || value == DEVELOPMENT;
}

} // namespace PS
} // namespace nuv::lodge::sysex
