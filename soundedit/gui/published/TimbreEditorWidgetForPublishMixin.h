#pragma once

#include <QHBoxLayout>
#include <QWidget>

namespace nuv::velk::gui {

class ToneEditorWidgetForPublish;

// A published page that takes the tone builder page's common widgets.
class TimbreEditorWidgetForPublishMixin
{
public:
    virtual ~TimbreEditorWidgetForPublishMixin() = default;
    virtual void assignToneEditorWidget(ToneEditorWidgetForPublish *tone) = 0;

protected:
    // The host's old layout goes; a margin-free row holds the lent widget (none when null).
    static void replaceHostLayout(QWidget *host, QWidget *content)
    {
        delete host->layout();
        auto *layout = new QHBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        if (content)
            layout->addWidget(content);
    }
};

} // namespace nuv::velk::gui
