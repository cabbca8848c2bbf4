/*
 * Maps a category number and a parameter id to the constant record that describes the parameter.
 * Both public functions go through one switch, which pairs the category's table with its length,
 * so the lookup and the length query cannot disagree. The lookup has no failure result: a category
 * without a table and an id past the end both lead to a record of width 0. Callers get references
 * to constant data that they need not release.
 */
#include "ParameterAttrib.h"

#include "ParameterAttribRecords.h"

#include <cstddef>

using nuv::lodge::sysex::PS::ParameterAttrib;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Stands for every category without a table: no bits, so a message coded with it
// carries no value bytes.
constexpr ParameterAttrib zeroRecord {};

// Drops the compile-time size, so that tables of different lengths can share one return type. The
// defaults, null and 0, mean that there is no table.
struct TableSpan
{
    const ParameterAttrib *records = nullptr;
    unsigned int count = 0;
};

// Takes the array by reference so that N is deduced from its type; a pointer parameter would lose
// the length. PsWaveDataParameterAttribTable gives 2.
template<std::size_t N>
constexpr TableSpan span(const ParameterAttrib (&table)[N])
{
    return {table, unsigned(N)};
}

// A category without a case here gets the empty span, so a new table has no effect until its case
// is added.
TableSpan tableOf(int category)
{
    switch (category) {
    case PS::SYSTEM:
        return span(PsSystemParameterAttribTable);
    case PS::SETUP:
        return span(PsSetupParameterAttribTable);
    case PS::PATCH:
        return span(PsPatchParameterAttribTable);
    case PS::TONE:
        return span(PsToneParameterAttribTable);
    case PS::PIANO:
        return span(PsPianoParameterAttribTable);
    case PS::MELODY:
        return span(PsMelodyParameterAttribTable);
    case PS::DRUM:
        return span(PsDrumParameterAttribTable);
    case PS::WYPIANO:
        return span(PsWYPianoParameterAttribTable);
    case PS::WYMELODY:
        return span(PsWYMelodyParameterAttribTable);
    case PS::LAYERTONE:
        return span(PsLayerToneParameterAttribTable);
    case PS::VERSATILE:
        return span(PsVersatileParameterAttribTable);
    case PS::DRAWBAR:
        return span(PsDrawbarParameterAttribTable);
    case PS::SPLIT:
        return span(PsSplitParameterAttribTable);
    case PS::INST:
        return span(PsInstParameterAttribTable);
    case PS::WAVEPARAM:
        return span(PsWaveParamParameterAttribTable);
    case PS::WAVEDATA:
        return span(PsWaveDataParameterAttribTable);
    case PS::DSP:
        return span(PsDspParameterAttribTable);
    case PS::KEYSCANNER:
        return span(PsKeyscannerParameterAttribTable);
    case PS::SCALETUNE:
        return span(PsScaleTuneParameterAttribTable);
    case PS::STRETCHTUNE:
        return span(PsStretchTuneParameterAttribTable);
    case PS::EXTTBL:
        return span(PsExtTblParameterAttribTable);
    case PS::TABLE:
        return span(PsTableParameterAttribTable);
    case PS::TONESTRETCHTUNE:
        return span(PsToneStretchTuneParameterAttribTable);
    case PS::SMF:
        return span(PsSMFParameterAttribTable);
    case PS::ARPEGGIODIR:
        return span(PsArpeggioDirParameterAttribTable);
    case PS::PHRASEDIR:
        return span(PsPhraseDirParameterAttribTable);
    case PS::SONGDIR:
        return span(PsSongDirParameterAttribTable);
    case PS::LCDCONTROLLER:
        return span(PsLcdControllerParameterAttribTable);
    case PS::SPEC:
        return span(PsSpecParameterAttribTable);
    case PS::RESONATOR:
        return span(PsResonatorParameterAttribTable);
    case PS::ARTICULATIONLFO:
        return span(PsArticulationLfoParameterAttribTable);
    case PS::TONESETTING:
        return span(PsToneSettingParameterAttribTable);
    case PS::DEVELOPMENT:
        return span(PsDevelopmentParameterAttribTable);
    default:
        return {};
    }
}

} // namespace

const ParameterAttrib &PsGetParameterAttrib(int category, unsigned int id)
{
    const TableSpan table = tableOf(category);
    // Tested before the id, because a count of 0 would otherwise lead to the unkeyed record, whose
    // element count is 1 and not 0.
    if (!table.records)
        return zeroRecord;
    // The id may come from the keyboard; one past the table reads the unkeyed record,
    // which has no bits either.
    return id < table.count ? table.records[id] : PS::records::unkeyed;
}

// The result is also the first id out of range: 107 for PS::TONE, whose last record is at 106.
unsigned int PsParameterAttribTableLength(int category)
{
    return tableOf(category).count;
}
