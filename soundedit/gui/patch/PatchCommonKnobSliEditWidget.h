#pragma once

#include "EditorWidgetBase.h"

#include <QList>
#include <QStringList>

class QAbstractButton;
class Ui_PatchCommonKnobSliEditWidget;

namespace nuv::velk::gui {

class PatchCommonUnitWidget;

// The two assignments of one knob, slider or the modulation wheel of a stage setting,
// one shown at a time. Moving a target away from a held control change (hold, soft...)
// releases it in every zone the controller acts on.
class PatchCommonKnobSliEditWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    enum ControllerType {
        Knob = 1,
        Slider = 2,
        Modulation = 3,
    };

    PatchCommonKnobSliEditWidget(PatchCommonUnitWidget *owner, int index, ControllerType type);
    ~PatchCommonKnobSliEditWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    void changeParameterEdit();
    int assignId() const { return m_assignId; }
    int controllerIndex() const { return m_index; }
    ControllerType controllerType() const { return m_type; }
    Ui_PatchCommonKnobSliEditWidget *form() const { return ui; }

    // The controller target list up to the DSP parameters, with the stored value of each
    // item; the extended targets only when `extended`.
    struct TargetList
    {
        QStringList names;
        QList<unsigned int> values;
    };
    static TargetList targetListBase(bool extended);
    // The assignment buttons' looks: the shown assignment's, and the other one's.
    static const QString &selectedButtonStyleSheet();
    static const QString &normalButtonStyleSheet();
    // Shows assignment `id` (0 or 1) of a two-assignment editor: its panel, and with
    // `restyle` its button as the selected one. Other ids change nothing.
    static void showAssignment(int id, QAbstractButton *first, QAbstractButton *second,
                               QWidget *firstPanel, QWidget *secondPanel, bool restyle);

public Q_SLOTS:
    void setAssignId(int id);

private:
    Ui_PatchCommonKnobSliEditWidget *ui;
    int m_index;
    ControllerType m_type;
    int m_assignId = 0;
};

} // namespace nuv::velk::gui
