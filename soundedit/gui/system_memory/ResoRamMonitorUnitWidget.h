/*
 * Splits a value panel into a base that holds all the behaviour and subclasses that differ only in
 * title, parameter id and entry count. An owner calls initialize() once the object is fully built,
 * and renewKeyNum() whenever the key changes; the button slots then take that number as their
 * first entry. The macro produces one subclass for each parameter and is undefined at the end, so
 * it does not reach the files that include this one.
 */
#pragma once

#include "EditorWidgetBase.h"

namespace Ui {
class ResoRamMonitorUnitWidget;
}

namespace nuv::velk::gui {

// One working value of the resonator, a row of entries or a single one, read into a table
// from the window's key number on and written back.
class ResoRamMonitorUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit ResoRamMonitorUnitWidget(QWidget *parent = nullptr);
    ~ResoRamMonitorUnitWidget() override;

    void initialize() override;
    nuv::lodge::sysex::PS::Category category() const override;

    virtual QString unitName() const = 0;
    virtual unsigned int dataParamId() const = 0;
    // Valid entries run from 0 to dataSize() - 1, so 92 allows 0 to 91. A size of 1 also makes
    // initialize() hide the size box.
    virtual unsigned int dataSize() const = 0;

    static constexpr unsigned int KeyId = 137;

    // Only remembers the number: nothing is read or stored until a button is clicked, so the table
    // may still show entries from the earlier key.
    void renewKeyNum(int n) { m_keyNum = n; }
    int keyNum() const { return m_keyNum; }
    // Reads entry key + offset without a range check; on_readButton_clicked() compares it with
    // dataSize() first.
    unsigned int readDataFromKeyBoard(unsigned int offset, unsigned int key, bool *ok);
    // The row is also the offset from m_keyNum: with key 10, row 3 goes to entry 13. The row's
    // cell must hold an item, which on_writeButton_clicked() checks beforehand.
    void writeDataToKeyBoard(unsigned int row);

    Ui::ResoRamMonitorUnitWidget *form() const { return m_ui; }

public Q_SLOTS:
    // Qt connects these slots by name in setupUi(), so they must keep matching the form's button
    // names.
    void on_readButton_clicked();
    void on_writeButton_clicked();

private:
    unsigned int sizeValue() const;
    void sendKey();

    Ui::ResoRamMonitorUnitWidget *m_ui;
    int m_keyNum = 0;
};

// The kinds only answer constants.
#define BRIMLET_RESO_KIND(Class, name, id, size)                                             \
    class Class : public ResoRamMonitorUnitWidget                                            \
    {                                                                                        \
    public:                                                                                  \
        explicit Class(QWidget *parent = nullptr)                                            \
            : ResoRamMonitorUnitWidget(parent)                                               \
        { }                                                                                  \
        QString unitName() const override { return tr(name); }                               \
        unsigned int dataParamId() const override { return id; }                             \
        unsigned int dataSize() const override { return size; }                              \
    };

// The kinds have no Q_OBJECT of their own, so tr() looks their titles up in the base class's
// context. Titles repeat between groups; the parameter id is what tells two "Current" panels
// apart.
BRIMLET_RESO_KIND(ResoRamMonitorDamperEnvCurUnitWidget, "Current", 138, 92)
BRIMLET_RESO_KIND(ResoRamMonitorDamperEnvTarUnitWidget, "Target", 139, 92)
BRIMLET_RESO_KIND(ResoRamMonitorDamperEnvRateUnitWidget, "Rate", 140, 92)
BRIMLET_RESO_KIND(ResoRamMonitorDamperEnvLinearUnitWidget, "Linear", 141, 1)
BRIMLET_RESO_KIND(ResoRamMonitorDamperEnvAtkUnitWidget, "Attack", 142, 1)
BRIMLET_RESO_KIND(ResoRamMonitorResonanceEnvCurUnitWidget, "Current", 143, 92)
BRIMLET_RESO_KIND(ResoRamMonitorResonanceEnvTarUnitWidget, "Target", 144, 92)
BRIMLET_RESO_KIND(ResoRamMonitorResonanceEnvRateUnitWidget, "Rate", 145, 92)
BRIMLET_RESO_KIND(ResoRamMonitorResonanceEnvLinearUnitWidget, "Linear", 146, 1)
BRIMLET_RESO_KIND(ResoRamMonitorResonanceEnvAtkUnitWidget, "Attack", 147, 1)
BRIMLET_RESO_KIND(ResoRamMonitorHighPassFilterUnitWidget, "HPF", 148, 92)
BRIMLET_RESO_KIND(ResoRamMonitorCombFilterWriteUnitWidget, "Write", 149, 92)
BRIMLET_RESO_KIND(ResoRamMonitorCombFilterReadUnitWidget, "Read", 150, 92)
BRIMLET_RESO_KIND(ResoRamMonitorCombFilterFeedbackUnitWidget, "Feedback", 151, 92)
BRIMLET_RESO_KIND(ResoRamMonitorTotalVolumeCurUnitWidget, "Current", 152, 1)
BRIMLET_RESO_KIND(ResoRamMonitorTotalVolumeTarUnitWidget, "Target", 153, 1)
BRIMLET_RESO_KIND(ResoRamMonitorTotalVolumeRateUnitWidget, "Rate", 154, 1)

#undef BRIMLET_RESO_KIND

} // namespace nuv::velk::gui
