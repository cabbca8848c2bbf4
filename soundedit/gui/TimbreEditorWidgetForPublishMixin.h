#pragma once

namespace nuv::velk::gui {

class ToneEditorWidgetForPublish;

// A published page that takes the tone builder page's common widgets.
class TimbreEditorWidgetForPublishMixin
{
public:
    virtual ~TimbreEditorWidgetForPublishMixin() = default;
    virtual void assignToneEditorWidget(ToneEditorWidgetForPublish *tone) = 0;
};

} // namespace nuv::velk::gui
