#pragma once

#include "EditorWidgetBase.h"
#include "KeySplitLayerWidget.h"

class Ui_WYPianoEditorWidget;
class Ui_WYPianoLayerWidget;
class Ui_WYPianoSplitWidget;

namespace nuv::velk::gui {

class WYPianoSplitWidget;

// Developer page of one WY piano set: tune tables, pitch offset, two LFOs and its two
// channels in a scroll area.
class WYPianoEditorWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    explicit WYPianoEditorWidget(QWidget *parent = nullptr);
    ~WYPianoEditorWidget() override;

    void initialize() override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYPIANO;
    }

    Ui_WYPianoEditorWidget *form() const { return ui; }

private:
    Ui_WYPianoEditorWidget *ui;
};

// One channel of a WY piano set: its level values, a current key and the eight velocity
// splits of that key, which can be copied onto another key or a range of keys.
class WYPianoLayerWidget : public KeySplitLayerWidget
{
    Q_OBJECT
public:
    WYPianoLayerWidget(int channel, EditorWidgetBase *parent);
    ~WYPianoLayerWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYPIANO;
    }

    QList<WYPianoSplitWidget *> splitUnits() const { return m_splits; }
    Ui_WYPianoLayerWidget *form() const { return ui; }

protected:
    void showKey(unsigned int key) override;

private:
    Ui_WYPianoLayerWidget *ui;
    QList<WYPianoSplitWidget *> m_splits;
};

// One velocity split of one key of a channel.
class WYPianoSplitWidget : public EditorWidgetBase
{
    Q_OBJECT
public:
    WYPianoSplitWidget(int channel, int keyNum, int splitIndex, EditorWidgetBase *parent);
    ~WYPianoSplitWidget() override;

    void initialize() override;
    void setPsDataValueFromParts(QWidget *parts, QString value) override;
    void reloadListItems_Substance() override;
    void reloadWidget(EditorPartsMixin *parts) override;
    nuv::lodge::sysex::PS::Category category() const override
    {
        return nuv::lodge::sysex::PS::WYPIANO;
    }

    void setWYPianoSplitKeyNum(unsigned int keyNum);
    Ui_WYPianoSplitWidget *form() const { return ui; }

private:
    Ui_WYPianoSplitWidget *ui;
    int m_channel;
    int m_splitIndex;
    int m_keyNum;
};

} // namespace nuv::velk::gui
