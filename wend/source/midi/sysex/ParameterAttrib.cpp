#include "ParameterAttrib.h"

#include "ParameterAttribRecords.h"

#include <cstddef>

using nuv::lodge::sysex::PS::ParameterAttrib;
namespace PS = nuv::lodge::sysex::PS;

namespace {

// Stands for every category without a table: no bits, so a message coded with it
// carries no value bytes.
constexpr ParameterAttrib zeroRecord {};

// The id may come from the keyboard; one past the table reads the unkeyed record, which
// has no bits either.
template<std::size_t N>
const ParameterAttrib &recordAt(const ParameterAttrib (&table)[N], unsigned int id)
{
    return id < N ? table[id] : PS::records::unkeyed;
}

} // namespace

const ParameterAttrib &PsGetParameterAttrib(int category, unsigned int id)
{
    switch (category) {
    case PS::SYSTEM:
        return recordAt(PsSystemParameterAttribTable, id);
    case PS::SETUP:
        return recordAt(PsSetupParameterAttribTable, id);
    case PS::PATCH:
        return recordAt(PsPatchParameterAttribTable, id);
    case PS::TONE:
        return recordAt(PsToneParameterAttribTable, id);
    case PS::PIANO:
        return recordAt(PsPianoParameterAttribTable, id);
    case PS::MELODY:
        return recordAt(PsMelodyParameterAttribTable, id);
    case PS::DRUM:
        return recordAt(PsDrumParameterAttribTable, id);
    case PS::WYPIANO:
        return recordAt(PsWYPianoParameterAttribTable, id);
    case PS::WYMELODY:
        return recordAt(PsWYMelodyParameterAttribTable, id);
    case PS::LAYERTONE:
        return recordAt(PsLayerToneParameterAttribTable, id);
    case PS::VERSATILE:
        return recordAt(PsVersatileParameterAttribTable, id);
    case PS::DRAWBAR:
        return recordAt(PsDrawbarParameterAttribTable, id);
    case PS::SPLIT:
        return recordAt(PsSplitParameterAttribTable, id);
    case PS::INST:
        return recordAt(PsInstParameterAttribTable, id);
    case PS::WAVEPARAM:
        return recordAt(PsWaveParamParameterAttribTable, id);
    case PS::WAVEDATA:
        return recordAt(PsWaveDataParameterAttribTable, id);
    case PS::DSP:
        return recordAt(PsDspParameterAttribTable, id);
    case PS::KEYSCANNER:
        return recordAt(PsKeyscannerParameterAttribTable, id);
    case PS::SCALETUNE:
        return recordAt(PsScaleTuneParameterAttribTable, id);
    case PS::STRETCHTUNE:
        return recordAt(PsStretchTuneParameterAttribTable, id);
    case PS::EXTTBL:
        return recordAt(PsExtTblParameterAttribTable, id);
    case PS::TABLE:
        return recordAt(PsTableParameterAttribTable, id);
    case PS::TONESTRETCHTUNE:
        return recordAt(PsToneStretchTuneParameterAttribTable, id);
    case PS::SMF:
        return recordAt(PsSMFParameterAttribTable, id);
    case PS::ARPEGGIODIR:
        return recordAt(PsArpeggioDirParameterAttribTable, id);
    case PS::PHRASEDIR:
        return recordAt(PsPhraseDirParameterAttribTable, id);
    case PS::SONGDIR:
        return recordAt(PsSongDirParameterAttribTable, id);
    case PS::LCDCONTROLLER:
        return recordAt(PsLcdControllerParameterAttribTable, id);
    case PS::SPEC:
        return recordAt(PsSpecParameterAttribTable, id);
    case PS::RESONATOR:
        return recordAt(PsResonatorParameterAttribTable, id);
    case PS::ARTICULATIONLFO:
        return recordAt(PsArticulationLfoParameterAttribTable, id);
    case PS::TONESETTING:
        return recordAt(PsToneSettingParameterAttribTable, id);
    case PS::DEVELOPMENT:
        return recordAt(PsDevelopmentParameterAttribTable, id);
    default:
        return zeroRecord;
    }
}
