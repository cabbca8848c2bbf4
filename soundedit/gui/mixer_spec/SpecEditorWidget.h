#pragma once

#include "EditorWidgetBase.h"

#include <QList>
#include <QPair>

class Ui_SpecEditorWidget;

namespace nuv::velk::gui {

class EditorPartsIlluminatedSwitchButton;
class SpecPatchEditorWidget;

// Developer page of the keyboard's global settings. Two bit-set parameters are shown as one
// switch per bit; the pedal filters also drive two hidden bits of the stage setting filter.
class SpecEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit SpecEditorWidget(QWidget *parent = nullptr);
    ~SpecEditorWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPEC;
    }

    void setupPerformFilterParts(EditorPartsMixin *parts, unsigned int bit);
    void setupMidiRxFilterParts(EditorPartsMixin *parts, unsigned int bit);
    // Shows the patch page's master volume and pan knobs in the sound generator group; they
    // stay bound to the patch page, which is hidden.
    void assignSpecPatchEditorWidget(SpecPatchEditorWidget *patchPage);

    Ui_SpecEditorWidget *form() const { return ui; }
    EditorPartsIlluminatedSwitchButton *pedal1Flag() const { return ssfilterPedal1Flag; }
    EditorPartsIlluminatedSwitchButton *pedal2Flag() const { return ssfilterPedal2Flag; }

private:
    using BitParts = QList<QPair<EditorPartsMixin *, unsigned int>>;
    void showBits(EditorPartsMixin *parts, const BitParts &bits);
    void storeBits(const BitParts &bits, EditorPartsMixin *writer);

    Ui_SpecEditorWidget *ui;
    EditorPartsIlluminatedSwitchButton *ssfilterPedal1Flag;
    EditorPartsIlluminatedSwitchButton *ssfilterPedal2Flag;
    BitParts performFilterParts;
    BitParts midiRxFilterParts;
};

} // namespace nuv::velk::gui
