#pragma once

#include "EditorWidgetBase.h"

class QComboBox;
class QToolButton;
class Ui_PatchEtcSequencesUnitWidget;

namespace nuv::velk::gui {

// Tempo, step sequencer, arpeggio, phrase and looper of a stage setting. Only the tempo is
// bound; the data-select operations pick an area of a data category into a hidden list
// that counts the preset areas first, then the user areas.
class PatchEtcSequencesUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PatchEtcSequencesUnitWidget(QWidget *parent);
    ~PatchEtcSequencesUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    nuv::lodge::sysex::PS::Category category() const override;

    static void indexToAreaAndMemType(nuv::lodge::sysex::PS::Category category, int index,
                                      int &area, nuv::lodge::sysex::PS::MemType &memType);
    void execDataSelect(nuv::lodge::sysex::PS::Category category, QComboBox *combo);
    void setDataSelectButtonText(int index, nuv::lodge::sysex::PS::Category category,
                                 QToolButton *button);

    Ui_PatchEtcSequencesUnitWidget *getUi() const { return ui; }

private Q_SLOTS:
    void on_stepSeqNumberButton_clicked();
    void on_arpeggioTypeButton_clicked();
    void on_phraseNumberButton_clicked();
    void on_stepSeqNumber_currentIndexChanged(int index);
    void on_arpeggioType_currentIndexChanged(int index);
    void on_phraseNumber_currentIndexChanged(int index);

private:
    Ui_PatchEtcSequencesUnitWidget *ui;
};

} // namespace nuv::velk::gui
