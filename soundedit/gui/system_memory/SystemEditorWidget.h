#pragma once

#include "EditorWidgetBase.h"

namespace Ui {
class SystemEditorWidget;
}

namespace nuv::velk::gui {

class DspRamMonitorWidget;
class ResoRamMonitorWidget;

// The door to the two memory monitors, each in a window of its own; a button stays
// disabled while its monitor is open.
class SystemEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit SystemEditorWidget(QWidget *parent = nullptr);
    ~SystemEditorWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui::SystemEditorWidget *form() const { return m_ui; }
    DspRamMonitorWidget *dspRamMonitor() const { return m_dspRamMonitor; }
    ResoRamMonitorWidget *resoRamMonitor() const { return m_resoRamMonitor; }

public Q_SLOTS:
    void on_dspRamMonitorButton_clicked();
    void on_resoRamMonitorButton_clicked();

private:
    Ui::SystemEditorWidget *m_ui;
    DspRamMonitorWidget *m_dspRamMonitor;
    ResoRamMonitorWidget *m_resoRamMonitor;
};

} // namespace nuv::velk::gui
