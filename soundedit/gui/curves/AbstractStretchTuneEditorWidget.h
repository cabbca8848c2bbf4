#pragma once

#include "EditorWidgetBase.h"

class Ui_AbstractStretchTuneEditorWidget;

namespace nuv::velk::gui {

class StretchTuneKeyUnitWidget;

// What both stretch-tune pages share: the key list, the tuning control of the selected
// key, the keyboard's stretch-tuning edit mode, the graph's range and the key strip.
class AbstractStretchTuneEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit AbstractStretchTuneEditorWidget(QWidget *parent = nullptr);
    ~AbstractStretchTuneEditorWidget() override;

    void initialize() override;
    void reload() override;
    // Both pages take the tuning attribute of the layered category (same range and
    // default as the tone one).
    nuv::lodge::sysex::PS::Category category() const override;

    virtual void changeStretchTuneBlock() = 0;
    // The values shown for a key: returns which of values[0], values[1] is edited, or -1
    // for the single value values[0].
    virtual int getStretchTuningfromKey(int key, int *values) = 0;

    int stretchTuneKeyNum() const { return m_keyNum; }
    int rateSize() const { return m_rateSize; }
    StretchTuneKeyUnitWidget *keyUnit() const { return m_keyUnit; }
    Ui_AbstractStretchTuneEditorWidget *form() const { return ui; }

public Q_SLOTS:
    virtual void setStretchTuneKeyNum(int key) = 0;

private Q_SLOTS:
    void on_enableEditMode_toggled(bool checked);
    void on_rangeMode_currentIndexChanged(int index);

protected:
    void repaintStrip();
    // Takes key k as the selected key; false when there is nothing more to do: k is no
    // key, or the key list moved and its own signal selects k again.
    bool takeKey(int key);

    Ui_AbstractStretchTuneEditorWidget *ui;
    int m_keyNum = 0;
    int m_rateSize = 1024;
    QWidget *m_parent;
    StretchTuneKeyUnitWidget *m_keyUnit = nullptr;
};

} // namespace nuv::velk::gui
