#pragma once

#include "PsTypes.h"

class QWidget;

namespace nuv::velk::gui {

class EditorWidgetBase;

// Adopts one LFO wave selector per host widget into `page` (vibrato, then the second LFO)
// and places each in its empty host without margins.
void installLfoWaveSelectors(EditorWidgetBase *page, nuv::lodge::sysex::PS::Category category,
                             int vibratoWaveId, QWidget *vibratoHost, int lfoWaveId,
                             QWidget *lfoHost);

} // namespace nuv::velk::gui
