// Stand-in for the attribute tables until their values land: every record is the
// placeholder record. Remove this file when PsParameterAttribTables.cpp arrives.
#include "ParameterAttrib.h"

using nuv::lodge::sysex::PS::ParameterAttrib;

namespace {
// Element count 1, width 0, limits 0 to 1, default 0, display offset 0 and no block levels, the
// same fields as records::unkeyed. Being constexpr, it lets the arrays below be
// constant-initialised, so they are complete before main whatever the order of the translation
// units.
constexpr ParameterAttrib P{1, 0, 0, 1, 0, 0, {}};
}

// P is written out for each id because an entry left out would be built from the member defaults
// instead, with element count 0 and maximum 0 where P has 1 and 1. The earlier extern declaration
// in ParameterAttrib.h gives the array external linkage, which a const object at namespace scope
// would otherwise lack.
const ParameterAttrib PsSystemParameterAttribTable[208] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
// Valid ids run from 0 to 31. The bound has to equal the one in the header, since two different
// bounds for one array do not compile.
const ParameterAttrib PsSetupParameterAttribTable[32] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
// Valid ids run from 0 to 853. An id travels as 14 bits in a message and can be as high as 16383,
// so an id from outside must be compared with the length before it is used as an index here.
const ParameterAttrib PsPatchParameterAttribTable[854] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
// A new parameter at the end needs a higher bound both here and in the header, plus one more
// entry; raising the bounds alone would add a record with element count 0.
const ParameterAttrib PsToneParameterAttribTable[107] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsPianoParameterAttribTable[30] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsMelodyParameterAttribTable[28] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsDrumParameterAttribTable[55] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsWYPianoParameterAttribTable[34] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsWYMelodyParameterAttribTable[33] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
// Position is the only link between an entry and its id. The first entry is id 0, so the record of
// id 20 is the twenty-first in the list.
const ParameterAttrib PsLayerToneParameterAttribTable[69] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsVersatileParameterAttribTable[33] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsDrawbarParameterAttribTable[12] = {P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsSplitParameterAttribTable[49] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsInstParameterAttribTable[31] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsWaveParamParameterAttribTable[21] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsWaveDataParameterAttribTable[2] = {P, P};
const ParameterAttrib PsDspParameterAttribTable[5] = {P, P, P, P, P};
const ParameterAttrib PsKeyscannerParameterAttribTable[28] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsScaleTuneParameterAttribTable[2] = {P, P};
// A table of one record stays an array, so code that deduces the length from the array type, as
// span in ParameterAttrib.cpp does, gets 1 and only id 0 is in range.
const ParameterAttrib PsStretchTuneParameterAttribTable[1] = {P};
const ParameterAttrib PsExtTblParameterAttribTable[1] = {P};
const ParameterAttrib PsTableParameterAttribTable[1] = {P};
const ParameterAttrib PsToneStretchTuneParameterAttribTable[1] = {P};
const ParameterAttrib PsSMFParameterAttribTable[3] = {P, P, P};
const ParameterAttrib PsArpeggioDirParameterAttribTable[3] = {P, P, P};
const ParameterAttrib PsPhraseDirParameterAttribTable[3] = {P, P, P};
const ParameterAttrib PsSongDirParameterAttribTable[3] = {P, P, P};
const ParameterAttrib PsLcdControllerParameterAttribTable[2] = {P, P};
// Valid ids run from 0 to 81; an id equal to the bound, 82, is already past the end.
const ParameterAttrib PsSpecParameterAttribTable[82] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsResonatorParameterAttribTable[21] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsArticulationLfoParameterAttribTable[6] = {P, P, P, P, P, P};
const ParameterAttrib PsToneSettingParameterAttribTable[14] = {P, P, P, P, P, P, P, P, P, P, P, P, P, P};
const ParameterAttrib PsDevelopmentParameterAttribTable[2] = {P, P};

// Neither argument is read, so the tables above play no part in the answer. Whatever the category
// and id, the caller gets the same record, with width 0 and element count 0, unlike P, whose
// element count is 1. A width lookup such as valueBits therefore yields 0 for each parameter.
const ParameterAttrib &PsGetParameterAttrib(int, unsigned int)
{
    // Static storage keeps the record alive after the return, since the caller receives a
    // reference to it. The const object needs no initialiser because each member has a default,
    // and those defaults are all zero.
    static const ParameterAttrib zero;
    return zero;
}
