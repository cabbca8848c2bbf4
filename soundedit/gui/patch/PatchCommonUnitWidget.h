#pragma once

#include "EditorWidgetBase.h"

class QComboBox;
class QToolButton;
class Ui_PatchCommonUnitWidget;

namespace nuv::velk::gui {

// The Common tab of a stage setting: tempo, phrase, arpeggio hold and hammer response,
// and the assignment editors of the four knobs, six sliders, the modulation wheel and
// the two pedals.
class PatchCommonUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchCommonUnitWidget(QWidget *parent = nullptr);
    ~PatchCommonUnitWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PATCH;
    }

    // Lets the user pick an area of the category; the pick becomes the combo's index,
    // which counts the preset areas first, then the user areas.
    void execDataSelect(nuv::lodge::sysex::PS::Category category, QComboBox *combo);
    void setDataSelectButtonText(int index, nuv::lodge::sysex::PS::Category category,
                                 QToolButton *button);
    static void indexToAreaAndMemType(nuv::lodge::sysex::PS::Category category, int index,
                                      int &area, nuv::lodge::sysex::PS::MemType &memType);

    Ui_PatchCommonUnitWidget *form() const { return ui; }

private Q_SLOTS:
    void on_phraseButton_clicked();
    void on_phraseCombo_currentIndexChanged(int index);

private:
    Ui_PatchCommonUnitWidget *ui;
};

} // namespace nuv::velk::gui
