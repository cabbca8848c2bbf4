#pragma once

#include "PsTypes.h"

namespace nuv::lodge::sysex::PS {

// Block counts per nesting level, outermost first (at most three levels). Held inline
// so that the attribute tables are constant-initialised data, complete before main.
struct BlockDimensions
{
    static constexpr int MaxLevels = 3;

    unsigned short count = 0;
    unsigned short dims[MaxLevels] = {0, 0, 0};

    constexpr int size() const { return count; }
    constexpr bool isEmpty() const { return count == 0; }
    constexpr unsigned short at(int level) const { return dims[level]; }
    constexpr unsigned short operator[](int level) const { return dims[level]; }
    constexpr const unsigned short *begin() const { return dims; }
    constexpr const unsigned short *end() const { return dims + count; }

    BlockNumber toVector() const { return BlockNumber(begin(), end()); }
    operator BlockNumber() const { return toVector(); }
};

struct ParameterAttrib
{
    unsigned short elementCount = 0;
    unsigned short bitWidth = 0;
    unsigned int minimum = 0;
    unsigned int maximum = 0;
    unsigned int defaultValue = 0;
    unsigned int displayOffset = 0;
    BlockDimensions blockDimensions;
};

} // namespace nuv::lodge::sysex::PS

// The attribute table of every category, indexed by parameter id.
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSystemParameterAttribTable[208];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSetupParameterAttribTable[32];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsPatchParameterAttribTable[854];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsToneParameterAttribTable[107];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsPianoParameterAttribTable[30];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsMelodyParameterAttribTable[28];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsDrumParameterAttribTable[55];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsWYPianoParameterAttribTable[34];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsWYMelodyParameterAttribTable[33];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsLayerToneParameterAttribTable[69];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsVersatileParameterAttribTable[33];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsDrawbarParameterAttribTable[12];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSplitParameterAttribTable[49];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsInstParameterAttribTable[31];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsWaveParamParameterAttribTable[21];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsWaveDataParameterAttribTable[2];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsDspParameterAttribTable[5];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsKeyscannerParameterAttribTable[28];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsScaleTuneParameterAttribTable[2];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsStretchTuneParameterAttribTable[1];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsExtTblParameterAttribTable[1];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsTableParameterAttribTable[1];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsToneStretchTuneParameterAttribTable[1];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSMFParameterAttribTable[3];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsArpeggioDirParameterAttribTable[3];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsPhraseDirParameterAttribTable[3];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSongDirParameterAttribTable[3];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsLcdControllerParameterAttribTable[2];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsSpecParameterAttribTable[82];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsResonatorParameterAttribTable[21];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsArticulationLfoParameterAttribTable[6];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsToneSettingParameterAttribTable[14];
extern const nuv::lodge::sysex::PS::ParameterAttrib PsDevelopmentParameterAttribTable[2];

// The record of a parameter: for a named category the record at `id` of its table (the
// placeholder record for an id past the table, since the id may come from the keyboard),
// for any other category value the shared all-zero record.
const nuv::lodge::sysex::PS::ParameterAttrib &PsGetParameterAttrib(int category, unsigned int id);

// The number of records in a category's table; 0 for a category without one.
unsigned int PsParameterAttribTableLength(int category);
