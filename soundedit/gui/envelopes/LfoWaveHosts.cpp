/*
 * Creates two LFO wave selectors, registers them with the page and moves each into its host
 * widget.
 */
#include "LfoWaveHosts.h"

#include "LFOWaveSelectWidget.h"

#include <QHBoxLayout>

namespace nuv::velk::gui {

void installLfoWaveSelectors(EditorWidgetBase *page, nuv::lodge::sysex::PS::Category category,
                             int vibratoWaveId, QWidget *vibratoHost, int lfoWaveId,
                             QWidget *lfoHost)
{
    auto *vibLayout = new QHBoxLayout;
    auto *lfoLayout = new QHBoxLayout;
    auto *vibWave = new LFOWaveSelectWidget(category, vibratoWaveId, page);
    auto *lfoWave = new LFOWaveSelectWidget(category, lfoWaveId, page);
    page->initializeSubUnit(vibWave);
    page->initializeSubUnit(lfoWave);
    vibLayout->addWidget(vibWave);
    lfoLayout->addWidget(lfoWave);
    // Setting the layout reparents the selector to its host. QWidget keeps a layout it already
    // has, so the host must come in without one.
    vibratoHost->setLayout(vibLayout);
    lfoHost->setLayout(lfoLayout);
    vibratoHost->setContentsMargins(0, 0, 0, 0);
    lfoHost->setContentsMargins(0, 0, 0, 0);
}

} // namespace nuv::velk::gui
