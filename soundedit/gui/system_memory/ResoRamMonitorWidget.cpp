/*
 * Gives one key number to all the value panels of the resonator window. A change in the key box
 * arrives as text in setReso_readKey(), which passes the number to each panel in m_units; the
 * panels then read and write on their own when their buttons are clicked. initialize() has to run
 * first, as it fills that list.
 */
#include "ResoRamMonitorWidget.h"

#include "ResoRamMonitorUnitWidget.h"
#include "ui_ResoRamMonitorWidget.h"

namespace nuv::velk::gui {

namespace PS = lodge::sysex::PS;

ResoRamMonitorWidget::ResoRamMonitorWidget(QWidget *parent)
    : EditorWidgetBase(parent)
    , m_ui(new Ui::ResoRamMonitorWidget)
{
    m_ui->setupUi(this);
    connect(m_ui->resoReadKey, SIGNAL(valueChanged(QString)), this,
            SLOT(setReso_readKey(QString)));
}

ResoRamMonitorWidget::~ResoRamMonitorWidget()
{
    delete m_ui;
}

PS::Category ResoRamMonitorWidget::category() const
{
    return PS::SYSTEM;
}

void ResoRamMonitorWidget::initialize()
{
    setWindowTitle(tr("Reso Ram Monitor"));
    m_ui->resoReadKey->setDisplayMode(1);
    m_ui->resoReadKey->setMaximum(92);
    m_ui->resoReadKey->setValue(0);
    m_units = {m_ui->damperEnvCurWidget,    m_ui->damperEnvTarWidget,
               m_ui->damperEnvRateWidget,   m_ui->damperEnvAtkWidget,
               m_ui->damperEnvLinearWidget, m_ui->resoEnvCurWidget,
               m_ui->resoEnvTarWidget,      m_ui->resoEnvRateWidget,
               m_ui->resoEnvAtkWidget,      m_ui->resoEnvLinearWidget,
               m_ui->highPassFilterWidget,  m_ui->totalVolumeCurWidget,
               m_ui->totalVolumeTarWidget,  m_ui->totalVolumeRateWidget,
               m_ui->combFilterWriteWidget, m_ui->combFilterReadWidget,
               m_ui->combFilterFeedbackWidget};
    for (ResoRamMonitorUnitWidget *unit : qAsConst(m_units))
        initializeSubUnit(unit);
    // On the first call the setValue(0) above comes while m_units is still empty, so the panels
    // are given their key here, after the list is filled.
    setReso_readKey(QStringLiteral("0"));
}

void ResoRamMonitorWidget::setReso_readKey(QString str)
{
    // Text that is not a decimal number gives key 0.
    const int key = str.toInt();
    for (ResoRamMonitorUnitWidget *unit : qAsConst(m_units))
        unit->renewKeyNum(key);
}

} // namespace nuv::velk::gui
