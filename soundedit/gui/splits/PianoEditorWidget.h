#pragma once

#include "EditorWidgetBase.h"
#include "KeySplitLayerWidget.h"

class Ui_PianoEditorWidget;
class Ui_PianoLayerWidget;
class Ui_PianoSplitWidget;

namespace nuv::velk::gui {

class PianoSplitWidget;

// Developer page of one piano set: its two layers in a drag-scrolled area beside the
// vibrato LFO and the LFO of filter and amplitude.
class PianoEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit PianoEditorWidget(QWidget *parent = nullptr);
    ~PianoEditorWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PIANO;
    }

    Ui_PianoEditorWidget *form() const { return ui; }

private:
    Ui_PianoEditorWidget *ui;
};

// One layer of a piano set: its own values, a current key and the four velocity splits of
// that key, which can be copied onto another key or a range of keys.
class PianoLayerWidget : public KeySplitLayerWidget
{
    Q_OBJECT
public:
    PianoLayerWidget(int layer, EditorWidgetBase *parentEditor);
    ~PianoLayerWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PIANO;
    }

    QList<PianoSplitWidget *> splitUnits() const { return m_splits; }
    Ui_PianoLayerWidget *form() const { return ui; }

protected:
    void showKey(unsigned int key) override;

private:
    Ui_PianoLayerWidget *ui;
    EditorWidgetBase *m_parentEditor;
    QList<PianoSplitWidget *> m_splits;
};

// One velocity split of one key of a layer.
class PianoSplitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    PianoSplitWidget(int layer, int key, int split, EditorWidgetBase *parentEditor);
    ~PianoSplitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::PIANO;
    }

    void setPianoSplitKeyNum(unsigned int key);
    Ui_PianoSplitWidget *form() const { return ui; }

private:
    Ui_PianoSplitWidget *ui;
    EditorWidgetBase *m_parentEditor;
    int m_layer;
    int m_key;
    int m_split;
};

} // namespace nuv::velk::gui
