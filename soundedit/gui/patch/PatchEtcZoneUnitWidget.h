#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchEtcZoneUnitWidget;

namespace nuv::velk::gui {

// One zone of a stage setting in a single row: zone switch, key and bend ranges, octave
// shift, transpose and the controller enables. The key range stays ordered, equal ends
// allowed.
class PatchEtcZoneUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PatchEtcZoneUnitWidget(int zone, QWidget *parent);
    ~PatchEtcZoneUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    QString getDefaultValueFromParts(EditorPartsMixin *parts) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui_PatchEtcZoneUnitWidget *getUi() const { return ui; }
    int zone() const { return m_zone; }

private:
    bool isSwitch(EditorPartsMixin *parts) const;

    Ui_PatchEtcZoneUnitWidget *ui;
    const int m_zone;
};

// The four zone units stacked, adopted as its sub units.
class PatchEtcZoneUnitContainerWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchEtcZoneUnitContainerWidget(QWidget *parent);

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;
};

} // namespace nuv::velk::gui
