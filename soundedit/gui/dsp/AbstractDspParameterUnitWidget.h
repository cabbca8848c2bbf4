#pragma once

#include "EditorWidgetBase.h"
#include "PsTypes.h"

class Ui_AbstractDspParameterUnitWidget;

namespace nuv::velk::data {
struct DspParameter;
}

namespace nuv::velk::gui {

class DspEditorWidget;

// One element of a DSP page's parameter arrays: a combo box for an enumerated user
// parameter, a knob for a numeric one, a wide hexadecimal fader for a hidden coefficient,
// or nothing. The combo box and knob stand for the 7-bit element, the fader for the 16-bit
// one; only the visible control is reloaded or can be edited.
class AbstractDspParameterUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    AbstractDspParameterUnitWidget(int index, DspEditorWidget *editor);
    ~AbstractDspParameterUnitWidget() override;

    void initialize() override;
    void reload() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    QString getDefaultValueFromParts(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override;

    // Null shows nothing. With applyDefault the parameter's default is written.
    virtual void assignDspParameterInfo(const nuv::velk::data::DspParameter *parameter,
                                        bool applyDefault);
    bool isValid() const;

    Ui_AbstractDspParameterUnitWidget *form() const { return ui; }
    int index() const { return unitIndex; }

protected:
    Ui_AbstractDspParameterUnitWidget *ui;
    int unitIndex;
    DspEditorWidget *editor;

private:
    // The wide fader holds a centred coefficient as (value - centre) mod 2^20, so that its
    // bounds and its default are in the same terms as what it holds.
    static unsigned long long heldCoefficient(long long value, long long center);
    long long m_coefficientCenter = 0;
};

class DspParameter7UnitWidget : public AbstractDspParameterUnitWidget
{
public:
    using AbstractDspParameterUnitWidget::AbstractDspParameterUnitWidget;
};

class DspParameter16UnitWidget : public AbstractDspParameterUnitWidget
{
public:
    using AbstractDspParameterUnitWidget::AbstractDspParameterUnitWidget;
};

} // namespace nuv::velk::gui
