#pragma once

#include "EditorWidgetBase.h"

class Ui_ResonatorEditorWidget;

namespace nuv::velk::gui {

class SimpleFader;

// Developer page of one resonator set: its common values, the four damper-noise blocks side
// by side and the damper resonator of one key at a time. Each damper group has a "Sync All"
// box that spreads an edit over every block of the group.
class ResonatorEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ResonatorEditorWidget(QWidget *parent = nullptr);
    ~ResonatorEditorWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::RESONATOR;
    }

    Ui_ResonatorEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void changeResonatorBlock(int bn);
    void ChangeSyncNoise(int checkBoxState);
    void ChangeSyncReso(int checkBoxState);

private:
    QList<SimpleFader *> resonatorFaders() const;
    QList<SimpleFader *> noiseKindOf(QWidget *parts) const;

    Ui_ResonatorEditorWidget *ui;
    bool m_resonatorSync = false;
    bool m_noiseSync = false;
    bool m_keyChangeRunning = false;
};

} // namespace nuv::velk::gui
