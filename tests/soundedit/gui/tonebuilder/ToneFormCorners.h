#pragma once

// The corners the tone builder window gives the drum and hex-layer envelope adjusters,
// for the form test and the form harness.

#include "ui_ToneEditorWidgetForPublish.h"

#include <QList>
#include <QPair>

namespace ToneFormCorners {

using Corner = GraphicalEnvelopeCorner::EnvelopeCorner;
using Envelope = QPair<GraphicalEnvelopeAdjuster *, QList<Corner>>;

inline QList<Envelope> drum(const Ui_ToneEditorWidgetForPublish &ui)
{
    const Corner initial {0, 0, 0, 0, -64, 63, 0, 0, false};
    const Corner free {-64, 63, 0, 0, -64, 63, 0, 0, false};
    const Corner tail {-64, 0, 0, 0, 0, 0, 0, 0, true};
    return {
        {ui.instPitchGraphicalEnvelopeAdjuster,
         {initial, {-64, 63, 0, 0, 0, 0, 0, 0, false}, tail, tail}},
        {ui.instFilterGraphicalEnvelopeAdjuster, {initial, free, free, tail}},
        {ui.instAmpGraphicalEnvelopeAdjuster,
         {initial, free, free, {-64, 0, 0, 0, 0, 0, -64, -64, true}}},
    };
}

// Corner i stands for step i of the layer's envelope: four pitch steps with signed levels,
// seven filter and amp steps, the amp envelope's last step without a level.
inline QList<Envelope> layer(const Ui_ToneEditorWidgetForPublish &ui)
{
    auto steps = [](int count, int minLevel, int maxLevel, bool lastLevelFixed) {
        QList<Corner> corners;
        for (int i = 0; i < count; ++i) {
            const bool levelFixed = lastLevelFixed && i == count - 1;
            corners << Corner {0, i == 0 ? 0 : 127, 0, 0, levelFixed ? 0 : minLevel,
                               levelFixed ? 0 : maxLevel, 0, 0, false};
        }
        return corners;
    };
    return {
        {ui.layerPitchGraphicalEnvelopeAdjuster, steps(4, -256, 255, false)},
        {ui.layerFilterGraphicalEnvelopeAdjuster, steps(7, 0, 127, false)},
        {ui.layerAmpGraphicalEnvelopeAdjuster, steps(7, 0, 127, true)},
    };
}

inline void add(const QList<Envelope> &envelopes)
{
    for (const Envelope &envelope : envelopes)
        for (Corner corner : envelope.second)
            envelope.first->addCorner(corner);
}

} // namespace ToneFormCorners
