#pragma once

#include "EditorWidgetBase.h"

class Ui_MelodyEditorWidget;
class Ui_MelodySplitUnitWidget;

namespace nuv::velk::gui {

// Developer page of one melody set: its basic values, two LFOs and eight splits.
class MelodyEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit MelodyEditorWidget(QWidget *parent = nullptr);
    ~MelodyEditorWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::MELODY;
    }

    Ui_MelodyEditorWidget *form() const { return ui; }

private:
    Ui_MelodyEditorWidget *ui;
};

// One melody split: the SPLIT set it names, its key range and its velocity range.
class MelodySplitUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    MelodySplitUnitWidget(int splitIndex, EditorWidgetBase *parentEditor);
    ~MelodySplitUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::MELODY;
    }

    int splitIndex() const { return m_splitIndex; }
    Ui_MelodySplitUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void copyCurrentSplit();
    void pasteCurrentSplit();

private:
    Ui_MelodySplitUnitWidget *ui;
    int m_splitIndex;
};

} // namespace nuv::velk::gui
