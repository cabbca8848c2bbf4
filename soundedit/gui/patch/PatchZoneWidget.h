#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchZoneWidget;

namespace nuv::velk::gui {

class PatchZoneUnitKeyWidget;
class PatchZoneUnitWidget;

// The four zones of a stage setting side by side, with the keyboard below them on which
// each zone's key range is dragged.
class PatchZoneWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchZoneWidget(QWidget *parent = nullptr);
    ~PatchZoneWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    // The keyboard re-reads the ranges at its next paint.
    void keyUpdate();
    void getZoneEnable(bool *out);
    void getZoneKeyRange(int *low, int *high);
    void setZoneKeyRange(int *low, int *high);
    void setZoneKeyRangeWithNum(int low, int high, int zone);
    bool getPartResoReturnEnable(unsigned int part);

    // Null outside 0..3 or before initialize.
    PatchZoneUnitWidget *zoneUnit(int zone) const;
    QList<PatchZoneUnitWidget *> zoneUnits() const { return m_units; }
    PatchZoneUnitKeyWidget *keyboard() const { return m_keyboard; }
    Ui_PatchZoneWidget *form() const { return ui; }

private:
    Ui_PatchZoneWidget *ui;
    QList<PatchZoneUnitWidget *> m_units;
    PatchZoneUnitKeyWidget *m_keyboard = nullptr;
};

} // namespace nuv::velk::gui
