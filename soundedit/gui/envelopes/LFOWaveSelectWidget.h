#pragma once

#include "EditorWidgetBase.h"

class Ui_LFOWaveSelectWidget;

namespace nuv::velk::gui {

// One LFO-wave parameter as a combo of wave pictures. A tone's wave at 15 (its default)
// shows the wave of the tone's timbre, read from the keyboard.
class LFOWaveSelectWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    LFOWaveSelectWidget(nuv::lodge::sysex::PS::Category category, int psId,
                        QWidget *parent = nullptr);
    ~LFOWaveSelectWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override { return m_category; }
    // The wave the timbre plays; 0 when the keyboard does not answer, -1 when it was not
    // asked (busy with other work).
    int getVisibleLFOWave(bool vibrato);

    static const QStringList &waveImages();
    Ui_LFOWaveSelectWidget *form() const { return ui; }

private:
    nuv::lodge::sysex::PS::Category m_category;
    int m_psId;
    Ui_LFOWaveSelectWidget *ui;
};

} // namespace nuv::velk::gui
