#pragma once

#include "PatchEditorWidget.h"

#include <QSet>

namespace nuv::velk::gui {

// The stage-setting page as end users see it: plain tone numbers, the setting marked as
// changed after each reload, and the embedded tone, drum and layer-tone values kept out.
class PatchEditorWidgetForPublish : public PatchEditorWidget
{
    Q_OBJECT
public:
    explicit PatchEditorWidgetForPublish(QWidget *parent = nullptr);

    void reload() override;
    QSet<QString> uselessKeys() override;
    void reloadListItems_Substance() override;

Q_SIGNALS:
    void part1ToneSent();
};

} // namespace nuv::velk::gui
