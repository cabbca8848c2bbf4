#pragma once

#include <QString>

namespace nuv::velk::data {
class PsDataContainer;
}

namespace nuv::velk::gui {

class EditorPartsMixin;
class EditorWidgetBase;

// Shared behaviour of the knob, slider and pedal assignment pages.
class PatchCommonControllerFunction
{
public:
    // Called while `page` handles the change of `part`, the part that chooses one
    // controller's target: its last value is still the previous target.
    static void resetByPrevTarget(EditorWidgetBase *page, EditorPartsMixin *part,
                                  unsigned int enableId);
    // When a controller's target moves away from modulation, expression, hold, sostenuto
    // or soft, sends that control change's neutral value to every zone the controller acts
    // on (read from the keyboard through `enableId`), so that no zone is left with, say,
    // the hold pedal down. `previous` is the old target's value text under `key` in
    // `container`.
    static void resetByPrevTarget(const nuv::velk::data::PsDataContainer *container,
                                  const QString &key, const QString &previous,
                                  unsigned int enableId);
};

} // namespace nuv::velk::gui
