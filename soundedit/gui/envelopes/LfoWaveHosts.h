#pragma once

#include "EditorWidgetBase.h"
#include "PsTypes.h"
#include "SimpleFader.h"

#include <QList>

class QWidget;

namespace nuv::velk::gui {

// Adopts one LFO wave selector per host widget into `page` (vibrato, then the second LFO)
// and places each in its empty host without margins.
void installLfoWaveSelectors(EditorWidgetBase *page, nuv::lodge::sysex::PS::Category category,
                             int vibratoWaveId, QWidget *vibratoHost, int lfoWaveId,
                             QWidget *lfoHost);

// Binds the LFO faders of a page's form, found by the names every such form gives them, in
// this order: the vibrato's rate and its five delay, rise and depth values, the second
// LFO's rate, its five filter values, its five amp values. Each group's ids run on from its
// first id.
template<typename Form>
void bindLfoFaders(EditorWidgetBase *page, const Form *ui, unsigned int vibratoRateId,
                   unsigned int lfoRateId, unsigned int filterAutoDelayId,
                   unsigned int ampAutoDelayId)
{
    const struct
    {
        QList<SimpleFader *> faders;
        unsigned int firstId;
    } groups[] = {{{ui->lfoVibRate, ui->lfoVibAutoDelay, ui->lfoVibAutoRise, ui->lfoVibAutoDepth,
                    ui->lfoVibModDepth, ui->lfoVibAfterDepth},
                   vibratoRateId},
                  {{ui->lfoAmpRate}, lfoRateId},
                  {{ui->lfoFilterAutoDelay, ui->lfoFilterAutoRise, ui->lfoFilterAutoDepth,
                    ui->lfoFilterModDepth, ui->lfoFilterAfterDepth},
                   filterAutoDelayId},
                  {{ui->lfoAmpAutoDelay, ui->lfoAmpAutoRise, ui->lfoAmpAutoDepth,
                    ui->lfoAmpModDepth, ui->lfoAmpAfterDepth},
                   ampAutoDelayId}};
    for (const auto &g : groups)
        for (int i = 0; i < g.faders.size(); ++i)
            page->setupParts(g.faders[i], g.firstId + unsigned(i), {}, 0);
}

} // namespace nuv::velk::gui
