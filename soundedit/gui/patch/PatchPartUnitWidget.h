#pragma once

#include "EditorWidgetBase.h"

class Ui_PatchPartUnitWidget;

namespace nuv::velk::gui {

class PartsSyncButton;
class PatchEditorWidget;

// One part (zone) of a stage setting in a narrow column: tone, tuning, sends, pan,
// volume, key and bend ranges, shifts and the controller enables, all with block
// {part}. It joins the owning page's part-unit synchroniser as the group named after
// its part and copies and pastes the part's "PATCH_PART_" values.
class PatchPartUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PatchPartUnitWidget(int part, PatchEditorWidget *owner);
    ~PatchPartUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    nuv::lodge::sysex::PS::Category category() const override;

    Ui_PatchPartUnitWidget *getUi() const { return ui; }
    int part() const { return m_part; }
    // Null on a page without a part-unit synchroniser.
    PartsSyncButton *syncButton() const { return m_syncButton; }

Q_SIGNALS:
    void part1234Changed(uint part, uint psId, QString value);

public Q_SLOTS:
    void setSyncButtonState(bool on);
    void setPart1DspLineWithoutSend(bool on);
    void setPart1234DataWithoutSend(uint part, uint psId, QString value);
    void copyCurrentPart();
    void pasteCurrentPart();

private:
    Block block() const { return {static_cast<unsigned short>(m_part)}; }

    Ui_PatchPartUnitWidget *ui;
    PatchEditorWidget *m_owner;
    int m_part;
    PartsSyncButton *m_syncButton = nullptr;
};

} // namespace nuv::velk::gui
