#pragma once

#include "EditorWidgetBase.h"

#include <QList>

namespace Ui {
class ResoRamMonitorWidget;
}

namespace nuv::velk::gui {

class ResoRamMonitorUnitWidget;

// The resonator's seventeen working values in five groups, all read from one key number.
class ResoRamMonitorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ResoRamMonitorWidget(QWidget *parent = nullptr);
    ~ResoRamMonitorWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui::ResoRamMonitorWidget *form() const { return m_ui; }
    QList<ResoRamMonitorUnitWidget *> units() const { return m_units; }

public Q_SLOTS:
    void setReso_readKey(QString str);

private:
    Ui::ResoRamMonitorWidget *m_ui;
    QList<ResoRamMonitorUnitWidget *> m_units;
};

} // namespace nuv::velk::gui
