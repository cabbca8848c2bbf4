#pragma once

#include "EditorWidgetBase.h"

class Ui_WYMelodyEditorWidget;
class Ui_WYMelodySplitUnitWidget;
class Ui_WYMelodyVelocitySplitUnitWidget;

namespace nuv::velk::gui {

// Developer page of one WY melody set: its basic values, two LFOs and eight key-range
// splits of four velocity splits each, the splits in a scroll area.
class WYMelodyEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit WYMelodyEditorWidget(QWidget *parent = nullptr);
    ~WYMelodyEditorWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYMELODY;
    }

    Ui_WYMelodyEditorWidget *form() const { return ui; }

private:
    Ui_WYMelodyEditorWidget *ui;
};

// One key-range split of a WY melody set and its four velocity splits.
class WYMelodySplitUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    WYMelodySplitUnitWidget(int split, EditorWidgetBase *parent);
    ~WYMelodySplitUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYMELODY;
    }

    int splitIndex() const { return m_split; }
    Ui_WYMelodySplitUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void copyCurrentSplit();
    void pasteCurrentSplit();

private:
    Ui_WYMelodySplitUnitWidget *ui;
    int m_split;
};

// One velocity split of one split: the SPLIT set it plays, its velocity range, levels and
// curves.
class WYMelodyVelocitySplitUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    WYMelodyVelocitySplitUnitWidget(int split, int velocitySplit, EditorWidgetBase *parent);
    ~WYMelodyVelocitySplitUnitWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYMELODY;
    }

    Ui_WYMelodyVelocitySplitUnitWidget *form() const { return ui; }

private:
    Ui_WYMelodyVelocitySplitUnitWidget *ui;
    int m_split;
    int m_velocitySplit;
};

} // namespace nuv::velk::gui
