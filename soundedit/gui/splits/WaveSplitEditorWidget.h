#pragma once

#include "EditorWidgetBase.h"

class Ui_WaveSplitEditorWidget;
class Ui_WaveSplitUnitWidget;

namespace nuv::velk::gui {

class WaveSplitUnitWidget;

// The sixteen wave splits of a SPLIT set: their key ranges tile 0..127 from split 0 up,
// shown on a key split view, and four splits at a time in columns.
class WaveSplitEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit WaveSplitEditorWidget(QWidget *parent = nullptr);
    ~WaveSplitEditorWidget() override;

    void initialize() override;
    void reload() override;
    // A container handed over after set-up takes the range update along.
    void setPsDataWithoutReload(nuv::velk::data::PsDataContainer *container) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }

    void updateKeySplit();
    QList<WaveSplitUnitWidget *> units() const { return m_units; }
    Ui_WaveSplitEditorWidget *form() const { return ui; }

public Q_SLOTS:
    void updateKeySplit(nuv::lodge::sysex::PS::Category category, uint id,
                        nuv::lodge::sysex::BlockNumber block, uint index);
    void changeSplitNumbers(int baseNumber);

private:
    Ui_WaveSplitEditorWidget *ui;
    QList<WaveSplitUnitWidget *> m_units;
    bool m_initialized = false;
};

// One wave split in a column: its upper key, wave, offsets and envelope numbers.
class WaveSplitUnitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    WaveSplitUnitWidget(int splitIndex, EditorWidgetBase *parentEditor);
    ~WaveSplitUnitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::SPLIT;
    }

    void setBlockNumber(int blockNumber);
    void reloadKeyRange();
    int splitIndex() const { return m_splitIndex; }
    Ui_WaveSplitUnitWidget *form() const { return ui; }

public Q_SLOTS:
    void copyWaveSplitBlock();
    void pasteWaveSplitBlock();

private:
    Ui_WaveSplitUnitWidget *ui;
    EditorWidgetBase *m_parentEditor;
    int m_splitIndex;
};

} // namespace nuv::velk::gui
