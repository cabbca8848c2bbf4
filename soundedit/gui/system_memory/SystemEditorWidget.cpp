/*
 * Opens two monitor windows from two buttons and keeps each button in step with its window. Both
 * monitors are created with the page and then shown and closed, not rebuilt, so they keep their
 * state between openings. initialize() prepares them as windows of their own.
 */
#include "SystemEditorWidget.h"

#include "DspRamMonitorWidget.h"
#include "ResoRamMonitorWidget.h"
#include "ui_SystemEditorWidget.h"

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;

SystemEditorWidget::SystemEditorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::SystemEditorWidget)
    , m_dspRamMonitor(new DspRamMonitorWidget(this))
    , m_resoRamMonitor(new ResoRamMonitorWidget(this))
{
    m_ui->setupUi(this);
    // The signal's bool goes straight to setEnabled(), so closed(true) frees the button. The
    // buttons exist only after setupUi().
    connect(m_dspRamMonitor, SIGNAL(closed(bool)), m_ui->dspRamMonitorButton,
            SLOT(setEnabled(bool)));
    connect(m_resoRamMonitor, SIGNAL(closed(bool)), m_ui->resoRamMonitorButton,
            SLOT(setEnabled(bool)));
    m_dspRamMonitor->close();
    m_resoRamMonitor->close();
}

SystemEditorWidget::~SystemEditorWidget()
{
    delete m_ui;
}

PS::Category SystemEditorWidget::category() const
{
    return PS::SYSTEM;
}

void SystemEditorWidget::initialize()
{
    initializeSubUnitWindow(m_dspRamMonitor);
    initializeSubUnitWindow(m_resoRamMonitor);
}

void SystemEditorWidget::on_dspRamMonitorButton_clicked()
{
    m_dspRamMonitor->show();
    m_ui->dspRamMonitorButton->setEnabled(false);
}

void SystemEditorWidget::on_resoRamMonitorButton_clicked()
{
    m_resoRamMonitor->show();
    m_resoRamMonitor->resize(1300, 800);
    // Stays disabled until the monitor's closed(bool) signal, connected in the constructor,
    // enables it again.
    m_ui->resoRamMonitorButton->setEnabled(false);
}

} // namespace nuv::velk::gui
