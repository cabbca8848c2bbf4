#pragma once

#include "LayerToneEditorWidget.h"
#include "TimbreEditorWidgetForPublishMixin.h"

namespace nuv::velk::gui {

class LayerToneSpecEditorWidget;
class PartsSyncButton;

// The layer-tone page as end users see it: no after-touch depths, plain split numbers, and
// the keyboard's "Init By Wave" switch of a lent spec page in place of the override switch.
class LayerToneEditorWidgetForPublish : public LayerToneEditorWidget,
                                        public TimbreEditorWidgetForPublishMixin
{
    Q_OBJECT
public:
    explicit LayerToneEditorWidgetForPublish(QWidget *parent = nullptr);
    ~LayerToneEditorWidgetForPublish() override;

    void initialize() override;
    void reloadListItems_Substance() override;

    // Until a spec page is lent these answer from the page's own override switch.
    bool isCheckOverride() override;
    void setCheckOverride(bool on) override;
    LayerToneOscUnitWidget *createOscUnitWidget(int index) override;
    QLayout *createOscWidgetLayout(QWidget *parent) override;
    void addOscWidgetToLayout(QLayout *layout, QWidget *unit, int index) override;
    void assignToneEditorWidget(ToneEditorWidgetForPublish *tone) override;

    // The spec page's switch moves into this page's "Init By Wave" group; the page is not
    // owned and must outlive this one's use of the switch.
    void assignLayerToneSpecEditorWidget(LayerToneSpecEditorWidget *spec);
    LayerToneSpecEditorWidget *specEditorWidget() const { return m_spec; }

public Q_SLOTS:
    void setDetachedWindowVisibles(bool visible) override;
    // Only the page's own list, which stays empty: the units' sync buttons keep their state.
    void setAllSyncButtonState(bool on) override;

private:
    QList<PartsSyncButton *> m_syncButtons;
    LayerToneSpecEditorWidget *m_spec = nullptr;
};

} // namespace nuv::velk::gui
