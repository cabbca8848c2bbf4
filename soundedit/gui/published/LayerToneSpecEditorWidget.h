#pragma once

#include "EditorWidgetBase.h"

namespace nuv::velk::gui {

class EditorPartsIlluminatedSwitchButton;

// The keyboard's "Init By Wave" setting as a page of its own, so that the layer-tone page
// can show its one switch while the value stays in a spec container.
class LayerToneSpecEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit LayerToneSpecEditorWidget(QWidget *parent = nullptr);
    ~LayerToneSpecEditorWidget() override;

    void initialize() override;
    // Every spec key but the "Init By Wave" one; one set for all instances.
    QSet<QString> uselessKeys() override;
    void setPsDataByLink(nuv::velk::data::PsDataContainer *source, const QString &key) override;
    nuv::lodge::sysex::PS::Category category() const override;

    EditorPartsIlluminatedSwitchButton *initByWaveSwitch() const { return m_switch; }

private:
    EditorPartsIlluminatedSwitchButton *m_switch;
};

} // namespace nuv::velk::gui
